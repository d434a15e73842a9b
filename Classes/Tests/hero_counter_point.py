# Points of window 23's counters tab from its prefab: the tab button, and per counter
# cell N (0-3, kinds 3, 1, 4, 0) its spend button and title. Window points are half the pixels.
#   hero_counter_point.py ASSETS tab            -> window point of the counters tab
#   hero_counter_point.py ASSETS spend N        -> window point of cell N's spend button
#   hero_counter_point.py ASSETS spendpx N      -> pixel (x y) of cell N's spend button's face, left of its centred label
#   hero_counter_point.py ASSETS title N        -> pixel rectangle x0 y0 x1 y1 of cell N's title
import json, os, sys
from prefabanchors import anchors, child, inside
assets = sys.argv[1]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])  # player_common.sh
window = json.load(open(assets + "/Resources/Menus/Window23.prefab.json"))
panel = child(window, "Panel")
cell = child(child(window, "Storage"), "CounterCell")
# Cells hang from the list's top, 210 reference units each, the canvas scaled by the
# frame's height over the reference height (2208).
row_px = 210 * H / 2208.0
(lmin, lmax) = inside(anchors(panel), anchors(child(panel, "Content")))
def rect(n, name):
    (cmin, cmax) = anchors(child(cell, name))
    x0 = (lmin[0] + (lmax[0] - lmin[0]) * cmin[0]) * W
    x1 = (lmin[0] + (lmax[0] - lmin[0]) * cmax[0]) * W
    top = (1 - lmax[1]) * H + n * row_px
    return x0, top + row_px * (1 - cmax[1]), x1, top + row_px * (1 - cmin[1])
what = sys.argv[2]
if what == "tab":
    (tmin, tmax) = inside(inside(anchors(panel), anchors(child(panel, "Tabs"))), anchors(child(child(panel, "Tabs"), "Counters")))
    print("%.2f %.2f" % ((tmin[0] + tmax[0]) / 2 * W / 2, (1 - (tmin[1] + tmax[1]) / 2) * H / 2))
else:
    x0, y0, x1, y1 = rect(int(sys.argv[3]), "Spend" if what.startswith("spend") else "Title")
    if what == "spend":
        print("%.2f %.2f" % ((x0 + x1) / 4, (y0 + y1) / 4))
    elif what == "spendpx":
        print("%d %d" % (x0 + 0.06 * (x1 - x0), (y0 + y1) / 2))
    else:
        print("%d %d %d %d" % (x0, y0, x1, y1))
