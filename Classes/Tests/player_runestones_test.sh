#!/bin/sh
# The runestones through the real program, on a placed save that owns the ember
# (level 1, not yet switched on) and the gale (on, with the experience level 2
# needs). "heroes open" shows the hero screen in window 9; a tap on its upgrades
# button (its point from the prefabs' anchors) pushes the collection (content 44):
# one row per ability group in the catalogue's order, the runestones the player
# lacks in the locked look. A tap on the ember's cell opens its screen (content 18
# in window 27) and marks it seen; tesseract reads "EMBER" there, and the effect line
# the ember's perk describes as an entry of the effect table: the damage perk's text
# with its value (the perk table's maximum, 0.15) as a percentage with one decimal and
# no level extra (a stone's level adds nothing to its perk), "Deals 15.0% more damage". The unlock
# button switches it on (event 81), the screen shows level 1 with its button off,
# and the stored save holds it on and seen. On the gale's screen the level-up
# button raises it to level 2 (event 83), and the collection behind shows it.
#   player_runestones_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
frames_case
make_save_folder
place_save() {
printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500,"Gems":50},
"runestones":{"owned":[{"id":"Ember","level":1,"experience":0,"enabled":false,"seen":false},{"id":"Gale","level":1,"experience":2,"enabled":true,"seen":true}],
"extraIds":[],"sockets":[]},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
}

# Window points (half the pixels, y from the top): the hero screen's upgrades
# button, the cells of the first two rows' first runestones, content 18's action
# button; and the pixel rectangle of content 18's title.
"$python" - "$assets" "$work" <<'PY' || fail=1
import os
import json, sys
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
def point(rect):
    (rmin, rmax) = rect
    return "%.2f %.2f" % ((rmin[0] + rmax[0]) / 2 * W / 2, (1 - (rmin[1] + rmax[1]) / 2) * H / 2)
w9, w27 = child(load("Window9"), "Panel"), child(load("Window27"), "Panel")
area9 = inside(anchors(w9), anchors(child(w9, "Content")))
area27 = inside(anchors(w27), anchors(child(w27, "Content")))
c23, c44, c18, row = load("Content23"), load("Content44"), load("Content18"), load("Heroes/RunestoneRow")
upgrades = inside(inside(area9, anchors(child(c23, "Buttons"))), anchors(child(child(c23, "Buttons"), "Upgrades")))
(gmin, gmax) = inside(area9, anchors(child(c44, "Grid")))
# Rows hang from the grid's top, 300 reference units each, on a canvas scaled by the
# frame's height over the reference height (2208); a row's cells take four columns.
row_h = 300 * H / 2208.0 / H
def cell(r, column):
    top = gmax[1] - r * row_h
    rrect = ([gmin[0], top - row_h], [gmax[0], top])
    cells = inside(rrect, anchors(child(row, "Cells")))
    return inside(cells, ([column / 4.0, 0], [(column + 1) / 4.0, 1]))
action = inside(area27, anchors(child(c18, "Action")))
(tmin, tmax) = inside(area27, anchors(child(c18, "Title")))
(emin, emax) = inside(area27, anchors(child(c18, "Effect")))
with open(work + "/points", "w") as out:
    for rect in (upgrades, cell(0, 1), cell(1, 1), action):
        out.write(point(rect) + "\n")
    out.write("%d %d %d %d\n" % (tmin[0] * W, (1 - tmax[1]) * H, tmax[0] * W, (1 - tmin[1]) * H))
    out.write("%d %d %d %d\n" % (emin[0] * W, (1 - emax[1]) * H, emax[0] * W, (1 - emin[1]) * H))
PY
{ read ux uy; read ex ey; read gx gy; read ax ay; read x0 y0 x1 y1; read fx0 fy0 fx1 fy1; } < "$work/points"
tap() { printf '{ "frame": %d, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": %d, "do": "touchEnded", "id": 1, "x": %s, "y": %s }' "$1" "$2" "$3" $(($1 + 2)) "$2" "$3"; }

# The ember: the collection, its screen, the unlock.
place_save
printf '{ "events": [ %s, %s, %s ] }\n' "$(tap 300 "$ux" "$uy")" "$(tap 420 "$ex" "$ey")" "$(tap 560 "$ax" "$ay")" > "$work/ember.json"
run_on_placed_save 1 -bundle "$work/bundle" $screen_args -frames 760 -draw-last 10 -scenario "$work/ember.json" -console "later 60 heroes open" \
  -console "later 620 menu state" -screenshot "$work/ember.png"
got=$(grep -o 'Menus: top .*\|Runestones: .*\|Runestone screen: .*' "$work/out1" | tr '\n' '|')
want="Runestones: BLADE: Ember 1 Frost (locked) | BOW: Gale 1 | STAFF: Stone (locked)|\
Runestones: opens Ember|Runestone screen: Ember locked, button on|Runestone screen: unlock Ember|\
Runestone screen: Ember level 1 0 / 2, button off|Menus: top 27 content 18 busy false|"
[ "$got" = "$want" ] || { echo "the ember run: $got"; echo "expected:      $want"; fail=1; }
stored=$(decrypt | grep -o '{"id":"Ember"[^}]*}')
case "$stored" in
  *'"enabled":true'*'"seen":true'*) ;;
  *) echo "the stored ember after the unlock: $stored"; fail=1 ;;
esac
"$python" - "$work" "$(dirname "$0")" "$x0" "$y0" "$x1" "$y1" "$fx0" "$fy0" "$fx1" "$fy1" <<'PY' || fail=1
import os
import sys
sys.path.insert(0, sys.argv[2])
import pngframe
w, h, bpp, rows = pngframe.read_rows(sys.argv[1] + "/ember.png", (int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])))
for name, at in (("title", 3), ("effect", 7)):
    x0, y0, x1, y1 = (int(v) for v in sys.argv[at:at + 4])
    with open(sys.argv[1] + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
tesseract "$work/title.ppm" "$work/ocr" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "EMBER" "$work/ocr.txt" || { echo "OCR of the runestone screen's title:"; cat "$work/ocr.txt"; fail=1; }
tesseract "$work/effect.ppm" "$work/ocr_effect" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "Deals 15.0% more damage" "$work/ocr_effect.txt" || { echo "OCR of the runestone screen's effect line:"; cat "$work/ocr_effect.txt"; fail=1; }

# The gale: its level-up, and the collection behind redrawn on event 83.
place_save
printf '{ "events": [ %s, %s, %s ] }\n' "$(tap 300 "$ux" "$uy")" "$(tap 420 "$gx" "$gy")" "$(tap 560 "$ax" "$ay")" > "$work/gale.json"
run_on_placed_save 2 -bundle "$work/bundle" $screen_args -batchmode -frames 700 -scenario "$work/gale.json" -console "later 60 heroes open"
got=$(grep -o 'Runestones: .*\|Runestone screen: .*' "$work/out2" | tail -n 4 | tr '\n' '|')
want="Runestone screen: Gale level 1 2 / 2, button on|Runestone screen: level up Gale|Runestones: BLADE: Ember 1 Frost (locked) | BOW: Gale 2 | STAFF: Stone (locked)|\
Runestone screen: Gale level 2 0 / 4, button off|"
[ "$got" = "$want" ] || { echo "the gale run: $got"; echo "expected:     $want"; fail=1; }
decrypt | grep -qF '{"id":"Gale","level":2' || { echo "the stored gale after the level-up:"; decrypt | grep -o '{"id":"Gale"[^}]*}'; fail=1; }
exit $fail
