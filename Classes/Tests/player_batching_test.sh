#!/bin/sh
# The fighting floor crowded with one kind of enemy: "spawn rat 60" puts sixty rats of
# one mesh and one material on floor 1 in play. Each rat is one skinned figure, so one
# draw; skinned figures are never merged into a dynamic batch (their vertices are their
# own each frame), so with dynamic batching on in the build settings the player's frame
# figures count as many batches as draws but one, with it off as many: the one merge is
# the hero's rigid face, whose two visor bands are sub-meshes of one material. The frame is the
# one the run with it off draws (the path the floor's own frame checks against
# hand-worked colours). Both runs take the case's fixed seed, so the same rats stand in
# the same places whatever the machine's load, and the pair is run once. With "metal"
# both bundles list Metal first and both runs draw through the Metal stand-in.
#   player_batching_test.sh PLAYER WORKDIR DATABUILD ASSETS [metal]
set -u
player=$1 work=$2 databuild=$3 assets=$4 device=${5:-gles}
. "$(dirname "$0")/player_common.sh"
need_data_builder
fresh_home
. "$(dirname "$0")/checker_python.sh"
"$python" -c "import numpy" > /dev/null 2>&1 || { echo "python3 with NumPy (python3-numpy) is needed to compare the frames"; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
if [ "$device" = metal ]; then
  cp -r "$assets" "$work/assets-metal" || exit 2
  "$python" - "$work/assets-metal/ProjectSettings/GlobalGameManagers.json" <<'PY' || exit 2
import json, sys
managers = json.load(open(sys.argv[1]))
managers["BuildSettings"]["m_GraphicsAPIs"] = [16, 11]
json.dump(managers, open(sys.argv[1], "w"), indent=1)
PY
  assets="$work/assets-metal"
  export ORVAN_METAL_STAND_IN=gles
fi
build_sample_bundle
cp -r "$assets" "$work/assets-unbatched" || exit 2
"$python" - "$work/assets-unbatched/ProjectSettings/GlobalGameManagers.json" <<'PY' || exit 2
import json, sys
managers = json.load(open(sys.argv[1]))
managers["BuildSettings"]["enableDynamicBatching"] = False
json.dump(managers, open(sys.argv[1], "w"), indent=1)
PY
"$databuild" --assets "$work/assets-unbatched" --out "$work/bundle-unbatched" > "$work/databuild-unbatched.log" 2>&1 ||
  { cat "$work/databuild-unbatched.log"; echo "the data builder failed"; exit 1; }
fail=0
# run HOW BUNDLE: one run, its figures in draws_HOW, batches_HOW, triangles_HOW.
run() {
  how=$1
  mkdir -p "$work/home-$how"
  ORVAN_HOME="$work/home-$how" ORVAN_RANDOM_SEED=7 timeout 200 "$player" -bundle "$2" $screen_args -frames 230 -draw-last 10 -console "enter 1" -console "later 80 phase Fight" \
    -console "later 82 spawn rat 60" -screenshot "$work/$how.png" > "$work/out-$how" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { cat "$work/out-$how"; echo "$how: exit status $status"; return 1; }
  # 5 of the 60 places have no ground under them; those rats move on to places that have.
  grep -q "^Spawn: 60 rat on floor 1" "$work/out-$how" || { echo "$how: the rats were not spawned"; return 1; }
  # Only the frame read is drawn, with the refreshes before it: the same PNG bytes as all 230 drawn.
  grep -qF "orvan-player: -draw-last 10: 10 of the display refreshes drew" "$work/out-$how" || { echo "$how: not drawn as asked"; return 1; }
  grep -F "OpenGLES error" "$work/out-$how" && { echo "$how: a GL error"; return 1; }
  if [ "$device" = metal ]; then
    grep -qF 'Initializing Metal device caps' "$work/out-$how" || { echo "$how: the run did not draw through Metal"; return 1; }
    grep -F 'Metal rule broken' "$work/out-$how" && { echo "$how: the stand-in reported broken Metal rules"; return 1; }
  fi
  figures=$(sed -n 's/^orvan-player: last frame drew \([0-9]*\) draw calls, \([0-9]*\) batches, [0-9]* set-pass calls, \([0-9]*\) triangles$/\1 \2 \3/p' "$work/out-$how")
  [ -n "$figures" ] || { echo "$how: no frame figures"; return 1; }
  set -- $figures
  echo "$how: $1 draw calls, $2 batches, $3 triangles"
  eval "draws_$how=$1 batches_$how=$2 triangles_$how=$3"
}
run batched "$work/bundle" || exit 1
run unbatched "$work/bundle-unbatched" || exit 1
"$python" - "$here" "$work/unbatched.png" "$work/batched.png" "$device" <<'PY' || { echo "the batched frame differs from the unbatched one"; fail=1; }
import sys
sys.path.insert(0, sys.argv[1])
import pngframe
d = pngframe.rgb_differences(sys.argv[2], sys.argv[3])
beyond, worst = int((d > 1).sum()), int(d.max())
print("batched against unbatched: %d pixels beyond 1/255, largest difference %d" % (beyond, worst))
# A batch's vertices are moved on the processor, a single draw's by the shader: their
# rounding may flip a pixel on an edge, never a surface (the Metal stand-in resolves its
# anti-aliased edges apart from OpenGL ES's, a few more of them: 14 lone edge pixels).
sys.exit(0 if beyond <= (16 if sys.argv[4] == "metal" else 4) else 1)
PY
# Sixty rats and the hero at least; each rat a draw and its own batch either way. Batched, the
# knight's face (open eyes: the visor's two bands of one material, then the eyes) is the one merge.
[ "$draws_unbatched" -ge 61 ] || { echo "only $draws_unbatched draws without batching"; fail=1; }
[ "$batches_unbatched" -eq "$draws_unbatched" ] || { echo "without batching every draw is a batch"; fail=1; }
[ "$draws_batched" -eq "$draws_unbatched" ] || { echo "the draws differ: $draws_batched batched, $draws_unbatched not"; fail=1; }
[ "$batches_batched" -eq "$((draws_batched - 1))" ] ||
  { echo "$batches_batched batches for $draws_batched draws: only the face's two visor bands may merge (skinned figures merged?)"; fail=1; }
[ "$triangles_batched" -eq "$triangles_unbatched" ] || { echo "the triangles differ"; fail=1; }
exit $fail
