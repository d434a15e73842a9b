#!/bin/sh
# The shadow scene (Assets/Scenes/Shadows.scene.json) with its cube replaced by a LOD
# group of two cubes (Classes/Tests/lodscene.py), through the data builder and the real
# player. The group's levels switch by their screen-relative heights: with level 0
# chosen the frame equals, within 1/255, the scene holding only level 0's cube, without
# any group, shadows included, so the hidden level neither draws nor casts; the same for
# level 1. With a cross-fade band round the camera's distance both levels draw the
# renderer's share of the fade (Unlit/CrossFadeColor: white times the share), worked out
# by hand from the scene's numbers, on each cube's top and front faces.
#   player_lod_scene_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
here=$(dirname "$0")
. "$here/screen_size.sh"
# Every frame drawn: a group's level is chosen as its renderers are drawn.
scene_draw_last=
. "$here/scene_bundle.sh"
rm -rf "$work" && mkdir -p "$work" || exit 2
# Every run is a scene of its own (Shadows_RUN) in one bundle; each run starts at its scene.
runs="level0 level1 fade near far"
cp -r "$assets" "$work/assets" || exit 2
"$python" - "$here" "$work/assets" $runs <<'PY' || exit 2
import json, sys
sys.path.insert(0, sys.argv[1])
import lodscene
root, runs = sys.argv[2], sys.argv[3:]
managers_path = root + "/ProjectSettings/GlobalGameManagers.json"
managers = json.load(open(managers_path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/Shadows_%s.scene" % r for r in runs]
json.dump(managers, open(managers_path, "w"), indent=1)
json.dump({"shader": "Unlit/CrossFadeColor", "properties": {"_Color": [1, 1, 1, 1]}},
          open(root + "/" + lodscene.CROSS_FADE_MATERIAL[len("Assets/"):], "w"), indent=1)
for run in runs:
    scene = json.load(open(root + "/Scenes/Shadows.scene.json"))
    lodscene.apply(scene, run, run if run in ("near", "far") else "group")
    json.dump(scene, open(root + "/Scenes/Shadows_%s.scene.json" % run, "w"), indent=1)
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; exit 1; }
index=0
for run in $runs; do
  mkdir -p "$work/$run/home"
  draw_bundle_scene_run "$run" "$work/bundle" "Assets/Scenes/Shadows_$run.scene" "level$index"
  index=$((index + 1))
done

"$python" - "$here" "$work" "$assets" <<'PY' || exit 1
import json, sys
sys.path.insert(0, sys.argv[1])
import lodscene, pngframe, shadowscene
work, assets = sys.argv[2:4]
W, H = pngframe.screen()
frames = {run: pngframe.read_array("%s/%s/frame.png" % (work, run), (W, H))[:, :, :3].astype(int)
          for run in ("level0", "level1", "fade", "near", "far")}
failures = []
# The chosen level draws and casts as a lone cube would; the other level leaves no trace.
for run, reference in (("level0", "near"), ("level1", "far")):
    diff = abs(frames[run] - frames[reference]).max(axis=2)
    if diff.max() > 1:
        ys, xs = (diff > 1).nonzero()
        failures.append("%s: %d pixels differ from the lone %s cube by more than 1/255 (largest %d, first at %d,%d)"
                        % (run, len(xs), reference, diff.max(), xs[0], ys[0]))
changed = (abs(frames["near"] - frames["far"]).max(axis=2) > 8).sum()
if changed < 2000:
    failures.append("the two lone cubes' frames differ in only %d pixels" % changed)

scene = json.load(open(assets + "/Scenes/Shadows.scene.json"))
_, to_pixel = shadowscene.camera(scene, W, H)
near_share, far_share = lodscene.shares(scene)
for at, share, what in ((lodscene.NEAR_AT, near_share, "level 0"), (lodscene.FAR_AT, far_share, "level 1")):
    expected = round(255 * share)
    for face, point in (("top", (at[0], at[1] + 0.5, at[2])), ("front", (at[0], at[1], at[2] - 0.5))):
        x, y = (int(v) for v in to_pixel(point))
        got = [int(v) for v in frames["fade"][y, x]]
        if any(abs(v - expected) > 2 for v in got):
            failures.append("fade: %s's %s face at %d,%d is %s, expected %d (share %.4f)" % (what, face, x, y, got, expected, share))
        else:
            print("fade: %s's %s face at %d,%d is %s, its share %.4f of white" % (what, face, x, y, got, share))
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("the LOD group's levels draw and cast as chosen, and cross-fade by their shares")
PY
