#!/bin/sh
# A companion fights beside the hero in the real program: before floor 1 is
# entered "companion wisp" selects the wisp card of the sample's player, so the floor's
# start brings the wisp beside the hero; "companion wolf" then swaps the companions at
# once: the wisp leaves and the wolf joins. In play the console sets ten bats out
# in rows a metre apart; the wolf's bite strikes everything within 2.5 of its
# target, so one bite fells three bats or more, which raises event 57 (the floor
# is numbered, not standard) and pays coins for as many at once. Slow motion eases the time scale to 0.7 and back
# (events 73 and 71).
#   player_companion_fight_test.sh PLAYER WORKDIR DATABUILD ASSETS
# Nothing here reads a frame, so the player runs without drawing (-batchmode).
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
expect() { grep -qE -- "$1" "$work/out" || { echo "missing line: $1"; fail=1; }; }
timeout 250 "$player" -batchmode -bundle "$work/bundle" -frames 2400 -console "fight" -console "companion wisp" -console "enter 1" \
  -console "later 30 companion wolf" -console "later 40 phase Fight" -console "later 60 spawn bat_swarm 15" -console "later 90 timescale slow on" \
  -console "later 400 timescale slow off" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
if grep -qE "Exception|Assertion failed|No routine for ability kind|no behaviour for AI type" "$work/out"; then
  grep -E -B2 -A6 "Exception|Assertion failed|No routine for ability kind|no behaviour for AI type" "$work/out" | head -40; echo "an error on the way"; fail=1
fi
expect "^Floor spawner: the companion wisp \(.+\) joins the hero at "
expect "^Companion: wisp leaves the field$"
expect "^Floor spawner: the companion wolf \(.+\) joins the hero at "
# Slow motion: the request (73), then the ease down to 0.7 in three changes, and back to 1 when it ends.
expect "^Time scale: slow on$"
expect "^Fight: event 73, slow motion on$"
grep -E "^Fight: event 71, " "$work/out" | head -4 | tr '\n' ' ' | grep -qxF "Fight: event 71, the time scale is 0.875 Fight: event 71, the time scale is 0.75 Fight: event 71, the time scale is 0.7 Fight: event 71, the time scale is 1 " ||
  { echo "the time scale did not ease to 0.7 and back:"; grep -E "^Fight: event 7[13], " "$work/out" | head -8; fail=1; }
expect "^Fight: event 73, slow motion off$"
# The wolf bites and fells three or more with one bite. The run is seeded and replays exactly on the
# virtual clock, however loaded the machine: with seed 2 the wolf bites 35 times and fells 25, three
# times three or more at once.
wolf=$(sed -n 's/^Floor spawner: the companion wolf (\(.*\)) joins the hero at .*/\1/p' "$work/out" | head -1)
bites=$(grep -cF "Fight: event 16, $wolf hits Unit" "$work/out")
felled=$(grep -cF "defeated by $wolf," "$work/out")
multi=$(grep -cE "^Fight: event 57, ([3-9]|[1-9][0-9]+) kills at once$" "$work/out")
[ "$bites" -eq 35 ] && [ "$felled" -eq 25 ] && [ "$multi" -eq 3 ] ||
  { echo "the wolf ($wolf) bit $bites times and felled $felled, with $multi multi-kills of three or more (35, 25 and 3 expected)"; fail=1; }
# Each multi-kill pays the balance's series amount for as many at once, in coins.
paid=$(grep -cE "^Kill rewards: ([3-9]|[1-9][0-9]+) at once pay [1-9][0-9.]* coins$" "$work/out")
[ "$paid" -eq "$multi" ] || { echo "$multi multi-kills and $paid payments"; fail=1; }
[ "$fail" -eq 0 ] || grep -E "^(Fight|Spawn|Floor|Companion|Time)" "$work/out" | tail -80
exit $fail
