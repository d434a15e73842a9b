#!/bin/sh
# The HUD's frame counter through the real program, on a placed save with floor 1
# fought and the HUD's debug switch on ("debug hud" before the HUD is made):
#   - the HUD makes the counter from its prefab at the top left; in the frame its
#     label reads "FPS" and a number (tesseract), on the backing's black (the sheet's
#     dim colour times the prefab's white, worked out by hand);
#   - a second "debug hud" switches it off, and the HUD's frame check hides it.
#   player_frame_counter_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args -console "debug hud" "$@" -console "enter 1" -console "later 80 phase Fight"; }
place() { put_save < "$template"; }

make_save_folder

place
run 1 -frames 400 -draw-last 10 -screenshot "$work/counter.png"
grep -qF "orvan-player: last frame (${SCREEN_W}x${SCREEN_H}) written to $work/counter.png" "$work/out1" || { tail -20 "$work/out1"; echo "no frame written"; exit 1; }
grep -qxF "Debug switch 18 on" "$work/out1" || { grep "Debug switch" "$work/out1"; echo "run 1: the HUD's debug switch is not on"; fail=1; }
[ "$(grep -c "^HUD: the frame counter" "$work/out1")" -eq 1 ] && grep -qxF "HUD: the frame counter shows" "$work/out1" ||
  { grep "frame counter" "$work/out1"; echo "run 1: the HUD did not show its frame counter once"; fail=1; }
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import json, os, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/counter.png", (W, H))
counter = json.load(open(assets + "/Resources/Ui/FrameCounter.prefab.json"))
box = anchors(counter)
label = inside(box, anchors(child(counter, "Label")))
(mn, mx) = label
x0, x1, y0, y1 = int(mn[0] * W), int(mx[0] * W), int((1 - mx[1]) * H), int((1 - mn[1]) * H)
with open(work + "/label.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
# The backing between its edge and the label: the dim sprite's colour times the image's colour.
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
image = next(c for c in counter["components"] if c.get("script") == "OrvanEngine.UI.Image")
expect = [round(255 * sheet[image["m_Sprite"].split("/")[1]][k] * image["m_Color"][c]) for k, c in enumerate("rgb")]
(bmn, bmx) = box
x, y = int((bmn[0] + (mn[0] - bmn[0]) * 0.5) * W), int((1 - (bmn[1] + bmx[1]) / 2) * H)
got = list(rows[y][x * bpp:x * bpp + 3])
if any(abs(g - e) > 3 for g, e in zip(got, expect)):
    print("the frame counter's backing at (%d, %d): %s, worked out %s" % (x, y, got, expect)); sys.exit(1)
PY
tesseract "$work/label.ppm" "$work/label" --psm 7 > /dev/null 2>&1
grep -qE "FPS ?[0-9]" "$work/label.txt" || { echo "OCR of the frame counter (expected FPS and a number):"; cat "$work/label.txt"; fail=1; }

# Run 2: the switch off again once the HUD shows; the HUD hides the counter on its next frame.
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { echo "the HUD was not shown when the floor was fought"; exit 1; }
place
run 2 -batchmode -frames $((shown + 60)) -console "later 100 debug hud"
got=$(grep -E "^(HUD: the frame counter|Debug switch 18)" "$work/out2" | tr '\n' '|')
want="Debug switch 18 on|HUD: the frame counter shows|Debug switch 18 off|HUD: the frame counter hides|"
[ "$got" = "$want" ] || { echo "run 2: $got"; echo "expected: $want"; fail=1; }

exit $fail
