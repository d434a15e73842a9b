#!/bin/sh
# The UI library's graphics through the data builder and the real player:
# OrvanEngine.UI.UIGraphicsSample (Assets/Scenes/UIGraphicsSample.scene.json)
# builds an overlay canvas (its scaler's reference 1136 x 640, so one canvas unit
# is one pixel) of Image, RawImage, RectMask2D, Mask and Text components, which the
# library's per-frame rebuild meshes and hands to the canvas renderers. The frame
# is checked without the engine, at pixels worked out by hand below.
#   player_ui_graphics_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the pixel checks"; exit 77; }
rm -rf "$work" && mkdir -p "$work/home" || exit 2
export ORVAN_HOME="$work/home"
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/UIGraphicsSample.scene
timeout 100 "$player" -bundle "$work/bundle" -frames 6 -screenshot "$work/frame.png" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
grep -qF "orvan-player: last frame (1136x640) written to $work/frame.png" "$work/out" || { echo "no frame written"; exit 1; }
grep -qF "UIGraphicsSample: built" "$work/out" || { echo "the sample did not build its canvas"; exit 1; }
# The stencil masks' material must carry every stencil property.
if grep -E "doesn't have _[A-Za-z]+ property" "$work/out"; then echo "the UI material lacks a stencil property"; exit 1; fi
python3 - "$(dirname "$0")" "$work/frame.png" "$(grep -c 'UIGraphicsSample: built, font found' "$work/out")" <<'PY' || exit 1
import sys
sys.path.insert(0, sys.argv[1])
import pngframe
width, height, bpp, rows = pngframe.read_rows(sys.argv[2], (1136, 640))
font = sys.argv[3] != "0"
def at(x, y):
    # x, y from the bottom left, as the sample places its rectangles.
    row = rows[height - 1 - y]
    return tuple(row[x * bpp:x * bpp + 3])
clear = (51, 102, 153)                       # the camera's (0.2, 0.4, 0.6)
# The panel (0.8, 0.2, 0.2) at alpha 0.5 over the clear colour:
# 0.5 * (204, 51, 51) + 0.5 * (51, 102, 153) = (127.5, 76.5, 102).
panel = (127.5, 76.5, 102)
checks = [
    ("panel centre", (140, 100), panel),
    ("panel corner inside", (41, 41), panel),
    ("left of the panel", (38, 100), clear),
    # A sprite-less image is the white texture times its colour: (0.2, 0.6, 0.2).
    ("opaque image", (350, 90), (51, 153, 51)),
    # Set to fill half of 450..649 horizontally; without a sprite an image draws its
    # plain quad whatever its type, so the whole rectangle is yellow.
    ("filled image, left half", (500, 90), (255, 255, 0)),
    ("filled image, right half", (600, 90), (255, 255, 0)),
    ("right of the filled image", (652, 90), clear),
    # The raw image's 2 x 2 texture over 700..763 x 40..103, nearest-sampled.
    ("raw red", (716, 56), (255, 0, 0)),
    ("raw green", (748, 56), (0, 255, 0)),
    ("raw blue", (716, 88), (0, 0, 255)),
    ("raw yellow", (748, 88), (255, 255, 0)),
    # The clipped image covers 800..999 x 150..349; its mask only 850..949 x 200..299.
    ("inside the mask", (900, 250), (0, 0, 255)),
    ("outside the mask, inside the image", (820, 170), clear),
    ("outside the mask, above it", (900, 330), clear),
    # Stencil mask 550..649 x 200..299 drawing its white graphic; its child covers
    # 500..699 x 150..349 in (1, 0.5, 0) at alpha 0.5 over the white:
    # 0.5 * (255, 127.5, 0) + 0.5 * (255, 255, 255) = (255, 191.25, 127.5).
    ("inside the stencil mask", (600, 250), (255, 191.25, 127.5)),
    ("stencil mask corner inside", (552, 202), (255, 191.25, 127.5)),
    ("outside the stencil mask, inside its child", (520, 170), clear),
    ("outside the stencil mask, above it", (600, 330), clear),
    ("right of the stencil mask", (652, 250), clear),
    # The hidden mask 550..649 x 400..499 draws no colour (its green graphic only
    # writes stencil); its opaque magenta child covers 500..699 x 250..549.
    ("inside the hidden mask", (600, 450), (255, 0, 255)),
    ("outside the hidden mask, inside its child", (520, 450), clear),
    ("between the two masks", (600, 350), clear),
    # The child reaches over the first mask, whose stencil was undone after its
    # children: only the first mask's own colours remain there.
    ("first mask under the second mask's child", (600, 275), (255, 191.25, 127.5)),
]
failed = False
for name, (x, y), want in checks:
    got = at(x, y)
    if any(abs(g - w) > 3 for g, w in zip(got, want)):
        print("%s at (%d, %d): %s, expected %s within 3" % (name, x, y, got, want))
        failed = True
# The label: ink (white glyphs, black outline) somewhere in 40..439 x 400..459,
# black outline pixels among it, and white glyph pixels.
if font:
    ink = sum(1 for y in range(400, 460) for x in range(40, 440) if at(x, y) != clear)
    if ink < 50:
        print("no ink inside the label's rectangle (%d pixels differ from the clear colour)" % ink)
        failed = True
    pixels = [at(x, y) for y in range(400, 460) for x in range(40, 300)]
    if not any(max(p) < 20 for p in pixels):
        print("no black outline pixels in the label")
        failed = True
    if not any(min(p) > 235 for p in pixels):
        print("no white glyph pixels in the label")
        failed = True
    # Nothing drawn right of the label's short word.
    stray = sum(1 for y in range(400, 460) for x in range(300, 440) if at(x, y) != clear)
    if stray:
        print("%d pixels drawn beyond the label's text" % stray)
        failed = True
sys.exit(1 if failed else 0)
PY
exit 0
