#!/bin/sh
# A link the game's server offers reaches the player through the main screen, with no
# console line: on a fresh home the stand-in game server answers the log-in with a link
# and no instructions. The main screen opens window 28 with the link content (49) on its
# own; tesseract reads the content's message and button where the prefabs put them, and a
# tap on the button, its point worked out from the prefabs' anchors, opens the address
# (the platform's line). A log-in whose link is not a web address (a file address) offers
# nothing: one warning, no window, nothing opened.
#   player_server_link_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
W=$SCREEN_W H=$SCREEN_H
need_data_builder
need_python3
need_tesseract
fresh_home
link="https://keep.invalid/news?from=login"
start_game_server "$work/fixture.log" --seconds 100 --login-link "$link" --login-instructions ""
build_game_server_bundle
fail=0
shown='Main screen: the server'"'"'s link in window 28 with content 49'
"$python" - "$assets" "$work" "$W" "$H" "$shown" <<'PY' || exit 2
import json, sys
assets, work, W, H, shown = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
from prefabanchors import anchors, child, inside
window = json.load(open(assets + "/Resources/Menus/Window28.prefab.json"))
panel = child(window, "Panel")
area = anchors(panel)
content = inside(area, anchors(child(panel, "Content")))
page = json.load(open(assets + "/Resources/Menus/Content49.prefab.json"))
button = inside(inside(content, anchors(page)), anchors(child(page, "Open")))
point = ((button[0][0] + button[1][0]) / 2 * W / 2, (1 - (button[0][1] + button[1][1]) / 2) * H / 2)
# The panel in frame pixels, for the reading.
px = lambda r: [int(r[0][0] * W), int(r[1][0] * W), int((1 - r[1][1]) * H), int((1 - r[0][1]) * H)]
json.dump({"panel": px(area), "button": px(button)}, open(work + "/boxes.json", "w"))
json.dump({"events": [{"after": shown, "frame": 30, "do": "touchBegan", "id": 1, "x": point[0], "y": point[1]},
                      {"after": shown, "frame": 32, "do": "touchEnded", "id": 1, "x": point[0], "y": point[1]},
                      {"after": shown, "frame": 60, "do": "terminate"}]}, open(work + "/open.json", "w"))
texts = json.load(open(assets + "/Resources/Localization/en.json"))
open(work + "/words", "w").write(texts["link.message"].split()[0] + "\n" + texts["link.open"].upper() + "\n")
PY

# Run 1: the link offered, read from the last frame, and opened by a tap.
run_checked 1 -bundle "$work/bundle" $screen_args -frames 6000 -draw-last 5 -scenario "$work/open.json" -screenshot "$work/link.png"
grep -q "^Console:" "$work/out1" && { echo "run 1: a console line ran"; fail=1; }
expect 1 "Account: the log-in offers a link of ${#link} characters to keep.invalid"
expect 1 "Link content: shown for a link of ${#link} characters to keep.invalid"
grep -E "^(Account|Link content):" "$work/out1" | grep -qF "from=login" && { echo "run 1: the link's query reached the log"; fail=1; }
[ "$(count 1 "$shown")" -eq 1 ] || { grep "^Main screen:" "$work/out1"; echo "run 1: the link was not offered once"; fail=1; }
[ "$(grep -cxF "orvan: open URL $link" "$work/out1")" -eq 1 ] || { grep "open URL" "$work/out1"; echo "run 1: the tap did not open the address once"; fail=1; }
"$python" - "$work" "$(dirname "$0")" <<'PY' || fail=1
import json, os, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/link.png", (W, H))
for name, (x0, x1, y0, y1) in json.load(open(work + "/boxes.json")).items():
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (2 * (x1 - x0), 2 * (y1 - y0)))
        for y in range(y0, y1):
            line = b"".join(bytes(rows[y][x * bpp:x * bpp + 3]) * 2 for x in range(x0, x1))
            out.write(line * 2)
PY
tesseract "$work/panel.ppm" "$work/ocr" --psm 11 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
tesseract "$work/button.ppm" "$work/ocr-button" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
{ read -r message; read -r caption; } < "$work/words"
grep -qF "$message" "$work/ocr.txt" || { echo "run 1: OCR did not read '$message' on the link content:"; cat "$work/ocr.txt"; fail=1; }
grep -qxF "$caption" "$work/ocr-button.txt" || { echo "run 1: OCR did not read '$caption' on the button:"; cat "$work/ocr-button.txt"; fail=1; }
# The window's header: none left by the content before the link.
grep -qiE "floor" "$work/ocr.txt" && { echo "run 1: another content's title shows over the link:"; cat "$work/ocr.txt"; fail=1; }

# Run 2: a log-in whose link is a file address, on a fresh home and a new server.
stop_game_server
rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
restart_game_server "$work/fixture2.log" --login-link "file:///etc/passwd" --login-instructions ""
# The answer's frame depends on the machine's load: the run goes on 600 frames past the refusal.
printf '{ "events": [ { "after": "Account: the log-in%ss link of 18 characters is not a web address", "frame": 600, "do": "terminate" } ] }\n' "'" > "$work/refused.json"
run_checked 2 -batchmode -bundle "$work/bundle" $screen_args -frames 6000 -scenario "$work/refused.json"
expect 2 "Account: logged in as acc-1001"
expect 2 "Account: the log-in's link of 18 characters is not a web address; nothing is offered"
grep -qE "offers the link|the server's link in window|open URL" "$work/out2" && { echo "run 2: the file address went on"; fail=1; }
exit $fail
