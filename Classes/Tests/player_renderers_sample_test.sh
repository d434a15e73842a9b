#!/bin/sh
# A skinned strip, a cloth banner, a flipped sprite and a line renderer through the data builder and
# the real player (Assets/Scenes/RenderersSample.scene.json). The orthographic camera
# at (-0.2, 0, -10), size 9.5, shows H / 19 pixels a unit (59.8 on the portrait 640 x 1136
# screen, x from -5.55 to 5.15): world (x, y) lands on pixel (W / 2 + s (x + 0.2), H / 2 + s y)
# from the bottom left. The frame is checked without the engine, at world points worked out by
# hand below (each where its pixel lands, the colour of a gradient taken at that pixel's
# centre), then against golden crops in GOLDENS of world rectangles within 3/255 a channel
# (ORVAN_RECORD_RENDERER_GOLDENS=DIR writes them there, only after the hand checks pass).
#   player_renderers_sample_test.sh PLAYER WORKDIR DATABUILD ASSETS GOLDENS
set -u
player=$1 work=$2 databuild=$3 assets=$4 goldens=$5
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the pixel checks"; exit 77; }
fresh_home
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
# Damaged data beside the sample: a cloth on a game object without its skinned mesh renderer.
cp -r "$assets" "$work/source" || exit 2
"$python" - "$work/source/Scenes/RenderersSample.scene.json" <<'PY' || exit 2
import json, sys
scene = json.load(open(sys.argv[1]))
scene["gameObjects"].append({"m_Name": "TornCloth", "components": [{"class": "Transform"}, {"class": "Cloth"}]})
json.dump(scene, open(sys.argv[1], "w"), indent=1)
PY
assets="$work/source"
build_scene_bundle Assets/Scenes/RenderersSample.scene
timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 30 -screenshot "$work/frame.png" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
grep -qF "$(frame_line "$work/frame.png")" "$work/out" || { echo "no frame written"; exit 1; }
# The second strip has no bone transforms and its mesh no bone names for an animator: it logs
# the mismatch and draws unskinned while the frame goes on.
grep -qF "Bones do not match bindpose." "$work/out" || { echo "no bind-pose error for the unbound strip"; exit 1; }
# The torn cloth reports its missing renderer when it wakes, once, and the frame goes on.
[ "$(grep -cF "Cannot initialize Cloth: Missing SkinnedMeshRenderer component" "$work/out")" -eq 1 ] ||
  { echo "the cloth without a renderer is not reported once"; exit 1; }
"$python" - "$(dirname "$0")" "$work/frame.png" "$goldens" "${ORVAN_RECORD_RENDERER_GOLDENS:-}" <<'PY' || exit 1
import os, sys
sys.path.insert(0, sys.argv[1])
import pngframe
width, height, bpp, rows = pngframe.read_rows(sys.argv[2], pngframe.screen())
size, centre = 9.5, -0.2
scale = height / (2 * size)
pixel = pngframe.ortho_pixel(width, height, size, (centre, 0.0))
def world(px, py):
    # The world point at a pixel's centre.
    return centre + (px + 0.5 - width / 2) / scale, (py + 0.5 - height / 2) / scale
goldens, record = sys.argv[3], sys.argv[4]
def at(x, y):
    row = rows[height - 1 - y]
    return tuple(row[x * bpp:x * bpp + 3])
clear = (51, 102, 153)
green = (0, 255, 0)
checks = [
    # The strip (SkinnedStrip.mesh: 0.2 wide, 2 high, rows at y 0, 1, 2) under Bone0 at
    # (-3, -1) and Bone1 at (-3, 0) turned -90 degrees about z, the middle row half each:
    # the lower half stands from (-3, -1) to (-3, 0) (x -3.1..-2.9 at its foot), the
    # upper half lies from there to (-2, 0): its far end (-2, 0.1) and (-2, -0.1), its
    # near end (-3.05, 0.05) and (-2.95, -0.05).
    ("strip foot", (-2.995, -0.895), green),
    ("strip lower half", (-2.995, -0.395), green),
    ("left of the strip's foot", (-3.155, -0.895), clear),
    ("right of the strip's foot", (-2.835, -0.895), clear),
    ("strip upper half, bent", (-2.295, 0.005), green),
    ("strip far end", (-2.055, 0.005), green),
    ("above the bent half", (-2.295, 0.165), clear),
    ("below the bent half", (-2.295, -0.155), clear),
    # Unskinned, the upper half would stand on from (-3, 0) to (-3, 1).
    ("where the unbent strip would be", (-2.995, 0.505), clear),
    ("beyond the far end", (-1.935, 0.005), clear),
    # The unbound strip at (4.8, -3), unskinned: it stands from y -3 to -1, x 4.7..4.9.
    ("unbound strip", (4.805, -1.995), green),
    ("right of the unbound strip", (4.965, -1.995), clear),
    ("above the unbound strip", (4.805, -0.935), clear),
    # The banner: the same strip on two unturned bones at (-5, -2) and (-5, -1), so it stands
    # unbent from (-5, -2) to (-5, 0), x -5.1..-4.9. Its cloth pins the upper four vertices
    # and lets the two at its foot go 0.3 from their skinned place; a wind of 1000 along +x
    # (no gravity, no tethers, stretching so weak the edges barely pull) carries them to that limit, to
    # (-4.8, -2) and (-4.6, -2). The lower half is then a parallelogram whose row at y spans
    # x -4.8 - 0.3 t .. -4.6 - 0.3 t with t = y + 2: at y -1.945 x -4.8165..-4.6165,
    # at y -1.495 x -4.9515..-4.7515. After 30
    # frames (half a second, 25 fixed steps) the foot has long reached the limit.
    ("banner foot, blown aside", (-4.715, -1.945), green),
    ("where the still foot would be", (-4.995, -1.945), clear),
    ("left of the blown foot", (-4.855, -1.945), clear),
    ("right of the blown foot", (-4.575, -1.945), clear),
    ("banner lower half, slanted", (-4.855, -1.495), green),
    ("left of the slanted half", (-5.015, -1.495), clear),
    ("right of the slanted half", (-4.715, -1.495), clear),
    ("banner upper half, pinned", (-4.995, -0.495), green),
    ("left of the pinned half", (-5.125, -0.495), clear),
    ("right of the pinned half", (-4.865, -0.495), clear),
    ("above the banner", (-4.995, 0.055), clear),
    # The sprite: a 4 x 4 texture, its left half red and its right half blue, at 4 pixels
    # a unit around its centre: x and y -0.5..0.5. Flipped in x, blue is left. Its material
    # has no texture: the texels come through the renderer's own properties.
    ("flipped sprite, left", (-0.245, 0.005), (0, 0, 255)),
    ("flipped sprite, right", (0.255, 0.005), (255, 0, 0)),
    ("flipped sprite, bottom left", (-0.465, -0.465), (0, 0, 255)),
    ("flipped sprite, top right", (0.465, 0.465), (255, 0, 0)),
    ("left of the sprite", (-0.535, 0.005), clear),
    ("above the sprite", (0.005, 0.535), clear),
    # The line (1.5, -1) -> (3.5, -1) -> (3.5, 1), 0.2 wide, red to blue by point index:
    # the middle point (128, 0, 128). Camera space looks down -z (points at z -10); a
    # point's side is (P x d).xy with d from it to the next point (the last point reuses
    # the one before), scaled to the half width 0.1; vertex 2i is P minus it. So the start
    # pair is (1.5, -1.1), (1.5, -0.9) and the middle point's (3.6, -1), (3.4, -1): the
    # strip's first triangle joins the start pair to (3.6, -1), and along y -1 the colour
    # runs from red to the middle colour over 2.1 units: at x, (x - 1.5) / 2.1 of the way.
    ("line start", (1.605, -0.995), lambda x, y: (255 - (x - 1.5) / 2.1 * 127, 0, (x - 1.5) / 2.1 * 128)),
    ("line first segment", (2.505, -0.995), lambda x, y: (255 - (x - 1.5) / 2.1 * 127, 0, (x - 1.5) / 2.1 * 128)),
    ("above the line's start", (1.605, -0.865), clear),
    # The second segment, 3.4..3.6 wide, from the middle colour at y -1 to blue at y 1: at y,
    # (y + 1) / 2 of the way (half way at y 0).
    ("line second segment", (3.505, 0.005), lambda x, y: (128 - (y + 1) / 2 * 128, 0, 128 + (y + 1) / 2 * 127)),
    ("line top", (3.505, 0.96), lambda x, y: (128 - (y + 1) / 2 * 128, 0, 128 + (y + 1) / 2 * 127)),
    ("right of the second segment", (3.645, 0.005), clear),
    ("above the line's end", (3.505, 1.045), clear),
]
failed = False
for name, (wx, wy), want in checks:
    x, y = pixel(wx, wy)
    if callable(want):
        want = want(*world(x, y))
    got = at(x, y)
    if any(abs(g - w) > 3 for g, w in zip(got, want)):
        print("%s at (%d, %d): %s, expected %s within 3" % (name, x, y, got, want))
        failed = True
# The golden crops: the strip and the sprite, the banner, as world rectangles (x0, y0, x1, y1),
# each the pixels (x, y, w, h) from the bottom left they cover.
def crop(x0, y0, x1, y1):
    (a, b), (c, d) = pixel(x0, y0), pixel(x1, y1)
    return a, b, c - a, d - b
crops = {"strip-and-sprite": crop(-3.2, -1.08, 0.56, 0.58), "banner": crop(-5.18, -2.08, -4.54, 0.08)}
if failed:
    sys.exit(1)
sys.exit(0 if pngframe.golden_crops(rows, height, bpp, crops, "renderers", goldens, record) else 1)
PY
exit 0
