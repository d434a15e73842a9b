#!/bin/sh
# The shadow scene (Assets/Scenes/Shadows.scene.json) with a cookie on its sun, through the
# data builder and the real player, on the forward path and on the legacy deferred path
# (rendering path 2). A cookie keeps the sun out of the floor's base pass, so the sun lights
# the floor as an added light, through its cookie (cookiescene.py: three open texels and a
# closed one, repeating every 3 units of the light's plane) and its own shadow mask.
# Everything expected is worked out below from the scene's own numbers, with no engine code:
# where each floor point lies on the cookie, which points the cube hides from the sun, where
# they land on screen and their colours by the lit shader's model (docs/rendering.md): the
# ambient alone under the closed texel and in the shadow, the ambient and the sun elsewhere;
# both paths within 3/255 of that, and of each other wherever the forward frame is flat.
#   player_cookie_shadow_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
here=$(dirname "$0")
. "$here/screen_size.sh"
. "$here/scene_bundle.sh"
rm -rf "$work" && mkdir -p "$work" || exit 2
for run in forward deferred; do
  mkdir -p "$work/$run/home"
  cp -r "$assets" "$work/$run/assets" || exit 2
  "$python" - "$here" "$work/$run/assets" "$run" <<'PY' || exit 2
import json, sys
sys.path.insert(0, sys.argv[1])
import cookiescene
root, run = sys.argv[2:4]
managers_path = root + "/ProjectSettings/GlobalGameManagers.json"
managers = json.load(open(managers_path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/Shadows.scene"]
json.dump(managers, open(managers_path, "w"), indent=1)
scene_path = root + "/Scenes/Shadows.scene.json"
scene = json.load(open(scene_path))
cookiescene.apply(scene, root, run == "deferred")
json.dump(scene, open(scene_path, "w"), indent=1)
PY
  draw_scene_run "$run"
done

"$python" - "$here" "$work/forward/assets" "$work/forward/frame.png" "$work/deferred/frame.png" <<'PY' || exit 1
import json, sys
sys.path.insert(0, sys.argv[1])
import cookiescene, pngframe, shadowscene
root = sys.argv[2]
W, H = pngframe.screen()
frames = {"forward": pngframe.read_rows(sys.argv[3], (W, H)), "deferred": pngframe.read_rows(sys.argv[4], (W, H))}
scene = json.load(open(root + "/Scenes/Shadows.scene.json"))
albedo = json.load(open(root + "/Resources/Materials/ShadowFloor.material"))["properties"]["_Color"][0]
rotate = shadowscene.rotate
find = lambda name, cls: shadowscene.find(scene, name, cls)
eye, to_pixel = shadowscene.camera(scene, W, H)
hits_cube = shadowscene.cube_hit_test(scene)

sun_t, sun = find("Sun", "Transform"), find("Sun", "Light")
q = sun_t["m_LocalRotation"]
right, up, forward = rotate(q, (1, 0, 0)), rotate(q, (0, 1, 0)), rotate(q, (0, 0, 1))
origin = sun_t.get("m_LocalPosition", [0, 0, 0])
to_sun = [-c for c in forward]
assert sun["m_Cookie"] == cookiescene.PATH and sun["m_Shadows"]["m_Strength"] == 1
ambient = albedo * shadowscene.linear(scene["RenderSettings"]["m_AmbientSkyColor"]["r"])
# The floor's normal is +y: N . L is the y of the direction towards the light.
sun_part = albedo * max(0.0, to_sun[1]) * sun["m_Color"]["r"] * sun["m_Intensity"]

def px(rows, x, y):
    return tuple(rows[3][y][x * rows[2]:x * rows[2] + 3])

failures, counts = [], {"closed": 0, "open": 0, "shadow": 0}
for gz in range(-80, 81):
    for gx in range(-80, 81):
        p = (gx * 0.05, 0.0, gz * 0.05)
        fx, fy = to_pixel(p)
        if not (2 <= fx < W - 2 and 2 <= fy < H - 2):
            continue
        if hits_cube(eye, [p[i] - eye[i] for i in range(3)], 0.05, 1e9):
            continue
        # Near the shadow's edge the map's texels decide, near a cookie texel's edge the sampling: not checked.
        hidden, clear = hits_cube(p, to_sun, -0.15), not hits_cube(p, to_sun, 0.3)
        a = cookiescene.alpha_at(right, up, origin, p, 0.1)
        if not (hidden or clear) or a is None:
            continue
        counts["shadow" if hidden else ("open" if a > 0 else "closed")] += 1
        expected = round(255 * min(1.0, ambient + (0.0 if hidden else a * sun_part)))
        x, y = int(fx), int(fy)
        for name, rows in frames.items():
            got = px(rows, x, y)
            if any(abs(c - expected) > 3 for c in got):
                failures.append("%s: floor %s at (%d, %d), cookie alpha %.0f%s: %s, expected %d" %
                                (name, p, x, y, a, " in the shadow" if hidden else "", got, expected))
print("checked floor points: %(open)d under open cookie texels, %(closed)d under the closed one, %(shadow)d in the shadow" % counts)
if counts["open"] < 400 or counts["closed"] < 100 or counts["shadow"] < 40:
    failures.append("too few floor points checked")
forward, deferred = frames["forward"], frames["deferred"]
xs, ys, diffs = pngframe.flat_texel_diffs(forward, deferred, 4)
compared, worst = len(diffs), int(diffs.max(initial=0))
for x, y in zip(xs[diffs > 3].tolist(), ys[diffs > 3].tolist()):
    failures.append("texel (%d, %d): deferred %s, forward %s" % (x, y, px(deferred, x, y), px(forward, x, y)))
print("compared %d texels of the deferred frame with the forward one, worst difference %d" % (compared, worst))
if compared < (W // 4) * (H // 4) // 2:
    failures.append("too few flat texels compared (%d)" % compared)
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)
PY
