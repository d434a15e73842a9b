#!/bin/sh
# The skill list's detail panel through the real program, on a placed save: a knight
# using the whirl, the blade's abilities unlocked, the frost runestone owned and not
# yet seen (the ember comes, unseen, with every start). The hero screen's skills button
# pushes the skill list; a tap on the cleave (the whirl's alternative) uses it in the
# whirl's place and opens the panel under the first row: the basic runestone in use,
# the ember and the frost new. A tap on the frost cell marks it seen (sound 19) and makes it the
# cleave's runestone (event 84, saved). The panel's backdrop, the chosen frost
# cell's frame (full opacity) and the basic cell's frame (half opacity over the
# backdrop) are the colours worked out by hand from the prefabs and the sheet, and
# tesseract reads the frost cell's title; window 9's back button (the list lies over the hero screen)
# has its own face, not the close button's. A second tap on the cleave closes the panel.
# On the same save again, the panel's more button pushes the cleave's own screen
# (content 56): its runestones without a basic one, the frost chosen there by a tap
# (event 84 redraws it at once with the frost's cooldown perk, saved), tesseract reads
# the name and the used marker is drawn in its colour. Both describe the cleave with the
# knight's damage: its skill power (an amulet's) times the tuning's factor, raised by the
# sword's damage perk; drawn, tesseract reads it and it stands in the highlight colour.
#   player_skill_details_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args -draw-last 10 "$@"; }

# The cleave's cooldown with the frost, by hand from the tables: the skill table's cooldown d
# plus d times the frost's perk value (the perk's max when 0 or more, else its min). A
# cooldown perk shortens the cooldown, so its value is below 0.
hand=$("$python" - "$assets" <<'PY'
import sys
config = sys.argv[1] + "/Resources/Config/"
def row(table, key):
    for line in open(config + table, encoding="utf-8"):
        cells = line.rstrip("\n").split("\t")
        if cells[0] == key:
            return cells
    sys.exit("no row " + key + " in " + table)
perk = row("Runestones.tsv", "Frost")[6]
low, high = (float(v) for v in row("Perks.tsv", perk)[1:3])
f = high if high >= 0 else low
d = float(row("Skills.tsv", "Cleave")[2])
if not f < 0:
    sys.exit("the frost's perk %s does not shorten the cooldown" % f)
print("%.1f %.1f %.1f%%" % (d, d + d * f, f * 100))
PY
) || { echo "no hand value: $hand"; exit 1; }
read plain frosted percent <<EOF
$hand
EOF
# The cleave's damage as its description shows it: the hero's skill power (as the hero screen
# shows it) times the character section's factor, raised by the sword's damage perk (its max).
cleave_damage() {
  "$python" - "$assets" "$1" <<'PY'
import json, sys
config = sys.argv[1] + "/Resources/Config/"
power = float(sys.argv[2])
factor = json.load(open(config + "ConfigSkillsData.asset.json"))["fields"]["section03"]["value1"]
perk = next(l.split("\t") for l in open(config + "Perks.tsv", encoding="utf-8") if l.startswith("Damage\t"))
e = power * factor
print("%d" % round(e + e * float(perk[2])))
PY
}
timeout 100 "$player" -batchmode -bundle "$work/bundle" $screen_args -frames 30 > "$work/out0" 2>&1
find_save_folder
place_save() {
printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500,"Gems":50,"Souls":100},
"unlockIds":[1,2],
"runestones":{"owned":[{"id":"Frost","level":1,"experience":0,"enabled":false,"seen":false}]},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],
"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":{"itemId":"amulet_moon","count":1,"itemLevel":1,"equipped":true}}]}]}' |
  put_save
}
place_save

# Window points (half the pixels, y from the top) of the skills button, the cleave's cell and
# the frost cell; pixel points of the checks. All from the prefabs' anchors and sizes, on a
# canvas scaled by the frame's height over the reference height (2208).
"$python" - "$assets" "$work" <<'PY' || fail=1
import os
import json, sys
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
s = H / 2208.0
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
def component(node, script):
    return next(c for c in node["components"] if c.get("script") == script or c.get("class") == script)
panel9 = child(load("Window9"), "Panel")
area = inside(anchors(panel9), anchors(child(panel9, "Content")))
hero, content, row = load("Content23"), load("Content25"), load("Heroes/SkillRow")
buttons = inside(area, anchors(child(hero, "Buttons")))
(bmin, bmax) = inside(buttons, anchors(child(child(hero, "Buttons"), "Skills")))
rows_node = child(content, "Rows")
(rmin, rmax) = inside(area, anchors(rows_node))
row_h = component(row, "OrvanEngine.UI.LayoutElement")["m_PreferredHeight"] * s
(cmin, cmax) = anchors(child(row, "Second"))
def px(fx, fy):
    return fx * W, (1 - fy) * H
left, right, top = rmin[0] * W, rmax[0] * W, (1 - rmax[1]) * H
cleave = (left + (right - left) * (cmin[0] + cmax[0]) / 2, top + row_h * (1 - (cmin[1] + cmax[1]) / 2))
details = child(rows_node, "Details")
stones = child(details, "Stones")
srect = component(stones, "RectTransform")
group = component(stones, "OrvanEngine.UI.HorizontalLayoutGroup")
cell = load("Heroes/RunestoneCell")
cell_w = component(cell, "OrvanEngine.UI.LayoutElement")["m_PreferredWidth"] * s
gap = group["m_Spacing"] * s
panel_top = top + row_h
# The stones' strip hangs from the panel's top by its pivot; three cells side by side, centred.
strip_top = panel_top - srect["m_AnchoredPosition"][1] * s
strip_h = srect["m_SizeDelta"][1] * s
centre_x = (left + right) / 2
def cell_point(i, fx, fy):
    x0 = centre_x - (3 * cell_w + 2 * gap) / 2 + i * (cell_w + gap)
    return x0 + fx * cell_w, strip_top + (1 - fy) * strip_h
frost = cell_point(2, 0.5, 0.6)
title = child(cell, "Title")
(tmin, tmax) = anchors(title)
tl, br = cell_point(2, tmin[0], tmax[1]), cell_point(2, tmax[0], tmin[1])
with open(work + "/points", "w") as out:
    out.write("%.2f %.2f\n" % ((bmin[0] + bmax[0]) / 2 * W / 2, (1 - (bmin[1] + bmax[1]) / 2) * H / 2))
    out.write("%.2f %.2f\n" % (cleave[0] / 2, cleave[1] / 2))
    out.write("%.2f %.2f\n" % (frost[0] / 2, frost[1] / 2))
# The colours: the backdrop is opaque; a cell's frame is the sheet's panel colour under the
# white tint, at the cell group's alpha (1 chosen, 0.5 plain) over the backdrop.
sheet = {x["name"]: x for x in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
back_image = component(details, "OrvanEngine.UI.Image")
backdrop = [255 * back_image["m_Color"][k] for k in "rgb"]
frame = [255 * sheet["panel"]["colour"][k] for k in range(3)]
half = [0.5 * frame[k] + 0.5 * backdrop[k] for k in range(3)]
# The frost's button, tapped last, keeps the selectable's highlighted tint (245/255 grey).
tapped = [frame[k] * 245 / 255 for k in range(3)]
checks = {
    # Left of the title's text, between the title's band and the stones' strip.
    "backdrop": (left + 10 * s, (panel_top + strip_top) / 2 + 40 * s, backdrop),
    "chosen frame": (cell_point(2, 0.1, 0.6)[0], cell_point(2, 0.1, 0.6)[1], tapped),
    "plain frame": (cell_point(0, 0.1, 0.6)[0], cell_point(0, 0.1, 0.6)[1], half),
}
# The description hangs from the panel's top by its pivot (0.5, 1), as wide as the panel less its margin.
drect = component(child(details, "Description"), "RectTransform")
d_top = panel_top - drect["m_AnchoredPosition"][1] * s
description = [int(left - drect["m_SizeDelta"][0] * s / 2), int(d_top), int(right + drect["m_SizeDelta"][0] * s / 2), int(d_top + drect["m_SizeDelta"][1] * s)]
json.dump({"checks": {k: [v[0], v[1], [round(c) for c in v[2]]] for k, v in checks.items()},
           "title": [int(tl[0]), int(tl[1]), int(br[0]), int(br[1])], "description": description}, open(work + "/expect.json", "w"))
PY
{ read sx sy; read cx cy; read fx fy; } < "$work/points"
printf '{ "events": [ { "frame": 400, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 402, "do": "touchEnded", "id": 1, "x": %s, "y": %s },
  { "frame": 560, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 562, "do": "touchEnded", "id": 1, "x": %s, "y": %s },
  { "frame": 660, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 662, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$sx" "$sy" "$sx" "$sy" "$cx" "$cy" "$cx" "$cy" "$fx" "$fy" "$fx" "$fy" > "$work/taps.json"
run 1 -frames 900 -scenario "$work/taps.json" -console "later 60 heroes open" -console "later 700 menu state" -screenshot "$work/frame.png"
power=$(grep -o '^Hero screen: .* power [0-9]*$' "$work/out1" | sed 's/.* power //')
damage=$(cleave_damage "${power:-none}") || { echo "no hand value of the cleave's damage (hero screen's power: '$power')"; fail=1; }
[ "${damage:-0}" -gt 0 ] || { echo "the cleave's damage by hand is '$damage': no skill power to describe"; fail=1; }
hl="<color=#FDEDBA>"
got=$(grep -o 'Skill list: [A-Z]* in place.*\|Skill details: .*\|Menus: top 9 content 25.*' "$work/out1" | tr '\n' '|')
want="Skill list: CLEAVE in place of WHIRL|\
Skill details: CLEAVE: BASIC (in use, chosen) | EMBER (new) | FROST (new); A heavy blow ahead: $hl$damage</color> damage|\
Skill details: tapped FROST, sound 19|\
Skill details: CLEAVE: BASIC | EMBER (new) | FROST (in use, chosen); Ability cooldowns $percent|\
Menus: top 9 content 25 busy false|"
echo "$got"
[ "$got" = "$want" ] || { echo "expected: $want"; fail=1; }
decrypt | grep -q '"sockets":\[{"id":"Frost","slotKind":1}\]' || { echo "the save does not hold the frost as the cleave's runestone:"; decrypt | grep -o '"sockets":[^]]*]'; fail=1; }
decrypt | grep -q '"id":"Frost","level":1,"experience":0,"enabled":false,"seen":true' || { echo "the frost is not saved as seen"; fail=1; }

"$python" - "$work" <<'PY' || fail=1
import json, os, sys
import pngframe
work = sys.argv[1]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
expect = json.load(open(work + "/expect.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/frame.png", (W, H))
bad = False
for what, (x, y, want) in expect["checks"].items():
    got = list(rows[int(y)][int(x) * bpp:int(x) * bpp + 3])
    if any(abs(g - e) > 3 for g, e in zip(got, want)):
        print("%s at %d,%d: %s, worked out %s" % (what, x, y, got, want))
        bad = True
x0, y0, x1, y1 = expect["title"]
# Three times as large for the reader.
with open(work + "/title.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (y1 - y0)))
    for y in range(y0, y1):
        line = bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3] for _ in range(3))
        line = b"".join(line[i:i + 9] for i in range(0, len(line), 9))
        out.write(line * 3)
sys.exit(1 if bad else 0)
PY
tesseract "$work/title.ppm" "$work/ocr" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "FROST" "$work/ocr.txt" || { echo "OCR did not read the frost cell's title:"; cat "$work/ocr.txt"; fail=1; }
# The skill list lies over the hero screen in window 9: its back button shows, in its own face (the
# sheet's back colour times its tint), not a second close button.
"$python" - "$assets" "$work" <<'PY' || fail=1
import json, os, sys
import pngframe
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/frame.png", (W, H))
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
panel = child(json.load(open(assets + "/Resources/Menus/Window9.prefab.json")), "Panel")
faces = {}
for name in ("Back", "Close"):
    node = child(panel, name)
    (mn, mx) = inside(anchors(panel), anchors(node))
    image = next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
    sprite = sheet[image["m_Sprite"].split("/")[-1]]
    want = [round(255 * sprite[k] * image["m_Color"][c]) for k, c in enumerate("rgb")]
    x, y = int(mn[0] * W) + 6, int((1 - (mn[1] + mx[1]) / 2) * H)
    got = list(rows[y][x * bpp:x * bpp + 3])
    faces[name] = want
    if any(abs(g - e) > 3 for g, e in zip(got, want)):
        sys.exit("%s's face at (%d, %d): %s, worked out %s" % (name, x, y, got, want))
if faces["Back"] == faces["Close"]:
    sys.exit("the back button wears the close button's face %s" % faces["Close"])
PY

# A second tap on the cleave closes the panel.
printf '{ "events": [ { "frame": 400, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 402, "do": "touchEnded", "id": 1, "x": %s, "y": %s },
  { "frame": 560, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 562, "do": "touchEnded", "id": 1, "x": %s, "y": %s },
  { "frame": 660, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 662, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$sx" "$sy" "$sx" "$sy" "$cx" "$cy" "$cx" "$cy" "$cx" "$cy" "$cx" "$cy" > "$work/close.json"
run 2 -batchmode -frames 900 -scenario "$work/close.json" -console "later 60 heroes open" -console "later 700 heroes pools"
grep -o 'Skill details: closed' "$work/out2" | grep -qc . || { echo "the second tap did not close the details"; fail=1; }
grep -qF "Heroes: the runestone cell pool made" "$work/out2" || { echo "no line of the runestone cell pool"; fail=1; }

# The skill menu: the cleave's own screen pushed by the panel's more button.
place_save
"$python" - "$assets" "$work" <<'PY' || fail=1
import os
import json, sys
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
s = H / 2208.0
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
def component(node, script):
    return next(c for c in node["components"] if c.get("script") == script or c.get("class") == script)
panel9 = child(load("Window9"), "Panel")
area = inside(anchors(panel9), anchors(child(panel9, "Content")))
content, row, menu = load("Content25"), load("Heroes/SkillRow"), load("Content56")
(rmin, rmax) = inside(area, anchors(child(content, "Rows")))
row_h = component(row, "OrvanEngine.UI.LayoutElement")["m_PreferredHeight"] * s
left, right, top = rmin[0] * W, rmax[0] * W, (1 - rmax[1]) * H
more = component(child(child(child(content, "Rows"), "Details"), "More"), "RectTransform")
# Hung from the panel's top right corner by its pivot (1, 1).
mx = right + more["m_AnchoredPosition"][0] * s - more["m_SizeDelta"][0] * s / 2
my = top + row_h - more["m_AnchoredPosition"][1] * s + more["m_SizeDelta"][1] * s / 2
def rect(path):
    node, r = menu, area
    for name in path:
        node = child(node, name)
        r = inside(r, anchors(node))
    return r
(vmin, vmax) = rect(["Runestones", "Scroll", "Viewport"])
stones = child(child(child(child(menu, "Runestones"), "Scroll"), "Viewport"), "Stones")
srect = component(stones, "RectTransform")
gap = component(stones, "OrvanEngine.UI.HorizontalLayoutGroup")["m_Spacing"] * s
cell_w = component(load("Heroes/RunestoneCell"), "OrvanEngine.UI.LayoutElement")["m_PreferredWidth"] * s
strip_top = (1 - vmax[1]) * H - srect["m_AnchoredPosition"][1] * s
strip_h = srect["m_SizeDelta"][1] * s
# Two cells (the ember, the frost) side by side, centred.
x0 = (vmin[0] + vmax[0]) / 2 * W - (2 * cell_w + gap) / 2 + (cell_w + gap)
frost = (x0 + cell_w / 2, strip_top + 0.4 * strip_h)
(nmin, nmax) = rect(["Name"])
(umin, umax) = rect(["Used"])
with open(work + "/points56", "w") as out:
    out.write("%.2f %.2f\n" % (mx / 2, my / 2))
    out.write("%.2f %.2f\n" % (frost[0] / 2, frost[1] / 2))
used = component(child(menu, "Used"), "OrvanEngine.UI.Image")["m_Color"]
json.dump({"name": [int(nmin[0] * W), int((1 - nmax[1]) * H), int(nmax[0] * W), int((1 - nmin[1]) * H)],
           "used": [(umin[0] + umax[0]) / 2 * W, (1 - (umin[1] + umax[1]) / 2) * H, [round(255 * used[k]) for k in "rgb"]]},
          open(work + "/expect56.json", "w"))
PY
{ read mx my; read gx gy; } < "$work/points56"
printf '{ "events": [ { "frame": 400, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 402, "do": "touchEnded", "id": 1, "x": %s, "y": %s },
  { "frame": 560, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 562, "do": "touchEnded", "id": 1, "x": %s, "y": %s },
  { "frame": 660, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 662, "do": "touchEnded", "id": 1, "x": %s, "y": %s },
  { "frame": 800, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 802, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$sx" "$sy" "$sx" "$sy" "$cx" "$cy" "$cx" "$cy" "$mx" "$my" "$mx" "$my" "$gx" "$gy" "$gx" "$gy" > "$work/more.json"
run 3 -frames 1000 -scenario "$work/more.json" -console "later 60 heroes open" -console "later 900 menu state" -screenshot "$work/menu56.png"
got=$(grep -o 'Skill details: more.*\|Skill menu: .*\|Menus: top 9 content 56.*' "$work/out3" | tr '\n' '|')
want="Skill details: more about CLEAVE|\
Skill menu: CLEAVE (used), cooldown $plain s: EMBER (new) | FROST (new); A heavy blow ahead: $hl$damage</color> damage|\
Skill menu: CLEAVE (used), cooldown $frosted s: EMBER (new) | FROST (chosen); Ability cooldowns $percent|\
Skill menu: tapped FROST, sound 19|\
Menus: top 9 content 56 busy false|"
echo "$got"
[ "$got" = "$want" ] || { echo "expected: $want"; fail=1; }
decrypt | grep -q '"sockets":\[{"id":"Frost","slotKind":1}\]' || { echo "the skill menu's tap did not save the frost as the cleave's runestone"; fail=1; }
"$python" - "$work" <<'PY' || fail=1
import json, os, sys
import pngframe
work = sys.argv[1]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
expect = json.load(open(work + "/expect56.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/menu56.png", (W, H))
x, y, want = expect["used"]
got = list(rows[int(y)][int(x) * bpp:int(x) * bpp + 3])
bad = any(abs(g - e) > 3 for g, e in zip(got, want))
if bad:
    print("the used marker at %d,%d: %s, the prefab's %s" % (x, y, got, want))
x0, y0, x1, y1 = expect["name"]
with open(work + "/name56.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for yy in range(y0, y1):
        out.write(bytes(b for xx in range(x0, x1) for b in rows[yy][xx * bpp:xx * bpp + 3]))
sys.exit(1 if bad else 0)
PY
tesseract "$work/name56.ppm" "$work/ocr56" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "CLEAVE" "$work/ocr56.txt" || { echo "OCR did not read the skill menu's name:"; cat "$work/ocr56.txt"; fail=1; }

# The basic runestone's description, drawn: tesseract reads the damage, drawn in the
# highlight colour (253, 237, 186) between the line's own white words.
printf '{ "events": [ { "frame": 400, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 402, "do": "touchEnded", "id": 1, "x": %s, "y": %s },
  { "frame": 560, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 562, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$sx" "$sy" "$sx" "$sy" "$cx" "$cy" "$cx" "$cy" > "$work/basic.json"
place_save
run 4 -frames 700 -scenario "$work/basic.json" -console "later 60 heroes open" -screenshot "$work/basic.png"
"$python" - "$work" <<'PY' || fail=1
import json, os, sys
import pngframe
work = sys.argv[1]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
x0, y0, x1, y1 = json.load(open(work + "/expect.json"))["description"]
w, h, bpp, rows = pngframe.read_rows(work + "/basic.png", (W, H))
def columns(want):
    return [x for y in range(y0, y1) for x in range(x0, x1) if max(abs(a - b) for a, b in zip(rows[y][x * bpp:x * bpp + 3], want)) <= 3]
white, highlight = columns((255, 255, 255)), columns((253, 237, 186))
bad = 0
if len(white) < 100 or len(highlight) < 8:
    print("the description has %d white and %d highlighted text pixels" % (len(white), len(highlight))); bad = 1
elif not min(white) < min(highlight) <= max(highlight) < max(white):
    print("the highlighted damage (x %d to %d) does not stand between the white words (x %d to %d)" % (min(highlight), max(highlight), min(white), max(white))); bad = 1
# Three times as large for the reader.
with open(work + "/description.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (y1 - y0)))
    for y in range(y0, y1):
        line = bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3] for _ in range(3))
        out.write(line * 3)
sys.exit(bad)
PY
tesseract "$work/description.ppm" "$work/description" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qxF "A heavy blow ahead: $damage damage" "$work/description.txt" || { echo "OCR did not read the cleave's damage $damage:"; cat "$work/description.txt"; fail=1; }
exit $fail
