#!/bin/sh
# The sample's enemies with a special ability fight in the real program: on
# floor 1 in play the console spawns a skeleton warden, which strikes around
# itself (its Whirl) once its health has fallen to half, and an imp caller,
# which calls an imp (its Totem) each time its cooldown has run out with the
# hero in reach. "fight" logs each ability begun (event 27).
#   player_special_fighters_test.sh PLAYER WORKDIR DATABUILD ASSETS
# Nothing here reads a frame, so the player runs without drawing (-batchmode).
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
timeout 250 "$player" -batchmode -bundle "$work/bundle" -frames 2400 -console "fight" -console "enter 1" -console "later 40 phase Fight" \
  -console "later 41 spawn skeleton_warden 1" -console "later 41 spawn imp_caller 1" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
if grep -qE "Exception|Assertion failed" "$work/out"; then grep -E -B2 -A6 "Exception|Assertion failed" "$work/out" | head -40; echo "an error on the way"; fail=1; fi
grep -q "^Spawn: 1 skeleton_warden on floor 1" "$work/out" || { echo "the warden was not spawned"; fail=1; }
grep -q "^Spawn: 1 imp_caller on floor 1" "$work/out" || { echo "the caller was not spawned"; fail=1; }
whirls=$(grep -cE "^Fight: event 27, Unit [0-9]+ uses Whirl$" "$work/out")
totems=$(grep -cE "^Fight: event 27, Unit [0-9]+ uses Totem$" "$work/out")
echo "whirls $whirls, totems $totems"
# The warden's threshold fires once whatever else happens. The run is seeded and
# replays exactly on the virtual clock: with seed 2 the caller calls once before it falls.
[ "$whirls" -eq 1 ] || { echo "the warden's ability did not fire exactly once"; fail=1; }
[ "$totems" -eq 1 ] || { echo "the caller did not call exactly once"; fail=1; }
[ "$fail" -eq 0 ] || grep -E "^(Fight|Spawn|Floor)" "$work/out" | tail -80
exit $fail
