#!/bin/sh
# The floor map through taps and drags alone, on placed saves with floor 1 won:
# the main screen's map button opens window 19 at the map's bottom (floors 1 and
# 2 in view), a drag down the map shows floor 3; OCR reads the cells' floors,
# names and the price of the one for sale, and the cells' faces are the colours
# worked out from the data (floor 3's at the locked tint, floor 2's open mark at
# its map piece's anchor); with enough coins a tap on floor 3 buys it for
# exactly its price (the save holds the rest and the floor's key), a second tap
# opens its entry and play enters it; with too few coins the missing-resources
# popup (window 10 with content 4) names the coins missing and the save keeps
# every coin, and its button fills them and the floor is bought; the level button
# shows the player's level and experience (content 11 in window 20). Bought on
# the map, floor 3 plays its unlock there; bought behind the popup, the map shows
# it (its bar empty, the view on it) as it opens again. On a save with no floor
# won, the cells' markers and overlay as the frames show them, worked out from the
# cell's prefab: floor 1 (open) carries the first cell's and the default floor's
# markers, floor 2 (for sale, not the newest) the not-newest marker with its lock
# and price, and floor 3 (two beyond the open floor 1: too far) its face greyed
# with no overlay (no lock, no state line). On the Saturday the runs are set to, open floor 1 shows its bonus
# line of the weekday table and floor 2 none; an open floor's state icon is the sprite of a player who has reached
# a floor. A save holding a floor's reveal twice
# and one of a floor still locked shows the open one once, the view on it.
#   player_floor_map_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
need_data_builder
need_cipher
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr)"; exit 77; }
fresh_home
build_sample_bundle
fail=0

timeout 100 "$player" -batchmode -bundle "$work/bundle" $screen_args -frames 30 > "$work/out0" 2>&1
stored=$(find "$work/home" -name GameConfig.json | head -n 1)
[ -n "$stored" ] || { echo "no persistent folder under the home folder"; exit 1; }
folder=$(dirname "$stored")

# A save with floor 1 won (or the given floor index), the given coins (and gems), at the given player level
# (2: the one floor 3 asks).
place() {
  rm -f "$folder"/PlayerSave*.json
  "$python" - "$assets/Resources/Config/PlayerTemplate.json" "$work/placed.json" "$1" "${2:-}" "${3:-2}" "${4:-1}" <<'PY' || exit 2
import json, os, sys
from savecoins import set_coins
d = json.load(open(sys.argv[1]))
d["floorIndex"] = int(sys.argv[6])
d["level"] = int(sys.argv[5])
# The level cells' gates passed and their reveal seen: no gate reward opens over the map.
d["claimedKeys"] = ["gate_1", "gate_2"]
d.setdefault("storedInts", {})["levelcells.selected"] = 0
set_coins(d, int(sys.argv[3]))
# The reveals the save holds (a JSON list in $reveals), none by default.
d["pendingReveals"] = json.loads(os.environ.get("reveals") or "[]")
if sys.argv[4]:
    d["currencies"]["Gems"] = int(sys.argv[4])
json.dump(d, open(sys.argv[2], "w"))
PY
  openssl enc -aes-128-cbc -K "$key" -iv "$iv" -in "$work/placed.json" -out "$folder/PlayerSave.json" || exit 2
}
saved() { # the save's decrypted JSON in $work/save.json
  openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$folder/PlayerSave.json" -out "$work/save.json" || { echo "$1: the save does not decrypt"; fail=1; }
}

"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
def centre(r):
    return [(r[0][k] + r[1][k]) / 2 for k in range(2)]
def point(f):
    return "%.2f %.2f" % (f[0] * W / 2, (1 - f[1]) * H / 2)
entry_window = json.load(open(assets + "/Resources/Menus/Window28.prefab.json"))
panel = child(entry_window, "Panel")
root = inside(anchors(panel), anchors(child(panel, "Content")))
entry = json.load(open(assets + "/Resources/Menus/Content12.prefab.json"))
lines = {"Map": point(centre(inside(root, anchors(child(entry, "Map"))))), "Play": point(centre(inside(root, anchors(child(entry, "Play")))))}
floor_map = json.load(open(assets + "/Resources/Menus/Window19.prefab.json"))
mpanel = child(floor_map, "Panel")
lines["Level"] = point(centre(inside(anchors(mpanel), anchors(child(mpanel, "Level")))))
# The rows stand in the sections of a map taller than its viewport. The view runs
# from the map's bottom at the viewport's (v = 0) to its top at the viewport's
# (v = the map's height less one viewport); the map is drawn v viewports lower.
viewport = inside(anchors(mpanel), anchors(child(mpanel, "Content")))
map_node = child(child(mpanel, "Content"), "Map")
(mmin, mmax) = anchors(map_node)
top = mmax[1] - mmin[1] - 1
def row(n, v):
    shifted = ([mmin[0], mmin[1] - v], [mmax[0], mmax[1] - v])
    section = child(map_node, "Section%d" % n)
    # The pool's cell fills the section's slot.
    return inside(inside(inside(viewport, shifted), anchors(section)), anchors(child(section, "Slot")))
def in_view(r):
    return viewport[0][1] <= r[0][1] and r[1][1] <= viewport[1][1]
# Floor 1 won: the view centres on floor 1's row, which puts it at the bottom;
# rows 1 and 2 show there and row 3 only at the top.
assert in_view(row(1, 0)) and in_view(row(2, 0)) and not in_view(row(3, 0)) and in_view(row(3, top)), "the map's rows do not fall as the case expects"
for n in (1, 2, 3):
    lines["Level%d" % n] = point(centre(row(n, 0)))
    lines["Level%dTop" % n] = point(centre(row(n, top)))
# A drag down the viewport's middle from the gap above row 1 (no row under the
# press) shows the top of the map.
gap = (row(1, 0)[1][1] + row(2, 0)[0][1]) / 2
x = (viewport[0][0] + viewport[1][0]) / 2
lines["DragFrom"] = point([x, gap])
lines["DragTo"] = point([x, viewport[0][1] + 0.02 * (viewport[1][1] - viewport[0][1])])
for name, value in lines.items():
    open(work + "/" + name, "w").write(value + "\n")
def pixels(r):
    return [int(r[0][0] * W), int(r[1][0] * W), int((1 - r[1][1]) * H), int((1 - r[0][1]) * H)]
rects = {"Level%d" % n: pixels(row(n, 0)) for n in (1, 2)}
rects["Level3"] = pixels(row(3, top))
for name in ("Level", "Coins"):
    rects[name] = pixels(inside(anchors(mpanel), anchors(child(mpanel, name))))
# The missing-resources popup (content 4 in window 10): its button, the first line's icon and amount.
popup = json.load(open(assets + "/Resources/Menus/Window10.prefab.json"))
ppanel = child(popup, "Panel")
open(work + "/Fill", "w").write(point(centre(inside(anchors(ppanel), anchors(child(ppanel, "Button"))))) + "\n")
missing = json.load(open(assets + "/Resources/Menus/Content4.prefab.json"))
line0 = inside(inside(anchors(ppanel), anchors(child(ppanel, "Content"))), anchors(child(missing, "Line0")))
for name in ("Icon", "Amount"):
    rects["Missing" + name] = pixels(inside(line0, anchors(child(child(missing, "Line0"), name))))
rects["MissingTotal"] = pixels(inside(inside(anchors(ppanel), anchors(child(ppanel, "Content"))), anchors(child(missing, "Total"))))
json.dump(rects, open(work + "/map-rects.json", "w"))
PY
holds() { # save coins bought: the save's coins and whether floor 3 is bought
  "$python" - "$@" <<'PY'
import json, sys
from savecoins import coins
d = json.load(open(sys.argv[1]))
coins = list(coins(d))
bought = d.get("settings", {}).get("floor_3") is True
ok = coins == [int(sys.argv[2])] and str(bought) == sys.argv[3]
if not ok:
    print("coins", coins, "floor 3 bought", bought)
sys.exit(0 if ok else 1)
PY
}
tap() { # frame id point-file
  read px py < "$work/$3"
  printf '{ "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }, { "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' \
    "$1" "$2" "$px" "$py" $(($1 + 2)) "$2" "$px" "$py"
}
drag() { # frame id: from DragFrom to DragTo over 30 frames, released there
  read ax ay < "$work/DragFrom"; read bx by < "$work/DragTo"
  printf '{ "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }' "$1" "$2" "$ax" "$ay"
  for k in $(seq 1 30); do
    printf ', { "frame": %d, "do": "touchMoved", "id": %d, "x": %s, "y": %s }' $(($1 + k)) "$2" "$ax" "$(awk -v a="$ay" -v b="$by" -v k="$k" 'BEGIN { printf "%.2f", a + (b - a) * k / 30 }')"
  done
  printf ', { "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' $(($1 + 31)) "$2" "$bx" "$by"
}
# Each run draws only its last 10 refreshes: its frame, where it takes one, is the last. Each runs on Saturday
# 19 December 2026 at noon (UTC), the day floor 1's bonus of the weekday table is on and floor 2's off.
saturday=1797681600
run() { # n frames scenario [more]
  n=$1 frames=$2 scenario=$3; shift 3
  timeout 250 "$player" -bundle "$work/bundle" $screen_args -frames "$frames" -draw-last 10 -scenario "$scenario" "$@" -console "shop clock $saturday" > "$work/out$n" 2>&1 ||
    { tail -40 "$work/out$n"; echo "run $n failed"; exit 1; }
  grep -qxF "orvan-player: -draw-last 10: 10 of the display refreshes drew" "$work/out$n" || { echo "run $n did not draw its last 10 refreshes only"; fail=1; }
  grep -qF "Player save: the primary save is used" "$work/out$n" || { echo "run $n did not start on the placed save"; fail=1; }
  check_run_errors "$n"
}

# Run 1: 300 coins. The map, floor 3 bought; the save holds the rest.
place 300
printf '{ "events": [ %s, %s, %s ] }\n' "$(tap 300 1 Map)" "$(drag 330 2)" "$(tap 440 3 Level3Top)" > "$work/buy.json"
run 1 540 "$work/buy.json" -screenshot "$work/bought.png"
got=$(grep -oE "^Floor map: .*|Main screen: offering floor [0-9]+" "$work/out1" | grep -v "the view is at" | tr '\n' '|')
# Bought with the map on screen: the cell plays its unlock (its face back to its colour over 1 s) and ends it.
want="Main screen: offering floor 2|Floor map: floor 1 open (cleared), floor 2 open, floor 3 for sale at 250; coins 300|Floor map: floor 3 (floor_3) unlocks: its face takes its colour back over 1 s|Floor map: floor 3 (floor_3) bought for 250 coins, 50 left|Floor map: floor 1 open (cleared), floor 2 open, floor 3 open; coins 50|Floor map: the unlock of floor 3 ends|"
[ "$got" = "$want" ] || { echo "run 1: $got"; echo "expected: $want"; fail=1; }
# The view opened at the map's bottom (floor 1's row, clamped), and only the drag showed floor 3.
grep -qE "^Floor map: the view is at 0 of 0\.\.[1-9][0-9]*$" "$work/out1" || { grep "Floor map: the view" "$work/out1"; echo "run 1: the view did not open at the map's bottom"; fail=1; }
saved "run 1"
holds "$work/save.json" 50 True || { echo "run 1: the save does not hold floor 3 bought for exactly 250 of 300 coins"; fail=1; }

# Run 1b: on that save, floor 3 chosen on the map and played.
printf '{ "events": [ %s, %s, %s, %s ] }\n' "$(tap 300 1 Map)" "$(drag 330 2)" "$(tap 440 3 Level3Top)" "$(tap 500 4 Play)" > "$work/play.json"
run 1b 780 "$work/play.json"
got=$(grep -oE "^Floor map: .*|Main screen: (entering floor [0-9]+ \([a-z_0-9]+\)|floor [0-9]+ is in play)" "$work/out1b" | grep -v "the view is at" | tr '\n' '|')
want="Floor map: floor 1 open (cleared), floor 2 open, floor 3 open; coins 50|Floor map: floor 3 chosen|Main screen: entering floor 3 (floor_3)|Main screen: floor 3 is in play|"
[ "$got" = "$want" ] || { echo "run 1b: $got"; echo "expected: $want"; fail=1; }

# Run 2: the map read by OCR, one row at a time: rows 1 and 2 as it opens, row 3
# after the drag (run 2c).
crops() { # frame.png names...: each named rectangle of the frame as NAME.ppm
  "$python" - "$work" "$(dirname "$0")" "$@" <<'PY' || fail=1
import os
import json, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(sys.argv[3], (W, H))
for name, (x0, x1, y0, y1) in json.load(open(work + "/map-rects.json")).items():
    if name not in sys.argv[4:]:
        continue
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
}
place 100
printf '{ "events": [ %s ] }\n' "$(tap 300 1 Map)" > "$work/map.json"
run 2 400 "$work/map.json" -screenshot "$work/map.png"
grep -qF "orvan-player: last frame (${SCREEN_W}x${SCREEN_H}) written to $work/map.png" "$work/out2" || { echo "run 2: no frame written"; exit 1; }
crops "$work/map.png" Level Coins Level1 Level2
place 100
printf '{ "events": [ %s, %s ] }\n' "$(tap 300 1 Map)" "$(drag 330 2)" > "$work/dragged.json"
run 2c 480 "$work/dragged.json" -screenshot "$work/dragged.png"
grep -qF "orvan-player: last frame (${SCREEN_W}x${SCREEN_H}) written to $work/dragged.png" "$work/out2c" || { echo "run 2c: no frame written"; exit 1; }
grep -q "^Floor map: floor 3 " "$work/out2c" && { echo "run 2c: the drag chose a floor"; fail=1; }
crops "$work/dragged.png" Level3
# The cells' faces, worked out from the data: the button sprite's colour times the
# cell's colour, and for floor 3 (for sale, not yet open) times the locked tint 137/255.
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import os, json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
from prefabanchors import anchors
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
cell = json.load(open(assets + "/Resources/Menus/DungeonLevelButton.prefab.json"))
image = next(c for c in cell["components"] if c.get("script") == "OrvanEngine.UI.Image")
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
sprite = sheet[image["m_Sprite"].split("/")[-1]]
colour = [image["m_Color"][k] for k in "rgb"]
rects = json.load(open(work + "/map-rects.json"))
# The floors' map pieces, from the floor table's names: each prefab's backdrop sprite on the pieces' sheet, drawn
# white, in the band the cell's Piece child takes below the cell; greyed to 137/255 of it while the floor is not open;
# an open floor's mark at the piece's marker anchor.
rows_of = [l.rstrip("\n").split("\t") for l in open(assets + "/Resources/Config/Floors.tsv") if not l.startswith("#")]
pieces = {r[0]: r[20] for r in rows_of if len(r) > 20 and r[20]}
piece_sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/MapPieces.sheet.json"))["sprites"]}
piece_band = anchors(next(c for c in cell["children"] if c["m_Name"] == "Piece"))
def piece_colour(key):
    prefab = json.load(open(assets + "/Resources/MapPieces/" + pieces[key] + ".prefab.json"))
    backdrop = next(c for c in prefab["components"] if c.get("script") == "OrvanEngine.UI.Image")
    tint = backdrop["m_Color"]
    return [piece_sheet[backdrop["m_Sprite"].split("/")[-1]][k] * tint[c] for k, c in enumerate("rgb")]
bad = 0
for png, name, tint, key in ((work + "/map.png", "Level2", 1.0, "floor_2"), (work + "/dragged.png", "Level3", 137 / 255, "floor_3")):
    w, h, bpp, rows = pngframe.read_rows(png, (W, H))
    x0, x1, y0, y1 = rects[name]
    # Below the picture's bar and the labels' glyphs: the face alone.
    x, y = (x0 + x1) // 2, y1 - max(2, (y1 - y0) * 5 // 100)
    got = list(rows[y][x * bpp:x * bpp + 3])
    expect = [round(255 * sprite[k] * colour[k] * tint) for k in range(3)]
    if any(abs(g - e) > 3 for g, e in zip(got, expect)):
        print("%s's face: %s, worked out %s" % (name, got, expect)); bad = 1
    # The piece: near its left end, clear of its path's steps and its emblem.
    (a, b) = piece_band
    px = int(x0 + (a[0] + (b[0] - a[0]) * 0.05) * (x1 - x0))
    py = int(y1 - (a[1] + (b[1] - a[1]) * 0.5) * (y1 - y0))
    got = list(rows[py][px * bpp:px * bpp + 3])
    expect = [round(255 * c * tint) for c in piece_colour(key)]
    if any(abs(g - e) > 3 for g, e in zip(got, expect)):
        print("%s's map piece %s at %d,%d: %s, worked out %s" % (name, pieces[key], px, py, got, expect)); bad = 1
    if tint != 1.0:
        continue
    # The open floor's mark stands at its piece's marker anchor (over the emblem there), in the mark's own colour.
    prefab = json.load(open(assets + "/Resources/MapPieces/" + pieces[key] + ".prefab.json"))
    (m, _) = anchors(next(c for c in prefab["children"] if c["m_Name"] == "Marker"))
    px = int(x0 + (a[0] + (b[0] - a[0]) * m[0]) * (x1 - x0))
    py = int(y1 - (a[1] + (b[1] - a[1]) * m[1]) * (y1 - y0))
    mark = next(c for c in next(c for c in cell["children"] if c["m_Name"] == "Icon")["children"] if c["m_Name"] == "Open")
    mark = next(c for c in mark["components"] if c.get("script") == "OrvanEngine.UI.Image")
    got = list(rows[py][px * bpp:px * bpp + 3])
    expect = [round(255 * sheet[mark["m_Sprite"].split("/")[-1]][k] * mark["m_Color"][c]) for k, c in enumerate("rgb")]
    if any(abs(g - e) > 3 for g, e in zip(got, expect)):
        print("%s's open mark at its piece's anchor %d,%d: %s, worked out %s" % (name, px, py, got, expect)); bad = 1
    # Its state icon's middle: the sheet's sprite of a player who has reached a floor (the save's floor index 1),
    # named where the cell names it, in the icon's own colour.
    header = open(assets + "/../Game/Hud/FloorMap/DungeonLevelButton.h").read()
    reached = header.split('kReachedSprite = "', 1)[1].split('"', 1)[0]
    node = next(c for c in cell["children"] if c["m_Name"] == "StateIcon")
    (a, b) = anchors(node)
    px, py = int(x0 + (a[0] + b[0]) / 2 * (x1 - x0)), int(y1 - (a[1] + b[1]) / 2 * (y1 - y0))
    icon = next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
    got = list(rows[py][px * bpp:px * bpp + 3])
    expect = [round(255 * sheet[reached][k] * icon["m_Color"][c]) for k, c in enumerate("rgb")]
    print("%s's state icon (%s) at %d,%d: %s, worked out %s" % (name, reached, px, py, got, expect))
    if any(abs(g - e) > 3 for g, e in zip(got, expect)):
        bad = 1
sys.exit(bad)
PY
read_row() { # run crop labels... (spaces aside: OCR runs the dim locked row's words together)
  at=$1 crop=$2; shift 2
  tesseract "$work/$crop.ppm" "$work/ocr-$crop" --psm 6 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
  for label in "$@"; do
    tr -d ' ' < "$work/ocr-$crop.txt" | grep -qF "$(printf '%s' "$label" | tr -d ' ')" ||
      { echo "run $at: OCR did not read '$label' in $crop of the floor map:"; cat "$work/ocr-$crop.txt"; fail=1; }
  done
}
read_row 2 Level "LEVEL 2"
read_row 2 Coins "COINS 100"
# Floor 1's bonus of the day (multipliers 1.5, 1 and 2); floor 2, whose bonus is not on Saturdays, shows none.
read_row 2 Level1 "FLOOR 1" "CRYPT GATE" "CLEARED" "SATURDAY: 1.5x COINS, 2x LOOT!"
read_row 2 Level2 "FLOOR 2" "DEEP CRYPT" "PLAY"
grep -qi "DAY" "$work/ocr-Level2.txt" && { echo "run 2: OCR read a bonus line on floor 2:"; cat "$work/ocr-Level2.txt"; fail=1; }
read_row 2c Level3 "FLOOR 3" "BONE HALL" "UNLOCK 250" "REQUIRES LEVEL 2"

# Run 2b: the level button shows the player's progress in window 20 (the template's
# experience 0 against level 1's price, the balance's base times its growth, rounded down).
place 100 "" 1
printf '{ "events": [ %s, %s ] }\n' "$(tap 300 1 Map)" "$(tap 360 2 Level)" > "$work/level.json"
run 2b 430 "$work/level.json" -screenshot "$work/level.png"
grep -qF "Floor map: the player's level" "$work/out2b" || { grep "Floor map:" "$work/out2b"; echo "run 2b: the level button was not tapped"; fail=1; }
price=$(python3 -c 'import json, math, sys
b = json.load(open(sys.argv[1]))
def find(o):
    if isinstance(o, dict):
        if "ExponentialBase" in o: return o
        for v in o.values():
            r = find(v)
            if r: return r
    if isinstance(o, list):
        for v in o:
            r = find(v)
            if r: return r
c = find(b)
print(math.floor(c["ExponentialBase"] * c["ExponentialGrowth"] ** 1))' "$assets/Resources/Config/GameConfig9.json")
tesseract "$work/level.png" "$work/ocr-level" --psm 11 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
# tesseract may drop the blanks around the slash: compare without them.
tr -d ' ' < "$work/ocr-level.txt" > "$work/ocr-level-packed.txt"
for label in "LEVEL1" "XP0/$price"; do
  grep -qE -- "(^|[^0-9])$label([^0-9]|\$)" "$work/ocr-level-packed.txt" || { echo "run 2b: OCR did not read '$label' in window 20:"; cat "$work/ocr-level.txt"; fail=1; }
done

# Run 3: 100 coins; floor 3 is too dear: the missing-resources popup names the 150
# coins missing at a cost of 15 gems (one per 10 coins), and nothing is paid.
place 100
printf '{ "events": [ %s, %s, %s ] }\n' "$(tap 300 1 Map)" "$(drag 330 2)" "$(tap 440 3 Level3Top)" > "$work/dear.json"
run 3 580 "$work/dear.json" -screenshot "$work/offers.png"
grep -qF "Floor map: floor 3 costs 250 coins, 100 held: the coin offers" "$work/out3" || { grep "Floor map:" "$work/out3"; echo "run 3: the dear floor did not bring the coin offers"; fail=1; }
grep -qF "Missing resources: currency kind 1 150; price 15" "$work/out3" || { grep "Missing resources" "$work/out3"; echo "run 3: the popup does not list the 150 coins missing"; fail=1; }
grep -q "bought for" "$work/out3" && { echo "run 3: a floor was bought with too few coins"; fail=1; }
tesseract "$work/offers.png" "$work/ocr-offers" --psm 11 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
title=$(grep -o '"shop.missing.title": "[^"]*"' "$assets/Resources/Localization/en.json" | sed 's/.*: "\(.*\)"/\1/' | tr '[:lower:]' '[:upper:]')
grep -qF "$title" "$work/ocr-offers.txt" || { echo "run 3: OCR did not read the popup's title $title:"; cat "$work/ocr-offers.txt"; fail=1; }
"$python" - "$assets" "$work" <<'PY' || fail=1
import os
import json, subprocess, sys
assets, work = sys.argv[1], sys.argv[2]
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
rects = json.load(open(work + "/map-rects.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/offers.png", (W, H))
def crop(name):
    x0, x1, y0, y1 = rects[name]
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
    subprocess.run(["tesseract", work + "/" + name + ".ppm", work + "/" + name, "--psm", "7"], capture_output=True)
    return open(work + "/" + name + ".txt").read().strip()
bad = 0
got = crop("MissingAmount")
if got != "150":
    print("the first line's amount reads %r, not 150" % got); bad = 1
got = crop("MissingTotal")
if not got.endswith(" 15"):
    print("the total reads %r, not the cost 15" % got); bad = 1
# The coin icon: the Shop sheet's currency_1 colour, drawn untinted.
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Shop.sheet.json"))["sprites"]}
x0, x1, y0, y1 = rects["MissingIcon"]
x, y = (x0 + x1) // 2, (y0 + y1) // 2
got = list(rows[y][x * bpp:x * bpp + 3])
expect = [round(255 * c) for c in sheet["currency_1"][:3]]
if any(abs(g - e) > 3 for g, e in zip(got, expect)):
    print("the coin icon: %s, worked out %s" % (got, expect)); bad = 1
sys.exit(bad)
PY
saved "run 3"
holds "$work/save.json" 100 False || { echo "run 3: the save does not keep every coin with floor 3 locked"; fail=1; }

# Run 3b: with 20 gems the popup's button buys the 150 coins for 15 gems and the floor is
# bought with them at once; the popup closes and the map shows floor 3 open; the save holds it.
place 100 20
printf '{ "events": [ %s, %s, %s, %s ] }\n' "$(tap 300 1 Map)" "$(drag 330 2)" "$(tap 440 3 Level3Top)" "$(tap 510 4 Fill)" > "$work/fill.json"
run 3b 600 "$work/fill.json" -screenshot "$work/filled.png"
got=$(grep -oE "^Floor map: floor 3 .*|^Missing resources: filled.*|^Floor map: .*; coins [0-9]+" "$work/out3b" | tr '\n' '|')
# Bought behind the popup, with the map away: the map shows it as it opens again (no unlock played).
want="Floor map: floor 1 open (cleared), floor 2 open, floor 3 for sale at 250; coins 100|Floor map: floor 3 costs 250 coins, 100 held: the coin offers|Missing resources: filled for 15 of currency kind 2|Floor map: floor 3 (floor_3) bought for 250 coins, 0 left|Floor map: floor 1 open (cleared), floor 2 open, floor 3 open; coins 0|Floor map: floor 3 (floor_3) is revealed|"
[ "$got" = "$want" ] || { echo "run 3b: $got"; echo "expected: $want"; fail=1; }
# The reveal puts the view on floor 3, the map's top.
views=$(grep -oE "^Floor map: the view is at [0-9]+ of 0\.\.[0-9]+$" "$work/out3b" | tr '\n' '|')
top=$(grep -oE "^Floor map: the view is at 0 of 0\.\.[0-9]+$" "$work/out3b" | head -n 1 | sed 's/.*\.\.//')
[ "$views" = "Floor map: the view is at 0 of 0..$top|Floor map: the view is at $top of 0..$top|" ] || { echo "run 3b: views $views"; echo "run 3b: the reveal did not put the view on floor 3"; fail=1; }
# Floor 3's cell in the two last frames, worked out from the data: its face in its own colour after the unlock
# (run 1) and the reveal (run 3b); its bar's left quarter holds the bar's colour after the unlock (half full)
# and the face's after the reveal (empty).
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import os, json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
cell = json.load(open(assets + "/Resources/Menus/DungeonLevelButton.prefab.json"))
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
def look(node):
    image = next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
    sprite = sheet[image["m_Sprite"].split("/")[-1]]
    tint = image["m_Color"]
    tint = [tint[c] for c in "rgb"] if isinstance(tint, dict) else tint
    return [round(255 * sprite[k] * tint[k]) for k in range(3)]
face, bar = look(cell), look(child(cell, "Progress"))
x0, x1, y0, y1 = json.load(open(work + "/map-rects.json"))["Level3"]
def at(rect):
    (a, b) = rect
    return (lambda fx, fy: (int(x0 + (a[0] + (b[0] - a[0]) * fx) * (x1 - x0)), int(y1 - (a[1] + (b[1] - a[1]) * fy) * (y1 - y0))))
bar_at = at(anchors(child(cell, "Progress")))
bad = 0
for png, fill in (("bought.png", bar), ("filled.png", face)):
    w, h, bpp, rows = pngframe.read_rows(work + "/" + png, (W, H))
    def px(p):
        return list(rows[p[1]][p[0] * bpp:p[0] * bpp + 3])
    checks = [("face", ((x0 + x1) // 2, y1 - max(2, (y1 - y0) * 5 // 100)), face), ("bar's left quarter", bar_at(0.25, 0.5), fill)]
    for name, p, expect in checks:
        got = px(p)
        if any(abs(g - e) > 3 for g, e in zip(got, expect)):
            print("%s: floor 3's %s at %s is %s, worked out %s" % (png, name, p, got, expect)); bad = 1
sys.exit(bad)
PY
saved "run 3b"
holds "$work/save.json" 0 True || { echo "run 3b: the save does not hold floor 3 bought with the filled coins"; fail=1; }
gems=$("$python" -c 'import json, sys; print(int(json.load(open(sys.argv[1]))["currencies"]["Gems"]))' "$work/save.json")
[ "$gems" = "5" ] || { echo "run 3b: the save holds $gems gems, not the 5 left after paying 15"; fail=1; }
# Run 4: at level 1, below the level 2 floor 3 asks, 300 coins buy nothing: floor 3 shows what it asks, a tap on it
# buys and enters nothing, and the save keeps every coin with floor 3 locked.
place 300 "" 1
printf '{ "events": [ %s, %s, %s ] }\n' "$(tap 300 1 Map)" "$(drag 330 2)" "$(tap 440 3 Level3Top)" > "$work/needs.json"
run 4 540 "$work/needs.json" -screenshot "$work/needs.png"
got=$(grep -oE "^Floor map: .*|^Main screen: entering.*|^Missing resources: .*" "$work/out4" | grep -v "the view is at" | tr '\n' '|')
want="Floor map: floor 1 open (cleared), floor 2 open, floor 3 needs level 2; coins 300|"
[ "$got" = "$want" ] || { echo "run 4: $got"; echo "expected: $want"; fail=1; }
crops "$work/needs.png" Level3
read_row 4 Level3 "FLOOR 3" "BONE HALL" "LOCKED" "REQUIRES LEVEL 2"
saved "run 4"
holds "$work/save.json" 300 False || { echo "run 4: the save does not keep every coin with floor 3 locked"; fail=1; }
# Run 4b: that save holding floor 2's reveal twice and one of floor 3, which is still locked: floor 2 is revealed once
# and the view goes to it, not to floor 3 (the map's top).
export reveals='["floor_2", "floor_2", "floor_3"]'
place 300 "" 1
unset reveals
printf '{ "events": [ %s ] }\n' "$(tap 300 1 Map)" > "$work/reveals.json"
run 4b 400 "$work/reveals.json"
got=$(grep -oE "^Floor map: .*" "$work/out4b" | tr '\n' '|')
top=$(sed -n 's/^Floor map: the view is at [0-9]* of 0\.\.\([0-9]*\)$/\1/p' "$work/out4b")
at=$(sed -n 's/^Floor map: the view is at \([0-9]*\) of 0\.\.[0-9]*$/\1/p' "$work/out4b")
want="Floor map: floor 1 open (cleared), floor 2 open, floor 3 needs level 2; coins 300|Floor map: floor 2 (floor_2) is revealed|Floor map: the view is at $at of 0..$top|"
[ "$got" = "$want" ] && [ -n "$at" ] && [ "$at" -gt 0 ] && [ "$at" -lt "$top" ] ||
  { echo "run 4b: $got"; echo "expected: $want, the view between the map's ends"; fail=1; }

# Run 5: no floor won. Floor 1 is open, floor 2 right after it for sale, floor 3 two beyond it too far.
place 100 "" 2 0
run 5 400 "$work/map.json" -screenshot "$work/marks.png"
run 5c 480 "$work/dragged.json" -screenshot "$work/marks-top.png"
for n in 5 5c; do
  got=$(grep -oE "^Floor map: .*; coins [0-9]+" "$work/out$n" | tr '\n' '|')
  want="Floor map: floor 1 open, floor 2 for sale at 150, floor 3 locked (too far); coins 100|"
  [ "$got" = "$want" ] || { echo "run $n: $got"; echo "expected: $want"; fail=1; }
done
grep -q "^Floor map: floor 3 " "$work/out5c" && { echo "run 5c: the drag chose a floor"; fail=1; }
# Each marker's middle, worked out from the cell's prefab: the marker's sprite colour where it is shown, else the
# face there (the button sprite's colour times the cell's, times 137/255 on a floor not open; floor 3, which cannot
# be pressed, under its button's disabled tint: the face as its bottom middle shows it, where nothing else lies).
# Floor 3's overlay hidden: its lock's box holds no pixel of the lock's cross or mark, and its state line's box is
# the face throughout.
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import os, json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
cell = json.load(open(assets + "/Resources/Menus/DungeonLevelButton.prefab.json"))
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
def look(node, tint=1.0):
    image = next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
    colour = image["m_Color"]
    return [round(255 * sheet[image["m_Sprite"].split("/")[-1]]["colour"][k] * colour[c] * tint) for k, c in enumerate("rgb")]
rects = json.load(open(work + "/map-rects.json"))
overlay = child(cell, "Locked")
markers = {"NotNewest": (overlay, child(overlay, "NotNewest")), "First": (cell, child(cell, "First")), "Default": (cell, child(cell, "Default"))}
def box(name, parent, node):
    # The node's pixels in row NAME's cell (the overlay fills the cell).
    x0, x1, y0, y1 = rects[name]
    r = inside(([0, 0], [1, 1]), anchors(node)) if parent is cell else inside(anchors(overlay), anchors(node))
    return (int(x0 + r[0][0] * (x1 - x0)), int(x0 + r[1][0] * (x1 - x0)), int(y1 - r[1][1] * (y1 - y0)), int(y1 - r[0][1] * (y1 - y0)))
bad = 0
frames = {}
for png, name, tint, shown in (("marks.png", "Level1", 1.0, {"First", "Default"}), ("marks.png", "Level2", 137 / 255, {"NotNewest"}),
                               ("marks-top.png", "Level3", 137 / 255, set())):
    if png not in frames:
        frames[png] = pngframe.read_rows(work + "/" + png, (W, H))
    w, h, bpp, rows = frames[png]
    px = lambda x, y: list(rows[y][x * bpp:x * bpp + 3])
    x0, x1, y0, y1 = rects[name]
    face = look(cell, tint) if name != "Level3" else px((x0 + x1) // 2, y1 - max(2, (y1 - y0) * 5 // 100))
    for marker, (parent, node) in markers.items():
        bx0, bx1, by0, by1 = box(name, parent, node)
        x, y = (bx0 + bx1) // 2, (by0 + by1) // 2
        expect = look(node) if marker in shown else face
        got = px(x, y)
        print("%s's %s marker at %d,%d: %s, worked out %s (%s)" % (name, marker, x, y, got, expect, "shown" if marker in shown else "hidden"))
        if any(abs(g - e) > 3 for g, e in zip(got, expect)):
            bad = 1
    if name != "Level3":
        continue
    lock = child(overlay, "Lock")
    bx0, bx1, by0, by1 = box(name, overlay, lock)
    cross = [round(255 * c) for c in sheet["close"]["colour"][:3]]
    mark = [round(255 * c) for c in sheet["close"]["mark"][:3]]
    hits = [(x, y) for y in range(by0, by1) for x in range(bx0, bx1) if any(all(abs(a - b) <= 3 for a, b in zip(px(x, y), c)) for c in (cross, mark))]
    if hits:
        print("Level3's lock is drawn: %d pixels of its cross or mark in its box, first at %s" % (len(hits), hits[0])); bad = 1
    bx0, bx1, by0, by1 = box(name, overlay, child(overlay, "State"))
    inked = [(x, y) for y in range(by0 + 2, by1 - 2) for x in range(bx0 + 2, bx1 - 2) if any(abs(a - b) > 3 for a, b in zip(px(x, y), face))]
    if inked:
        print("Level3's state line is drawn: %d pixels of its box are not the face %s, first at %s" % (len(inked), face, inked[0])); bad = 1
sys.exit(bad)
PY
crops "$work/marks.png" Level2
read_row 5 Level2 "FLOOR 2" "DEEP CRYPT" "UNLOCK 150" "REQUIRES LEVEL 1"
crops "$work/marks-top.png" Level3
read_row 5c Level3 "FLOOR 3" "BONE HALL"
grep -qi "LOCK" "$work/ocr-Level3.txt" && { echo "run 5c: OCR read a lock word on floor 3, too far:"; cat "$work/ocr-Level3.txt"; fail=1; }
exit $fail
