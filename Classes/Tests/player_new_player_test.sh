#!/bin/sh
# A new player of the shipped sample (start mode 2, the main screen's), taps only, its only
# console lines "menu state" and "tutorial state" probes:
#   - run 1, a fresh home and no console lines (any line keeps the main screen from offering
#     a floor): the game start enters the intro level, not the main screen's entry;
#     the intro points at ability button 0 and tesseract reads the learning popup's hint;
#   - run 2, the same on a fresh home: a tap beside the button changes nothing (top 0, no
#     strike); one on it strikes and the intro goes on, completes, and brings the hero to
#     floor 1, whose fight starts the golem warning by itself: the floor holds in its pause
#     phase, window 8 on top, the tutorial's state names the warning, and tesseract reads the
#     warning on the window;
#   - run 3, the same with a tap on the window's control: the fight goes on, the warning
#     completes, and the save
#     holds both routines completed and the tutorial flag;
#   - run 4, run 3's home, no console lines: the intro does not play again and the main
#     screen offers the player's floor.
#   player_new_player_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
# This case is the new player's: the game start may send it to the intro.
unset ORVAN_SKIP_INTRO
sample_case cipher tesseract
new_home() { rm -rf "$work/home" && mkdir -p "$work/home" || exit 2; }
run() {
  n=$1; shift
  timeout 250 "$player" -bundle "$work/bundle" $screen_args "$@" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -40 "$work/out$n"; echo "run $n: exit status $status"; exit 1; }
  check_run_errors "$n"
}

# Window points (half the pixels, y from the top) of ability button 0, beside it, and window
# 8's second panel (its control), from the prefabs' anchors.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os, json, sys
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
button = json.load(open(assets + "/Resources/Ui/HudAbilityButton.prefab.json"))
content = child(hud, "Content")
bar = inside(anchors(content), anchors(child(content, "AbilityBar")))
slot0 = inside(bar, anchors(child(child(content, "AbilityBar"), "Slot0")))
(x0, y0), (x1, y1) = inside(slot0, anchors(button))
centre = [(x0 + x1) / 2, (y0 + y1) / 2]
beside = [centre[0], centre[1] + 2.5 * (y1 - y0)]
window = json.load(open(assets + "/Resources/Menus/Window8.prefab.json"))
panel = inside(anchors(child(window, "Content")), anchors(child(child(window, "Content"), "SecondPanel")))
control = [(panel[0][k] + panel[1][k]) / 2 for k in range(2)]
for name, f in (("button0", centre), ("beside", beside), ("control", control)):
    open(work + "/" + name, "w").write("%.2f %.2f\n" % (f[0] * W / 2, (1 - f[1]) * H / 2))
PY
read bx by < "$work/button0"
read sx sy < "$work/beside"
read cx cy < "$work/control"
tap() { # after-line frames id x y
  printf '{ "after": "%s", "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }, { "after": "%s", "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' \
    "$1" "$2" "$3" "$4" "$5" "$1" $(($2 + 2)) "$3" "$4" "$5"
}
hint=$(sed -n 's/^  "tutorial.hint.ability": "\(.*\)",$/\1/p' "$assets/Resources/Localization/en.json")
warning=$(sed -n 's/^  "tutorial.golem.warning": "\(.*\)",$/\1/p' "$assets/Resources/Localization/en.json")
[ -n "$hint" ] && [ -n "$warning" ] || { echo "no hint or warning in the English table"; exit 1; }

# Reads the lower-cased text tesseract finds in the band (fractions of the screen) of frame $1.
read_band() {
  "$python" - "$@" <<'PY'
import os, subprocess, sys
import numpy, pngframe
path, top, bottom, left, right = sys.argv[1], *(float(v) for v in sys.argv[2:6])
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(path, (W, H))
image = pngframe.rgb(w, h, bpp, rows, "uint8")
band = 255 - image[int(H * top):int(H * bottom), int(W * left):int(W * right), :]
band = band.repeat(2, axis=0).repeat(2, axis=1)
with open(path + ".ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (band.shape[1], band.shape[0]) + band.tobytes())
print(subprocess.run(["tesseract", path + ".ppm", "-", "--psm", "6"], capture_output=True, text=True).stdout.lower())
PY
}

# Run 1: where the pointer comes, and the hint on the frame 120 after it (the fade in is over).
new_home
run 1 -batchmode -frames 700
expect 1 "Tutorial runner: the game start enters the intro level floor_intro"
grep -q "Main screen: offering floor" "$work/out1" && { echo "run 1: the main screen offered a floor to a new player"; fail=1; }
expect 1 "Tutorial: intro routine intro.first_floor plays"
pointed=$(sed -n 's/^Tutorial: pointer at [-0-9]* [-0-9]* at frame \([0-9]*\)$/\1/p' "$work/out1" | head -n 1)
[ -n "$pointed" ] || { grep "Tutorial" "$work/out1" | tail -30; echo "run 1: the intro never pointed at the button"; exit 1; }
expect 1 "Tutorial: the learning popup reads \"$hint\""
new_home
run 1b -frames $((pointed + 120)) -draw-last 10 -screenshot "$work/pointed.png"
read_band "$work/pointed.png" 0.62 0.76 0.12 0.88 > "$work/hint.txt" || fail=1
grep -qi "strike" "$work/hint.txt" || { echo "run 1b: tesseract read no hint on the frame:"; cat "$work/hint.txt"; fail=1; }

# Run 2: a tap beside the button, then one on it; the golem warning's window is left open.
printf '{ "events": [ %s, %s ] }\n' "$(tap "Tutorial: pointer at" 28 1 "$sx" "$sy")" "$(tap "Tutorial: pointer at" 58 2 "$bx" "$by")" > "$work/taps.json"
new_home
run 2 -frames 2100 -draw-last 10 -scenario "$work/taps.json" -console "later $((pointed + 40)) menu state" \
  -console "later 2000 menu state" -console "later 2000 tutorial state" -screenshot "$work/warning.png"
# The tap beside reached nothing: the first report is top 0 and only the second tap struck.
first=$(grep -m 1 "^Menus: top" "$work/out2")
[ "$first" = "Menus: top 0 content 0 busy false" ] || { echo "run 2, between the taps: ${first:-no report}"; fail=1; }
[ "$(count 2 "HUD: ability button tapped: WHIRL")" -eq 1 ] || { grep "HUD:.*tapped" "$work/out2"; echo "run 2: the taps did not strike once"; fail=1; }
[ "$(count 2 "Tutorial: the tap reaches HudAbilityButton")" -eq 1 ] || { echo "run 2: not one tap passed on to the button"; fail=1; }
got=$(grep -oE "Tutorial: (the learning popup reads \"[^\"]*\"|the player's flag [a-z.]* is set|routine [a-z._]* completed|on-demand routine [a-z._]* plays|the floor is in phase [A-Za-z]*|the message \"[^\"]*\" opens window [0-9]+)|Tutorial runner: floor [0-9]+ is in play after the transition" "$work/out2" | tr '\n' '|')
want="Tutorial: the learning popup reads \"$hint\"|Tutorial: the learning popup reads \"Defeat them all\"|Tutorial: the player's flag tutorial.completed is set|Tutorial: routine intro.first_floor completed|Tutorial runner: floor 1 is in play after the transition|Tutorial: on-demand routine ondemand.golem_warning plays|Tutorial: the floor is in phase Pause|Tutorial: the message \"$warning\" opens window 8|"
[ "$got" = "$want" ] || { echo "run 2, the tutorial's steps: $got"; fail=1; }
expect 2 "Menus: top 8 content 0 busy false"
expect 2 "Tutorial: intro none task 0 of 0, on-demand ondemand.golem_warning,"
read_band "$work/warning.png" 0.05 0.95 0.05 0.95 > "$work/warning.txt" || fail=1
grep -qi "golem" "$work/warning.txt" || { echo "run 2: tesseract read no warning on window 8:"; cat "$work/warning.txt"; fail=1; }

# Run 3: as run 2, and a tap on window 8's control once its panels are in.
printf '{ "events": [ %s, %s, %s ] }\n' "$(tap "Tutorial: pointer at" 28 1 "$sx" "$sy")" "$(tap "Tutorial: pointer at" 58 2 "$bx" "$by")" \
  "$(tap "Character preview: both panels in" 20 3 "$cx" "$cy")" > "$work/close.json"
new_home
run 3 -batchmode -frames 3000 -scenario "$work/close.json" -console "later 2800 menu state"
expect 3 "Tutorial: the message closed"
# The fight holds while the warning is read and goes on once it is closed.
got=$(grep -oE "Tutorial: (the floor is in phase [A-Za-z]*|the message closed|routine ondemand.golem_warning completed)" "$work/out3" | tr '\n' '|')
[ "$got" = "Tutorial: the floor is in phase Pause|Tutorial: the message closed|Tutorial: the floor is in phase Fight|Tutorial: routine ondemand.golem_warning completed|" ] ||
  { echo "run 3, the fight held around the warning: $got"; fail=1; }
[ "$(count 2 "Tutorial: the floor is in phase Fight")" -eq 0 ] || { echo "run 2: the fight went on with the warning open"; fail=1; }
expect 3 "Menus: top 0 content 0 busy false"
[ "$(saved '"completedRoutines":\[[^]]*\]')" = '"completedRoutines":["intro.first_floor","ondemand.golem_warning"]' ] ||
  { echo "run 3 saved: $(saved '"completedRoutines":[^]]*')"; fail=1; }
saved '"flags":\[[^]]*\]' | grep -qF '"tutorial.completed"' || { echo "run 3 saved no tutorial flag: $(saved '"flags":[^]]*')"; fail=1; }

# Run 4, run 3's home, no console lines: the main screen, no intro.
run 4 -batchmode -frames 400
expect 4 "Player save: the primary save is used"
grep -qF "game start enters the intro level" "$work/out4" && { echo "run 4 entered the intro again"; fail=1; }
grep -qF "Tutorial: intro routine intro.first_floor plays" "$work/out4" && { echo "run 4 played the intro again"; fail=1; }
grep -qE "^Main screen: offering floor [0-9]+ in window 28" "$work/out4" || { grep "Main screen" "$work/out4"; echo "run 4: the main screen offered no floor"; fail=1; }
exit $fail
