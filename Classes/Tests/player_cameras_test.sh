#!/bin/sh
# The boot scene's two cameras through the real player: MainCamera clears the
# left half of the screen, RightCamera (depth 1) the right half, each to its
# solid colour; the frame the player writes is decoded here and checked at
# chosen pixels on both sides of the seam.
#   player_cameras_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
# The frames are read by pngframe.py beside this script.
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed to read the frame"; exit 77; }
fresh_home
. "$(dirname "$0")/screen_size.sh"
past_start_up_args
check_run() {
rm -rf "$work/bundle" "$work/frame.png"
sample_bundle_or_build "$databuild" "$1" "$work/bundle" "$work/build.log"
timeout 100 "$player" -bundle "$work/bundle" $screen_args $past_start_up -console "later 1000 menu state" -screenshot "$work/frame.png" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
past_start_up_check "$work/out" || exit 1
grep -qF "$(frame_line "$work/frame.png")" "$work/out" || { echo "no frame written"; exit 1; }
# The colours are those of Assets/Scenes/Boot.scene.json: (0.8, 0.2, 0.4, 1) and
# (0.2, 0.6, 1, 1) are 204/255, 51/255, 102/255 and 51/255, 153/255, 255/255
# exactly, so 8-bit channels hold those values with nothing to round. On a screen
# W wide (640, portrait) the viewports (0, 0, 0.5, 1) and (0.5, 0, 0.5, 1) are the
# pixel columns 0..W/2-1 and W/2..W-1, whole rows each.
python3 - "$work/frame.png" <<'PY'
import sys
import pngframe
width, height, bpp, rows = pngframe.read_rows(sys.argv[1], pngframe.screen())
left, right = [204, 51, 102], [51, 153, 255]
seam, bottom, middle = width // 2, height - 1, height // 2
points = [
    (0, 0, left), (0, bottom, left), (seam // 2, middle, left),
    (seam - 1, 0, left), (seam - 1, bottom, left),     # the last column of the left camera
    (seam, 0, right), (seam, bottom, right),           # the first column of the right camera
    (seam + seam // 2, middle, right), (width - 1, 0, right), (width - 1, bottom, right),
]
bad = 0
for x, y, want in points:
    got = list(rows[y][x * bpp:x * bpp + 3])
    if got != want:
        print("pixel (%d, %d) is %s, expected %s" % (x, y, got, want))
        bad += 1
sys.exit(1 if bad else 0)
PY
}
check_run "$assets" || exit 1
# A camera whose stored far plane is not beyond its near plane is repaired on
# load (far raised to near + 0.01), not refused: the right half is still drawn.
rm -rf "$work/assets" && cp -r "$assets" "$work/assets" || exit 2
python3 - "$work/assets/Scenes/Boot.scene.json" <<'PY' || exit 2
import json, sys
path = sys.argv[1]
scene = json.load(open(path))
def visit(node):
    if node.get("m_Name") == "RightCamera":
        for c in node["components"]:
            if c["class"] == "Camera":
                c["far clip plane"] = 0
                return True
    return any(visit(child) for child in node.get("children", []))
if not any(visit(root) for root in scene["gameObjects"]):
    sys.exit("no RightCamera in the boot scene")
json.dump(scene, open(path, "w"))
PY
check_run "$work/assets" || { echo "the camera with a damaged far plane was not repaired"; exit 1; }
exit 0
