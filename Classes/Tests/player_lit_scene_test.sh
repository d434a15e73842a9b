#!/bin/sh
# The sample scene (Assets/Scenes/Sample.scene.json: a camera clearing to a solid
# colour, a directional light, two important point lights, trilight ambient and
# linear fog from its render settings, a lit cube and a quad with a checker
# texture sampled nearest, the quad carrying a lightmap index past the scene's
# empty lightmap list, an orthographic projector multiplying a blob onto the
# quad) through the data builder and the real player. The written
# frame is compared with an independent reference drawn by
# Tools/reference-raster/rasterise.py from the same Assets/ files, at pixels with
# values worked out by hand below, and the frame's draw and set-pass counts are
# checked. The camera's 100-degree vertical field of view holds the cube and the quad
# across the portrait 640 x 1136 screen; the view depths, and so every colour below, are
# those of the camera's place alone.
#   player_lit_scene_test.sh PLAYER WORKDIR DATABUILD ASSETS RASTERISER
set -u
player=$1 work=$2 databuild=$3 assets=$4 rasteriser=$5
. "$(dirname "$0")/player_common.sh"
need_data_builder
# The reference needs NumPy (Debian python3-numpy, which ./orvan installs): a
# python3 without it is looked past; none with it fails the test.
python=""
for p in python3 /usr/bin/python3; do
  if command -v "$p" > /dev/null 2>&1 && "$p" -c "import numpy" > /dev/null 2>&1; then python=$p; break; fi
done
[ -n "$python" ] || { echo "python3 with NumPy (python3-numpy) is needed for the reference image"; exit 1; }
fresh_home
. "$(dirname "$0")/screen_size.sh"
# The game's own first scene stays as it is: a copy of the assets whose only scene is the sample.
cp -r "$assets" "$work/assets" || exit 2
"$python" - "$work/assets/ProjectSettings/GlobalGameManagers.json" <<'PY' || exit 2
import json, sys
path = sys.argv[1]
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/Sample.scene"]
json.dump(managers, open(path, "w"), indent=1)
PY
shared_scene_bundle "$assets" Assets/Scenes/Sample.scene "$work/bundle" ||
  "$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; exit 1; }
timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 6 -screenshot "$work/frame.png" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
grep -qF "$(frame_line "$work/frame.png")" "$work/out" || { echo "no frame written"; exit 1; }
# Two objects of two materials, each drawn by its forward-base pass (the main
# directional light) and one forward-add pass per point light reaching it (both
# reach both): six draws and six set-pass calls, no sky. The projector's frustum
# holds only the quad, drawn once more by the projector's node, whose pass is set
# by the loop for the node's material and again by the node for its receiver:
# seven draws, eight set-pass calls.
grep -qF "orvan-player: last frame drew 7 draw calls, 7 batches, 8 set-pass calls," "$work/out" ||
  { echo "expected 7 draw calls, 7 batches and 8 set-pass calls in the last frame"; exit 1; }
# Hand-derived values (docs/rendering.md), gamma space, 8-bit rounding, at pixel centres of the
# 640 x 1136 frame (rows from the top), each surface point where that pixel's ray meets it:
#   ambient(N) = equator + Y(N, +Y)(sky - equator) + Y(N, -Y)(ground - equator), the colours linear:
#     sky (0.6, 0.65, 0.7) -> (0.31855, 0.38006, 0.44799), equator 0.35 -> 0.10048,
#     ground (0.2, 0.16, 0.12) -> (0.03310, 0.02198, 0.01341);
#     Y(+Y, +Y) = 1, Y(+Y, -Y) = 0.058822, Y(-Z, +-Y) = 0.088235.
#   fog f = (18 - depth) / (18 - 4); colour = mix((0.2, 0.4, 0.6), base, f), then each point light adds
#     albedo x N.L x atten(d^2/r^2) x colour x intensity x f, atten(q) = 1/(25q + 1), times (q - 0.64)/-0.36 + 1 above 0.64.
#   Sun (1, 0.9, 0.8) along (-0.48, -0.8, 0.36): N.L = 0.8 on top faces, 0.36 on faces towards -Z.
#   clear colour (0.2, 0.4, 0.6)                                     -> (51, 102, 153) at (20, 100)
#   cube top (0.93, 0.55, 0.3) at (-1.2610, 1, -0.0672), depth 4.3372, f = 0.97591:
#     ambient (0.31448, 0.37661, 0.44220); base (1.03656, 0.60249, 0.32486);
#     fogged (1, 0.59761, 0.33149); warm lamp q = 0.2701, atten 0.12900, N.L 0.23091:
#     + (0.03244, 0.01151, 0.00314)                                  -> (255, 155, 85) at (115, 515)
#   quad red texel (220, 60, 40)/255 at (0.7491, 1.8442, 0.6), depth 4.5852, f = 0.95820:
#     ambient (0.11378, 0.11822, 0.12346); fogged (0.40002, 0.11642, 0.08692);
#     warm lamp q = 0.9018 (fading), atten 0.011589, N.L 0.75820; cool lamp (0.6, 1.2, 2)
#     q = 0.5007, atten 0.073976, N.L 0.70660                         -> (111, 34, 26) at (335, 409)
#   blob: the projector at (1.75, 1.35, -0.4) looks along +Z, orthographic size 0.35, so
#     uv = 0.5 + 0.5 (x - 1.75, y - 1.35) / 0.35; its 8 x 8 texture (Blob.png, bilinear,
#     clamped) is grey 128 within three texels of the middle, white outside, and the
#     target's stored bytes are multiplied by texel x _Color (1) (Blend DstColor Zero).
#   quad cream texel (240, 235, 200)/255 at (1.7392, 1.3744, 0.6), depth 4.7837, f = 0.94402:
#     ambient (0.11378, 0.11822, 0.12346), sun N.L 0.36: base (0.44591, 0.40754, 0.32271);
#     fogged (0.43214, 0.40712, 0.33824); warm lamp q = 1.4712, none; cool lamp
#     q = 0.40258, atten 0.090379, N.L 0.78803: + (0.03797, 0.07435, 0.10547)
#     -> stored (120, 123, 113); blob uv (0.4846, 0.5348), texels 3-4 by 3-4 all 128:
#     x 128/255 = (60.24, 61.74, 56.72)                              -> (60, 62, 57) at (433, 458)
# The quad draws although its lightmap index points past the list.
"$python" "$rasteriser" --assets "$work/assets" --scene Scenes/Sample.scene.json --size "${screen_w}x${screen_h}" --out "$work/reference.png" \
  --compare "$work/frame.png" --tolerance 3 --fraction 0.005 \
  --expect 20,100=51,102,153 --expect 115,515=255,155,85 --expect 335,409=111,34,26 \
  --expect 433,458=60,62,57 ||
  { echo "the frame differs from the reference (reference image: $work/reference.png)"; exit 1; }
exit 0
