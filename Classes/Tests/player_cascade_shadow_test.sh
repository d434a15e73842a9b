#!/bin/sh
# The shadow scene (Assets/Scenes/Shadows.scene.json) with the graphics tiers' cascades on,
# through the data builder and the real player: four cascades with a stable fit and with a
# close fit, two cascades, and four on the legacy deferred path, each against the same scene
# with one cascade. The camera's far plane (20) bounds the shadow distance, so the split
# distances lie at 1.6, 4.2 and 9.5 (two cascades, split at 0.42: 8.6); a low sun behind the
# camera's right lays the cube's shadow across the split. Everything expected is worked out below from the scene's own numbers,
# with no engine code: which floor points the cube hides from the light, which slice of the
# view each lies in, where it lands on screen and its colour by the lit shader's model
# (docs/rendering.md). Each cascaded frame equals the one-cascade frame wherever that frame
# is flat (away from edges).
#   player_cascade_shadow_test.sh PLAYER WORKDIR DATABUILD ASSETS [RUNS]
set -u
player=$1 work=$2 databuild=$3 assets=$4
runs=${5:-four-stable four-close two four-deferred}
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
here=$(dirname "$0")
. "$here/screen_size.sh"
. "$here/scene_bundle.sh"
rm -rf "$work" && mkdir -p "$work" || exit 2
for run in one $runs; do
  mkdir -p "$work/$run/home"
  cp -r "$assets" "$work/$run/assets" || exit 2
  "$python" - "$here" "$work/$run/assets" "$run" <<'PY' || exit 2
import json, sys
sys.path.insert(0, sys.argv[1])
import localshadowscene
root, run = sys.argv[2:4]
path = root + "/ProjectSettings/GlobalGameManagers.json"
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/Shadows.scene"]
if run != "one":
    managers["GraphicsSettings"] = {"m_ShaderSettings_Tier%d" % t: {"useCascadedShadowMaps": True} for t in (1, 2, 3)}
    # The default level as it is, but for the fit and the cascade count.
    managers["QualitySettings"] = {"m_CurrentQuality": 0, "m_QualitySettings": [{
        "name": "Fantastic", "pixelLightCount": 4, "shadows": 2, "shadowResolution": 2,
        "shadowProjection": 0 if run == "four-close" else 1, "shadowCascades": 2 if run == "two" else 4,
        "shadowDistance": 150, "shadowNearPlaneOffset": 2, "shadowCascade2Split": 0.42,
        "shadowCascade4Split": {"x": 0.06666667, "y": 0.2, "z": 0.46666667}, "blendWeights": 4,
        "textureQuality": 0, "anisotropicTextures": 2, "antiAliasing": 2, "softParticles": True,
        "softVegetation": True, "realtimeReflectionProbes": True, "billboardsFaceCameraPosition": True,
        "vSyncCount": 1, "lodBias": 2.0, "maximumLODLevel": 0, "particleRaycastBudget": 4096,
        "asyncUploadTimeSlice": 2, "asyncUploadBufferSize": 4}]}
json.dump(managers, open(path, "w"), indent=1)
path = root + "/Scenes/Shadows.scene.json"
scene = json.load(open(path))
for o in scene["gameObjects"]:
    for c in o["components"]:
        if c["class"] == "Camera" and run.endswith("deferred"):
            c["m_RenderingPath"] = 2
        if o["m_Name"] == "Sun" and c["class"] == "Transform":
            c["m_LocalRotation"] = list(localshadowscene.look_rotation((0.5, -0.25, 0.8)))
json.dump(scene, open(path, "w"), indent=1)
PY
  draw_scene_run "$run"
done

"$python" - "$here" "$work" "$assets" $runs <<'PY'
import json, sys
sys.path.insert(0, sys.argv[1])
import pngframe, shadowscene
work, assets, runs = sys.argv[2], sys.argv[3], sys.argv[4:]
W, H = pngframe.screen()
scene = json.load(open(work + "/one/assets/Scenes/Shadows.scene.json"))
albedo = json.load(open(assets + "/Resources/Materials/ShadowFloor.material"))["properties"]["_Color"][0]
find = lambda name, cls: shadowscene.find(scene, name, cls)
rotate, linear, dot = shadowscene.rotate, shadowscene.linear, shadowscene.dot
eye, to_pixel = shadowscene.camera(scene, W, H)
forward = rotate(find("Camera", "Transform")["m_LocalRotation"], (0, 0, 1))
cam = find("Camera", "Camera")
sun = find("Sun", "Light")
to_light = tuple(-c for c in rotate(find("Sun", "Transform")["m_LocalRotation"], (0, 0, 1)))
hits_cube = shadowscene.cube_hit_test(scene)
ambient = linear(scene["RenderSettings"]["m_AmbientSkyColor"]["r"])
light = sun["m_Color"]["r"] * sun["m_Intensity"] * max(0.0, to_light[1])
lit = round(255 * min(1.0, albedo * (ambient + light)))
dark = round(255 * min(1.0, albedo * ambient))
assert sun["m_Shadows"]["m_Strength"] == 1

# The slices of the view: from the near plane to the shadow distance (the far plane here,
# nearer than the level's 150), cut at the level's split fractions.
near, distance = cam["near clip plane"], min(150.0, cam["far clip plane"])
fractions = {"two": [0.42], "one": []}
splits = lambda run: [near + (distance - near) * f for f in fractions.get(run, [0.06666667, 0.2, 0.46666667])]
frames = {run: pngframe.read_rows("%s/%s/frame.png" % (work, run), (W, H)) for run in ["one"] + runs}
px = lambda rows, x, y: tuple(rows[3][y][x * rows[2]:x * rows[2] + 3])
failures = []
for run in ["one"] + runs:
    rows, cuts = frames[run], splits(run)
    slices, away = {}, 0
    # The floor's own edges (at 6) are left out.
    for gz in range(-57, 58):
        for gx in range(-57, 58):
            p = (gx * 0.1, 0.0, gz * 0.1)
            fx, fy = to_pixel(p)
            if not (2 <= fx < W - 2 and 2 <= fy < H - 2):
                continue
            view = [p[i] - eye[i] for i in range(3)]
            if hits_cube(eye, view, 0.05):
                continue
            depth = dot(view, forward)
            # Points within a texel's reach of a split are left to either cascade.
            if any(abs(depth - c) < 0.1 for c in cuts):
                continue
            x, y = int(fx), int(fy)
            got = px(rows, x, y)
            if hits_cube(p, to_light, -0.1):
                k = sum(depth >= c for c in cuts)
                slices[k] = slices.get(k, 0) + 1
                if any(abs(c - dark) > 3 for c in got):
                    failures.append("%s: shadowed floor %s (depth %.2f, cascade %d) at (%d, %d): %s, expected %d" % (run, p, depth, k, x, y, got, dark))
            elif not hits_cube(p, to_light, 0.3):
                away += 1
                if any(abs(c - lit) > 3 for c in got):
                    failures.append("%s: lit floor %s (depth %.2f) at (%d, %d): %s, expected %d" % (run, p, depth, x, y, got, lit))
    print("%s: splits %s; shadowed floor points by cascade %s, %d lit ones" % (run, ["%.2f" % c for c in cuts], dict(sorted(slices.items())), away))
    if away < 400 or sum(slices.values()) < 40:
        failures.append("%s: too few floor points checked" % run)
    if run != "one" and len([k for k, n in slices.items() if n >= 10]) < 2:
        failures.append("%s: the shadow does not cross a split" % run)
    if run != "one":
        xs, ys, diffs = pngframe.flat_texel_diffs(frames["one"], rows, 4)
        worst = int(diffs.max(initial=0))
        print("%s: %d flat texels against the one-cascade frame, worst difference %d" % (run, len(diffs), worst))
        for x, y in list(zip(xs[diffs > 3].tolist(), ys[diffs > 3].tolist()))[:10]:
            failures.append("%s: texel (%d, %d) %s, one cascade %s" % (run, x, y, px(rows, x, y), px(frames["one"], x, y)))
        if len(diffs) < (W // 4) * (H // 4) // 2:
            failures.append("%s: too few flat texels compared (%d)" % (run, len(diffs)))
for f in failures[:30]:
    print(f)
sys.exit(1 if failures else 0)
PY
