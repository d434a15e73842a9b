#!/bin/sh
# The rivals through the real program, on a placed save holding 150 medals.
# Window 9 on content 39 lists the nine built-in rivals and the player, ranked 1 to
# 10, with the gold milestone (300, greyed) above the first row and the bronze one
# (0, reached) at the end; the player's row is scrolled into view and pulses, its
# colour (98, 96, 169) opaque and the bronze icon's centre the sheet's bronze
# (0.8, 0.5, 0.2) in the frame, both worked out by hand; tesseract reads the title.
# A tap on the row above the player's (the ninth rival) opens window 27 on content 32,
# whose message (read by tesseract) asks for the rival's level plus one and names it.
#   player_rivals_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
run() { n=$1; shift; run_checked "$n" -bundle "$work/bundle" $screen_args "$@"; }

run 1 -batchmode -frames 30
find_save_folder
place_save() {
printf '%s' '{"version":9,"chosenIdentifier":"local","level":12,"activeCharacterIndex":0,"currencies":{"Coins":500,"Medals":150},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' |
  put_save
}

# The list's and the title's rectangles inside window 9's content area, from the prefabs.
"$python" - "$assets" "$work" <<'PY' || exit 1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
from prefabanchors import anchors, child, inside
load = lambda name: json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
w9, c39 = load("Window9"), load("Content39")
panel = child(w9, "Panel")
area = inside(anchors(panel), anchors(child(panel, "Content")))
json.dump({"scroll": inside(area, anchors(child(c39, "Scroll"))), "title": inside(anchors(panel), anchors(child(panel, "Header")))}, open(work + "/rects.json", "w"))
w27, c32 = load("Window27"), load("Content32")
panel27 = child(w27, "Panel")
area27 = inside(anchors(panel27), anchors(child(panel27, "Content")))
json.dump({"message": inside(area27, anchors(child(c32, "Message")))}, open(work + "/notice.json", "w"))
PY

place_save
run 2 -frames 400 -draw-last 10 -console "later 60 menu open 9 39" -console "later 300 menu state" -screenshot "$work/rivals.png"
grep -qF "Menus: top 9 content 39 busy false" "$work/out2" || { grep "Menus:\|Rivals:" "$work/out2"; echo "the rivals were not on top"; fail=1; }
# 150 medals: gold (300) not reached, bronze (0) reached; the first build pulses the player's row.
line=$(grep -o "Rivals: .*" "$work/out2" | sed 's/position [0-9.]*/position P/' | tr '\n' '|')
[ "$line" = "Rivals: 10 rows, milestones -+, own row 10, position P, pulsing|" ] || { echo "the rivals' lines: $line"; fail=1; }
"$python" - "$assets" "$work" <<'PY' || fail=1
import os, json, sys
assets, work = sys.argv[1], sys.argv[2]
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/rivals.png", (W, H))
rects = json.load(open(work + "/rects.json"))
(x0, y0), (x1, y1) = rects["scroll"]
xa, xb, ya, yb = int(x0 * W), int(x1 * W), int((1 - y1) * H), int((1 - y0) * H)
px = lambda x, y: list(rows[y][x * bpp:x * bpp + 3])
near = lambda p, c, tol=3: all(abs(p[k] - c[k]) <= tol for k in range(3))
def crop(name, x0, x1, y0, y1, scale=1):
    with open(work + "/" + name, "wb") as out:
        out.write(b"P6 %d %d 255\n" % (scale * (x1 - x0), scale * (y1 - y0)))
        for y in range(y0, y1):
            line = bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3])
            out.write(b"".join(line[i:i + 3] * scale for i in range(0, len(line), 3)) * scale)
# The player's row is opaque: its colour is the row's own, whatever lies behind. The
# pulse (yellow at 0.4 for 0.2 s) is over long before the shot.
own = [98, 96, 169]
x = xa + (xb - xa) * 55 // 100
band = [y for y in range(ya, yb) if near(px(x, y), own)]
if len(band) < 40:
    sys.exit("no player's row of the colour %s in the list (%d lines)" % (own, len(band)))
top, bottom = min(band), max(band)
# The row above the player's: the ninth rival, a point for the tap (points are half pixels).
open(work + "/rival-point", "w").write("%.2f %.2f\n" % (x / 2, (top - 0.4 * (bottom - top)) / 2))
# The bronze milestone below the player's row: its icon's pixels are the sheet's bronze
# sprite colour times the image's white, not greyed.
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/SocialSheet.sheet.json"))["sprites"]}
bronze = [round(255 * sheet["medal.bronze"]["colour"][k]) for k in range(3)]
hits = [(xx, y) for y in range(bottom + 1, yb) for xx in range(xa, xb) if near(px(xx, y), bronze)]
if len(hits) < 400:
    sys.exit("no bronze milestone icon of the colour %s below the player's row (%d pixels)" % (bronze, len(hits)))
cx = (min(h[0] for h in hits) + max(h[0] for h in hits)) // 2
cy = (min(h[1] for h in hits) + max(h[1] for h in hits)) // 2
if not near(px(cx, cy), bronze):
    sys.exit("the bronze icon's centre is %s, not %s" % (px(cx, cy), bronze))
(tx0, ty0), (tx1, ty1) = rects["title"]
crop("title.ppm", int(tx0 * W), int(tx1 * W), int((1 - ty1) * H), int((1 - ty0) * H))
print("own row %d-%d, bronze icon at %d,%d" % (top, bottom, cx, cy))
PY
tesseract "$work/title.ppm" "$work/ocr-title" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "RIVALS" "$work/ocr-title.txt" || { echo "OCR did not read the title:"; cat "$work/ocr-title.txt"; fail=1; }

# A tap on the ninth rival's row opens its notice.
if [ -s "$work/rival-point" ]; then
  read rx ry < "$work/rival-point"
  printf '{ "events": [ { "frame": 320, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 322, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
    "$rx" "$ry" "$rx" "$ry" > "$work/tap.json"
  place_save
  run 3 -frames 520 -draw-last 10 -scenario "$work/tap.json" -console "later 60 menu open 9 39" -console "later 450 menu state" -screenshot "$work/notice.png"
  got=$(grep -o 'Menus: top .*\|Rival notice: .*' "$work/out3" | tr '\n' '|')
  want="Rival notice: Reach level <color=#FDEDBA>11</color> to pass <color=#FDEDBA>Pim</color>!|Menus: top 27 content 32 busy false|"
  [ "$got" = "$want" ] || { echo "the notice run: $got"; echo "expected:       $want"; fail=1; }
  "$python" - "$work" <<'PY' || fail=1
import os, json, sys
work = sys.argv[1]
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/notice.png", (W, H))
(x0, y0), (x1, y1) = json.load(open(work + "/notice.json"))["message"]
xa, xb, ya, yb = int(x0 * W), int(x1 * W), int((1 - y1) * H), int((1 - y0) * H)
with open(work + "/message.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (xb - xa, yb - ya))
    for y in range(ya, yb):
        out.write(bytes(b for x in range(xa, xb) for b in rows[y][x * bpp:x * bpp + 3]))
PY
  tesseract "$work/message.ppm" "$work/ocr-message" --psm 6 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
  grep -qF "pass Pim" "$work/ocr-message.txt" && grep -qF "11" "$work/ocr-message.txt" ||
    { echo "OCR did not read the notice's message:"; cat "$work/ocr-message.txt"; fail=1; }
fi

[ "$fail" -eq 0 ] || tail -40 "$work/out2"
exit $fail
