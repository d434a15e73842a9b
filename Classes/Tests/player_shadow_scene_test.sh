#!/bin/sh
# The shadow scene (Assets/Scenes/Shadows.scene.json: a grey floor, a unit cube on
# it, a white directional light with hard shadows, flat ambient, no fog) through the
# data builder and the real player, once as it is and once with the light's shadows
# off. Everything expected is worked out below from the scene's own numbers, with
# no engine code: which floor points the cube hides from the light (a ray from the
# point towards the light through the cube's box), where they land on screen, and
# their colours by the lit shader's model (docs/rendering.md). A small golden crop
# of the shadow guards the frame.
#   player_shadow_scene_test.sh PLAYER WORKDIR DATABUILD ASSETS GOLDEN
set -u
player=$1 work=$2 databuild=$3 assets=$4 golden=$5
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
here=$(dirname "$0")
. "$here/screen_size.sh"
. "$here/scene_bundle.sh"
rm -rf "$work" && mkdir -p "$work" || exit 2
for run in shadowed unshadowed; do
  mkdir -p "$work/$run/home"
  cp -r "$assets" "$work/$run/assets" || exit 2
  "$python" - "$work/$run/assets" "$run" <<'PY' || exit 2
import json, sys
root, run = sys.argv[1], sys.argv[2]
path = root + "/ProjectSettings/GlobalGameManagers.json"
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/Shadows.scene"]
json.dump(managers, open(path, "w"), indent=1)
if run == "unshadowed":
    path = root + "/Scenes/Shadows.scene.json"
    scene = json.load(open(path))
    for o in scene["gameObjects"]:
        for c in o["components"]:
            if c["class"] == "Light":
                c["m_Shadows"]["m_Type"] = 0
    json.dump(scene, open(path, "w"), indent=1)
PY
  draw_scene_run "$run"
done
# Unshadowed: the floor's and the cube's base passes. Shadowed: before them the
# two casters into the map, the two opaque objects into the camera's depth
# texture and the full-screen collection of the mask.
grep -qF "orvan-player: last frame drew 2 draw calls," "$work/unshadowed/out" || { echo "expected 2 draw calls without shadows"; exit 1; }
grep -qF "orvan-player: last frame drew 7 draw calls," "$work/shadowed/out" || { echo "expected 7 draw calls with shadows"; exit 1; }

"$python" - "$here" "$assets/Scenes/Shadows.scene.json" "$assets/Resources/Materials/ShadowFloor.material" \
  "$work/shadowed/frame.png" "$work/unshadowed/frame.png" "$golden" <<'PY'
import json, math, sys
sys.path.insert(0, sys.argv[1])
import pngframe
scene = json.load(open(sys.argv[2]))
floor_colour = json.load(open(sys.argv[3]))["properties"]["_Color"]
W, H = pngframe.screen()
shadowed = pngframe.read_rows(sys.argv[4], (W, H))
plain = pngframe.read_rows(sys.argv[5], (W, H))

import shadowscene
find = lambda name, cls: shadowscene.find(scene, name, cls)
rotate, linear = shadowscene.rotate, shadowscene.linear
eye, to_pixel = shadowscene.camera(scene, W, H)
sun = find("Sun", "Light")
light_fwd = rotate(find("Sun", "Transform")["m_LocalRotation"], (0, 0, 1))
to_light = tuple(-c for c in light_fwd)
hits_cube = shadowscene.cube_hit_test(scene)

# Gamma colour space: the flat ambient is the sky colour made linear; albedo and light as written.
ambient = linear(scene["RenderSettings"]["m_AmbientSkyColor"]["r"])
albedo = floor_colour[0]
light = sun["m_Color"]["r"] * sun["m_Intensity"]
ndotl = max(0.0, to_light[1])
strength = sun["m_Shadows"]["m_Strength"]
lit = round(255 * min(1.0, albedo * (ambient + ndotl * light)))
dark = round(255 * min(1.0, albedo * (ambient + (1 - strength) * ndotl * light)))
margin_value = albedo * ndotl * light * strength * 255 - 4
print("hand-derived floor: lit %d, shadowed %d" % (lit, dark))

failures, inside, away = [], 0, 0
for gz in range(-40, 41):
    for gx in range(-40, 41):
        p = (gx * 0.1, 0.0, gz * 0.1)
        px, py = to_pixel(p)
        if not (2 <= px < W - 2 and 2 <= py < H - 2):
            continue
        view = [p[i] - eye[i] for i in range(3)]
        # Floor points the cube hides from the camera (with a border for the edges) are left out.
        if hits_cube(eye, view, 0.05):
            continue
        x, y = int(px), int(py)
        s = tuple(shadowed[3][y][x * shadowed[2]:x * shadowed[2] + 3])
        u = tuple(plain[3][y][x * plain[2]:x * plain[2] + 3])
        if hits_cube(p, to_light, -0.06):
            inside += 1
            if any(abs(c - dark) > 2 for c in s):
                failures.append("shadowed floor %s at (%d, %d): %s, expected %d" % (p, x, y, s, dark))
            if any(b - a < margin_value for a, b in zip(s, u)):
                failures.append("shadowed floor %s at (%d, %d): %s not darker than %s by %.1f" % (p, x, y, s, u, margin_value))
        elif not hits_cube(p, to_light, 0.3):
            away += 1
            if any(abs(c - lit) > 2 for c in s):
                failures.append("lit floor %s at (%d, %d): %s, expected %d" % (p, x, y, s, lit))
            if any(abs(a - b) > 1 for a, b in zip(s, u)):
                failures.append("lit floor %s at (%d, %d): %s differs from the unshadowed %s" % (p, x, y, s, u))
print("checked %d shadowed and %d lit floor points" % (inside, away))
if inside < 10 or away < 100:
    failures.append("too few floor points checked")

# The golden: a crop around the shadow (centred where the camera sees the shadow's middle),
# within 2 per channel except along the edges, which the two rasterisers place up to a texel
# apart (at most 2 % of the crop). ORVAN_RECORD_SHADOW_GOLDEN=1 writes it from a frame that
# passed the hand checks above.
import os
gx0, gy0 = shadowscene.shadow_crop(scene, to_pixel, 180)
if os.environ.get("ORVAN_RECORD_SHADOW_GOLDEN") == "1" and not failures:
    pngframe.write_png(sys.argv[6], 180, 180, [bytes(b for i in range(gx0, gx0 + 180) for b in shadowed[3][y][i * shadowed[2]:i * shadowed[2] + 3])
                                              for y in range(gy0, gy0 + 180)])
    print("recorded the golden %s at (%d, %d)" % (sys.argv[6], gx0, gy0))
gw, gh, gb, grows = pngframe.read_rows(sys.argv[6])
off = 0
for j in range(gh):
    for i in range(gw):
        a = grows[j][i * gb:i * gb + 3]
        b = shadowed[3][gy0 + j][(gx0 + i) * shadowed[2]:(gx0 + i) * shadowed[2] + 3]
        if any(abs(x - y) > 2 for x, y in zip(a, b)):
            off += 1
if off > gw * gh // 50:
    failures.append("%d of %d golden texels differ" % (off, gw * gh))
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)
PY
