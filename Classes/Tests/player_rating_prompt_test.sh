#!/bin/sh
# The rating prompt, the start-up's timing report and the app services' event sink
# in the real program.
#   - On a device whose system is 11.0 (and at 10.3) the menu side picks the system's
#     own review request: "rate 1" (a HUD moment's ask) reaches the platform's store
#     review prompt once and opens no window.
#   - At 10.2 the game's own rating window is used: "rate 0" opens window 35 with
#     content 57 (tesseract reads its title in the frame; its icon is the sprite its
#     weighted picker gives for the logged draw, scaled by the screen's aspect, its glow pulsing once); its "later" button stores
#     the later count 1 and the next time (the first delay after the answer) in the
#     saved record, decrypted; a second "rate 0" opens nothing. The same in a window under
#     Xvfb: the later button's tap answers, a second ask opens nothing; at 10.3 the system's request.
# Every run reports the start-up's time from the one entry of its batch, and the app
# services' event sink listens to the gameplay hub.
#   player_rating_prompt_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=${5:-}
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
need_data_builder
need_cipher
need_tesseract
rm -rf "$work" && mkdir -p "$work" || exit 2
# This case writes the device profile into its bundle: a bundle of its own.
unset ORVAN_SAMPLE_BUNDLE
build_sample_bundle
fail=0
# A run headless, or with launch=in_window in a window under Xvfb.
launch=
run() {
  n=$1; shift
  rm -rf "$work/home" && mkdir -p "$work/home"
  ORVAN_HOME="$work/home" $launch timeout 200 "$player" -bundle "$work/bundle" "$@" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -30 "$work/out$n"; echo "run $n: exit status $status"; fail=1; }
  if grep -qE "Exception|Assertion failed" "$work/out$n"; then grep -E -B2 -A6 "Exception|Assertion failed" "$work/out$n" | head -40; echo "run $n: an error on the way"; fail=1; fi
  grep -qE "^Online: startup took [0-9]+ ms$" "$work/out$n" || { echo "run $n: no start-up timing report"; fail=1; }
  grep -qxF "App services: the event sink listens to the gameplay hub" "$work/out$n" || { echo "run $n: the event sink does not listen"; fail=1; }
}
expect() {
  grep -qxF -- "$2" "$work/out$1" || { echo "run $1: missing line: $2"; fail=1; }
}
for v in 11.0 10.3; do
  printf '{ "systemVersion": "%s" }\n' "$v" > "$work/bundle/Device.json"
  run "$v" -batchmode -frames 300 -console "later 150 rate 1" -console "later 200 menu state"
  expect "$v" "Rating: the system's review request"
  expect "$v" "Rating: reason 1 showed the prompt"
  [ "$(grep -cxF "Store review prompt shown" "$work/out$v")" -eq 1 ] || { echo "run $v: not one store review prompt"; fail=1; }
  grep -q "^Menus: top 35" "$work/out$v" && { echo "run $v: the game's own window opened beside the system's request"; fail=1; }
done

# The game's window: its later button in window points from the prefabs (window 35 is the single-content frame).
"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
window = json.load(open(assets + "/Resources/Menus/Window35.prefab.json"))
panel = child(window, "Panel")
root = inside(anchors(panel), anchors(child(panel, "Content")))
content = json.load(open(assets + "/Resources/Menus/Content57.prefab.json"))
(mn, mx) = inside(root, anchors(child(content, "Later")))
open(work + "/Later", "w").write("%.2f %.2f\n" % ((mn[0] + mx[0]) / 2 * W / 2, (1 - (mn[1] + mx[1]) / 2) * H / 2))
(mn, mx) = inside(root, anchors(child(content, "Title")))
json.dump([int(mn[0] * W) + 2, int(mx[0] * W) - 2, int((1 - mx[1]) * H) + 2, int((1 - mn[1]) * H) - 2], open(work + "/title-rect.json", "w"))
PY
printf '{ "systemVersion": "10.2" }\n' > "$work/bundle/Device.json"
run 1 $screen_args -frames 300 -draw-last 10 -console "later 150 rate 0" -console "later 250 menu state" -screenshot "$work/window.png"
expect 1 "Rating: the game's rating window"
expect 1 "Rating: reason 0 showed the prompt"
expect 1 "Menus: top 35 content 57 busy false"
grep -qF "Store review prompt shown" "$work/out1" && { echo "run 1: the system's request without its system"; fail=1; }
# The icon is the picker's sprite for the logged draw: the first whose running sum of the prefab's weights reaches it.
"$python" - "$work/out1" "$assets" <<'PY' || fail=1
import json, re, sys
picks = [re.match(r"Rating: the icon is (\S+) \(draw ([0-9.]+)\)$", l) for l in open(sys.argv[1]).read().splitlines() if l.startswith("Rating: the icon is")]
if len(picks) != 1 or not picks[0]:
    sys.exit("run 1: not one icon picked: %s" % [p.group(0) if p else None for p in picks])
name, r = picks[0].group(1), float(picks[0].group(2))
content = json.load(open(sys.argv[2] + "/Resources/Menus/Content57.prefab.json"))
icon = next(c for c in content["children"] if c["m_Name"] == "Icon")
entries = next(c for c in icon["components"] if c.get("script") == "Game.WeightedPicker")["entries"]
total, want = 0.0, None
for e in entries:
    if e["weight"] > 0:
        total += e["weight"]
        if r <= total + 5e-5:   # the draw is logged to four places
            want = e["item"].split("/")[-1]
            break
if name != want:
    sys.exit("run 1: the icon %s for the draw %.4f, not %s" % (name, r, want))
PY
# The icon is scaled once by the menu camera's aspect (1 at 1242/2208 and wider, 0.85 at 1242/2553 and taller, linear
# between), and its glow pulses once: over no sooner than its delay and its duration (0.2 + 0.4 s) after it was played.
"$python" - "$work/out1" <<'PY' || fail=1
import re, sys
text = open(sys.argv[1]).read()
scales = re.findall(r"^Aspect scaler: Icon scaled by ([\d.]+), shifted by [\d.]+ of its offset, at aspect ([\d.]+)$", text, re.M)
if len(scales) != 1:
    sys.exit("run 1: the icon was not scaled once: %s" % scales)
scale, aspect = float(scales[0][0]), float(scales[0][1])
wide, tall = 1242 / 2208, 1242 / 2553
blend = min(1.0, max(0.0, 1 - (wide - aspect) / (wide - tall)))
if abs(scale - (0.85 + 0.15 * blend)) > 0.001:
    sys.exit("run 1: the icon scaled by %.3f at aspect %.4f, not %.3f" % (scale, aspect, 0.85 + 0.15 * blend))
glows = [float(t) for t in re.findall(r"^Rating: the icon's glow is over, ([\d.]+) s after it was played$", text, re.M)]
if len(glows) != 1 or not 0.6 <= glows[0] < 1.2:
    sys.exit("run 1: the icon's glow did not pulse once over 0.6 s: %s" % glows)
PY
"$python" - "$work" "$(dirname "$0")" <<'PY' || fail=1
import os
import json, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/window.png", (W, H))
x0, x1, y0, y1 = json.load(open(work + "/title-rect.json"))
with open(work + "/title.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
tesseract "$work/title.ppm" "$work/title" --psm 7 > /dev/null 2>&1
grep -qiF "ENJOYING THE GAME" "$work/title.txt" || { echo "OCR of the rating window's title:"; cat "$work/title.txt"; fail=1; }

# Run 2: the window's later button, then a second ask.
read px py < "$work/Later"
printf '{ "events": [ { "frame": 320, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 322, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$px" "$py" "$px" "$py" > "$work/later.json"
run 2 -batchmode -frames 500 -scenario "$work/later.json" -console "later 150 rate 0" -console "later 400 rate 0" -console "later 450 menu state"
expect 2 "Rating: reason 0 showed the prompt"
next=$(sed -n 's/^Rating: later 1, next at \([0-9]*\)$/\1/p' "$work/out2" | head -n 1)
[ -n "$next" ] || { grep "Rating:" "$work/out2"; echo "run 2: the later button recorded no later"; fail=1; next=0; }
expect 2 "Rating: reason 0 showed nothing"
expect 2 "Menus: top 0 content 0 busy false"
[ "$(grep -c "^Rating: the rating window is open$" "$work/out2")" -eq 1 ] || { echo "run 2: the window did not open once"; fail=1; }
find_save_folder
decrypt > "$work/save2.json" || true
# The next time is the game's clock at the answer plus the first delay: the one logged, and
# within an hour of this machine's date plus the delay (the game's clock is its own).
"$python" - "$work/save2.json" "$next" "$(date +%s)" "$assets/Resources/Config/GameConfig9.json" <<'PY' || { echo "run 2: the save does not hold the later answer"; fail=1; }
import json, sys
d = json.load(open(sys.argv[1]))
logged, today = int(sys.argv[2]), int(sys.argv[3])
delay = json.load(open(sys.argv[4]))["Balance"]["RatingFirstDelay"]
print("answer %s, later count %s, next time %s (logged %d, first delay %d)" % (d.get("ratingAnswer"), d.get("ratingLaterCount"), d.get("ratingNextTime"), logged, delay))
ok = d.get("ratingAnswer") == 0 and d.get("ratingLaterCount") == 1 and d.get("ratingNextTime") == logged and abs(logged - delay - today) < 3600
sys.exit(0 if ok else 1)
PY

# Run 3: run 2's taps and asks in a window under Xvfb (-window): the same answers. No pixel is read.
if command -v xvfb-run > /dev/null 2>&1; then
  launch=in_window
  run 3 $screen_args -window -fixed-step -frames 500 -scenario "$work/later.json" -console "later 150 rate 0" -console "later 400 rate 0" -console "later 450 menu state"
  launch=
  check_in_window 3
  expect 3 "Rating: reason 0 showed the prompt"
  grep -q "^Rating: later 1, next at [0-9]" "$work/out3" || { grep "Rating:\|^-> application" "$work/out3"; echo "run 3 (in a window): the later button recorded no later"; fail=1; }
  expect 3 "Rating: reason 0 showed nothing"
  expect 3 "Menus: top 0 content 0 busy false"
  [ "$(grep -c "^Rating: the rating window is open$" "$work/out3")" -eq 1 ] || { echo "run 3 (in a window): the window did not open once"; fail=1; }
  # And at 10.3 the system's request, once, with no window of the game's.
  printf '{ "systemVersion": "10.3" }\n' > "$work/bundle/Device.json"
  launch=in_window
  run 4 $screen_args -window -fixed-step -frames 300 -console "later 150 rate 1" -console "later 200 menu state"
  launch=
  check_in_window 4
  expect 4 "Rating: the system's review request"
  [ "$(grep -cxF "Store review prompt shown" "$work/out4")" -eq 1 ] || { echo "run 4 (in a window): not one store review prompt"; fail=1; }
  grep -q "^Menus: top 35" "$work/out4" && { echo "run 4 (in a window): the game's own window opened beside the system's request"; fail=1; }
else
  echo "no xvfb-run: the windowed run is left out"
fi
exit $fail
