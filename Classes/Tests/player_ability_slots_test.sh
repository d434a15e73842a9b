#!/bin/sh
# Window 1 through the real program, on a placed save: a knight of hero level 3 with
# 100 souls holding the whirl (in use), the cleave and the summon (unlocked at hero
# level 5), each at level 1. The hero screen ("heroes open", the side menu's route),
# its skills button and the skill list's slots button (points from the prefabs'
# anchors) open window 1, whose first cell is toggled. A tap toggles the cleave:
# tesseract reads its name, level, price (5 x 2 + 15 = 25) and the souls (100) from
# the details; the toggled cell's bar, a plain cell and the locked summon's cell
# (its background through the locked tint (200, 200, 200, 128)/255 over the panel)
# are the colours worked out by hand from the prefabs and the sheet. The upgrade
# button levels the cleave for 25 souls (event 31): the rebuilt window keeps it
# toggled and the labels read level 2, price 30 and 75 souls; a second upgrade
# leaves 45 souls and the next level needs hero level 4; the stored save holds
# both. A tap on the toggled cell offers it in content 16. The cleave's cell dragged
# onto the third slot is equipped in the whirl's place (its own kind's). The slot
# holding the whirl shows its level-up cell (OCR of its labels, its button's colour);
# the cell levels the whirl up, and the rebuilt window takes a cell from the same
# pool again. In a window
# under Xvfb a mouse click toggles the cleave.
#   player_ability_slots_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
run() { n=$1; shift; run_checked "$n" -bundle "$work/bundle" $screen_args "$@"; }
run 1 -batchmode -frames 30
find_save_folder
save_record() {
printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500,"Gems":50,"Souls":100},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1},{"slot":1,"level":1},{"slot":11,"level":1}],"abilityIds":[2],
"items":{"stacks":[]},"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}'
}
place_save() { save_record | put_save; }
# The same save as a file for the console's restart word.
save_record | save_file "$work/placed.json"

# Points (window points: half the pixels, y down), label boxes and colours from the prefabs.
"$python" - "$assets" "$work" <<'PY' || exit 1
import json, os, sys
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
def centre(r):
    return ((r[0][0] + r[1][0]) / 2 * W / 2, (1 - (r[0][1] + r[1][1]) / 2) * H / 2)
def box(r):
    return "%d %d %d %d" % (r[0][0] * W, (1 - r[1][1]) * H, r[1][0] * W, (1 - r[0][1]) * H)
w9 = child(load("Window9"), "Panel")
area = inside(anchors(w9), anchors(child(w9, "Content")))
hero = load("Content23")
skills = inside(inside(area, anchors(child(hero, "Buttons"))), anchors(child(child(hero, "Buttons"), "Skills")))
slots_button = inside(area, anchors(child(load("Content25"), "Slots")))
window = load("Window1")
panel = child(window, "Panel")
parea = anchors(panel)
cells = inside(parea, anchors(child(panel, "Cells")))
# Cell i as the window places it: a sixth of the column each, from the top, 0.005 in from each edge.
def cell(i):
    return inside(cells, ([0, 1 - (i + 1) / 6 + 0.005], [1, 1 - i / 6 - 0.005]))
details_node = child(panel, "Details")
details = inside(parea, anchors(details_node))
upgrade_node = child(details_node, "Upgrade")
upgrade = inside(details, anchors(upgrade_node))
slot_area = inside(parea, anchors(child(panel, "Slots")))
slot2 = inside(slot_area, ([2 / 3 + 0.01, 0], [1 - 0.01, 1]))
with open(work + "/points", "w") as out:
    for r in (skills, slots_button, cell(0), cell(1), cell(2), upgrade, slot2):
        out.write("%.2f %.2f\n" % centre(r))
sheet = {sp["name"]: sp for sp in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
def image(node):
    return next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
ptint = image(panel)["m_Color"]
face = [255 * sheet[image(panel)["m_Sprite"].split("/")[-1]]["colour"][k] * ptint["rgb"[k]] for k in range(3)]
cell_prefab = load("Heroes/AbilityCell")
bg = image(cell_prefab)["m_Color"]
bar = image(child(cell_prefab, "Check"))["m_Color"]
bar_x = anchors(child(cell_prefab, "Check"))[1][0] / 2
# The locked tint (200, 200, 200, 128)/255 multiplies the background's colour, alpha included.
locked_a = bg["a"] * 128 / 255
locked = [locked_a * 255 * bg[k] * 200 / 255 + (1 - locked_a) * face["rgb".index(k)] for k in "rgb"]
def at(r, fx):
    return "%d %d" % ((r[0][0] + (r[1][0] - r[0][0]) * fx) * W, (1 - (r[0][1] + r[1][1]) / 2) * H)
with open(work + "/colours", "w") as out:
    out.write("%s %d %d %d\n" % (at(cell(1), bar_x), *(round(255 * bar[k]) for k in "rgb")))
    out.write("%s %d %d %d\n" % (at(cell(0), bar_x), *(round(255 * bg[k]) for k in "rgb")))
    out.write("%s %d %d %d\n" % (at(cell(2), bar_x), *(round(v) for v in locked)))
# Slot 0's level-up cell (the whirl's): its labels' boxes, its button's point and a point of its face
# clear of the price and the glow; the close button.
band = inside(inside(slot_area, ([0.01, 0], [1 / 3 - 0.01, 1])), anchors(child(load("Heroes/AbilitySlotItem"), "CellBand")))
slot_cell = load("Heroes/AbilitySlotCell")
owned = inside(band, anchors(child(slot_cell, "Owned")))
levelup_node = child(child(slot_cell, "Owned"), "LevelUp")
levelup = inside(owned, anchors(levelup_node))
face_tint = image(levelup_node)["m_Color"]
with open(work + "/slotcell", "w") as out:
    out.write("%.2f %.2f\n" % centre(levelup))
    out.write("%.2f %.2f\n" % centre(inside(parea, anchors(child(panel, "Close")))))
    out.write("%d %d %d %d %d\n" % ((levelup[0][0] + (levelup[1][0] - levelup[0][0]) * 0.1) * W, (1 - (levelup[0][1] + (levelup[1][1] - levelup[0][1]) * 0.3)) * H,
                                     *(round(255 * face_tint[k]) for k in "rgb")))
    for name in ("Name", "Level"):
        out.write(box(inside(band, anchors(child(slot_cell, name)))) + "\n")
    out.write(box(inside(levelup, anchors(child(levelup_node, "Price")))) + "\n")
    # The price's currency icon at its centre: the souls' sprite colour from the rewards sheet, untinted.
    soul = next(sp for sp in json.load(open(assets + "/Resources/Sheets/Rewards.sheet.json"))["sprites"] if sp["name"] == "soul")["colour"]
    icon = inside(levelup, anchors(child(levelup_node, "Currency")))
    out.write("%d %d %d %d %d\n" % ((icon[0][0] + icon[1][0]) / 2 * W, (1 - (icon[0][1] + icon[1][1]) / 2) * H, *(round(255 * soul[k]) for k in range(3))))
with open(work + "/boxes", "w") as out:
    for name in ("Name", "Level"):
        out.write(box(inside(details, anchors(child(details_node, name)))) + "\n")
    for name in ("Price", "Souls"):
        out.write(box(inside(upgrade, anchors(child(upgrade_node, name)))) + "\n")
PY
{ read kx ky; read lx ly; read c0x c0y; read c1x c1y; read c2x c2y; read ux uy; read s2x s2y; } < "$work/points"
tap() { printf '{ "after": "%s", "frame": %s, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "after": "%s", "frame": %s, "do": "touchEnded", "id": 1, "x": %s, "y": %s }' \
  "$1" "$2" "$3" "$4" "$1" $(($2 + 2)) "$3" "$4"; }
# The hero screen, its skills button, the skill list's slots button; then what the step adds.
opening="{ \"frame\": 400, \"do\": \"touchBegan\", \"id\": 1, \"x\": $kx, \"y\": $ky }, { \"frame\": 402, \"do\": \"touchEnded\", \"id\": 1, \"x\": $kx, \"y\": $ky },
  $(tap "Skill list: " 120 "$lx" "$ly")"
opened="Ability slots: WHIRL, -, -; cells WHIRL 1, CLEAVE 1, SUMMON locked, TOTEM 1; toggled 0"

# Run 2: the cleave toggled, drawn.
cat > "$work/toggle.json" <<JSON
{ "events": [ $opening, $(tap "$opened" 60 "$c1x" "$c1y"),
  { "after": "Ability slots: details CLEAVE", "frame": 60, "do": "terminate" } ] }
JSON
# Runs 2 and 3 (below) are the two parts of one start on the placed save: run 2's frame is a shot a refresh past
# its terminate step (the frame its own run's end wrote); run 3, the last part, keeps its terminate and the last frame.
cat > "$work/upgrade.json" <<JSON
{ "events": [ $opening, $(tap "$opened" 60 "$c1x" "$c1y"), $(tap "Ability slots: details CLEAVE" 30 "$ux" "$uy"),
  { "after": "Ability slots: details CLEAVE, Level 2/10", "frame": 60, "do": "terminate" } ] }
JSON
"$python" - "$work/toggle.json" "$work/toggle-shot.json" "$work/toggle.png" <<'PY' || exit 2
import json, sys
scenario = json.load(open(sys.argv[1]))
end = scenario["events"][-1]
assert end["do"] == "terminate"
scenario["events"][-1] = {"after": end["after"], "frame": end["frame"] + 1, "do": "screenshot", "file": sys.argv[3]}
json.dump(scenario, open(sys.argv[2], "w"))
PY
parts_scenario "$work/drawn.json" "$work/toggle-shot.json" "$work/upgrade.json"
place_save
run 2 -frames 20000 -draw-last 10 -scenario "$work/drawn.json" -console "later 60 heroes open" -console "later 700 restart $work/placed.json" \
  -console "later 60 heroes open" -screenshot "$work/upgrade.png"
split_parts 2 2 3
got=$(grep -o 'Skill list: the ability slots open\|Ability slots: .*' "$work/out2" | tr '\n' '|')
want="Skill list: the ability slots open|$opened|Ability slots: details WHIRL, Level 1/10, upgrade 25 affordable|Ability slots: details CLEAVE, Level 1/10, upgrade 25 affordable|"
[ "$got" = "$want" ] || { echo "the toggle run: $got"; echo "expected:        $want"; fail=1; }
# The colours worked out above, at their points of the frame.
"$python" - "$work" <<'PY' || fail=1
import os, sys
import pngframe
work = sys.argv[1]
w, h, bpp, rows = pngframe.read_rows(work + "/toggle.png", (int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])))
bad = []
for what, line in zip(("the toggled cleave's bar", "the whirl's plain background", "the locked summon over the panel"), open(work + "/colours")):
    x, y, *want = (int(v) for v in line.split())
    got = tuple(rows[y][x * bpp:x * bpp + 3])
    if any(abs(a - b) > 2 for a, b in zip(got, want)):
        bad.append("%s at (%d, %d): %s, worked out %s" % (what, x, y, got, tuple(want)))
for line in bad:
    print(line)
sys.exit(1 if bad else 0)
PY
# The details' labels, each cut out of frame $1 three times larger for tesseract, read into $work/label-N.txt.
read_labels() {
  "$python" - "$1" "$work" <<'PY' || fail=1
import os, sys
import pngframe
frame, work = sys.argv[1], sys.argv[2]
w, h, bpp, rows = pngframe.read_rows(frame, (int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])))
for n, line in enumerate(open(work + "/boxes")):
    x0, y0, x1, y1 = (int(v) for v in line.split())
    with open("%s/label-%d.ppm" % (work, n), "wb") as out:
        out.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (y1 - y0)))
        for y in range(y0, y1):
            line = bytes(v for x in range(x0, x1) for v in rows[y][x * bpp:x * bpp + 3] * 3)
            out.write(line * 3)
PY
  for n in 0 1 2 3; do tesseract "$work/label-$n.ppm" "$work/label-$n" --psm 7 > /dev/null 2>&1; done
}
# Name, level, price and souls as read, against what they should read.
expect_labels() {
  got="$(tr -d '\n' < "$work/label-0.txt")|$(tr -d '\n' < "$work/label-1.txt")|$(tr -d '\n' < "$work/label-2.txt")|$(tr -d '\n' < "$work/label-3.txt")"
  [ "$got" = "$1" ] || { echo "$2: the details read '$got', not '$1'"; fail=1; }
}
read_labels "$work/toggle.png"
expect_labels "CLEAVE|Level 1/10|25|100" "before the upgrade"

# Slot 0's level-up cell in the same frame: its name, level and price by tesseract, and its
# button's face in the affordable look's colour (0.35, 0.85, 0.45), the prefab's own tint, and its
# price's icon in the souls' colour.
grep -qF "Ability slot cells: WHIRL Level 1, level-up 25 open, highlighted" "$work/out2" || { echo "the toggle run's slot cells: $(grep -o 'Ability slot cells: .*' "$work/out2")"; fail=1; }
"$python" - "$work" <<'PY' || fail=1
import os, sys
import pngframe
work = sys.argv[1]
w, h, bpp, rows = pngframe.read_rows(work + "/toggle.png", (int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])))
lines = open(work + "/slotcell").read().split("\n")
x, y, *want = (int(v) for v in lines[2].split())
got = tuple(rows[y][x * bpp:x * bpp + 3])
if any(abs(a - b) > 2 for a, b in zip(got, want)):
    sys.exit("the whirl's level-up face at (%d, %d): %s, worked out %s" % (x, y, got, tuple(want)))
x, y, *want = (int(v) for v in lines[6].split())
got = tuple(rows[y][x * bpp:x * bpp + 3])
if any(abs(a - b) > 2 for a, b in zip(got, want)):
    sys.exit("the whirl's price icon at (%d, %d): %s, the souls' colour %s" % (x, y, got, tuple(want)))
for n, line in enumerate(lines[3:6]):
    x0, y0, x1, y1 = (int(v) for v in line.split())
    with open("%s/cell-%d.ppm" % (work, n), "wb") as out:
        out.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (y1 - y0)))
        for y in range(y0, y1):
            out.write(bytes(v for x in range(x0, x1) for v in rows[y][x * bpp:x * bpp + 3] * 3) * 3)
PY
for n in 0 1 2; do tesseract "$work/cell-$n.ppm" "$work/cell-$n" --psm 7 > /dev/null 2>&1; done
got="$(tr -d '\n' < "$work/cell-0.txt")|$(tr -d '\n' < "$work/cell-1.txt")|$(tr -d '\n' < "$work/cell-2.txt")"
[ "$got" = "WHIRL|Level 1|25" ] || { echo "the whirl's slot cell reads '$got', not 'WHIRL|Level 1|25'"; fail=1; }

# Run 3: the upgrade button; the rebuilt window still has the cleave toggled (its bar), drawn.
read_labels "$work/upgrade.png"
expect_labels "CLEAVE|Level 2/10|30|75" "after the upgrade"
"$python" - "$work" <<'PY' || fail=1
import os, sys
import pngframe
work = sys.argv[1]
w, h, bpp, rows = pngframe.read_rows(work + "/upgrade.png", (int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])))
x, y, *want = (int(v) for v in open(work + "/colours").readline().split())
got = tuple(rows[y][x * bpp:x * bpp + 3])
if any(abs(a - b) > 2 for a, b in zip(got, want)):
    sys.exit("the rebuilt cleave's bar at (%d, %d): %s, worked out %s" % (x, y, got, tuple(want)))
PY

# Run 4: two upgrades (25, then 5 x 3 + 15 = 30 souls), each rebuilding the cells with the
# cleave still toggled; a third press finds the button hidden (the next level needs hero level 4).
# A tap on the toggled cleave then offers it; the pool has made its first six cells only.
cat > "$work/twice.json" <<JSON
{ "events": [ $opening, $(tap "$opened" 60 "$c1x" "$c1y"), $(tap "Ability slots: details CLEAVE, Level 1/10" 30 "$ux" "$uy"),
  $(tap "Ability slots: details CLEAVE, Level 2/10" 30 "$ux" "$uy"), $(tap "Ability slots: details CLEAVE, Level 3/10" 30 "$ux" "$uy"),
  $(tap "Needs hero level 4" 60 "$c1x" "$c1y") ] }
JSON
# The batchmode runs 4 to 7 are the parts of one start (split_parts), the game restarted onto the placed
# save for each, the save each part leaves kept where a check reads it; their scenarios are written first.
# Run 5: the cleave's cell dragged by touch steps onto the third slot goes to its own kind's slot, the
# first (its name is written there, not on the third), in the whirl's place (event 33); the save uses it.
drag=$(awk -v op="$opened" -v x0="$c1x" -v y0="$c1y" -v x1="$s2x" -v y1="$s2y" 'BEGIN {
  printf "{ \"after\": \"%s\", \"frame\": 60, \"do\": \"touchBegan\", \"id\": 1, \"x\": %.2f, \"y\": %.2f }", op, x0, y0
  for (k = 1; k <= 8; k++) printf ", { \"after\": \"%s\", \"frame\": %d, \"do\": \"touchMoved\", \"id\": 1, \"x\": %.2f, \"y\": %.2f }", op, 60 + 2 * k, x0 + (x1 - x0) * k / 8, y0 + (y1 - y0) * k / 8
  printf ", { \"after\": \"%s\", \"frame\": 80, \"do\": \"touchEnded\", \"id\": 1, \"x\": %.2f, \"y\": %.2f }", op, x1, y1 }')
printf '{ "events": [ %s, %s ] }\n' "$opening" "$drag" > "$work/drag.json"

# Run 5d: the same drag drawn. Held over the third slot (frame 78) its frame is the highlight's green
# over its sprite; after the drop (frame 200) it is back in its own tint, and the first slot, where
# the cleave went, shows the cleave's icon as the cleave's cell does, where before it showed the whirl's.
python3 -c '
import json, sys
s = json.load(sys.stdin)
op = s["events"][-1]["after"]
s["events"] += [{"after": op, "frame": 78, "do": "screenshot", "file": sys.argv[1] + "/held.png"},
                {"after": op, "frame": 200, "do": "screenshot", "file": sys.argv[1] + "/dropped.png"},
                {"after": op, "frame": 210, "do": "terminate"}]
json.dump(s, open(sys.argv[1] + "/dragdrawn.json", "w"))' "$work" < "$work/drag.json"
place_save
run 5d -frames 1400 -draw-last 10 -scenario "$work/dragdrawn.json" -console "later 60 heroes open"
grep -q "Ability slots: slot 2 lit for CLEAVE" "$work/out5d" || { echo "the drawn drag lit no third slot"; fail=1; }
"$python" - "$assets" "$work" <<'PY' || fail=1
import json, os, sys
import pngframe
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
load = lambda name: json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
panel = child(load("Window1"), "Panel")
parea = anchors(panel)
slot_area = inside(parea, anchors(child(panel, "Slots")))
slot = lambda i: inside(slot_area, ([i / 3 + 0.01, 0], [(i + 1) / 3 - 0.01, 1]))
cells = inside(parea, anchors(child(panel, "Cells")))
cell = lambda i: inside(cells, ([0, 1 - (i + 1) / 6 + 0.005], [1, 1 - i / 6 - 0.005]))
item = load("Heroes/AbilitySlotItem")
def image(node):
    return next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
sheet = {sp["name"]: sp for sp in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
sprite = sheet[image(item)["m_Sprite"].split("/")[-1]]["colour"]
tint = image(item)["m_Color"]
normal = tuple(round(255 * sprite[k] * tint["rgb"[k]]) for k in range(3))
green = tuple(round(255 * sprite[k] * (0, 1, 0)[k]) for k in range(3))
def px(r, fx, fy):
    return int((r[0][0] + (r[1][0] - r[0][0]) * fx) * W), int((1 - (r[0][1] + (r[1][1] - r[0][1]) * fy)) * H)
def centre_of(r, node):
    return px(inside(r, anchors(node)), 0.5, 0.5)
frames = {n: pngframe.read_rows(work + "/" + n + ".png", (W, H)) for n in ("held", "dropped")}
def at(frame, p):
    w, h, bpp, rows = frames[frame]
    return tuple(rows[p[1]][p[0] * bpp:p[0] * bpp + 3])
near = lambda a, b: all(abs(x - y) <= 3 for x, y in zip(a, b))
bad = []
# The frame's own pixels: right of the icon, above the name, clear of the number.
for frame, want in (("held", green), ("dropped", normal)):
    for fy in (0.72, 0.78):
        p = px(slot(2), 0.9, fy)
        if not near(at(frame, p), want):
            bad.append("%s: the third slot's frame at %s is %s, not %s" % (frame, p, at(frame, p), want))
    p = px(slot(1), 0.9, 0.75)
    if not near(at(frame, p), normal):
        bad.append("%s: the second slot, left before, at %s is %s, not its own %s" % (frame, p, at(frame, p), normal))
icon0 = centre_of(slot(0), child(item, "Icon"))
cell_icon = lambda i: centre_of(cell(i), child(load("Heroes/AbilityCell"), "Icon"))
whirl, cleave = at("held", cell_icon(0)), at("dropped", cell_icon(1))
if near(whirl, cleave):
    bad.append("the whirl's and the cleave's icons are alike %s: the check proves nothing" % (whirl,))
if not near(at("held", icon0), whirl):
    bad.append("held: the first slot's icon %s is not the whirl's %s" % (at("held", icon0), whirl))
if not near(at("dropped", icon0), cleave):
    bad.append("dropped: the first slot's icon %s is not the cleave's %s" % (at("dropped", icon0), cleave))
print("frame green %s, normal %s; slot 0's icon %s then %s" % (green, normal, at("held", icon0), at("dropped", icon0)))
for b in bad:
    print(b)
sys.exit(1 if bad else 0)
PY

# Run 6: the whirl's slot cell levels it up (25 souls, event 31: the cell and the window redraw, the
# window giving its slot cell back and taking it again); the pool keeps the three it made, one in use.
{ read bx by; read cx cy; } < "$work/slotcell"
cat > "$work/slotcell.json" <<JSON
{ "events": [ $opening, $(tap "$opened" 60 "$bx" "$by") ] }
JSON
# Run 7: window 1 closed by its close button and opened again by the skill list's slots button
# (still under it): the cells are built again and the pools keep their first sizes.
cat > "$work/reopen.json" <<JSON
{ "events": [ $opening, $(tap "$opened" 60 "$cx" "$cy"), $(tap "Menus: top 9 content 25" 30 "$lx" "$ly") ] }
JSON
# Runs 4 to 7, one start: each part ends 20 frames after its last line, the last 1800 refreshes after its start.
"$python" - "$work/reopen.json" "$work/reopen-end.json" <<'PY' || exit 2
import json, sys
scenario = json.load(open(sys.argv[1]))
scenario["events"].append({"frame": 1800, "do": "terminate"})
json.dump(scenario, open(sys.argv[2], "w"))
PY
parts_scenario "$work/parts.json" "$work/twice.json" "$work/drag.json" "$work/slotcell.json" "$work/reopen-end.json"
place_save
player_run 4 -bundle "$work/bundle" $screen_args -batchmode -frames 20000 -scenario "$work/parts.json" \
  -console "later 60 heroes open" -console "later 1700 heroes pools" -console "later 1720 restart $work/placed.json $work/kept4.json" \
  -console "later 60 heroes open" -console "later 1100 menu state" -console "later 1120 restart $work/placed.json $work/kept5.json" \
  -console "later 60 heroes open" -console "later 1500 heroes pools" -console "later 1520 restart $work/placed.json $work/kept6.json" \
  -console "later 60 heroes open" -console "later 1000 menu state" -console "later 1700 heroes pools" -console "later 1710 menu state"
[ "$status" -eq 0 ] || { tail -40 "$work/out4"; echo "run 4: exit status $status"; exit 1; }
split_parts 4 4 5 6 7
for n in 4 5 6 7; do check_run_errors $n; done

# Run 4's checks (the upgrades).
got=$(grep -o 'Ability slots: .*\|Ability equip: .*\|Heroes: the ability cell pool .*' "$work/out4" | tr '\n' '|')
grep -qF "Heroes: the ability slot cell pool made 3, 2 free" "$work/out4" || { echo "the slot cell pool after the rebuilds: $(grep -o 'Heroes: the ability slot cell pool .*' "$work/out4")"; fail=1; }
want="$opened|Ability slots: details WHIRL, Level 1/10, upgrade 25 affordable|Ability slots: details CLEAVE, Level 1/10, upgrade 25 affordable|\
Ability slots: CLEAVE to level 2 for 25 souls, 75 left|Ability slots: WHIRL, -, -; cells WHIRL 1, CLEAVE 2, SUMMON locked, TOTEM 1; toggled 1|\
Ability slots: details CLEAVE, Level 2/10, upgrade 30 affordable|Ability slots: CLEAVE to level 3 for 30 souls, 45 left|\
Ability slots: WHIRL, -, -; cells WHIRL 1, CLEAVE 3, SUMMON locked, TOTEM 1; toggled 1|Ability slots: details CLEAVE, Level 3/10, Needs hero level 4|\
Ability slots: CLEAVE offered|Ability equip: offers CLEAVE|Heroes: the ability cell pool made 6, 2 free|"
[ "$got" = "$want" ] || { echo "the upgrade run: $got"; echo "expected:         $want"; fail=1; }
saved=$(decrypt "$work/kept4.json")
case "$saved" in *'"slot":1,"level":3'*) ;; *) echo "the stored cleave: $(echo "$saved" | grep -o '"abilities":[^]]*]')"; fail=1 ;; esac
case "$saved" in *'"Souls":45'*) ;; *) echo "the stored souls: $(echo "$saved" | grep -o '"currencies":{[^}]*}')"; fail=1 ;; esac

# Run 5's checks (the drag).
got=$(grep -o 'Ability slots: .*\|Ability equip: .*\|Menus: top .*' "$work/out5" | tr '\n' '|')
want="$opened|Ability slots: details WHIRL, Level 1/10, upgrade 25 affordable|Ability slots: dragging CLEAVE|Ability slots: slot 1 lit for CLEAVE|\
Ability slots: slot 2 lit for CLEAVE|Ability slots: CLEAVE dropped on slot 2, goes to slot 0|\
Ability equip: CLEAVE in place of WHIRL|Ability slots: CLEAVE, -, -; cells WHIRL 1, CLEAVE 1, SUMMON locked, TOTEM 1; toggled 0|Menus: top 1 content 0 busy false|"
[ "$got" = "$want" ] || { echo "the drag run: $got"; echo "expected:     $want"; fail=1; }
decrypt "$work/kept5.json" | grep -qF '"abilityIds":[1]' || { echo "the stored abilities after the drag: $(decrypt "$work/kept5.json" | grep -o '"abilityIds":[^]]*]')"; fail=1; }

# Run 6's checks (the slot cell).
got=$(grep -o 'Ability slot cell.*\|Heroes: the ability slot cell pool .*' "$work/out6" | tr '\n' '|')
want="Ability slot cells: WHIRL Level 1, level-up 25 open, highlighted|Ability slot cell: WHIRL to level 2 for 25 souls|\
Ability slot cells: WHIRL Level 2, level-up 30 open, highlighted|Heroes: the ability slot cell pool made 3, 2 free|"
[ "$got" = "$want" ] || { echo "the slot cell run: $got"; echo "expected:          $want"; fail=1; }
saved=$(decrypt "$work/kept6.json")
case "$saved" in *'"slot":2,"level":2'*) ;; *) echo "the stored whirl: $(echo "$saved" | grep -o '"abilities":[^]]*]')"; fail=1 ;; esac
case "$saved" in *'"Souls":75'*) ;; *) echo "the stored souls after the slot cell: $(echo "$saved" | grep -o '"currencies":{[^}]*}')"; fail=1 ;; esac

# Run 7's checks (the reopened window).
got=$(grep -o 'Skill list: the ability slots open\|Ability slots: [A-Z-]*, [A-Z-]*, [A-Z-]*;.*\|Menus: top .*\|Heroes: the ability [a-z ]*pool .*' "$work/out7" | tr '\n' '|')
want="Skill list: the ability slots open|$opened|Menus: top 9 content 25 busy false|Skill list: the ability slots open|$opened|\
Heroes: the ability cell pool made 6, 2 free|Heroes: the ability slot cell pool made 3, 2 free|Menus: top 1 content 0 busy false|"
[ "$got" = "$want" ] || { echo "the reopen run: $got"; echo "expected:       $want"; fail=1; }

# The same way in a window under Xvfb, by X pointer clicks (when xvfb-run and xdotool are there): the
# hero screen's skills button, the skill list's slots button, then the cleave's cell. The screen is
# shown at half size (more than 1000 high), so a window pixel is a window point. The game's clock
# takes 1/60 s a refresh (-fixed-step), and each click waits for a state line logged as many
# refreshes after the opening's line as the scenario's tap waits: by then its transition is over.
if command -v xvfb-run > /dev/null 2>&1 && command -v xdotool > /dev/null 2>&1; then
  place_save
  cat > "$work/click.sh" <<'SH'
# Inside xvfb-run: $1 player, $2 bundle, $3 output, $4 the screen options, $5.. the three window pixels.
player=$1 bundle=$2 out=$3 screen=$4 skills=$5 slots=$6 cell=$7
. "$WINDOW_DRIVER"
# shellcheck disable=SC2086
start_player "$out" "$player" -bundle "$bundle" $screen -window -fixed-step -frames 0 -console "later 60 heroes open" -console "later 200 menu state" \
  -console "when ^Skill list: then later 120 menu state" -console "when ^Ability slots: WHIRL, -, -; then later 60 menu state"
click() { xdotool mousemove --window "$window" $1 click 1; }
# shellcheck disable=SC2086
[ "$ok" -eq 0 ] && { wait_for 1 "Menus: top 9 content 23 busy false" && click "$skills" && wait_for 1 "Menus: top 9 content 25 busy false" &&
  click "$slots" && wait_for 1 "Menus: top 1 content 0 busy false" && click "$cell" && wait_for 1 "Ability slots: details CLEAVE" || ok=1; }
end_player
SH
  px() { printf '%.0f %.0f' "$1" "$2"; }
  timeout 200 xvfb-run -a sh "$work/click.sh" "$player" "$work/bundle" "$work/out-window" "$screen_args" "$(px "$kx" "$ky")" "$(px "$lx" "$ly")" "$(px "$c1x" "$c1y")" \
    > "$work/driver" 2>&1 || { cat "$work/driver"; tail -20 "$work/out-window"; echo "the windowed run failed"; fail=1; }
  grep -qF "Ability slots: details CLEAVE, Level 1/10, upgrade 25 affordable" "$work/out-window" || { echo "the click did not toggle the cleave"; fail=1; }
fi
exit $fail
