#!/bin/sh
# The sample scene (Assets/Scenes/Sample.scene.json: a camera clearing to a solid
# colour, a directional light, a lit cube and a quad with a checker texture
# sampled nearest) through the data builder and the real player. The written
# frame is compared with an independent reference drawn by
# Tools/reference-raster/rasterise.py from the same Assets/ files, at five pixels
# with values worked out by hand below, and the frame's draw and set-pass counts
# are checked.
#   player_lit_scene_test.sh PLAYER WORKDIR DATABUILD ASSETS RASTERISER
set -u
player=$1 work=$2 databuild=$3 assets=$4 rasteriser=$5
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
# The reference needs NumPy (Debian python3-numpy, which ./orvan installs): a
# python3 without it is looked past; none with it fails the test.
python=""
for p in python3 /usr/bin/python3; do
  if command -v "$p" > /dev/null 2>&1 && "$p" -c "import numpy" > /dev/null 2>&1; then python=$p; break; fi
done
[ -n "$python" ] || { echo "python3 with NumPy (python3-numpy) is needed for the reference image"; exit 1; }
rm -rf "$work" && mkdir -p "$work/home" || exit 2
export ORVAN_HOME="$work/home"
# The game's own first scene stays as it is: a copy of the assets whose only scene is the sample.
cp -r "$assets" "$work/assets" || exit 2
"$python" - "$work/assets/ProjectSettings/GlobalGameManagers.json" <<'PY' || exit 2
import json, sys
path = sys.argv[1]
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/Sample.scene"]
json.dump(managers, open(path, "w"), indent=1)
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; exit 1; }
timeout 100 "$player" -bundle "$work/bundle" -frames 6 -screenshot "$work/frame.png" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
grep -qF "orvan-player: last frame (1136x640) written to $work/frame.png" "$work/out" || { echo "no frame written"; exit 1; }
# Two objects of two materials, one pixel light (the main directional light, drawn
# by each object's forward-base pass): one draw and one set-pass call each, no
# forward-add draws and no sky.
grep -qF "orvan-player: last frame drew 2 draw calls, 2 batches, 2 set-pass calls," "$work/out" ||
  { echo "expected 2 draw calls, 2 batches and 2 set-pass calls in the last frame"; exit 1; }
# Hand-derived values (docs/rendering.md: albedo x (ambient 0.2 + N.L x light colour),
# gamma space, 8-bit rounding). The light (1, 0.9, 0.8) shines along its forward axis
# (-0.48, -0.8, 0.36), so L = (0.48, 0.8, -0.36):
#   clear colour (0.2, 0.4, 0.6)                         -> (51, 102, 153) at (20, 600)
#   checker texel (220, 60, 40)/255 on the quad facing -Z, N.L = 0.36:
#     (0.8627 x 0.56, 0.2353 x 0.524, 0.1569 x 0.488) x 255 = (123.2, 31.4, 19.5)  at (585, 135)
#   cube colour (0.93, 0.55, 0.3), white texture:
#     front face -Z, N.L = 0.36: x (0.56, 0.524, 0.488) = (132.8, 73.5, 37.3)       at (330, 340)
#     top face +Y,   N.L = 0.8:  x (1.0, 0.92, 0.84)    = (237.2, 129.0, 64.3)      at (330, 258)
#     side face +X,  N.L = 0.48: x (0.68, 0.632, 0.584) = (161.3, 88.6, 44.7)       at (412, 320)
"$python" "$rasteriser" --assets "$work/assets" --scene Scenes/Sample.scene.json --size 1136x640 --out "$work/reference.png" \
  --compare "$work/frame.png" --tolerance 3 --fraction 0.005 \
  --expect 20,600=51,102,153 --expect 585,135=123,31,20 \
  --expect 330,340=133,73,37 --expect 330,258=237,129,64 --expect 412,320=161,89,45 ||
  { echo "the frame differs from the reference (reference image: $work/reference.png)"; exit 1; }
exit 0
