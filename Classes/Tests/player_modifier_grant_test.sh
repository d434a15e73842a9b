#!/bin/sh
# The deep-floor blessing through the real program: on a placed save of a player at floor 10
# who has done every other lesson, floor 1's fight starts the on-demand routine by itself
# (no console word asks for it); once a hero stands it gives the hero modifier 1 (damage) at
# its configured value, once, and the routine is completed. The save keeps it completed, so
# a second run on that save plays nothing; a player below floor 10 never gets it.
#   player_modifier_grant_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
sample_case cipher
routine=ondemand.deep_floor_blessing
make_save_folder
place() { # FLOOR_INDEX
  printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":0},"floorIndex":'"$1"',"flags":["tutorial.completed"],
"completedRoutines":["intro.first_floor","ondemand.golem_warning","ondemand.armour_tab","ondemand.equip_axe","ondemand.upgrade_sword","ondemand.reward_gift","ondemand.base_screen"],
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
}
run() { n=$1; shift; run_on_placed_save "$n" -batchmode -bundle "$work/bundle" $screen_args -frames 400 "$@" -console "enter 1" -console "later 80 phase Fight" \
  -console "later 300 tutorial state" -console "later 320 save"; }
# The modifier's configured value: the top of its range in the modifier table.
value=$(awk -F'\t' '$1 == "Damage" { print $14 }' "$assets/Resources/Config/Modifiers.tsv")

place 9
run 1
grep -E "^Tutorial: " "$work/out1"
grep -qF "tutorial prepare" "$work/out1" && { echo "run 1 asked for the routine"; fail=1; }
order=$(grep -oE "^Tutorial: (on-demand routine $routine plays|routine $routine starts|an active character is on the floor|the menus are idle|modifier grant: .*|routine $routine completed)" "$work/out1" | tr '\n' ';')
want="Tutorial: on-demand routine $routine plays;Tutorial: routine $routine starts;Tutorial: an active character is on the floor;Tutorial: the menus are idle;"
case "$order" in
  "$want"*) ;;
  *) echo "run 1: $order"; echo "expected first: $want"; fail=1 ;;
esac
grep -E "^Tutorial: modifier grant: " "$work/out1" | grep -qE "^Tutorial: modifier grant: modifier 1 at $value(0*) given to " ||
  { echo "run 1: not modifier 1 at $value given once: $(grep "modifier grant" "$work/out1")"; fail=1; }
[ "$(count 1 "Tutorial: modifier grant: ")" -eq 1 ] || { echo "run 1: not one grant"; fail=1; }
expect 1 "Tutorial: routine $routine completed"

# Run 2, on run 1's save: completed, so nothing plays and nothing is given.
run 2
[ "$(count 2 "$routine plays")" -eq 0 ] || { echo "run 2: the blessing played again"; fail=1; }
[ "$(count 2 "Tutorial: modifier grant: ")" -eq 0 ] || { echo "run 2: a second grant"; fail=1; }

# Run 3: floor 9 is not deep enough.
place 8
run 3
[ "$(count 3 "$routine plays")" -eq 0 ] || { echo "run 3: the blessing played on floor 9"; fail=1; }
exit $fail
