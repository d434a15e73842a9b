#!/bin/sh
# A graph of playables built by script code and played on an animator without a controller
# (Assets/Scenes/AnimationGraphSample.scene.json): Game.AnimationGraphSample makes, in its Start,
# two clip playables, ArmSwing.anim.json (the child "Arm" turns about z linearly, 0 -> 90 degrees
# in 1 s, looping) and ArmLift.anim.json (the arm rises linearly, y 0 -> 2 in 2 s, once), under a
# mixer at weights 0.5 and 0.5, and plays the mixer on the rig's animator. Each clip's time moves
# on by each pass's step; the mixer blends each channel a clip writes with the arm's own pose for
# the missing half, so the arm turns by half the swing's angle, z = 45 frac(t), and rises by half
# the lift, y = min(t, 2) / 2. The sample logs the clips' times and the arm's pose at passes 20
# and 40 (a script's Update reads the pose of the pass before).
# -frames 90 runs 47 passes; the last frame draws the unit cube "Arm" at y = min(T, 2) / 2 with
# T the clips' time then; the orthographic camera (size 3.2 at (0, 0, -10)) puts world (x, y) on
# pixel (W / 2 + s x, H / 2 + s y), s = H / 6.4. The cube's colour is checked where the blend puts
# it, the clear colour where the unanimated cube would be and where the lift alone would put it.
#   player_animation_graph_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the checks"; exit 77; }
fresh_home
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/AnimationGraphSample.scene
timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 90 -draw-last 10 -screenshot "$work/frame.png" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
grep -qF "orvan-player: 47 frames run" "$work/out" || { echo "not 47 passes"; exit 1; }
if grep -qE "MissingMethodException|Unable to find|Exception:|AnimationGraph: the rig lacks" "$work/out"; then echo "a script call failed"; exit 1; fi
"$python" - "$(dirname "$0")" "$work/out" "$work/frame.png" <<'PY' || exit 1
import math, re, sys
sys.path.insert(0, sys.argv[1])
import pngframe
pattern = re.compile(r"AnimationGraph: frame (\d+) swing ([-\d.]+) lift ([-\d.]+) inputs (\d+) arm z ([-\d.]+) y ([-\d.]+)$")
seen = {}
for line in open(sys.argv[2]).read().splitlines():
    m = pattern.match(line)
    if m:
        seen[int(m.group(1))] = tuple(float(m.group(i)) for i in range(2, 7))
failures = []
if sorted(seen) != [20, 40]:
    failures.append("logged frames %s, expected [20, 40]" % sorted(seen))
# Pass n's Update sees passes 1..n-1 played: a graph played in the first pass's Start moves on
# with that pass's step too.
steps = [0.02, 0.02] + [1 / 30.0] * 45
def played(passes):
    return sum(steps[:passes])
for frame, got in sorted(seen.items()):
    swing, lift, inputs, z, y = got
    t = played(frame - 1)
    want = (t, t, 2, 45.0 * (t - math.floor(t)), min(t, 2.0) / 2.0)
    for name, g, w, tol in zip(("swing", "lift", "inputs", "z", "y"), got, want, (0.0015, 0.0015, 0, 0.05, 0.0015)):
        if abs(g - w) > tol:
            failures.append("frame %d: %s %.4f, expected %.4f" % (frame, name, g, w))
width, height, bpp, rows = pngframe.read_rows(sys.argv[3], pngframe.screen())
def at(x, y):
    row = rows[height - 1 - y]
    return tuple(row[x * bpp:x * bpp + 3])
pixel = pngframe.ortho_pixel(width, height, 3.2)
clear = (51, 102, 153)
last = played(47)
centre = min(last, 2.0) / 2.0
# The cube turned by 45 frac(T) degrees reaches at most 0.71 from its centre; the lift alone
# would centre it at T, the unanimated arm at 0.
checks = [((0.0, centre), "cube"), ((0.0, centre + 0.85), "clear"), ((0.0, -0.3), "clear"), ((0.0, last), "clear")]
for (x, y), what in checks:
    got = at(*pixel(x, y))
    is_clear = all(abs(g - c) <= 3 for g, c in zip(got, clear))
    if (what == "clear") != is_clear:
        failures.append("world (%.2f, %.2f) pixel %s is %s, expected %s" % (x, y, pixel(x, y), got, what))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
echo "the script's graph of two clip playables under a mixer posed the arm with half of each clip, at the clips' own times"
