#!/bin/sh
# The presentation sample (Assets/Scenes/PresentationSample.scene.json) as the
# only scene, driven by Classes/Tests/presentation_gestures_scenario.json
# (window points: half the pixels of the W x H frame, y from the top; every point lies
# on the portrait 320 x 568 points):
#   a swipe from (200, 250) to (200, 200) over two frames: pixels (400, H - 500) to
#     (400, H - 400) from the bottom, 100 pixels up; at 0 dpi (326 assumed) that is 100 / 128.34647 cm
#     in 2 / 60 s, 23.37 cm/s, direction Up; the angle swipe's up handler hears 90 degrees over
#     the same 0.779 cm as it moves; the pan follows the same finger;
#   a tap of three frames, one tap;
#   a 36-frame hold (0.6 s > 0.5 s), recognized then released;
#   a pinch whose second finger goes from 100 to 200 points away: scale 2,
#     after which the sample saves what the screen shows as a PNG beside its
#     data: W x H, the camera's clear colour (0.1, 0.1, 0.15) = (26, 26, 38); the rotation
#     heard the fingers on one line, 0 degrees;
#   a tap at (10, 560), pixels (20, 16): inside the button of design (0, 0, 40, 20), which
#     scales by (W / 320, H / 180) to x 0..80, y 0..126.2 pixels; a tap at (300, 560) inside the
#     touch area of the bottom-right corner: entered, then exited as it lifts; the button
#     switches the lamp's toggle on (its first clip, Spin, plays alone) and, pressed again at the
#     end, off (its second, Step), which shows the sample's title on the title banner;
#   two fingers at (160, 400) and (260, 400), the second turned a quarter counter-clockwise to
#     (160, 300): rotation -90 degrees (clockwise is positive), the pan's end (the fingers'
#     mean) 50 points, 100 pixels, above the first finger;
#   the fighter's animation player (legacy clips Idle, Run, Attack, Hit): idle at start (its
#     default loop already at full weight); the up arrow held runs (a blend of 0 s: Run at 1 in
#     the same frame), released idles again (the blend starts from Run 1); the right arrow
#     attacks (0.9 s, a 0.1 s blend, held at full weight 0.8 x 0.9 s), a second right arrow in
#     the attack does nothing, the left arrow restarts it by force; it ends in the first update
#     with more than 0.72 s at full weight (worked out below from the frame time it logs), and
#     idle blends in from Attack 1; the down arrow holds Hit at 0.5 s with speed 0, its blend
#     the duration 0.45 s, ending after 0.8 x 0.45 s at full weight;
#   the second fighter, on the fighter controller through an animator wrapper (8 parameters, 4 of
#     them triggers, one layer, the impact behaviour on its attack state): the right arrow's trigger
#     takes it from idle to the attack, whose impact fires once at half the state's time; the second
#     right arrow and the left arrow set the trigger again during the attack, so back in idle it
#     attacks a second time, and the impact fires again for that pass;
# and the sample's title, upper-cased for the device's language, English then
# Turkish (a bundle of its own with the device file).
#   player_presentation_sample_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
fresh_home
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
# Its sample writes a screenshot into its own bundle.
build_scene_bundle Assets/Scenes/PresentationSample.scene copy
fail=0
timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 480 -scenario "$(dirname "$0")/presentation_gestures_scenario.json" \
  -screenshot "$work/banner.png" > "$work/out1" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/out1"; echo "run 1: exit status $status"; fail=1; }
check_run_errors 1
ppc=$(sed -n "s/^PresentationSample: \\([0-9.]*\\) pixels per cm, screen $SCREEN_W x $SCREEN_H\$/\\1/p" "$work/out1")
[ "$ppc" = "128.34647" ] || { echo "run 1: pixels per cm '$ppc', expected 128.34647 (0 dpi)"; fail=1; }
velocity=$("$python" -c "print('%.2f' % ((100 / 128.34647) / (2 / 60)))")
cm=$("$python" -c "print('%.3f' % (100 / 128.34647))")
step=$(sed -n 's/^PresentationSample: fighter steps \([0-9.]*\) s$/\1/p' "$work/out1")
[ -n "$step" ] || { echo "run 1: no fighter step line"; fail=1; step=0.033333; }
# Updates from an action's start to its end: the blend done (progress 1), then the hold counted.
action_frames() {
  "$python" -c "
import sys
blend, hold, dt = float(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
k, elapsed, held = 0, 0.0, 0.0
while True:
    k += 1
    p = 1.0 if blend == 0 else min(elapsed / blend, 1.0)
    if abs(p - 1.0) < 1e-5:
        if held > hold:
            break
        held += dt
    elapsed += dt
print(k)" "$@"
}
attack_frames=$(action_frames 0.1 0.72 "$step")
hit_frames=$(action_frames 0.45 0.36 "$step")
button_x=$("$python" -c "print('%.1f' % (40 * $SCREEN_W / 320))")
button_y=$("$python" -c "print('%.1f' % (20 * $SCREEN_H / 180))")
got=$(grep -o 'PresentationSample: [a-z].*\|TitleBanner: .*' "$work/out1" | grep -v 'fighter steps\|: animator \|: impact \|: tap [0-9]* takes ' | tr '\n' '|')
# Each tap takes the next entry of the fixed index list (7, 1, 3, 10, 12, then over again) and a
# wrapper of the banner from the sample's pool, given back at once: six taps, the list's five and its first.
taps=$(grep -o 'PresentationSample: tap [0-9]* takes .*' "$work/out1" | tr '\n' '|')
want_taps=""
i=1
for index in 7 1 3 10 12 7; do
  want_taps="${want_taps}PresentationSample: tap $i takes index $index and a wrapper of Banner|"
  i=$((i + 1))
done
[ "$taps" = "$want_taps" ] || { echo "run 1 tap lines: $taps"; echo "expected:        $want_taps"; fail=1; }
# The second fighter's own timeline (its animator steps apart from the lines above).
animator=$(grep -o 'PresentationSample: \(animator\|impact\) .*' "$work/out1" | tr '\n' '|')
want_animator="PresentationSample: animator 8 parameters (4 triggers), 1 layer, impact behaviour found|PresentationSample: animator state Base.Idle|\
PresentationSample: animator state Base.Attack|PresentationSample: impact at 0.500 of the attack, pass 1|PresentationSample: animator state Base.Idle|\
PresentationSample: animator state Base.Attack|PresentationSample: impact at 0.500 of the attack, pass 2|PresentationSample: animator state Base.Idle|"
[ "$animator" = "$want_animator" ] || { echo "run 1 animator lines: $animator"; echo "expected:             $want_animator"; fail=1; }
# The attack state's reactions, set in the controller's data, once each pass: a sound of group 7
# after 0.05 s, the gameplay input locked at a quarter of the state and released after 0.1 s of
# unscaled time (the first frame to reach it), an Arrival effect (kind 77) 1 above the fighter's
# place (1.6, -1, 0); the sample has no scene camera, so the shake warns once and does nothing.
reactions=$(grep -o 'Animation: .*\|Sounds: sound [0-9]* of group 7 ' "$work/out1" | sed 's/ from frame [0-9]*$//' | tr '\n' '|')
# (The logged step is rounded to a microsecond, so a whole number of steps within 1e-3 of 0.1 s reaches it.)
release=$("$python" -c "
import math, sys
dt = float(sys.argv[1])
print('%.2f' % (math.ceil(0.1 / dt - 1e-3) * dt))" "$step")
pass_lines="Animation: gameplay input locked at 1.00 for 0.10 s|Animation: gameplay input released after $release s|"
sound_re='Sounds: sound 700[123] of group 7 '
echo "$reactions" | grep -q "^\($sound_re|\)\?Animation: no scene camera; the state's shake is dropped|" ||
  { echo "run 1: the first attack's sound and dropped shake: $reactions"; fail=1; }
for what in "Animation: effect 77 at 1.60 0.00 0.00|" "$pass_lines"; do
  n=$(echo "$reactions" | grep -oF "$what" | wc -l)
  [ "$n" -eq 2 ] || { echo "run 1: '$what' $n times, expected once each pass (2): $reactions"; fail=1; }
done
n=$(echo "$reactions" | grep -o "$sound_re" | wc -l)
[ "$n" -eq 2 ] || { echo "run 1: $n group 7 sounds, expected one each pass (2): $reactions"; fail=1; }
want="PresentationSample: title PRESENTATION SAMPLE|PresentationSample: loop 1, weights Idle 1.000 Run 0.000 Attack 0.000 Hit 0.000|PresentationSample: swipe Up from 400.0 $((SCREEN_H - 500)).0 to 400.0 $((SCREEN_H - 400)).0 velocity $velocity cm/s|\
PresentationSample: angle swipe up at 90.0 degrees over $cm cm|\
PresentationSample: pan ended after 0.0 100.0 pixels|PresentationSample: tap count 1|PresentationSample: long press recognized|\
PresentationSample: long press released|PresentationSample: tap count 1|PresentationSample: pan ended after 200.0 0.0 pixels|\
PresentationSample: pinch scale 2.000|PresentationSample: screenshot PresentationSample.png $SCREEN_W x $SCREEN_H|\
PresentationSample: rotation 0.0 degrees|PresentationSample: tap count 1|PresentationSample: button pressed, frame x 0.0..$button_x y 0.0..$button_y|\
PresentationSample: lamp on, Spin playing, Step stopped|\
PresentationSample: area entered|PresentationSample: tap count 1|PresentationSample: area exited|\
PresentationSample: tap count 1|PresentationSample: pan ended after 0.0 100.0 pixels|PresentationSample: rotation -90.0 degrees|\
PresentationSample: loop 2, weights Idle 0.000 Run 1.000 Attack 0.000 Hit 0.000|PresentationSample: loop 1, weights Idle 0.000 Run 1.000 Attack 0.000 Hit 0.000|\
PresentationSample: action 1 started|PresentationSample: action 1 started|PresentationSample: action 1 ended after $attack_frames frames|\
PresentationSample: loop 1, weights Idle 0.000 Run 0.000 Attack 1.000 Hit 0.000|PresentationSample: action 2 started, time 0.500 speed 0.000|\
PresentationSample: action 2 ended after $hit_frames frames|PresentationSample: loop 1, weights Idle 0.000 Run 0.000 Attack 0.000 Hit 1.000|\
PresentationSample: tap count 1|PresentationSample: button pressed, frame x 0.0..$button_x y 0.0..$button_y|PresentationSample: lamp off, Spin stopped, Step playing|\
TitleBanner: PRESENTATION SAMPLE / TITLE BANNER (style 0)|"
[ "$got" = "$want" ] || { echo "run 1 lines: $got"; echo "expected:    $want"; fail=1; }
shot="$work/bundle/Data/PresentationSample.png"
if [ ! -f "$shot" ]; then echo "run 1: no screenshot at $shot"; fail=1
elif "$python" -c "import PIL" 2>/dev/null; then
  pixels=$("$python" -c "
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
print(im.size[0], im.size[1], *im.getpixel((im.size[0] // 2, im.size[1] // 2)))" "$shot")
  [ "$pixels" = "$SCREEN_W $SCREEN_H 26 26 38" ] || { echo "run 1: screenshot reads '$pixels', expected '$SCREEN_W $SCREEN_H 26 26 38'"; fail=1; }
fi
rm -f "$shot"
# The last frame: the title banner (rows 0.7 to 0.9 of the height from the bottom, the title over
# the subtitle) fully grown: the title in the sample's gold (255, 217, 51) and the subtitle white.
if [ -f "$work/banner.png" ] && "$python" -c "import PIL" 2>/dev/null; then
  "$python" - "$work" <<'PY' || fail=1
import sys
from PIL import Image
work = sys.argv[1]
im = Image.open(work + "/banner.png").convert("RGB")
W, H = im.size
top, mid, bottom = int(0.1 * H), int(0.2 * H), int(0.3 * H)
def crop(name, y0, y1):
    c = im.crop((0, y0, W, y1))
    c.resize((W * 2, (y1 - y0) * 2)).save(work + "/" + name)
    return c
def near(p, q, d=40):
    return all(abs(a - b) <= d for a, b in zip(p, q))
title, sub = crop("title.png", top, mid), crop("subtitle.png", mid, bottom)
gold = sum(1 for p in title.getdata() if near(p, (255, 217, 51)))
white = sum(1 for p in sub.getdata() if near(p, (255, 255, 255)))
goldInSub = sum(1 for p in sub.getdata() if near(p, (255, 217, 51), 20))
print("banner: %d gold title pixels, %d white subtitle pixels" % (gold, white))
if gold < 200 or white < 100 or goldInSub > 0:
    sys.exit("the banner's colours: %d gold in the title, %d white and %d gold in the subtitle" % (gold, white, goldInSub))
PY
  if command -v tesseract > /dev/null; then
    tesseract "$work/title.png" "$work/ocr-title" --psm 7 > /dev/null 2>&1
    grep -qF "PRESENTATION SAMPLE" "$work/ocr-title.txt" || { echo "OCR did not read the banner's title:"; cat "$work/ocr-title.txt"; fail=1; }
    tesseract "$work/subtitle.png" "$work/ocr-subtitle" --psm 7 > /dev/null 2>&1
    grep -qF "TITLE BANNER" "$work/ocr-subtitle.txt" || { echo "OCR did not read the banner's subtitle:"; cat "$work/ocr-subtitle.txt"; fail=1; }
  fi
else
  echo "run 1: no last frame at $work/banner.png"; fail=1
fi
cp -RL "$work/bundle" "$work/bundle-tr" || exit 2
printf '{ "languages": ["tr"] }\n' > "$work/bundle-tr/Device.json"
timeout 100 "$player" -batchmode -bundle "$work/bundle-tr" -frames 20 > "$work/out2" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/out2"; echo "run 2: exit status $status"; fail=1; }
want=$(printf 'PresentationSample: title \304\260STANBUL ILIK')
grep -qxF "$want" "$work/out2" || { grep "PresentationSample:" "$work/out2"; echo "run 2: no Turkish title line"; fail=1; }
exit $fail
