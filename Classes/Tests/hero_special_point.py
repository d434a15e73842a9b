# The window point of the HUD's special button (the ability bar's last slot), from the HUD prefabs.
#   hero_special_point.py ASSETS
import json, os, sys
assets = sys.argv[1]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])  # player_common.sh
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
button = json.load(open(assets + "/Resources/Ui/HudAbilityButton.prefab.json"))
from prefabanchors import anchors, child, inside
content = child(hud, "Content")
bar = child(content, "AbilityBar")
slot = inside(inside(anchors(content), anchors(bar)), anchors(child(bar, "Slot" + sys.argv[2])))
(bmin, bmax) = inside(slot, anchors(button))
print("%.2f %.2f" % ((bmin[0] + bmax[0]) / 2 * W / 2, (1 - (bmin[1] + bmax[1]) / 2) * H / 2))
