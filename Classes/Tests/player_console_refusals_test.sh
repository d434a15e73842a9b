#!/bin/sh
# Console words with a missing, unknown or out-of-range argument are refused in
# the real program with their usage, and change nothing: "enter 0", "timescale
# pause" without on or off, "timescale custom -2" (a scale the engine cannot
# hold is never announced), a product, item or character the catalogues lack,
# the bundle-offer words without a usable slot, and an absence ("afk") of fewer
# than 0 minutes or of no number. Ids typed in another case
# find the catalogue's spelling: "vendor bonus.might" twice owns it once, "pet
# WOLF" adds to the template's wolf card, "item sword_iron 3" grants the item.
# "spawn rat 200" moves the places past the floor's edge onto ground. The words that act on
# the floor in play (phase, leave, temp2, bossend, enter again, damage, defeatall) are refused in the
# hub with one message, not the null-reference error. Words typed without their arguments
# (tug, startmission, completemission, aug) or with one that does not read ("tug x") print
# their usage, not the index or format error.
#   player_console_refusals_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
timeout 100 "$player" -batchmode -bundle "$work/bundle" -frames 60 -console "fight" -console "enter 0" -console "timescale pause" \
  -console "timescale custom -2" -console "vendor nosuchproduct" -console "vendor bonus.might" -console "vendor bonus.might" \
  -console "item nosuch" -console "pet nosuch" -console "consumebundleoffer" -console "endbundleoffer" \
  -console "pet WOLF" -console "item sword_iron 3" -console "afk -100000000" -console "afk nan" \
  -console "phase Fight" -console "leave" -console "temp2" -console "bossend 0" -console "enter again" -console "damage 5" -console "defeatall" \
  -console "tug" -console "tug x" -console "startmission" -console "completemission" -console "aug" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
expect() { grep -qxF -- "$1" "$work/out" || { echo "missing line: $1"; fail=1; }; }
timescale="usage: timescale pause|halt|slow on|off, or timescale custom SCALE|off with a scale from 0 to 100"
expect "Console: enter 0 was refused: usage: enter N with a floor from 1 to 3, enter again, or enter special"
expect "Console: timescale pause was refused: $timescale"
expect "Console: timescale custom -2 was refused: $timescale"
expect "Console: vendor nosuchproduct was refused: no id 'nosuchproduct'; usage: vendor PRODUCT, a product of the catalogue"
expect "Granting a product the player owns already: bonus.might"
expect "Console: item nosuch was refused: no id 'nosuch'; usage: item ITEM [LEVEL], an item of the inventory"
expect "Console: pet nosuch was refused: no id 'nosuch'; usage: pet CHARACTER, a character prototype"
expect "Console: consumebundleoffer was refused: consumebundleoffer: the player has no usable slot"
expect "Console: endbundleoffer was refused: endbundleoffer: the player has no usable slot"
expect "Console: afk -100000000 was refused: usage: afk MINUTES, a whole number of minutes from 0"
expect "Console: afk nan was refused: usage: afk MINUTES, a whole number of minutes from 0"
for line in "phase Fight" "leave" "temp2" "bossend 0" "enter again" "damage 5" "defeatall"; do
  expect "Console: $line was refused: no floor is in play"
done
goal="usage: tug N, or tug first|second N"
expect "Console: tug was refused: $goal"
expect "Console: tug x was refused: $goal"
expect "Console: startmission was refused: usage: startmission N, a whole number"
expect "Console: completemission was refused: usage: completemission N, or completemission unlocks|features N"
expect "Console: aug was refused: usage: aug MODIFIER"
[ "$(grep -c "^Console: .* was refused" "$work/out")" -eq 22 ] || { echo "not exactly the twenty-two bad words refused"; fail=1; }
if grep -qE "Exception|Index was outside|correct format|Fight: event 71" "$work/out"; then
  grep -E "Exception|Index was outside|correct format|Fight: event 71" "$work/out" | head; echo "a bare error or an announced scale"; fail=1
fi
[ "$fail" -eq 0 ] || grep "^Console: " "$work/out"
# "spawn rat 200" on floor 1 in play: the places past the floor's edge move on to the
# spawn points' further places that have ground, so all two hundred stand on the floor.
timeout 100 "$player" -batchmode -bundle "$work/bundle" -frames 200 -console "enter 1" -console "later 80 phase Fight" \
  -console "later 85 spawn rat 200" > "$work/out2" 2>&1 || { echo "run 2: exit status $?"; fail=1; }
check_run_errors 2
grep -qxF "Spawn: 115 of 200 rat moved on from a place without ground" "$work/out2" || { echo "run 2: the places without ground did not move on"; fail=1; }
grep -qxF "Spawn: 200 rat on floor 1 over 3 spawn points" "$work/out2" || { echo "run 2: not the 200 on ground"; grep "^Spawn: " "$work/out2"; fail=1; }
grep -q "^Spawn: floor 1 has ground for " "$work/out2" && { echo "run 2: a count the floor holds was refused"; fail=1; }
exit $fail
