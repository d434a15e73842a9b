# Window points (and pixel rectangles) of the equipment lists' window (window 32: its
# header, tabs and list rows), the item screen and the item info popup, from their prefabs' anchors and the screen size, for the
# equipment list case. Touches are window points: half the pixels, y from the top.
#   equipment_list_point.py ASSETS W H row N CHILD [rect]   a child of list row N (0 the top row)
#   equipment_list_point.py ASSETS W H window PATH [rect]   a part of window 32's panel, e.g. Header or Tabs/TabB/Icon
#   equipment_list_point.py ASSETS W H item PATH [rect]     a control of the item screen (content 17)
#   equipment_list_point.py ASSETS W H info PATH [rect]     a control of the info popup (content 38)
import json, sys
from prefabanchors import anchors, child, inside
assets, W, H, what, path = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
args = sys.argv[6:]
# The list lays its rows from its top, 150 reference units each; canvases match the
# height of a 2208-unit reference.
ROW_UNITS, REFERENCE_HEIGHT = 150, 2208.0


def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))


def window_content(window):
    panel = child(load(window), "Panel")
    return inside(anchors(panel), anchors(child(panel, "Content")))


if what == "row":
    n = int(path)
    path = args.pop(0)
    (rmin, rmax) = inside(window_content("Window32"), anchors(child(load("Content36"), "Rows")))
    row = ROW_UNITS / REFERENCE_HEIGHT  # a row's height as a fraction of the screen's
    top = rmax[1] - n * row
    area = ([rmin[0], top - row], [rmax[0], top])
    node = load("Heroes/InventoryItemCell")
elif what == "window":
    node = child(load("Window32"), "Panel")
    area = anchors(node)
else:
    area = window_content("Window27" if what == "item" else "Window10")
    node = load("Content17" if what == "item" else "Content38")
for name in path.split("/"):
    node = child(node, name)
    area = inside(area, anchors(node))
(amin, amax) = area
if args and args[0] == "rect":
    print("%d %d %d %d" % (int(amin[0] * W), int((1 - amax[1]) * H), int(amax[0] * W), int((1 - amin[1]) * H)))
else:
    print("%.2f %.2f" % ((amin[0] + amax[0]) / 2 * W / 2, (1 - (amin[1] + amax[1]) / 2) * H / 2))
