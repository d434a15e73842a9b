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
. "$(dirname "$0")/player_lesson_save.sh"
done_before=$lesson_done_before
chest='{"type":2,"kind1Shares":[120]}'
record() { # [LEVEL [FLAGS [CHEST]]]
  save_level=${1:-5} save_flags=${2-'"tutorial.completed"'} save_rewards=${3-$chest}
  lesson_record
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
