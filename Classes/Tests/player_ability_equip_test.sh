#!/bin/sh
# Content 16 through the real program, on a placed save: a knight holding the whirl
# and the cleave, the cleave in use. In window 1 ("heroes slots") a first tap on the
# whirl's cell (the second) toggles it, a second one offers it in window 10: the title reads
# "WHIRL" (tesseract), its body the whirl's description with the knight's values (an
# amulet's skill power times the tuning's spin factor, in the tuning's number of hits;
# tesseract) and the popup's pointer stands under the tapped cell (its
# colour at the cell's centre column, the bare panel's at the pointer's authored
# place, both worked out from the prefabs' anchors). A tap on the window's button equips
# the whirl in the cleave's place (event 33), window 1 is on top again and the
# stored save's abilities are the whirl's.
#   player_ability_equip_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
run() { n=$1; shift; run_checked "$n" -bundle "$work/bundle" $screen_args "$@"; }
run 1 -batchmode -frames 30
find_save_folder
place_save() {
printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500,"Gems":50,"Souls":100},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":1,"level":1},{"slot":2,"level":1}],"abilityIds":[1],
"items":{"stacks":[]},"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":{"itemId":"amulet_moon","count":1,"itemLevel":1,"equipped":true}}]}]}' | put_save
}
place_save

# The whirl's cell, window 10's button and title, and the pointer's pixels.
"$python" - "$assets" "$work" <<'PY' || exit 1
import json, os, sys
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
def centre(r):
    return (r[0][0] + r[1][0]) / 2, (r[0][1] + r[1][1]) / 2
slots = child(load("Window1"), "Panel")
cells = inside(anchors(slots), anchors(child(slots, "Cells")))
# Cell 1 (the whirl, after the cleave) as the window places it: the second sixth of the column from the top.
cell = centre(inside(cells, ([0, 1 - 2 / 6 + 0.005], [1, 1 - 1 / 6 - 0.005])))
panel = child(load("Window10"), "Panel")
area = anchors(panel)
button = centre(inside(area, anchors(child(panel, "Button"))))
(tmin, tmax) = inside(area, anchors(child(panel, "Header")))
(dmin, dmax) = inside(area, anchors(child(panel, "Body")))
pointer = inside(inside(area, anchors(child(panel, "Content"))), anchors(child(load("Content16"), "Pointer")))
px, py = centre(pointer)
with open(work + "/points", "w") as out:
    # Window points are half the pixels; y runs down.
    out.write("%.2f %.2f %.2f %.2f\n" % (cell[0] * W / 2, (1 - cell[1]) * H / 2, button[0] * W / 2, (1 - button[1]) * H / 2))
    out.write("%d %d %d %d\n" % (tmin[0] * W, (1 - tmax[1]) * H, tmax[0] * W, (1 - tmin[1]) * H))
    out.write("%d %d %d %d\n" % (dmin[0] * W, (1 - dmax[1]) * H, dmax[0] * W, (1 - dmin[1]) * H))
    # A bare stretch of the panel on the pointer's row, near its left edge.
    out.write("%d %d %d %d\n" % (cell[0] * W, px * W, (1 - py) * H, (area[0][0] + 0.03 * (area[1][0] - area[0][0])) * W))
PY
{ read cx cy bx by; read tx0 ty0 tx1 ty1; read dx0 dy0 dx1 dy1; read pcx pax ppy pbx; } < "$work/points"
opened="Ability slots: CLEAVE, -, -; cells CLEAVE 1, WHIRL 1, TOTEM 1; toggled 0|Ability slots: details CLEAVE, Level 1/10, upgrade 25 affordable"
cat > "$work/offer.json" <<JSON
{ "events": [
  { "after": "Ability slots: CLEAVE, -, -", "frame": 20, "do": "touchBegan", "id": 1, "x": $cx, "y": $cy },
  { "after": "Ability slots: CLEAVE, -, -", "frame": 22, "do": "touchEnded", "id": 1, "x": $cx, "y": $cy },
  { "after": "Ability slots: details WHIRL", "frame": 20, "do": "touchBegan", "id": 1, "x": $cx, "y": $cy },
  { "after": "Ability slots: details WHIRL", "frame": 22, "do": "touchEnded", "id": 1, "x": $cx, "y": $cy },
  { "after": "Ability equip: offers", "frame": 90, "do": "terminate" } ] }
JSON
run 2 -frames 900 -draw-last 10 -scenario "$work/offer.json" -console "later 60 heroes slots" -screenshot "$work/offer.png"
got=$(grep -o 'Ability slots: .*\|Ability equip: .*' "$work/out2" | tr '\n' '|')
want="$opened|Ability slots: details WHIRL, Level 1/10, upgrade 25 affordable|Ability slots: WHIRL offered|Ability equip: offers WHIRL|"
[ "$got" = "$want" ] || { echo "the offer run: $got"; echo "expected:      $want"; fail=1; }
"$python" - "$work" "$assets" "$tx0" "$ty0" "$tx1" "$ty1" "$pcx" "$pax" "$ppy" "$pbx" "$dx0" "$dy0" "$dx1" "$dy1" <<'PY' || fail=1
import json, os, sys
import pngframe
from prefabanchors import child
work, assets = sys.argv[1], sys.argv[2]
x0, y0, x1, y1, cell_x, authored_x, y, bare_x = (int(v) for v in sys.argv[3:11])
w, h, bpp, rows = pngframe.read_rows(work + "/offer.png", (int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])))
with open(work + "/title.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for yy in range(y0, y1):
        out.write(bytes(v for x in range(x0, x1) for v in rows[yy][x * bpp:x * bpp + 3]))
b0, c0, b1, c1 = (int(v) for v in sys.argv[11:15])
with open(work + "/body.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (b1 - b0, c1 - c0))
    for yy in range(c0, c1):
        out.write(bytes(v for x in range(b0, b1) for v in rows[yy][x * bpp:x * bpp + 3]))
def colour(node):
    c = next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
    return tuple(round(c[k] * 255) for k in "rgb")
pointer = colour(child(json.load(open(assets + "/Resources/Menus/Content16.prefab.json")), "Pointer"))
# The panel's face is its tint over its sprite: read where nothing else lies on that row.
panel = tuple(rows[y][bare_x * bpp:bare_x * bpp + 3])
bad = [] if any(abs(a - b) > 40 for a, b in zip(panel, pointer)) else ["the bare panel at (%d, %d) looks like the pointer: %s" % (bare_x, y, panel)]
for x, want, what in ((cell_x, pointer, "the pointer under the cell"), (authored_x, panel, "the panel where the pointer was authored")):
    got = tuple(rows[y][x * bpp:x * bpp + 3])
    if any(abs(a - b) > 2 for a, b in zip(got, want)):
        bad.append("%s at (%d, %d): %s, expected %s" % (what, x, y, got, want))
if bad:
    sys.exit("\n".join(bad))
PY
tesseract "$work/title.ppm" "$work/title" --psm 7 > /dev/null 2>&1
grep -qF "WHIRL" "$work/title.txt" || { echo "OCR of the popup's title:"; cat "$work/title.txt"; fail=1; }
# The amulet's skill power at level 1 by the item rule, floor((1.15^1 - 1) / 0.15 x 10) = 10,
# times the spin's factor, in its number of hits: both from the tuning sections.
body=$("$python" - "$assets" <<'PY'
import json, sys
combat = json.load(open(sys.argv[1] + "/Resources/Config/ConfigSkillsData.asset.json"))["fields"]["section01"]
print("Spins and strikes all around: %d damage in %d hits" % (round(10 * combat["value3"]), combat["value4"]))
PY
)
tesseract "$work/body.ppm" "$work/body" --psm 6 > /dev/null 2>&1
[ "$(tr '\n' ' ' < "$work/body.txt" | tr -s ' ' | sed 's/ $//')" = "$body" ] || { echo "OCR of the popup's body, not '$body':"; cat "$work/body.txt"; fail=1; }

# The window's button equips the whirl in the cleave's place and closes window 10.
cat > "$work/equip.json" <<JSON
{ "events": [
  { "after": "Ability slots: CLEAVE, -, -", "frame": 20, "do": "touchBegan", "id": 1, "x": $cx, "y": $cy },
  { "after": "Ability slots: CLEAVE, -, -", "frame": 22, "do": "touchEnded", "id": 1, "x": $cx, "y": $cy },
  { "after": "Ability slots: details WHIRL", "frame": 20, "do": "touchBegan", "id": 1, "x": $cx, "y": $cy },
  { "after": "Ability slots: details WHIRL", "frame": 22, "do": "touchEnded", "id": 1, "x": $cx, "y": $cy },
  { "after": "Ability equip: offers", "frame": 90, "do": "touchBegan", "id": 1, "x": $bx, "y": $by },
  { "after": "Ability equip: offers", "frame": 92, "do": "touchEnded", "id": 1, "x": $bx, "y": $by } ] }
JSON
place_save
run 3 -batchmode -frames 900 -scenario "$work/equip.json" -console "later 60 heroes slots" -console "later 800 menu state"
got=$(grep -o 'Ability slots: .*\|Ability equip: .*\|Menus: top .*' "$work/out3" | tr '\n' '|')
want="$opened|Ability slots: details WHIRL, Level 1/10, upgrade 25 affordable|Ability slots: WHIRL offered|Ability equip: offers WHIRL|\
Ability equip: WHIRL in place of CLEAVE|Ability slots: WHIRL, -, -; cells CLEAVE 1, WHIRL 1, TOTEM 1; toggled 1|Menus: top 1 content 0 busy false|"
[ "$got" = "$want" ] || { echo "the equip run: $got"; echo "expected:      $want"; fail=1; }
openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$folder/PlayerSave.json" 2>/dev/null | grep -qF '"abilityIds":[2]' ||
  { echo "the stored abilities after the equip:"; openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$folder/PlayerSave.json" | grep -o '"abilityIds":[^]]*]'; fail=1; }
exit $fail
