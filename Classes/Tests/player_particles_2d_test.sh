#!/bin/sh
# 2D world collisions and a 2D trigger through the data builder and the real player
# (Assets/Scenes/ParticleCollision2DSample.scene.json), under the particles sample's orthographic
# camera: world (x, y) lands on pixel (W / 2 + s x, H / 2 + s y) from the bottom left,
# s = H / 11.36. Both streams emit ten particles a second straight down at 2 units a second
# (local z is world -y). Rain2D, above x = -2, collides in 2D mode with Floor2D's box collider
# (top at y = -1) with bounce 1 and no dampen: the world's circle casts of radius 0.1 find the
# top; Box2D's time of impact stops a cast inside the box's skin within its tolerance, and the
# module keeps the contact the 2D world's offset (0.01) out, so the contact height c lies between
# 0.88 and 0.9 (the radius mark): it is taken from the first bounced particle, and every particle's
# local z must then be 2a until it reaches c, then 2c - 2a. Sift, above x = 2, falls through the trigger
# box Gate2D (y from -2 to -1); its trigger module calls back for particles inside, and the
# script recolours those through its trigger list (magenta), so the frame shows the stream cyan
# above the box and magenta from the box down. At frame 60 the script logs the inside list and
# every particle at that moment: a particle is inside when its step's segment meets the box.
#   player_particles_2d_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/scene_bundle.sh"
run_scene_case Assets/Scenes/ParticleCollision2DSample.scene 130
for name in Rain2D Sift; do
    grep -q "^ParticlesSample: $name has [0-9]* particles at frame 60$" "$work/out" || { cat "$work/out"; echo "no particles logged for $name"; exit 1; }
done
grep -q "^ParticleTriggerSample: Sift recoloured [0-9]* particles inside at frame 60$" "$work/out" || { cat "$work/out"; echo "no trigger list logged"; exit 1; }
"$python" - "$(dirname "$0")" "$work/frame.png" "$work/out" <<'PY' || exit 1
import re, sys
sys.path.insert(0, sys.argv[1])
import pngframe
logged, inside, everyone, recoloured = {}, [], [], None
for line in open(sys.argv[3]):
    line = line.strip()
    m = re.match(r"ParticlesSample: (\w+) particle (\d+) at \(([-\d.]+), ([-\d.]+), ([-\d.]+)\) life ([-\d.]+) of ([-\d.]+)$", line)
    if m:
        logged.setdefault(m.group(1), []).append(tuple(float(v) for v in m.groups()[2:]))
    m = re.match(r"ParticleTriggerSample: Sift inside (\d+) at \(([-\d.]+), ([-\d.]+), ([-\d.]+)\)$", line)
    if m:
        inside.append(tuple(float(v) for v in m.groups()[1:]))
    m = re.match(r"ParticleTriggerSample: Sift recoloured (\d+) particles inside at frame 60$", line)
    if m:
        recoloured = int(m.group(1))
    m = re.match(r"ParticleTriggerSample: Sift particle (\d+) at \(([-\d.]+), ([-\d.]+), ([-\d.]+)\) life ([-\d.]+) of ([-\d.]+)$", line)
    if m:
        everyone.append(tuple(float(v) for v in m.groups()[1:]))
failed = False
def fail(text):
    global failed
    print(text)
    failed = True
rain, sift = logged.get("Rain2D", []), logged.get("Sift", [])
# About one second of a stream of ten a second with lives of 3 s (as the 3D collision sample).
for name, ps in (("Rain2D", rain), ("Sift", sift), ("Sift at the callback", everyone)):
    if not 9 <= len(ps) <= 22:
        fail("%d %s particles at frame 60, expected about 20" % (len(ps), name))
bounced = [(z, start - remaining) for x, y, z, remaining, start in rain if 2 * (start - remaining) > 0.9 + 1e-3]
if len(bounced) < 4:
    fail("only %d Rain2D particles old enough to have bounced" % len(bounced))
contact = (bounced[0][0] + 2 * bounced[0][1]) / 2 if bounced else 0.89
if not 0.88 <= contact <= 0.9:
    fail("Rain2D bounced at local z %f, not within Box2D's skin below the radius mark 0.9" % contact)
for x, y, z, remaining, start in rain:
    a = start - remaining
    want = 2 * a if 2 * a <= contact else 2 * contact - 2 * a
    if abs(x) > 1e-4 or abs(y) > 1e-4 or abs(z - want) > 1e-4:
        fail("Rain2D particle at local (%f, %f, %f) with age %f: expected z %f on its mirrored path" % (x, y, z, a, want))
# Sift falls freely: z = 2a, in Update and at the callback.
for name, ps in (("Sift", sift), ("Sift at the callback", everyone)):
    for x, y, z, remaining, start in ps:
        a = start - remaining
        if abs(x) > 1e-4 or abs(y) > 1e-4 or abs(z - 2 * a) > 1e-4:
            fail("%s particle at local (%f, %f, %f) with age %f: expected z %f" % (name, x, y, z, a, 2 * a))
# A frame's step moves a particle 2/60; it is inside when that step's segment (from z - 2/60 to z)
# meets the box (local z from 1 to 2).
step = 2.0 / 60.0
if any(min(abs(z - 1.0), abs(z - step - 2.0)) < 1e-3 for _, _, z, _, _ in everyone):
    fail("a particle on the box's edge at the callback: the inside list cannot be predicted")
predicted = sorted(z for _, _, z, _, _ in everyone if z >= 1.0 and z - step <= 2.0)
have = sorted(z for _, _, z in inside)
if recoloured != len(inside):
    fail("the script reported %s particles inside but logged %d" % (recoloured, len(inside)))
if len(have) != len(predicted) or any(abs(a - b) > 1e-4 for a, b in zip(have, predicted)):
    fail("inside list %s, expected %s" % (have, predicted))
if not 4 <= len(have) <= 7:
    fail("%d particles inside the trigger box, expected about 5" % len(have))
for x, y, z in inside:
    if abs(x) > 1e-4 or abs(y) > 1e-4:
        fail("inside particle off the stream at (%f, %f, %f)" % (x, y, z))
width, height, bpp, rows = pngframe.read_rows(sys.argv[2], pngframe.screen())
scale = height / (2 * 5.68)
clear, cyan, magenta = (51, 102, 153), (0, 255, 255), (255, 0, 255)
def check(wx, wy, want, what):
    px, py = int(round(width / 2 + scale * wx)), int(round(height / 2 + scale * wy))
    if not (0 <= px < width and 0 <= py < height):
        fail("%s at world (%.2f, %.2f) lies off the %d x %d frame" % (what, wx, wy, width, height))
        return
    have = tuple(rows[height - 1 - py][px * bpp:px * bpp + 3])
    if any(abs(a - b) > 3 for a, b in zip(have, want)):
        fail("%s at world (%.2f, %.2f), pixel (%d, %d): %s, expected %s" % (what, wx, wy, px, py, have, want))
for wy in (-0.6, 0.0, 1.5):
    check(-2, wy, cyan, "Rain2D's column")
for wy in (-1.1, -1.5, -2.5):
    check(-2, wy, clear, "the background below Floor2D")
check(-1.8, -0.6, clear, "the background beside Rain2D's column")
for wy in (-0.5, 0.0):
    check(2, wy, cyan, "Sift above the trigger box")
for wy in (-1.3, -1.8, -3.0):
    check(2, wy, magenta, "Sift recoloured from the trigger box down")
check(2.2, -1.5, clear, "the background beside Sift in the box")
sys.exit(1 if failed else 0)
PY
echo "particle 2D sample: a stream bounces off a 2D box collider on its mirrored path, another is recoloured by its script's trigger list inside a 2D trigger box"
