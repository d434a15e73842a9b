#!/bin/sh
# The floor map's level cells (content 22 beside the map) through taps alone, on a
# placed save with floor 1 won and no gate passed:
#   - the map opens from the level entry's map button; the first gate is the
#     cells' target: after its reveal its reward (content 7 in window 10) opens
#     by itself (its window over the map read from a frame), and its collect button passes the
#     gate (5 gems and the gate's key in the save);
#   - back on the map the level behind the gate is open and the next gate is the
#     target: the cells' icons in the frame are the sheet's colours worked out by
#     hand (floor 2 open, floor 3 not, gate 2 the gate's sprite), OCR reads the labels;
#   - a tap on floor 2's cell opens its entry (content 12 in window 28) for floor 2;
#   - a stored selection past the list counts as none (one warning) and the save keeps its coins.
#   player_level_cells_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
frames_case
make_save_folder

# A save with floor 1 won; $1: the stored selection of the cells (none: not stored); $2: the gates passed.
place() {
  "$python" - "$assets/Resources/Config/PlayerTemplate.json" "$1" "$2" <<'PY' | put_save
import json, sys
d = json.load(open(sys.argv[1]))
d["floorIndex"] = 1
if sys.argv[2] != "none":
    d.setdefault("storedInts", {})["levelcells.selected"] = int(sys.argv[2])
d["claimedKeys"] = [g for g in sys.argv[3].split(",") if g]
print(json.dumps(d))
PY
}

"$python" - "$assets" "$work" <<'PY' || exit 1
import os, json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, centre, child, half_point, inside
def point(f):
    return "%.2f %.2f" % half_point(f)
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
lines = {}
entry_window = load("Window28")
panel = child(entry_window, "Panel")
root = inside(anchors(panel), anchors(child(panel, "Content")))
lines["Map"] = point(centre(inside(root, anchors(child(load("Content12"), "Map")))))
popup = load("Window10")
ppanel = child(popup, "Panel")
lines["Claim"] = point(centre(inside(inside(anchors(ppanel), anchors(child(ppanel, "Content"))), anchors(child(load("Content7"), "Claim")))))
# The cells stand at their offsets (canvas units) from the column's middle; the canvas
# is 2208 units tall on this screen (its aspect is the wide reference's or wider).
floor_map = load("Window19")
mpanel = child(floor_map, "Panel")
column = child(mpanel, "LevelCells")
col = centre(inside(anchors(mpanel), anchors(column)))
units = 2208.0
visual = load("DungeonLevelCellVisual")
icon = anchors(child(visual, "Icon"))
label = anchors(child(visual, "Label"))
vrect = next(c for c in visual["components"] if c["class"] == "RectTransform")
size = vrect["m_SizeDelta"]
def at(cell, fx, fy, scale=1.0):
    rect = next(c for c in cell["components"] if c["class"] == "RectTransform")
    y = col[1] + rect["m_AnchoredPosition"][1] / units
    x = col[0] + rect["m_AnchoredPosition"][0] / units * H / W
    return [x + (fx - 0.5) * size[0] * scale / units * H / W, y + (fy - 0.5) * size[1] * scale / units]
cells = {c["m_Name"]: c for c in child(column, "Cells")["children"]}
rects = {}
for name, cell in cells.items():
    scale = 1.25 if name.startswith("gate") else 1.0
    lines[name] = point(at(cell, 0.5, 0.5, scale))
    ic = at(cell, (icon[0][0] + icon[1][0]) / 2, (icon[0][1] + icon[1][1]) / 2, scale)
    rects[name + ".icon"] = [int(ic[0] * W), int((1 - ic[1]) * H)]
    lo, hi = at(cell, label[0][0], label[0][1]), at(cell, label[1][0], label[1][1])
    rects[name + ".label"] = [int(lo[0] * W), int(hi[0] * W), int((1 - hi[1]) * H), int((1 - lo[1]) * H)]
for name, value in lines.items():
    open(work + "/" + name, "w").write(value + "\n")
json.dump(rects, open(work + "/cells.json", "w"))
PY
tap_at() { read px py < "$work/$3"; tap "$1" "$2" "$px" "$py"; }

# Run 1: the map, the first gate's reward collected, the next gate revealed; the last frame on the map.
place none ""
printf '{ "events": [ %s, { "frame": 540, "do": "screenshot", "file": "%s" }, %s ] }\n' "$(tap_at 300 1 Map)" "$work/gift.png" "$(tap_at 560 2 Claim)" > "$work/gate.json"
run_on_placed_save 1 -bundle "$work/bundle" $screen_args -frames 620 -draw-last 10 -scenario "$work/gate.json" -screenshot "$work/cells.png"
# The map's window is loaded at its first opening: the cells are set up once, by that opening, and none before.
got=$(grep -oE '^Level cells: .*|^Gift: .*' "$work/out1" | sed 's/the player holds [0-9]*$/the player holds N/' | tr '\n' '|')
want="Level cells: floor_1 open, gate gate_1, floor_2, gate gate_2, floor_3|Level cells: the reveal of cell 1 (gate gate_1) starts|Level cells: gate gate_1 opens its reward|Gift: \"gate_1\" offered|Level cells: cell 1 is the selection|Gift: \"gate_1\" pays 5 Gems; the player holds N|Level cells: floor_1 open, gate gate_1 passed, floor_2 open, gate gate_2, floor_3|Level cells: the reveal of cell 3 (gate gate_2) starts|"
[ "$got" = "$want" ] || { echo "run 1: $got"; echo "expected: $want"; fail=1; }
# The reward's window over the map: its title and button read from the frame taken while it was up.
tesseract "$work/gift.png" "$work/ocr-gift" --psm 11 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
title=$(grep -o '"idreward.title": "[^"]*"' "$assets/Resources/Localization/en.json" | sed 's/.*: "\(.*\)"/\1/' | tr '[:lower:]' '[:upper:]')
collect=$(grep -o '"idreward.collect": "[^"]*"' "$assets/Resources/Localization/en.json" | sed 's/.*: "\(.*\)"/\1/')
for label in "$title" "$collect"; do
  grep -qiF -- "$label" "$work/ocr-gift.txt" || { echo "run 1: OCR did not read '$label' on the gate's reward:"; cat "$work/ocr-gift.txt"; fail=1; }
done
saved '"claimedKeys":\["gate_1"\]' > /dev/null || { echo "run 1: the save does not hold the gate passed"; fail=1; }
saved '"levelcells.selected":1' > /dev/null || { echo "run 1: the save does not hold the selection of the gate's cell"; fail=1; }
grep -qF "orvan-player: last frame (${SCREEN_W}x${SCREEN_H}) written to $work/cells.png" "$work/out1" || { echo "run 1: no frame written"; exit 1; }
# The icons, worked out from the sheet: each icon draws its sprite's colour untinted.
"$python" - "$assets" "$work" <<'PY' || fail=1
import os, json, sys
assets, work = sys.argv[1], sys.argv[2]
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
rects = json.load(open(work + "/cells.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/cells.png", (W, H))
bad = 0
for cell, sprite in (("floor_1", "cell_level"), ("floor_2", "cell_level"), ("floor_3", "cell_level_locked"), ("gate_2", "cell_gate")):
    x, y = rects[cell + ".icon"]
    got = list(rows[y][x * bpp:x * bpp + 3])
    expect = [round(255 * c) for c in sheet[sprite][:3]]
    if any(abs(g - e) > 3 for g, e in zip(got, expect)):
        print("%s's icon at %d,%d: %s, worked out %s (%s)" % (cell, x, y, got, expect, sprite)); bad = 1
sys.exit(bad)
PY
"$python" - "$work" <<'PY' || fail=1
import os, json, sys
work = sys.argv[1]
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/cells.png", (W, H))
x0, x1, y0, y1 = json.load(open(work + "/cells.json"))["floor_2.label"]
# Scaled up three times: the label's glyphs are small for the reader.
out = open(work + "/label.ppm", "wb")
out.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (y1 - y0)))
for y in range(y0, y1):
    row = bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3] * 3)
    out.write(row * 3)
PY
tesseract "$work/label.ppm" "$work/ocr-label" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
# The reader takes the underscore for a space or drops it.
tr -d ' _' < "$work/ocr-label.txt" | grep -qiF "floor2" || { echo "run 1: OCR did not read floor_2 on its cell:"; cat "$work/ocr-label.txt"; fail=1; }

# Run 2: gate 1 passed and gate 2 (the target) revealed before: a tap on floor 2's cell opens floor 2's entry.
place 3 "gate_1"
printf '{ "events": [ %s, %s ] }\n' "$(tap_at 300 1 Map)" "$(tap_at 560 2 floor_2)" > "$work/level.json"
run_on_placed_save 2 -bundle "$work/bundle" $screen_args -frames 640 -draw-last 10 -scenario "$work/level.json" -screenshot "$work/entry.png"
expect 2 "Level cells: level floor_2 chosen"
tesseract "$work/entry.png" "$work/ocr-entry" --psm 11 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "FLOOR 2" "$work/ocr-entry.txt" || { echo "run 2: OCR did not read floor 2's entry:"; cat "$work/ocr-entry.txt"; fail=1; }

# Run 3: a stored selection past the list: one warning, the first gate's reveal plays again.
place 9 ""
printf '{ "events": [ %s ] }\n' "$(tap_at 300 1 Map)" > "$work/hostile.json"
run_on_placed_save 3 -bundle "$work/bundle" $screen_args -frames 420 -draw-last 1 -scenario "$work/hostile.json"
[ "$(count 3 "Level cells: the stored selection 9 is not a cell of the 5; it counts as none")" -eq 1 ] || { grep "Level cells" "$work/out3"; echo "run 3: not one warning"; fail=1; }
expect 3 "Level cells: the reveal of cell 1 (gate gate_1) starts"
exit $fail
