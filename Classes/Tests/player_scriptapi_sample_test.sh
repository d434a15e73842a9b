#!/bin/sh
# The rendering script API through the data builder and the real player:
# Game.ScriptApiSample (Assets/Scenes/ScriptApiSample.scene.json) builds at start
# a cube mesh channel by channel, drawn by a mesh renderer with an unlit
# material of its own colour; a 2 x 2 texture written with SetPixels and Apply,
# shown nearest-sampled on an overlay canvas; and a label whose top left is the
# cube's centre as Camera.WorldToScreenPoint gives it. The frame is checked
# without the engine:
#   - the projected point against the pinhole projection worked out here from
#     the scene file's camera and the sample's cube centre;
#   - the four texels and the cube's and the background's colours at pixels
#     worked out by hand below, exactly (orvan-overlaycheck --expect);
#   - the label against glyphs FreeType rasterises in orvan-overlaycheck, at the
#     pens the sample logged, which must start at the projected point.
#   player_scriptapi_sample_test.sh PLAYER WORKDIR DATABUILD ASSETS CHECKER
set -u
player=$1 work=$2 databuild=$3 assets=$4 checker=$5
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the projection"; exit 77; }
font=""
for f in /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf; do
  [ -f "$f" ] && { font=$f; break; }
done
[ -n "$font" ] || { echo "Liberation Sans (fonts-liberation2) is needed for the reference glyphs"; exit 1; }
fresh_home
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/ScriptApiSample.scene
timeout 100 "$player" -bundle "$work/bundle" -frames 6 -screenshot "$work/frame.png" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
grep -qF "orvan-player: last frame (1136x640) written to $work/frame.png" "$work/out" || { echo "no frame written"; exit 1; }
if grep -q "ScriptApiSample: no" "$work/out"; then echo "the sample could not build its objects"; exit 1; fi
report=$(sed -n 's/.*ScriptApiSample: cube at \(.*\)$/\1/p' "$work/out" | head -n 1)
[ -n "$report" ] || { echo "the sample did not report its layout"; exit 1; }
# "X Y, line top T, pens P0 P1 ..."
point=${report%%, line top*} rest=${report#*, line top }
top=${rest%%, pens*} pens=${rest#*, pens }
# The camera sits at the origin looking along +z with a 60-degree vertical field
# of view on the 1136 x 640 screen; the cube's centre is (0.5, 0.25, 4):
# x = 568 + 568 * (0.5 / 4) / (tan 30 * 1136 / 640), y = 320 + 320 * (0.25 / 4) / tan 30,
# that is (637.28, 354.64) from the bottom left.
"$python" - "$work/assets/Scenes/ScriptApiSample.scene.json" "$point" "$top" "$pens" <<'PY' || exit 1
import json, math, sys
scene = json.load(open(sys.argv[1]))
camera = next(c for o in scene["gameObjects"] for c in o["components"] if c["class"] == "Camera")
sample = next(c for o in scene["gameObjects"] for c in o["components"] if c.get("script") == "Game.ScriptApiSample")
cx, cy, cz = sample["cubeCentre"]
t = math.tan(math.radians(camera["field of view"]) / 2)
w, h = 1136, 640
x = w / 2 + (w / 2) * (cx / cz) / (t * w / h)
y = h / 2 + (h / 2) * (cy / cz) / t
got = [float(v) for v in sys.argv[2].split()]
if abs(got[0] - x) > 0.01 or abs(got[1] - y) > 0.01:
    sys.exit("WorldToScreenPoint gave %s, the projection gives %.3f %.3f" % (sys.argv[2], x, y))
pen0 = int(sys.argv[4].split()[0])
if pen0 != round(x):
    sys.exit("the label starts at column %d, not at the projected %d" % (pen0, round(x)))
print("projected centre %.3f %.3f matches" % (x, y))
PY
# The texels: the image's bottom-left corner is (40, 40) from the bottom left and
# it is 64 pixels square, so it covers columns 40..103 and, counted from the top
# of the 640-row frame, rows 536..599. The bottom texel row (red, green) is rows
# 568..599, the top one (blue, yellow) rows 536..567; columns 40..71 and 72..103.
# Centres and pixels one in from each cell's corners:
red=255,0,0 green=0,255,0 blue=0,0,255 yellow=255,255,0
expects="--expect 56,584=$red --expect 41,598=$red --expect 70,569=$red"
expects="$expects --expect 88,584=$green --expect 73,598=$green --expect 102,569=$green"
expects="$expects --expect 56,552=$blue --expect 41,537=$blue --expect 70,566=$blue"
expects="$expects --expect 88,552=$yellow --expect 73,537=$yellow --expect 102,566=$yellow"
# Around the image and away from the cube: the clear colour (0.2, 0.4, 0.6) = (51, 102, 153).
expects="$expects --expect 39,570=51,102,153 --expect 104,570=51,102,153 --expect 70,535=51,102,153 --expect 70,600=51,102,153"
# The cube's front face (z = 3, x -0.5..1.5, y -0.75..1.25) spans columns
# 568 + 568 * (x / 3) / (tan 30 * 1.775): 475.6..845.1, and rows from the top
# 320 - 320 * (y / 3) / tan 30: 89.1..458.6; unlit (0.2, 0.8, 0.4) = (51, 204, 102).
expects="$expects --expect 480,95=51,204,102 --expect 840,95=51,204,102 --expect 480,452=51,204,102 --expect 840,452=51,204,102"
expects="$expects --expect 470,200=51,102,153 --expect 850,200=51,102,153 --expect 600,84=51,102,153 --expect 600,464=51,102,153"
# shellcheck disable=SC2086
"$checker" --frame "$work/frame.png" $expects \
  --font "$font" --size 24 --text "Cube" --line-top "$top" --pens "$pens" --background 51,204,102 \
  --tolerance 4 --fraction 0.01 --reference "$work/text-reference.png" ||
  { echo "the frame differs (frame: $work/frame.png, reference text: $work/text-reference.png)"; exit 1; }
exit 0
