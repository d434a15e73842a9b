# The window point of the action button of row N of window 23, from its prefab and the row prefab;
# with "name", the pixel rectangle (x0 y0 x1 y1, y from the top) of the row's name label;
# with "open", the window point of the row's second touch target (it opens the item screen).
#   hero_row_point.py ASSETS WORK N [name|open]
import json, os, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])  # player_common.sh
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
from prefabanchors import anchors, child, inside
window, cell = load("Window23"), load("Heroes/InventoryItemCell")
panel = child(window, "Panel")
(lmin, lmax) = inside(anchors(panel), anchors(child(panel, "Content")))
(amin, amax) = anchors(child(cell, "Action"))
# Rows hang from the list's top, 150 reference units each; the canvas is scaled by
# the frame's height over the reference height of a landscape frame (2208).
row_px = 150 * H / 2208.0
def action_point(row, control="Action"):
    (amin, amax) = anchors(child(cell, control))
    x = (lmin[0] + (lmax[0] - lmin[0]) * (amin[0] + amax[0]) / 2) * W
    y_top = (1 - lmax[1]) * H + row * row_px
    y = y_top + row_px * (1 - (amin[1] + amax[1]) / 2)
    return x / 2, y / 2
def name_rect(row):
    (nmin, nmax) = anchors(child(cell, "Name"))
    x0 = (lmin[0] + (lmax[0] - lmin[0]) * nmin[0]) * W
    x1 = (lmin[0] + (lmax[0] - lmin[0]) * nmax[0]) * W
    y_top = (1 - lmax[1]) * H + row * row_px
    return int(x0), int(y_top + row_px * (1 - nmax[1])), int(x1), int(y_top + row_px * (1 - nmin[1]))
if len(sys.argv) > 4 and sys.argv[4] == "name":
    print("%d %d %d %d" % name_rect(int(sys.argv[3])))
elif len(sys.argv) > 4 and sys.argv[4] == "open":
    print("%.2f %.2f" % action_point(int(sys.argv[3]), "Open"))
else:
    print("%.2f %.2f" % action_point(int(sys.argv[3])))
