#!/bin/sh
# The chest badge lesson in the real program on the sample bundle: on a placed save of a player past
# the chest card, whose knight has completed two floors and reached floor 3 and who has a chest, the
# fight lends the chest's badge to the lesson (the board shows it with a count of 1). A tap on the
# badge starts the lesson instead of claiming the chest: the knight's model is hidden for half a
# second (lesson switch A off), the switch-A and switch-B steps do not run, the model comes back, the
# gated report runs (no floor streak, no game centre) and the lesson completes; the save lists it and
# its report, the chest untouched. A knight with one floor completed is given no lesson: the same tap
# claims the chest (its coins paid and shown in the ceremony).
#   player_tutorial_badge_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
PYTHONPATH="$(dirname "$0")${PYTHONPATH:+:$PYTHONPATH}"; export PYTHONPATH
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
. "$(dirname "$0")/player_lesson_save.sh"
need_data_builder
need_cipher
fresh_home
build_sample_bundle
fail=0
floor=3
W=$SCREEN_W H=$SCREEN_H
place() { # [HERO_COMPLETED]
  save_done="$lesson_done_before"',"ondemand.chest_card"' save_rewards='{"type":9,"kind1Shares":[120]}'
  save_hero='"stats":{"completedCount":'"${1:-2}"',"highestFloor":3},'
  lesson_place
}
run() {
  n=$1; shift
  run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "enter $floor" -console "later 80 phase Fight"
}
lines() { n=$1; shift; grep -oE "$@" "$work/out$n" | tr '\n' '|'; }

# The window point (half the pixels, y from the top) of the board's second badge: the floors the
# player completed give the main game's pending reward, whose badge (29) stands first.
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || exit 1
import sys
from hudbadges import badge_points
# The second badge: the main game's pending-reward badge stands first.
x, y = badge_points(sys.argv[1], int(sys.argv[3]), int(sys.argv[4]), 2)[1]
open(sys.argv[2] + "/point", "w").write("%.2f %.2f\n" % (x, y))
PY
read bx by < "$work/point"

# Run 1: untapped, the badge waits for the lesson and the lesson does not start.
place
run 1 -batchmode -frames 400 -console "later 300 badges"
hooked=$(sed -n 's/^Tutorial: badge 1 waits for its tap from frame \([0-9]*\)$/\1/p' "$work/out1" | head -n 1)
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$hooked" ] && [ -n "$shown" ] || { grep -E "^(Tutorial|HUD: shown|Badges)" "$work/out1"; echo "run 1: the lesson did not borrow the chest's badge"; exit 1; }
expect 1 "Badges: kind 29 count 1, kind 1 count 1"
[ "$(count 1 "ondemand.chest_badge")" -eq 0 ] || { grep "chest_badge" "$work/out1"; echo "run 1: the lesson started untapped"; fail=1; }
# The console's "later" counts from the console's start, 80 frames before the fight's.
at() { echo $(($1 - shown + 80)); }

# Run 2: a tap on the badge starts the lesson; the model is hidden and shown again, the gated report runs.
e=$((hooked + 30))
printf '{ "events": [ %s ] }\n' "$(tap $e 1 "$bx" "$by")" > "$work/taps.json"
place
run 2 -batchmode -frames $((e + 240)) -scenario "$work/taps.json" \
  -console "later $(at $((e + 10))) tutorial state" -console "later $(at $((e + 10))) badges" -console "later $(at $((e + 200))) tutorial state"
got=$(lines 2 "Tutorial: badge 1 was tapped|Tutorial: on-demand routine ondemand.chest_badge plays|Tutorial: the hero's view is (hidden|shown)|Tutorial: intro [^,]*, on-demand [^,]*|Badges: [^|]*|Tutorial: (no character view|the character view's state)[^|]*|Tutorial: routine ondemand.chest_badge completed" |
  sed -E 's/Tutorial: intro [^,]*, /Tutorial: /g; s/ at frame [0-9]+//; s/after [0-9]+ frames/after N frames/')
want="Tutorial: badge 1 was tapped|Tutorial: on-demand routine ondemand.chest_badge plays|Tutorial: the hero's view is hidden|Tutorial: on-demand ondemand.chest_badge|Badges: kind 29 count 1|\
Tutorial: the hero's view is shown|Tutorial: the character view's state is through after N frames|Tutorial: routine ondemand.chest_badge completed|Tutorial: on-demand none|"
[ "$got" = "$want" ] || { echo "run 2, the tap on the badge and the lesson: $got"; echo "expected: $want"; fail=1; }
tapped=$(sed -n 's/^Tutorial: badge 1 was tapped at frame \([0-9]*\)$/\1/p' "$work/out2" | head -n 1)
[ -n "$tapped" ] && [ "$tapped" -ge "$e" ] || { echo "run 2: the badge was tapped at frame '$tapped', not by the tap at $e"; fail=1; }
[ "$(count 2 "lesson.switch_")" -eq 0 ] || { grep "lesson.switch_" "$work/out2"; echo "run 2: a switch step ran with its switch off"; fail=1; }
[ "$(count 2 "Menus: opening window 26")" -eq 0 ] || { echo "run 2: the lesson's tap claimed the chest"; fail=1; }
[ "$(saved '"completedRoutines":\[[^]]*\]')" = '"completedRoutines":['"$lesson_done_before"',"ondemand.chest_card","ondemand.chest_badge"]' ] ||
  { echo "run 2 saved: $(saved '"completedRoutines":[^]]*')"; fail=1; }
[ "$(saved '"reportedIds":\[[^]]*\]')" = '"reportedIds":["lesson.chest_badge"]' ] || { echo "run 2 reported: $(saved '"reportedIds":[^]]*')"; fail=1; }
[ "$(saved '"kind1Shares":\[[^]]*\]' | head -n 1)" = '"kind1Shares":[120.0]' ] || { echo "run 2: the chest saved as $(saved '"rewards":.\{0,80\}')"; fail=1; }

# Run 3: a knight with one floor completed is given no lesson; the same tap claims the chest.
place 1
run 3 -batchmode -frames $((e + 240)) -scenario "$work/taps.json"
[ "$(count 3 "Tutorial: badge 1 waits")" -eq 0 ] || { echo "run 3: the badge was lent to a lesson not due"; fail=1; }
[ "$(count 3 "ondemand.chest_badge")" -eq 0 ] || { grep "chest_badge" "$work/out3"; echo "run 3: the lesson played"; fail=1; }
expect 3 "Claims: 1 pending rewards granted, 1 left"
expect 3 'Ceremony: "YOUR REWARDS" shows 1 cells (+120), 0 queued'
saved '"type":9,' | grep -q . && { echo "run 3: the chest was not claimed: $(saved '"rewards":.\{0,80\}')"; fail=1; }
exit $fail
