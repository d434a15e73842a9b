#!/bin/sh
# Vertex lights through the data builder and the real player, in the shadow scene with its sun's
# shadows off (Assets/Scenes/Shadows.scene.json). With no pixel lights beside the sun, a point
# light ("Lamp", above the floor's middle line) is drawn by Orvan/Lit's base pass as a vertex
# light: at each floor vertex N . L times 1 / (1 + 25 d^2 / range^2) times its colour, carried
# linearly across the floor (the floor's two triangles give one function of z, the lamp being
# mirrored in x) and added to the ambient under the albedo. Every floor point is checked against
# that sum, worked out below from the scene's numbers with no engine code. Then the cube alone
# under four pixel point lights, and again with a fifth, weaker one: the fifth takes the
# vertex-light share and the last pixel light fades into it, so no pixel gets darker and the
# cube's faces the fifth reaches get brighter.
#   player_vertex_lights_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
here=$(dirname "$0")
. "$here/screen_size.sh"
. "$here/scene_bundle.sh"
rm -rf "$work" && mkdir -p "$work" || exit 2
for run in plain lamp four five; do
  mkdir -p "$work/$run/home"
  cp -r "$assets" "$work/$run/assets" || exit 2
  "$python" - "$here" "$work/$run/assets" "$run" <<'PY' || exit 2
import json, sys
sys.path.insert(0, sys.argv[1])
import vertexlightscene
vertexlightscene.apply(sys.argv[2], sys.argv[3])
PY
  draw_scene_run "$run"
done

"$python" - "$here" "$work" <<'PY'
import json, math, sys
sys.path.insert(0, sys.argv[1])
import pngframe, shadowscene, vertexlightscene
work = sys.argv[2]
W, H = pngframe.screen()
frames = {run: pngframe.read_rows("%s/%s/frame.png" % (work, run), (W, H)) for run in ("plain", "lamp", "four", "five")}
px = lambda rows, x, y: tuple(rows[3][y][x * rows[2]:x * rows[2] + 3])
root = work + "/lamp/assets"
scene = json.load(open(root + "/Scenes/Shadows.scene.json"))
albedo = json.load(open(root + "/Resources/Materials/ShadowFloor.material"))["properties"]["_Color"][:3]
eye, to_pixel = shadowscene.camera(scene, W, H)
hits_cube = shadowscene.cube_hit_test(scene)
lamp = shadowscene.find(scene, "Lamp", "Light")
where = shadowscene.find(scene, "Lamp", "Transform")["m_LocalPosition"]
colour = [lamp["m_Color"][c] * lamp["m_Intensity"] for c in "rgb"]
k = 25.0 / (lamp["m_Range"] ** 2)

def at_vertex(c):
    d = [where[i] - c[i] for i in range(3)]
    d2 = sum(v * v for v in d)
    return (d[1] / math.sqrt(d2)) / (1 + d2 * k)

near, far = at_vertex((6, 0, -6)), at_vertex((6, 0, 6))
failures, checked = [], 0
for gz in range(-55, 56):
    for gx in range(-55, 56):
        p = (gx * 0.1, 0.0, gz * 0.1)
        fx, fy = to_pixel(p)
        if not (2 <= fx < W - 2 and 2 <= fy < H - 2) or hits_cube(eye, [p[i] - eye[i] for i in range(3)], 0.1):
            continue
        x, y = int(fx), int(fy)
        v = near + (far - near) * (p[2] + 6) / 12
        want = [255 * albedo[c] * colour[c] * v for c in range(3)]
        got = [a - b for a, b in zip(px(frames["lamp"], x, y), px(frames["plain"], x, y))]
        checked += 1
        if any(abs(g - w) > 2 for g, w in zip(got, want)):
            failures.append("floor %s at (%d, %d): the lamp adds %s, expected %s" % (p, x, y, got, ["%.1f" % w for w in want]))
print("vertex light: %d floor points checked (%.1f at the near edge, %.1f at the far edge, red)" % (checked, 255 * albedo[0] * colour[0] * near, 255 * albedo[0] * colour[0] * far))
if checked < 3000:
    failures.append("too few floor points checked")

import numpy
four, five = (numpy.array([r for r in frames[n][3]], dtype=numpy.int16).reshape(H, W, -1)[:, :, :3] for n in ("four", "five"))
change = five - four
darker, brighter = int((change < -2).any(axis=2).sum()), int((change > 3).any(axis=2).sum())
print("a fifth, weaker light: %d pixels darker by more than 2, %d brighter by more than 3" % (darker, brighter))
if darker:
    failures.append("%d pixels darker with the fifth light" % darker)
if brighter < 2000:
    failures.append("the fifth light brightened only %d pixels" % brighter)
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)
PY
