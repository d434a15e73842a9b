#!/bin/sh
# The ability tap lesson in the real program on the sample bundle: on a placed save of a player past the
# grade lesson, the fight on floor 3 begins the lesson's click watch on ability button 0, holding the
# button's own action off. Untapped, no lesson plays and the button is watched to the end. A tap on the
# button starts the lesson without striking: its tasks, then its follow-up, then its completion, and the
# button's action is back, so a second tap strikes. The save lists the lesson and both reports.
#   player_tutorial_click_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher python3
. "$(dirname "$0")/player_tutorial_card_lesson.sh"
. "$(dirname "$0")/player_lesson_save.sh"
routine=ondemand.ability_tap
done_before="$lesson_done_before"',"ondemand.deep_floor_blessing","ondemand.offers_deal","ondemand.whirl_card","ondemand.totem_choice","ondemand.chest_card","ondemand.replay_card","ondemand.restart_run","ondemand.survival_card","ondemand.chest_badge","ondemand.sword_tier","ondemand.field_record","ondemand.hard_floor"'
place() {
  save_done=$done_before save_floor_index=2 save_highest=3
  fresh_save_folder
  lesson_record | put_save
}
floor=3

# Ability button 0's centre in window points (half the pixels, y from the top), from the prefabs' anchors.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os, json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
button = json.load(open(assets + "/Resources/Ui/HudAbilityButton.prefab.json"))
content = anchors(child(hud, "Content"))
bar = inside(content, anchors(child(child(hud, "Content"), "AbilityBar")))
slot0 = inside(bar, anchors(child(child(child(hud, "Content"), "AbilityBar"), "Slot0")))
b = inside(slot0, anchors(button))
open(work + "/button0", "w").write("%.2f %.2f\n" % ((b[0][0] + b[1][0]) / 4 * W, (1 - (b[0][1] + b[1][1]) / 2) * H / 2))
PY
read bx by < "$work/button0"

# Run 1, untapped: the watch begins in the fight and holds; no lesson, no strike.
place
run 1 -batchmode -frames 500
watched=$(sed -n 's/^Tutorial: waiting for a click on HudAbilityButton(Clone), its own action held off, from frame \([0-9]*\)$/\1/p' "$work/out1" | head -n 1)
[ -n "$watched" ] || { grep -E "^(Tutorial|HUD: shown)" "$work/out1" | head -40; echo "run 1: no click watch on the ability button"; exit 1; }
[ "$(count 1 "Tutorial: waiting for a click on")" -eq 1 ] || { echo "run 1: the watch began more than once"; fail=1; }
[ "$(count 1 "$routine")$(count 1 "HUD: ability button tapped")" = "00" ] || { grep -E "$routine|ability button tapped" "$work/out1"; echo "run 1: a lesson or a strike without a tap"; fail=1; }

# Run 2: a tap on the button 30 frames into the watch, a second 90 frames later.
first=$((watched + 30)) second=$((watched + 120))
printf '{ "events": [ %s, %s ] }\n' "$(tap $first 1 "$bx" "$by")" "$(tap $second 2 "$bx" "$by")" > "$work/taps.json"
place
run 2 -batchmode -frames $((second + 60)) -scenario "$work/taps.json"
got=$(lines 2 "Tutorial: waiting for a click on [A-Za-z()]*|Tutorial: on-demand routine $routine plays|Tutorial: the HUD reads the game again|Tutorial: reported [a-z._]*|Tutorial: routine $routine completed|HUD: ability button tapped: [A-Z]*")
want="Tutorial: waiting for a click on HudAbilityButton(Clone)|Tutorial: on-demand routine $routine plays|Tutorial: the HUD reads the game again|Tutorial: reported lesson.ability_tap|Tutorial: reported lesson.ability_tap.after|Tutorial: routine $routine completed|HUD: ability button tapped: WHIRL|"
[ "$got" = "$want" ] || { grep -E "^(Tutorial|HUD)" "$work/out2" | head -60; echo "run 2, the lesson's steps: $got"; echo "expected: $want"; fail=1; }
# The lesson starts on the first tap's frames, the strike on the second's.
played=$(grep -n "Tutorial: on-demand routine $routine plays" "$work/out2" | head -n 1 | cut -d: -f1)
struck=$(grep -n "HUD: ability button tapped" "$work/out2" | head -n 1 | cut -d: -f1)
[ -n "$played" ] && [ -n "$struck" ] && [ "$played" -lt "$struck" ] || { echo "run 2: the strike (line $struck) did not come after the lesson (line $played)"; fail=1; }
[ "$(saved '"completedRoutines":\[[^]]*\]')" = '"completedRoutines":['"$done_before"',"'"$routine"'"]' ] ||
  { echo "run 2 saved: $(saved '"completedRoutines":[^]]*')"; fail=1; }
[ "$(saved '"reportedIds":\[[^]]*\]')" = '"reportedIds":["lesson.ability_tap","lesson.ability_tap.after"]' ] || { echo "run 2 saved: $(saved '"reportedIds":[^]]*')"; fail=1; }
exit $fail
