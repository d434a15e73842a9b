#!/bin/sh
# The quarter-size blur on a camera through the real player
# (Assets/Scenes/BlurSample.scene.json): an orthographic camera at (0, 0, -10), size 5.68,
# 100 pixels a unit on the W x H screen (640 x 1136, the portrait screen), clearing to black;
# a white unlit panel over x -6..0, y -1..4, so pixel columns 0..W/2-1 and rows H/2-100..H-1
# (from the bottom) are white, exactly on pixel edges: on 640 x 1136 columns 0..319, rows 468..1135.
# Run "sharp": the scene without the effect: the edges are hard (255 then 0), which
# checks the geometry and the frame's orientation apart from the effect.
# Run "blurred", with the effect: 640 x 1136 reduces to 160 x 284; the panel's edges fall
# on block edges (320 = 4 x 80, 468 = 4 x 117), so the reduced image is 1 up to
# column 79 and 0 from 80 (rows: 0 up to 116, 1 from 117). The 1-2-1 tent makes
# texel 79 (1 + 2 + 0) / 4 = 0.75 and texel 80 (1 + 0 + 0) / 4 = 0.25, stored as
# 191 and 64; 78 and 81 stay 255 and 0. The composite samples that bilinearly at
# the pixel's centre, texel position (x + 0.5) / 4 - 0.5, and mixes it half and
# half with the sharp image:
#   x 316: 78.625 -> 0.375 * 255 + 0.625 * 191 = 215.0, white: (255 + 215.0) / 2 = 235
#   x 319: 79.375 -> 0.625 * 191 + 0.375 * 64 = 143.4, white: 199
#   x 320: 79.625 -> 0.375 * 191 + 0.625 * 64 = 111.6, black: 56
#   x 323: 80.375 -> 0.625 * 64 = 40.0, black: 20
# and the same across the bottom edge (row 468 as column 319, 467 as 320, 471 as
# 316, 464 as 323). Far from the edges nothing changes. The check takes the edges from
# the screen's size: any size whose W/2 and H/2 - 100 are multiples of 4 gives these values.
#   player_blur_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the pixel checks"; exit 77; }
rm -rf "$work" && mkdir -p "$work" || exit 2
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
for run in blurred sharp; do
  mkdir -p "$work/$run/home" || exit 2
  cp -r "$assets" "$work/$run/assets" || exit 2
  "$python" - "$work/$run/assets" "$run" <<'PY' || exit 2
import json, sys
root, run = sys.argv[1], sys.argv[2]
path = root + "/ProjectSettings/GlobalGameManagers.json"
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/BlurSample.scene"]
json.dump(managers, open(path, "w"), indent=1)
if run == "sharp":
    path = root + "/Scenes/BlurSample.scene.json"
    scene = json.load(open(path))
    for go in scene["gameObjects"]:
        go["components"] = [c for c in go["components"] if c.get("script") != "Game.QuarterBlurEffect"]
    json.dump(scene, open(path, "w"), indent=1)
PY
  draw_scene_run "$run"
done
"$python" - "$(dirname "$0")" "$work/sharp/frame.png" "$work/blurred/frame.png" <<'PY' || exit 1
import sys
sys.path.insert(0, sys.argv[1])
import pngframe
def reader(path):
    width, height, bpp, rows = pngframe.read_rows(path, pngframe.screen())
    return lambda x, y: tuple(rows[height - 1 - y][x * bpp:x * bpp + 3])
sharp, blurred = reader(sys.argv[2]), reader(sys.argv[3])
W, H = pngframe.screen()
# The panel's right edge (x 0) and bottom edge (y -1) as pixel edges; a row and a column well
# inside the panel's other extent for the checks across each edge.
ex, ey = W // 2, H // 2 - 100
row, column = ey + 232, ex - 120
def grey(v):
    return (v, v, v)
# (where, pixel from the bottom left, sharp value, blurred value)
checks = [
    ("inside the panel", (column, row), 255, 255),
    ("outside the panel", (ex + 180, ey - 368), 0, 0),
    ("below the panel", (column, ey - 368), 0, 0),
    ("left of the right edge, far", (ex - 8, row), 255, 255),
    ("right of the right edge, far", (ex + 8, row), 0, 0),
]
for dx, sharp_value, value in ((-4, 255, 235), (-1, 255, 199), (0, 0, 56), (3, 0, 20)):
    checks.append(("column %d" % (ex + dx), (ex + dx, row), sharp_value, value))
for dy, sharp_value, value in ((3, 255, 235), (0, 255, 199), (-1, 0, 56), (-4, 0, 20)):
    checks.append(("row %d" % (ey + dy), (column, ey + dy), sharp_value, value))
failed = False
for name, (x, y), want_sharp, want_blurred in checks:
    for run, at, want in (("sharp", sharp, want_sharp), ("blurred", blurred, want_blurred)):
        got = at(x, y)
        if any(abs(g - w) > 2 for g, w in zip(got, grey(want))):
            print("%s: %s at (%d, %d): %s, expected %s within 2" % (run, name, x, y, got, grey(want)))
            failed = True
sys.exit(1 if failed else 0)
PY
echo "quarter blur: hard edges without the effect, the reduced, blurred and composed edges with it"
