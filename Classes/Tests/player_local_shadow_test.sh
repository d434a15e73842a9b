#!/bin/sh
# The shadow scene (Assets/Scenes/Shadows.scene.json) lit by a spot light and then by
# a point light in place of its sun, through the data builder and the real player:
# each light with its shadows and without, on the forward path and on the legacy
# deferred path (rendering path 2, where the light draws its built-in pyramid or
# sphere). Everything expected is worked out below from the scene's own numbers,
# with no engine code: which floor points the cube hides from the light (the segment
# from the point to the light through the cube's box), where they land on screen,
# and their colours by the lit shader's model (docs/rendering.md): inside the
# footprint the floor keeps the ambient light and 1 - strength of the light's (the
# strength is below 1), darker than without shadows by the light's contribution
# times the strength (less 4/255); away from it the frame equals
# the unshadowed one within 1/255. The spot light's cone is round (its default
# cookie): outside it, also in the corners of the square round it, the floor keeps
# the ambient alone on both paths.
#   player_local_shadow_test.sh PLAYER WORKDIR DATABUILD ASSETS [PATHS]
set -u
player=$1 work=$2 databuild=$3 assets=$4
# The paths to draw (default both). The second rasteriser draws the forward path only:
# what it could do differently (the depth comparison, the cube's packed distance) shows
# there, and the deferred frames are checked against the forward ones on the first.
paths=${5:-forward deferred}
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
here=$(dirname "$0")
. "$here/screen_size.sh"
. "$here/scene_bundle.sh"
rm -rf "$work" && mkdir -p "$work" || exit 2
# Every run is a scene of its own (Shadows_RUN) in one bundle; each run starts at its scene.
runs=""
for light in spot point; do
  for path in $paths; do
    for shadows in on off; do
      runs="$runs $light-$path-$shadows"
    done
  done
done
cp -r "$assets" "$work/assets" || exit 2
"$python" - "$here" "$work/assets" $runs <<'PY' || exit 2
import json, sys
sys.path.insert(0, sys.argv[1])
import localshadowscene
root, runs = sys.argv[2], sys.argv[3:]
managers_path = root + "/ProjectSettings/GlobalGameManagers.json"
managers = json.load(open(managers_path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/Shadows_%s.scene" % r for r in runs]
json.dump(managers, open(managers_path, "w"), indent=1)
for run in runs:
    light, path, shadows = run.split("-")
    scene = json.load(open(root + "/Scenes/Shadows.scene.json"))
    localshadowscene.apply(scene, light, path == "deferred", shadows == "on")
    json.dump(scene, open(root + "/Scenes/Shadows_%s.scene.json" % run, "w"), indent=1)
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; exit 1; }
index=0
for run in $runs; do
  mkdir -p "$work/$run/home"
  draw_bundle_scene_run "$run" "$work/bundle" "Assets/Scenes/Shadows_$run.scene" "level$index"
  index=$((index + 1))
done

for light in spot point; do
  for path in $paths; do
    echo "checking the $light light on the $path path"
    "$python" - "$here" "$work/assets" "$light" "$path" "$work/$light-$path-on/frame.png" "$work/$light-$path-off/frame.png" \
      "$work/$light-forward-on/frame.png" <<'PY' || exit 1
import json, math, sys
sys.path.insert(0, sys.argv[1])
import localshadowscene, pngframe
root, light_kind, path = sys.argv[2:5]
W, H = pngframe.screen()
shadowed = pngframe.read_rows(sys.argv[5], (W, H))
plain = pngframe.read_rows(sys.argv[6], (W, H))
forward = pngframe.read_rows(sys.argv[7], (W, H))
scene = json.load(open(root + "/Scenes/Shadows_%s-%s-on.scene.json" % (light_kind, path)))
floor_colour = json.load(open(root + "/Resources/Materials/ShadowFloor.material"))["properties"]["_Color"]
import shadowscene
dot, linear = shadowscene.dot, shadowscene.linear
find = lambda name, cls: shadowscene.find(scene, name, cls)
rotate = shadowscene.rotate
eye, to_pixel = shadowscene.camera(scene, W, H)
lamp_t, lamp = find("Lamp", "Transform"), find("Lamp", "Light")
L = lamp_t["m_LocalPosition"]
axis = rotate(lamp_t["m_LocalRotation"], (0, 0, 1))
hits_cube = shadowscene.cube_hit_test(scene)

def attenuation(x):
    a = 1 / (25 * x + 1)
    if x < 0.64000005:
        return a
    return a * ((x - 0.64000005) / -0.35999995 + 1) if x <= 1 else 0.0

ambient = linear(scene["RenderSettings"]["m_AmbientSkyColor"]["r"])
albedo = floor_colour[0]
intensity = lamp["m_Color"]["r"] * lamp["m_Intensity"]
r = lamp["m_Range"]
dark = round(255 * albedo * ambient)
strength = lamp["m_Shadows"]["m_Strength"]

def px(rows, x, y):
    return tuple(rows[3][y][x * rows[2]:x * rows[2] + 3])

# The spot light's axes: its cone is round, so floor points within the square of its cookie but
# outside the circle (the square's corners) show a light drawn as a pyramid.
right = rotate(lamp_t["m_LocalRotation"], (1, 0, 0))
up = rotate(lamp_t["m_LocalRotation"], (0, 1, 0))
spot_tan = math.tan(math.radians(lamp.get("m_SpotAngle", 0) / 2))

failures, inside, away, beyond, corners = [], 0, 0, 0, 0
for gz in range(-40, 41):
    for gx in range(-40, 41):
        p = (gx * 0.1, 0.0, gz * 0.1)
        fx, fy = to_pixel(p)
        if not (2 <= fx < W - 2 and 2 <= fy < H - 2):
            continue
        if hits_cube(eye, [p[i] - eye[i] for i in range(3)], 0.05, 1e9):
            continue
        to_light = [L[i] - p[i] for i in range(3)]
        d = math.sqrt(dot(to_light, to_light))
        x2 = d * d / (r * r)
        # Only where the light plainly reaches: within its range and, for a spot, well inside its cone.
        if x2 > 0.9:
            continue
        contribution = albedo * max(0.0, to_light[1] / d) * attenuation(x2) * intensity
        if contribution * 255 < 12:
            continue
        x, y = int(fx), int(fy)
        s, u = px(shadowed, x, y), px(plain, x, y)
        cosine = -dot(to_light, axis) / d
        if light_kind == "spot" and cosine < math.cos(math.radians(lamp["m_SpotAngle"] / 2 + 2)):
            # Well outside the cone (the cookie's soft edge ends on it) the floor keeps the ambient alone.
            beyond += 1
            depth = -dot(to_light, axis)
            if depth > 0 and abs(dot(to_light, right)) <= depth * spot_tan and abs(dot(to_light, up)) <= depth * spot_tan:
                corners += 1
            for frame, name in ((s, "shadowed"), (u, "unshadowed")):
                if any(abs(c - dark) > 3 for c in frame):
                    failures.append("floor %s at (%d, %d) outside the cone, %s frame: %s, expected %d" % (p, x, y, name, frame, dark))
            continue
        if light_kind == "spot" and cosine < math.cos(math.radians(lamp["m_SpotAngle"] / 2 - 8)):
            continue
        if hits_cube(p, to_light, -0.15, 1.0):
            inside += 1
            # The shadow takes the light's strength away: 1 - strength of the light is left.
            shade = round(255 * min(1.0, albedo * ambient + (1 - strength) * contribution))
            if any(abs(c - shade) > 3 for c in s):
                failures.append("shadowed floor %s at (%d, %d): %s, expected %d" % (p, x, y, s, shade))
            if any(b - a < contribution * strength * 255 - 4 for a, b in zip(s, u)):
                failures.append("shadowed floor %s at (%d, %d): %s not darker than %s by %.1f" % (p, x, y, s, u, contribution * strength * 255 - 4))
        elif not hits_cube(p, to_light, 0.3, 1.0):
            away += 1
            if any(abs(a - b) > 1 for a, b in zip(s, u)):
                failures.append("lit floor %s at (%d, %d): %s differs from the unshadowed %s" % (p, x, y, s, u))
            # Well inside a spot light's cone its cookie is full, so both paths follow the attenuation curve alone.
            lit = round(255 * min(1.0, albedo * ambient + contribution))
            if any(abs(c - lit) > 3 for c in s):
                failures.append("lit floor %s at (%d, %d): %s, expected %d" % (p, x, y, s, lit))
print("checked %d shadowed and %d lit floor points" % (inside, away))
if inside < 10 or away < 100:
    failures.append("too few floor points checked")
if light_kind == "spot":
    print("checked %d floor points outside the cone, %d of them in the corners of its square" % (beyond, corners))
    if beyond < 100 or corners < 20:
        failures.append("too few floor points outside the cone checked")
# The deferred light's frame equals the forward one wherever the forward frame is flat.
if path == "deferred":
    xs, ys, diffs = pngframe.flat_texel_diffs(forward, shadowed, 4)
    compared, worst = len(diffs), int(diffs.max(initial=0))
    for x, y in zip(xs[diffs > 3].tolist(), ys[diffs > 3].tolist()):
        failures.append("texel (%d, %d): deferred %s, forward %s" % (x, y, px(shadowed, x, y), px(forward, x, y)))
    print("compared %d texels with the forward frame, worst difference %d" % (compared, worst))
    if compared < (W // 4) * (H // 4) * 3 // 4:
        failures.append("too few flat texels compared (%d)" % compared)
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)
PY
  done
done
