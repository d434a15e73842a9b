#!/bin/sh
# The dawn blade lesson in the real program on the sample bundle, on a placed save of a player past
# the equip lesson who wears the iron sword and holds the dawn blade in the bag. The console opens
# the equipment window (23) in the fight and the lesson starts by itself: its guided step names
# element 26 (the bag's weapon in the overview's row 1) and the pointer lands on that row's equip
# button, at the point the prefabs' anchors give. On the frame the spotlight's hole is round that
# point (inside it the frame is as before the highlight, past it and far from it the overlay's
# colour at its alpha over that pixel, numpy); a tap on the row's name beside it changes nothing,
# a tap on the button wears the blade and ends the lesson, and the save says so.
#   player_tutorial_row_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher
run() {
  n=$1; shift
  timeout 250 "$player" -bundle "$work/bundle" $screen_args "$@" -console "enter 3" -console "later 80 phase Fight" -console "later 200 menu open 23" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -40 "$work/out$n"; echo "run $n: exit status $status"; exit 1; }
  grep -qF "Player save: the primary save is used" "$work/out$n" || { echo "run $n did not start on the placed save"; fail=1; }
  check_run_errors "$n"
}
lines() { n=$1; shift; grep -oE "$@" "$work/out$n" | tr '\n' '|'; }
done_before='"intro.first_floor","ondemand.golem_warning","ondemand.armour_tab","ondemand.equip_axe","ondemand.upgrade_sword","ondemand.reward_gift","ondemand.base_screen"'
place() { # DONE
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  make_save_folder
  printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":0,"Keys":0},"floorIndex":2,
"flags":["tutorial.completed"],"completedRoutines":['"$1"'],"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],
"items":{"stacks":[{"itemId":"blade_dawn","count":1,"itemLevel":1,"equipped":true}]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
}

# Row 1's equip button and, beside it, the row's name: window points (half the pixels, y from the
# top); the button's centre in pixels from the bottom (where the pointer is placed) and its size.
button=$("$python" "$(dirname "$0")/hero_row_point.py" "$assets" "$work" 1)
beside=$("$python" "$(dirname "$0")/hero_row_point.py" "$assets" "$work" 1 open)
"$python" - "$assets" "$button" > "$work/button.px" <<'PY' || exit 1
import json, os, sys
from prefabanchors import anchors, child, inside
assets = sys.argv[1]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
x, y = (float(v) * 2 for v in sys.argv[2].split())
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
panel = child(load("Window23"), "Panel")
(lmin, lmax) = inside(anchors(panel), anchors(child(panel, "Content")))
(amin, amax) = anchors(child(load("Heroes/InventoryItemCell"), "Action"))
w = (lmax[0] - lmin[0]) * (amax[0] - amin[0]) * W
h = 150 * H / 2208.0 * (amax[1] - amin[1])
print("%d %d %d %d %.2f %.2f" % (round(x), round(H - y), round(x), round(y), w, h))
PY
read px py cx cy bw bh < "$work/button.px"
tapafter() { # after frames id "x y"
  set -- "$1" "$2" "$3" $4
  printf '{ "after": "%s", "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }, { "after": "%s", "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' \
    "$1" "$2" "$3" "$4" "$5" "$1" $(($2 + 2)) "$3" "$4" "$5"
}
printf '{ "events": [ %s, %s ] }\n' "$(tapafter "Tutorial: pointer at" 20 1 "$beside")" "$(tapafter "Tutorial: pointer at" 60 2 "$button")" > "$work/taps.json"

# Run 1: the lesson names element 26, points at row 1's button; the tap beside it changes nothing, the
# tap on it wears the blade and the lesson completes; the save lists it and the blade worn.
place "$done_before"
run 1 -batchmode -frames 700 -scenario "$work/taps.json" -console "later 560 menu state" -console "later 561 save"
got=$(lines 1 "Tutorial: on-demand routine ondemand.dawn_blade plays|Tutorial: the step waits for a tap on element [0-9]* \([A-Za-z]*\), [A-Za-z]*|Tutorial: pointer at [-0-9]* [-0-9]*|Tutorial: the tap reaches [A-Za-z]*|Item row: equip [a-z_]*|Tutorial: routine ondemand.dawn_blade completed|Menus: top [0-9]*")
want="Tutorial: on-demand routine ondemand.dawn_blade plays|Tutorial: the step waits for a tap on element 26 (OverviewCellUnequipped), Action|Tutorial: pointer at $px $py|Tutorial: the tap reaches Action|Item row: equip blade_dawn|Tutorial: routine ondemand.dawn_blade completed|Menus: top 23|"
[ "$got" = "$want" ] || { grep -E "^(Tutorial|Item|Menus)" "$work/out1"; echo "run 1, the lesson in window 23: $got"; echo "expected: $want"; fail=1; }
[ "$(count 1 "Item row: equip")" -eq 1 ] || { echo "run 1: $(count 1 "Item row: equip") equips"; fail=1; }
[ "$(saved '"completedRoutines":\[[^]]*\]')" = '"completedRoutines":['"$done_before"',"ondemand.dawn_blade"]' ] ||
  { echo "run 1 saved: $(saved '"completedRoutines":[^]]*')"; fail=1; }
worn=$(decrypt "$(find "$work/home" -name PlayerSave.json | head -n 1)" | "$python" -c 'import json,sys; s=json.load(sys.stdin); print(s["characters"][0]["equipment"][0]["stack"]["itemId"])')
[ "$worn" = "blade_dawn" ] || { echo "run 1 saved $worn in the weapon slot"; fail=1; }
pointed=$(sed -n 's/^Tutorial: pointer at [-0-9]* [-0-9]* at frame \([0-9]*\)$/\1/p' "$work/out1" | head -n 1)
[ -n "$pointed" ] || { echo "run 1: the lesson never pointed"; exit 1; }

# The frames 4 before the pointer and 40 after it (the fade in over, the first tap not yet come), from
# one run without taps (the runs replay exactly): a screenshot step and its last frame.
place "$done_before"
printf '{ "events": [ { "frame": %d, "do": "screenshot", "file": "%s" } ] }\n' $((pointed - 4)) "$work/before.png" > "$work/before.json"
run 2 -frames $((pointed + 40)) -draw-last 10 -scenario "$work/before.json" -screenshot "$work/pointed.png"
grep -qF "$(shot_line "$work/before.png" $((pointed - 4)))" "$work/out2" || { grep "^orvan-player: " "$work/out2"; echo "run 2: no frame before the pointer"; exit 1; }
expect 2 "Tutorial: pointer at $px $py at frame $pointed"
"$python" - "$work" "$(dirname "$0")" "$assets" "$cx" "$cy" "$bw" "$bh" <<'PY' || fail=1
import os, json, math, sys
work, assets = sys.argv[1], sys.argv[3]
cx, cy, bw, bh = int(sys.argv[4]), int(sys.argv[5]), float(sys.argv[6]), float(sys.argv[7])
sys.path.insert(0, sys.argv[2])
import numpy, pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def frame(name):
    w, h, bpp, rows = pngframe.read_rows(work + "/" + name, (W, H))
    return pngframe.rgb(w, h, bpp, rows, float)
before, pointed = frame("before.png"), frame("pointed.png")
material = json.load(open(assets + "/Resources/Materials/TutorialSpotlight.material"))
dim, alpha = numpy.array(material["properties"]["_Color"][:3]) * 255, material["properties"]["_Color"][3]
def dimmed(x, y):
    return before[y, x] * (1 - alpha) + dim * alpha
ok = True
# The hole's radius: the highlighter's margin (24 canvas units, the canvas scaled to the screen's height
# over 2208) past the button's half diagonal. Round the button's centre the frame is as before the
# highlight; along the row, 0.4 of the radius out still, a quarter past it the dim over the frame before.
radius = 24 * H / 2208 + 0.5 * math.hypot(bw, bh)
checks = [((cx, cy), True)]
for f, inside in ((0.4, True), (1.25, False)):
    for sx in (-1, 1):
        checks.append(((int(round(cx + sx * f * radius)), cy), inside))
# Far from it (the top left corner): the dim over the frame before.
checks.append(((40, 40), False))
for (x, y), inside in checks:
    want = before[y, x] if inside else dimmed(x, y)
    if numpy.abs(pointed[y, x] - want).max() > 2:
        print("at", x, y, "inside" if inside else "outside", "the hole:", pointed[y, x], "is not", want, "over", before[y, x]); ok = False
# The button's pixel must differ from its dim, or the check inside the hole proves nothing.
if numpy.abs(before[cy, cx] - dimmed(cx, cy)).max() <= 2:
    print("the button's pixel and its dim are alike; the hole's check proves nothing"); ok = False
sys.exit(0 if ok else 1)
PY

# Run 3: without the equip lesson done the dawn blade lesson does not play.
place '"intro.first_floor","ondemand.golem_warning","ondemand.armour_tab","ondemand.upgrade_sword","ondemand.reward_gift","ondemand.base_screen"'
run 3 -batchmode -frames 400
[ "$(count 3 "ondemand.dawn_blade")" -eq 0 ] || { grep "dawn_blade" "$work/out3"; echo "run 3: the lesson played"; fail=1; }
exit $fail
