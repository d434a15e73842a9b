#!/bin/sh
# The player on a bundle listing Metal first ([16, 11]) with the project's Metal
# stand-in enabled (ORVAN_METAL_STAND_IN=gles) selects Metal, draws through the
# recording device's worker thread and the stand-in's OpenGL ES executor, and
# writes with -screenshot the frames the OpenGL ES back end writes for the same
# bundle without the stand-in (where Metal is not found and [11] is taken):
#   - text-canvas: the boot scene's two cameras and its overlay canvas (image and
#     text); the Metal frame also passes the overlay checker's own checks
#     (texels, FreeType's glyphs, the golden crop beside them);
#   - forward-path: the lit sample scene; the Metal frame also passes the
#     independent NumPy reference and its hand-derived pixels (player_lit_scene_test.sh's);
#   - forward-single: the same scene at a quality level like the default
#     one (antiAliasing 2, so forward-path draws into 2-sample targets and
#     resolves) but with antiAliasing 0; the multisampled Metal frame differs
#     from the single-sample one at the geometry's edges about as much as the
#     OpenGL ES frame does.
# Each Metal frame is within 3/255 a channel of the OpenGL ES frame, at most 0.5 %
# of the pixels beyond; the stand-in reports no broken Metal rule over the runs.
#   player_metal_screenshot_test.sh PLAYER WORKDIR DATABUILD ASSETS RASTERISER CHECKER GOLDEN
set -u
player=$1 work=$2 databuild=$3 assets=$4 rasteriser=$5 checker=$6 golden=$7
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
. "$(dirname "$0")/checker_python.sh"
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/metal_pair.sh"
. "$(dirname "$0")/screen_size.sh"
"$python" -c "import numpy" > /dev/null 2>&1 || { echo "python3 with NumPy (python3-numpy) is needed for the reference image"; exit 1; }
font=""
for f in /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf; do
  [ -f "$f" ] && { font=$f; break; }
done
[ -n "$font" ] || { echo "Liberation Sans (fonts-liberation2) is needed for the reference glyphs"; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work" || exit 2
fail=0

# ASSETS-COPY SCENE SAMPLES: a copy of the assets listing Metal first, with SCENE its only scene
# when given and, when SAMPLES is given, one quality level: the default one with antiAliasing SAMPLES.
make_assets() {
  cp -r "$assets" "$1" || exit 2
  "$python" - "$1/ProjectSettings/GlobalGameManagers.json" "${2:-}" "${3:-}" <<'PY' || exit 2
import json, sys
path, scene, samples = sys.argv[1], sys.argv[2], sys.argv[3]
managers = json.load(open(path))
managers["BuildSettings"]["m_GraphicsAPIs"] = [16, 11]
if scene:
    managers["BuildSettings"]["scenes"] = [scene]
if samples:
    managers["QualitySettings"] = {"m_CurrentQuality": 0, "m_QualitySettings": [{
        "name": "Fantastic", "pixelLightCount": 4, "shadows": 2, "shadowResolution": 2, "shadowProjection": 1,
        "shadowCascades": 4, "shadowDistance": 150, "shadowNearPlaneOffset": 2, "shadowCascade2Split": 0.33333334,
        "shadowCascade4Split": {"x": 0.06666667, "y": 0.2, "z": 0.46666667}, "blendWeights": 4,
        "textureQuality": 0, "anisotropicTextures": 2, "antiAliasing": int(samples), "softParticles": True,
        "softVegetation": True, "realtimeReflectionProbes": True, "billboardsFaceCameraPosition": True,
        "vSyncCount": 1, "lodBias": 2.0, "maximumLODLevel": 0, "particleRaycastBudget": 4096,
        "asyncUploadTimeSlice": 2, "asyncUploadBufferSize": 4}]}
json.dump(managers, open(path, "w"), indent=1)
PY
}

# NAME ASSETS: build once, run on OpenGL ES and on Metal, compare the frames.
run_case() {
  name=$1
  mkdir -p "$work/$name"
  "$databuild" --assets "$2" --out "$work/$name/bundle" > "$work/$name/build.log" 2>&1 ||
    { cat "$work/$name/build.log"; echo "$name: the data builder failed"; exit 1; }
  draw_on_gles_and_metal "$work/$name" "${3:-6}"
  "$python" - "$here" "$work/$name/gles.png" "$work/$name/metal.png" <<'PY' || { echo "$name: the Metal frame differs from the OpenGL ES frame"; fail=1; }
import sys
sys.path.insert(0, sys.argv[1])
import pngframe
d = pngframe.rgb_differences(sys.argv[2], sys.argv[3])
h, w = d.shape
beyond, worst = int((d > 3).sum()), int(d.max())
print("Metal against OpenGL ES: %d of %d pixels beyond 3/255, largest difference %d" % (beyond, w * h, worst))
sys.exit(0 if beyond <= 0.005 * w * h else 1)
PY
}

make_assets "$work/assets-text"
make_assets "$work/assets-sample" "Assets/Scenes/Sample.scene"
# The overlay canvas is a check, drawn only when asked.
pair_start_line="debug overlay"
run_case text-canvas "$work/assets-text" past-start-up
pair_start_line=""
run_case forward-path "$work/assets-sample"
make_assets "$work/assets-single" "Assets/Scenes/Sample.scene" 0
run_case forward-single "$work/assets-single"

# The Metal frames pass the checks the OpenGL ES frames have beside their goldens.
out="$work/text-canvas/metal.out"
line=$(sed -n 's/.*OverlayBanner: line top \(-\{0,1\}[0-9]*\), pens \(.*\)$/\1|\2/p' "$out" | head -n 1)
if [ -z "$line" ]; then
  echo "text-canvas: the sample did not report its layout"; fail=1
else
  top=${line%%|*} pens=${line#*|}
  red=220,60,40 cream=240,235,200 expects=""
  for r in 0 1 2 3; do
    for c in 0 1 2 3; do
      if [ $(( (r + c) % 2 )) -eq 0 ]; then colour=$red; else colour=$cream; fi
      expects="$expects --expect $((48 + 16 * c)),$((178 + 16 * r))=$colour"
    done
  done
  # shellcheck disable=SC2086
  "$checker" --frame "$work/text-canvas/metal.png" $expects --expect 39,200=204,51,102 \
    --font "$font" --size 22 --text "Orvan canvas: 41 glyphs" --line-top "$top" --pens "$pens" --background 204,51,102 \
    --tolerance 4 --fraction 0.01 --reference "$work/text-canvas/text-reference.png" \
    --golden "$golden" --golden-at 32,84 --golden-tolerance 2 ||
    { echo "text-canvas: the Metal frame fails the overlay checks"; fail=1; }
fi
"$python" "$rasteriser" --assets "$work/assets-sample" --scene Scenes/Sample.scene.json --size "${screen_w}x${screen_h}" --out "$work/forward-path/reference.png" \
  --compare "$work/forward-path/metal.png" --tolerance 3 --fraction 0.005 \
  --expect 20,100=51,102,153 --expect 115,515=255,155,85 --expect 335,409=111,34,26 --expect 433,458=60,62,57 ||
  { echo "forward-path: the Metal frame differs from the reference"; fail=1; }
# Multisampling shows at the edges only, on both back ends alike.
"$python" - "$here" "$work/forward-single" "$work/forward-path" <<'PY' || { echo "forward-path: the frames do not show multisampled edges"; fail=1; }
import sys
sys.path.insert(0, sys.argv[1])
import pngframe
def changed(a, b):
    d = pngframe.rgb_differences(a, b)
    return int((d > 3).sum()), d.size
single, multi = sys.argv[2], sys.argv[3]
metal, total = changed(single + "/metal.png", multi + "/metal.png")
gles, _ = changed(single + "/gles.png", multi + "/gles.png")
print("antiAliasing 2 against 0: Metal %d, OpenGL ES %d of %d pixels beyond 3/255" % (metal, gles, total))
ok = gles >= 200 and metal >= gles // 2 and metal <= gles * 2 and metal <= 0.05 * total
sys.exit(0 if ok else 1)
PY
exit $fail
