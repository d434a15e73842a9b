#!/bin/sh
# The skill lesson in the real program on the sample bundle: on a placed save of a player past the
# floor-card lesson, on floor 5 with four floors completed, the fight starts the lesson by itself. Its
# card shows (tesseract reads its text and its button) and holds the lesson: the hero uses no ability
# meanwhile. A tap on the card's button takes it away; then the hero uses its Whirl (the combat view
# fires it and its effect plays), the lesson completes once two foes have fallen and the save lists it. With two floors
# completed, or with a highest floor past 10, the lesson does not play.
#   player_tutorial_skill_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
run() {
  n=$1; shift
  timeout 250 "$player" -bundle "$work/bundle" $screen_args "$@" -console "triggers" -console "enter 3" -console "later 80 phase Fight" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -40 "$work/out$n"; echo "run $n: exit status $status"; exit 1; }
  grep -qF "Player save: the primary save is used" "$work/out$n" || { echo "run $n did not start on the placed save"; fail=1; }
  check_run_errors "$n"
}
lines() { n=$1; shift; grep -oE "$@" "$work/out$n" | tr '\n' '|'; }
text() { sed -n "s/^  \"$1\": \"\(.*\)\",\$/\1/p" "$assets/Resources/Localization/en.json"; }
. "$(dirname "$0")/player_lesson_save.sh"
done_before=$lesson_done_before
place() { # [COMPLETED_FLOORS [HIGHEST_FLOOR]]
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  make_save_folder
  save_floor_index=4 save_completed=${1:-4} save_highest=${2:-5} save_done=$done_before
  lesson_record | put_save
}

# Run 1: the card shows in the fight and, untapped, holds the lesson.
place
run 1 -batchmode -frames 400
grep -qF "tutorial prepare" "$work/out1" && { echo "run 1 asked for the lesson"; fail=1; }
expect 1 "Tutorial: on-demand routine ondemand.whirl_card plays"
card=$(sed -n 's/^Tutorial: the prefab Ui\/TutorialSkillCard shows at frame \([0-9]*\)$/\1/p' "$work/out1" | head -n 1)
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$card" ] && [ -n "$shown" ] || { grep -E "^(Tutorial|HUD: shown)" "$work/out1"; echo "run 1: the card did not show in the fight"; exit 1; }
[ "$(count 1 "Tutorial: routine ondemand.whirl_card completed")" -eq 0 ] || { echo "run 1: the lesson ended with its card untapped"; fail=1; }
[ "$(count 1 "to use ability 2")" -eq 0 ] || { echo "run 1: the hero used the ability before the card was closed"; fail=1; }

# The card's text and button in window points, and their rectangles in the frame's pixels.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os, json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
card = json.load(open(assets + "/Resources/Ui/TutorialSkillCard.prefab.json"))
panel = child(card, "Panel")
for name in ("Label", "Close"):
    (mn, mx) = inside(anchors(panel), anchors(child(panel, name)))
    open(work + "/" + name, "w").write("%.2f %.2f\n" % ((mn[0] + mx[0]) / 4 * W, (1 - (mn[1] + mx[1]) / 2) * H / 2))
    open(work + "/" + name + ".px", "w").write("%d %d %d %d\n" % (mn[0] * W, mx[0] * W, (1 - mx[1]) * H, (1 - mn[1]) * H))
PY
read cx cy < "$work/Close"
# The console's "later" counts from the console's start, 80 frames before the fight's.
at() { echo $(($1 - shown + 80)); }

# Run 2: the card drawn 30 frames after it came; tesseract reads its text and its button.
place
run 2 -frames $((card + 30)) -draw-last 10 -screenshot "$work/card.png"
"$python" "$(dirname "$0")/band_ocr.py" "$work" card.png 6 "on the card's" Label "$(text tutorial.card.skill)" Close "$(text tutorial.card.close)" || fail=1

# Run 3: a tap on the card's button; the hero's Whirl follows, and the lesson completes once two foes fell.
e=$((card + 20))
printf '{ "events": [ %s ] }\n' "$(tap $e 1 "$cx" "$cy")" > "$work/taps.json"
place
run 3 -batchmode -frames $((e + 900)) -scenario "$work/taps.json" \
  -console "later $(at $((e - 5))) tutorial state" -console "later $(at $((e - 4))) menu state" -console "later $(at $((e + 800))) tutorial state"
got=$(lines 3 "Menus: top [0-9]*|Tutorial: intro [^,]*, on-demand [^,]*|Tutorial: the card closes|Tutorial: the prefab Ui/TutorialSkillCard is gone|Tutorial: character 0 \(hero_knight\) is asked to use ability 2|Combat views: View knight Hero 0 fires Ability|Effects: ability 2 moment [0-9]* of Hero 0 plays SpinAura|Tutorial: waiting for 2 foes to fall|Tutorial: 2 foes fell|Tutorial: routine ondemand.whirl_card completed" |
  sed -E 's/Tutorial: intro [^,]*, /Tutorial: /g')
want="Tutorial: on-demand ondemand.whirl_card|Menus: top 0|Tutorial: the card closes|Tutorial: the prefab Ui/TutorialSkillCard is gone|Tutorial: character 0 (hero_knight) is asked to use ability 2|Combat views: View knight Hero 0 fires Ability|Tutorial: waiting for 2 foes to fall|Effects: ability 2 moment 28 of Hero 0 plays SpinAura|\
Tutorial: 2 foes fell|Tutorial: routine ondemand.whirl_card completed|Tutorial: on-demand none|"
[ "$got" = "$want" ] || { echo "run 3, the card's button and the hero's ability: $got"; echo "expected: $want"; fail=1; }
closed=$(sed -n 's/^Tutorial: the card closes at frame \([0-9]*\)$/\1/p' "$work/out3" | head -n 1)
[ -n "$closed" ] && [ "$closed" -gt "$e" ] || { echo "run 3: the card closed at frame '$closed', not after the tap on its button at $e"; fail=1; }
[ "$(saved '"completedRoutines":\[[^]]*\]')" = '"completedRoutines":['"$done_before"',"ondemand.whirl_card"]' ] ||
  { echo "run 3 saved: $(saved '"completedRoutines":[^]]*')"; fail=1; }

# Run 4: with two floors completed the lesson does not play.
place 2
run 4 -batchmode -frames $((card + 60))
expect 4 "HUD: shown at frame"
[ "$(count 4 "ondemand.whirl_card")" -eq 0 ] || { grep "whirl_card" "$work/out4"; echo "run 4: the lesson played after two floors"; fail=1; }

# Run 5: a player who has been past floor 10 is not given the lesson.
place 4 11
run 5 -batchmode -frames $((card + 60))
expect 5 "HUD: shown at frame"
[ "$(count 5 "ondemand.whirl_card")" -eq 0 ] || { grep "whirl_card" "$work/out5"; echo "run 5: the lesson played past floor 10"; fail=1; }
exit $fail
