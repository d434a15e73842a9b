#!/bin/sh
# Halos and projectors through the data builder and the real player, each in a
# scene that is the only one of a copy of the assets; chosen pixels of the frame
# are checked against colours worked out by hand below.
#   halo:      one camera clearing to black, one point light with its halo on
#              straight ahead; the halo is the frame's one draw.
#   halo-settings: the halo scene whose render settings give halo strength 1.
#   projector: a camera looking down at an unlit floor, an orthographic projector
#              above it multiplying a blob texture onto it.
#   player_halo_projector_test.sh MODE PLAYER WORKDIR DATABUILD ASSETS
set -u
# The frames are read by pngframe.py beside this script.
mode=$1 player=$2 work=$3 databuild=$4 assets=$5
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed to read the frame"; exit 77; }
fresh_home
cp -r "$assets" "$work/assets" || exit 2
case "$mode" in
halo|halo-settings)
  scene=Halo
  settings=""
  [ "$mode" = halo-settings ] && settings='"RenderSettings": { "m_HaloStrength": 1 },'
cat > "$work/assets/Scenes/Halo.scene.json" <<JSON
{
  $settings
  "gameObjects": [
    { "m_Name": "Camera", "tag": "MainCamera",
      "components": [ { "class": "Transform" },
                      { "class": "Camera", "m_ClearFlags": 2, "m_BackGroundColor": { "r": 0, "g": 0, "b": 0, "a": 1 },
                        "field of view": 60, "near clip plane": 0.3, "far clip plane": 100 } ] },
    { "m_Name": "Lamp",
      "components": [ { "class": "Transform", "m_LocalPosition": [0, 0, 10] },
                      { "class": "Light", "m_Type": 2, "m_Color": { "r": 1, "g": 0.5, "b": 0.25, "a": 1 }, "m_Intensity": 1,
                        "m_Range": 4, "m_DrawHalo": true } ] }
  ]
}
JSON
;;
projector)
  scene=Projected
cat > "$work/assets/Scenes/Projected.scene.json" <<'JSON'
{
  "gameObjects": [
    { "m_Name": "Camera", "tag": "MainCamera",
      "components": [ { "class": "Transform", "m_LocalPosition": [0, 5, 0], "m_LocalRotation": [0.70710678, 0, 0, 0.70710678] },
                      { "class": "Camera", "m_ClearFlags": 2, "m_BackGroundColor": { "r": 0, "g": 0, "b": 0, "a": 1 },
                        "field of view": 60, "near clip plane": 0.3, "far clip plane": 100 } ] },
    { "m_Name": "Floor",
      "components": [ { "class": "Transform", "m_LocalRotation": [0.70710678, 0, 0, 0.70710678], "m_LocalScale": [10, 10, 1] },
                      { "class": "MeshFilter", "m_Mesh": "Assets/Resources/Meshes/Quad.mesh" },
                      { "class": "MeshRenderer", "m_Materials": ["Assets/Resources/Materials/TestFloor.material"] } ] },
    { "m_Name": "Blob",
      "components": [ { "class": "Transform", "m_LocalPosition": [0, 3, 0], "m_LocalRotation": [0.70710678, 0, 0, 0.70710678] },
                      { "class": "Projector", "m_NearClipPlane": 0.1, "m_FarClipPlane": 10, "m_Orthographic": true,
                        "m_OrthographicSize": 1, "m_AspectRatio": 1,
                        "m_Material": "Assets/Resources/Materials/TestBlob.material" } ] }
  ]
}
JSON
cat > "$work/assets/Resources/Materials/TestFloor.material" <<'JSON'
{ "shader": "Unlit/Color", "properties": { "_Color": [0.8, 0.6, 0.4, 1] } }
JSON
cat > "$work/assets/Resources/Materials/TestBlob.material" <<'JSON'
{ "shader": "Projector/Multiply", "properties": { "_Color": [1, 1, 1, 1], "_ShadowTex": "Assets/Resources/Textures/TestBlob.png" } }
JSON
echo '{ "filterMode": "nearest", "wrapMode": "clamp" }' > "$work/assets/Resources/Textures/TestBlob.png.json"
# An 8 x 8 blob: grey 128 within three texels of the middle, white outside.
python3 - "$work/assets/Resources/Textures/TestBlob.png" <<'PY' || exit 2
import struct, sys, zlib
rows = b""
for y in range(8):
    rows += b"\0" + bytes(128 if (x - 3.5) ** 2 + (y - 3.5) ** 2 <= 9 else 255 for x in range(8) for _ in range(3))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 2, 0, 0, 0)) +
                              chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
PY
;;
*) echo "unknown mode $mode"; exit 2;;
esac
python3 - "$work/assets/ProjectSettings/GlobalGameManagers.json" "$scene" <<'PY' || exit 2
import json, sys
path = sys.argv[1]
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/%s.scene" % sys.argv[2]]
json.dump(managers, open(path, "w"), indent=1)
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; exit 1; }
timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 6 -screenshot "$work/frame.png" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
grep -qF "$(frame_line "$work/frame.png")" "$work/out" || { echo "no frame written"; exit 1; }
# The frame's middle, and its corners 20 in.
cx=$((SCREEN_W / 2)) cy=$((SCREEN_H / 2)) far_x=$((SCREEN_W - 21)) far_y=$((SCREEN_H - 20))
if [ "$mode" = halo ]; then
  grep -qF "orvan-player: last frame drew 1 draw calls," "$work/out" || { echo "expected the halo as the last frame's one draw call"; exit 1; }
  expect="$cx,$cy=187,94,47 20,20=0,0,0 $far_x,$far_y=0,0,0"
elif [ "$mode" = halo-settings ]; then
  # Strength 1 from the scene's render settings: linear-to-gamma(1) = 1, so the light's
  # colour (1, 0.5, 0.25) becomes bytes (255, 128, 64); size 1 x range 4 = 4, still more
  # than twice its size from the camera at 10, so unfaded. The centre falloff texel 254/255
  # gives (254, 127.5, 63.7).
  grep -qF "orvan-player: last frame drew 1 draw calls," "$work/out" || { echo "expected the halo as the last frame's one draw call"; exit 1; }
  expect="$cx,$cy=254,127,64 20,20=0,0,0"
else
  # The floor, then the projector's node drawing the floor again: two draws.
  grep -qF "orvan-player: last frame drew 2 draw calls," "$work/out" || { echo "expected the floor and its projected blob as two draw calls"; exit 1; }
  # Unlit floor (0.8, 0.6, 0.4) -> (204, 153, 102). The projector's square spans
  # world x and z from -1 to 1, H/2 / 2.887 pixels either side of the centre at the floor's
  # distance 5 (half the view's height 5 x tan 30 = 2.887 over H/2 pixels; 196.8 on the
  # 1136-row portrait frame); there the floor is multiplied by the blob's texel 128/255
  # (Blend DstColor Zero): 0.8 x 0.50196 x 255 = 102.4, 0.6 -> 76.8, 0.4 -> 51.2. At world
  # 1.5 to the side and 1.8 up (H/2 x 0.52 and H/2 x 0.62 pixels) the floor is untouched.
  expect="$cx,$cy=102,77,51 $((cx + SCREEN_H * 26 / 100)),$cy=204,153,102 $cx,$((cy - SCREEN_H * 31 / 100))=204,153,102"
fi
# Hand-derived (docs/rendering.md, halos): the halo's strength is the render
# settings' default 0.5, whose linear-to-gamma value is 1.055 x 0.5^(1/2.4) - 0.055
# = 0.73536; the light's colour (1, 0.5, 0.25) x intensity 1 x 0.73536 is
# (0.73536, 0.36768, 0.18384) -> bytes (188, 94, 47). Its size is 0.5 x range 4 = 2,
# and at 10 in front of the camera (beyond twice its size) it is not faded. The
# fan's centre lies on the camera's axis, so the centre pixel samples the middle of
# the built-in 64 x 64 falloff, whose central texels are all (1 - d) x 255 = 254
# (d below 0.004). Added to black: (188, 94, 47) x 254/255 = (187.3, 93.6, 46.8).
python3 - "$work/frame.png" $expect <<'PY'
import sys
import pngframe
width, height, bpp, rows = pngframe.read_rows(sys.argv[1], pngframe.screen())
bad = 0
points = []
for arg in sys.argv[2:]:
    at, colour = arg.split("=")
    points.append((*map(int, at.split(",")), tuple(map(int, colour.split(",")))))
for x, y, want in points:
    got = rows[y][x * bpp:x * bpp + 3]
    if any(abs(g - w) > 1 for g, w in zip(got, want)):
        print("pixel (%d, %d) is %s, expected %s" % (x, y, list(got), list(want)))
        bad += 1
sys.exit(1 if bad else 0)
PY
