#!/bin/sh
# The item catalogue through the real program, on a placed save on floor 5 that
# has met the ember axe and the iron helm. Window 9 on content 45 shows tab 0:
# the weapons (3 items, 1 met), the armour (opens on floor 3: open) and the charms
# (opens on floor 6: locked, its lock text read by tesseract beside the title).
# In the frame the met axe's icon is its sheet colour and the iron sword beside
# it (not met) that colour times 0.15, both worked out by hand; the locked
# charms' ruby ring shows dimmed too. A tap on the axe opens its tooltip (window
# 20 on content 71).
#   player_item_catalog_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
run() { n=$1; shift; run_checked "$n" -bundle "$work/bundle" $screen_args "$@"; }

run 1 -batchmode -frames 30
find_save_folder
place_save() {
printf '%s' '{"version":9,"chosenIdentifier":"local","level":12,"floorIndex":4,"activeCharacterIndex":0,"currencies":{"Coins":500},
"levelRecord":{"itemIds":["axe_ember","helm_iron"]},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' |
  put_save
}

"$python" - "$assets" "$work" <<'PY' || exit 1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
from prefabanchors import anchors, child, inside
load = lambda name: json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
w9, c45 = load("Window9"), load("Content45")
panel = child(w9, "Panel")
area = inside(anchors(panel), anchors(child(panel, "Content")))
json.dump({"scroll": inside(area, anchors(child(c45, "Scroll"))), "title": inside(anchors(panel), anchors(child(panel, "Header")))}, open(work + "/rects.json", "w"))
PY

place_save
run 2 -frames 400 -draw-last 10 -console "later 60 menu open 9 45" -console "later 300 menu state" -screenshot "$work/catalog.png"
grep -qF "Menus: top 9 content 45 busy false" "$work/out2" || { grep "Menus:\|Item catalogue:" "$work/out2"; echo "the catalogue was not on top"; fail=1; }
line=$(grep -o "Item catalogue: .*" "$work/out2" | sort -u | tr '\n' '|')
[ "$line" = "Item catalogue: tab 0: key 1 1/3 open, key 2 1/3 open, key 3 0/2 locked|" ] || { echo "the catalogue's lines: $line"; fail=1; }
"$python" - "$assets" "$work" <<'PY' || fail=1
import os, json, sys
assets, work = sys.argv[1], sys.argv[2]
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/catalog.png", (W, H))
rects = json.load(open(work + "/rects.json"))
(x0, y0), (x1, y1) = rects["scroll"]
xa, xb, ya, yb = int(x0 * W), int(x1 * W), int((1 - y1) * H), int((1 - y0) * H)
px = lambda x, y: list(rows[y][x * bpp:x * bpp + 3])
near = lambda p, c, tol=3: all(abs(p[k] - c[k]) <= tol for k in range(3))
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Items.sheet.json"))["sprites"]}
# An icon's pixels are its sprite's colour times the image's tint: 1 for a met item, 0.15 otherwise.
colour = lambda name, tint=1.0: [round(255 * sheet[name][k] * tint) for k in range(3)]
def block(name, tint, x_from=None, y_band=None):
    want = colour(name, tint)
    xs = range(x_from if x_from is not None else xa, xb)
    ys = range(*(y_band or (ya, yb)))
    hits = [(x, y) for y in ys for x in xs if near(px(x, y), want)]
    if len(hits) < 300:
        sys.exit("no %s icon of the colour %s (tint %.2f) in the list (%d pixels)" % (name, want, tint, len(hits)))
    cx = (min(p[0] for p in hits) + max(p[0] for p in hits)) // 2
    cy = (min(p[1] for p in hits) + max(p[1] for p in hits)) // 2
    if not near(px(cx, cy), want):
        sys.exit("the %s icon's centre %d,%d is %s, not %s" % (name, cx, cy, px(cx, cy), want))
    return cx, cy, min(p[1] for p in hits), max(p[1] for p in hits)
ax, ay, atop, abottom = block("item_axe_ember", 1.0)
# The sword sorts after the axe (a lower definition) in the same row: right of it, dimmed.
sx, sy, _, _ = block("item_sword_iron", 0.15, ax, (atop, abottom + 1))
if abs(sy - ay) > 2 or sx <= ax:
    sys.exit("the sword (%d,%d) is not right of the axe (%d,%d) in its row" % (sx, sy, ax, ay))
hx, hy, _, _ = block("item_helm_iron", 1.0)
rx, ry, _, _ = block("item_ring_ember", 0.15)
if not ay < hy < ry:
    sys.exit("the rows are not weapons, armour, charms from the top (%d, %d, %d)" % (ay, hy, ry))
open(work + "/axe-point", "w").write("%.2f %.2f\n" % (ax / 2, ay / 2))
def crop(name, x0, x1, y0, y1, scale=1):
    with open(work + "/" + name, "wb") as out:
        out.write(b"P6 %d %d 255\n" % (scale * (x1 - x0), scale * (y1 - y0)))
        for y in range(y0, y1):
            line = bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3])
            out.write(b"".join(line[i:i + 3] * scale for i in range(0, len(line), 3)) * scale)
(tx0, ty0), (tx1, ty1) = rects["title"]
crop("title.ppm", int(tx0 * W), int(tx1 * W), int((1 - ty1) * H), int((1 - ty0) * H))
# The charms' row above its ring: title and lock text.
crop("charms.ppm", xa, xb, max(ya, ry - (ry - hy) // 2 - 10), ry - 20, 2)
print("axe %d,%d sword %d,%d helm %d,%d ring %d,%d" % (ax, ay, sx, sy, hx, hy, rx, ry))
PY
tesseract "$work/title.ppm" "$work/ocr-title" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "ITEM CATALOGUE" "$work/ocr-title.txt" || { echo "OCR did not read the title:"; cat "$work/ocr-title.txt"; fail=1; }
tesseract "$work/charms.ppm" "$work/ocr-charms" --psm 6 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "CHARMS" "$work/ocr-charms.txt" && grep -qF "floor 6" "$work/ocr-charms.txt" ||
  { echo "OCR did not read the charms' title and lock text:"; cat "$work/ocr-charms.txt"; fail=1; }

# A tap on the axe opens its tooltip.
if [ -s "$work/axe-point" ]; then
  read x y < "$work/axe-point"
  printf '{ "events": [ { "frame": 320, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 322, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
    "$x" "$y" "$x" "$y" > "$work/tap.json"
  place_save
  run 3 -batchmode -frames 460 -scenario "$work/tap.json" -console "later 60 menu open 9 45" -console "later 400 menu state"
  grep -qF "Menus: top 20 content 71 busy false" "$work/out3" || { grep "Menus:" "$work/out3"; echo "the tap on the axe did not open its tooltip"; fail=1; }
fi

[ "$fail" -eq 0 ] || tail -40 "$work/out2"
exit $fail
