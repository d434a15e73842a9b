#!/bin/sh
# The rankings' list (window 9, content 29) scrolls over two parallax layers: its scroll area
# reports each frame's move of the rows and the layers behind them follow by their factors.
# A frame at rest, then one after a touch drag down the list: the own row's top moves by the
# rows' scroll, and each layer's top (found by its tint against a column beside it) moves by
# its factor times that (from the prefab), within two pixels.
#   player_rankings_parallax_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher
make_save_folder "$work/bundle"
place_save() { put_save < "$assets/Resources/Config/PlayerTemplate.json"; }

# The list's area and the layers' columns from the prefabs; a drag down its middle in window
# points (half the pixels), a third of the area long, over 20 frames.
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || exit 1
import json, os, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
load = lambda name: json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
w9, c29 = load("Window9"), load("Content29")
panel = child(w9, "Panel")
area = inside(anchors(panel), anchors(child(panel, "Content")))
scroll_node = child(c29, "Scroll")
scroll = inside(area, anchors(scroll_node))
layers = []
for node in scroll_node["children"]:
    layer = next((c for c in node["components"] if c.get("script") == "Game.ParallaxLayer"), None)
    if layer:
        (lo, hi) = inside(scroll, anchors(node))
        layers.append((node["m_Name"], layer["factor"], lo[0], hi[0]))
if len(layers) != 2:
    sys.exit("expected two parallax layers under the list's scroll area, found %d" % len(layers))
footer = next(c for c in child(scroll_node, "Footer")["components"] if c["class"] == "RectTransform")
json.dump({"scroll": scroll, "layers": layers, "footer": footer["m_AnchoredPosition"][1] + footer["m_SizeDelta"][1] / 2},
          open(work + "/layout.json", "w"))
x = (scroll[0][0] + scroll[1][0]) / 2 * W / 2
y0 = (1 - (scroll[0][1] + (scroll[1][1] - scroll[0][1]) * 0.65)) * H / 2
y1 = y0 + (scroll[1][1] - scroll[0][1]) * H / 2 / 3
events = [{"frame": 300, "do": "touchBegan", "id": 1, "x": x, "y": y0}]
for k in range(1, 21):
    events.append({"frame": 300 + k, "do": "touchMoved", "id": 1, "x": x, "y": y0 + (y1 - y0) * k / 20})
events.append({"frame": 322, "do": "touchEnded", "id": 1, "x": x, "y": y1})
json.dump({"events": events}, open(work + "/drag.json", "w"))
PY

place_save
run_on_placed_save 1 -bundle "$work/bundle" $screen_args -frames 299 -draw-last 10 -console "later 60 menu open 9 29" -screenshot "$work/rest.png"
place_save
run_on_placed_save 2 -bundle "$work/bundle" $screen_args -frames 420 -draw-last 10 -scenario "$work/drag.json" -console "later 60 menu open 9 29" \
  -console "later 340 menu state" -screenshot "$work/dragged.png"
grep -qF "Menus: top 9 content 29 busy false" "$work/out2" || { grep "Menus:" "$work/out2"; echo "the rankings were not on top after the drag"; fail=1; }

"$python" - "$work" "$(dirname "$0")" <<'PY' || fail=1
import json, os, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
layout = json.load(open(work + "/layout.json"))
(sx0, sy0), (sx1, sy1) = layout["scroll"]
# The rows shown: the scroll area above its footer (150 units at the wide fit, H/2208 pixels a unit).
top, bottom = int((1 - sy1) * H), int((1 - sy0) * H - layout["footer"] * H / 2208)
lum = lambda p: p[0] + p[1] + p[2]
frames = {}
for name in ("rest", "dragged"):
    w, h, bpp, rows = pngframe.read_rows("%s/%s.png" % (work, name), (W, H))
    frames[name] = (rows, bpp)
def px(name, x, y):
    rows, bpp = frames[name]
    return rows[y][x * bpp:x * bpp + 3]
# The rows' scroll: the shift that best lays the dragged frame's ranks, avatars and names over
# the resting one's (three columns left of the layers).
columns = [int((sx0 + (sx1 - sx0) * f) * W) for f in (0.1, 0.2, 0.3)]
def mismatch(shift):
    ys = [y for y in range(top, bottom) if top <= y + shift < bottom]
    if len(ys) < (bottom - top) // 3:
        return None
    return sum(abs(lum(px("rest", x, y)) - lum(px("dragged", x, y + shift))) for x in columns for y in ys) / len(ys)
scores = [(m, shift) for shift in range(-(bottom - top) // 2, (bottom - top) // 2) for m in [mismatch(shift)] if m is not None]
best, moved = min(scores)
print("the rows moved %d pixels (mismatch %.2f a row)" % (moved, best))
if abs(moved) < 40:
    sys.exit("the drag did not scroll the list")
# A layer's rows: the longest run lighter than the same row beside it, right of the layers.
ref = int((sx0 + (sx1 - sx0) * 0.82) * W)
def layer_rows(name, x):
    run, longest = [], []
    for y in range(top, bottom):
        if lum(px(name, x, y)) > lum(px(name, ref, y)) + 12:
            run.append(y)
            longest = max(longest, run, key=len)
        else:
            run = []
    if not longest:
        sys.exit("%s: no layer at column %d" % (name, x))
    return longest[0], longest[-1]
for lname, factor, lx0, lx1 in layout["layers"]:
    x = int((lx0 + lx1) / 2 * W)
    rest, dragged = layer_rows("rest", x), layer_rows("dragged", x)
    got = [dragged[k] - rest[k] for k in (0, 1)]
    want = factor * moved
    print("%s (factor %.2f): rows %s at rest, %s dragged; its edges moved %s, worked out %.1f" % (lname, factor, rest, dragged, got, want))
    if any(abs(g - want) > 2 for g in got):
        sys.exit("the layer %s did not follow the rows by its factor" % lname)
PY
exit $fail
