#!/bin/sh
# The shadow scene (Assets/Scenes/Shadows.scene.json) through the data builder and
# the real player: as it is (the forward path), with its camera on the legacy
# deferred path (rendering path 2: normals, a light buffer, the objects again),
# and the same with an HDR camera (a floating-point light buffer holding the light
# itself instead of 2^-light). Each deferred frame must hold the floor colours
# worked out by hand from the scene's numbers (lit, and inside the cube's shadow)
# and match the forward frame within 3/255 away from edges; the forward path's
# golden crop of the shadow guards them too.
#   player_deferred_scene_test.sh PLAYER WORKDIR DATABUILD ASSETS GOLDEN [DEFERRED RUNS]
set -u
player=$1 work=$2 databuild=$3 assets=$4 golden=$5
# The deferred frames to draw besides the forward one (default both; the second
# rasteriser draws the low-range one only, the high-range target being the same
# drawing into another format).
deferred_runs=${6:-deferred deferred-hdr}
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
here=$(dirname "$0")
. "$here/screen_size.sh"
. "$here/scene_bundle.sh"
rm -rf "$work" && mkdir -p "$work" || exit 2
# Every run is a scene of its own (Shadows_RUN) in one bundle; each run starts at its scene.
runs="forward $deferred_runs"
cp -r "$assets" "$work/assets" || exit 2
"$python" - "$work/assets" $runs <<'PY' || exit 2
import json, sys
root, runs = sys.argv[1], sys.argv[2:]
path = root + "/ProjectSettings/GlobalGameManagers.json"
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/Shadows_%s.scene" % r for r in runs]
json.dump(managers, open(path, "w"), indent=1)
for run in runs:
    scene = json.load(open(root + "/Scenes/Shadows.scene.json"))
    if run.startswith("deferred"):
        for o in scene["gameObjects"]:
            for c in o["components"]:
                if c["class"] == "Camera":
                    c["m_RenderingPath"] = 2
                    c["m_HDR"] = run == "deferred-hdr"
    json.dump(scene, open(root + "/Scenes/Shadows_%s.scene.json" % run, "w"), indent=1)
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; exit 1; }
index=0
for run in $runs; do
  mkdir -p "$work/$run/home"
  draw_bundle_scene_run "$run" "$work/bundle" "Assets/Scenes/Shadows_$run.scene" "level$index"
  index=$((index + 1))
done
# Forward: two casters, two objects into the depth texture, the mask, two base passes.
# Deferred: two casters and the mask, two objects into the normals texture, one light
# quad, the two objects again and the copy of the camera's intermediate target to the
# screen; a device without the path would fall back to forward's 7.
grep -qF "orvan-player: last frame drew 7 draw calls," "$work/forward/out" || { echo "expected 7 draw calls on the forward path"; exit 1; }
for run in $deferred_runs; do
  grep -qF "orvan-player: last frame drew 9 draw calls," "$work/$run/out" || { echo "expected 9 draw calls on the legacy deferred path ($run)"; exit 1; }
done

for run in $deferred_runs; do
echo "checking the $run frame"
"$python" - "$here" "$assets/Scenes/Shadows.scene.json" "$assets/Resources/Materials/ShadowFloor.material" \
  "$work/$run/frame.png" "$work/forward/frame.png" "$golden" <<'PY' || exit 1
import json, math, sys
sys.path.insert(0, sys.argv[1])
import pngframe
scene = json.load(open(sys.argv[2]))
floor_colour = json.load(open(sys.argv[3]))["properties"]["_Color"]
W, H = pngframe.screen()
deferred = pngframe.read_rows(sys.argv[4], (W, H))
forward = pngframe.read_rows(sys.argv[5], (W, H))

import shadowscene
find = lambda name, cls: shadowscene.find(scene, name, cls)
rotate, linear = shadowscene.rotate, shadowscene.linear
eye, to_pixel = shadowscene.camera(scene, W, H)
sun = find("Sun", "Light")
light_fwd = rotate(find("Sun", "Transform")["m_LocalRotation"], (0, 0, 1))
to_light = tuple(-c for c in light_fwd)
hits_cube = shadowscene.cube_hit_test(scene)

# The lit shader's model (docs/rendering.md) in gamma colour space: flat ambient from the sky colour.
ambient = linear(scene["RenderSettings"]["m_AmbientSkyColor"]["r"])
albedo = floor_colour[0]
light = sun["m_Color"]["r"] * sun["m_Intensity"]
ndotl = max(0.0, to_light[1])
strength = sun["m_Shadows"]["m_Strength"]
lit = round(255 * min(1.0, albedo * (ambient + ndotl * light)))
dark = round(255 * min(1.0, albedo * (ambient + (1 - strength) * ndotl * light)))
print("hand-derived floor: lit %d, shadowed %d" % (lit, dark))

def px(rows, x, y):
    return tuple(rows[3][y][x * rows[2]:x * rows[2] + 3])

failures, inside, away = [], 0, 0
for gz in range(-40, 41):
    for gx in range(-40, 41):
        p = (gx * 0.1, 0.0, gz * 0.1)
        fx, fy = to_pixel(p)
        if not (2 <= fx < W - 2 and 2 <= fy < H - 2):
            continue
        if hits_cube(eye, [p[i] - eye[i] for i in range(3)], 0.05):
            continue
        x, y = int(fx), int(fy)
        d = px(deferred, x, y)
        if hits_cube(p, to_light, -0.06):
            inside += 1
            if any(abs(c - dark) > 3 for c in d):
                failures.append("shadowed floor %s at (%d, %d): %s, expected %d" % (p, x, y, d, dark))
        elif not hits_cube(p, to_light, 0.3):
            away += 1
            if any(abs(c - lit) > 3 for c in d):
                failures.append("lit floor %s at (%d, %d): %s, expected %d" % (p, x, y, d, lit))
print("checked %d shadowed and %d lit floor points" % (inside, away))
if inside < 10 or away < 100:
    failures.append("too few floor points checked")

# The whole frame against the forward one, away from edges: a texel is compared when its
# 5 x 5 neighbourhood in the forward frame is flat (no channel steps by more than 3).
xs, ys, diffs = pngframe.flat_texel_diffs(forward, deferred, 2)
compared, worst = len(diffs), int(diffs.max(initial=0))
for x, y in zip(xs[diffs > 3].tolist(), ys[diffs > 3].tolist()):
    failures.append("texel (%d, %d): deferred %s, forward %s" % (x, y, px(deferred, x, y), px(forward, x, y)))
print("compared %d texels with the forward frame, worst difference %d" % (compared, worst))
if compared < (W // 2) * (H // 2) * 9 // 10:
    failures.append("too few flat texels compared (%d)" % compared)

# The forward path's golden crop of the shadow, within 3 except along the edges (2 % of the crop).
gw, gh, gb, grows = pngframe.read_rows(sys.argv[6])
gx0, gy0 = shadowscene.shadow_crop(scene, to_pixel, gw)
off = 0
for j in range(gh):
    for i in range(gw):
        a = grows[j][i * gb:i * gb + 3]
        b = px(deferred, gx0 + i, gy0 + j)
        if any(abs(x - y) > 3 for x, y in zip(a, b)):
            off += 1
if off > gw * gh // 50:
    failures.append("%d of %d golden texels differ" % (off, gw * gh))
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)
PY
done
