#!/bin/sh
# Content 35 through the real program: the restart content (window 27 on content 13) shows its info,
# the text in window 20 beside the "?" button. The window pulls the popup in from the screen's edge;
# once it rests, the content brings its pointer (the arrow under its bottom edge) over the button:
#   - the log names the pointer's screen point and its target's, once; the target is the button's
#     centre worked out from the prefabs' anchors (within a pixel) and the pointer stands at its x;
#   - the frame shows the arrow's sheet colour at that point, and the popup's backdrop just above it;
#   - tesseract reads the info's words.
#   player_scroll_text_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
sample_case tesseract
. "$(dirname "$0")/checker_python.sh"
make_save_folder
run_checked 1 -bundle "$work/bundle" $screen_args -frames 400 -draw-last 10 -console "later 30 menu open 27 13" -console "later 90 social show info" \
  -console "later 300 menu state" -screenshot "$work/info.png"
[ "$fail" -eq 0 ] || exit 1
grep -q "^Menus: top 20 content 35 busy false" "$work/out1" || { grep "^Menus:" "$work/out1"; echo "the info is not on top"; exit 1; }
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import json, os, re, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
num = r"(-?[0-9.]+)"
lines = [m for m in (re.match(r"Scroll text: the anchor is at \(%s, %s\) on screen, over its target at \(%s, %s\)$" % (num, num, num, num), l)
                     for l in open(work + "/out1").read().splitlines()) if m]
if len(lines) != 1:
    print("%d lines of the pointer brought over its target" % len(lines)); sys.exit(1)
ax, ay, tx, ty = (float(v) for v in lines[0].groups())
# The "?" button's centre: window 27's content area, content 13's Info anchors (screen y from the bottom).
load = lambda name: json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
single = load("Window27")
area = inside(anchors(child(single, "Panel")), anchors(child(child(single, "Panel"), "Content")))
(imin, imax) = inside(area, anchors(child(load("Content13"), "Info")))
bx, by = (imin[0] + imax[0]) / 2 * W, (imin[1] + imax[1]) / 2 * H
print("the pointer at (%.1f, %.1f), its target at (%.1f, %.1f); the button's centre from the prefabs (%.1f, %.1f)" % (ax, ay, tx, ty, bx, by))
bad = []
if abs(tx - bx) > 1 or abs(ty - by) > 1:
    bad.append("the target is not the button's centre")
if abs(ax - tx) > 0.5:
    bad.append("the pointer is not over its target")
w, h, bpp, rows = pngframe.read_rows(work + "/info.png", (W, H))
pixel = lambda x, y: list(rows[H - 1 - int(round(y))][int(round(x)) * bpp:int(round(x)) * bpp + 3])
c35 = load("Content35")
pointer = child(c35, "Pointer")
image = next(c for c in pointer["components"] if c.get("script") == "OrvanEngine.UI.Image")
sheet, name = image["m_Sprite"].split(":")[1].split("/")
sprite = next(s for s in json.load(open(assets + "/Resources/Sheets/" + sheet + ".sheet.json"))["sprites"] if s["name"] == name)
arrow = [round(255 * sprite["colour"][k] * image["m_Color"]["rgb"[k]]) for k in range(3)]
got = pixel(ax, ay)
print("the arrow's colour %s, drawn %s" % (arrow, got))
if max(abs(g - e) for g, e in zip(got, arrow)) > 3:
    bad.append("the frame shows %s at the pointer, not the arrow's %s" % (got, arrow))
# The arrow hangs from the popup's bottom edge: just above it, the popup's own backdrop (the image's
# colour, no sprite).
back = next(c for c in load("Content35")["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
backdrop = [round(255 * back[k]) for k in "rgb"]
above = pixel(ax, ay + 30)
print("the popup's backdrop %s, drawn above the arrow %s" % (backdrop, above))
if max(abs(g - e) for g, e in zip(above, backdrop)) > 3:
    bad.append("above the arrow the frame shows %s, not the popup's backdrop %s" % (above, backdrop))
for f in bad:
    print(f)
with open(work + "/info.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (2 * W, 2 * H))
    for y in range(H):
        out.write(bytes(b for x in range(W) for b in rows[y][x * bpp:x * bpp + 3] * 2) * 2)
sys.exit(1 if bad else 0)
PY
tesseract "$work/info.ppm" "$work/info" --psm 11 > /dev/null 2>&1
tr '\n' ' ' < "$work/info.txt" | grep -qiE "every +[0-9]+ +floors" || { echo "OCR of the info (expected every N floors):"; cat "$work/info.txt"; fail=1; }
exit $fail
