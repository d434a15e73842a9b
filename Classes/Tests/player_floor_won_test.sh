#!/bin/sh
# A new floor won in plain play ends in the completion sequence, with no
# console line: a fresh player taps the main screen's play button, floor 1 is
# fought to its end, taps close its reward ceremonies, and the tutorial
# runner's cleared routine hands a floor won for the first time to the
# completion sequence. The fight stops (phase Skip), the notice opens in
# window 28 on top (tesseract reads its title and body) and waits; a tap on its
# close button goes on: the cheer (sound 493), the camera flying up (sound
# 178), the storm and the white screen, the loading window, floor 2 entered
# behind it, events 15 and 132, floor 2's banner and its fight with the HUD.
# Every point comes from the prefabs' anchors and the screen size below.
#   player_floor_won_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
# The screen the player runs at (player_common's); touches are window points, half its pixels.
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
sample_case tesseract
notice='is open in window 28, top menu 28'
# The taps: play once the entry is offered, the ceremonies' taps at the middle once floor 1 is cleared
# (harmless on the notice's dim), and with an argument the notice's close button.
"$python" - "$assets" "$work" "$W" "$H" "$notice" <<'PY' || exit 2
import json, sys
assets, work, W, H, notice = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
from prefabanchors import anchors, child, inside
window = json.load(open(assets + "/Resources/Menus/Window28.prefab.json"))
content = json.load(open(assets + "/Resources/Menus/Content12.prefab.json"))
panel = child(window, "Panel")
def point(rect):
    return (rect[0][0] + rect[1][0]) / 2 * W / 2, (1 - (rect[0][1] + rect[1][1]) / 2) * H / 2
play = point(inside(inside(anchors(panel), anchors(child(panel, "Content"))), anchors(child(content, "Play"))))
close = point(inside(anchors(panel), anchors(child(panel, "Close"))))
def tap(after, frame, i, p):
    return [{"after": after, "frame": frame, "do": "touchBegan", "id": i, "x": p[0], "y": p[1]},
            {"after": after, "frame": frame + 2, "do": "touchEnded", "id": i, "x": p[0], "y": p[1]}]
events = tap("Main screen: offering floor 1", 30, 1, play)
for i, frame in enumerate(range(40, 2440, 40)):
    events += tap("Tutorial runner: floor 1 is cleared", frame, 10 + i, (W / 4, H / 4))
json.dump({"events": events + [{"after": notice, "frame": 30, "do": "terminate"}]}, open(work + "/notice.json", "w"))
json.dump({"events": events + tap(notice, 20, 2, close)}, open(work + "/close.json", "w"))
PY
lines='^(Main screen: entering floor [0-9]+ \([a-z_0-9]+\)|Tutorial runner: floor [0-9]+ is (cleared|won for the first time: the completion sequence follows)|Completion: (floor [0-9]+ is complete; "[^"]*"|the floor is in phase [A-Za-z]+|the notice "[^"]*" is open in window [0-9]+, top menu [0-9]+|the notice is closed|the hero celebrates for [0-9.]+ s|the camera flies up|the loading window is open with a tip|entering floor [0-9]+ \([a-z_0-9]+\)|events 15 and 132 raised; floor [0-9]+ is in play$)|Sounds: sound (493|178) of group 0|Banner: "FLOOR [0-9]+")'

# Run 1: nobody closes the notice; the run ends with it on top.
# Only the last refreshes before the scenario's end draw: the notice's frame is the last one.
player_run 1 -bundle "$work/bundle" $screen_args -frames 9000 -draw-last 10 -scenario "$work/notice.json" -screenshot "$work/notice.png"
[ "$status" -eq 0 ] || { tail -40 "$work/out1"; echo "run 1: exit status $status"; exit 1; }
grep -qxF "orvan-player: -draw-last 10: 10 of the display refreshes drew" "$work/out1" || { echo "run 1 did not draw its last 10 refreshes only"; fail=1; }
check_run_errors 1
got=$(grep -oE "$lines" "$work/out1" | tr '\n' '|')
want='Main screen: entering floor 1 (floor_1)|Banner: "FLOOR 1"|Tutorial runner: floor 1 is cleared|Tutorial runner: floor 1 is won for the first time: the completion sequence follows|Completion: floor 1 is complete; "ON TO THE NEXT FLOOR"|Completion: the floor is in phase Skip|Completion: the notice "FLOOR COMPLETE" is open in window 28, top menu 28|'
[ "$got" = "$want" ] || { echo "run 1: $got"; echo "expected: $want"; fail=1; }
grep -q "^Console:" "$work/out1" && { echo "run 1: a console line ran"; fail=1; }
"$python" - "$work" "$assets" "$W" "$H" <<'PY' || fail=1
import json, sys
work, assets, W, H = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
from prefabanchors import anchors, child
import pngframe
panel = child(json.load(open(assets + "/Resources/Menus/Window28.prefab.json")), "Panel")
w, h, bpp, rows = pngframe.read_rows(work + "/notice.png", (W, H))
(pmin, pmax) = anchors(panel)
x0, x1, y0, y1 = int(pmin[0] * W), int(pmax[0] * W), int((1 - pmax[1]) * H), int((1 - pmin[1]) * H)
with open(work + "/notice.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
tesseract "$work/notice.ppm" "$work/ocr-notice" --psm 11 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
for label in "FLOOR COMPLETE" "Floor 1 is yours."; do
  grep -qF "$label" "$work/ocr-notice.txt" || { echo "run 1: OCR did not read '$label' on the notice:"; cat "$work/ocr-notice.txt"; fail=1; }
done

# Run 2: the same play on a fresh home, the notice closed by a tap; the sequence enters floor 2.
rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
player_run 2 -batchmode -bundle "$work/bundle" $screen_args -frames 9000 -scenario "$work/close.json"
[ "$status" -eq 0 ] || { tail -40 "$work/out2"; echo "run 2: exit status $status"; exit 1; }
check_run_errors 2
got=$(grep -oE "$lines" "$work/out2" | sed '/events 15 and 132 raised/q' | tr '\n' '|')
# The cheer lasts as the screens' timings asset says.
cheer=$("$python" -c 'import json, sys; print("%g" % json.load(open(sys.argv[1]))["fields"]["CelebrationSeconds"])' "$assets/Resources/Config/UiTiming.asset.json")
want='Main screen: entering floor 1 (floor_1)|Banner: "FLOOR 1"|Tutorial runner: floor 1 is cleared|Tutorial runner: floor 1 is won for the first time: the completion sequence follows|Completion: floor 1 is complete; "ON TO THE NEXT FLOOR"|Completion: the floor is in phase Skip|Completion: the notice "FLOOR COMPLETE" is open in window 28, top menu 28|Completion: the notice is closed|Sounds: sound 493 of group 0|Completion: the hero celebrates for '"$cheer"' s|Sounds: sound 178 of group 0|Completion: the camera flies up|Completion: the loading window is open with a tip|Completion: entering floor 2 (floor_2)|Banner: "FLOOR 2"|Completion: events 15 and 132 raised; floor 2 is in play|'
[ "$got" = "$want" ] || { echo "run 2: $got"; echo "expected: $want"; fail=1; }
# The walk-on transition is not what a new floor gets, and the loading window is closed again.
grep -q "^Tutorial runner: floor 1 goes on to floor" "$work/out2" && { echo "run 2: the transition ran as well"; fail=1; }
# Floor 2's fight: the runner's step chain plays its start and the HUD shows for it.
sed -n '/^Completion: entering floor 2/,$p' "$work/out2" | grep -qE "^HUD: shown at frame [0-9]+, coins [0-9]+, FLOOR 2 " ||
  { grep "^HUD: shown" "$work/out2"; echo "run 2: floor 2's fight did not show the HUD"; fail=1; }
exit $fail
