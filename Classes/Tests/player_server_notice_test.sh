#!/bin/sh
# A notice the game's server asks for reaches the player through the main screen,
# with no console line: on a fresh home the stand-in game server answers the
# log-in with instructions 1 and 3 (show the notice, quit once it is closed). The
# main screen opens window 28 with content 59 on its own, in the entry's place
# if the entry is up; tesseract reads the notice's title, text and button where
# the prefabs put them. A tap on the window's close control, its point worked out
# from the prefab's anchors, closes it and the program quits long before its
# last frame.
#   player_server_notice_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
W=$SCREEN_W H=$SCREEN_H
server_case tesseract -- 100
shown='Main screen: the server'"'"'s notice "A WORD FROM THE KEEP" in window 28 with content 59'
"$python" - "$assets" "$work" "$W" "$H" "$shown" <<'PY' || exit 2
import json, sys
assets, work, W, H, shown = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
from prefabanchors import anchors, child, inside
window = json.load(open(assets + "/Resources/Menus/Window28.prefab.json"))
panel = child(window, "Panel")
area = anchors(panel)
close = inside(area, anchors(child(panel, "Close")))
point = ((close[0][0] + close[1][0]) / 2 * W / 2, (1 - (close[0][1] + close[1][1]) / 2) * H / 2)
# The panel in frame pixels, for the reading.
json.dump([int(area[0][0] * W), int(area[1][0] * W), int((1 - area[1][1]) * H), int((1 - area[0][1]) * H)], open(work + "/panel.json", "w"))
json.dump({"events": [{"after": shown, "frame": 30, "do": "terminate"}]}, open(work + "/shown.json", "w"))
json.dump({"events": [{"after": shown, "frame": 30, "do": "touchBegan", "id": 1, "x": point[0], "y": point[1]},
                      {"after": shown, "frame": 32, "do": "touchEnded", "id": 1, "x": point[0], "y": point[1]}]}, open(work + "/close.json", "w"))
PY

# Run 1: the notice, read from the last frame.
run_checked 1 -bundle "$work/bundle" $screen_args -frames 6000 -draw-last 5 -scenario "$work/shown.json" -screenshot "$work/notice.png"
grep -q "^Console:" "$work/out1" && { echo "run 1: a console line ran"; fail=1; }
expect 1 "Account: logged in as acc-1001"
expect 1 "$shown"
[ "$(count 1 "Main screen: the server's notice")" -eq 1 ] || { echo "run 1: the notice was asked for more than once"; fail=1; }
"$python" - "$work" "$(dirname "$0")" <<'PY' || fail=1
import json, os, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/notice.png", (W, H))
x0, x1, y0, y1 = json.load(open(work + "/panel.json"))
with open(work + "/panel.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
tesseract "$work/panel.ppm" "$work/ocr" --psm 11 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
for word in "WORD FROM THE KEEP" "servers" "Understood"; do
  grep -qF "$word" "$work/ocr.txt" || { echo "run 1: OCR did not read '$word' on the notice:"; cat "$work/ocr.txt"; fail=1; }
done

# Run 2: a tap on the close control; the server's quit follows. A fresh home again.
rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
run_checked 2 -batchmode -bundle "$work/bundle" $screen_args -frames 6000 -scenario "$work/close.json"
expect 2 "$shown"
frames=$(sed -n 's/^orvan-player: \([0-9]*\) frames run.*/\1/p' "$work/out2")
[ -n "$frames" ] && [ "$frames" -lt 5000 ] || { echo "run 2: closing the notice did not quit ($frames frames)"; fail=1; }
exit $fail
