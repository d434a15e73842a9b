#!/bin/sh
# The immediate-mode GUI under GUI.matrix through the real player: Game.GUISample with
# guiScale 1.25 (set in the copied scene) draws and hits its window scaled about its
# pivot (100, 100). Every tap point and pixel below is worked out from the sample's
# rectangles (Game/Samples/GUISample.h), the scale and the screen: a GUI point p lies on
# the screen at pivot + (p - pivot) * scale pixels, and the scenario's points are half the
# pixels (the player's screen scale 2). Values worked out by hand:
#   - two taps on the button and one on the toggle log "button pressed 1", "2", "toggle on";
#   - the slider's thumb dragged 200 pixels moves 160 GUI pixels over the 300 of free trough
#     (312 wide less the 12 of the thumb): 160 / 300 * 100 = 53.3333;
#   - the window dragged by its title 40 pixels left and 20 down moves 32 and 16: (68, 116), on the screen;
#   - on the last frame, at those places scaled: the button's face (64, 64, 64), the toggle's
#     on face (40, 160, 90), the focused window's face (56, 56, 64) and its left border
#     (200, 160, 40) (docs/gui.md lists the skin's colours), none of them where the window's
#     right edge was; the label in the group has light pixels inside the group's scaled edge
#     and none beyond it;
#   - tesseract reads "ORVAN GUI 42" from the large label, scaled.
#   player_gui_scaled_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v tesseract > /dev/null 2>&1 || { echo "tesseract is needed to read the label"; exit 77; }
fresh_home
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
rm -rf "$work/source"
cp -r "$assets" "$work/source" || exit 2
"$python" - "$work/source/Scenes/GUISample.scene.json" <<'PY' || exit 2
import json, sys
scene = json.load(open(sys.argv[1]))
for go in scene["gameObjects"]:
    for c in go["components"]:
        if c.get("script") == "Game.GUISample":
            c["guiScale"] = 1.25
json.dump(scene, open(sys.argv[1], "w"), indent=1)
PY
assets="$work/source"
build_scene_bundle Assets/Scenes/GUISample.scene
rm -rf "$work/source"
# The sample's rectangles (window coordinates) and the transform, shared by the taps and the checks.
cat > "$work/geometry.py" <<'PY'
S, PIVOT, PTS = 1.25, (100.0, 100.0), 2.0
WINDOW = (100.0, 100.0)
BUTTON, TOGGLE, SLIDER = (10, 92, 120, 30), (140, 92, 120, 30), (10, 132, 312, 12)
GROUP, LABEL = (270, 92, 60, 30), (10, 30, 400, 56)
DRAG = (-40.0, 20.0)
def screen(window, x, y):
    return (PIVOT[0] + (window[0] + x - PIVOT[0]) * S, PIVOT[1] + (window[1] + y - PIVOT[1]) * S)
def point(window, x, y):
    sx, sy = screen(window, x, y)
    return (sx / PTS, sy / PTS)
def centre(r):
    return (r[0] + r[2] / 2.0, r[1] + r[3] / 2.0)
MOVED = (WINDOW[0] + DRAG[0] / S, WINDOW[1] + DRAG[1] / S)
PY
"$python" - "$work" > "$work/scenario.json" <<'PY' || exit 2
import json, sys
sys.path.insert(0, sys.argv[1])
from geometry import *
events, frame = [], 40
def tap(x, y):
    global frame
    events.append({"frame": frame, "do": "touchBegan", "id": len(events) + 1, "x": x, "y": y})
    events.append({"frame": frame + 2, "do": "touchEnded", "id": len(events), "x": x, "y": y})
    frame += 10
def drag(start, by):
    global frame
    n = len(events) + 1
    x, y = start
    events.append({"frame": frame, "do": "touchBegan", "id": n, "x": x, "y": y})
    for k in (1, 2):
        events.append({"frame": frame + 2 * k, "do": "touchMoved", "id": n, "x": x + by[0] * k / 2, "y": y + by[1] * k / 2})
    events.append({"frame": frame + 6, "do": "touchEnded", "id": n, "x": x + by[0], "y": y + by[1]})
    frame += 16
button = point(WINDOW, *centre(BUTTON))
tap(*button)
tap(*button)
tap(*point(WINDOW, *centre(TOGGLE)))
# The thumb (12 wide) at the trough's left end; 200 pixels to the right.
drag(point(WINDOW, SLIDER[0] + 6, SLIDER[1] + 6), (200 / PTS, 0))
# The title bar, right of the label's top.
drag(point(WINDOW, 200, 12), (DRAG[0] / PTS, DRAG[1] / PTS))
print(json.dumps({"events": events}))
PY
timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 130 -draw-last 10 -scenario "$work/scenario.json" -screenshot "$work/frame.png" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
grep -qF "$(frame_line "$work/frame.png")" "$work/out" || { echo "no frame written"; exit 1; }
grep "^GUISample: " "$work/out" > "$work/changes"
cat > "$work/expected" <<'TXT'
GUISample: button pressed 1
GUISample: button pressed 2
GUISample: toggle on
TXT
grep -E "^GUISample: (button|toggle)" "$work/changes" | cmp -s - "$work/expected" || { echo "the button and toggle changes differ:"; cat "$work/changes"; exit 1; }
tail_of() { grep -E "^GUISample: $1" "$work/changes" | tail -1; }
[ "$(tail_of slider)" = "GUISample: slider 53.3333" ] || { echo "the slider ends at '$(tail_of slider)', expected 53.3333"; exit 1; }
echo "$(tail_of window)" | awk -F'[ ,]' '{ dx = $4 - 68; dy = $5 - 116; exit !($3 == "at" && dx * dx < 1e-6 && dy * dy < 1e-6) }' ||
  { echo "the window ends at '$(tail_of window)', expected 68,116"; exit 1; }
"$python" - "$work/frame.png" "$(dirname "$0")" "$work" <<'PY' || exit 1
import subprocess, sys, zlib, struct, math
sys.path.insert(0, sys.argv[2])
sys.path.insert(0, sys.argv[3])
import pngframe
from geometry import *
W, H = pngframe.screen()
width, height, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
at = lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])   # y from the top
def px(window, x, y):
    sx, sy = screen(window, x, y)
    return int(math.floor(sx)), int(math.floor(sy))
def expect(p, colour, what):
    if at(*p) != colour:
        sys.exit("%s: pixel %s is %s, expected %s" % (what, p, at(*p), colour))
# Faces a few GUI pixels inside their borders; the border at the window's left edge, a pixel whose centre lies in it.
expect(px(MOVED, BUTTON[0] + 4, BUTTON[1] + 4), (64, 64, 64), "the button's face")
expect(px(MOVED, TOGGLE[0] + 115, TOGGLE[1] + 4), (40, 160, 90), "the toggle's on face")
expect(px(MOVED, 405, 70), (56, 56, 64), "the focused window's face")
expect(px(MOVED, 0.2, 200), (200, 160, 40), "the focused window's border")
# The first place's right edge lies right of the moved window: no window colour there any more.
if at(*px(WINDOW, 419.8, 200)) in ((56, 56, 64), (200, 160, 40)):
    sys.exit("the window still shows at its first place")
light = lambda p: min(p) >= 150
x0, y0 = px(MOVED, GROUP[0], GROUP[1])
x1, y1 = px(MOVED, GROUP[0] + GROUP[2], GROUP[1] + GROUP[3])
inside = sum(1 for y in range(y0, y1) for x in range(x0, x1) if light(at(x, y)))
beyond = sum(1 for y in range(y0, y1) for x in range(x1 + 1, x1 + 60) if light(at(x, y)))
if inside < 20 or beyond != 0:
    sys.exit("the group's label: %d light pixels inside, %d beyond its scaled edge (expected some, none)" % (inside, beyond))
# The large label cut out as a grey PNG for the reader.
x0, y0 = px(MOVED, LABEL[0] - 6, LABEL[1] - 2)
x1, y1 = px(MOVED, LABEL[0] + LABEL[2] + 4, LABEL[1] + LABEL[3] + 2)
raw = b"".join(b"\0" + bytes(255 - at(x, y)[0] for x in range(x0, x1)) for y in range(y0, y1))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", x1 - x0, y1 - y0, 8, 0, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
open(sys.argv[3] + "/label.png", "wb").write(png)
text = subprocess.run(["tesseract", sys.argv[3] + "/label.png", "-", "--psm", "7"], capture_output=True, text=True).stdout.strip()
if text != "ORVAN GUI 42":
    sys.exit("tesseract read %r from the scaled label" % text)
print("the scaled label reads %r" % text)
PY
