#!/bin/sh
# World collisions at medium quality through the data builder and the real player
# (Assets/Scenes/ParticleCollisionSample.scene.json), under the particles sample's orthographic
# camera: world (x, y) lands on pixel (W / 2 + s x, H / 2 + s y) from the bottom left,
# s = H / 11.36. Rain streams ten particles a second straight down from the origin at 2 units a
# second onto Floor's box collider (top at y = -1) with bounce 1 and no dampen. At medium
# quality only the quality level's budget of particles (4 a frame by default) is asked about each
# frame; the others take the plane remembered for their cell. Each particle's local z (world -y)
# is then its mirrored closed form: 2a until it touches the floor at radius 0.1 (z = 0.9), then
# 1.8 - 2a. The frame shows the stream's column above the floor and nothing below it.
#   player_particles_collision_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/scene_bundle.sh"
run_scene_case Assets/Scenes/ParticleCollisionSample.scene 130
grep -q "^ParticlesSample: Rain has [0-9]* particles at frame 60$" "$work/out" || { cat "$work/out"; echo "no particles logged for Rain"; exit 1; }
"$python" - "$(dirname "$0")" "$work/frame.png" "$work/out" <<'PY' || exit 1
import re, sys
sys.path.insert(0, sys.argv[1])
import pngframe
rain = []
for line in open(sys.argv[3]):
    m = re.match(r"ParticlesSample: Rain particle (\d+) at \(([-\d.]+), ([-\d.]+), ([-\d.]+)\) life ([-\d.]+) of ([-\d.]+)$", line.strip())
    if m:
        rain.append(tuple(float(v) for v in m.groups()[1:]))
failed = False
def fail(text):
    global failed
    print(text)
    failed = True
# One second of a stream of ten a second with lives of 3 s.
if not 9 <= len(rain) <= 11 * 2:
    fail("%d rain particles at frame 60, expected about 20" % len(rain))
bounced = 0
for x, y, z, remaining, start in rain:
    a = start - remaining
    want = 2 * a if 2 * a <= 0.9 else 1.8 - 2 * a
    bounced += 2 * a > 0.9
    if abs(x) > 1e-4 or abs(y) > 1e-4 or abs(z - want) > 1e-4:
        fail("rain particle at local (%f, %f, %f) with age %f: expected z %f on its mirrored path" % (x, y, z, a, want))
if bounced < 4:
    fail("only %d rain particles old enough to have bounced" % bounced)
width, height, bpp, rows = pngframe.read_rows(sys.argv[2], pngframe.screen())
scale = height / (2 * 5.68)
clear, cyan = (51, 102, 153), (0, 255, 255)
def check(wx, wy, want, what):
    px, py = int(round(width / 2 + scale * wx)), int(round(height / 2 + scale * wy))
    if not (0 <= px < width and 0 <= py < height):
        fail("%s at world (%.2f, %.2f) lies off the %d x %d frame" % (what, wx, wy, width, height))
        return
    have = tuple(rows[height - 1 - py][px * bpp:px * bpp + 3])
    if any(abs(a - b) > 3 for a, b in zip(have, want)):
        fail("%s at world (%.2f, %.2f), pixel (%d, %d): %s, expected %s" % (what, wx, wy, px, py, have, want))
for wy in (-0.6, 0.0, 1.5):
    check(0, wy, cyan, "the stream's column")
for wy in (-1.1, -1.5, -2.5):
    check(0, wy, clear, "the background below the floor")
check(0.2, -0.6, clear, "the background beside the column")
sys.exit(1 if failed else 0)
PY
echo "particle collision sample: at medium quality every particle of the stream bounces off the floor on its mirrored path, none drawn below it"
