#!/bin/sh
# The friends preview through the real program, on a placed save of level 50: the
# roster (window 9, content 64) opened by its console word, a tap on its friends
# button opens window 27 on content 67; while no social account is connected it
# shows its connect panel, whose button opens window 28 on content 50; confirming
# connects through the stand-in (its friends scripted by the console word), and
# the preview then lists the first three of five friends, one picture asked for
# each; tesseract reads the first friend's name in its row.
#   player_friends_preview_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
run() { n=$1; shift; run_checked "$n" -bundle "$work/bundle" $screen_args "$@"; }

run 1 -batchmode -frames 30
find_save_folder
printf '%s' '{"version":9,"chosenIdentifier":"local","level":50,"activeCharacterIndex":0,"currencies":{"Coins":500},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save

# Points from the prefabs: the roster's friends button in window 9, the preview's
# connect button and rows in window 27, window 28's confirm.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
def area(window):
    panel = child(load(window), "Panel")
    return inside(anchors(panel), anchors(child(panel, "Content")))
def point(rect):
    (a, b) = rect
    return "%.2f %.2f" % ((a[0] + b[0]) / 2 * W / 2, (1 - (a[1] + b[1]) / 2) * H / 2)
c67, c50 = load("Content67"), load("Content50")
connect = inside(area("Window27"), anchors(child(c67, "Connect")))
buttons = inside(area("Window28"), anchors(child(c50, "Buttons")))
rows = inside(area("Window27"), anchors(child(c67, "Rows")))
lines = {"info": point(inside(area("Window9"), anchors(child(load("Content64"), "Info")))),
         "connect": point(inside(connect, anchors(child(child(c67, "Connect"), "Button")))),
         "confirm": point(inside(buttons, anchors(child(child(c50, "Buttons"), "Confirm"))))}
for name, value in lines.items():
    open(work + "/" + name, "w").write(value + "\n")
open(work + "/rows-rect", "w").write("%f %f %f %f\n" % (rows[0][0], rows[0][1], rows[1][0], rows[1][1]))
PY
read ix iy < "$work/info"
read nx ny < "$work/connect"
read cx cy < "$work/confirm"
printf '{ "events": [ { "frame": 200, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 202, "do": "touchEnded", "id": 1, "x": %s, "y": %s },
  { "frame": 320, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 322, "do": "touchEnded", "id": 1, "x": %s, "y": %s },
  { "frame": 560, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 562, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$ix" "$iy" "$ix" "$iy" "$nx" "$ny" "$nx" "$ny" "$cx" "$cy" "$cx" "$cy" > "$work/friends.json"
run 2 -frames 760 -draw-last 10 -scenario "$work/friends.json" -console "later 60 heroes roster" -console "later 80 social friends Ada Lin Bo Cy Di" \
  -console "later 190 menu state" -console "later 420 menu state" -console "later 700 menu state" -screenshot "$work/friends.png"
got=$(grep -o '^Roster: the friends\|^Menus: top [0-9]* content [0-9]*\|^Friends preview: .*\|^Social: the log-in.*\|^Social: [0-9]* friends. pictures.*' "$work/out2" | tr '\n' '|')
want="Roster: the friends|Friends preview: not connected, the connect panel is shown|Menus: top 27 content 67|Menus: top 28 content 50|\
Social: the log-in from friends preview connected|Social: 3 friends' pictures asked for|Friends preview: 3 of 5 friends shown: Ada, Lin, Bo|\
Menus: top 27 content 67|"
[ "$got" = "$want" ] || { echo "the friends run: $got"; echo "expected:        $want"; fail=1; }
"$python" - "$work" <<'PY' || fail=1
import os, sys
import pngframe
work = sys.argv[1]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/friends.png", (W, H))
x0, y0, x1, y1 = [float(v) for v in open(work + "/rows-rect").read().split()]
# The first row's name: the rows' top 170 units (of 2208) beside the avatar, three times larger.
xa, xb = int((x0 + (x1 - x0) * 0.2) * W), int((x0 + (x1 - x0) * 0.66) * W)
ya = int((1 - y1) * H)
yb = ya + int(170 * H / 2208)
with open(work + "/first.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (3 * (xb - xa), 3 * (yb - ya)))
    for y in range(ya, yb):
        line = bytes(b for x in range(xa, xb) for b in rows[y][x * bpp:x * bpp + 3])
        out.write(b"".join(line[i:i + 3] * 3 for i in range(0, len(line), 3)) * 3)
PY
tesseract "$work/first.ppm" "$work/ocr" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "Ada" "$work/ocr.txt" || { echo "OCR did not read the first friend's name:"; cat "$work/ocr.txt"; fail=1; }
[ "$fail" -eq 0 ] || tail -40 "$work/out2"
exit $fail
