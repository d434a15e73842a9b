#!/bin/sh
# The UI library's graphics through the data builder and the real player:
# OrvanEngine.UI.UIGraphicsSample (Assets/Scenes/UIGraphicsSample.scene.json)
# builds an overlay canvas (its scaler's reference the tall 640 x 1136, matched on width: one
# canvas unit is W / 640 pixels, one pixel on the 640 x 1136 screen, the canvas's
# bottom left at the screen's) of Image, RawImage, RectMask2D, Mask and Text components and of the
# default controls, which the library's per-frame rebuild meshes and hands to the
# canvas renderers. The frame is checked without the engine, at canvas points worked out by
# hand below, each at the pixel whose centre lies on it or just above and right of it
# (never a pixel further from it than 1 / scale units). The sample moves each region as a
# block (ORIGIN below, as in UILibrary/Samples/GraphicsSample.cpp): its checks and crops are
# written in the region's own coordinates; then each region is compared with its golden crop in GOLDENS, within
# 3/255 a channel. The crops were recorded from a frame that passed every hand check
# (ORVAN_RECORD_UI_GOLDENS=DIR writes them there, only after those checks pass).
#   player_ui_graphics_test.sh PLAYER WORKDIR DATABUILD ASSETS GOLDENS
set -u
player=$1 work=$2 databuild=$3 assets=$4 goldens=$5
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the pixel checks"; exit 77; }
fresh_home
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/UIGraphicsSample.scene
timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 6 -screenshot "$work/frame.png" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
grep -qF "$(frame_line "$work/frame.png")" "$work/out" || { echo "no frame written"; exit 1; }
grep -qF "UIGraphicsSample: built" "$work/out" || { echo "the sample did not build its canvas"; exit 1; }
# The stencil masks' material must carry every stencil property; only the ETC1 canvas
# material, whose shader declares none, warns (once, for the first it lacks).
etc1="Material ETC1 Supported UI Material doesn't have _Stencil property"
if grep -E "doesn't have _[A-Za-z]+ property" "$work/out" | grep -vF "$etc1"; then echo "the UI material lacks a stencil property"; exit 1; fi
grep -qF "UIGraphicsSample: ETC1 shader UI/DefaultETC1" "$work/out" || { echo "the ETC1 canvas shader was not found"; exit 1; }
[ "$(grep -cF "$etc1" "$work/out")" -ge 1 ] || { echo "no warning for the ETC1 material under a stencil mask"; exit 1; }
grep -qF "UIGraphicsSample: built, font found" "$work/out" || { echo "the sample's labels have no font"; exit 1; }
"$python" - "$(dirname "$0")" "$work/frame.png" "$goldens" "${ORVAN_RECORD_UI_GOLDENS:-}" <<'PY' || exit 1
import os, sys
sys.path.insert(0, sys.argv[1])
import pngframe
import math
width, height, bpp, rows = pngframe.read_rows(sys.argv[2], pngframe.screen())
goldens, record = sys.argv[3], sys.argv[4]
scale = width / 640.0
# Where the sample moves each region, in canvas units; the regions without one stay put.
ORIGIN = {"filled": (-18, 950), "raw": (-226, 0), "clip": (-580, 430), "stencil": (-68, 430),
          "plain mask": (-440, 240), "scroll views": (-712, 500), "dropdown": (-440, 150)}
def moved(name, x, y):
    ox, oy = ORIGIN.get(name, (0, 0))
    return x + ox, y + oy
def pixel(c):
    # The pixel whose centre is the first at or beyond canvas coordinate c.
    return int(math.ceil(c * scale - 0.5))
def at(x, y):
    # x, y canvas units from the bottom left, as the sample places its rectangles.
    row = rows[height - 1 - pixel(y)]
    px = pixel(x)
    return tuple(row[px * bpp:px * bpp + 3])
clear = (51, 102, 153)                       # the camera's (0.2, 0.4, 0.6)
# The panel (0.8, 0.2, 0.2) at alpha 0.5 over the clear colour:
# 0.5 * (204, 51, 51) + 0.5 * (51, 102, 153) = (127.5, 76.5, 102).
panel = (127.5, 76.5, 102)
checks = [
    ("panel centre", "", (140, 100), panel),
    ("panel corner inside", "", (41, 41), panel),
    ("left of the panel", "", (38, 100), clear),
    # A sprite-less image is the white texture times its colour: (0.2, 0.6, 0.2).
    ("opaque image", "", (350, 90), (51, 153, 51)),
    # Set to fill half of 450..649 horizontally; without a sprite an image draws its
    # plain quad whatever its type, so the whole rectangle is yellow.
    ("filled image, left half", "filled", (500, 90), (255, 255, 0)),
    ("filled image, right half", "filled", (600, 90), (255, 255, 0)),
    ("right of the filled image", "filled", (652, 90), clear),
    # The raw image's 2 x 2 texture over 700..763 x 40..103, nearest-sampled.
    ("raw red", "raw", (716, 56), (255, 0, 0)),
    ("raw green", "raw", (748, 56), (0, 255, 0)),
    ("raw blue", "raw", (716, 88), (0, 0, 255)),
    ("raw yellow", "raw", (748, 88), (255, 255, 0)),
    # The clipped image covers 800..999 x 150..349; its mask only 850..949 x 200..299.
    ("inside the mask", "clip", (900, 250), (0, 0, 255)),
    ("outside the mask, inside the image", "clip", (820, 170), clear),
    ("outside the mask, above it", "clip", (900, 330), clear),
    # Stencil mask 550..649 x 200..299 drawing its white graphic; its child covers
    # 500..699 x 150..349 in (1, 0.5, 0) at alpha 0.5 over the white:
    # 0.5 * (255, 127.5, 0) + 0.5 * (255, 255, 255) = (255, 191.25, 127.5).
    ("inside the stencil mask", "stencil", (600, 250), (255, 191.25, 127.5)),
    ("stencil mask corner inside", "stencil", (552, 202), (255, 191.25, 127.5)),
    ("outside the stencil mask, inside its child", "stencil", (520, 170), clear),
    ("outside the stencil mask, above it", "stencil", (600, 330), clear),
    ("right of the stencil mask", "stencil", (652, 250), clear),
    # The hidden mask 550..649 x 400..499 draws no colour (its green graphic only
    # writes stencil); its opaque magenta child covers 500..699 x 250..549.
    ("inside the hidden mask", "stencil", (600, 450), (255, 0, 255)),
    ("outside the hidden mask, inside its child", "stencil", (520, 450), clear),
    ("between the two masks", "stencil", (600, 350), clear),
    # The child reaches over the first mask, whose stencil was undone after its
    # children: only the first mask's own colours remain there.
    ("first mask under the second mask's child", "stencil", (600, 275), (255, 191.25, 127.5)),
    # The mask 480..539 x 570..609 cannot clip its ETC1 child 460..559 x 550..629 in
    # (0.2, 0.8, 0.8): it draws inside the mask and beyond it alike.
    ("ETC1 child inside its mask", "plain mask", (510, 590), (51, 204, 204)),
    ("ETC1 child beyond its mask", "plain mask", (470, 560), (51, 204, 204)),
    ("ETC1 child beyond its mask, right", "plain mask", (550, 620), (51, 204, 204)),
    ("left of the ETC1 child", "plain mask", (455, 590), clear),
    # Nested hidden masks 580..659 x 560..619 and 620..699 x 580..635 over a larger
    # child in (1, 1, 0.5): it shows only in both, 620..659 x 580..619.
    ("inside both nested masks", "plain mask", (640, 600), (255, 255, 127.5)),
    ("inside the outer mask only", "plain mask", (600, 570), clear),
    ("inside the inner mask only, right", "plain mask", (680, 600), clear),
    ("inside the inner mask only, above", "plain mask", (640, 628), clear),
    ("beside the nested masks", "plain mask", (570, 600), clear),
]
# The controls, sprite-less, so each graphic is the white texture times its colour.
# A button's image (0.4, 0.8, 1.0) times its tint: white when normal, the pressed
# colour 0.698 when held: (102, 204, 255) and (71.2, 142.4, 178.0).
button, pressed = (102, 204, 255), (0.4 * 0.698 * 255, 0.8 * 0.698 * 255, 0.698 * 255)
checks += [
    ("button centre", "", (120, 345), button),
    ("button right", "", (190, 340), button),
    ("pressed button centre", "", (320, 345), pressed),
    ("pressed button right", "", (390, 340), pressed),
    ("between the buttons", "", (220, 345), clear),
    # Toggles: the 20 x 20 background at the top left (0.6 grey), the checkmark over it
    # (0.1, 0.5, 0.1) while on, faded out at once while off.
    ("toggle on", "", (50, 300), (25.5, 127.5, 25.5)),
    ("toggle off", "", (250, 300), (153, 153, 153)),
    # Slider 40..239 x 250..269 at 0.5: background 0.25 grey over the middle half of its
    # height (255..264); the fill area 45..224 less its 10 of padding, filled to half
    # plus 5 either side (40..139) in (1, 0.4, 0.4); the handle area 50..229, its 20-wide
    # handle centred at half (130..149) over the whole height in (0.2, 0.2, 1).
    ("slider fill", "", (100, 260), (255, 102, 102)),
    ("slider background", "", (190, 260), (63.75, 63.75, 63.75)),
    ("slider handle", "", (140, 260), (51, 51, 255)),
    ("slider handle above the track", "", (140, 267), (51, 51, 255)),
    ("above the slider track", "", (190, 267), clear),
    # Scrollbar 260..419 x 250..269, size 0.25 at 0.5: the sliding area 270..409 of no
    # height, the handle over 0.375..0.625 of it plus 10 either side (312.5..367.5) and
    # 10 above and below its centre line, in (0.1, 0.6, 0.6) over the 0.5 grey track.
    ("scrollbar handle", "", (340, 260), (25.5, 153, 153)),
    ("scrollbar track left", "", (290, 260), (127.5, 127.5, 127.5)),
    ("scrollbar track right", "", (400, 260), (127.5, 127.5, 127.5)),
    # Input field 40..199 x 190..219 in (0.95, 0.95, 0.8), its text "42" at the left.
    ("input field right", "", (185, 205), (242.25, 242.25, 204)),
    # Scroll views of 200 x 200 whose content item, 400 x 400 from the content's top left,
    # reaches 200 beyond them to the right and below; the viewport loses the vertical
    # scrollbar's 20 less the spacing 3, so it ends 183 in, and the scrollbar (0.5 grey,
    # its white handle over the upper two thirds: 200 of 300 shown, at the top) covers
    # the right 20. The first view masks with its stencil mask, the second with a
    # rectangular mask.
    ("stencil view content", "scroll views", (780, 500), (229.5, 127.5, 25.5)),
    ("stencil view scrollbar track", "scroll views", (910, 440), (127.5, 127.5, 127.5)),
    ("stencil view scrollbar handle", "scroll views", (910, 560), (255, 255, 255)),
    ("below the stencil view", "scroll views", (780, 395), clear),
    ("between the views", "scroll views", (925, 500), clear),
    ("rect mask view content", "scroll views", (990, 500), (127.5, 25.5, 229.5)),
    ("rect mask view scrollbar track", "scroll views", (1120, 440), (127.5, 127.5, 127.5)),
    ("rect mask view scrollbar handle", "scroll views", (1120, 560), (255, 255, 255)),
    ("below the rect mask view", "scroll views", (990, 395), clear),
    ("right of the rect mask view", "scroll views", (1132, 500), clear),
    # The dropdown 900..1059 x 110..139 in (1, 0.85, 0.6), its white 20 x 20 arrow 15 in
    # from the right; held open, its white list hangs from 2 above its bottom edge: 3
    # items of 20 with 4 of margin above and below, 68 high (44..111), over everything.
    # Items from the top: 88..107, 68..87, 48..67 in (245, 245, 245); the first chosen,
    # its checkmark (0.2 grey) over the item's left 20, the others' faded out.
    ("dropdown face", "dropdown", (1000, 125), (255, 216.75, 153)),
    ("dropdown arrow", "dropdown", (1044, 125), (255, 255, 255)),
    ("dropdown list top margin", "dropdown", (1000, 109), (255, 255, 255)),
    ("dropdown chosen checkmark", "dropdown", (910, 98), (51, 51, 51)),
    ("dropdown first item", "dropdown", (1050, 98), (245, 245, 245)),
    ("dropdown second item, no checkmark", "dropdown", (910, 78), (245, 245, 245)),
    ("dropdown third item, no checkmark", "dropdown", (910, 58), (245, 245, 245)),
    ("dropdown list bottom margin", "dropdown", (1000, 46), (255, 255, 255)),
    ("right of the dropdown list", "dropdown", (1066, 80), clear),
    ("below the dropdown list", "dropdown", (1000, 40), clear),
]
failed = False
for name, where, (x, y), want in checks:
    got = at(*moved(where, x, y))
    if any(abs(g - w) > 3 for g, w in zip(got, want)):
        print("%s at (%d, %d): %s, expected %s within 3" % (name, x, y, got, want))
        failed = True
def region(x0, x1, y0, y1):
    # The pixels whose centres lie in the canvas rectangle x0..x1 x y0..y1.
    return [tuple(rows[height - 1 - y][x * bpp:x * bpp + 3]) for y in range(pixel(y0), pixel(y1)) for x in range(pixel(x0), pixel(x1))]
# The label: ink (white glyphs, black outline) somewhere in 40..439 x 400..459,
# black outline pixels among it, and white glyph pixels.
ink = sum(1 for p in region(40, 440, 400, 460) if p != clear)
if ink < 50:
    print("no ink inside the label's rectangle (%d pixels differ from the clear colour)" % ink)
    failed = True
pixels = region(40, 300, 400, 460)
if not any(max(p) < 20 for p in pixels):
    print("no black outline pixels in the label")
    failed = True
if not any(min(p) > 235 for p in pixels):
    print("no white glyph pixels in the label")
    failed = True
# Nothing drawn right of the label's short word.
stray = sum(1 for p in region(300, 440, 400, 460) if p != clear)
if stray:
    print("%d pixels drawn beyond the label's text" % stray)
    failed = True
# The shaded label "Shade": white glyphs and their red shadow 4 down and right.
pixels = region(40, 300, 480, 540)
if not any(p[0] > 200 and p[1] < 60 and p[2] < 60 for p in pixels):
    print("no red shadow pixels in the shaded label")
    failed = True
if not any(min(p) > 235 for p in pixels):
    print("no white glyph pixels in the shaded label")
    failed = True
stray = sum(1 for p in region(300, 440, 480, 540) if p != clear)
if stray:
    print("%d pixels drawn beyond the shaded label's text" % stray)
    failed = True
# The controls' labels (dark grey 50, 50, 50): ink where their text starts, and none
# further on; the input field's placeholder is hidden while it holds text.
for name, inked, blank, background in [
        ("button", (40, 100, 334, 356), (110, 195, 334, 356), button),
        ("pressed button", (240, 300, 334, 356), (310, 395, 334, 356), pressed),
        ("toggle on", (63, 100, 291, 308), (110, 195, 291, 308), clear),
        ("toggle off", (263, 300, 291, 308), (310, 395, 291, 308), clear),
        ("input field", (50, 80, 196, 213), (100, 189, 196, 213), (242.25, 242.25, 204)),
        ("dropdown caption", (910, 950, 116, 134), (990, 1030, 116, 134), (255, 216.75, 153)),
        ("dropdown first item", (920, 960, 89, 107), (1000, 1058, 89, 107), (245, 245, 245)),
        ("dropdown second item", (920, 960, 69, 87), (1000, 1058, 69, 87), (245, 245, 245)),
        ("dropdown third item", (920, 960, 49, 67), (1000, 1058, 49, 67), (245, 245, 245))]:
    if name.startswith("dropdown"):
        ox, oy = ORIGIN["dropdown"]
        inked = (inked[0] + ox, inked[1] + ox, inked[2] + oy, inked[3] + oy)
        blank = (blank[0] + ox, blank[1] + ox, blank[2] + oy, blank[3] + oy)
    if not any(max(p) < 110 for p in region(*inked)):
        print("no text ink in the %s" % name)
        failed = True
    off = [p for p in region(*blank) if any(abs(c - b) > 3 for c, b in zip(p, background))]
    if off:
        print("%d pixels of the %s differ from its background beyond its text" % (len(off), name))
        failed = True
# Golden crops, (x, y, w, h) canvas units from the region's bottom left, one a region, each
# the pixels whose centres lie in it.
crops = {
    "panel": (36, 36, 208, 128), "filled-image": (446, 36, 208, 108), "raw-image": (696, 36, 72, 72),
    "rect-mask": (796, 146, 208, 208), "stencil-masks": (496, 146, 208, 408),
    "label-outline": (36, 396, 408, 68), "label-shadow": (36, 476, 408, 68),
    "button-normal": (36, 326, 168, 38), "button-pressed": (236, 326, 168, 38),
    "toggle-on": (36, 286, 168, 28), "toggle-off": (236, 286, 168, 28),
    "slider": (36, 246, 208, 28), "scrollbar": (256, 246, 168, 28), "input-field": (36, 186, 168, 38),
    "scroll-view-stencil": (716, 390, 210, 224), "scroll-view-rect-mask": (924, 390, 212, 224),
    "mask-without-stencil": (452, 546, 112, 88), "dropdown": (896, 40, 168, 104),
    "nested-masks": (576, 556, 128, 84),
}
where = {"filled-image": "filled", "raw-image": "raw", "rect-mask": "clip", "stencil-masks": "stencil",
         "scroll-view-stencil": "scroll views", "scroll-view-rect-mask": "scroll views",
         "mask-without-stencil": "plain mask", "nested-masks": "plain mask", "dropdown": "dropdown"}
crops = {name: moved(where.get(name, ""), x, y) + (w, h) for name, (x, y, w, h) in crops.items()}
crops = {name: (pixel(x), pixel(y), pixel(x + w) - pixel(x), pixel(y + h) - pixel(y)) for name, (x, y, w, h) in crops.items()}
if failed:
    sys.exit(1)
sys.exit(0 if pngframe.golden_crops(rows, height, bpp, crops, "ui-graphics", goldens, record) else 1)
PY
exit 0
