#!/bin/sh
# The floor words in the real program on the sample bundle, on floor 1 in its
# fight phase. "next" skips the floor: the skip phase, the floor's allowance of
# kills paid in coins and experience, and since floor 1 has entries it is
# finished as a win and the player saved at floor index 1. "floor 3" jumps:
# floors 1 and 2 pay one enemy each, the player is saved at floor index 2 and
# the app reloads, coming up again on that save.
#   player_floor_ops_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
sample_case cipher
run() { n=$1; shift; run_checked "$n" -batchmode -bundle "$work/bundle" -frames 700 "$@"; }

run 1 -console "fight" -console "enter 1" -console "later 60 phase Fight" -console "later 62 next"
expect 1 "Floor entry: floor 1 is in play"
expect 1 "Floor skip: floor 1 paid for "
expect 1 "Floor finish: outcome 0 on floor 1"
expect 1 "Floor result: outcome 0, the player is saved at floor index 1"
# What the skip paid comes between the word and the finish: coins and experience per kill.
skip=$(grep -n "^Console: next$" "$work/out1" | head -1 | cut -d: -f1)
finish=$(grep -n "Floor finish: outcome 0" "$work/out1" | head -1 | cut -d: -f1)
if [ -n "$skip" ] && [ -n "$finish" ]; then
  kills=$(sed -n 's/^Floor skip: floor 1 paid for \([0-9]*\) enemies$/\1/p' "$work/out1" | head -1)
  paid=$(sed -n "${skip},${finish}p" "$work/out1")
  coins=$(echo "$paid" | grep -c "^Fight: event 37, Coins [0-9]* asked")
  energy=$(echo "$paid" | grep -c "^Fight: event 37, Energy [0-9]* asked")
  [ "${kills:-0}" -gt 0 ] && [ "$coins" -eq "$kills" ] && [ "$energy" -eq "$kills" ] || { echo "run 1: $kills kills paid as $coins coin and $energy experience lines"; fail=1; }
fi
index=$(saved '"floorIndex":-\{0,1\}[0-9]*')
[ "$index" = '"floorIndex":1' ] || { echo "run 1 saved $index"; fail=1; }

rm -rf "$work/home" && mkdir -p "$work/home"
run 2 -console "fight" -console "enter 1" -console "later 60 phase Fight" -console "later 62 floor 3"
expect 2 "Floor jump: the player is saved at floor index 2; the app reloads"
# Floors 1 and 2 each pay one enemy: a coin line and an experience line each, before the jump's save.
jump=$(grep -n "Floor jump: the player is saved" "$work/out2" | head -1 | cut -d: -f1)
fight=$(grep -n "Console: phase Fight" "$work/out2" | head -1 | cut -d: -f1)
if [ -n "$jump" ] && [ -n "$fight" ]; then
  paid=$(sed -n "${fight},${jump}p" "$work/out2")
  [ "$(echo "$paid" | grep -c "^Fight: event 37, Coins [0-9]* asked")" -ge 2 ] || { echo "run 2: the jump paid: $paid"; fail=1; }
fi
index=$(saved '"floorIndex":-\{0,1\}[0-9]*')
[ "$index" = '"floorIndex":2' ] || { echo "run 2 saved $index"; fail=1; }
# The reload brings the game up again, on the jump's save.
[ -n "$jump" ] && tail -n "+$jump" "$work/out2" | grep -qF "Player save: the primary save is used" || { echo "run 2: the reload did not start on the save"; fail=1; }
[ "$(grep -cF "Player start-up: the player is installed" "$work/out2")" -eq 2 ] || { echo "run 2: the game did not come up again"; fail=1; }

[ "$fail" -eq 0 ] || { tail -40 "$work/out1"; tail -40 "$work/out2"; }
exit $fail
