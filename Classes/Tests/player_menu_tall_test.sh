#!/bin/sh
# A window of the data on a tall device, 1242 x 2554 pixels through -screen-width/-screen-height
# (an aspect below 1242/2553): the menus' scaler takes the tall reference height 2553 there, so a
# window unit is 2554/2553 pixels, against 1136/2208 on the default 640 x 1136 screen (the wide
# reference). Window 9 opened on content 47 by the console: OCR reads its title, and the title's
# glyphs are as much taller than on the default screen as the two fits say (the wide fit kept on
# the tall screen would make them 2554/2208 over 1136/2208 taller, 16 % more). Then a tap on the
# close control, at the point the window template's anchors give at that fit, leaves top 0.
#   player_menu_tall_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case tesseract
tall_w=1242 tall_h=2554

# The open runs: the tall screen, then the default one.
for size in tall default; do
  if [ $size = tall ]; then args="-screen-width $tall_w -screen-height $tall_h" w=$tall_w h=$tall_h; else args=$screen_args w=$SCREEN_W h=$SCREEN_H; fi
  timeout 150 "$player" -bundle "$work/bundle" $args -frames 400 -draw-last 10 -console "later 60 menu open 9 47" -console "later 300 menu state" \
    -screenshot "$work/$size.png" > "$work/$size.out" 2>&1 || { tail -40 "$work/$size.out"; echo "the $size open run failed"; exit 1; }
  grep -qF "Menus: top 9 content 47 busy false" "$work/$size.out" || { tail -40 "$work/$size.out"; echo "$size: window 9 with content 47 was not on top"; fail=1; }
  grep -qF "orvan-player: last frame (${w}x${h}) written to $work/$size.png" "$work/$size.out" || { echo "$size: no ${w}x${h} frame written"; exit 1; }
done

# The title's box and the close control from window 9's prefab, in pixels and window points.
"$python" - "$assets" "$work" "$(dirname "$0")" $tall_w $tall_h "$SCREEN_W" "$SCREEN_H" <<'PY' || fail=1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
from prefabanchors import anchors, child, inside
tall = (int(sys.argv[4]), int(sys.argv[5]))
default = (int(sys.argv[6]), int(sys.argv[7]))
window = json.load(open(assets + "/Resources/Menus/Window9.prefab.json"))
scaler = next(c for c in window["components"] if c.get("script") == "OrvanEngine.UI.CanvasScaler")
assert scaler["m_MatchWidthOrHeight"] == 1, "the window's scaler matches the height"
panel = child(window, "Panel")
header, close = inside(anchors(panel), anchors(child(panel, "Header"))), inside(anchors(panel), anchors(child(panel, "Close")))
text = next(c for c in child(panel, "Header")["components"] if c.get("script") == "OrvanEngine.UI.Text")
ink_colour = [255 * text["m_Color"][k] for k in "rgb"]
# The panel's colour: the sheet's flat colour times the panel image's tint.
image = next(c for c in panel["components"] if c.get("script") == "OrvanEngine.UI.Image")
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
flat = sheet[image["m_Sprite"].split("/")[-1]]["colour"]
panel_colour = [255 * flat[k] * image["m_Color"]["rgb"[k]] for k in range(3)]
# The reference heights at the two fits: the tall one at or below aspect 1242/2553, the wide one
# at or above 1242/2208.
def reference(w, h):
    tall_aspect, wide_aspect = 1242 / 2553, 1242 / 2208
    t = min(1.0, max(0.0, (w / h - tall_aspect) / (wide_aspect - tall_aspect)))
    return 2553 + t * (2208 - 2553)
assert reference(*tall) == 2553 and reference(*default) == 2208
def title(size, W, H):
    """The header's box cut out for OCR, and the columns and rows its glyphs take (pixels nearer
    the text's colour than the panel's in every channel)."""
    w, h, bpp, rows = pngframe.read_rows("%s/%s.png" % (work, size), (W, H))
    x0, x1 = int(header[0][0] * W), int(header[1][0] * W)
    y0, y1 = int((1 - header[1][1]) * H), int((1 - header[0][1]) * H)
    with open("%s/%s-title.ppm" % (work, size), "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
    ink = lambda x, y: all(abs(rows[y][x * bpp + k] - ink_colour[k]) < abs(rows[y][x * bpp + k] - panel_colour[k]) for k in range(3))
    points = [(x, y) for y in range(y0, y1) for x in range(x0, x1) if ink(x, y)]
    if not points:
        sys.exit("%s: no pixel of the title's colour in its box" % size)
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
extent = {size: title(size, *screen) for size, screen in (("tall", tall), ("default", default))}
unit = {size: screen[1] / reference(*screen) for size, screen in (("tall", tall), ("default", default))}
want = unit["tall"] / unit["default"]
wide_kept = (tall[1] / 2208) / unit["default"]
print("the title's glyphs (width, height): %s; worked out: tall over default %.3f (%.3f were the wide fit kept)" % (extent, want, wide_kept))
for k, what in ((0, "width"), (1, "height")):
    got = extent["tall"][k] / extent["default"][k]
    print("the title's %s, tall over default: %.3f" % (what, got))
    if abs(got - want) > 0.05 * want:
        sys.exit("the title's %s does not follow the tall fit" % what)
# Touches are window points: half the pixels, y from the top.
W, H = tall
cx, cy = (close[0][0] + close[1][0]) / 2, (close[0][1] + close[1][1]) / 2
open(work + "/close-point", "w").write("%.2f %.2f\n" % (cx * W / 2, (1 - cy) * H / 2))
PY
for size in tall default; do
  tesseract "$work/$size-title.ppm" "$work/$size-ocr" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
  grep -qi "settings" "$work/$size-ocr.txt" || { echo "$size: OCR of the title did not read 'Settings':"; cat "$work/$size-ocr.txt"; fail=1; }
done

read cx cy < "$work/close-point"
# The console's frames count from the game's start, a little after the scenario's.
printf '{ "events": [ { "frame": 380, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 382, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$cx" "$cy" "$cx" "$cy" > "$work/tap.json"
timeout 150 "$player" -bundle "$work/bundle" -screen-width $tall_w -screen-height $tall_h -frames 540 -draw-last 10 -scenario "$work/tap.json" \
  -console "later 60 menu open 9 47" -console "later 290 menu state" -console "later 440 menu state" > "$work/tap.out" 2>&1 ||
  { tail -40 "$work/tap.out"; echo "the tap run failed"; exit 1; }
got=$(grep -o 'Menus: top .*' "$work/tap.out" | tr '\n' '|')
want="Menus: top 9 content 47 busy false|Menus: top 0 content 0 busy false|"
[ "$got" = "$want" ] || { echo "before and after the tap on the close control: $got"; echo "expected: $want"; fail=1; }
if grep -q "Exception" "$work/tall.out" "$work/default.out" "$work/tap.out"; then
  grep -h -B2 -A6 "Exception" "$work/tall.out" "$work/default.out" "$work/tap.out" | head -30; echo "an exception on the way"; fail=1
fi
exit $fail
