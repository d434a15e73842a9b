#!/bin/sh
# The start-up's loading view through the real program. Run 1 stops at a frame where the
# bar rests at the step the log names: tesseract reads the logged tip where the prefab puts
# the tip label, the bar's masked fill ends at that share of the bar, its picture inset (the
# prefab's anchors and inset, worked out here), the spinner put in its slot from its own prefab, the view's own background covers the scene. Run 2, later: the game's start has
# faded the view out, and the boot scene shows again.
#   player_loading_view_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
sample_case python3 tesseract

run_checked 1 $screen_args -bundle "$work/bundle" -frames 35 -draw-last 10 -screenshot "$work/frame1.png"
tip=$(sed -n 's/^Loading view: the tip "\(.*\)"$/\1/p' "$work/out1")
[ -n "$tip" ] || { echo "run 1: no tip logged"; fail=1; }
# The bar's last word before the frame: at rest on the last step logged, no fade begun.
last=$(grep -E '^(Game start-up: loading progress|Loading view: )' "$work/out1" | grep -v 'the tip' | tail -2 | tr '\n' '|')
[ "$last" = "Game start-up: loading progress 0.2|Loading view: the bar rests at 0.2|" ] || { echo "run 1: the bar is not at rest on 0.2 in the frame: $last"; fail=1; }

"$python" - "$assets" "$W" "$H" "$work/frame1.png" "$work/tip.ppm" 0.2 <<'PY' || fail=1
import json, math, sys
import pngframe
from prefabanchors import anchors, child, inside
assets, W, H, frame, crop, share = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5], float(sys.argv[6])
view = json.load(open(assets + "/Resources/Ui/LoadingView.prefab.json"))
w, h, bpp, rows = pngframe.read_rows(frame, (W, H))
px = lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])
def pixels(box):
    (x0, y0), (x1, y1) = box
    return round(x0 * W), round((1 - y1) * H), round(x1 * W), round((1 - y0) * H)
bad = 0
# The tip label's rectangle, cut out for tesseract.
tx0, ty0, tx1, ty1 = pixels(anchors(child(view, "Tip")))
with open(crop, "wb") as out:
    out.write(b"P6 %d %d 255\n" % (tx1 - tx0, ty1 - ty0))
    for y in range(ty0, ty1):
        out.write(bytes(b for x in range(tx0, tx1) for b in rows[y][x * bpp:x * bpp + 3]))
# The fill, a masked bar: the picture inside the fill keeps the bar's length less its inset at each end (and edge), so
# it shows from the inset to share of the bar, where the fill's mask cuts it; the back's colour after it. The inset is
# in canvas units: times the scaler's factor (the log-lerp of the two axes' ratios by the match).
bar = child(view, "Bar")
bx0, by0, bx1, by1 = pixels(anchors(bar))
colour = lambda node: tuple(round(next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"][k] * 255) for k in "rgb")
fill, back = colour(child(child(child(bar, "Area"), "Fill"), "Picture")), colour(child(bar, "Back"))
scaler = next(c for c in view["components"] if c.get("script") == "OrvanEngine.UI.CanvasScaler")
(rw, rh), match = scaler["m_ReferenceResolution"], scaler["m_MatchWidthOrHeight"]
inset = next(c for c in bar["components"] if c.get("script") == "Game.MaskedBarSetup")["Inset"] * math.exp((1 - match) * math.log(W / rw) + match * math.log(H / rh))
near = lambda a, b: max(abs(p - q) for p, q in zip(a, b)) <= 2
y = (by0 + by1) // 2
filled = [x for x in range(bx0, bx1) if near(px(x, y), fill)]
start, edge = bx0 + inset, bx0 + share * (bx1 - bx0)
if not filled or abs(filled[0] - start) > 1.0 or abs(filled[-1] + 1 - edge) > 1.0 or len(filled) != filled[-1] + 1 - filled[0]:
    print("the fill runs over %s, expected %.1f to %.1f" % ((filled[0], filled[-1]) if filled else "nothing", start, edge)); bad += 1
if not all(near(px(x, y), back) for x in list(range(bx0, int(start) - 1)) + list(range(int(edge) + 2, bx1))):
    print("the bar's back is not drawn before the inset and after the fill"); bad += 1
x = round((start + edge) / 2)
column = [y for y in range(by0, by1) if near(px(x, y), fill)]
if not column or abs(column[0] - (by0 + inset)) > 1.0 or abs(column[-1] + 1 - (by1 - inset)) > 1.0:
    print("the fill's column runs over %s, expected %.1f to %.1f" % ((column[0], column[-1]) if column else "nothing", by0 + inset, by1 - inset)); bad += 1
# The view's own background over the whole screen (a point clear of its parts).
ground = colour(child(view, "Background"))
if not near(px(W // 2, H // 8), ground):
    print("the background reads %s, expected %s" % (px(W // 2, H // 8), ground)); bad += 1
# The spinner: a copy of the prefab its slot names, put in the slot's place (its pivot on the slot's anchor), so its
# centre shows the copy's colour whatever its turn (the slot draws nothing of its own).
slot = child(view, "Spinner")
placeholder = next(c for c in slot["components"] if c.get("script") == "Game.PrefabPlaceholder")
spinner = json.load(open(assets + "/Resources/" + placeholder["PrefabPath"] + ".prefab.json"))
(ax, ay), _ = anchors(slot)
sx, sy = round(ax * W), round((1 - ay) * H)
if not near(px(sx, sy), colour(spinner)):
    print("the spinner's centre reads %s, expected the copy's %s" % (px(sx, sy), colour(spinner))); bad += 1
sys.exit(1 if bad else 0)
PY
tesseract "$work/tip.ppm" "$work/tip" --psm 7 > /dev/null 2>&1 || { echo "run 1: tesseract failed"; fail=1; }
grep -qxF "$tip" "$work/tip.txt" || { echo "run 1: OCR did not read the tip '$tip':"; cat "$work/tip.txt"; fail=1; }

# Run 2: past the game's start, which takes the view away over its fade.
rm -rf "$work/home" && mkdir -p "$work/home"
run_checked 2 $screen_args -bundle "$work/bundle" -frames 120 -draw-last 10 -screenshot "$work/frame2.png"
[ "$(count 2 'Loading view: fading out at progress')" -eq 1 ] || { echo "run 2: not one fade-out"; fail=1; }
"$python" - "$assets" "$W" "$H" "$work/frame2.png" <<'PY' || fail=1
import json, sys
import pngframe
from prefabanchors import child
assets, W, H, frame = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
view = json.load(open(assets + "/Resources/Ui/LoadingView.prefab.json"))
w, h, bpp, rows = pngframe.read_rows(frame, (W, H))
ground = tuple(round(next(c for c in child(view, "Background")["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"][k] * 255) for k in "rgb")
# The boot scene's two cameras clear the screen's halves to their own colours: neither is the view's.
for x in (W // 4, 3 * W // 4):
    got = tuple(rows[H // 2][x * bpp:x * bpp + 3])
    if max(abs(p - q) for p, q in zip(got, ground)) <= 8:
        print("the loading view still covers the scene at x %d: %s" % (x, got)); sys.exit(1)
PY
exit $fail
