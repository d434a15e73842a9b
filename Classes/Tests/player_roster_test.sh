#!/bin/sh
# The roster (content 64 in window 9) through the real program, on placed saves.
# The balance lists the wolf (the wisp is not flagged); "heroes roster" opens the
# screen. A wolf card at level 0 with 3 shards: its cell shows "3 / 5" (level 1
# needs 5 shards by the balance's default table); a tap on the cell (its point
# from the prefabs' anchors) shows it in detail without selecting it, and
# tesseract reads "WOLF" in the details and, in the first perk row (from the Perks
# anchors and the menu's five equal rows), "Attacks 10.0% faster"; the details' picture
# shows the wolf's own model (its colour, not that of the ranger, the hero of the same
# number), lit by the menu's light. A wolf recruited at level 1 and not yet
# seen: the cell carries the new marker; a tap selects it (event 105) and marks it
# seen, and the stored save then holds the selection and the seen flag; the clear
# button takes the selection back (stored as -1) and leaves the wolf on screen. The
# details' five stars: none lit for the card with shards only, the first lit for the
# recruited one; a lit star is the sheet's star colour, a greyed one that colour under
# the disabled tint (200, 200, 200, 230) and the disabled material's colour, over the
# panel beside the row.
#   player_roster_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
frames_case
make_save_folder
place_save() {
printf '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500,"Gems":50},
"upgradeCards":{"cards":[{"key":"wolf","level":%s,"points":%s,"seen":false}],"selectedIndex":-1},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' "$1" "$2" | put_save
}

# Window points (half the pixels, y from the top) of the first cell and the clear
# button, and the pixel rectangle of the details' name label.
"$python" - "$assets" "$work" <<'PY' || fail=1
import os
import json, sys
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
w9 = child(load("Window9"), "Panel")
area = inside(anchors(w9), anchors(child(w9, "Content")))
c64 = load("Content64")
(cmin, cmax) = inside(area, anchors(child(c64, "Cells")))
# Cells are 500 reference units wide from the strip's left edge, on a canvas scaled
# by the frame's height over the reference height (2208).
cell_px = 500 * H / 2208.0
cx = cmin[0] * W + cell_px / 2
cy = (1 - (cmin[1] + cmax[1]) / 2) * H
(kmin, kmax) = inside(area, anchors(child(c64, "Clear")))
details = inside(area, anchors(child(c64, "Details")))
(nmin, nmax) = inside(details, anchors(child(child(c64, "Details"), "Name")))
# The first level perk's text: row 1 of the five equal rows the menu lays over Perks
# (row 0 is the description), the row's Text inside it.
perks = inside(details, anchors(child(child(c64, "Details"), "Perks")))
row = inside(perks, ((0, 1 - 0.2 * 2), (1, 1 - 0.2 * 1)))
perk_row = child(child(child(c64, "Details"), "Perks"), "Perk")
(tmin, tmax) = inside(row, anchors(child(perk_row, "Text")))
(vmin, vmax) = inside(details, anchors(child(child(c64, "Details"), "Preview")))
(lmin, lmax) = inside(details, anchors(child(child(c64, "Details"), "Level")))
with open(work + "/points", "w") as out:
    out.write("%.2f %.2f\n" % (cx / 2, cy / 2))
    out.write("%.2f %.2f\n" % ((kmin[0] + kmax[0]) / 2 * W / 2, (1 - (kmin[1] + kmax[1]) / 2) * H / 2))
    out.write("%d %d %d %d\n" % (nmin[0] * W, (1 - nmax[1]) * H, nmax[0] * W, (1 - nmin[1]) * H))
    out.write("%d %d %d %d\n" % (tmin[0] * W, (1 - tmax[1]) * H, tmax[0] * W, (1 - tmin[1]) * H))
    out.write("%d %d %d %d\n" % (round(vmin[0] * W), round((1 - vmax[1]) * H), round(vmax[0] * W), round((1 - vmin[1]) * H)))
    out.write("%d %d %d %d\n" % (lmin[0] * W, (1 - lmax[1]) * H, lmax[0] * W, (1 - lmin[1]) * H))
PY
{ read cx cy; read kx ky; read x0 y0 x1 y1; read px0 py0 px1 py1; read vx0 vy0 vx1 vy1; read lx0 ly0 lx1 ly1; } < "$work/points"
# Every star's centre in pixels, and a point of the bare panel just right of the row.
"$python" - "$assets" "$work" <<'PY' || fail=1
import os
import json, sys
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w9 = child(json.load(open(assets + "/Resources/Menus/Window9.prefab.json")), "Panel")
c64 = json.load(open(assets + "/Resources/Menus/Content64.prefab.json"))
details = inside(inside(anchors(w9), anchors(child(w9, "Content"))), anchors(child(c64, "Details")))
stars = child(child(c64, "Details"), "Stars")
row = inside(details, anchors(stars))
centres = []
for star in stars["children"]:
    (a, b) = inside(row, anchors(star))
    centres.append([(a[0] + b[0]) / 2 * W, (1 - (a[1] + b[1]) / 2) * H])
bare = [row[1][0] * W + 6, centres[0][1]]
json.dump({"stars": centres, "bare": bare}, open(work + "/stars.json", "w"))
PY
# check_stars PNG LIT: the row as ShowIconStates draws LIT of the five stars (opaque).
check_stars() {
  "$python" - "$assets" "$work" "$1" "$2" <<'PY'
import os
import json, sys
import pngframe
assets, work, png, lit = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(png, (W, H))
at = json.load(open(work + "/stars.json"))
star = next(x for x in json.load(open(assets + "/Resources/Sheets/Items.sheet.json"))["sprites"] if x["name"] == "star")["colour"][:3]
tint = json.load(open(assets + "/Resources/Materials/UiDisabled.material"))["properties"]["_Color"][:3]
pixel = lambda p: list(rows[int(p[1])][int(p[0]) * bpp:int(p[0]) * bpp + 3])
panel = pixel(at["bare"])
bright = [255 * star[k] for k in range(3)]
alpha = 230 / 255.0
greyed = [alpha * 255 * star[k] * 200 / 255.0 * tint[k] + (1 - alpha) * panel[k] for k in range(3)]
bad = 0
for i, p in enumerate(at["stars"]):
    want = bright if i < lit else greyed
    got = pixel(p)
    if max(abs(g - e) for g, e in zip(got, want)) > 3:
        print("star %d at (%d, %d): %s, worked out %s (%s; panel %s)" % (i + 1, p[0], p[1], got, [round(v) for v in want], "lit" if i < lit else "greyed", panel))
        bad = 1
sys.exit(bad)
PY
}
tap() { printf '{ "frame": %d, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": %d, "do": "touchEnded", "id": 1, "x": %s, "y": %s }' "$1" "$2" "$3" $(($1 + 2)) "$2" "$3"; }

# A wolf with shards only: shown by the tap, not selected.
place_save 0 3
printf '{ "events": [ %s ] }\n' "$(tap 300 "$cx" "$cy")" > "$work/show.json"
run_on_placed_save 1 -bundle "$work/bundle" $screen_args -frames 520 -draw-last 10 -scenario "$work/show.json" -console "later 60 heroes roster" \
  -console "later 200 menu state" -console "later 380 menu state" -screenshot "$work/shown.png"
got=$(grep -o 'Menus: top .*\|Roster: .*\|Roster details: .*' "$work/out1" | tr '\n' '|')
want="Roster: wolf [3 / 5]|Menus: top 9 content 64 busy false|Roster: shows wolf|Roster: wolf (shown) [3 / 5]|Roster details: the preview shows wolf (view kind 2, model Characters/wolf)|\
Roster details: WOLF level 0 progress 3 / 5|Menus: top 9 content 64 busy false|"
[ "$got" = "$want" ] || { echo "the shards run: $got"; echo "expected:       $want"; fail=1; }
"$python" - "$work" "$(dirname "$0")" "$x0" "$y0" "$x1" "$y1" "$px0" "$py0" "$px1" "$py1" "$vx0" "$vy0" "$vx1" "$vy1" "$assets" "$lx0" "$ly0" "$lx1" "$ly1" <<'PY' || fail=1
import json, math
import os
import sys
sys.path.insert(0, sys.argv[2])
import pngframe
w, h, bpp, rows = pngframe.read_rows(sys.argv[1] + "/shown.png", (int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])))
for name, at in (("name", 3), ("perk", 7), ("level", 16)):
    x0, y0, x1, y1 = (int(v) for v in sys.argv[at:at + 4])
    with open(sys.argv[1] + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
# The details' picture: the wolf's own model (its material's colour), not the model of the
# hero that shares its number 2 (the ranger's colour); its tops lit by the menu's light,
# 0.4 + 0.6 N.L with L the diagonal (1, 1, 1) turned by (14.8, 233.5, 0) degrees.
def colour(name):
    return json.load(open(sys.argv[15] + "/Resources/Materials/" + name + ".material"))["properties"]["_Color"][:3]
wolf, ranger = colour("Wolf"), colour("Ranger")
ax, ay = math.radians(14.8), math.radians(233.5)
lx, ly, lz = 1.0, math.cos(ax) - math.sin(ax), math.sin(ax) + math.cos(ax)
lx, lz = lx * math.cos(ay) + lz * math.sin(ay), -lx * math.sin(ay) + lz * math.cos(ay)
top = 0.4 + 0.6 * ly / math.sqrt(lx * lx + ly * ly + lz * lz)
def factor(p, c):
    f = [p[k] / (255 * c[k]) for k in range(3)]
    return f[0] if max(f) - min(f) < 0.03 and f[0] > 0.3 else None
vx0, vy0, vx1, vy1 = (int(v) for v in sys.argv[11:15])
of_wolf, of_ranger, tops = 0, 0, 0
for y in range(vy0 + 1, vy1 - 1):
    for x in range(vx0 + 1, vx1 - 1):
        p = rows[y][x * bpp:x * bpp + 3]
        f = factor(p, wolf)
        if f is not None:
            of_wolf += 1
            tops += abs(f - top) < 0.02
        of_ranger += factor(p, ranger) is not None
print("the details' picture (%d, %d)-(%d, %d): %d pixels of the wolf's colour (%d lit as its tops, %.3f), %d of the ranger's" %
      (vx0, vy0, vx1, vy1, of_wolf, tops, top, of_ranger))
if of_wolf < 300 or tops < 20 or of_ranger > 5:
    print("the details' picture does not show the wolf's own model lit by the menu's light"); sys.exit(1)
PY
tesseract "$work/name.ppm" "$work/ocr" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "WOLF" "$work/ocr.txt" || { echo "OCR of the details' name:"; cat "$work/ocr.txt"; fail=1; }
# The wolf's first level perk (Companions.tsv: Speed=0.1) as an entry: one decimal, no level extra.
# The row wraps at the default width: read it as a block and join its lines.
tesseract "$work/perk.ppm" "$work/ocr_perk" --psm 6 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
tr -s '\n ' '  ' < "$work/ocr_perk.txt" | grep -qF "Attacks 10.0% faster" || { echo "OCR of the details' first perk:"; cat "$work/ocr_perk.txt"; fail=1; }
# The level label: the card's level (0 for shards only) in the label's text, wrapped in two lines.
tesseract "$work/level.ppm" "$work/ocr_level" --psm 6 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
tr -s '\n ' '  ' < "$work/ocr_level.txt" | grep -qF "Level 0" || { echo "OCR of the details' level:"; cat "$work/ocr_level.txt"; fail=1; }
decrypt | grep -qF '"selectedIndex":-1' || { echo "a tap on a card with shards only changed the selection"; fail=1; }
check_stars "$work/shown.png" 0 || { echo "run 1: the stars of a card with shards only"; fail=1; }

# A recruited wolf not yet seen: the tap selects it and marks it seen.
place_save 1 0
printf '{ "events": [ %s ] }\n' "$(tap 300 "$cx" "$cy")" > "$work/select.json"
run_on_placed_save 2 -bundle "$work/bundle" $screen_args -frames 520 -draw-last 10 -scenario "$work/select.json" -console "later 60 heroes roster" -console "later 380 menu state" \
  -screenshot "$work/selected.png"
check_stars "$work/selected.png" 1 || { echo "run 2: the stars of a card at level 1"; fail=1; }
got=$(grep -o 'Menus: top .*\|Roster: .*' "$work/out2" | tr '\n' '|')
want="Roster: wolf (new)|Roster: shows wolf|Roster: wolf (selected) (shown) (new)|Roster: wolf (selected) (shown)|Menus: top 9 content 64 busy false|"
[ "$got" = "$want" ] || { echo "the select run: $got"; echo "expected:       $want"; fail=1; }
stored=$(decrypt | grep -o '"upgradeCards":{[^}]*}[^}]*}')
case "$stored" in
  *'"seen":true'*'"selectedIndex":0'*) ;;
  *) echo "the stored roster after the tap: $stored"; fail=1 ;;
esac

# Selected and seen: the clear button takes the selection back; the wolf stays shown.
place_save 1 0
printf '{ "events": [ %s, %s ] }\n' "$(tap 300 "$cx" "$cy")" "$(tap 360 "$kx" "$ky")" > "$work/clear.json"
run_on_placed_save 3 -bundle "$work/bundle" $screen_args -batchmode -frames 480 -scenario "$work/clear.json" -console "later 60 heroes roster"
got=$(grep -o 'Roster: .*' "$work/out3" | tail -n 2 | tr '\n' '|')
want="Roster: selection cleared|Roster: wolf (shown)|"
[ "$got" = "$want" ] || { echo "the clear run: $got"; echo "expected:      $want"; fail=1; }
decrypt | grep -qF '"selectedIndex":-1' || { echo "the stored selection after clearing:"; decrypt | grep -o '"selectedIndex":[-0-9]*'; fail=1; }
exit $fail
