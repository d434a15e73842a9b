# Rectangles of authored UI prefabs in anchor space (0..1 of the parent), for the player
# cases that tap or crop a control where its prefab puts it.
def child(node, name):
    return next(c for c in node["children"] if c["m_Name"] == name)


def anchors(node):
    rect = next(c for c in node["components"] if c["class"] == "RectTransform")
    return rect["m_AnchorMin"], rect["m_AnchorMax"]


def inside(outer, inner):
    """The inner anchors' rectangle inside the outer rectangle."""
    (omin, omax), (imin, imax) = outer, inner
    return ([omin[k] + (omax[k] - omin[k]) * imin[k] for k in (0, 1)], [omin[k] + (omax[k] - omin[k]) * imax[k] for k in (0, 1)])


def hud_prefab(assets):
    """The screen's width and height, the HUD prefab and its Content node, for the cases that tap or
    read the HUD where its prefab puts a control."""
    import json
    import os
    hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
    return int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"]), hud, child(hud, "Content")
