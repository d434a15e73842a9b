# Rectangles of authored UI prefabs in anchor space (0..1 of the parent), for the player
# cases that tap or crop a control where its prefab puts it.
import json


def child(node, name):
    return next(c for c in node["children"] if c["m_Name"] == name)


def anchors(node):
    rect = next(c for c in node["components"] if c["class"] == "RectTransform")
    return rect["m_AnchorMin"], rect["m_AnchorMax"]


def inside(outer, inner):
    """The inner anchors' rectangle inside the outer rectangle."""
    (omin, omax), (imin, imax) = outer, inner
    return ([omin[k] + (omax[k] - omin[k]) * imin[k] for k in (0, 1)], [omin[k] + (omax[k] - omin[k]) * imax[k] for k in (0, 1)])


def skills_button_point(assets, width, height):
    """The hero screen's skills button (window 9 holding content 23): its centre in half pixels of a
    width x height frame, y from the top."""
    load = lambda name: json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
    window, content = load("Window9"), load("Content23")
    panel = child(window, "Panel")
    area = inside(anchors(panel), anchors(child(panel, "Content")))
    buttons = inside(area, anchors(child(content, "Buttons")))
    smin, smax = inside(buttons, anchors(child(child(content, "Buttons"), "Skills")))
    return (smin[0] + smax[0]) / 2 * width / 2, (1 - (smin[1] + smax[1]) / 2) * height / 2


def hud_prefab(assets):
    """The screen's width and height, the HUD prefab and its Content node, for the cases that tap or
    read the HUD where its prefab puts a control."""
    import json
    import os
    hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
    return int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"]), hud, child(hud, "Content")
