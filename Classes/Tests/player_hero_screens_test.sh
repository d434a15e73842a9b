#!/bin/sh
# The hero screens through the real program, on a placed save: a knight with an
# iron sword of item level 1 equipped and an ember axe of item level 5 in the bag.
# "heroes open" shows the hero screen in window 9 (the side menu's route): its
# line names the hero, the level and the attack, which is the knight's 20 with
# the sword's value at level 1 (10) under the hero's attack formula; tesseract
# reads the hero's name from the frame, and the odd stat row's stripe is the
# colour worked out by hand over the panel. A tap on the skills button (its point
# from the prefab's anchors) pushes the skill content over the hero screen; the
# rename button opens the name entry, and a name typed there is the screen's next.
# In the skill list a tap on the whirl's alternative uses it in its place, and the
# next floor's HUD shows it on the ability bar's first button.
# Window 23 lists the weapons, the worn sword first; a tap on the axe row's equip
# button equips it (event 41, the sword back in the bag, the rows rebuilt), and
# the hero screen's attack then follows the item values worked out by hand from
# the balance's formula floor((1.15^level - 1) / 0.15 x 10): 10 for the sword at
# level 1, 67 for the axe at level 5, each added to the knight's 20 before the
# hero's multiplier. Selling the axe from the bag, as the item screen's salvage
# does, pays its salvage value in coins (event 39) and the list loses its row.
# On the fighting floor the HUD's special button (its point from the HUD's
# prefabs) opens window 23, and tesseract reads the first row's item name.
# Window 23 asked for tab 5 warns, naming the tab, and stays on the last one.
# Content 36 in window 32 lists the weapons by level and a sale rebuilds it; content 37 (its second tab) too.
#   player_hero_screens_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
# Each run draws only its last 10 refreshes (before its frame limit or its scenario's end): its frame, where it takes one, is the last.
run() { n=$1; shift; run_checked "$n" -bundle "$work/bundle" $screen_args -draw-last 10 "$@"; }

# A first run finds the persistent folder the saves live in.
run 1 -batchmode -frames 30
find_save_folder
save_text() {
printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500,"Gems":50,"Souls":100},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],
"items":{"stacks":[{"itemId":"axe_ember","count":1,"itemLevel":5}]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}'
}
place_save() { save_text | put_save; }
place_save
save_text | save_file "$work/save.json"
# The batchmode runs that differ only by what they tap and type share a start or two: each run is a
# part of one (split_parts), the game restarted onto the placed save between them ("restart" alone
# where a run went on from the one before's save), each part ending 20 frames after its last line.
fight_lines() { echo "fight"; echo "enter 1"; echo "later 80 phase Fight"; }
parts_run() { # N SCENARIO RUN..., console lines on stdin
  _n=$1 _scenario=$2; shift 2
  _runs=$*
  set --
  while IFS= read -r _l; do set -- "$@" -console "$_l"; done
  player_run "$_n" -bundle "$work/bundle" $screen_args -batchmode -frames 20000 -scenario "$_scenario" "$@"
  [ "$status" -eq 0 ] || { tail -40 "$work/out$_n"; echo "run $_n: exit status $status"; exit 1; }
  split_parts "$_n" $_runs
}

# The skills button's window point (half the pixels, y from the top), from the prefabs.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os, sys
from prefabanchors import skills_button_point
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
open(work + "/skills-point", "w").write("%.2f %.2f\n" % skills_button_point(assets, W, H))
PY
read sx sy < "$work/skills-point"
# Run 3 writes the hero screen's frame at refresh 400 (before its tap on the skills button there) and
# pushes the skill content after it; what it logged up to the frame is run 2's.
printf '{ "events": [ { "frame": 400, "do": "screenshot", "file": "%s" }, { "frame": 400, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 402, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$work/frame.png" "$sx" "$sy" "$sx" "$sy" > "$work/taps.json"
run 3 -frames 640 -scenario "$work/taps.json" -console "later 60 heroes open" -console "later 300 menu state" -console "later 560 menu state"
grep -qF "$(shot_line "$work/frame.png" 400)" "$work/out3" || { grep "^orvan-player: " "$work/out3"; echo "run 3: no frame at refresh 400"; exit 1; }
sed -n "1,/^orvan-player: the frame at refresh 400 /p" "$work/out3" > "$work/out2"
grep -qF "Player save: the primary save is used" "$work/out2" || { echo "run 2 did not start on the placed save"; fail=1; }
grep -qF "Menus: top 9 content 23 busy false" "$work/out2" || { echo "the hero screen was not on top"; fail=1; }
grep -q "Menus: .* are placeholders" "$work/out2" && grep -q "Menus: content 23 " "$work/out2" && { echo "the hero screen did not come from the data"; fail=1; }
line=$(grep -o "Hero screen: .*" "$work/out2" | tail -n 1)
echo "$line"
case "$line" in
  "Hero screen: WANDERER level 3 attack "*) ;;
  *) echo "the hero screen's line: $line"; fail=1 ;;
esac

# Points and colours from the prefabs: the name label cut out for OCR, the second
# stat row (the first striped one).
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
from prefabanchors import anchors, child, inside
def image_tint(node):
    image = next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
    return [image["m_Color"][k] for k in "rgba"], image.get("m_Sprite")
window, content, row = load("Window9"), load("Content23"), load("Heroes/StatRow")
panel = child(window, "Panel")
area = inside(anchors(panel), anchors(child(panel, "Content")))
name = inside(area, anchors(child(content, "Name")))
rows = inside(area, anchors(child(content, "Rows")))
# The left column holds the first section's header and its 19 rows; the right one
# the other three headers and 19 rows: 22 lines a column. Row 1 is the third line.
step = 1.0 / 22
rmin, rmax = rows
row_top = rmax[1] - (rmax[1] - rmin[1]) * step * 2
row_bottom = rmax[1] - (rmax[1] - rmin[1]) * step * 3
left_end = rmin[0] + (rmax[0] - rmin[0]) * 0.48
def pixel(fx, fy):
    x, y = int(fx * W), int((1 - fy) * H)
    return list(rows_px[y][x * bpp:x * bpp + 3])
w, h, bpp, rows_px = pngframe.read_rows(work + "/frame.png", (W, H))
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
(ptint, psprite) = image_tint(panel)
backdrop = [255 * sheet[psprite.split("/")[-1]]["colour"][k] * ptint[k] for k in range(3)]
(stint, ssprite) = image_tint(row)
assert ssprite is None, "the stripe is drawn without a sprite"
a = stint[3]
striped = [round((1 - a) * backdrop[k] + a * 255 * stint[k]) for k in range(3)]
# A point in the row between its name and its first value.
fx = rmin[0] + (left_end - rmin[0]) * 0.6
checks = [("the striped second row", pixel(fx, (row_top + row_bottom) / 2), striped),
          ("the plain first row", pixel(fx, row_top + (rmax[1] - rmin[1]) * step / 2), [round(v) for v in backdrop])]
bad = False
for what, got, want in checks:
    if any(abs(g - e) > 2 for g, e in zip(got, want)):
        print("%s: %s, worked out %s" % (what, got, want))
        bad = True
(nmin, nmax) = name
x0, x1 = int(nmin[0] * W), int(nmax[0] * W)
y0, y1 = int((1 - nmax[1]) * H), int((1 - nmin[1]) * H)
with open(work + "/name.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows_px[y][x * bpp:x * bpp + 3]))
sys.exit(1 if bad else 0)
PY
tesseract "$work/name.ppm" "$work/ocr" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "WANDERER" "$work/ocr.txt" || { echo "OCR did not read the hero's name:"; cat "$work/ocr.txt"; fail=1; }

# A tap on the skills button (run 3, above) pushes the skill content over the hero screen.
got=$(grep -o 'Menus: top .*' "$work/out3" | tr '\n' '|')
want="Menus: top 9 content 23 busy false|Menus: top 9 content 25 busy false|"
[ "$got" = "$want" ] || { echo "before and after the tap: $got"; echo "expected: $want"; fail=1; }

# In the skill list, a tap on the second ability of the first row (cleave, the
# whirl's alternative) uses it in place of the whirl (event 33), and the next
# floor's HUD puts it on the ability bar's first button.
read cx cy <<POINT
$("$python" - "$assets" <<'PY'
import os
import json, sys
from prefabanchors import anchors, child, inside
def load(name):
    return json.load(open(sys.argv[1] + "/Resources/Menus/" + name + ".prefab.json"))
w9 = child(load("Window9"), "Panel")
area = inside(anchors(w9), anchors(child(w9, "Content")))
(rmin, rmax) = inside(area, anchors(child(load("Content25"), "Rows")))
(cmin, cmax) = anchors(child(load("Heroes/SkillRow"), "Second"))
# Rows hang from the list's top, 160 reference units each, on a canvas scaled by the
# frame's height over the reference height (2208).
row_px = 160 * int(os.environ["SCREEN_H"]) / 2208.0
x = (rmin[0] + (rmax[0] - rmin[0]) * (cmin[0] + cmax[0]) / 2) * int(os.environ["SCREEN_W"])
y = (1 - rmax[1]) * int(os.environ["SCREEN_H"]) + row_px * (1 - (cmin[1] + cmax[1]) / 2)
print("%.2f %.2f" % (x / 2, y / 2))
PY
)
POINT
read sx sy < "$work/skills-point"
printf '{ "events": [ { "frame": 400, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 402, "do": "touchEnded", "id": 1, "x": %s, "y": %s },
  { "frame": 560, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 562, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$sx" "$sy" "$sx" "$sy" "$cx" "$cy" "$cx" "$cy" > "$work/skill.json"
# Runs 10 and 11: the skill run, then the next floor on what it saved.
echo '{ "events": [ { "frame": 300, "do": "terminate" } ] }' > "$work/end300.json"
parts_scenario "$work/parts10.json" "$work/skill.json" "$work/end300.json"
place_save
parts_run 10 "$work/parts10.json" 10 11 <<LINES
later 60 heroes open
later 620 menu state
later 640 restart
$(fight_lines)
LINES
check_run_errors 10
got=$(grep -o 'Menus: top .*\|Skill list: .*' "$work/out10" | tr '\n' '|')
want="Skill list: WHIRL (used) CLEAVE | TOTEM SUMMON | VOLLEY STORM|Skill list: CLEAVE in place of WHIRL|\
Skill list: WHIRL CLEAVE (used) | TOTEM SUMMON | VOLLEY STORM|Menus: top 9 content 25 busy false|"
[ "$got" = "$want" ] || { echo "the skill run: $got"; echo "expected:      $want"; fail=1; }
check_run_errors 11
grep -qF "HUD: ability bar: CLEAVE, -, -" "$work/out11" || { grep "HUD: ability bar" "$work/out11"; echo "the next floor's HUD did not take the cleave"; fail=1; }

# The rename button opens the name entry over the hero screen; a typed name,
# confirmed, is the hero screen's name once the entry closes.
"$python" - "$assets" "$work" <<'PY' || fail=1
import os
import json, sys
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
def point(rect):
    (rmin, rmax) = rect
    return "%.2f %.2f" % ((rmin[0] + rmax[0]) / 2 * int(os.environ["SCREEN_W"]) / 2, (1 - (rmin[1] + rmax[1]) / 2) * int(os.environ["SCREEN_H"]) / 2)
w9, w27 = child(load("Window9"), "Panel"), child(load("Window27"), "Panel")
area9 = inside(anchors(w9), anchors(child(w9, "Content")))
area27 = inside(anchors(w27), anchors(child(w27, "Content")))
c23, c51 = load("Content23"), load("Content51")
with open(work + "/rename-points", "w") as out:
    for rect in (inside(area9, anchors(child(c23, "Rename"))), inside(area27, anchors(child(c51, "Field"))),
                 inside(area27, anchors(child(c51, "Confirm")))):
        out.write(point(rect) + "\n")
PY
{ read rx ry; read fx fy; read cx cy; } < "$work/rename-points"
printf '{ "events": [ { "frame": 300, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 302, "do": "touchEnded", "id": 1, "x": %s, "y": %s },
  { "frame": 400, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 402, "do": "touchEnded", "id": 1, "x": %s, "y": %s },
  { "frame": 420, "do": "keyboardType", "text": "Ada" }, { "frame": 430, "do": "keyboardReturn" },
  { "frame": 460, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 462, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$rx" "$ry" "$rx" "$ry" "$fx" "$fy" "$fx" "$fy" "$cx" "$cy" "$cx" "$cy" > "$work/rename.json"
# Window 23, then a tap on the second row's action button: the axe is equipped.
read ex ey <<POINT
$("$python" "$(dirname "$0")/hero_row_point.py" "$assets" "$work" 1)
POINT
printf '{ "events": [ { "frame": 400, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 402, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$ex" "$ey" "$ex" "$ey" > "$work/equip.json"
# Runs 9, 4, 5, 8, 14 and 6 in one start: the rename; the equip run on what the rename saved; the
# salvage, the tab 5 and the upgrade list runs and the fight of run 6 each on the placed save.
echo '{ "events": [ { "frame": 400, "do": "terminate" } ] }' > "$work/end400.json"
parts_scenario "$work/parts9.json" "$work/rename.json" "$work/equip.json" - - - "$work/end400.json"
place_save
parts_run 9 "$work/parts9.json" 9 4 5 8 14 6 <<LINES
later 60 heroes open
later 300 menu state
later 640 menu state
later 660 restart
later 60 heroes open
later 200 menu close
later 260 heroes items
later 330 menu state
later 560 menu close
later 620 heroes open
later 700 menu state
later 720 restart $work/save.json
later 60 heroes items
later 200 heroes salvage axe_ember
later 300 menu state
later 320 restart $work/save.json
later 60 heroes items 1
later 120 menu close
later 160 heroes items 5
later 250 menu state
later 270 restart $work/save.json
later 60 heroes list 3 upgrade
later 150 menu state
later 170 restart $work/save.json
$(fight_lines)
LINES
for n in 9 4 5 8 14 6; do check_run_errors $n; done
got=$(grep -o 'Menus: top .*\|Name entry: the name is stored.*\|Hero screen: [A-Z]* ' "$work/out9" | uniq | tr '\n' '|')
want="Hero screen: WANDERER |Menus: top 27 content 51 busy false|Hero screen: ADA |Name entry: the name is stored (1 renames)|Menus: top 9 content 23 busy false|"
[ "$got" = "$want" ] || { echo "the rename run: $got"; echo "expected:       $want"; fail=1; }

# The equip run (run 4, above).
got=$(grep -o 'Menus: top .*\|Equipment overview: .*\|Item row: .*' "$work/out4" | tr '\n' '|')
want="Equipment overview: tab 0, sword_iron (worn) axe_ember|Menus: top 23 content 0 busy false|Item row: equip axe_ember|\
Equipment overview: event 41, axe_ember worn in place of sword_iron|Equipment overview: tab 0, axe_ember (worn) sword_iron|Menus: top 9 content 23 busy false|"
[ "$got" = "$want" ] || { echo "the equip run: $got"; echo "expected:      $want"; fail=1; }
before=$(grep -o 'Hero screen: .* attack [0-9]*' "$work/out4" | sed -n 1p | sed 's/.* attack //')
after=$(grep -o 'Hero screen: .* attack [0-9]*' "$work/out4" | sed -n 2p | sed 's/.* attack //')
"$python" - "$before" "$after" <<'PY' || fail=1
import math, sys
before, after = float(sys.argv[1]), float(sys.argv[2])
def value(level):
    # The product lands a hair under a whole number at level 1; the game's floor takes the whole.
    return math.floor((1.15 ** level - 1) / 0.15 * 10 + 1e-9)
base = 20
old, new = base + value(1), base + value(5)
assert (value(1), value(5)) == (10, 67)
# Both shown values are rounded: the multiplier is known to half a unit of the first.
want = before * new / old
slack = 0.5 * new / old + 0.5
if abs(after - want) > slack:
    sys.exit("the attack went from %g to %g; the item values give %.1f (within %.1f)" % (before, after, want, slack))
PY

# The axe sold from the bag while window 23 shows it (run 5, above).
got=$(grep -o 'Menus: top .*\|Equipment overview: .*\|Heroes: .*' "$work/out5" | tr '\n' '|')
paid=$(grep -o 'Heroes: salvaged axe_ember for [0-9]* coins' "$work/out5" | sed 's/.* for //; s/ coins//')
want="Equipment overview: tab 0, sword_iron (worn) axe_ember|Equipment overview: event 37, coins $paid to $((500 + ${paid:-0}))|Equipment overview: event 39, axe_ember for $paid|Heroes: salvaged axe_ember for $paid coins|\
Equipment overview: tab 0, sword_iron (worn)|Menus: top 23 content 0 busy false|"
[ -n "$paid" ] && [ "$paid" -gt 0 ] && [ "$got" = "$want" ] || { echo "the salvage run: $got"; echo "expected:        $want"; fail=1; }

# The HUD's special button during the fight opens window 23 on the weapons (run 6 above).
hud_run() {
  n=$1; shift
  timeout 200 "$player" -bundle "$work/bundle" $screen_args -draw-last 10 "$@" -console "fight" -console "enter 1" -console "later 80 phase Fight" > "$work/out$n" 2>&1 ||
    { tail -40 "$work/out$n"; echo "run $n failed"; fail=1; }
  check_run_errors "$n"
}
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out6" | head -n 1)
if [ -z "$shown" ]; then echo "the HUD was not shown when the floor was fought"; fail=1; else
  read sx sy <<POINT
$("$python" "$(dirname "$0")/hero_special_point.py" "$assets" 3)
POINT
  # The tap counts its frames from the refresh that logged the HUD's showing: how many
  # frames the floor's scene takes to load is the machine's business (a run under load
  # took more, and a tap at a fixed frame met the main screen); 40 frames, as the bar's
  # buttons slide in one after another after it. The run ends once
  # window 23 is reported on top, its last frame the one read below.
  printf '{ "events": [ { "after": "HUD: shown at frame", "frame": 40, "do": "touchBegan", "id": 1, "x": %s, "y": %s },
  { "after": "HUD: shown at frame", "frame": 42, "do": "touchEnded", "id": 1, "x": %s, "y": %s },
  { "after": "Menus: top 23 content 0", "frame": 4, "do": "terminate" } ] }\n' "$sx" "$sy" "$sx" "$sy" > "$work/special.json"
  place_save
  # The console's "later" counts from the console's start, 80 frames before the fight's, and
  # leaves out the frames of a floor entry; 100 frames after the tap then.
  hud_run 7 -frames 3000 -scenario "$work/special.json" -console "later $((20 + 100 + 80)) menu state" -screenshot "$work/special.png"
  shown7=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out7" | head -n 1)
  echo "the HUD was shown at frame $shown in run 6 and $shown7 in run 7"
  grep -qF "Menus: top 23 content 0 busy false" "$work/out7" || { grep "Menus:" "$work/out7"; echo "the special button did not open window 23"; fail=1; }
  read x0 y0 x1 y1 <<RECT
$("$python" "$(dirname "$0")/hero_row_point.py" "$assets" "$work" 0 name)
RECT
  "$python" - "$work" "$(dirname "$0")" "$x0" "$y0" "$x1" "$y1" <<'PY' || fail=1
import os
import sys
sys.path.insert(0, sys.argv[2])
import pngframe
x0, y0, x1, y1 = (int(v) for v in sys.argv[3:7])
w, h, bpp, rows = pngframe.read_rows(sys.argv[1] + "/special.png", (int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])))
with open(sys.argv[1] + "/row.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
  tesseract "$work/row.ppm" "$work/row" --psm 7 > /dev/null 2>&1
  grep -qF "IRON SWORD" "$work/row.txt" || { echo "OCR of the first row's name:"; cat "$work/row.txt"; fail=1; }
fi

# A tab outside the four: a warning naming it, and the last tab (1) shown again (run 8, above).
got=$(grep -o 'Menus: top .*\|Equipment overview: .*' "$work/out8" | tr '\n' '|')
want="Equipment overview: tab 1, no rows|Equipment overview: there is no tab 5; the last tab stays|Equipment overview: tab 1, no rows|Menus: top 23 content 0 busy false|"
[ "$got" = "$want" ] || { echo "the tab 5 run: $got"; echo "expected:      $want"; fail=1; }

# Content 36, the first tab of window 32: the hero's weapons, the bag's and the worn one in ascending
# level, one pooled row each; tesseract reads the first row's name where the prefabs
# put it (rows of 150 reference units from the list's top, on a canvas scaled by the
# frame's height over 2208). Selling the axe while the list is open rebuilds it
# (event 39) without the axe. Content 37 is the same list for another parameter type;
# the hero has no charm.
place_save
run 13 -frames 420 -console "later 60 heroes list 1" -console "later 200 menu state" -console "later 240 heroes salvage axe_ember" \
  -console "later 340 menu state" -screenshot "$work/list.png"
got=$(grep -o 'Menus: top .*\|Equipment list: .*' "$work/out13" | tr '\n' '|')
want="Equipment list: content 36 type 1, sword_iron (worn) axe_ember|Menus: top 32 content 36 busy false|\
Equipment list: event 39, axe_ember leaves|Equipment list: content 36 type 1, sword_iron (worn)|Menus: top 32 content 36 busy false|"
[ "$got" = "$want" ] || { echo "the list run: $got"; echo "expected:     $want"; fail=1; }
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import os
import json, sys
sys.path.insert(0, sys.argv[3])
import pngframe
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def load(name):
    return json.load(open(sys.argv[1] + "/Resources/Menus/" + name + ".prefab.json"))
panel = child(load("Window32"), "Panel")
area = inside(anchors(panel), anchors(child(panel, "Content")))
(rmin, rmax) = inside(area, anchors(child(load("Content36"), "Rows")))
(nmin, nmax) = anchors(child(load("Heroes/InventoryItemCell"), "Name"))
row_px = 150 * H / 2208.0
top = (1 - rmax[1]) * H
x0, x1 = int((rmin[0] + (rmax[0] - rmin[0]) * nmin[0]) * W), int((rmin[0] + (rmax[0] - rmin[0]) * nmax[0]) * W)
y0, y1 = int(top + row_px * (1 - nmax[1])), int(top + row_px * (1 - nmin[1]))
w, h, bpp, rows = pngframe.read_rows(sys.argv[2] + "/list.png", (W, H))
with open(sys.argv[2] + "/listrow.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
tesseract "$work/listrow.ppm" "$work/listrow" --psm 7 > /dev/null 2>&1
grep -qF "IRON SWORD" "$work/listrow.txt" || { echo "OCR of the list's first row:"; cat "$work/listrow.txt"; fail=1; }
# The upgrade list (run 14, above).
got=$(grep -o 'Menus: top .*\|Equipment upgrade list: .*' "$work/out14" | tr '\n' '|')
want="Equipment upgrade list: content 37 type 3, no rows|Menus: top 32 content 37 busy false|"
[ "$got" = "$want" ] || { echo "the upgrade list run: $got"; echo "expected:             $want"; fail=1; }
# The hero screen's list buttons by taps (points from the prefabs' anchors): the weapons' button
# opens both weapon lists in window 32 over the screen; its close button goes back to the hero
# screen, whose charms' button opens the charm lists (the hero has none). The window's header
# reads the charms' title (tesseract); each list button's icon centre is the sheet's flat
# colour of its tab icon, and the three buttons match their golden crop, as do run 2's name and
# first stat rows (ORVAN_RECORD_HERO_GOLDENS=DIR records them).
"$python" - "$assets" "$work" <<'PY' || exit 1
import json, os, sys
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
w9, c23, w32 = load("Window9"), load("Content23"), load("Window32")
area = inside(anchors(child(w9, "Panel")), anchors(child(child(w9, "Panel"), "Content")))
lists = inside(area, anchors(child(c23, "Lists")))
def centre(r):
    return [(r[0][k] + r[1][k]) / 2 for k in range(2)]
def point(f):
    return "%.2f %.2f" % (f[0] * W / 2, (1 - f[1]) * H / 2)
def rect(r):
    return "%d %d %d %d" % (r[0][0] * W, (1 - r[1][1]) * H, r[1][0] * W, (1 - r[0][1]) * H)
rows = inside(area, anchors(child(c23, "Rows")))
# The first section's header and its first three rows: 4 of a column's 22 lines, ending between rows.
top_rows = ([rows[0][0], rows[1][1] - (rows[1][1] - rows[0][1]) * 4 / 22.0], rows[1])
out = {"lists-rect": rect(lists), "name-rect": rect(inside(area, anchors(child(c23, "Name")))), "rows-rect": rect(top_rows), "header-rect": rect(inside(anchors(child(w32, "Panel")), anchors(child(child(w32, "Panel"), "Header")))),
       "close32": point(centre(inside(anchors(child(w32, "Panel")), anchors(child(child(w32, "Panel"), "Close")))))}
for name in ("Weapons", "Armour", "Charms"):
    button = inside(lists, anchors(child(child(c23, "Lists"), name)))
    out[name] = point(centre(button))
    out[name + "-icon"] = "%d %d" % tuple(int(v) for v in (centre(button)[0] * W, (1 - centre(button)[1]) * H))
for key, value in out.items():
    open(work + "/" + key, "w").write(value + "\n")
PY
"$python" - "$work/lists.json" "$(cat "$work/Weapons")" "$(cat "$work/close32")" "$(cat "$work/Charms")" <<'PY'
import json, sys
steps = [("Hero screen: ", 40, sys.argv[2]), ("Equipment list: content 36 type 1", 40, sys.argv[3]), ("Equipment list: content 36 type 1", 100, sys.argv[4])]
events = []
for after, frames, xy in steps:
    x, y = (float(v) for v in xy.split())
    events += [{"frame": frames, "after": after, "do": "touchBegan", "id": 1, "x": x, "y": y},
               {"frame": frames + 2, "after": after, "do": "touchEnded", "id": 1, "x": x, "y": y}]
json.dump({"events": events}, open(sys.argv[1], "w"))
PY
place_save
run 15 -frames 500 -scenario "$work/lists.json" -console "later 60 heroes open" -console "later 95 menu state" -console "later 135 menu state" \
  -console "later 185 menu state" -console "later 420 menu state" -screenshot "$work/lists.png"
got=$(grep -o 'Menus: top .*\|Equipment list: .*' "$work/out15" | tr '\n' '|')
want="Menus: top 9 content 23 busy false|Equipment list: content 36 type 1, sword_iron (worn) axe_ember|Menus: top 32 content 36 busy false|\
Menus: top 9 content 23 busy false|Equipment list: content 36 type 3, no rows|Menus: top 32 content 36 busy false|"
[ "$got" = "$want" ] || { echo "the list buttons' run: $got"; echo "expected:               $want"; fail=1; }
"$python" - "$work/lists.png" "$work/header.ppm" $(cat "$work/header-rect") <<'PY' || fail=1
import sys
import pngframe
x0, y0, x1, y1 = (int(v) for v in sys.argv[3:7])
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], pngframe.screen())
with open(sys.argv[2], "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
tesseract "$work/header.ppm" "$work/header" --psm 7 > /dev/null 2>&1
grep -qF "CHARM" "$work/header.txt" || { echo "OCR of the charm lists' header:"; cat "$work/header.txt"; fail=1; }
# The hero screen with its list buttons, from run 2's frame.
"$python" - "$work/frame.png" "$assets" $(cat "$work/lists-rect") "$(cat "$work/Weapons-icon")" "$(cat "$work/Armour-icon")" "$(cat "$work/Charms-icon")" \
  "$(dirname "$0")/golden" "${ORVAN_RECORD_HERO_GOLDENS:-}" "$(cat "$work/name-rect")" "$(cat "$work/rows-rect")" <<'PY' || fail=1
import json, sys
import pngframe
W, H = pngframe.screen()
x0, y0, x1, y1 = (int(v) for v in sys.argv[3:7])
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
sheet = {s["name"]: s for s in json.load(open(sys.argv[2] + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
bad = False
for where, icon in zip(sys.argv[7:10], ("tab_weapons", "tab_armour", "tab_charms")):
    x, y = (int(v) for v in where.split())
    got = tuple(rows[y][x * bpp:x * bpp + 3])
    want = tuple(round(255 * c) for c in sheet[icon]["colour"][:3])
    if max(abs(a - b) for a, b in zip(got, want)) > 3:
        print("the %s button's centre: %s, the sheet's %s" % (icon, got, want))
        bad = True
crops = {"list-buttons": (x0, H - y1, x1 - x0, y1 - y0)}
# Beside the OCR of the hero's name and the stripes worked out by hand (run 2): the name and the table's first rows.
for name, where in (("name", sys.argv[12]), ("rows", sys.argv[13])):
    a, b, c, d = (int(v) for v in where.split())
    crops[name] = (a, H - d, c - a, d - b)
ok = pngframe.golden_crops(rows, H, bpp, crops, "hero-screen", sys.argv[10], sys.argv[11])
sys.exit(1 if bad or not ok else 0)
PY
exit $fail
