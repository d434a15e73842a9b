#!/bin/sh
# The social screens through the real program, on a placed save of level 50.
# The rankings (window 9, content 29) list the nine built-in rivals and the
# player, ranked by level: the player's row is the seventh, centred, tesseract reads the
# player's name in the list, and the rows' backgrounds alternate the row
# tints (34, 36, 64) and (53, 57, 98)/255 at alpha 0.2 over the panel, worked out by hand; while no
# social account is connected the footer is shown; a tap on its button opens window
# 28 on content 50, whose confirm connects through the stand-in, and the list is
# built again without the footer. The name entry (window 27, content 51): a tap on the field, the
# keyboard types "  Ada " and then an emoji (which this keyboard refuses on its own;
# the field's filter would drop its halves) and returns, a tap on confirm stores "Ada" with one
# rename in the save (read back with openssl); a second rename asks first (window
# 27 on content 58), its confirming button stores it, and the entry then refuses input.
#   player_social_screens_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
run() { n=$1; shift; run_checked "$n" -bundle "$work/bundle" $screen_args "$@"; }

run 1 -batchmode -frames 30
find_save_folder
place_save() {
printf '%s' '{"version":9,"chosenIdentifier":"local","level":50,"activeCharacterIndex":0,"currencies":{"Coins":500},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' |
  put_save
}

# Points and rectangles from the prefabs: window 9's content area, the list's
# scroll area, the first row, the footer's button; window 27's field and confirm.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
def point(rect):
    (a, b) = rect
    return "%.2f %.2f" % ((a[0] + b[0]) / 2 * W / 2, (1 - (a[1] + b[1]) / 2) * H / 2)
w9, c29 = load("Window9"), load("Content29")
panel = child(w9, "Panel")
area = inside(anchors(panel), anchors(child(panel, "Content")))
scroll = inside(area, anchors(child(c29, "Scroll")))
open(work + "/scroll-rect", "w").write("%f %f %f %f\n" % (scroll[0][0], scroll[0][1], scroll[1][0], scroll[1][1]))
w27, c51 = load("Window27"), load("Content51")
panel27 = child(w27, "Panel")
area27 = inside(anchors(panel27), anchors(child(panel27, "Content")))
open(work + "/field-point", "w").write(point(inside(area27, anchors(child(c51, "Field")))) + "\n")
open(work + "/confirm-point", "w").write(point(inside(area27, anchors(child(c51, "Confirm")))) + "\n")
open(work + "/dialog-point", "w").write(point(inside(area27, anchors(child(load("Content58"), "First")))) + "\n")
PY

# The rankings, opened as the side menu's button does.
place_save
run 2 -frames 400 -draw-last 10 -console "later 60 menu open 9 29" -console "later 300 menu state" -screenshot "$work/rankings.png"
[ "$(grep -c 'Rankings: the first view is reported as rankings_first_view' "$work/out2")" -eq 1 ] || { echo "the first view was not reported once"; fail=1; }
grep -qF "Menus: top 9 content 29 busy false" "$work/out2" || { grep "Menus:" "$work/out2"; echo "the rankings were not on top"; fail=1; }
line=$(grep -o "Rankings: tab .*" "$work/out2" | tail -n 1)
case "$line" in
  "Rankings: tab 0 shows 10 rows, own row 7, position "*", connect footer shown") ;;
  *) echo "the rankings' line: $line"; fail=1 ;;
esac
"$python" - "$assets" "$work" <<'PY' || fail=1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/rankings.png", (W, H))
x0, y0, x1, y1 = [float(v) for v in open(work + "/scroll-rect").read().split()]
# The list cut out for OCR.
xa, xb = int(x0 * W), int(x1 * W)
ya, yb = int((1 - y1) * H), int((1 - y0) * H)
with open(work + "/list.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (xb - xa, yb - ya))
    for y in range(ya, yb):
        out.write(bytes(b for x in range(xa, xb) for b in rows[y][x * bpp:x * bpp + 3]))
# The colours worked out by hand: the window's panel (its sprite's colour times its
# tint), each row tint at alpha 0.2 over it, and the own row's highlight
# (1, 0.85, 0.3) at alpha 0.25 over its row.
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
w9 = json.load(open(assets + "/Resources/Menus/Window9.prefab.json"))
panel = next(c for c in w9["children"] if c["m_Name"] == "Panel")
image = next(c for c in panel["components"] if c.get("script") == "OrvanEngine.UI.Image")
tint = [image["m_Color"][k] for k in "rgba"]
backdrop = [255 * sheet[image["m_Sprite"].split("/")[-1]]["colour"][k] * tint[k] for k in range(3)]
def over(under, colour, a):
    return [(1 - a) * under[k] + a * colour[k] for k in range(3)]
first = over(backdrop, [34, 36, 64], 0.2)
second = over(backdrop, [53, 57, 98], 0.2)
# The player is the seventh row, an odd one: the first tint under the highlight.
own = over(first, [255, 0.85 * 255, 0.3 * 255], 0.25)
def near(p, c):
    return all(abs(p[k] - c[k]) <= 2 for k in range(3))
# A column between the avatars and the names' ends, down the list: bands of one colour.
x = int((x0 + (x1 - x0) * 0.55) * W)
bands = []
for y in range(ya, yb):
    p = list(rows[y][x * bpp:x * bpp + 3])
    kind = "first" if near(p, first) else "second" if near(p, second) else "own" if near(p, own) else None
    if bands and bands[-1][0] == kind:
        bands[-1][2] = y
    else:
        bands.append([kind, y, y])
rows_seen = [b for b in bands if b[0] and b[2] - b[1] >= 10]
kinds = [b[0] for b in rows_seen]
print("rows down the list:", " ".join("%s %d-%d" % tuple(b) for b in rows_seen))
if "first" not in kinds or "second" not in kinds or kinds.count("own") != 1:
    sys.exit("the rows are not the two tints %s and %s and one own row %s over the panel %s" %
             ([round(v) for v in first], [round(v) for v in second], [round(v) for v in own], [round(v) for v in backdrop]))
if any(a == b for a, b in zip(kinds, kinds[1:])):
    sys.exit("two rows of one tint follow each other: %s" % kinds)
# The own row's top stands at the middle of the shown rows.
top, bottom = rows_seen[0][1], rows_seen[-1][2]
own_top = next(b[1] for b in rows_seen if b[0] == "own")
if abs(own_top - (top + bottom) / 2) > 3:
    sys.exit("the own row starts at %d, the rows shown span %d to %d" % (own_top, top, bottom))
# The own row's name, from the avatar's end to the row's middle, three times larger for OCR.
own_bottom = next(b[2] for b in rows_seen if b[0] == "own")
na, nb = xa + int((xb - xa) * 0.09), xa + int((xb - xa) * 0.5)
with open(work + "/name.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (3 * (nb - na), 3 * (own_bottom - own_top)))
    for y in range(own_top, own_bottom):
        line = bytes(b for x in range(na, nb) for b in rows[y][x * bpp:x * bpp + 3])
        wide = b"".join(line[i:i + 3] * 3 for i in range(0, len(line), 3))
        out.write(wide * 3)
PY
# The footer's connect button, found in the frame by its colour (the button sprite's)
# inside the list's area, then window 28's confirm from its prefab.
"$python" - "$assets" "$work" <<'PY' || fail=1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
import pngframe
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/rankings.png", (W, H))
x0, y0, x1, y1 = [float(v) for v in open(work + "/scroll-rect").read().split()]
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
green = [255 * sheet["button"]["colour"][k] for k in range(3)]
xs, ys = [], []
for y in range(int((1 - y1) * H), int((1 - y0) * H)):
    for x in range(int(x0 * W), int(x1 * W)):
        p = rows[y][x * bpp:x * bpp + 3]
        if all(abs(p[k] - green[k]) <= 3 for k in range(3)):
            xs.append(x); ys.append(y)
if len(xs) < 200:
    sys.exit("no connect button of the colour %s in the list's footer" % [round(g) for g in green])
open(work + "/footer-point", "w").write("%.2f %.2f\n" % ((min(xs) + max(xs)) / 4, (min(ys) + max(ys)) / 4))
load = lambda name: json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
w28, c50 = load("Window28"), load("Content50")
panel = child(w28, "Panel")
area = inside(anchors(panel), anchors(child(panel, "Content")))
buttons = inside(area, anchors(child(c50, "Buttons")))
(a, b) = inside(buttons, anchors(child(child(c50, "Buttons"), "Confirm")))
open(work + "/connect-point", "w").write("%.2f %.2f\n" % ((a[0] + b[0]) / 2 * W / 2, (1 - (a[1] + b[1]) / 2) * H / 2))
PY
if [ -s "$work/footer-point" ]; then
  read px py < "$work/footer-point"
  read qx qy < "$work/connect-point"
  printf '{ "events": [ { "frame": 400, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 402, "do": "touchEnded", "id": 1, "x": %s, "y": %s },
  { "frame": 500, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 502, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
    "$px" "$py" "$px" "$py" "$qx" "$qy" "$qx" "$qy" > "$work/connect.json"
  place_save
  # Connected, the list is built twice: the loaded data tells the core hub the friends changed, then the result reloads.
  run 5 -batchmode -frames 800 -scenario "$work/connect.json" -console "later 60 menu open 9 29" -console "later 360 menu state" -console "later 600 menu state"
  got=$(grep -o 'Menus: top .*\|Social: the log-in.*\|Rankings: tab .*' "$work/out5" | sed 's/position [0-9.]*/position P/' | tr '\n' '|')
  want="Rankings: tab 0 shows 10 rows, own row 7, position P, connect footer shown|Menus: top 28 content 50 busy false|\
Social: the log-in from rankings connected|Rankings: tab 0 shows 10 rows, own row 7, position P|Rankings: tab 0 shows 10 rows, own row 7, position P|\
Menus: top 9 content 29 busy false|"
  [ "$got" = "$want" ] || { echo "the connect run: $got"; echo "expected:        $want"; fail=1; }
fi

tesseract "$work/name.ppm" "$work/ocr" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qiF "Wanderer" "$work/ocr.txt" || { echo "OCR did not read the player's name in the list:"; cat "$work/ocr.txt"; fail=1; }

# The name entry: a tap on the field, the keyboard's text and return, a tap on confirm.
place_save
read fx fy < "$work/field-point"
read cx cy < "$work/confirm-point"
printf '{ "events": [ { "frame": 300, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 302, "do": "touchEnded", "id": 1, "x": %s, "y": %s },
  { "frame": 320, "do": "keyboardType", "text": "  Ada " }, { "frame": 324, "do": "keyboardType", "text": "\360\237\230\200" }, { "frame": 330, "do": "keyboardReturn" },
  { "frame": 360, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 362, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$fx" "$fy" "$fx" "$fy" "$cx" "$cy" "$cx" "$cy" > "$work/name.json"
run 3 -batchmode -frames 700 -scenario "$work/name.json" -console "later 60 menu open 27 51" -console "later 250 menu state" -console "later 480 menu state"
got=$(grep -o 'Menus: top .*\|Name entry: the .*' "$work/out3" | tr '\n' '|')
want="Menus: top 27 content 51 busy false|Name entry: the typed name is valid (6 bytes)|Name entry: the typed name is valid (6 bytes)|Name entry: the name is stored (1 renames)|Menus: top 0 content 0 busy false|"
[ "$got" = "$want" ] || { echo "the name entry run: $got"; echo "expected:           $want"; fail=1; }
saved=$(decrypt)
echo "$saved" | grep -qF '"displayText":"Ada"' && echo "$saved" | grep -qF '"renameCount":1' ||
  { echo "the save does not hold the name Ada with one rename:"; echo "$saved" | grep -o '"profile":{[^}]*}'; fail=1; }

# A second rename asks first: confirm opens the dialog (27/58) over the entry.
sed 's/"  Ada "/"Grace"/' "$work/name.json" > "$work/rename.json"
run 4 -batchmode -frames 700 -scenario "$work/rename.json" -console "later 60 menu open 27 51" -console "later 480 menu state"
grep -qF "Menus: top 27 content 58 busy false" "$work/out4" || { grep "Menus:\|Name entry" "$work/out4"; echo "the second rename did not ask first"; fail=1; }
decrypt | grep -qF '"displayText":"Ada"' || { echo "the second rename was stored before it was confirmed"; fail=1; }
# The dialog's confirming button (the first) stores the second name; the entry opened
# again refuses input.
read dx dy < "$work/dialog-point"
sed 's/^\(.*\)\] }$/\1,/' "$work/rename.json" > "$work/rename2.json"
printf '  { "frame": 560, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 562, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$dx" "$dy" "$dx" "$dy" >> "$work/rename2.json"
run 6 -batchmode -frames 900 -scenario "$work/rename2.json" -console "later 60 menu open 27 51" -console "later 560 menu state" -console "later 620 menu open 27 51"
got=$(grep -o 'Name entry: opened .*\|Name entry: the name is stored.*' "$work/out6" | tr '\n' '|')
want="Name entry: opened after 1 renames, the field takes input|Name entry: the name is stored (2 renames)|Name entry: opened after 2 renames, the field refuses input|"
[ "$got" = "$want" ] || { echo "the second rename: $got"; echo "expected:          $want"; fail=1; }
# The keyboard adds to the field's text: the name is the old one with the typed one after it.
decrypt | grep -qF '"displayText":"AdaGrace"' && decrypt | grep -qF '"renameCount":2' || { echo "the second rename was not stored"; fail=1; }

[ "$fail" -eq 0 ] || tail -40 "$work/out2"
exit $fail
