#!/bin/sh
# A GPU-skinned mesh first drawn by a camera that draws into a render texture, through the data
# builder and the real player: the renderers sample (Assets/Scenes/RenderersSample.scene.json)
# with a second camera ("TexCamera", depth -1, the main camera's pose, culling layer 8 out) whose
# Game.TextureCameraView gives it a 256 x 256 texture, shown by a quad on layer 8 ("Screen") that
# the main camera sees. The very first frame is taken: the texture must already hold the skinned
# strip (its bent upper half), and no GL error may be raised. The main camera is set here to
# (0, 0, -10), size H / 200 (100 pixels a unit; 5.68 on the portrait 640 x 1136 screen). The
# texture's view is square (6.4 units a side, 40 texels a unit) and the screen shows it texel for
# texel with its corner at world (-1.28, 0.62): texel (u, v) is world (-3.2 + u / 40, -3.2 + v / 40)
# and pixel (W / 2 - 128 + u, H / 2 + 62 + v) from the bottom left. Worked out by hand from the scene's numbers.
# The same with CPU skinning must give the same pixels.
#   player_skin_into_texture_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
here=$(dirname "$0")
. "$here/checker_python.sh"
. "$here/screen_size.sh"
rm -rf "$work" && mkdir -p "$work" || exit 2
for run in gpu cpu; do
  mkdir -p "$work/$run/home"
  cp -r "$assets" "$work/$run/assets" || exit 2
  "$python" - "$work/$run/assets" "$run" <<'PY' || exit 2
import json, os, sys
root, run = sys.argv[1:3]
path = root + "/ProjectSettings/GlobalGameManagers.json"
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/RenderersSample.scene"]
managers["PlayerSettings"]["gpuSkinning"] = run == "gpu"
json.dump(managers, open(path, "w"), indent=1)
json.dump({"shader": "Unlit/Texture", "properties": {"_Color": [1, 1, 1, 1]}}, open(root + "/Resources/Materials/TextureScreen.material", "w"))
path = root + "/Scenes/RenderersSample.scene.json"
scene = json.load(open(path))
for go in scene["gameObjects"]:
    if go["m_Name"] == "Camera":
        for c in go["components"]:
            if c["class"] == "Transform":
                c["m_LocalPosition"] = [0, 0, -10]
            elif c["class"] == "Camera":
                c["orthographic size"] = int(os.environ["screen_h"]) / 200.0
scene["gameObjects"] += [
    {"m_Name": "TexCamera", "components": [
        {"class": "Transform", "m_LocalPosition": [0, 0, -10]},
        {"class": "Camera", "m_ClearFlags": 2, "m_BackGroundColor": {"r": 0, "g": 0, "b": 0, "a": 1}, "m_Depth": -1,
         "m_CullingMask": {"m_Bits": 0xFFFFFFFF & ~(1 << 8)}, "orthographic": True, "orthographic size": 3.2,
         "near clip plane": 0.3, "far clip plane": 100},
        {"class": "MonoBehaviour", "script": "Game.TextureCameraView", "display": "Screen:MeshRenderer", "size": 256}]},
    {"m_Name": "Screen", "m_Layer": 8, "components": [
        {"class": "Transform", "m_LocalPosition": [0, 1.9, 0], "m_LocalScale": [2.56, 2.56, 1]},
        {"class": "MeshFilter", "m_Mesh": "Assets/Resources/Meshes/Quad.mesh"},
        {"class": "MeshRenderer", "m_Materials": ["Assets/Resources/Materials/TextureScreen.material"]}]}]
json.dump(scene, open(path, "w"), indent=1)
PY
  "$databuild" --assets "$work/$run/assets" --out "$work/$run/bundle" > "$work/$run/build.log" 2>&1 ||
    { cat "$work/$run/build.log"; echo "the data builder failed ($run)"; exit 1; }
  ORVAN_HOME="$work/$run/home" MESA_DEBUG=1 timeout 100 "$player" -bundle "$work/$run/bundle" $screen_args -frames 1 -screenshot "$work/$run/frame.png" > "$work/$run/out" 2>&1
  status=$?
  cat "$work/$run/out"
  [ "$status" -eq 0 ] || { echo "exit status $status, expected 0 ($run)"; exit 1; }
  grep -qF "$(frame_line "$work/$run/frame.png")" "$work/$run/out" || { echo "no frame written ($run)"; exit 1; }
  if grep -n "GL_INVALID\|OpenGLES error" "$work/$run/out"; then echo "GL errors ($run)"; exit 1; fi
done

"$python" - "$here" "$work" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import pngframe
W, H = pngframe.screen()
frames = {run: pngframe.read_rows("%s/%s/frame.png" % (sys.argv[2], run), (W, H)) for run in ("gpu", "cpu")}
def at(rows, x, y):
    row = rows[3][H - 1 - y]
    return tuple(row[x * rows[2]:x * rows[2] + 3])
texel = lambda u, v: (W // 2 - 128 + u, H // 2 + 62 + v)
world = lambda x, y: texel(round((x + 3.2) * 40), round((y + 3.2) * 40))
green, black = (0, 255, 0), (0, 0, 0)
checks = [
    # The strip under Bone0 at (-3, -1) and Bone1 at (-3, 0) turned -90 degrees about z: its
    # upper half lies from (-3, 0) to (-2, 0), 0.2 thick; unskinned it would stand on to (-3, 1).
    ("the bent upper half", world(-2.5, 0.0), green),
    ("its far end", world(-2.1, 0.0), green),
    ("the lower half", world(-3.0, -0.5), green),
    ("above the bent half", world(-2.5, 0.2), black),
    ("where the unbent half would stand", world(-3.0, 0.6), black),
    ("beyond the far end", world(-1.85, 0.0), black),
]
failures = []
for run, rows in frames.items():
    for name, (x, y), want in checks:
        got = at(rows, x, y)
        if any(abs(g - w) > 3 for g, w in zip(got, want)):
            failures.append("%s: %s at (%d, %d): %s, expected %s" % (run, name, x, y, got, want))
print("checked %d screen pixels of the first frame, GPU and CPU skinning" % (2 * len(checks)))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
