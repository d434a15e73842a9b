#!/bin/sh
# The survival lesson in the real program on the sample bundle: on a placed save of a player past the
# floor-card lesson who has seen the survival mode's introduction, a fight on the main floors starts the
# lesson by itself. Its card shows (tesseract reads its text and its button) and holds the lesson until
# its button is tapped, then fades out as the mode's teaser; the lesson completes and the save lists it. A player who has not seen the
# introduction is not given the lesson.
#   player_tutorial_survival_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
. "$(dirname "$0")/player_tutorial_card_lesson.sh"
. "$(dirname "$0")/player_lesson_save.sh"
done_before=$lesson_done_before
place() { # [SEEN]
  save_done=$done_before save_more='"modeIntroSeen":'"${1:-true}"','
  lesson_place
}
floor=3

card_lesson ondemand.survival_card Ui/TutorialSurvivalCard tutorial.card.survival
# The card is the mode's teaser: its tap fades it out over a quarter second (15 frames at 60) before it goes.
closed=$(sed -n 's/^Tutorial: the card closes at frame \([0-9]*\)$/\1/p' "$work/out3" | head -n 1)
faded=$(sed -n 's/^Tutorial: the teaser card faded out at frame \([0-9]*\)$/\1/p' "$work/out3" | head -n 1)
[ -n "$closed" ] && [ -n "$faded" ] && [ $((faded - closed)) -ge 12 ] || { echo "run 3: the teaser card closed at frame '$closed', faded out at '$faded'"; fail=1; }

# Run 4: a player who has not seen the survival mode's introduction is not given the lesson.
place false
run 4 -batchmode -frames $((card + 60))
expect 4 "HUD: shown at frame"
[ "$(count 4 "ondemand.survival_card")" -eq 0 ] || { grep "survival_card" "$work/out4"; echo "run 4: the lesson played"; fail=1; }
exit $fail
