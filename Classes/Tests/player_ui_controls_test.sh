#!/bin/sh
# The UI library's events and controls through the data builder and the real player:
# OrvanEngine.UI.UIControlsSample (Assets/Scenes/UIControlsSample.scene.json) builds an
# overlay canvas (scaler reference 1136 x 640 matched on width: one canvas unit is W / 1136
# pixels, 0.5634 on the portrait 640 x 1136 screen, from the screen's bottom left) of default
# controls with an event system, and logs each value they report. The scenario
# (ui_controls_scenario.json) gives its touches in canvas units from the bottom left; the
# player takes window points, half the pixels with y from the top, so a canvas point (cx, cy)
# is the window point (cx s / 2, (H - cy s) / 2), s = W / 1136.
#   player_ui_controls_test.sh PLAYER WORKDIR DATABUILD ASSETS SCENARIO
set -u
player=$1 work=$2 databuild=$3 assets=$4 scenario=$5
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed to pick the scene"; exit 77; }
fresh_home
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/UIControlsSample.scene
python3 - "$scenario" "$work/scenario.json" <<'PY' || exit 2
import json, os, sys
w, h = int(os.environ["screen_w"]), int(os.environ["screen_h"])
s = w / 1136.0
scenario = json.load(open(sys.argv[1]))
for e in scenario["events"]:
    if "x" in e:
        e["x"], e["y"] = e["x"] * s / 2, (h - e["y"] * s) / 2
json.dump({"events": scenario["events"]}, open(sys.argv[2], "w"), indent=1)
PY
timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 60 -scenario "$work/scenario.json" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
# Worked out by hand, in the scenario's order:
# - the button (100, 500, 160 x 30) tapped twice at its centre (180, 515): clicks 1 and 2;
# - the toggle (100, 400), on as made, tapped on its box (20 x 20 about (110, 410)): off;
# - the slider (100, 300, 200 x 20; its handle slides over 110 .. 290) pressed at x 200:
#   (200 - 110) / 180 = 0.5, then dragged to x 245: (245 - 110) / 180 = 0.75;
# - the scroll view (600, 100, 200 x 200, content 300 high, its top at the view's top:
#   normalized 1) dragged up 50 units once the drag began 10 up: the content's bottom
#   from 0 to 50, (100 - 50) / (300 - 200) = 0.5;
# - a tap at (1000, 600), outside every control: nothing;
# - the whole-number input field (100, 200, 160 x 30) tapped at its centre (180, 215): the
#   keyboard opens; "12a3" typed on it keeps "123" (the letter is refused before it reaches
#   the field) and Return ends the edit with that value; the keyboard hides its input line,
#   so the field has drawn its own caret by then;
# - the dropdown (400, 500, 160 x 30; options "Option A", "Option B", "Option C", value 0)
#   tapped at its centre (480, 515): its list opens below it, its top 2 into the control
#   (502) and 68 high (three items of 20 and the item's 4 above and below in the
#   template's content), the items' centres at 502 - 4 - 10 - 20 i: 488, 468, 448; a tap
#   at (460, 448) picks the third: value 2, and the caption shows it.
# - the animated button (100, 100, 160 x 30; transition Animation, its Animator on
#   Animators/Samples/ButtonSample.controller: a state per trigger, any-state transitions of
#   duration 0) starts in Normal; a touch held at its centre (180, 115) presses it: the button
#   resets the other triggers and sets "Pressed", and the next state update is in Pressed.
grep '^UIControlsSample: ' "$work/out" > "$work/values"
cat > "$work/expected" <<'TXT'
UIControlsSample: built
UIControlsSample: animated button Normal
UIControlsSample: click 1
UIControlsSample: click 2
UIControlsSample: toggle off
UIControlsSample: slider 0.500
UIControlsSample: slider 0.750
UIControlsSample: scroll 0.500
UIControlsSample: input 123
UIControlsSample: input caret drawn
UIControlsSample: dropdown 2 Option C
UIControlsSample: animated button Pressed
TXT
diff "$work/expected" "$work/values" || { echo "the logged values differ from the hand-computed ones"; exit 1; }
grep -q "Exception" "$work/out" && { echo "an exception was logged"; exit 1; }
echo "every control reported the hand-computed value"
