#!/bin/sh
# The replay lesson in the real program on the sample bundle: on a placed save of a player past the
# chest lesson whose progress stands at floor 5, the fight on floor 2 (a floor cleared before, as the
# floor map enters it) starts the lesson by itself. Its card shows (tesseract reads its text and its
# button) and holds the lesson until its button is tapped; then the lesson completes and the save
# lists it. On the progress floor itself, or before the chest lesson, the lesson does not play.
#   player_tutorial_replay_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
. "$(dirname "$0")/player_tutorial_card_lesson.sh"
done_before='"intro.first_floor","ondemand.golem_warning","ondemand.armour_tab","ondemand.equip_axe","ondemand.upgrade_sword","ondemand.reward_gift","ondemand.base_screen","ondemand.floor_card","ondemand.keys_card"'
done_before="$done_before"',"ondemand.chest_card"'
record() { # [PROGRESS_FLOOR [COMPLETED]]
  printf '%s' '{"version":9,"chosenIdentifier":"local","level":5,"activeCharacterIndex":0,"currencies":{"Coins":0,"Keys":0},"floorIndex":'"$((${1:-5} - 1))"',
"flags":["tutorial.completed"],"levelRecord":{"completedCount":2,"highestFloor":'"${1:-5}"'},"completedRoutines":['"${2-$done_before}"'],
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}'
}
place() { # as record, and the floor entered
  fresh_save_folder
  record "$@" | put_save
}
floor=2

card_lesson ondemand.replay_card Ui/TutorialReplayCard tutorial.card.replay

# Runs 4 and 5: on the progress floor itself, and for a player before the chest lesson: no lesson.
# One start plays both saves: each part ends as a run of its own did, 60 frames after run 1's card
# came (the restart that far past its HUD's showing, the last part by the scenario).
record 5 "$(echo "$done_before" | sed 's/,"ondemand.chest_card"//')" | save_file "$work/save5.json"
place 2
printf '{ "events": [ %s ] }\n' "$(part_steps 1 "{ \"frame\": $((card + 60)), \"do\": \"terminate\" }")" > "$work/parts.json"
player_run 4 -bundle "$work/bundle" $screen_args -batchmode -frames $((2 * (card + 60) + 600)) -scenario "$work/parts.json" \
  -console "enter $floor" -console "later 80 phase Fight" -console "when ^HUD: shown then later $((card + 60 - shown)) restart $work/save5.json" \
  -console "enter $floor" -console "later 80 phase Fight"
[ "$status" -eq 0 ] || { tail -40 "$work/out4"; echo "run 4: exit status $status"; exit 1; }
split_parts 4 4 5
for n in 4 5; do
  grep -qF "Player save: the primary save is used" "$work/out$n" || { echo "run $n did not start on the placed save"; fail=1; }
  check_run_errors "$n"
  expect $n "HUD: shown at frame"
  [ "$(count $n "ondemand.replay_card")" -eq 0 ] || { grep "replay_card" "$work/out$n"; echo "run $n: the lesson played"; fail=1; }
done
exit $fail
