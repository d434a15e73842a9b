#!/bin/sh
# A new player's first run through the real program, on the sample with start mode 0
# (its only console lines "tutorial state" probes):
#   - run 1, a fresh home: the game start enters the intro level; the runner's camera
#     and HUD steps set phases 1, 2 and 4 in order; the intro routine points at
#     ability button 0 and the learning popup's hint is read (tesseract) on the frame;
#     the spotlight's centre is the ability's sprite colour (from the sheet), inside its
#     radius the frame is as before the highlight, and past it and far from it (a HUD
#     panel) the overlay's colour at its alpha over that pixel (numpy);
#     the screen overlay lifts before the gameplay input is held; the progress panel is
#     hidden and the pointer waits for the hero's target to come within reach;
#   - run 2, the same start on a fresh home with taps: one beside the button changes
#     nothing (menu state top 0, no event 27), one on it makes the hero strike
#     (event 27) and clears the pointer; the progress panel comes back and is pointed
#     at with its own hint (both read by tesseract on the frame, the panel's count
#     absent from the frame before the tap; no boss rated, since the intro's group is
#     no boss fight); the intro's group falls, and the cleared
#     routine and the transition bring the hero to floor 1 in phase 1; the save
#     holds the intro as completed and the tutorial flag;
#   - run 3, the same home: the game starts on floor 1 and the intro does not play; the golem
#     warning (the golem is among floor 2's entries) starts by itself in floor 1's fight.
#   player_tutorial_intro_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
# A new player's first run: the game start may send it to the intro.
unset ORVAN_SKIP_INTRO
need_data_builder
need_cipher
need_tesseract
fresh_home
fail=0
# The sample with start mode 0: the game start chooses the floor (the intro first).
rm -rf "$work/assets" && cp -R "$assets" "$work/assets" || exit 2
"$python" - "$work/assets/Resources/Config/StartSettings.json" <<'PY' || exit 2
import json, sys
data = json.load(open(sys.argv[1]))
data["startMode"] = 0
json.dump(data, open(sys.argv[1], "w"))
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/databuild.log" 2>&1 || { cat "$work/databuild.log"; echo "the data builder failed"; exit 1; }
new_home() { rm -rf "$work/home" && mkdir -p "$work/home" || exit 2; }
run() {
  n=$1; shift
  timeout 250 "$player" -bundle "$work/bundle" $screen_args "$@" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -40 "$work/out$n"; echo "run $n: exit status $status"; exit 1; }
  check_run_errors "$n"
}
lines() { n=$1; shift; grep -oE "$@" "$work/out$n" | tr '\n' '|'; }

# Window points (half the pixels, y from the top) of ability button 0, beside it, and a HUD
# pixel far from it (the coin counter's panel), from the prefabs' anchors.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
button = json.load(open(assets + "/Resources/Ui/HudAbilityButton.prefab.json"))
from prefabanchors import anchors, child, inside
content = anchors(child(hud, "Content"))
bar = inside(content, anchors(child(child(hud, "Content"), "AbilityBar")))
slot0 = inside(bar, anchors(child(child(child(hud, "Content"), "AbilityBar"), "Slot0")))
button0 = inside(slot0, anchors(button))
centre = [(button0[0][k] + button0[1][k]) / 2 for k in range(2)]
beside = [centre[0], centre[1] + 2.5 * (button0[1][1] - button0[0][1])]
def point(f):
    return "%.2f %.2f" % (f[0] * W / 2, (1 - f[1]) * H / 2)
for name, f in (("button0", centre), ("beside", beside)):
    open(work + "/" + name, "w").write(point(f) + "\n")
json.dump({"button0": button0, "centre": centre}, open(work + "/rects.json", "w"))
PY
read bx by < "$work/button0"
read sx sy < "$work/beside"

# Run 1: where the pointer comes, then the frames around it.
new_home
run 1 -batchmode -frames 900 -console "later 5 tutorial state" -console "later 880 tutorial state"
grep -qF "Tutorial runner: the game start enters the intro level floor_intro" "$work/out1" || { grep "Tutorial runner" "$work/out1"; echo "run 1: the game start did not enter the intro level"; fail=1; }
pointed=$(sed -n 's/^Tutorial: pointer at [-0-9]* [-0-9]* at frame \([0-9]*\)$/\1/p' "$work/out1" | head -n 1)
[ -n "$pointed" ] || { grep "Tutorial" "$work/out1" | tail -30; echo "run 1: the intro never pointed at a button"; exit 1; }
got=$(lines 1 "Tutorial runner: floor (camera|HUD) step started|Tutorial: intro routine [a-z._]* plays|Tutorial: pointer at [-0-9]* [-0-9]*")
echo "$got" | grep -qE "^(Tutorial: intro routine intro.first_floor plays\|)?Tutorial runner: floor camera step started\|(Tutorial: intro routine intro.first_floor plays\|)?Tutorial runner: floor HUD step started\|(Tutorial: intro routine intro.first_floor plays\|)?Tutorial: pointer at " ||
  { echo "run 1, the floor's steps and the pointer in order: $got"; fail=1; }
expect 1 "Tutorial: the learning popup reads \"$(sed -n 's/^  "tutorial.hint.ability": "\(.*\)",$/\1/p' "$assets/Resources/Localization/en.json")\""
# The hint stands out by its light shadow (on every device).
expect 1 "UI: text shadow Light on Label, alpha 0.235, offset (4, -4)"
# The fight begins clear of the overlay, and the gameplay input is held only after that.
got=$(lines 1 "Tutorial: routine intro.first_floor starts|Tutorial: the screen overlay lifts over [0-9.]* s|Tutorial: gameplay input (on|off)")
[ "$got" = "Tutorial: routine intro.first_floor starts|Tutorial: the screen overlay lifts over 0.30 s|Tutorial: gameplay input off|Tutorial: gameplay input on|" ] ||
  { echo "run 1, the overlay lifted before the input is held: $got"; fail=1; }
# Before the pointer: the panel hidden, then the hero's target within reach.
got=$(lines 1 "Tutorial: the progress panel (hides|shows)|Tutorial: the hero's target is in range|Tutorial: pointer at")
echo "$got" | grep -qE "^Tutorial: the progress panel hides\|Tutorial: the hero's target is in range\|Tutorial: pointer at" ||
  { echo "run 1, the panel, the reach and the pointer in order: $got"; fail=1; }

# A frame before the pointer (the highlight not yet begun) and 120 after (the fade in, 0.3 s of real time, is over),
# from one run on a fresh home (the run replays exactly): a screenshot step and its last frame.
new_home
printf '{ "events": [ { "frame": %d, "do": "screenshot", "file": "%s" } ] }\n' $((pointed - 4)) "$work/before.png" > "$work/before.json"
run 1b -frames $((pointed + 120)) -draw-last 10 -scenario "$work/before.json" -screenshot "$work/pointed.png"
grep -qF "$(shot_line "$work/before.png" $((pointed - 4)))" "$work/out1b" || { grep "^orvan-player: " "$work/out1b"; echo "run 1b: no frame before the pointer"; exit 1; }
"$python" - "$work" "$(dirname "$0")" "$assets" <<'PY' || fail=1
import os
import json, math, sys, subprocess
work, assets = sys.argv[1], sys.argv[3]
sys.path.insert(0, sys.argv[2])
import numpy, pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def frame(name):
    w, h, bpp, rows = pngframe.read_rows(work + "/" + name, (W, H))
    return pngframe.rgb(w, h, bpp, rows, float)
before, pointed = frame("before.png"), frame("pointed.png")
rects = json.load(open(work + "/rects.json"))
(x0, y0), (x1, y1) = rects["button0"]
cx, cy = int(rects["centre"][0] * W), int((1 - rects["centre"][1]) * H)
ok = True
# The spotlight's centre: the ability's sprite (the sheet's whirl) times the icon's colour,
# derived from the sheet and the prefab, not from the frame.
sheet = json.load(open(assets + "/Resources/Sheets/HudSheet.sheet.json"))
whirl = next(s["colour"] for s in sheet["sprites"] if s["name"] == "whirl")
button = json.load(open(assets + "/Resources/Ui/HudAbilityButton.prefab.json"))
icon = next(c for ch in button["children"] if ch["m_Name"] == "Icon" for c in ch["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
centre = numpy.array([round(255 * whirl[k] * icon[c]) for k, c in enumerate("rgb")])
if numpy.abs(pointed[cy, cx] - centre).max() > 2:
    print("the spotlight's centre", pointed[cy, cx], "is not the whirl sprite", centre); ok = False
# The overlay's colour and alpha, from its material.
material = json.load(open(assets + "/Resources/Materials/TutorialSpotlight.material"))
dim, alpha = numpy.array(material["properties"]["_Color"][:3]) * 255, material["properties"]["_Color"][3]
def dimmed(x, y):
    return before[y, x] * (1 - alpha) + dim * alpha
# Far from it (the top left corner, the HUD's panel there): the dim over the frame before.
fx, fy = 40, 40
if numpy.abs(pointed[fy, fx] - dimmed(fx, fy)).max() > 2:
    print("the dimmed pixel", pointed[fy, fx], "is not", dimmed(fx, fy), "over", before[fy, fx]); ok = False
# The hole's radius: the highlighter's margin (24 canvas units, the canvas scaled to the
# screen's height over 2208) past the button's half diagonal. Along the bar, 0.4 of it out
# is undimmed, as before the highlight; a quarter past it is the dim over the frame before.
radius = 24 * H / 2208 + 0.5 * math.hypot((x1 - x0) * W, (y1 - y0) * H)
for f, inside in ((0.4, True), (1.25, False)):
    for sx in (-1, 1):
        x = int(round(cx + sx * f * radius))
        want = before[cy, x] if inside else dimmed(x, cy)
        if numpy.abs(pointed[cy, x] - want).max() > 2:
            print("at", f, "of the hole's radius", x, cy, pointed[cy, x], "is not", want); ok = False
# The learning popup's hint, read from the bubble's band above the bar (the bubble spans most
# of the tall screen's width).
band = 255 - pointed[int(H * 0.62):int(H * 0.76), int(W * 0.12):int(W * 0.88), :].astype("uint8")
band = band.repeat(2, axis=0).repeat(2, axis=1)
with open(work + "/hint.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (band.shape[1], band.shape[0]) + band.tobytes())
text = subprocess.run(["tesseract", work + "/hint.ppm", "-", "--psm", "7"], capture_output=True, text=True).stdout
if "strike" not in text.lower():
    print("tesseract read no hint:", repr(text)); ok = False
sys.exit(0 if ok else 1)
PY

# Run 2: a tap beside the button 30 frames after the pointer, one on it 30 frames later.
beside=$((pointed + 28)) on=$((pointed + 58))
printf '{ "events": [ %s, %s ] }\n' "$(tap $beside 1 "$sx" "$sy")" "$(tap $on 2 "$bx" "$by")" > "$work/taps.json"
new_home
run 2 -batchmode -frames 1500 -scenario "$work/taps.json" -console "later 1480 tutorial state"
# One tap reached the button and struck; the one beside it reached nothing.
[ "$(count 2 "Tutorial: the tap reaches HudAbilityButton")" -eq 1 ] || { grep "Tutorial:" "$work/out2"; echo "run 2: not one tap passed on to the button"; fail=1; }
[ "$(count 2 "HUD: ability button tapped: WHIRL")" -eq 1 ] || { grep "HUD:" "$work/out2"; echo "run 2: the taps did not strike once"; fail=1; }
cleared=$(sed -n 's/^Tutorial: pointer cleared at frame \([0-9]*\)$/\1/p' "$work/out2" | head -n 1)
[ -n "$cleared" ] && [ "$cleared" -ge "$on" ] && [ "$cleared" -le $((on + 10)) ] || { echo "run 2: the pointer was not cleared by the tap (frame ${cleared:-none}, tap $on)"; fail=1; }
# After the tap: the panel back, pointed at with its hint, the pointer cleared after 2 s of real time.
got=$(lines 2 "Tutorial: the progress panel (hides|shows)|Tutorial: pointer (at|cleared)|Tutorial: the learning popup reads \"[^\"]*\"|Tutorial: the menus are idle|Tutorial: the player's flag")
want="Tutorial: the progress panel hides|Tutorial: pointer at|Tutorial: the learning popup reads \"Tap to strike\"|Tutorial: pointer cleared|Tutorial: the progress panel shows|Tutorial: pointer at|Tutorial: the learning popup reads \"Defeat them all\"|Tutorial: pointer cleared|Tutorial: the menus are idle|Tutorial: the player's flag|"
[ "$got" = "$want" ] || { echo "run 2, the intro's steps after the tap: $got"; fail=1; }
panel=$(sed -n 's/^Tutorial: pointer at [-0-9]* [-0-9]* at frame \([0-9]*\)$/\1/p' "$work/out2" | sed -n 2p)
panelcleared=$(sed -n 's/^Tutorial: pointer cleared at frame \([0-9]*\)$/\1/p' "$work/out2" | sed -n 2p)
[ -n "$panel" ] && [ -n "$panelcleared" ] && [ $((panelcleared - panel)) -ge 110 ] && [ $((panelcleared - panel)) -le 130 ] ||
  { echo "run 2: the panel's pointer did not hold 2 s (frames ${panel:-none} to ${panelcleared:-none})"; fail=1; }
expect 2 "Tutorial: the player's flag tutorial.completed is set"
# The intro's report of the first fight reaches the online operations as an unlock.
expect 2 "Analytics: the unlock tutorial.first_fight is reported"
expect 2 "Tutorial runner: floor 0 goes on to floor 1 (floor_1) in the same area"
expect 2 "Tutorial runner: floor 1 is in play after the transition"
[ "$(count 2 "Tutorial: routine intro.first_floor completed")" -eq 1 ] || { echo "run 2: the intro did not complete once"; fail=1; }
[ "$(saved '"completedRoutines":\[[^]]*\]')" = '"completedRoutines":["intro.first_floor"]' ] || { echo "run 2 saved: $(saved '"completedRoutines":[^]]*')"; fail=1; }
saved '"flags":\[[^]]*\]' | grep -qF '"tutorial.completed"' || { echo "run 2 saved no tutorial flag: $(saved '"flags":[^]]*')"; fail=1; }

# Run 3, the same home: floor 1 at once, no intro.
run 3 -batchmode -frames 300
grep -qF "Player save: the primary save is used" "$work/out3" || { echo "run 3 did not start on run 2's save"; fail=1; }
expect 3 "Tutorial runner: the game start enters floor 1 (floor_1)"
grep -qF "Tutorial: intro routine intro.first_floor plays" "$work/out3" && { echo "run 3 played the intro again"; fail=1; }
# With the intro done, floor 1's fight warns of the golem on floor 2 by itself.
expect 3 "Tutorial: on-demand routine ondemand.golem_warning plays"
# The frame 60 after the panel's pointer (run 2 again, on a fresh home: after run 3, which needs run 2's save).
if [ -n "$panel" ]; then
  new_home
  run 2b -frames $((panel + 60)) -scenario "$work/taps.json" -draw-last 10 -screenshot "$work/panel.png"
  # The panel shows the kills' count: the intro's group is no boss fight, so it never rates one.
  grep -E "^HUD: the progress panel (rates the boss|shows the difficulty view)" "$work/out2b" && { echo "run 2b: the intro level rated a boss"; fail=1; }
  panel_text=kills
  "$python" - "$work" "$(dirname "$0")" "$panel_text" <<'PY' || fail=1
import os, subprocess, sys
work, want = sys.argv[1], sys.argv[3].lower()
sys.path.insert(0, sys.argv[2])
import numpy, pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def frame(name):
    w, h, bpp, rows = pngframe.read_rows(work + "/" + name, (W, H))
    return pngframe.rgb(w, h, bpp, rows, float)
def read(image, top, bottom, left, right, tag):
    band = 255 - image[int(H * top):int(H * bottom), int(W * left):int(W * right), :].astype("uint8")
    band = band.repeat(2, axis=0).repeat(2, axis=1)
    with open(work + "/" + tag + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (band.shape[1], band.shape[0]) + band.tobytes())
    return subprocess.run(["tesseract", work + "/" + tag + ".ppm", "-", "--psm", "6"], capture_output=True, text=True).stdout.lower()
ok = True
panel, pointed = frame("panel.png"), frame("pointed.png")
# The progress panel's rectangle (0.30-0.74 across, 0.13-0.24 down the screen): what it says it shows,
# shown now, hidden on the frame before the tap.
shown, hidden = read(panel, 0.12, 0.25, 0.28, 0.76, "count"), read(pointed, 0.12, 0.25, 0.28, 0.76, "nocount")
if want not in shown:
    print("tesseract read %r on the shown panel, not %r" % (shown, want)); ok = False
if want in hidden:
    print("the hidden panel's %r was read before the tap: %r" % (want, hidden)); ok = False
# The panel's hint, on the bubble under it.
hint = read(panel, 0.24, 0.40, 0.10, 0.90, "panelhint")
if "defeat" not in hint:
    print("tesseract read no panel hint:", repr(hint)); ok = False
sys.exit(0 if ok else 1)
PY
fi
exit $fail
