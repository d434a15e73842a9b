# The window point of a control of the item screen (content 17) in window 27, from
# their prefabs, once the window has scaled in; with "rect", the pixel rectangle
# (x0 y0 x1 y1, y from the top) of a label instead.
#   item_screen_point.py ASSETS PATH [rect]     PATH: a child path, e.g. Buttons/Salvage
import json, os, sys
from prefabanchors import anchors, child, inside
assets, path = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])  # player_common.sh
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
window, content = load("Window27"), load("Content17")
panel = child(window, "Panel")
area = inside(anchors(panel), anchors(child(panel, "Content")))
node = content
for name in path.split("/"):
    node = child(node, name)
    area = inside(area, anchors(node))
(rmin, rmax) = area
if len(sys.argv) > 3 and sys.argv[3] == "rect":
    print("%d %d %d %d" % (int(rmin[0] * W), int((1 - rmax[1]) * H), int(rmax[0] * W), int((1 - rmin[1]) * H)))
else:
    print("%.2f %.2f" % ((rmin[0] + rmax[0]) / 2 * W / 2, (1 - (rmin[1] + rmax[1]) / 2) * H / 2))
