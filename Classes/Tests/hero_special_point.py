# The window point of the HUD's special button (the ability bar's last slot), from the HUD prefabs.
#   hero_special_point.py ASSETS
import json, sys
assets = sys.argv[1]
W, H = 1136, 640
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
button = json.load(open(assets + "/Resources/Ui/HudAbilityButton.prefab.json"))
def child(node, name):
    return next(c for c in node["children"] if c["m_Name"] == name)
def anchors(node):
    rect = next(c for c in node["components"] if c["class"] == "RectTransform")
    return rect["m_AnchorMin"], rect["m_AnchorMax"]
def inside(outer, inner):
    (omin, omax), (imin, imax) = outer, inner
    return ([omin[k] + (omax[k] - omin[k]) * imin[k] for k in range(2)], [omin[k] + (omax[k] - omin[k]) * imax[k] for k in range(2)])
content = child(hud, "Content")
bar = child(content, "AbilityBar")
slot = inside(inside(anchors(content), anchors(bar)), anchors(child(bar, "Slot" + sys.argv[2])))
(bmin, bmax) = inside(slot, anchors(button))
print("%.2f %.2f" % ((bmin[0] + bmax[0]) / 2 * W / 2, (1 - (bmin[1] + bmax[1]) / 2) * H / 2))
