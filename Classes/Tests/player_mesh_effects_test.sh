#!/bin/sh
# The UI mesh effects on three white 100-pixel quads (Assets/Scenes/MeshEffectsSample.scene.json),
# drawn by the player and checked at pixels worked out by hand from the anchors:
#   - the outline (red, distance 8, -8) puts four copies 8 pixels out on every side under the quad;
#   - the shadow (blue, 10, -10) puts one copy 10 pixels right and down, and nothing up or left;
#   - the corner warp moves the top-right corner 60 pixels right: the right edge leans out at the
#     top (x = right + 60 there, falling to right + 0 at the bottom) and the other corners stay;
#   - the glow (green, distance 0, spread 6) lays nine copies a quarter opaque each: 3 of them 6 pixels
#     out beside an edge (the background kept 0.75 cubed), 1 beside a corner (0.75), none further out.
#   player_mesh_effects_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
fresh_home
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/MeshEffectsSample.scene
"$python" -c "import PIL" 2>/dev/null || { echo "PIL is needed"; exit 77; }
timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 5 -screenshot "$work/effects.png" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/out"; echo "exit status $status"; exit 1; }
"$python" - "$work/effects.png" <<'PY'
import os, sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
W, H = im.size
if (W, H) != (int(os.environ["screen_w"]), int(os.environ["screen_h"])):
    sys.exit("the frame is %d x %d" % (W, H))
WHITE, RED, BLUE, BACK = (255, 255, 255), (255, 0, 0), (0, 0, 255), (26, 26, 38)
def centre(ax, ay):
    # A quad anchored at (ax, ay) of the overlay canvas: its centre in image pixels (y down).
    return W * ax, H - H * ay
checks = []
x, y = centre(0.25, 0.75)
checks += [("outline: the quad", x, y, WHITE)]
checks += [("outline: %s" % side, x + dx, y + dy, RED) for side, dx, dy in (("right", 54, 0), ("left", -54, 0), ("top", 0, -54), ("bottom", 0, 54))]
checks += [("outline: past its distance", x + 62, y, BACK), ("outline: below past it", x, y + 62, BACK)]
x, y = centre(0.75, 0.75)
checks += [("shadow: the quad", x, y, WHITE), ("shadow: right of the quad", x + 55, y + 10, BLUE), ("shadow: below the quad", x, y + 55, BLUE),
           ("shadow: none above its top", x + 55, y - 45, BACK), ("shadow: none left of it", x - 55, y + 55, BACK)]
x, y = centre(0.5, 0.375)
checks += [("warp: the quad", x, y, WHITE), ("warp: the leaning top right", x + 90, y - 40, WHITE),
           ("warp: the bottom right stays", x + 80, y + 40, BACK), ("warp: the bottom left stays", x - 45, y + 45, WHITE),
           ("warp: left of the left edge", x - 55, y - 45, BACK)]
x, y = centre(0.5, 0.125)
def over(layers):
    # Layers of the glow colour at a quarter alpha over the background.
    keep = 0.75 ** layers
    return tuple(round(b * keep + g * (1 - keep)) for b, g in zip(BACK, (0, 255, 0)))
checks += [("glow: the quad on top", x, y, WHITE), ("glow: beside the right edge", x + 53, y, over(3)), ("glow: below the bottom", x, y + 53, over(3)),
           ("glow: beside a corner", x + 53, y + 53, over(1)), ("glow: the opposite corner", x - 53, y - 53, over(1)),
           ("glow: past its spread", x + 59, y, BACK)]
bad = []
for name, px, py, want in checks:
    got = im.getpixel((int(px), int(py)))
    if any(abs(a - b) > 8 for a, b in zip(got, want)):
        bad.append("%s at (%d, %d): %s, expected %s" % (name, px, py, got, want))
if bad:
    sys.exit("\n".join(bad))
print("%d pixels as worked out" % len(checks))
PY
