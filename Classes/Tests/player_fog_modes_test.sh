#!/bin/sh
# The first floor's own frame under exponential fog: the scene's fog turned to mode 2
# (e^(-density d)) and mode 3 (e^(-(density d)^2)) at density 0.05. Every sampled ground
# and background pixel is within 2/255 of floorscene.py's hand-worked colour for that
# mode (a ray per pixel, the lit shader's model, the fog of the view depth), and the centre
# column's pixel 15/32 of the way down (320, 532 on the portrait 640 x 1136 frame), about 17.9
# in front of the camera, is checked by its own sum; the two modes and
# linear fog give three different frames.
#   player_fog_modes_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
here=$(dirname "$0")
. "$here/screen_size.sh"
. "$here/scene_bundle.sh"
rm -rf "$work" && mkdir -p "$work" || exit 2
fail=0
for mode in 1 2 3; do
  mkdir -p "$work/mode$mode/home"
  cp -r "$assets" "$work/mode$mode/assets" || exit 2
  "$python" - "$work/mode$mode/assets" "$mode" "$here" <<'PY' || exit 2
import json, sys
assets, mode = sys.argv[1], int(sys.argv[2])
sys.path.insert(0, sys.argv[3])
from floorscene import add_start_camera
path = assets + "/ProjectSettings/GlobalGameManagers.json"
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/Floor1.scene"]
json.dump(managers, open(path, "w"), indent=1)
path = assets + "/Scenes/Floor1.scene.json"
scene = json.load(open(path))
scene["RenderSettings"]["m_FogMode"] = mode
scene["RenderSettings"]["m_FogDensity"] = 0.05
json.dump(scene, open(path, "w"), indent=1)
add_start_camera(assets)
PY
  draw_scene_run "mode$mode"
  "$python" - "$here" "$work/mode$mode/assets" "$work/mode$mode/frame.png" "$mode" <<'PY' || { echo "fog mode $mode: the frame differs from the hand-worked colours"; fail=1; }
import math, sys
sys.path.insert(0, sys.argv[1])
import pngframe
from floorscene import Floor
W, H = pngframe.screen()
floor = Floor(sys.argv[2], W, H)
mode = int(sys.argv[4])
w, h, bpp, rows = pngframe.read_rows(sys.argv[3], (W, H))
pixel = lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])
failures, checked = [], 0
for y in range(2, H - 2, 4):
    for x in range(2, W - 2, 4):
        want, face = floor.expected(x, y)
        if want is None:
            continue
        checked += 1
        got = pixel(x, y)
        if any(abs(a - b) > 2 for a, b in zip(got, want)):
            failures.append("(%d, %d): %s, expected %s" % (x, y, got, want))
# The hand pixel: the ground's top at view depth d; its fog factor worked out here by its formula.
hx, hy = W // 2, H * 15 // 32
d = floor.ground_face(floor.ray(hx, hy), 0.0)[1]
factor = {1: (floor.fog_end - d) / (floor.fog_end - floor.fog_start), 2: math.exp(-0.05 * d), 3: math.exp(-(0.05 * d) ** 2)}[mode]
factor = min(1.0, max(0.0, factor))
print("mode %d: pixel (%d, %d) at view depth %.2f, fog factor %.4f, %s; expected %s; %d pixels checked" % (
    mode, hx, hy, d, factor, pixel(hx, hy), floor.expected(hx, hy)[0], checked))
if abs(floor.fog_factor(d) - factor) > 1e-9:
    failures.append("the model's fog factor is not the formula's")
if checked < 10000:
    failures.append("only %d pixels checked" % checked)
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)
PY
done
"$python" - "$here" "$work" <<'PY' || { echo "the fog modes do not give three different frames"; fail=1; }
import sys
sys.path.insert(0, sys.argv[1])
import pngframe
base = sys.argv[2]
for a, b in ((1, 2), (2, 3), (1, 3)):
    d = pngframe.rgb_differences("%s/mode%d/frame.png" % (base, a), "%s/mode%d/frame.png" % (base, b))
    n = int((d > 3).sum())
    print("mode %d against mode %d: %d pixels beyond 3/255" % (a, b, n))
    if n < 1000:
        sys.exit(1)
PY
exit $fail
