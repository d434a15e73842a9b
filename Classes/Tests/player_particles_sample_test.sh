#!/bin/sh
# The particles sample through the data builder and the real player
# (Assets/Scenes/ParticlesSample.scene.json), under an orthographic camera at (0, 0, -10),
# size 5.68 (100 pixels a unit on the portrait 640 x 1136 screen, x from -3.2 to 3.2): world
# (x, y) lands on pixel (W / 2 + s x, H / 2 + s y) from the bottom left, s = H / 11.36.
# At frame 60 each system logs its particles as the script interface hands them out.
# The stream rises at 1 unit a second from its emitter, so each particle's local z is its
# age (start minus remaining life). The burst's ten particles never move: their places are
# worked out below from the seed, transcribing the generators (xorshift128) of the initial
# and shape modules, and the frame shows green at each one's projected centre and the
# background beside it. The limited stream leaves at 5 units a second, held to 1 by its velocity
# limit (dampen 1): each particle's local z is its age, and its one-second lives make a bar one
# unit tall above its emitter, where an unlimited stream would reach five units. The bouncer's
# particles leave (-2.5, 4.5) along world x at 1 unit a second and fall under gravity onto the
# plane of BouncerFloor (y = 3.5) with bounce 0: there they slide on at their radius 0.1 above it,
# local z still their age. The fountain's particles rise 1 unit a second from (2.5, -3.5) for
# 0.5 s; each death spawns its death sub-emitter Pops' burst of 4, which stay, in world space,
# where the particle died: (2.5, -3), a step's travel higher at most. The gated stream rises at 1
# unit a second from (0, -5) into the trigger box GateBox (0.2 tall about y = -3.5), which kills
# what it touches: a particle of radius 0.1 dies once its local z reaches 1.3. The walks run
# the script interface's calls with children.
#   player_particles_sample_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/scene_bundle.sh"
run_scene_case Assets/Scenes/ParticlesSample.scene 130
for name in Stream Burst Sheet Limited Bouncer Fountain Pops Gated; do
  grep -q "^ParticlesSample: $name has [0-9]* particles at frame 60$" "$work/out" || { cat "$work/out"; echo "no particles logged for $name"; exit 1; }
done
# The walks: a parent (10 a second) with two children (4 and 6), none playing on awake. At frame
# 30 the script calls with children: Simulate(1 s, restart) leaves each paused with its second's
# particles, Play resumes them, Stop and Clear leave none alive.
for line in "after Simulate, Walks alive yes, playing no, 10 particles" "after Simulate, WalkChildA alive yes, playing no, 4 particles" \
    "after Simulate, WalkChildB alive yes, playing no, 6 particles" "after Play, Walks alive yes, playing yes, 10 particles" \
    "after Play, WalkChildA alive yes, playing yes, 4 particles" "after Play, WalkChildB alive yes, playing yes, 6 particles" \
    "after Stop and Clear, Walks alive no, playing no, 0 particles" "after Stop and Clear, WalkChildA alive no, playing no, 0 particles" \
    "after Stop and Clear, WalkChildB alive no, playing no, 0 particles"; do
  grep -qxF "ParticleWalkSample: $line" "$work/out" || { echo "missing: ParticleWalkSample: $line"; exit 1; }
done
"$python" - "$(dirname "$0")" "$work/frame.png" "$work/out" <<'PY' || exit 1
import math, re, struct, sys
sys.path.insert(0, sys.argv[1])
import pngframe
logged = {}
for line in open(sys.argv[3]):
    m = re.match(r"ParticlesSample: (\w+) particle (\d+) at \(([-\d.]+), ([-\d.]+), ([-\d.]+)\) life ([-\d.]+) of ([-\d.]+)$", line.strip())
    if m:
        logged.setdefault(m.group(1), []).append(tuple(float(v) for v in m.groups()[2:]))
failed = False
def fail(text):
    global failed
    print(text)
    failed = True
# The stream: shape off, so every particle leaves along the emitter's local z at speed 1.
stream = logged.get("Stream", [])
if not 2 <= len(stream) <= 8:
    fail("%d stream particles at frame 60, expected a rate of 2 a second for about two seconds" % len(stream))
for x, y, z, remaining, start in stream:
    if abs(x) > 1e-4 or abs(y) > 1e-4 or abs(z - (start - remaining)) > 1e-4:
        fail("stream particle at (%f, %f, %f) with age %f: not on its closed form" % (x, y, z, start - remaining))
# The limited stream: start speed 5, limited to 1 from the first step on.
limited = logged.get("Limited", [])
if not 5 <= len(limited) <= 11:
    fail("%d limited particles at frame 60, expected a rate of 10 a second for lives of 1 s" % len(limited))
for x, y, z, remaining, start in limited:
    if abs(x) > 1e-4 or abs(y) > 1e-4 or abs(z - (start - remaining)) > 1e-4:
        fail("limited particle at (%f, %f, %f) with age %f: not moving at its limit of 1" % (x, y, z, start - remaining))
# The bouncer: local z (world x) is the age; local y never below the plane (-0.9 with the radius);
# a fall of 0.9 takes 0.43 s, so from 0.6 s on every particle lies on the plane.
bouncer = logged.get("Bouncer", [])
if not 5 <= len(bouncer) <= 20:
    fail("%d bouncer particles at frame 60, expected a rate of 10 a second for lives of 2 s" % len(bouncer))
landed = 0
for x, y, z, remaining, start in bouncer:
    age = start - remaining
    if abs(x) > 1e-4 or abs(z - age) > 1e-4 or y < -0.9 - 1e-4:
        fail("bouncer particle at (%f, %f, %f) with age %f: not sliding on along its plane" % (x, y, z, age))
    if age > 0.6:
        landed += 1
        if abs(y + 0.9) > 1e-4:
            fail("bouncer particle at (%f, %f, %f) with age %f: not resting on its plane" % (x, y, z, age))
if landed == 0:
    fail("no bouncer particle old enough to have landed")
# The pops: four for each fountain particle that died, all at its death place.
pops = logged.get("Pops", [])
if not pops or len(pops) % 4:
    fail("%d pops at frame 60, expected bursts of 4 for each death" % len(pops))
for x, y, z, remaining, start in pops:
    if abs(x - 2.5) > 1e-4 or abs(z) > 1e-4 or not -3.0 - 1e-4 <= y <= -3.0 + 1.0 / 30 + 1e-4:
        fail("pop at (%f, %f, %f): not where a fountain particle died" % (x, y, z))
# The gated stream: on its closed form, and none beyond the box (its lives of 4 s would reach z = 1.9).
gated = logged.get("Gated", [])
if not gated:
    fail("no gated particles at frame 60")
for x, y, z, remaining, start in gated:
    if abs(x) > 1e-4 or abs(y) > 1e-4 or abs(z - (start - remaining)) > 1e-4 or z > 1.3 + 1.0 / 30 + 1e-4:
        fail("gated particle at (%f, %f, %f) with age %f: beyond the trigger box or off its closed form" % (x, y, z, start - remaining))
if max(z for _, _, z, _, _ in gated) < 1.0:
    fail("no gated particle came near the box")
# The burst: seed 7 for the initial and shape generators alike.
M = 0xFFFFFFFF
def seeded(s):
    x = s & M; y = (x * 1812433253 + 1) & M; z = (y * 1812433253 + 1) & M; w = (z * 1812433253 + 1) & M
    return [x, y, z, w]
def step(st):
    x, y, z, w = st
    t = (x ^ (x << 11)) & M
    st[:] = [y, z, w, (w ^ (w >> 19) ^ t ^ (t >> 8)) & M]
    return st[3]
shape = seeded(7)
expected = []
for i in range(10):
    u = [(step(shape) & 0x7FFFFF) / 8388607.0 for _ in range(3)]
    z = 1 - 2 * u[0]
    th = 2 * math.pi * (1 - u[1])
    s = u[2] ** (1.0 / 3.0)
    r = math.sqrt(max(0.0, 1 - z * z))
    expected.append((s * r * math.cos(th), s * r * math.sin(th), s * z))
burst = logged.get("Burst", [])
if len(burst) != 10:
    fail("%d burst particles, expected 10" % len(burst))
for i, (got, want) in enumerate(zip(burst, expected)):
    if any(abs(g - w) > 1e-4 for g, w in zip(got[:3], want)):
        fail("burst particle %d at %s, expected %s" % (i, got[:3], want))
width, height, bpp, rows = pngframe.read_rows(sys.argv[2], pngframe.screen())
scale = height / (2 * 5.68)
def at(x, y):
    # A place off the frame reads as no colour, which no check accepts.
    if not (0 <= x < width and 0 <= y < height):
        return (-1000, -1000, -1000)
    row = rows[height - 1 - y]
    return tuple(row[x * bpp:x * bpp + 3])
clear = (51, 102, 153)
centres = [(width / 2 + scale * (2 + x), height / 2 + scale * y) for x, y, _ in expected]
for i, (cx, cy) in enumerate(centres):
    got = at(int(round(cx)), int(round(cy)))
    if any(abs(g - w) > 3 for g, w in zip(got, (0, 255, 0))):
        fail("burst particle %d: %s at its centre (%d, %d), expected green" % (i, got, cx, cy))
    # Beside it, 0.15 units right, unless another particle (0.2 units square) covers that place.
    bx, by = cx + 0.15 * scale, cy
    if all(abs(bx - ox) > 0.12 * scale or abs(by - oy) > 0.12 * scale for ox, oy in centres):
        got = at(int(round(bx)), int(round(by)))
        if any(abs(g - w) > 3 for g, w in zip(got, clear)):
            fail("beside burst particle %d: %s at (%d, %d), expected the background" % (i, got, bx, by))
# The limited bar: emitter at world (1, -5), particles 0.3 wide, one unit tall at most.
lx = int(round(width / 2 + scale * 1))
for wy, want, what in ((-4.5, (255, 255, 0), "yellow inside the limited bar"), (-3.6, clear, "the background above the limited bar")):
    py = int(round(height / 2 + scale * wy))
    got = at(lx, py)
    if any(abs(g - w) > 3 for g, w in zip(got, want)):
        fail("%s at (%d, %d): %s, expected %s" % (what, lx, py, got, want))
# The bouncer's particles slide on the plane from x = -2.07 to -0.5: at x = -1 (age 1.5) one lies
# at y = 3.6, and below the plane nothing is drawn.
bx = int(round(width / 2 + scale * -1.0))
for wy, want, what in ((3.6, (255, 0, 255), "magenta on the bouncer's plane"), (3.25, clear, "the background below the bouncer's plane")):
    py = int(round(height / 2 + scale * wy))
    got = at(bx, py)
    if any(abs(g - w) > 3 for g, w in zip(got, want)):
        fail("%s at (%d, %d): %s, expected %s" % (what, bx, py, got, want))
# The pops are 0.3 wide over the fountain's 0.2: white inside the pops and not the fountain's,
# the background beyond.
py = int(round(height / 2 + scale * (pops[0][1] if pops else -3.0)))
for wx, want, what in ((2.62, (255, 255, 255), "white at the pops"), (2.8, clear, "the background beside the pops")):
    px = int(round(width / 2 + scale * wx))
    got = at(px, py)
    if any(abs(g - w) > 3 for g, w in zip(got, want)):
        fail("%s at (%d, %d): %s, expected %s" % (what, px, py, got, want))
# Orange below the box, the background above it.
gx = int(round(width / 2))
for wy, want, what in ((-4.5, (255, 128, 0), "orange below the trigger box"), (-3.0, clear, "the background above the trigger box")):
    gy = int(round(height / 2 + scale * wy))
    got = at(gx, gy)
    if any(abs(g - w) > 3 for g, w in zip(got, want)):
        fail("%s at (%d, %d): %s, expected %s" % (what, gx, gy, got, want))
sys.exit(1 if failed else 0)
PY
echo "particles sample: the stream on its closed form, the limited stream at its limit, the bouncer on its plane, the pops where the fountain's particles died, the gated stream ending at its trigger, the burst where its seed puts it, drawn there"
