#!/bin/sh
# The dead on a floor with exploding corpses through the real program on the
# sample bundle: floor 2 lists the modifier (15), so floor entry switches it
# on; "spawn rat 18" crowds the floor in play and "defeatall" fells them. A
# dying enemy goes off now and then (four in ten), hitting whoever stands
# near it (event 16 of kind 27, without an attacker); every one of them
# leaves the floor 5.5 to 6.5 s after its fall, counted by the game's clock.
# The run is seeded and replays exactly on the virtual clock: with seed 2, 9 of them go off and 25
# characters leave the floor (the rats and the floor's own).
# The hero drinks a frenzy potion meanwhile: while it lasts, each of its
# strikes at the floor's own groups drops coins where it lands.
#   player_exploding_corpses_test.sh PLAYER WORKDIR DATABUILD ASSETS
# Nothing here reads a frame, so the player runs without drawing (-batchmode).
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
timeout 250 "$player" -batchmode -bundle "$work/bundle" -frames 1500 -console "fight" -console "enter 2" -console "later 40 phase Fight" \
  -console "later 41 spawn rat 18" -console "later 42 potion frenzy" -console "later 45 defeatall" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
if grep -qE "Exception|Assertion failed" "$work/out"; then grep -E -B2 -A6 "Exception|Assertion failed" "$work/out" | head -40; echo "an error on the way"; fail=1; fi
expect() { grep -qF -- "$1" "$work/out" || { echo "missing line: $1"; fail=1; }; }
expect "Floor modifiers: floor 2 has 15"
grep -q "^Spawn: 18 rat on floor 2" "$work/out" || { echo "the rats were not spawned"; fail=1; }
blasts=$(grep -cE "^Character removal: Unit [0-9]+ goes off at " "$work/out")
echo "corpses gone off: $blasts"
[ "$blasts" -eq 9 ] || { echo "$blasts corpses went off, 9 expected"; fail=1; }
# Each one's hits have no attacker and the blast's kind.
grep -qE "^Fight: event 16, nobody hits .*, ability 27$" "$work/out" || { echo "no blast hit logged"; fail=1; }
# Every fallen character leaves once, its delay after its fall (a frame of slack
# either way: the fall is stamped with its frame's time);
# one that fell too late in the run to be due before the last departure may still wait.
left=$(grep -cE "^Character removal: .* leaves the floor at " "$work/out")
echo "left $left"
[ "$left" -eq 25 ] || { echo "$left characters left the floor, 25 expected"; fail=1; }
odd=$(awk '
  /^Character removal: .* fell at / { sub(/^Character removal: /, ""); split($0, w, " fell at "); split(w[2], t, " s, leaves in "); fell[w[1]] = t[1] + 0; delay[w[1]] = t[2] + 0 }
  /^Character removal: .* leaves the floor at / { sub(/^Character removal: /, ""); split($0, w, " leaves the floor at "); name = w[1]; gone[name] = w[2] + 0; last = w[2] + 0
    d = delay[name]; if (!(name in fell) || d < 5.5 || d >= 6.5 || gone[name] - fell[name] < d - 0.02 || gone[name] - fell[name] > d + 0.05) { print "odd: " name > "/dev/stderr"; bad++ } }
  END { for (name in fell) if (!(name in gone) && fell[name] + delay[name] < last) { print "never left: " name > "/dev/stderr"; bad++ }; print bad + 0 }' "$work/out")
[ "$odd" -eq 0 ] || { echo "$odd characters left off their time"; fail=1; }
grep -qE "^Kill rewards: [123] coins? of [0-9.]+ dropped at " "$work/out" || { echo "the frenzy dropped no coins"; fail=1; }
[ "$fail" -eq 0 ] || grep -E "^(Fight|Spawn|Floor|Character removal)" "$work/out" | tail -80
exit $fail
