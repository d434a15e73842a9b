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
. "$(dirname "$0")/player_lesson_save.sh"
done_before=$lesson_done_before
done_before="$done_before"',"ondemand.chest_card"'
record() { # [PROGRESS_FLOOR [COMPLETED]]
  save_floor_index=$((${1:-5} - 1)) save_highest=${1:-5} save_done=${2-$done_before}
  lesson_record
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
