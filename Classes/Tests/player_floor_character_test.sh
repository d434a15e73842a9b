#!/bin/sh
# Window 7 through the real program, on the template save fighting floor 1: a tap on the
# HUD's progress panel (a point from the prefabs' anchors) opens it over the fight, naming
# the floor's boss. The log names the prototype and the label's rich text in the colour of
# its index; tesseract reads the name in the window's frame; the name's letters carry that
# colour and the panel around them its flat colour (both from the colour table and the
# prefab, written out here by hand). A tap on the name only logs, a tap on the dim closes
# the window and the fight goes on under the HUD.
#   player_floor_character_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
frames_case
make_save_folder
put_save < "$assets/Resources/Config/PlayerTemplate.json"

# Window points (half the pixels, y from the top) and frame rectangles from the prefabs' anchors.
"$python" - "$assets" "$work" <<'PY' || exit 1
import json, os, sys
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
content = child(hud, "Content")
panel = inside(anchors(content), anchors(child(content, "Progress")))
window = json.load(open(assets + "/Resources/Menus/Window7.prefab.json"))
box = anchors(child(window, "Panel"))
name = inside(box, anchors(child(child(window, "Panel"), "Name")))
def centre(r):
    return [(r[0][k] + r[1][k]) / 2 for k in range(2)]
def point(f):
    return "%.2f %.2f" % (f[0] * W / 2, (1 - f[1]) * H / 2)
def rect(r):
    return "%d %d %d %d" % (r[0][0] * W, (1 - r[1][1]) * H, r[1][0] * W, (1 - r[0][1]) * H)
out = {"panel": point(centre(panel)), "name": point(centre(name)), "dim": point([0.5, 0.1]),
       "nameRect": rect(name), "boxRect": rect(box)}
for key, value in out.items():
    open(work + "/" + key, "w").write(value + "\n")
PY
# Taps into the scenario file $1: each further argument "TEXT|frames|x y", a tap that many
# frames after the program first logged a line holding TEXT.
taps() {
  "$python" - "$@" <<'PY'
import json, sys
events = []
for step in sys.argv[2:]:
    after, frames, xy = step.split("|")
    x, y = (float(v) for v in xy.split())
    events += [{"frame": int(frames), "after": after, "do": "touchBegan", "id": 1, "x": x, "y": y},
               {"frame": int(frames) + 2, "after": after, "do": "touchEnded", "id": 1, "x": x, "y": y}]
json.dump({"events": events}, open(sys.argv[1], "w"))
PY
}
lines() { grep -o 'Floor character: .*\|Menus: top [0-9]* .*' "$work/out$1" | tr '\n' '|'; }
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "fight" -console "enter 1" -console "later 80 phase Fight"; }

# The text tesseract reads in the rectangle x0 y0 x1 y1 (from the top left) of the frame $1.
read_label() {
  "$python" - "$1" "$work/label.ppm" "$W" "$H" $2 <<'PY' || return
import sys
import pngframe
x0, y0, x1, y1 = (int(v) for v in sys.argv[5:9])
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (int(sys.argv[3]), int(sys.argv[4])))
with open(sys.argv[2], "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
  tesseract "$work/label.ppm" "$work/label" --psm 7 > /dev/null 2>&1
  cat "$work/label.txt"
}

# The tap opens the window over the fight; the frame is taken with it on top. Floor 1's boss is
# the rat, whose prototype has index 3: the UI colour table's fourth entry, (213, 128, 255).
taps "$work/open.json" "HUD: shown at frame|30|$(cat "$work/panel")"
run 1 -frames 420 -draw-last 10 -scenario "$work/open.json" -console "later 330 menu state" -screenshot "$work/open.png"
got=$(lines 1)
want='Floor character: window 7 names rat as "<color=#D580FF>Rat</color>"|Menus: top 7 content 0 busy false|'
[ "$got" = "$want" ] || { echo "the opening run: $got"; echo "expected:         $want"; fail=1; }
label=$(read_label "$work/open.png" "$(cat "$work/nameRect")")
case "$label" in *Rat*) ;; *) echo "OCR of window 7's name: $label"; fail=1 ;; esac
# The name's fullest letter pixels are the rat's colour; the panel beside them is its flat
# colour from the prefab, (0.12, 0.15, 0.26) of 255. Both within 3 a channel; and the golden
# crop of the panel (ORVAN_RECORD_HERO_GOLDENS=DIR records it) within 3 a pixel.
"$python" - "$work/open.png" "$W" "$H" $(cat "$work/nameRect") $(cat "$work/boxRect") "$(dirname "$0")/golden" "${ORVAN_RECORD_HERO_GOLDENS:-}" <<'PY' || fail=1
import sys
import pngframe
W, H = int(sys.argv[2]), int(sys.argv[3])
nx0, ny0, nx1, ny1, bx0, by0, bx1, by1 = (int(v) for v in sys.argv[4:12])
goldens, record = sys.argv[12], sys.argv[13]
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
px = lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])
rat, panel = (213, 128, 255), (31, 38, 66)
near = lambda a, b: max(abs(p - q) for p, q in zip(a, b)) <= 3
failed = False
corner = px(bx0 + 4, by0 + 4)
if not near(corner, panel):
    print("window 7's panel at its corner: %s, not %s" % (corner, panel)); failed = True
letters = [px(x, y) for y in range(ny0, ny1) for x in range(nx0, nx1) if not near(px(x, y), panel)]
full = [p for p in letters if near(p, rat)]
# A 96-unit name has solid strokes: many pixels of the colour itself, none of another hue.
if len(full) < 200:
    print("window 7's name has %d pixels of the rat's colour %s (of %d drawn)" % (len(full), rat, len(letters))); failed = True
def off_blend(p):
    # The coverage the blue channel gives, and the red and green it predicts.
    a = (p[2] - panel[2]) / float(rat[2] - panel[2])
    return max(abs(p[k] - (panel[k] + a * (rat[k] - panel[k]))) for k in (0, 1)) > 4
stray = [p for p in letters if off_blend(p)]
if stray:
    print("window 7's name has %d pixels off the blend of %s over %s, as %s" % (len(stray), rat, panel, stray[0])); failed = True
crops = {"panel": (bx0, H - by1, bx1 - bx0, by1 - by0)}
if not pngframe.golden_crops(rows, H, bpp, crops, "floor-character", goldens, record):
    failed = True
sys.exit(1 if failed else 0)
PY

# A tap on the name only logs; a tap on the dim closes the window and the fight goes on.
taps "$work/close.json" "HUD: shown at frame|30|$(cat "$work/panel")" "Floor character: window 7 names|40|$(cat "$work/name")" \
  "Floor character: window 7 names|90|$(cat "$work/dim")"
run 2 -batchmode -frames 480 -scenario "$work/close.json" -console "later 300 menu state" -console "later 360 menu state"
got=$(lines 2)
want='Floor character: window 7 names rat as "<color=#D580FF>Rat</color>"|Floor character: the name was tapped|Menus: top 0 content 0 busy false|Menus: top 0 content 0 busy false|'
[ "$got" = "$want" ] || { echo "the closing run: $got"; echo "expected:         $want"; fail=1; }
exit $fail
