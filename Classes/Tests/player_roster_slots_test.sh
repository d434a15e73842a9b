#!/bin/sh
# The roster's cells through the real program in their three looks, on the sample assets with the
# wisp flagged as listed too and a placed save holding a recruited wolf (level 1) and a wisp card
# with shards only: the strip shows the wolf owned, the wisp as a prototype and one empty slot.
#   - the log names the slots and their looks;
#   - the wolf's portrait is its sheet colour in full; the wisp's and the empty slot's are their
#     sheet colours through the locked tint (140, 160, 185, 150) / 255 and the grey material's
#     colour, over the cell's face beside the portrait (read from the frame);
#   - tesseract reads the two names;
#   - a tap on the empty slot shows nothing, a tap on the wisp shows it.
#   player_roster_slots_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
need_data_builder
need_cipher
need_tesseract
fresh_home
fail=0
. "$(dirname "$0")/checker_python.sh"
rm -rf "$work/assets" && cp -r "$assets" "$work/assets" || exit 2
"$python" - "$work/assets/Resources/Config/GameConfig9.json" <<'PY' || exit 2
import sys
path = sys.argv[1]
text = open(path).read()
old = '{"name": "wisp", "flag": false}'
assert old in text
open(path, "w").write(text.replace(old, '{"name": "wisp", "flag": true}'))
PY
build_work_assets
make_save_folder
printf '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500,"Gems":50},
"upgradeCards":{"cards":[{"key":"wolf","level":1,"points":0,"seen":true},{"key":"wisp","level":0,"points":2,"seen":false}],"selectedIndex":-1},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
# The cells' points (half pixels, y from the top): each cell is 300 canvas units wide from the strip's
# left edge, on a canvas scaled by the frame's height over the reference height (2208).
"$python" - "$work/assets" "$work" <<'PY' || exit 1
import json, os, sys
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
load = lambda name: json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
w9 = child(load("Window9"), "Panel")
strip = inside(inside(anchors(w9), anchors(child(w9, "Content"))), anchors(child(load("Content64"), "Cells")))
cell = load("Heroes/CharacterSelectCell")
icon = anchors(child(cell, "Icon"))
name = anchors(child(cell, "Name"))
width = 300 * H / 2208.0
x0, y0, y1 = strip[0][0] * W, strip[0][1] * H, strip[1][1] * H
at = lambda i, fx, fy: [x0 + (i + fx) * width, y0 + fy * (y1 - y0)]
points = {"cells": [[at(i, 0.5, 0.5)[0] / 2, H / 2 - at(i, 0.5, 0.5)[1] / 2] for i in range(3)],
          "portraits": [at(i, (icon[0][0] + icon[1][0]) / 2, (icon[0][1] + icon[1][1]) / 2) for i in range(3)],
          "faces": [at(i, (icon[0][0] + icon[1][0]) / 2, icon[0][1] * 0.6) for i in range(3)],
          "names": [[at(i, name[0][0], name[0][1]), at(i, name[1][0], name[1][1])] for i in range(2)]}
json.dump(points, open(work + "/points.json", "w"))
print(" ".join("%.2f %.2f" % tuple(p) for p in points["cells"]))
PY
read ex ey px py qx qy <<EOF2
$("$python" -c 'import json, sys; p = json.load(open(sys.argv[1]))["cells"]; print(p[2][0], p[2][1], p[1][0], p[1][1], p[0][0], p[0][1])' "$work/points.json")
EOF2
tap() { printf '{ "frame": %d, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": %d, "do": "touchEnded", "id": 1, "x": %s, "y": %s }' "$1" "$2" "$3" $(($1 + 2)) "$2" "$3"; }
printf '{ "events": [ { "frame": 200, "do": "screenshot", "file": "%s" }, %s, %s ] }\n' "$work/slots.png" "$(tap 260 "$ex" "$ey")" "$(tap 330 "$px" "$py")" > "$work/taps.json"
run_on_placed_save 1 -bundle "$work/bundle" $screen_args -frames 420 -draw-last 10 -scenario "$work/taps.json" -console "later 60 heroes roster" \
  -console "later 300 menu state"
got=$(grep -o '^Roster slots: .*\|^Roster: shows .*\|^Menus: top .*' "$work/out1" | tr '\n' '|')
# The taps (the empty slot first) come before the first state line: only the wisp's shows anything.
want="Roster slots: wolf owned, wisp prototype, empty|Roster: shows wisp|Menus: top 9 content 64 busy false|"
[ "$got" = "$want" ] || { echo "the roster's lines: $got"; echo "expected:           $want"; fail=1; }
"$python" - "$work/assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import json, os, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/slots.png", (W, H))
at = json.load(open(work + "/points.json"))
pixel = lambda p: list(rows[H - 1 - int(p[1])][int(p[0]) * bpp:int(p[0]) * bpp + 3])
sprites = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/CharacterIcons.sheet.json"))["sprites"]}
grey = json.load(open(assets + "/Resources/Materials/UiDisabled.material"))["properties"]["_Color"]
locked = [140 / 255.0, 160 / 255.0, 185 / 255.0, 150 / 255.0]
bad = []
for i, (sprite, owned) in enumerate((("companion_wolf", True), ("companion_wisp", False), ("slot_empty", False))):
    c = sprites[sprite]
    face = pixel(at["faces"][i])
    if owned:
        want = [255 * c[k] for k in range(3)]
    else:
        a = locked[3] * c[3] * grey[3]
        want = [a * 255 * c[k] * locked[k] * grey[k] + (1 - a) * face[k] for k in range(3)]
    got = pixel(at["portraits"][i])
    print("slot %d (%s): portrait %s, worked out %s over the face %s" % (i + 1, sprite, got, [round(v) for v in want], face))
    if max(abs(g - e) for g, e in zip(got, want)) > 3:
        bad.append("slot %d: the portrait shows %s, not %s" % (i + 1, got, [round(v) for v in want]))
for n, ((a, b)) in enumerate(at["names"]):
    x0, x1, y0, y1 = int(a[0]), int(b[0]), H - int(b[1]), H - int(a[1])
    with open(work + "/name%d.ppm" % n, "wb") as out:
        out.write(b"P6 %d %d 255\n" % (2 * (x1 - x0), 2 * (y1 - y0)))
        for y in range(y0, y1):
            out.write(bytes(v for x in range(x0, x1) for v in rows[y][x * bpp:x * bpp + 3] * 2) * 2)
for f in bad:
    print(f)
sys.exit(1 if bad else 0)
PY
for n in 0 1; do
  tesseract "$work/name$n.ppm" "$work/name$n" --psm 7 > /dev/null 2>&1
done
read0=$(tr -d '\n ' < "$work/name0.txt"); read1=$(tr -d '\n ' < "$work/name1.txt")
[ "$read0" = "WOLF" ] && [ "$read1" = "WISP" ] || { echo "OCR of the names: '$read0' and '$read1', expected WOLF and WISP"; fail=1; }
exit $fail
