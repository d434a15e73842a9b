#!/bin/sh
# The engine's immediate-mode GUI through the real player: Game.GUISample
# (Assets/Scenes/GUISample.scene.json) draws a window at (100, 100) of 420 x 330
# pixels with the default skin. The scenario taps the button twice and the toggle
# once, drags the slider's thumb 100 points (200 pixels) to the right, taps the text
# field and types "abc" on the on-screen keyboard, then drags the window by its title
# 30 points right and 20 down. Window points are half the pixels; the window's places are
# from the screen's top left, so the portrait screen (640 wide) holds it as the wide one did.
# Values worked out by hand:
#   - the slider (312 pixels wide, no padding, a 12-pixel thumb) has 300 pixels of free
#     trough for 0 .. 100: 200 pixels make 200 / 300 * 100 = 66.6667;
#   - the window ends at (160, 140);
#   - pixels of the last frame, with the window's parts at their window offsets (docs/gui.md
#     lists the skin's colours): the button's face (64, 64, 64) and its border (24, 24, 24),
#     the toggle's on face (40, 160, 90), the focused window's face (56, 56, 64) and
#     border (200, 160, 40) at the dragged place, the clear colour where the window was;
#     the long label in the group (60 pixels wide) has light glyph pixels inside the group
#     and none right of it; the rows' scroll view (window y 188 to 318) cuts the face of the row
#     crossing its bottom edge there, and no face shows below it;
#   - tesseract reads "ORVAN GUI 42" from the large label.
#   player_gui_sample_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v tesseract > /dev/null 2>&1 || { echo "tesseract is needed to read the label"; exit 77; }
fresh_home
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/GUISample.scene
cat > "$work/scenario.json" <<'JSON'
{ "events": [
  { "frame": 40, "do": "touchBegan", "id": 1, "x": 85, "y": 103.5 },
  { "frame": 42, "do": "touchEnded", "id": 1, "x": 85, "y": 103.5 },
  { "frame": 50, "do": "touchBegan", "id": 2, "x": 85, "y": 103.5 },
  { "frame": 52, "do": "touchEnded", "id": 2, "x": 85, "y": 103.5 },
  { "frame": 60, "do": "touchBegan", "id": 3, "x": 150, "y": 103.5 },
  { "frame": 62, "do": "touchEnded", "id": 3, "x": 150, "y": 103.5 },
  { "frame": 70, "do": "touchBegan", "id": 4, "x": 58, "y": 119 },
  { "frame": 72, "do": "touchMoved", "id": 4, "x": 108, "y": 119 },
  { "frame": 74, "do": "touchMoved", "id": 4, "x": 158, "y": 119 },
  { "frame": 76, "do": "touchEnded", "id": 4, "x": 158, "y": 119 },
  { "frame": 86, "do": "touchBegan", "id": 5, "x": 105, "y": 132.5 },
  { "frame": 88, "do": "touchEnded", "id": 5, "x": 105, "y": 132.5 },
  { "frame": 92, "do": "keyboardType", "text": "abc" },
  { "frame": 96, "do": "keyboardReturn" },
  { "frame": 106, "do": "touchBegan", "id": 6, "x": 150, "y": 55 },
  { "frame": 108, "do": "touchMoved", "id": 6, "x": 165, "y": 65 },
  { "frame": 110, "do": "touchMoved", "id": 6, "x": 180, "y": 75 },
  { "frame": 112, "do": "touchEnded", "id": 6, "x": 180, "y": 75 } ] }
JSON
timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 130 -draw-last 10 -scenario "$work/scenario.json" -screenshot "$work/frame.png" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
grep -qF "$(frame_line "$work/frame.png")" "$work/out" || { echo "no frame written"; exit 1; }
# The skin's faces are the images the data builder made in the built-in resources: none may be missing.
! grep -F "could not be loaded from the resource file" "$work/out" || { echo "a built-in resource is missing"; exit 1; }
grep "^GUISample: " "$work/out" > "$work/changes"
cat > "$work/expected" <<'TXT'
GUISample: button pressed 1
GUISample: button pressed 2
GUISample: toggle on
TXT
grep -E "^GUISample: (button|toggle)" "$work/changes" | cmp -s - "$work/expected" || { echo "the button and toggle changes differ:"; cat "$work/changes"; exit 1; }
tail_of() { grep -E "^GUISample: $1" "$work/changes" | tail -1; }
[ "$(tail_of slider)" = "GUISample: slider 66.6667" ] || { echo "the slider ends at '$(tail_of slider)', expected 66.6667"; exit 1; }
[ "$(tail_of text)" = "GUISample: text abc" ] || { echo "the field ends at '$(tail_of text)', expected abc"; exit 1; }
# Within a ten-thousandth: the drag's points go through the screen's flipped rows and back.
echo "$(tail_of window)" | awk -F'[ ,]' '{ dx = $4 - 160; dy = $5 - 140; exit !($3 == "at" && dx * dx < 1e-6 && dy * dy < 1e-6) }' ||
  { echo "the window ends at '$(tail_of window)', expected 160,140"; exit 1; }
"$python" - "$work/frame.png" "$(dirname "$0")" "$work" <<'PY' || exit 1
import subprocess, sys, zlib, struct
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = pngframe.screen()
width, height, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
at = lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])   # y from the top
wx, wy = 160, 140
def expect(x, y, colour, what):
    if at(x, y) != colour:
        sys.exit("%s: pixel (%d, %d) is %s, expected %s" % (what, x, y, at(x, y), colour))
# Button at window (10, 92, 120, 30); toggle at (140, 92, 120, 30); the group at (270, 92, 60, 30).
expect(wx + 14, wy + 96, (64, 64, 64), "the button's face")
expect(wx + 10, wy + 107, (24, 24, 24), "the button's border")
expect(wx + 255, wy + 96, (40, 160, 90), "the toggle's on face")
expect(wx + 405, wy + 70, (56, 56, 64), "the focused window's face")
expect(wx, wy + 200, (200, 160, 40), "the focused window's border")
if at(110, 120) == (56, 56, 64) or at(110, 120) == (200, 160, 40):
    sys.exit("the window still shows at its first place")
light = lambda p: min(p) >= 150
inside = sum(1 for y in range(wy + 92, wy + 122) for x in range(wx + 270, wx + 330) if light(at(x, y)))
beyond = sum(1 for y in range(wy + 92, wy + 122) for x in range(wx + 330, wx + 400) if light(at(x, y)))
if inside < 20 or beyond != 0:
    sys.exit("the group's label: %d light pixels inside, %d beyond its edge (expected some, none)" % (inside, beyond))
# The rows' scroll view ends at window y 188 + 130 = 318 (the row area): the Go button of the row crossing that edge
# (window x 139 to 196, rows 24 pixels apart from 193) keeps its face to row 317, and no face is drawn below it.
expect(wx + 170, wy + 317, (64, 64, 64), "the face of the row crossing the scroll view's edge")
expect(wx + 170, wy + 318, (56, 56, 64), "the window's face under the scroll view")
below = sum(1 for y in range(wy + 318, H) for x in range(wx + 10, wx + 410) if at(x, y) == (64, 64, 64))
if below != 0:
    sys.exit("%d button-face pixels below the scroll view's edge (expected none)" % below)
# The large label (window (10, 30, 400, 56)) cut out as a grey PNG for the reader.
x0, y0, x1, y1 = wx + 4, wy + 28, wx + 414, wy + 88
raw = b"".join(b"\0" + bytes(255 - at(x, y)[0] for x in range(x0, x1)) for y in range(y0, y1))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", x1 - x0, y1 - y0, 8, 0, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
open(sys.argv[3] + "/label.png", "wb").write(png)
text = subprocess.run(["tesseract", sys.argv[3] + "/label.png", "-", "--psm", "7"], capture_output=True, text=True).stdout.strip()
if text != "ORVAN GUI 42":
    sys.exit("tesseract read %r from the label" % text)
print("the label reads %r" % text)
PY
