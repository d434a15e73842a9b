#!/bin/sh
# The chest lesson in the real program on the sample bundle: on a placed save of a level-5 player
# past the floor-card lesson, with the tutorial's flag and a chest that holds coins, the fight starts
# the lesson by itself. Its card shows (tesseract reads its text and its button) and holds the lesson
# until its button is tapped; then the lesson completes and the save lists it, the chest untouched.
# A level-2 player, a player without the tutorial's flag and a player whose chest is empty are not
# given the lesson (one start of the player, restarted onto each save).
#   player_tutorial_chest_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
. "$(dirname "$0")/player_tutorial_card_lesson.sh"
floor=3
done_before='"intro.first_floor","ondemand.golem_warning","ondemand.armour_tab","ondemand.equip_axe","ondemand.upgrade_sword","ondemand.reward_gift","ondemand.base_screen","ondemand.floor_card","ondemand.keys_card"'
chest='{"type":2,"kind1Shares":[120]}'
record() { # [LEVEL [FLAGS [CHEST]]]
  printf '%s' '{"version":9,"chosenIdentifier":"local","level":'"${1:-5}"',"activeCharacterIndex":0,"currencies":{"Coins":0,"Keys":0},"floorIndex":2,
"flags":['"${2-\"tutorial.completed\"}"'],"levelRecord":{"completedCount":2,"highestFloor":3},"completedRoutines":['"$done_before"'],
"rewards":['"${3-$chest}"'],
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}'
}
place() { # as record
  fresh_save_folder
  record "$@" | put_save
}

card_lesson ondemand.chest_card Ui/TutorialChestCard tutorial.card.chest
[ "$(saved '"kind1Shares":\[[^]]*\]' | head -n 1)" = '"kind1Shares":[120.0]' ] || { echo "run 3: the chest saved as $(saved '"rewards":.\{0,80\}')"; fail=1; }

# Runs 4 to 6: a level-2 player, a player without the tutorial's flag, and an empty chest: no lesson.
# One start plays the three saves in turn: each part ends as a run of its own did, 60 frames after
# run 1's card came (the restart that far past its HUD's showing, the last part by the scenario).
record 5 "" | save_file "$work/save5.json"
record 5 '"tutorial.completed"' '{"type":2}' | save_file "$work/save6.json"
place 2
printf '{ "events": [ %s ] }\n' "$(part_steps 2 "{ \"frame\": $((card + 60)), \"do\": \"terminate\" }")" > "$work/parts.json"
later=$((card + 60 - shown))
player_run 4 -bundle "$work/bundle" $screen_args -batchmode -frames $((3 * (card + 60) + 600)) -scenario "$work/parts.json" \
  -console "enter $floor" -console "later 80 phase Fight" -console "when ^HUD: shown then later $later restart $work/save5.json" \
  -console "enter $floor" -console "later 80 phase Fight" -console "when ^HUD: shown then later $later restart $work/save6.json" \
  -console "enter $floor" -console "later 80 phase Fight"
[ "$status" -eq 0 ] || { tail -40 "$work/out4"; echo "run 4: exit status $status"; exit 1; }
split_parts 4 4 5 6
for n in 4 5 6; do
  grep -qF "Player save: the primary save is used" "$work/out$n" || { echo "run $n did not start on the placed save"; fail=1; }
  check_run_errors "$n"
  expect $n "HUD: shown at frame"
  [ "$(count $n "ondemand.chest_card")" -eq 0 ] || { grep "chest_card" "$work/out$n"; echo "run $n: the lesson played"; fail=1; }
done
exit $fail
