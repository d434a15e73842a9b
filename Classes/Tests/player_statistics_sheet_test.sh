#!/bin/sh
# The statistics sheet (content 46) through the real program, on a placed save: a
# knight whose own record holds 30 of currency 4 and 2 floors, a lifetime record of
# 70 and 5 floors, and a pending reward (type 2) of 40 + 2 of currency 4. "heroes
# open" shows the hero screen in window 9; a tap on its statistics button (the
# point from the prefabs' anchors) pushes content 46. Its line names the rows, 45
# (19 statistics, 7 attack, 4 health and 8 power values, a heading each, three
# blank rows between), the pending reward's 42 (a second run without it: 0), and the
# record's total, the lifetime 70 with the hero's 30. tesseract reads the window's
# title and the two column titles off the frame.
#   player_statistics_sheet_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
# Each run draws only its last 10 refreshes: its frame, where it takes one, is the last.
run() { n=$1; shift; run_checked "$n" -bundle "$work/bundle" $screen_args -draw-last 10 "$@"; }

run 1 -batchmode -frames 30
find_save_folder
place_save() {
printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500},
"levelRecord":{"currencyKind4Gained":70,"highestFloor":5},'"$1"'
"characters":[{"prototype":"hero_knight","stats":{"currencyKind4Gained":30,"highestFloor":2},"abilities":[{"slot":2,"level":1}],"abilityIds":[2],
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' |
  put_save
}

# The statistics button's middle, as a window point (half the pixels, y from the top).
read bx by <<POINT
$("$python" - "$assets" <<'PY'
import os, json, sys
from prefabanchors import anchors, child, inside
def load(name):
    return json.load(open(sys.argv[1] + "/Resources/Menus/" + name + ".prefab.json"))
panel = child(load("Window9"), "Panel")
area = inside(anchors(panel), anchors(child(panel, "Content")))
(bmin, bmax) = inside(area, anchors(child(load("Content23"), "Statistics")))
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
print("%.2f %.2f" % ((bmin[0] + bmax[0]) / 2 * W / 2, (1 - (bmin[1] + bmax[1]) / 2) * H / 2))
PY
)
POINT
printf '{ "events": [ { "frame": 300, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 302, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$bx" "$by" "$bx" "$by" > "$work/tap.json"

sheet_line() { grep -o "Statistics: .*" "$work/out$1" | tail -n 1; }
for n in 2 3; do
  if [ $n = 2 ]; then place_save '"rewards":[{"type":2,"kind4Shares":[40,2]}],'; else place_save ''; fi
  run $n -frames 640 -scenario "$work/tap.json" -console "later 60 heroes open" -console "later 200 menu state" -console "later 440 menu state" \
    -screenshot "$work/frame$n.png"
  got=$(grep -o 'Menus: top .*' "$work/out$n" | tr '\n' '|')
  want="Menus: top 9 content 23 busy false|Menus: top 9 content 46 busy false|"
  [ "$got" = "$want" ] || { echo "run $n, before and after the tap: $got"; echo "expected: $want"; fail=1; }
  [ "$(grep -c "^Statistics: .* rows; " "$work/out$n")" = 1 ] || { echo "run $n: the sheet filled $(grep -c "^Statistics: .* rows; " "$work/out$n") times"; fail=1; }
done
# The sample game keeps no balance modifier for its heroes, so the hero's share of
# the pending reward is unknown: the sheet says so, once a run, and shows no kind-4
# total for the hero (the placeholder) rather than a wrong one; the record's shows.
for n in 2 3; do
  [ "$(grep -c "^Statistics: the hero's value is unknown (.*); its kind-4 total is not shown$" "$work/out$n")" = 1 ] ||
    { echo "run $n: the unknown value is not said once: $(grep "^Statistics: the hero" "$work/out$n" | tr '\n' '|')"; fail=1; }
done
"$python" - "$(sheet_line 2)" "$(sheet_line 3)" <<'PY' || fail=1
import re, sys
pat = r"Statistics: (\d+) rows; the hero's kind-4 total (\S+) and an unknown share of the pending (\S+) against (\S+)$"
runs = []
for line in sys.argv[1:]:
    m = re.match(pat, line)
    if not m:
        sys.exit("the sheet's line: %r" % line)
    runs.append([float(g) for g in m.groups()])
(rows, own, e, record), (rows3, own3, e3, record3) = runs
# 19 statistics, 7 attack, 4 health, 8 power values: a heading each and 3 blanks.
bad = []
if rows != 19 + 7 + 4 + 8 + 4 + 3 or rows3 != rows: bad.append("rows %d, %d" % (rows, rows3))
if own != 30 or own3 != 30: bad.append("the hero's own total %g, %g" % (own, own3))
if e != 42: bad.append("the pending share %g, not the save's 40 + 2" % e)
if e3 != 0: bad.append("no pending reward, yet %g" % e3)
if record != 100 or record3 != 100: bad.append("the record %g, %g, not 70 + 30" % (record, record3))
if bad:
    sys.exit("; ".join(bad))
print("rows %d; the hero's own %g, the pending %g, the record %g" % (rows, own, e, record))
PY

# OCR: the window's header and, in the sheet's first row, the two column titles.
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import os, json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
panel = child(load("Window9"), "Panel")
area = inside(anchors(panel), anchors(child(panel, "Content")))
header = inside(anchors(panel), anchors(child(panel, "Header")))
(rmin, rmax) = inside(area, anchors(child(load("Content46"), "Rows")))
# 24 lines a column (the hero's values and their blanks); the first row's values sit
# right of its label in the left column (0 to 0.48 of the width).
step = (rmax[1] - rmin[1]) / 24
first = ([rmin[0] + (rmax[0] - rmin[0]) * 0.2, rmax[1] - step], [rmin[0] + (rmax[0] - rmin[0]) * 0.48, rmax[1]])
w, h, bpp, rows = pngframe.read_rows(work + "/frame2.png", (W, H))
def cut(rect, name):
    (a, b) = rect
    x0, x1 = int(a[0] * W), int(b[0] * W)
    y0, y1 = int((1 - b[1]) * H), int((1 - a[1]) * H)
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for y in range(y0, y1):
            out.write(bytes(c for x in range(x0, x1) for c in rows[y][x * bpp:x * bpp + 3]))
cut(header, "header")
cut(first, "columns")
PY
for part in header columns; do
  tesseract "$work/$part.ppm" "$work/ocr-$part" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed on the $part"; fail=1; }
done
grep -qF "STATISTICS" "$work/ocr-header.txt" || { echo "OCR of the header:"; cat "$work/ocr-header.txt"; fail=1; }
grep -qF "NOW" "$work/ocr-columns.txt" && grep -qF "TOTAL" "$work/ocr-columns.txt" || { echo "OCR of the column titles:"; cat "$work/ocr-columns.txt"; fail=1; }
[ $fail = 0 ] && echo "the statistics sheet: $(sheet_line 2)"
exit $fail
