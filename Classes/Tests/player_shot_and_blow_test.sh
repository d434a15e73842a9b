#!/bin/sh
# A shot and an area blow in the real program: on floor 1 in play the console
# spawns an imp hunter, which fires a piercing shot (ability 11) each time its
# cooldown has run out with the hero in reach, and between shots strikes every
# opponent in its attack range at once (ability 22). "fight" logs each ability
# begun (event 27), the shot leaving (event 29) and each hit with the ability
# that dealt it (event 16). The shot flies along the hunter's facing, so whether
# it meets the hero is left open.
#   player_shot_and_blow_test.sh PLAYER WORKDIR DATABUILD ASSETS
# Nothing here reads a frame, so the player runs without drawing (-batchmode).
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
timeout 250 "$player" -batchmode -bundle "$work/bundle" -frames 2400 -console "fight" -console "enter 1" -console "later 40 phase Fight" \
  -console "later 41 spawn imp_hunter 1" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
if grep -qE "Exception|Assertion failed|No routine for ability kind" "$work/out"; then
  grep -E -B2 -A6 "Exception|Assertion failed|No routine for ability kind" "$work/out" | head -40; echo "an error on the way"; fail=1
fi
grep -q "^Spawn: 1 imp_hunter on floor 1" "$work/out" || { echo "the hunter was not spawned"; fail=1; }
begun=$(grep -cE "^Fight: event 27, Unit [0-9]+ uses Summon$" "$work/out")
shots=$(grep -cE "^Fight: event 29, Unit [0-9]+ triggers Summon$" "$work/out")
blows=$(grep -cE "^Fight: event 27, Unit [0-9]+ uses 22$" "$work/out")
shotHits=$(grep -cE "^Fight: event 16, Unit [0-9]+ hits Hero 0 for [0-9.]+.*, ability 11$" "$work/out")
blowHits=$(grep -cE "^Fight: event 16, Unit [0-9]+ hits Hero 0 for [0-9.]+.*, ability 22$" "$work/out")
echo "shots $shots of $begun begun ($shotHits hits), blows $blows ($blowHits hits)"
[ "$shots" -ge 1 ] || { echo "the hunter never fired a shot"; fail=1; }
[ "$blows" -ge 1 ] || { echo "the hunter never struck around itself"; fail=1; }
[ "$blowHits" -ge 1 ] || { echo "no area blow landed on the hero"; fail=1; }
[ "$fail" -eq 0 ] || grep -E "^(Fight|Spawn|Floor)" "$work/out" | tail -80
exit $fail
