#!/bin/sh
# The shadow scene (Assets/Scenes/Shadows.scene.json: a floor, a cube, a directional
# light with hard shadows) through Metal: a bundle listing Metal first ([16, 11]) with
# the project's Metal stand-in enabled (ORVAN_METAL_STAND_IN=gles) draws it through the
# recording device's worker and the stand-in's OpenGL ES executor, and the OpenGL ES back
# end draws the same bundle without the stand-in. Each RUN given is compared:
#   - shadowed: the forward path, the casters into the light's depth map, the objects
#     into the camera's depth texture, the screen-space mask, the lit base passes;
#   - deferred: the camera on the legacy deferred path (normals, a light buffer, the
#     objects again, the copy to the screen);
#   - deferred-hdr: the same on a half-float light buffer (the HDR light shaders);
#   - spot, point: the local-shadow test's shadowed spot light (its own depth map) and
#     point light (its distance cube), each sampled by the forward-add pass;
#   - spot-deferred, point-deferred: those lights on the deferred path, so the light
#     pass samples the spot's depth map and the point's distance cube.
# Each Metal frame is within 3/255 a channel of the OpenGL ES frame, at most 0.5 % of the
# pixels beyond, draws as many calls, and the stand-in reports no broken Metal rule nor a
# pipeline it cannot build. The OpenGL ES frames have their own hand-derived checks
# (player_shadow_scene_test.sh, player_deferred_scene_test.sh, player_local_shadow_test.sh).
#   player_metal_shadow_test.sh PLAYER WORKDIR DATABUILD ASSETS [RUNS]
set -u
player=$1 work=$2 databuild=$3 assets=$4
runs=${5:-shadowed deferred deferred-hdr spot point spot-deferred point-deferred}
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
. "$here/checker_python.sh"
. "$here/scene_bundle.sh"
. "$here/screen_size.sh"
"$python" -c "import numpy" > /dev/null 2>&1 || { echo "python3 with NumPy (python3-numpy) is needed for the frame checks"; exit 1; }
rm -rf "$work" && mkdir -p "$work" || exit 2
fail=0
# Every run is a scene of its own (Shadows_RUN) in one bundle.
cp -r "$assets" "$work/assets" || exit 2
"$python" - "$work/assets/ProjectSettings/GlobalGameManagers.json" $runs <<'PY' || exit 2
import json, sys
path, runs = sys.argv[1], sys.argv[2:]
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/Shadows_%s.scene" % r for r in runs]
managers["BuildSettings"]["m_GraphicsAPIs"] = [16, 11]
json.dump(managers, open(path, "w"), indent=1)
PY
for run in $runs; do
  "$python" - "$here" "$work/assets" "$run" <<'PY' || exit 2
import json, sys
sys.path.insert(0, sys.argv[1])
import localshadowscene
root, run = sys.argv[2], sys.argv[3]
scene = json.load(open(root + "/Scenes/Shadows.scene.json"))
light = run.split("-")[0]
if light in ("spot", "point"):
    # The local-shadow test's lights (its hand-derived checks are on the OpenGL ES frames).
    localshadowscene.apply(scene, light, run.endswith("-deferred"), True)
elif run.startswith("deferred"):
    for o in scene["gameObjects"]:
        for c in o["components"]:
            if c["class"] == "Camera":
                c["m_RenderingPath"] = 2
                c["m_HDR"] = run == "deferred-hdr"
json.dump(scene, open(root + "/Scenes/Shadows_%s.scene.json" % run, "w"), indent=1)
PY
done
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 ||
  { cat "$work/build.log"; echo "the data builder failed"; exit 1; }
# Each device draws every run in one start (-scene-list), four frames a scene; the output is split
# by scene, and each scene is held to what a start of its own would be.
count=$(echo $runs | wc -w)
for how in gles metal; do
  : > "$work/$how.list"
  parts=""
  for run in $runs; do
    mkdir -p "$work/$run" || exit 2
    echo "Assets/Scenes/Shadows_$run.scene $work/$run/$how.png" >> "$work/$how.list"
    parts="$parts $work/$run/$how.out"
  done
  out="$work/$how.out"
  rm -rf "$work/home-$how" && mkdir -p "$work/home-$how"
  if [ "$how" = metal ]; then
    # -force-gfx-mt: the recording device's worker even on one processor, which keeps it on the main thread.
    ORVAN_HOME="$work/home-$how" ORVAN_METAL_STAND_IN=gles timeout $((150 + 20 * count)) "$player" -force-gfx-mt -bundle "$work/bundle" -scene-list "$work/$how.list" ${screen_args:-} -frames 4 > "$out" 2>&1
  else
    ORVAN_HOME="$work/home-$how" timeout $((100 + 20 * count)) "$player" -bundle "$work/bundle" -scene-list "$work/$how.list" ${screen_args:-} -frames 4 > "$out" 2>&1
  fi
  status=$?
  cat "$out"
  [ "$status" -eq 0 ] || { echo "$how: exit status $status, expected 0"; fail=1; }
  split_scene_series "$out" $parts
done
grep -qF 'Initializing Metal device caps' "$work/metal.out" || { echo "the stand-in's run did not select Metal"; fail=1; }
grep -qF 'GfxDevice: Metal behind the recording device, its worker "OrvanGfxDeviceWorker"' "$work/metal.out" ||
  { echo "Metal did not draw through the recording device's worker"; fail=1; }
grep -qF 'Initializing Metal device caps' "$work/gles.out" && { echo "the run without the stand-in selected Metal"; fail=1; }
index=0
for run in $runs; do
  index=$((index + 1))
  g="$work/$run/gles.out" m="$work/$run/metal.out"
  for how in gles metal; do
    grep -qE "scene $index of $count \"level[0-9]+\" loaded \(Assets/Scenes/Shadows_$run.scene\)" "$work/$run/$how.out" 2>/dev/null ||
      { echo "$run/$how: Assets/Scenes/Shadows_$run.scene was not the scene loaded"; fail=1; }
    grep -qF "orvan-player: last frame (${SCREEN_W:-1136}x${SCREEN_H:-640}) written to $work/$run/$how.png" "$work/$run/$how.out" 2>/dev/null ||
      { echo "$run/$how: no frame written"; fail=1; }
  done
  grep -F 'Metal rule broken' "$m" && { echo "$run: the stand-in reported broken Metal rules"; fail=1; }
  grep -F 'does not build for OpenGL ES' "$m" && { echo "$run: a Metal pipeline did not build on the stand-in"; fail=1; }
  # The same passes: the OpenGL ES run's draw count, plus at most one drawn clear (a camera's
  # clear that lands in a pass already open is drawn as a quad on Metal).
  gd=$(sed -n 's/^orvan-player: last frame drew \([0-9]*\) draw calls.*/\1/p' "$g")
  md=$(sed -n 's/^orvan-player: last frame drew \([0-9]*\) draw calls.*/\1/p' "$m")
  echo "$run: $gd draw calls on OpenGL ES, $md on Metal"
  { [ -n "$gd" ] && [ -n "$md" ] && [ "$md" -ge "$gd" ] && [ "$md" -le $((gd + 1)) ]; } ||
    { echo "$run: the draw counts differ beyond a drawn clear"; fail=1; }
  "$python" - "$here" "$work/$run/gles.png" "$work/$run/metal.png" <<'PY' || { echo "$run: the Metal frame differs from the OpenGL ES frame"; fail=1; }
import sys
sys.path.insert(0, sys.argv[1])
import pngframe
d = pngframe.rgb_differences(sys.argv[2], sys.argv[3])
h, w = d.shape
beyond, worst = int((d > 3).sum()), int(d.max())
print("Metal against OpenGL ES: %d of %d pixels beyond 3/255, largest difference %d" % (beyond, w * h, worst))
sys.exit(0 if beyond <= 0.005 * w * h else 1)
PY
done
# The frames are not flat: the shadow is there (the darkest floor texel well below the lit floor).
for run in $runs; do
  "$python" - "$here" "$work/$run/metal.png" "$run" <<'PY' || { echo "$run: no shadow in the Metal frame"; fail=1; }
import sys
sys.path.insert(0, sys.argv[1])
import pngframe
rows = pngframe.read_array(sys.argv[2])
h, w = rows.shape[:2]
# The red channel of every fourth texel in every fourth row of the lower half.
values = sorted(rows[h // 2:h:4, 0:w:4, 0].ravel().tolist())
low, high = values[len(values) // 20], values[-len(values) // 20]
print("%s: floor-half red channel 5th/95th percentile %d/%d" % (sys.argv[3], low, high))
sys.exit(0 if high - low > 20 else 1)
PY
done
exit $fail
