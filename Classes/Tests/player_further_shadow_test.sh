#!/bin/sh
# The shadow scene (Assets/Scenes/Shadows.scene.json) with a second, dimmer directional
# light beside its sun, through the data builder and the real player: the sun stays the
# main light with its shadow, the second light is a further pixel light whose own shadow
# falls the other way. Drawn with the second light's shadows on and off on the forward
# path, and with them on on the legacy deferred path (rendering path 2). Everything
# expected is worked out below from the scene's own numbers, with no engine code: which
# floor points the cube hides from each light, where they land on screen and their
# colours by the lit shader's model (docs/rendering.md): inside the second light's
# footprint the floor keeps 1 - strength of that light's contribution, darker than
# without its shadows by the contribution times the strength (less 4/255); away from it
# the frame equals the unshadowed one within 1/255; the sun's shadow keeps only the
# ambient and the second light. The deferred frame matches the forward one within 3/255
# wherever the forward frame is flat.
#   player_further_shadow_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
here=$(dirname "$0")
. "$here/screen_size.sh"
. "$here/scene_bundle.sh"
rm -rf "$work" && mkdir -p "$work" || exit 2
# Every run is a scene of its own (Shadows_RUN) in one bundle; each run starts at its scene.
runs="forward-on forward-off deferred-on"
cp -r "$assets" "$work/assets" || exit 2
"$python" - "$here" "$work/assets" $runs <<'PY' || exit 2
import json, sys
sys.path.insert(0, sys.argv[1])
import furthershadowscene
root, runs = sys.argv[2], sys.argv[3:]
managers_path = root + "/ProjectSettings/GlobalGameManagers.json"
managers = json.load(open(managers_path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/Shadows_%s.scene" % r for r in runs]
json.dump(managers, open(managers_path, "w"), indent=1)
for run in runs:
    scene = json.load(open(root + "/Scenes/Shadows.scene.json"))
    furthershadowscene.apply(scene, run.startswith("deferred"), run.endswith("-on"))
    json.dump(scene, open(root + "/Scenes/Shadows_%s.scene.json" % run, "w"), indent=1)
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; exit 1; }
index=0
for run in $runs; do
  mkdir -p "$work/$run/home"
  draw_bundle_scene_run "$run" "$work/bundle" "Assets/Scenes/Shadows_$run.scene" "level$index"
  index=$((index + 1))
done

"$python" - "$here" "$work/assets" "$work/forward-on/frame.png" "$work/forward-off/frame.png" "$work/deferred-on/frame.png" <<'PY' || exit 1
import json, math, sys
sys.path.insert(0, sys.argv[1])
import furthershadowscene, pngframe, shadowscene
root = sys.argv[2]
W, H = pngframe.screen()
shadowed = pngframe.read_rows(sys.argv[3], (W, H))
plain = pngframe.read_rows(sys.argv[4], (W, H))
deferred = pngframe.read_rows(sys.argv[5], (W, H))
scene = json.load(open(root + "/Scenes/Shadows_forward-on.scene.json"))
albedo = json.load(open(root + "/Resources/Materials/ShadowFloor.material"))["properties"]["_Color"][0]
dot, linear, rotate = shadowscene.dot, shadowscene.linear, shadowscene.rotate
find = lambda name, cls: shadowscene.find(scene, name, cls)
eye, to_pixel = shadowscene.camera(scene, W, H)
hits_cube = shadowscene.cube_hit_test(scene)

def towards(name):
    f = rotate(find(name, "Transform")["m_LocalRotation"], (0, 0, 1))
    return [-c for c in f]

to_sun, to_moon = towards("Sun"), towards("Moon")
sun, moon = find("Sun", "Light"), find("Moon", "Light")
ambient = linear(scene["RenderSettings"]["m_AmbientSkyColor"]["r"])
# The floor's normal is +y: N . L is the y of the direction towards the light.
sun_part = albedo * max(0.0, to_sun[1]) * sun["m_Color"]["r"] * sun["m_Intensity"]
moon_part = albedo * max(0.0, to_moon[1]) * moon["m_Color"]["r"] * moon["m_Intensity"]
strength = moon["m_Shadows"]["m_Strength"]
assert abs(strength - furthershadowscene.STRENGTH) < 1e-9 and sun["m_Shadows"]["m_Strength"] == 1

def px(rows, x, y):
    return tuple(rows[3][y][x * rows[2]:x * rows[2] + 3])

failures, inside, away, sun_only = [], 0, 0, 0
for gz in range(-80, 81):
    for gx in range(-80, 81):
        p = (gx * 0.05, 0.0, gz * 0.05)
        fx, fy = to_pixel(p)
        if not (2 <= fx < W - 2 and 2 <= fy < H - 2):
            continue
        if hits_cube(eye, [p[i] - eye[i] for i in range(3)], 0.05, 1e9):
            continue
        # Near either shadow's edge the map's texels decide: those points are not checked.
        sun_hidden, sun_clear = hits_cube(p, to_sun, -0.15), not hits_cube(p, to_sun, 0.3)
        moon_hidden, moon_clear = hits_cube(p, to_moon, -0.15), not hits_cube(p, to_moon, 0.3)
        if not (sun_hidden or sun_clear) or not (moon_hidden or moon_clear):
            continue
        x, y = int(fx), int(fy)
        s, u = px(shadowed, x, y), px(plain, x, y)
        sun_light = 0.0 if sun_hidden else sun_part
        if moon_hidden:
            inside += 1
            shade = round(255 * min(1.0, albedo * ambient + sun_light + (1 - strength) * moon_part))
            if any(abs(c - shade) > 3 for c in s):
                failures.append("floor %s at (%d, %d) in the second light's shadow: %s, expected %d" % (p, x, y, s, shade))
            if any(b - a < moon_part * strength * 255 - 4 for a, b in zip(s, u)):
                failures.append("floor %s at (%d, %d): %s not darker than %s by %.1f" % (p, x, y, s, u, moon_part * strength * 255 - 4))
        else:
            away += 1
            if any(abs(a - b) > 1 for a, b in zip(s, u)):
                failures.append("floor %s at (%d, %d) away from the second light's shadow: %s differs from the unshadowed %s" % (p, x, y, s, u))
            lit = round(255 * min(1.0, albedo * ambient + sun_light + moon_part))
            if any(abs(c - lit) > 3 for c in s):
                failures.append("floor %s at (%d, %d): %s, expected %d" % (p, x, y, s, lit))
            if sun_hidden:
                sun_only += 1
print("checked %d floor points in the second light's shadow, %d away from it (%d of those in the sun's)" % (inside, away, sun_only))
if inside < 80 or away < 400 or sun_only < 12:
    failures.append("too few floor points checked")
xs, ys, diffs = pngframe.flat_texel_diffs(shadowed, deferred, 4)
compared, worst = len(diffs), int(diffs.max(initial=0))
for x, y in zip(xs[diffs > 3].tolist(), ys[diffs > 3].tolist()):
    failures.append("texel (%d, %d): deferred %s, forward %s" % (x, y, px(deferred, x, y), px(shadowed, x, y)))
print("compared %d texels of the deferred frame with the forward one, worst difference %d" % (compared, worst))
if compared < (W // 4) * (H // 4) * 3 // 4:
    failures.append("too few flat texels compared (%d)" % compared)
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)
PY
