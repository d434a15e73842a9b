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


def centre(rect):
    """The middle of a rectangle."""
    return [(rect[0][k] + rect[1][k]) / 2 for k in (0, 1)]


def half_point(f):
    """A point of the screen (0..1 each way, y up) in half pixels of the case's screen (SCREEN_W x
    SCREEN_H), y from the top: a scenario's touch point, and the window pixel where the window shows
    the screen at half size."""
    import os
    return f[0] * int(os.environ["SCREEN_W"]) / 2, (1 - f[1]) * int(os.environ["SCREEN_H"]) / 2


def frame_pixels(rect):
    """A rectangle of the screen in the frame's pixels: [x0, x1, y0, y1], y from the top."""
    import os
    W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
    return [int(rect[0][0] * W), int(rect[1][0] * W), int((1 - rect[1][1]) * H), int((1 - rect[0][1]) * H)]


def nested_anchors(prefab, name):
    """The rectangle of the prefab's first node named name (depth first), its anchors taken down the tree
    from the prefab's root (the whole screen); None where the prefab has no such node."""
    def path(node):
        if node.get("m_Name") == name:
            return [node]
        for c in node.get("children", []):
            got = path(c)
            if got:
                return [node] + got
        return None
    found = path(prefab)
    if not found:
        return None
    rect = ([0.0, 0.0], [1.0, 1.0])
    for node in found[1:]:
        rect = inside(rect, anchors(node))
    return rect
