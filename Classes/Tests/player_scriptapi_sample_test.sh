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
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/ScriptApiSample.scene
timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 6 -screenshot "$work/frame.png" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
grep -qF "$(frame_line "$work/frame.png")" "$work/out" || { echo "no frame written"; exit 1; }
if grep -q "ScriptApiSample: no" "$work/out"; then echo "the sample could not build its objects"; exit 1; fi
report=$(sed -n 's/.*ScriptApiSample: cube at \(.*\)$/\1/p' "$work/out" | head -n 1)
[ -n "$report" ] || { echo "the sample did not report its layout"; exit 1; }
# "X Y, line top T, pens P0 P1 ..."
point=${report%%, line top*} rest=${report#*, line top }
top=${rest%%, pens*} pens=${rest#*, pens }
# The camera sits at the origin looking along +z with a 60-degree vertical field
# of view on the W x H screen; the cube's centre is (0.5, 0.25, 4):
# x = W/2 + W/2 * (0.5 / 4) / (tan 30 * W / H), y = H/2 + H/2 * (0.25 / 4) / tan 30,
# on the portrait 640 x 1136 screen (442.97, 629.49) from the bottom left.
"$python" - "$work/assets/Scenes/ScriptApiSample.scene.json" "$point" "$top" "$pens" <<'PY' || exit 1
import json, math, os, sys
scene = json.load(open(sys.argv[1]))
camera = next(c for o in scene["gameObjects"] for c in o["components"] if c["class"] == "Camera")
sample = next(c for o in scene["gameObjects"] for c in o["components"] if c.get("script") == "Game.ScriptApiSample")
cx, cy, cz = sample["cubeCentre"]
t = math.tan(math.radians(camera["field of view"]) / 2)
w, h = int(os.environ["screen_w"]), int(os.environ["screen_h"])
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
# of the H-row frame, rows H-104..H-41 (1032..1095 on 640 x 1136). The bottom texel row
# (red, green) is its lower 32 rows, the top one (blue, yellow) its upper 32; columns
# 40..71 and 72..103. Centres and pixels one in from each cell's corners:
t=$((screen_h - 104))
red=255,0,0 green=0,255,0 blue=0,0,255 yellow=255,255,0
expects="--expect 56,$((t + 48))=$red --expect 41,$((t + 62))=$red --expect 70,$((t + 33))=$red"
expects="$expects --expect 88,$((t + 48))=$green --expect 73,$((t + 62))=$green --expect 102,$((t + 33))=$green"
expects="$expects --expect 56,$((t + 16))=$blue --expect 41,$((t + 1))=$blue --expect 70,$((t + 30))=$blue"
expects="$expects --expect 88,$((t + 16))=$yellow --expect 73,$((t + 1))=$yellow --expect 102,$((t + 30))=$yellow"
# Around the image and away from the cube: the clear colour (0.2, 0.4, 0.6) = (51, 102, 153).
expects="$expects --expect 39,$((t + 34))=51,102,153 --expect 104,$((t + 34))=51,102,153 --expect 70,$((t - 1))=51,102,153 --expect 70,$((t + 64))=51,102,153"
# The cube's front face (z = 3, x -0.5..1.5, y -0.75..1.25) spans columns
# W/2 + W/2 * (x / 3) / (tan 30 * W / H) and rows from the top H/2 - H/2 * (y / 3) / tan 30;
# on 640 x 1136 columns 156.0..811.9 (the screen's right edge cuts it at 640) and rows
# 158.1..813.9; unlit (0.2, 0.8, 0.4) = (51, 204, 102). Inside its corners, and the clear
# colour left of, above and below it:
expects="$expects --expect 160,165=51,204,102 --expect 635,165=51,204,102 --expect 160,806=51,204,102 --expect 635,806=51,204,102"
expects="$expects --expect 151,300=51,102,153 --expect 400,153=51,102,153 --expect 400,819=51,102,153"
# shellcheck disable=SC2086
"$checker" --frame "$work/frame.png" $expects \
  --font "$font" --size 24 --text "Cube" --line-top "$top" --pens "$pens" --background 51,204,102 \
  --tolerance 4 --fraction 0.01 --reference "$work/text-reference.png" ||
  { echo "the frame differs (frame: $work/frame.png, reference text: $work/text-reference.png)"; exit 1; }
exit 0
