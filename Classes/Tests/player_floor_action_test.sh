#!/bin/sh
# Content 6 through the real program: floor 1 in its fight, the content opened
# in window 28 by a console line; it holds gameplay input off while it waits,
# its button's caption is read by tesseract where the prefab puts it, and a tap
# on the button, its point worked out from the prefabs' anchors, starts the
# floor's action: the floor is left through its operation, once.
#   player_floor_action_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
# The screen the player runs at (player_common's); touches are window points, half its pixels.
W=$SCREEN_W H=$SCREEN_H
sample_case tesseract
waits='Floor action: floor 1 waits for its start'
"$python" - "$assets" "$work" "$W" "$H" "$waits" <<'PY' || exit 2
import json, sys
assets, work, W, H, waits = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
from prefabanchors import anchors, child, inside
panel = child(json.load(open(assets + "/Resources/Menus/Window28.prefab.json")), "Panel")
content = inside(anchors(panel), anchors(child(panel, "Content")))
start = inside(content, anchors(child(json.load(open(assets + "/Resources/Menus/Content6.prefab.json")), "Start")))
json.dump([start[0][0], start[0][1], start[1][0], start[1][1]], open(work + "/start.json", "w"))
x, y = (start[0][0] + start[1][0]) / 2 * W / 2, (1 - (start[0][1] + start[1][1]) / 2) * H / 2
json.dump({"events": [{"after": waits, "frame": 150, "do": "terminate"}]}, open(work + "/shot.json", "w"))
json.dump({"events": [{"after": waits, "frame": 30, "do": "touchBegan", "id": 1, "x": x, "y": y},
                      {"after": waits, "frame": 32, "do": "touchEnded", "id": 1, "x": x, "y": y},
                      {"after": waits, "frame": 60, "do": "touchBegan", "id": 2, "x": x, "y": y},
                      {"after": waits, "frame": 62, "do": "touchEnded", "id": 2, "x": x, "y": y}]}, open(work + "/tap.json", "w"))
PY
play() { n=$1; shift; run_checked "$n" -bundle "$work/bundle" $screen_args "$@" -console "fight" -console "enter 1" -console "later 80 phase Fight" \
  -console "later 150 menu open 28 6" -console "later 220 menu state"; }

# Run 1: nobody taps; the content waits on top with its button.
play 1 -frames 3000 -draw-last 10 -scenario "$work/shot.json" -screenshot "$work/action.png"
expect 1 "$waits"
grep -q "^Menus: top 28 content 6 busy false" "$work/out1" || { grep "^Menus:" "$work/out1" | tail -5; echo "run 1: window 28 with content 6 is not on top"; fail=1; }
grep -q "^Floor action: the action of floor" "$work/out1" && { echo "run 1: the action started without a tap"; fail=1; }
"$python" - "$work" "$W" "$H" <<'PY' || fail=1
import json, sys
work, W, H = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
import pngframe
ax0, ay0, ax1, ay1 = json.load(open(work + "/start.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/action.png", (W, H))
x0, x1, y0, y1 = int(ax0 * W), int(ax1 * W), int((1 - ay1) * H), int((1 - ay0) * H)
with open(work + "/start.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
tesseract "$work/start.ppm" "$work/ocr-start" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "START" "$work/ocr-start.txt" || { echo "run 1: OCR did not read 'START' on the button:"; cat "$work/ocr-start.txt"; fail=1; }

# Run 2: two taps on the button; the floor's action runs once and the floor is left.
play 2 -batchmode -frames 3000 -scenario "$work/tap.json"
[ "$(grep -c "^Floor action: the action of floor 1 starts$" "$work/out2")" -eq 1 ] || { grep "^Floor action:" "$work/out2"; echo "run 2: the action did not start exactly once"; fail=1; }
# The floor's operation leaves it: its field emptied, once, after the tap.
[ "$(sed -n '/^Floor action: the action of floor 1 starts$/,$p' "$work/out2" | grep -c "^Floor clear: the field is emptied")" -eq 1 ] ||
  { echo "run 2: the floor was not left once after the tap"; fail=1; }
exit $fail
