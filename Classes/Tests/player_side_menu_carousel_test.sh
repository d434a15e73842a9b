#!/bin/sh
# The side menu's reward carousel through the real program, on a placed save, floor 1
# fought; the menu brought in by a drag over the left half of the play field:
#   - run 1: the menu fills the row with what the player holds (coins, gems, keys, souls
#     and experience, the coins those the HUD counts) and starts the rotation once; the row turns
#     every 2.75 s, each time to the order the rotation's rule gives (worked out here from
#     the rule, not read from the game), showing four cells after the first turn and five
#     after the second;
#   - run 2, the same run drawn and stopped after the second turn: `menu state` logs top
#     33; the cells stand where the row's layout puts them (from the prefab's anchors,
#     sizes and spacing, worked out by hand): tesseract reads the coins in the first
#     place and the gems in the third, and the second place shows the experience cell's
#     icon colour (the sheet's level sprite), moved there by the turns.
#   player_side_menu_carousel_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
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
run 0 -batchmode -frames 400
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out0" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out0"; echo "the HUD was not shown when the floor was fought"; exit 1; }

# A drag over the play field from a quarter of the width to 45 %, in window points (half the pixels).
"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
window = json.load(open(assets + "/Resources/Menus/Window33.prefab.json"))
panel = child(window, "Panel")
strip = inside(anchors(panel), anchors(child(panel, "Carousel")))
node = child(panel, "Carousel")
group = next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.HorizontalLayoutGroup")
cell = child(node, "Cell")
size = next(c for c in cell["components"] if c["class"] == "RectTransform")["m_SizeDelta"]
scaler = next(c for c in window["components"] if c.get("script") == "OrvanEngine.UI.CanvasScaler")
unit = H / scaler["m_ReferenceResolution"][1]   # matched to the height: pixels per canvas unit
x0, x1 = strip[0][0] * W, strip[1][0] * W
yc = (1 - (strip[0][1] + strip[1][1]) / 2) * H
# Five cells centred in the row, in sibling order.
total = 5 * size[0] + 4 * group["m_Spacing"]
left = x0 + ((x1 - x0) / unit - total) / 2 * unit
places = [[left + k * (size[0] + group["m_Spacing"]) * unit, yc - size[1] / 2 * unit, size[0] * unit, size[1] * unit] for k in range(5)]
def frac(node, name):
    return next(c for c in child(node, name)["components"] if c["class"] == "RectTransform")
icon, amount = frac(cell, "Icon"), frac(cell, "Amount")
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/Rewards.sheet.json"))["sprites"]}
json.dump({"places": places, "icon": [icon["m_AnchorMin"], icon["m_AnchorMax"]], "amount": [amount["m_AnchorMin"], amount["m_AnchorMax"]],
           "level": [round(255 * v) for v in sheet["level"]["colour"][:3]]}, open(work + "/derived.json", "w"))
print("%.2f %.2f %.2f" % (W / 8, H / 4, 0.45 * W / 2), file=open(work + "/drag", "w"))
PY
read fx fy tx < "$work/drag"
drag() { # frame id x0 y x1: ten moves over ten frames
  printf '{ "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }' "$1" "$2" "$3" "$4"
  for k in 1 2 3 4 5 6 7 8 9 10; do
    printf ', { "frame": %d, "do": "touchMoved", "id": %d, "x": %s, "y": %s }' $(($1 + k)) "$2" "$("$python" -c "print('%.2f' % ($3 + ($5 - $3) * $k / 10))")" "$4"
  done
  printf ', { "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' $(($1 + 11)) "$2" "$5" "$4"
}
printf '{ "events": [ %s ] }\n' "$(drag $((shown + 20)) 1 "$fx" "$fy" "$tx")" > "$work/drag.json"

# Run 1: the row filled and turning for a while.
place
run 1 -batchmode -frames $((shown + 800)) -scenario "$work/drag.json"
got=$("$python" - "$work/out1" <<'PY'
import json, re, sys
out = open(sys.argv[1]).read().split("\n")
ok = True
held = [l for l in out if l.startswith("Side menu: the carousel holds ")]
starts = [l for l in out if re.match(r"^Reward carousel: starts to ", l)]
turns = [re.match(r"^Reward carousel: turns to (.*) \(index (\d)\) at frame (\d+)$", l) for l in out]
turns = [m for m in turns if m]
if len(held) != 1 or len(starts) != 1 or len(turns) < 3:
    print("run 1: holds %s, starts %s, %d turns" % (held, starts, len(turns)), file=sys.stderr)
    sys.exit(1)
# The coins it holds are those the HUD's counter reads.
counter = next((re.match(r"^HUD: coin counter reads (\S+),", l) for l in out if l.startswith("HUD: coin counter reads ")), None)
if not counter or not held[0].startswith("Side menu: the carousel holds coin %s, " % counter.group(1)):
    print("run 1: %s against the HUD's %s" % (held[0], counter.group(0) if counter else None), file=sys.stderr)
    ok = False
# The row's rule, step by step from 0 1 2 3 4 with cells 0 to 2 shown.
order, shown = [0, 1, 2, 3, 4], {0, 1, 2}
for i, m in enumerate(turns):
    index = i % 5
    shown.add((index + 3) % 5)
    order.remove((index + 4) % 5); order.insert(0, (index + 4) % 5)
    order.remove((index + 2) % 5); order.append((index + 2) % 5)
    want = " ".join(str(c) + ("" if c in shown else "-") for c in order)
    if m.group(1) != want or int(m.group(2)) != (index + 1) % 5:
        print("run 1: turn %d is to %s (index %s), the rule gives %s" % (i, m.group(1), m.group(2), want), file=sys.stderr)
        ok = False
frames = [int(m.group(3)) for m in turns]
gaps = [b - a for a, b in zip(frames, frames[1:])]
# 2.75 s of the game's 60 frames a second between turns (each of the two waits ends a frame late or so).
if any(abs(g - 166) > 2 for g in gaps):
    print("run 1: frames between the turns %s" % gaps, file=sys.stderr)
    ok = False
print("%d %s" % (frames[1], "ok" if ok else "bad"))
PY
) || { fail=1; got=""; }
echo "run 1: turns checked ($got)"
case "$got" in *bad) fail=1 ;; esac
set -- $got
[ $# -eq 2 ] || exit 1
second=$1

# Run 2: stopped 20 frames after the second turn.
place
run 2 -frames $((second + 17)) -draw-last 10 -scenario "$work/drag.json" -screenshot "$work/menu.png" -console "later $((second - shown + 60)) menu state"
grep -q "^Menus: top 33 " "$work/out2" || { echo "run 2: the menu state is not top 33:"; grep "^Menus: top" "$work/out2"; fail=1; }
"$python" - "$work" "$(dirname "$0")" <<'PY' || fail=1
import os
import json, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
d = json.load(open(work + "/derived.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/menu.png", (W, H))
def part(place, r):
    x, y, cw, ch = place
    return [int(x + r[0][0] * cw), int(y + (1 - r[1][1]) * ch), int(x + r[1][0] * cw), int(y + (1 - r[0][1]) * ch)]
for k in (0, 2):
    x0, y0, x1, y1 = part(d["places"][k], d["amount"])
    with open(work + "/amount%d.ppm" % k, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (y1 - y0)))
        for yy in range(y0, y1):
            f.write(b"".join(bytes(rows[yy][xx * bpp:xx * bpp + 3]) * 3 for xx in range(x0, x1)) * 3)
x0, y0, x1, y1 = part(d["places"][1], d["icon"])
cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
bad = [(x, y, list(rows[y][x * bpp:x * bpp + 3])) for y in range(cy - 2, cy + 3) for x in range(cx - 2, cx + 3)
       if any(abs(g - e) > 3 for g, e in zip(rows[y][x * bpp:x * bpp + 3], d["level"]))]
if bad:
    print("run 2: the second place's icon is not the level sprite's %s: %s" % (d["level"], bad[:3]))
    sys.exit(1)
PY
for k in 0 2; do
  tesseract "$work/amount$k.ppm" "$work/amount$k" --psm 7 > /dev/null 2>&1
done
a0=$(tr -s ' \n' ' ' < "$work/amount0.txt" 2>/dev/null | sed 's/^ *//; s/ *$//')
a2=$(tr -s ' \n' ' ' < "$work/amount2.txt" 2>/dev/null | sed 's/^ *//; s/ *$//')
held=$(sed -n 's/^Side menu: the carousel holds coin \([^,]*\), gem \([^,]*\),.*/\1 \2/p' "$work/out2" | head -n 1)
set -- $held
[ "$a0" = "$1" ] && [ "$a2" = "$2" ] || { echo "OCR of the first and third places: \"$a0\" and \"$a2\", the menu holds coins $1 and gems $2"; fail=1; }
[ $fail -eq 0 ] && echo "the row turned to coins $a0, experience, gems $a2"
exit $fail
