# Shared by the reward opening window cases (sourced after player_common.sh, checker_python.sh and
# make_save_folder, with W and H set): place puts a save holding one pending chest; the spin and
# stop controls' points (sx sy, tx ty) come from the window's prefab; tap builds a touch.
place() {
  "$python" - "$assets/Resources/Config/PlayerTemplate.json" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
save["rewards"] = [{"type": 6, "kind1Shares": [999]}]
print(json.dumps(save))
PY
}
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || exit 1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
from prefabanchors import anchors, child, inside
reel = json.load(open(assets + "/Resources/Menus/Window18.prefab.json"))
content = anchors(child(reel, "Content"))
with open(work + "/points", "w") as out:
    for name in ("Spin", "Stop"):
        (x0, y0), (x1, y1) = inside(content, anchors(child(child(reel, "Content"), name)))
        out.write("%.2f %.2f\n" % ((x0 + x1) / 2 * W / 2, (1 - (y0 + y1) / 2) * H / 2))
PY
{ read sx sy; read tx ty; } < "$work/points"
# A tap N frames after the first log line holding TEXT: tap TEXT N ID X Y.
tap() { printf '{ "after": "%s", "frame": %s, "do": "touchBegan", "id": %s, "x": %s, "y": %s }, { "after": "%s", "frame": %s, "do": "touchEnded", "id": %s, "x": %s, "y": %s }' \
  "$1" "$2" "$3" "$4" "$5" "$1" "$(($2 + 2))" "$3" "$4" "$5"; }
