#!/bin/sh
# GL calls from Update, outside any camera's render, through the data builder and the real
# player: the sample scene (Assets/Scenes/Sample.scene.json) with Game.UpdateClear on its camera,
# which clears the current target through GL.Clear and draws a line through GL.Begin/End in every
# Update, from the first frame on. Both go into the back buffer (as a null target does inside a
# frame) without a GL error, and the frame's first clear then covers them: the frame equals the
# scene's frame without the component.
#   player_gl_outside_render_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
here=$(dirname "$0")
. "$here/checker_python.sh"
. "$here/screen_size.sh"
rm -rf "$work" && mkdir -p "$work" || exit 2
for run in plain clearing; do
  mkdir -p "$work/$run/home"
  cp -r "$assets" "$work/$run/assets" || exit 2
  "$python" - "$work/$run/assets" "$run" <<'PY' || exit 2
import json, sys
root, run = sys.argv[1:3]
path = root + "/ProjectSettings/GlobalGameManagers.json"
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/Sample.scene"]
json.dump(managers, open(path, "w"), indent=1)
if run == "clearing":
    path = root + "/Scenes/Sample.scene.json"
    scene = json.load(open(path))
    camera = [o for o in scene["gameObjects"] if any(c["class"] == "Camera" for c in o["components"])][0]
    camera["components"].append({"class": "MonoBehaviour", "script": "Game.UpdateClear", "colour": {"r": 1, "g": 0, "b": 1, "a": 1},
                                 "lineMaterial": "Assets/Resources/Materials/SampleUnlit.material"})
    json.dump(scene, open(path, "w"), indent=1)
PY
  "$databuild" --assets "$work/$run/assets" --out "$work/$run/bundle" > "$work/$run/build.log" 2>&1 ||
    { cat "$work/$run/build.log"; echo "the data builder failed ($run)"; exit 1; }
  ORVAN_HOME="$work/$run/home" MESA_DEBUG=1 timeout 100 "$player" -bundle "$work/$run/bundle" $screen_args -frames 6 -screenshot "$work/$run/frame.png" > "$work/$run/out" 2>&1
  status=$?
  cat "$work/$run/out"
  [ "$status" -eq 0 ] || { echo "exit status $status, expected 0 ($run)"; exit 1; }
  grep -qF "$(frame_line "$work/$run/frame.png")" "$work/$run/out" || { echo "no frame written ($run)"; exit 1; }
  if grep -n "GL_INVALID\|OpenGLES error\|incomplete framebuffer" "$work/$run/out"; then echo "GL errors ($run)"; exit 1; fi
done
"$python" - "$here" "$work/plain/frame.png" "$work/clearing/frame.png" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import pngframe
d = pngframe.rgb_differences(sys.argv[2], sys.argv[3])
print("the frame with GL clears from Update against the plain one: largest difference %d" % int(d.max()))
sys.exit(0 if int(d.max()) == 0 else 1)
PY
