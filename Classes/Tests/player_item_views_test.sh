#!/bin/sh
# The item cards and the compact item row through the real program, by taps at points
# taken from the prefabs, on a placed save: a knight wearing an iron sword, with an
# ember axe of item level 5 and an iron helm in the bag, and no charm.
# The hero screen (window 9, content 23) shows one card per equipment slot beside
# the picture: the worn sword on the worn frame, the helm (owned, in the bag) on the
# owned frame, and a charm still to find (the catalogue's first) on the preview frame
# with its icon darkened through the preview material; each colour is worked out by
# hand from the sheet, the material and the prefabs, and tesseract reads the helm's
# name. A tap on the sword's card opens its item screen (window 27, content 17), which
# marks it looked at: the card under it loses its unseen mark (pixels). A tap on the
# charm's card opens its tooltip (window 20, content 71), whose name tesseract
# reads. Worn from its card's item screen, the helm's card flashes once and shows
# the worn frame. A preview card reads the hero's stored found count (OCR "3/1"); a negative stored
# count is refused by name at load. The axe's salvage question (window 20, content 5) shows the axe in a compact
# row: tesseract reads its name, its line gives its level against its rarity's cap,
# and its background is a faint white over the question's panel, worked out by hand;
# a tap on the row keeps the axe (no event 39) and leaves the item screen on top. Opened and closed 100 times, the hero screen leaves the card pool at its size.
#   player_item_views_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
W=$SCREEN_W H=$SCREEN_H
# Each run draws only its last 10 refreshes: its frame, where it takes one, is the last.
run() { n=$1; shift; run_checked "$n" -bundle "$work/bundle" $screen_args -draw-last 10 "$@"; }
# Taps into the scenario file $1: each further argument "TEXT|frames|x y", a tap that
# many frames after the program first logged a line holding TEXT.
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
# Card N (0 to 2, top to bottom) of the hero screen's gear list: with a child name of the
# card prefab, that child's rectangle; then "point" for the window point of its centre or
# "rect" for its pixel rectangle (x0 y0 x1 y1, y from the top). The hero code places the
# cards in thirds of the list with a gap of 0.02 above and below each.
card() {
  "$python" - "$assets" "$W" "$H" "$@" <<'PY'
import json, sys
from prefabanchors import anchors, child, inside
assets, W, H, n, part, form = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], sys.argv[6]
load = lambda name: json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
panel = child(load("Window9"), "Panel")
area = inside(inside(anchors(panel), anchors(child(panel, "Content"))), anchors(child(load("Content23"), "Gear")))
top, bottom = 1 - n / 3.0, 1 - (n + 1) / 3.0
area = inside(area, ([0, bottom + 0.02], [1, top - 0.02]))
if part != "-":
    area = inside(area, anchors(child(load("Heroes/ItemCard"), part)))
(rmin, rmax) = area
if form == "rect":
    print("%d %d %d %d" % (rmin[0] * W, (1 - rmax[1]) * H, rmax[0] * W, (1 - rmin[1]) * H))
else:
    print("%.2f %.2f" % ((rmin[0] + rmax[0]) / 4 * W, (2 - rmin[1] - rmax[1]) / 4 * H))
PY
}
item_point() { "$python" "$(dirname "$0")/item_screen_point.py" "$assets" "$@"; }
row_point() { "$python" "$(dirname "$0")/hero_row_point.py" "$assets" "$work" "$@"; }
# The text tesseract reads in the rectangle x0 y0 x1 y1 of the frame $1, the cut scaled by 3.
read_label() {
  "$python" - "$1" "$work/label.ppm" "$W" "$H" $2 <<'PY' || return
import sys
import pngframe
x0, y0, x1, y1 = (int(v) for v in sys.argv[5:9])
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (int(sys.argv[3]), int(sys.argv[4])))
with open(sys.argv[2], "wb") as out:
    out.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (y1 - y0)))
    for y in range(y0, y1):
        line = bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3] * 3)
        out.write(line * 3)
PY
  tesseract "$work/label.ppm" "$work/label" --psm 7 > /dev/null 2>&1
  cat "$work/label.txt"
}
lines() { grep -o 'Menus: top .*\|Hero screen: gear.*\|Hero screen: the card.*\|Item screen: [a-z_]* level.*\|Item tooltip: .*\|Item sale: .*' "$work/out$1" | tr '\n' '|'; }

run 1 -batchmode -frames 30
find_save_folder
save_record() {
printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500,"Gems":50,"Souls":100},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],
"items":{"stacks":[{"itemId":"axe_ember","count":1,"itemLevel":5,"equipped":true},{"itemId":"helm_iron","count":1,"itemLevel":3,"equipped":true}]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}'
}
place_save() { save_record | put_save; }

# The hero screen's cards: which stack or item each shows, their frames and the preview's icon.
# The drawn runs 2, 3, 4, 8 and 5 on the same save are parts of one start (split_parts): the game
# restarted onto the save between them, each part's frame a screenshot step at its run's last refresh
# and the restart 23 refreshes after it (the console counts from its start, 43 refreshes into a start);
# their taps wait for their lines in their own part.
echo '{ "events": [] }' > "$work/none.json"
taps "$work/sword.json" "Hero screen: gear|60|$(card 0 - point)"
taps "$work/charm.json" "Hero screen: gear|60|$(card 2 - point)"
taps "$work/helm.json" "Hero screen: gear|60|$(card 1 - point)" "Item screen: helm_iron|60|$(item_point Buttons/Equip)"
taps "$work/ask.json" "Equipment overview: tab 0|60|$(row_point 1 open)" "Item screen: axe_ember|60|$(item_point Buttons/Salvage)"
# A part's taps and its frame at refresh $3 (and the run's end with $4) in file $5.
part_file() { # TAPS FILE FRAME END OUT
  python3 -c 'import json, sys
steps = json.load(open(sys.argv[1]))["events"] + [{"frame": int(sys.argv[3]), "do": "screenshot", "file": sys.argv[2]}]
if sys.argv[4] == "end": steps.append({"frame": int(sys.argv[3]), "do": "terminate"})
json.dump({"events": steps}, open(sys.argv[5], "w"))' "$@" || exit 2
}
part_file "$work/none.json" "$work/hero.png" 400 - "$work/part2.json"
part_file "$work/sword.json" "$work/seen.png" 460 - "$work/part3.json"
part_file "$work/charm.json" "$work/charm.png" 400 - "$work/part4.json"
part_file "$work/helm.json" "$work/helm.png" 560 - "$work/part8.json"
part_file "$work/ask.json" "$work/ask.png" 600 end "$work/part5.json"
parts_scenario "$work/drawn.json" "$work/part2.json" "$work/part3.json" "$work/part4.json" "$work/part8.json" "$work/part5.json"
place_save
save_record | save_file "$work/s.json"
player_run 2 -bundle "$work/bundle" $screen_args -draw-last 10 -frames 20000 -scenario "$work/drawn.json" \
  -console "later 60 heroes open" -console "later 300 menu state" -console "later 380 restart $work/s.json" \
  -console "later 60 heroes open" -console "later 320 menu state" -console "later 330 menu close" -console "later 400 menu state" \
  -console "later 440 restart $work/s.json" \
  -console "later 60 heroes open" -console "later 320 menu state" -console "later 380 restart $work/s.json" \
  -console "later 60 heroes open" -console "later 480 menu state" -console "later 540 restart $work/s.json" \
  -console "later 60 heroes items" -console "later 520 menu state"
[ "$status" -eq 0 ] || { tail -40 "$work/out2"; echo "run 2: exit status $status"; exit 1; }
split_parts 2 2 3 4 8 5
for n in 2 3 4 8 5; do check_run_errors $n; done
for f in hero seen charm helm ask; do grep -qF "written to $work/$f.png" "$work/out2.all" || { echo "no frame $f.png"; exit 1; }; done
got=$(lines 2)
want="Hero screen: gear worn sword_iron, owned helm_iron, to find ring_ember (found 0)|Menus: top 9 content 23 busy false|"
[ "$got" = "$want" ] || { echo "the hero screen run: $got"; echo "expected:            $want"; fail=1; }
label=$(read_label "$work/hero.png" "$(card 1 Name rect)")
case "$label" in *"IRON HELM"*) ;; *) echo "OCR of the helm's card: $label"; fail=1 ;; esac
"$python" - "$work/hero.png" "$W" "$H" "$assets" $(card 0 - rect) $(card 1 - rect) $(card 2 - rect) $(card 2 Icon rect) <<'PY' || fail=1
import json, sys
import pngframe
W, H, assets = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
rects = [[int(v) for v in sys.argv[5 + 4 * k:9 + 4 * k]] for k in range(4)]
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Items.sheet.json"))["sprites"]}
# The preview material's colour multiplies the sprite's (the material's shader is the UI's default one).
tint = json.load(open(assets + "/Resources/Materials/UiPreview.material"))["properties"]["_Color"]
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
def at(rect, fx, fy):
    x0, y0, x1, y1 = rect
    x, y = int(x0 + fx * (x1 - x0)), int(y0 + fy * (y1 - y0))
    return (x, y), tuple(rows[y][x * bpp:x * bpp + 3])
checks = []
# The frame between the type text and the progress label (y from the top: 0.62 of the card).
for k, frame in enumerate(("card_worn", "card_owned", "card_preview")):
    checks.append(("card %d's frame" % k, at(rects[k], 0.64, 0.62), tuple(round(255 * c) for c in sheet[frame][:3])))
checks.append(("the preview's icon", at(rects[3], 0.5, 0.5), tuple(round(255 * sheet["item_ring_ember"][c] * tint[c]) for c in range(3))))
bad = [(what, xy, got, want) for what, (xy, got), want in checks if max(abs(a - b) for a, b in zip(got, want)) > 3]
for what, xy, got, want in bad:
    print("%s at %s: %s, worked out %s" % (what, xy, got, want))
sys.exit(1 if bad else 0)
PY

# A tap on the worn sword's card opens its item screen; one on the charm's card its tooltip.
# (Run 3, above.)
got=$(lines 3 | sed 's/salvage [0-9]*/salvage N/')
# The item screen marks the sword looked at (event 43): the hero screen under it redraws at once, and once
# the item screen is closed the sword's card has lost its unseen mark; the helm's, never looked at, keeps it.
want="Hero screen: gear worn sword_iron, owned helm_iron, to find ring_ember (found 0)|Hero screen: the card of sword_iron opens its item screen|\
Hero screen: gear worn sword_iron, owned helm_iron, to find ring_ember (found 0)|Item screen: sword_iron level 1 power 10, worn, salvage N|\
Menus: top 27 content 17 busy false|Menus: top 9 content 23 busy false|"
[ "$got" = "$want" ] || { echo "the sword's card run: $got"; echo "expected:             $want"; fail=1; }
"$python" - "$W" "$H" "$assets" "$work/hero.png" "$work/seen.png" $(card 0 UnseenA rect) $(card 1 UnseenA rect) <<'PY' || fail=1
import json, sys
import pngframe
W, H, assets = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
marks = [[int(v) for v in sys.argv[6 + 4 * k:10 + 4 * k]] for k in range(2)]
main = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
items = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Items.sheet.json"))["sprites"]}
card = json.load(open(assets + "/Resources/Menus/Heroes/ItemCard.prefab.json"))
node = next(c for c in card["children"] if c["m_Name"] == "UnseenA")
tint = next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
red = tuple(round(255 * main["medal"][k] * tint[c]) for k, c in enumerate("rgb"))
# Under the mark: the corner of the sword's icon.
icon = tuple(round(255 * c) for c in items["item_sword_iron"][:3])
bad = []
for frame, sword in ((sys.argv[4], red), (sys.argv[5], icon)):
    w, h, bpp, rows = pngframe.read_rows(frame, (W, H))
    for (x0, y0, x1, y1), want, what in ((marks[0], sword, "the sword's"), (marks[1], red, "the helm's")):
        x, y = (x0 + x1) // 2, (y0 + y1) // 2
        got = tuple(rows[y][x * bpp:x * bpp + 3])
        if max(abs(a - b) for a, b in zip(got, want)) > 3:
            bad.append("%s unseen mark in %s at %d,%d: %s, worked out %s" % (what, frame.split("/")[-1], x, y, got, want))
print("\n".join(bad))
sys.exit(1 if bad else 0)
PY
# (Run 4, above.)
got=$(lines 4)
want="Hero screen: gear worn sword_iron, owned helm_iron, to find ring_ember (found 0)|Hero screen: the card of ring_ember shows its tooltip|\
Item tooltip: ring_ember, 2 stars|Menus: top 20 content 71 busy false|"
[ "$got" = "$want" ] || { echo "the charm's card run: $got"; echo "expected:             $want"; fail=1; }
tooltip_rect=$("$python" - "$assets" "$W" "$H" <<'PY'
import json, sys
from prefabanchors import anchors, child, inside
assets, W, H = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
panel = child(json.load(open(assets + "/Resources/Menus/Window20.prefab.json")), "Panel")
(amin, amax) = inside(anchors(panel), anchors(child(panel, "Content")))
print("%d %d %d %d" % (amin[0] * W, (1 - amax[1]) * H, amax[0] * W, (1 - amin[1]) * H))
PY
)
"$python" - "$work/charm.png" "$work/charm.ppm" "$W" "$H" $tooltip_rect "$assets" <<'PY' || fail=1
import json, sys
import pngframe
x0, y0, x1, y1 = (int(v) for v in sys.argv[5:9])
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (int(sys.argv[3]), int(sys.argv[4])))
# The tooltip draws its own backdrop and the screen under it shows around it: the crop is the
# part of the content area in the backdrop's colour (the sheet's panel colour times its tint).
content = json.load(open(sys.argv[9] + "/Resources/Menus/Content71.prefab.json"))
image = next(c for c in content["components"] if c.get("script") == "OrvanEngine.UI.Image")
sheet, name = image["m_Sprite"][len("sprite:"):].split("/")
sprite = next(s for s in json.load(open(sys.argv[9] + "/Resources/Sheets/" + sheet + ".sheet.json"))["sprites"] if s["name"] == name)
want = [round(255 * sprite["colour"][k] * image["m_Color"][c]) for k, c in enumerate("rgb")]
hits = [(x, y) for y in range(y0, y1) for x in range(x0, x1) if all(abs(rows[y][x * bpp + k] - want[k]) <= 3 for k in range(3))]
if not hits:
    print("no pixel of the tooltip's backdrop %s in the content area" % want); sys.exit(1)
x0, x1 = min(x for x, _ in hits), max(x for x, _ in hits) + 1
y0, y1 = min(y for _, y in hits), max(y for _, y in hits) + 1
with open(sys.argv[2], "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
tesseract "$work/charm.ppm" "$work/charm" --psm 6 > /dev/null 2>&1
grep -qF "EMBER RING" "$work/charm.txt" || { echo "OCR of the charm's tooltip:"; cat "$work/charm.txt"; fail=1; }

# The helm worn from its card's item screen (event 41): the hero screen under it flashes the helm's card
# once, and the card then shows the helm on the worn frame (its colour from the sheet).
# (Run 8, above.)
got=$(grep -o 'Hero screen: gear.*\|Hero screen: the card.*\|Item screen: equip.*\|Menus: top .*' "$work/out8" | tr '\n' '|')
want="Hero screen: gear worn sword_iron, owned helm_iron, to find ring_ember (found 0)|Hero screen: the card of helm_iron opens its item screen|\
Hero screen: gear worn sword_iron, owned helm_iron, to find ring_ember (found 0)|Item screen: equip helm_iron|Hero screen: the card of helm_iron flashes|\
Hero screen: gear worn sword_iron, worn helm_iron, to find ring_ember (found 0)|Menus: top 9 content 23 busy false|"
[ "$got" = "$want" ] || { echo "the helm's equip run: $got"; echo "expected:              $want"; fail=1; }
"$python" - "$work/helm.png" "$W" "$H" "$assets" $(card 1 - rect) <<'PY' || fail=1
import json, sys
import pngframe
W, H, assets = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
x0, y0, x1, y1 = (int(v) for v in sys.argv[5:9])
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Items.sheet.json"))["sprites"]}
want = tuple(round(255 * c) for c in sheet["card_worn"][:3])
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
x, y = int(x0 + 0.64 * (x1 - x0)), int(y0 + 0.62 * (y1 - y0))
got = tuple(rows[y][x * bpp:x * bpp + 3])
if max(abs(a - b) for a, b in zip(got, want)) > 3:
    sys.exit("the helm's card at %d,%d after the equip: %s, the worn frame %s" % (x, y, got, want))
PY

# The axe's salvage question shows its compact row. The question is placed beside the salvage
# button: its confirm button is found by the sheet's button colour, and the row's rectangle
# follows from the content's anchors; its background, a white of alpha 31/255 over the
# question's panel (the sheet's panel colour times the content's tint), is worked out by hand.
# (Run 5, above.)
# The axe's rarity (2) spans item levels 3 to 10: its row reads level 5 of 10.
got=$(grep -o 'Item sale: .*\|Menus: top .*' "$work/out5" | tr '\n' '|')
want="Item sale: the row of axe_ember reads EMBER AXE, 5/10|Menus: top 20 content 5 busy false|"
[ "$got" = "$want" ] || { echo "the question run: $got"; echo "expected:          $want"; fail=1; }
grep -q "event 39" "$work/out5" && { echo "the question paid before it was answered"; fail=1; }
"$python" - "$work/ask.png" "$W" "$H" "$assets" "$work" <<'PY' || fail=1
import json, sys
import pngframe
W, H, assets, work = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
content = json.load(open(assets + "/Resources/Menus/Content5.prefab.json"))
row = json.load(open(assets + "/Resources/Menus/Heroes/ItemRow.prefab.json"))
def anchors_of(node, name):
    rect = next(c for c in next(n for n in node["children"] if n["m_Name"] == name)["components"] if c["class"] == "RectTransform")
    return rect["m_AnchorMin"], rect["m_AnchorMax"]
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
green = [255 * sheet["button"][k] for k in range(3)]
xs, ys = [], []
for y in range(H):
    for x in range(W):
        p = rows[y][x * bpp:x * bpp + 3]
        if all(abs(p[k] - green[k]) <= 2 for k in range(3)):
            xs.append(x); ys.append(y)
if len(xs) < 200:
    sys.exit("no confirm button of the colour %s" % [round(g) for g in green])
# The content's rectangle from the confirm button's (y up, as the anchors).
(cmin, cmax) = anchors_of(content, "Confirm")
bx0, bx1, by0, by1 = min(xs), max(xs) + 1, H - (max(ys) + 1), H - min(ys)
cw, ch = (bx1 - bx0) / (cmax[0] - cmin[0]), (by1 - by0) / (cmax[1] - cmin[1])
ox, oy = bx0 - cmin[0] * cw, by0 - cmin[1] * ch
def rect(amin, amax, base):
    x0, y0, x1, y1 = base
    return (x0 + amin[0] * (x1 - x0), y0 + amin[1] * (y1 - y0), x0 + amax[0] * (x1 - x0), y0 + amax[1] * (y1 - y0))
r = rect(*anchors_of(content, "Row"), (ox, oy, ox + cw, oy + ch))
n = rect(*anchors_of(row, "Name"), r)
# As pixels from the top: the name's rectangle for tesseract and the row's centre as a window point.
open(work + "/row-name", "w").write("%d %d %d %d\n" % (n[0], H - n[3], n[2], H - n[1]))
open(work + "/row-point", "w").write("%.2f %.2f\n" % ((r[0] + r[2]) / 4, (2 * H - r[1] - r[3]) / 4))
tint = next(c for c in content["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
under = [255 * sheet["panel"][k] * tint[c] for k, c in enumerate("rgb")]
a = 31 / 255.0
want = tuple(round(a * 255 + (1 - a) * u) for u in under)
# Right of the name's letters and left of the level, a quarter of the row down from its top.
x, y = int(r[0] + 0.6 * (r[2] - r[0])), int(H - (r[3] - 0.25 * (r[3] - r[1])))
got = tuple(rows[y][x * bpp:x * bpp + 3])
if max(abs(g - v) for g, v in zip(got, want)) > 3:
    sys.exit("the row's background at %d,%d: %s, worked out %s" % (x, y, got, want))
PY
if [ -s "$work/row-name" ]; then
  label=$(read_label "$work/ask.png" "$(cat "$work/row-name")")
  case "$label" in *"EMBER AXE"*) ;; *) echo "OCR of the question's row: $label"; fail=1 ;; esac
fi
# A tap on the row keeps the axe: the question closes, the item screen is on top, nothing is paid.
if [ -s "$work/row-point" ]; then
  read rx ry < "$work/row-point"
  place_save
  taps "$work/keep.json" "Equipment overview: tab 0|60|$(row_point 1 open)" "Item screen: axe_ember|60|$(item_point Buttons/Salvage)" \
    "Item sale: the row of|60|$rx $ry"
  run 6 -batchmode -frames 700 -scenario "$work/keep.json" -console "later 60 heroes items" -console "later 620 menu state"
  got=$(grep -o 'Item sale: .*\|Menus: top .*' "$work/out6" | tr '\n' '|')
  want="Item sale: the row of axe_ember reads EMBER AXE, 5/10|Item sale: kept axe_ember|Menus: top 27 content 17 busy false|"
  [ "$got" = "$want" ] || { echo "the kept axe run: $got"; echo "expected:          $want"; fail=1; }
  grep -q "event 39" "$work/out6" && { echo "the kept axe was salvaged"; fail=1; }
fi

# The preview card reads the hero's found count kept in the save (the charm found 3 times, none
# held): "3/1" (tesseract) on its progress text, read at twice the screen's size (at the cases' size
# the label is 7 pixels high); a count no whole number from 0 (the helm's -1) is refused at load with
# a warning naming it, and the save the game writes keeps only the charm's count.
place_save_found() {
printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500,"Gems":50,"Souls":100},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"found":{"ring_ember":3,"helm_iron":-1},
"items":{"stacks":[{"itemId":"helm_iron","count":1,"itemLevel":3,"equipped":true}]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' |
  put_save
}
place_save_found
W=$((2 * SCREEN_W)) H=$((2 * SCREEN_H))
run 9 -frames 400 -screen-width "$W" -screen-height "$H" -console "later 60 heroes open" -console "later 300 menu state" -console "later 320 save" \
  -screenshot "$work/found.png"
got=$(lines 9)
want="Hero screen: gear worn sword_iron, owned helm_iron, to find ring_ember (found 3)|Menus: top 9 content 23 busy false|"
[ "$got" = "$want" ] || { echo "the found count run: $got"; echo "expected:            $want"; fail=1; }
grep -qF "Player save: the found count -1 of helm_iron is refused" "$work/out9" || { echo "the helm's count of -1 was not refused"; fail=1; }
label=$(read_label "$work/found.png" "$(card 2 Progress rect)")
[ "$label" = "3/1" ] || { echo "the preview card's found count reads '$label', not 3/1"; fail=1; }
W=$SCREEN_W H=$SCREEN_H
decrypt | grep -qF '"found":{"ring_ember":3}' || { echo "the stored found counts: $(decrypt | grep -o '"found":{[^}]*}')"; fail=1; }

# The hero screen opened and closed 100 times: the card pool stays at its size, every card back.
place_save
set -- -console "later 60 heroes open" -console "later 100 menu close" -console "later 140 heroes pools"
k=1 f=140
while [ "$k" -lt 100 ]; do
  set -- "$@" -console "later $((f + 20)) heroes open" -console "later $((f + 60)) menu close"
  k=$((k + 1)) f=$((f + 60))
done
run 7 -batchmode -frames $((f + 200)) "$@" -console "later $((f + 100)) heroes pools"
opened=$(grep -c "Hero screen: gear worn sword_iron" "$work/out7")
[ "$opened" -eq 100 ] || { echo "the hero screen opened $opened times of 100"; fail=1; }
pools=$(grep -o "Heroes: the item card pool made .*" "$work/out7" | tr '\n' '|')
want="Heroes: the item card pool made 3, 3 free|Heroes: the item card pool made 3, 3 free|"
[ "$pools" = "$want" ] || { echo "the card pool after the first and the 100th closing: $pools"; fail=1; }
# The same card in a window under Xvfb, clicked with the X pointer (when xvfb-run and xdotool are there): the
# screen is shown at half size (more than 1000 high), so a window pixel is the card's window point.
if command -v xvfb-run > /dev/null 2>&1 && command -v xdotool > /dev/null 2>&1; then
  place_save
  cat > "$work/click.sh" <<'SH'
# Inside xvfb-run: $1 player, $2 bundle, $3 output, $4 the screen options, $5 the card's window pixel.
player=$1 bundle=$2 out=$3 screen=$4 at=$5
. "$WINDOW_DRIVER"
# shellcheck disable=SC2086
start_player "$out" "$player" -bundle "$bundle" $screen -window -frames 0 -console "later 60 heroes open" -console "later 200 menu state"
# The card's click once the hero screen is on top and idle (its window's opening done).
[ "$ok" -eq 0 ] && { wait_for 1 "Menus: top 9 content 23 busy false" && xdotool mousemove --window "$window" $at click 1 &&
  wait_for 1 "Item screen: sword_iron" || ok=1; }
end_player
SH
  timeout 200 xvfb-run -a sh "$work/click.sh" "$player" "$work/bundle" "$work/out-window" "$screen_args" "$(card 0 - point)" > "$work/driver" 2>&1 ||
    { cat "$work/driver"; tail -20 "$work/out-window"; echo "the windowed run failed"; fail=1; }
  grep -qF "Hero screen: the card of sword_iron opens its item screen" "$work/out-window" || { echo "the click did not reach the sword's card"; fail=1; }
fi
exit $fail
