#!/bin/sh
# A dialog's buttons click, through the real program on a placed save over floor 1's fight:
# the back key asks through window 28 with content 58 ("menu state"); in the frame of the
# open dialog tesseract reads the stay and leave captions, and the stay button's face is its
# tint times the sprite's flat colour. A tap on the stay button plays the click (sound 39) once, from
# the tap, closes the dialog (top 0) and the game goes on: the last frame no longer shows the
# button's face there. The same taps in a window under Xvfb click once too.
#   player_dialog_click_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "enter 1" -console "later 80 phase Fight"; }
place() { put_save < "$template"; }
make_save_folder

place
run 1 -batchmode -frames 300
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "the HUD was not shown when the floor was fought"; exit 1; }
grep -q "^Sounds: sound 39 " "$work/out1" && { echo "run 1: a click without a tap"; fail=1; }

# Window points and pixel rectangles of the dialog's two buttons, from the prefabs' anchors.
k=$((shown + 20)) t=$((shown + 80))
"$python" - "$assets" "$work" "$k" "$t" <<'PY' || exit 1
import json, os, sys
from prefabanchors import anchors, child, inside
assets, work, k, t = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
window = json.load(open(assets + "/Resources/Menus/Window28.prefab.json"))
panel = child(window, "Panel")
root = inside(anchors(panel), anchors(child(panel, "Content")))
dialog = json.load(open(assets + "/Resources/Menus/Content58.prefab.json"))
rects = {}
for name in ("First", "Second"):
    (mn, mx) = inside(root, anchors(child(dialog, name)))
    rects[name] = [int(mn[0] * W), int(mx[0] * W), int((1 - mx[1]) * H), int((1 - mn[1]) * H)]
json.dump(rects, open(work + "/buttons.json", "w"))
(mn, mx) = inside(root, anchors(child(dialog, "First")))
sx, sy = round((mn[0] + mx[0]) / 2 * W / 2, 2), round((1 - (mn[1] + mx[1]) / 2) * H / 2, 2)
keys = [{"frame": k, "do": "key", "code": 27, "pressed": True}, {"frame": k + 2, "do": "key", "code": 27, "pressed": False}]
tap = [{"frame": t, "do": "touchBegan", "id": 1, "x": sx, "y": sy}, {"frame": t + 2, "do": "touchEnded", "id": 1, "x": sx, "y": sy}]
json.dump({"events": keys}, open(work + "/ask.json", "w"))
json.dump({"events": keys + tap}, open(work + "/stay.json", "w"))
# The same steps counted from the HUD's showing, for a window's run (its frames are its own).
later = [dict(e, frame=e["frame"] - k + 20, after="HUD: shown at frame") for e in keys + tap]
json.dump({"events": later}, open(work + "/stay-after.json", "w"))
PY
at() { echo $(($1 - shown + 80)); }

# Run 2: the dialog stands open in the last frame.
place
run 2 -frames $((t - 10)) -draw-last 10 -scenario "$work/ask.json" -screenshot "$work/ask.png" -console "later $(at $((t - 20))) menu state"
expect 2 "Quit: asked"
expect 2 "Menus: top 28 content 58"
grep -q "^Sounds: sound 39 " "$work/out2" && { echo "run 2: a click without a tap"; fail=1; }

# Run 3: a tap on the stay button.
place
run 3 -frames $((t + 120)) -draw-last 10 -scenario "$work/stay.json" -screenshot "$work/stay.png" \
  -console "later $(at $((t - 20))) menu state" -console "later $(at $((t + 60))) menu state"
expect 3 "Menus: top 28 content 58"
expect 3 "Menus: top 0"
grep -q "^Quit: confirmed" "$work/out3" && { echo "run 3: the stay button left the game"; fail=1; }
"$python" - "$work" <<'PY' || fail=1
import re, sys
lines = open(sys.argv[1] + "/out3").read().splitlines()
clicks = [i for i, l in enumerate(lines) if re.match(r"Sounds: sound 39 of group 0 at sample \d+", l)]
if len(clicks) != 1:
    print("run 3: the click lines: %s" % [lines[i] for i in clicks])
    sys.exit(1)
# The click comes between the dialog shown in front and the state after the tap.
shown = next(i for i, l in enumerate(lines) if l.startswith("Menus: top 28 content 58"))
closed = next(i for i, l in enumerate(lines) if l.startswith("Menus: top 0"))
if not shown < clicks[0] < closed:
    print("run 3: the click (line %d) is not between the open dialog (%d) and the closed one (%d)" % (clicks[0], shown, closed))
    sys.exit(1)
PY

# The captions by OCR and the stay button's face in the open dialog; the face gone after the tap.
"$python" - "$work" "$assets" "$(dirname "$0")" <<'PY' || fail=1
import json, os, sys
work, assets = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
rects = json.load(open(work + "/buttons.json"))
def crop(rows, bpp, name, out):
    x0, x1, y0, y1 = rects[name]
    with open(out, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for y in range(y0, y1):
            f.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
_, _, bpp, ask = pngframe.read_rows(work + "/ask.png", (W, H))
_, _, bpp3, stay = pngframe.read_rows(work + "/stay.png", (W, H))
crop(ask, bpp, "First", work + "/first.ppm")
crop(ask, bpp, "Second", work + "/second.ppm")
# Beside the caption, a sixth in from the stay button's left edge at half its height: the image's tint times
# the sheet's flat colour of its sprite, opaque once the dialog stands open.
dialog = json.load(open(assets + "/Resources/Menus/Content58.prefab.json"))
first = next(c for c in dialog["children"] if c["m_Name"] == "First")
image = next(c for c in first["components"] if c.get("script") == "OrvanEngine.UI.Image")
tint = image["m_Color"]
sheet, sprite = image["m_Sprite"].split(":", 1)[1].split("/")
flat = next(s for s in json.load(open("%s/Resources/Sheets/%s.sheet.json" % (assets, sheet)))["sprites"] if s["name"] == sprite)["colour"]
x0, x1, y0, y1 = rects["First"]
x, y = x0 + (x1 - x0) // 6, (y0 + y1) // 2
want = [round(tint[c] * flat[i] * 255) for i, c in enumerate("rgb")]
got = list(ask[y][x * bpp:x * bpp + 3])
after = list(stay[y][x * bpp3:x * bpp3 + 3])
print("the stay button's face at (%d, %d): %s, expected %s; after the tap %s" % (x, y, got, want, after))
ok = all(abs(a - b) <= 3 for a, b in zip(got, want))
if not ok:
    print("the open dialog's stay button is not its tint over the sprite")
if all(abs(a - b) <= 12 for a, b in zip(after, want)):
    print("the stay button's face is still drawn after the tap")
    ok = False
sys.exit(0 if ok else 1)
PY
for pair in "first quit.stay" "second quit.leave"; do
  set -- $pair
  word=$(sed -n "s/^  \"$2\": \"\(.*\)\",\$/\1/p" "$assets/Resources/Localization/en.json")
  tesseract "$work/$1.ppm" "$work/$1" --psm 7 > /dev/null 2>&1
  [ -n "$word" ] && grep -qiF "$word" "$work/$1.txt" || { echo "OCR of the $1 button (expected '$word'):"; cat "$work/$1.txt"; fail=1; }
done

# Run 4: the same key and tap in a window under Xvfb, counted from the HUD's showing: one click, no leaving.
# No pixel is read: the window is half the screen, the tap at half the points.
if command -v xvfb-run > /dev/null 2>&1; then
  place
  half_scenario "$work/stay-after.json" "$work/stay-after-half.json"
  timeout 280 xvfb-run -a "$player" -bundle "$work/bundle" $half_screen_args -window -fixed-step -frames 500 -scenario "$work/stay-after-half.json" \
    -console "enter 1" -console "later 80 phase Fight" > "$work/out4" 2>&1 || { tail -40 "$work/out4"; echo "run 4 failed"; exit 1; }
  check_run_errors 4
  check_in_window 4
  expect 4 "Quit: asked"
  [ "$(grep -c '^Sounds: sound 39 of group 0 ' "$work/out4")" = 1 ] || { grep "^Sounds: sound 39" "$work/out4"; echo "run 4: not one click"; fail=1; }
  grep -q "^Quit: confirmed" "$work/out4" && { echo "run 4: the stay button left the game"; fail=1; }
fi
exit $fail
