#!/bin/sh
# The fight on the first floor through the real program on the sample bundle:
# the start-up installs the player, "enter 1" enters floor 1, "fight" logs the
# fight, "phase Fight" puts the floor in play, and the characters fight by
# themselves: groups come (event 10), hits land (16), the fallen are defeated
# (13); the run saves, and a second run reads that save.
#   player_fight_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
rm -rf "$work" && mkdir -p "$work/home" || exit 2
export ORVAN_HOME="$work/home"
"$databuild" --assets "$assets" --out "$work/bundle" > "$work/databuild.log" 2>&1 || { cat "$work/databuild.log"; echo "the data builder failed"; exit 1; }
fail=0
run() {
  timeout 250 "$player" -bundle "$work/bundle" -frames "$2" -console "fight" -console "enter 1" -console "later 80 phase Fight" \
    -console "later $(( $2 - 20 )) save" > "$work/out$1" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { echo "run $1: exit status $status"; fail=1; }
  if grep -qE "Exception|Assertion failed" "$work/out$1"; then grep -E -B2 -A6 "Exception|Assertion failed" "$work/out$1" | head -60; echo "run $1: an error on the way"; fail=1; fi
}
expect() { grep -qF -- "$2" "$work/out$1" || { echo "run $1: missing line: $2"; fail=1; }; }
count() { grep -c -- "$2" "$work/out$1"; }

run 1 1500
expect 1 "Player save: no save could be used; the template record is used"
expect 1 "Fight: watching the fight"
expect 1 "Floor entry: floor 1 is in play"
expect 1 "Console: phase Fight"
expect 1 "Floor spawner: events 9 and 10, "
hits=$(count 1 "Fight: event 16, ")
kills=$(count 1 "Fight: event 13, ")
echo "run 1: $(count 1 'Floor spawner: group ') groups, $hits hits, $kills defeats"
[ "$hits" -ge 1 ] || { echo "run 1: no hit landed"; fail=1; }
[ "$kills" -ge 1 ] || { echo "run 1: nobody was defeated"; fail=1; }
# The enemies hit the hero and the hero hits them.
grep -q "Fight: event 16, Hero [0-9]* hits Unit" "$work/out1" || { echo "run 1: the hero never hit an enemy"; fail=1; }
grep -q "Fight: event 16, Unit [0-9]* hits Hero" "$work/out1" || { echo "run 1: no enemy hit the hero"; fail=1; }
expect 1 "Console: save"
saves=$(find "$work/home" -type f -newer "$work/databuild.log" | wc -l)
[ "$saves" -ge 1 ] || { echo "run 1 left no save file"; fail=1; }

# The second run starts on the first run's save.
run 2 200
expect 2 "Player save: the primary save is used"
[ "$fail" -eq 0 ] || cat "$work/out1"
exit $fail
