# The HUD badge board's tap points in player points (half the screen's pixels), worked out from the prefabs.
import json

from prefabanchors import anchors, child, inside


def badge_points(assets, W, H, count):
    hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
    badge = json.load(open(assets + "/Resources/Ui/HudBadge.prefab.json"))
    scaler = next(c for c in hud["components"] if c.get("script") == "OrvanEngine.UI.CanvasScaler")
    assert scaler["m_MatchWidthOrHeight"] == 1 and scaler["m_ReferenceResolution"][1] == 2208
    unit = H / 2208.0
    board = inside(anchors(child(hud, "Content")), anchors(child(child(hud, "Content"), "Badges")))
    size = next(c for c in badge["components"] if c["class"] == "RectTransform")["m_SizeDelta"][1]
    x = (board[0][0] + board[1][0]) / 2 * W
    top = (1 - board[1][1]) * H
    # The board's column: a badge's top 280 units under the one before; the frame sits at its middle.
    return [(x / 2, (top + (280 * i + size / 2) * unit) / 2) for i in range(count)]
