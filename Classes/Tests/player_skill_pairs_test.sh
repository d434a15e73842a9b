#!/bin/sh
# The skill-pair list (content 26) in window 32 through the real program, on a placed save of a
# knight using Whirl. A console line opens the window on the content: the menu state has it on
# top, the list logs the pairs of the skills settings' pair table (Whirl in use) with rows 1 and 3
# tinted, tesseract reads the window's title and both names of every row where the prefabs put
# them, and every row's gap between its two skills has the list well's colour, the odd rows with
# the odd-row tint (53, 57, 98) at alpha 0.2 over it, worked out by hand from the prefab. A second run
# equips the hero's Cleave by the console while the list is shown: the list logs Cleave in use beside Whirl
# (event 33), and the in-use marker, drawn beside Whirl's name only in the first run, is drawn beside both.
#   player_skill_pairs_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
frames_case

# Rectangles (pixels: x0 y0 x1 y1) of window 32's header, and of row N's parts, from the prefabs' anchors:
# the rows stand from the list's top, 160 reference units each, the canvas matching 2208 units to the height.
#   rect header | rect row N PATH | row N   (the last: the pixel in the gap between the row's skills)
rect() {
  "$python" - "$assets" "$W" "$H" "$@" <<'PY'
import json, sys
from prefabanchors import anchors, child, inside
assets, W, H = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
args = sys.argv[4:]
load = lambda name: json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
panel = child(load("Window32"), "Panel")
def out(area):
    (amin, amax) = area
    print("%d %d %d %d" % (int(amin[0] * W), int((1 - amax[1]) * H), int(amax[0] * W), int((1 - amin[1]) * H)))
if args[0] == "header":
    out(inside(anchors(panel), anchors(child(panel, "Header"))))
    sys.exit(0)
content = load("Content26")
scroll = child(content, "Scroll")
well = inside(inside(inside(anchors(panel), anchors(child(panel, "Content"))), anchors(scroll)), anchors(child(scroll, "Viewport")))
n = int(args[1])
row = 160 / 2208.0
(wmin, wmax) = well
top = wmax[1] - n * row
area = ([wmin[0], top - row], [wmax[0], top])
if args[0] == "row":
    node = json.load(open(assets + "/Resources/Menus/Heroes/SkillPairCell.prefab.json"))
    for name in args[2].split("/"):
        node = child(node, name)
        area = inside(area, anchors(node))
    out(area)
else:
    # The gap's middle between the two skill widgets, at the row's middle height.
    cell = json.load(open(assets + "/Resources/Menus/Heroes/SkillPairCell.prefab.json"))
    gap = (anchors(child(cell, "First"))[1][0] + anchors(child(cell, "Second"))[0][0]) / 2
    print("%d %d" % (int((area[0][0] + gap * (area[1][0] - area[0][0])) * W), int((1 - (top - row / 2)) * H)))
PY
}
# The text tesseract reads in the rectangle x0 y0 x1 y1 of the frame $1.
read_label() {
  "$python" - "$1" "$work/label.ppm" "$W" "$H" $2 <<'PY' || return
import sys
import pngframe
x0, y0, x1, y1 = (int(v) for v in sys.argv[5:9])
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (int(sys.argv[3]), int(sys.argv[4])))
with open(sys.argv[2], "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
  tesseract "$work/label.ppm" "$work/label" --psm 7 > /dev/null 2>&1
  cat "$work/label.txt"
}

run_checked 1 -batchmode -bundle "$work/bundle" -frames 30
find_save_folder
printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500,"Gems":50,"Souls":100},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],
"items":{"stacks":[]},"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save

run_on_placed_save 2 -bundle "$work/bundle" $screen_args -draw-last 10 -frames 220 \
  -console "later 60 menu open 32 26" -console "later 150 menu state" -screenshot "$work/pairs.png"
grep -qF "$(frame_line "$work/pairs.png")" "$work/out2" || { echo "no frame written"; exit 1; }
got=$(grep -o 'Skill pairs: .*\|Menus: top .*' "$work/out2" | tr '\n' '|')
want="Skill pairs: WHIRL (used) CLEAVE | TOTEM SUMMON | VOLLEY STORM; tinted rows 1 3|Menus: top 32 content 26 busy false|"
[ "$got" = "$want" ] || { echo "the list run: $got"; echo "expected:     $want"; fail=1; }

label=$(read_label "$work/pairs.png" "$(rect header)")
case "$label" in *"SKILL PAIRS"*) ;; *) echo "OCR of the window's title: $label"; fail=1 ;; esac
n=0
for pair in "WHIRL CLEAVE" "TOTEM SUMMON" "VOLLEY STORM"; do
  set -- $pair
  for side in First Second; do
    label=$(read_label "$work/pairs.png" "$(rect row $n $side/Name)")
    case "$label" in *"$1"*) ;; *) echo "OCR of row $n's $side skill: '$label', expected $1"; fail=1 ;; esac
    shift
  done
  n=$((n + 1))
done

# The gap of each row: the well's colour, under the odd-row tint at alpha 0.2 for rows 1 and 3 (the first row is odd).
"$python" - "$work/pairs.png" "$W" "$H" "$assets" "$(rect gap 0)" "$(rect gap 1)" "$(rect gap 2)" <<'PY' || fail=1
import json, sys
import pngframe
from prefabanchors import child
W, H, assets = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
viewport = child(child(json.load(open(assets + "/Resources/Menus/Content26.prefab.json")), "Scroll"), "Viewport")
well = next(c for c in viewport["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
under = [255 * well[c] for c in "rgb"]
odd = tuple(round(0.2 * t + 0.8 * u) for t, u in zip((53, 57, 98), under))
even = tuple(round(u) for u in under)
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
failed = False
for n, point in enumerate(sys.argv[5:8]):
    x, y = (int(v) for v in point.split())
    got = tuple(rows[y][x * bpp:x * bpp + 3])
    want = odd if n % 2 == 0 else even
    if max(abs(a - b) for a, b in zip(got, want)) > 2:
        print("row %d's gap at %d,%d: %s, worked out %s (odd %s, even %s)" % (n, x, y, got, want, odd, even))
        failed = True
sys.exit(1 if failed else 0)
PY

# Cleave equipped while the list is shown (the hero owns both of the first pair).
printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500,"Gems":50,"Souls":100},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1},{"slot":1,"level":1}],"abilityIds":[2],
"items":{"stacks":[]},"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
run_on_placed_save 3 -bundle "$work/bundle" $screen_args -draw-last 10 -frames 220 \
  -console "later 60 menu open 32 26" -console "later 120 abilityequip 1" -console "later 150 menu state" -screenshot "$work/equipped.png"
got=$(grep -o 'Skill pairs: .*\|Menus: top .*' "$work/out3" | tr '\n' '|')
want="Skill pairs: WHIRL (used) CLEAVE | TOTEM SUMMON | VOLLEY STORM; tinted rows 1 3|\
Skill pairs: WHIRL (used) CLEAVE (used) | TOTEM SUMMON | VOLLEY STORM; tinted rows 1 3|Menus: top 32 content 26 busy false|"
[ "$got" = "$want" ] || { echo "the equip run: $got"; echo "expected:      $want"; fail=1; }
# The in-use markers in the prefab's colour: Whirl's only before the equip, both after it.
"$python" - "$work/pairs.png" "$work/equipped.png" "$W" "$H" "$assets" "$(rect row 0 First/Used)" "$(rect row 0 Second/Used)" <<'PY' || fail=1
import json, sys
import pngframe
from prefabanchors import child
W, H, assets = int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
cell = json.load(open(assets + "/Resources/Menus/Heroes/SkillPairCell.prefab.json"))
used = next(c for c in child(child(cell, "Second"), "Used")["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
want = tuple(round(255 * used[c]) for c in "rgb")
near = lambda a, b: max(abs(p - q) for p, q in zip(a, b)) <= 2
failed = False
for shot, drawn in ((sys.argv[1], (True, False)), (sys.argv[2], (True, True))):
    w, h, bpp, rows = pngframe.read_rows(shot, (W, H))
    for rect, on in zip(sys.argv[6:8], drawn):
        x0, y0, x1, y1 = (int(v) for v in rect.split())
        x, y = (x0 + x1) // 2, (y0 + y1) // 2
        got = tuple(rows[y][x * bpp:x * bpp + 3])
        if near(got, want) != on:
            print("%s: the marker at %d,%d is %s, its colour %s, expected %s" % (shot, x, y, got, want, "drawn" if on else "not drawn"))
            failed = True
sys.exit(1 if failed else 0)
PY
exit $fail
