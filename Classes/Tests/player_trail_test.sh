#!/bin/sh
# The swing trail through the real player (Assets/Scenes/TrailSample.scene.json): a blade
# from radius 1.5 to 2.5 about the origin, which Game.TrailSpinner turns at 90 degrees a
# second about the view axis, seen from 10 units on -z (60-degree camera, black clear); its
# Game.SwingTrail (14 snapshots, 60 rows, 30 samples a second, white unlit) and
# Game.TrailTestPanel with the trail as group B.
# The game runs 30 frames a second, one sample a frame: the ribbon runs from the blade back
# along 11 sample intervals (the spline's length ends at its second-last point), 33 degrees,
# its last row at 59/60 of that: about 32.5 degrees of the circle of radius 2, which is
# 2 x (H / 2) / tan 30 / 10 pixels on the frame (196.8 on the portrait 640 x 1136 screen). Checked on that circle, one sample a
# degree: run "swinging" shows one lit arc of that length and nothing else (so nothing 60
# degrees behind the blade); run "faded" taps the panel's "Fade B" button (0.3 s) and its
# last frame, 0.4 s after the tap, shows no ribbon pixel on the circle.
#   player_trail_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the pixel checks"; exit 77; }
fresh_home
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/TrailSample.scene
# The panel's "Fade B" button is the GUI rectangle (0, 60, 150, 30) in pixels, y from the top;
# window points are half the pixels, so it is tapped at its middle halved. Released at
# refresh 122; 0.4 s is 24 refreshes. Its label is read with tesseract in the swinging frame.
button_x=0 button_y=60 button_w=150 button_h=30
tap_x=$(awk "BEGIN { print ($button_x + $button_w / 2) / 2 }")
tap_y=$(awk "BEGIN { print ($button_y + $button_h / 2) / 2 }")
cat > "$work/fade.json" <<JSON
{ "events": [
  { "frame": 120, "do": "touchBegan", "id": 1, "x": $tap_x, "y": $tap_y },
  { "frame": 122, "do": "touchEnded", "id": 1, "x": $tap_x, "y": $tap_y } ] }
JSON
for run in swinging faded; do
  scenario=""
  [ "$run" = faded ] && scenario="-scenario $work/fade.json"
  # shellcheck disable=SC2086
  ORVAN_HOME="$work/home" timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 146 -draw-last 10 $scenario -screenshot "$work/$run.png" > "$work/$run.out" 2>&1
  status=$?
  cat "$work/$run.out"
  [ "$status" -eq 0 ] || { echo "exit status $status, expected 0 ($run)"; exit 1; }
  grep -qF "$(frame_line "$work/$run.png")" "$work/$run.out" || { echo "no frame written ($run)"; exit 1; }
  if grep -q "Exception" "$work/$run.out"; then echo "an error in the log ($run)"; exit 1; fi
done
"$python" - "$(dirname "$0")" "$work/swinging.png" "$work/faded.png" <<'PY' || exit 1
import math, sys
sys.path.insert(0, sys.argv[1])
import pngframe
W, H = pngframe.screen()
f = (H / 2) / math.tan(math.radians(30))
radius = 2 * f / 10
def lit_degrees(path):
    width, height, bpp, rows = pngframe.read_rows(path, (W, H))
    lit = []
    for d in range(360):
        x = W / 2 + radius * math.cos(math.radians(d))
        y = H / 2 + radius * math.sin(math.radians(d))
        row = rows[height - 1 - int(y)]
        lit.append(row[int(x) * bpp] > 127)
    return lit
swing = lit_degrees(sys.argv[2])
count = sum(swing)
# One contiguous run on the circle: as many edges from dark to lit as runs.
runs = sum(1 for d in range(360) if swing[d] and not swing[d - 1])
print("swinging: %d degrees lit in %d run(s)" % (count, runs))
if runs != 1 or abs(count - 32.5) > 3:
    sys.exit("the ribbon covers %d degrees in %d runs, expected one run of about 32.5" % (count, runs))
faded = lit_degrees(sys.argv[3])
print("faded: %d degrees lit" % sum(faded))
if any(faded):
    sys.exit("the ribbon is still there 0.4 s after the fade began")
PY
# The tapped rectangle is the button that reads "Fade B".
"$python" - "$(dirname "$0")" "$work/swinging.png" "$work/button.ppm" $button_x $button_y $button_w $button_h <<'PY' || exit 1
import sys
sys.path.insert(0, sys.argv[1])
import pngframe
x0, y0, w, h = (int(v) for v in sys.argv[4:8])
width, height, bpp, rows = pngframe.read_rows(sys.argv[2], pngframe.screen())
with open(sys.argv[3], "wb") as out:
    out.write(b"P6 %d %d 255\n" % (w, h))
    for y in range(y0, y0 + h):
        out.write(bytes(b for x in range(x0, x0 + w) for b in rows[y][x * bpp:x * bpp + 3]))
PY
need_tesseract
tesseract "$work/button.ppm" "$work/button" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; exit 1; }
grep -qx "Fade B" "$work/button.txt" || { echo "the tapped rectangle does not read 'Fade B':"; cat "$work/button.txt"; exit 1; }
echo "swing trail: one arc of the last samples while swinging, none after the fade; the tapped button reads Fade B"
