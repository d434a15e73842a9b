#!/bin/sh
# A graph of playables built by script code and played on an animator without a controller
# (Assets/Scenes/AnimationGraphSample.scene.json): Game.AnimationGraphSample makes, in its Start,
# a layer mixer and plays it on the rig's animator (root motion on). Its first layer (weight 1) is a
# mixer of three clip playables: ArmSwing.anim.json (the child "Arm" turns about z linearly, 0 -> 90
# degrees in 1 s, looping) and ArmLift.anim.json (the arm rises linearly, y 0 -> 2 in 2 s, once) at
# weights 0.5 and 0.5, and GraphMarks.anim.json at weight 1 (looping, 1 s: the rig's root moves 1
# along x a second, the script's `mark` field goes 0 -> 2, the arm's material is AnimatorSampleDim
# (yellow) from 0 and AnimatorSampleLit (magenta) from 0.5, and an event "OnGraphMark" lies at 0.5).
# Its second layer is ArmTilt.anim.json (an animator clip, looping, 1 s, keyed away from the arm's
# own pose: y 3 -> 2.5 and the turn about z 30 -> 90 degrees, its quaternion keys interpolated
# linearly), additive at weight 0.5. Each clip's time moves on by each pass's step; the mixer blends
# each channel a clip writes with the arm's own pose for the missing half, so the mixer turns the
# arm by half the swing's angle, 45 frac(t), and raises it by half the lift, y = min(t, 2) / 2; the
# additive layer adds the tilt's change from its own start (its reference pose), not from the
# arm's: half its fall, -frac(t) / 4, and its turn a from 30 degrees scaled by 0.5 (the
# quaternion's axis part halved: 2 atan(tan(a / 2) / 2)); the marks alone write the field,
# 2 frac(t), the material and the root motion, x = t (unwrapped over the loop's end), and the
# layers above move nothing. Its third layer, a pose playable at weight 0.5 (overriding), is asked
# in update 30 to capture: it keeps the result of pass 29, and from pass 30 each value lies half
# way between the live one and the kept one (the turns about z: the mean angle), the material
# staying the live one (a layer's object key counts above 0.5). The sample logs the clips' times, the
# arm's pose, the field and the rig's x at passes 20 and 40 (a script's Update reads what the pass
# before wrote); each event logs the marks' time in the pass whose step crossed 0.5 or 1.5.
# -frames 90 runs 47 passes; the last frame draws the unit cube "Arm" at (T, min(T, 2) / 2) with
# T the clips' time then; the orthographic camera (size 3.2 at (0, 0, -10)) puts world (x, y) on
# pixel (W / 2 + s x, H / 2 + s y), s = H / 6.4. The cube's colour is checked where the blend puts
# it (the material of frac(T)), the clear colour where the unmoved cube would be, above and below
# it, and where the lift alone would put it.
# "Strider" (at x 20, out of the camera's view) has the mannequin's avatar and no controller:
# Game.HumanoidGraphSample plays one clip playable of the humanoid clip HumanoidStride on it and
# logs the clip's time and the left upper arm's local rotation at updates 20 and 40; the test
# derives that rotation from the clip's arm muscle at that time (read a quarter into the loop, the
# clip's cycle offset) and the bone's preQ, as the avatar sample's runner case does.
# "Pacer" (at x 40, root motion on) blends two humanoid walks in a graph mixer (Game.HumanoidPivotSample):
# its body moves about the feet pivot; the test derives every pass's place from the clips' keys.
#   player_animation_graph_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/scene_bundle.sh"
run_scene_case Assets/Scenes/AnimationGraphSample.scene 90
grep -qF "orvan-player: 47 frames run" "$work/out" || { echo "not 47 passes"; exit 1; }
if grep -qE "MissingMethodException|Unable to find|Exception:|AnimationGraph: the rig lacks|HumanoidGraph: the strider lacks|HumanoidPivot: the pacer lacks|Avatar\\(|avatar is" "$work/out"; then echo "a script call failed"; exit 1; fi
"$python" - "$(dirname "$0")" "$work/out" "$work/frame.png" "$assets" <<'PY' || exit 1
import json, math, re, sys
sys.path.insert(0, sys.argv[1])
import footpivot, pngframe
pattern = re.compile(r"AnimationGraph: frame (\d+) swing ([-\d.]+) lift ([-\d.]+) marks ([-\d.]+) inputs (\d+) layers (\d+) pose (\d) "
                     r"arm z ([-\d.]+) y ([-\d.]+) mark ([-\d.]+) root x ([-\d.]+)$")
event = re.compile(r"AnimationGraph: event (\d+) marks ([-\d.]+)$")
seen = {}
events = []
for line in open(sys.argv[2]).read().splitlines():
    m = pattern.match(line)
    if m:
        seen[int(m.group(1))] = tuple(float(m.group(i)) for i in range(2, 12))
    m = event.match(line)
    if m:
        events.append((int(m.group(1)), float(m.group(2))))
failures = []
if sorted(seen) != [20, 40]:
    failures.append("logged frames %s, expected [20, 40]" % sorted(seen))
# Pass n's Update sees passes 1..n-1 played: a graph played in the first pass's Start moves on
# with that pass's step too.
steps = [0.02, 0.02] + [1 / 30.0] * 45
def played(passes):
    return sum(steps[:passes])
def frac(t):
    return t - math.floor(t)
def tilt_turn(t):
    # The tilt's keys lerped component by component, then its turn from its first key.
    u = frac(t)
    s0, c0, s1, c1 = math.sin(math.radians(15)), math.cos(math.radians(15)), math.sin(math.radians(45)), math.cos(math.radians(45))
    return 2.0 * math.atan2(s0 + (s1 - s0) * u, c0 + (c1 - c0) * u) - math.radians(30)
def live(t):
    a = tilt_turn(t)
    return (45.0 * frac(t) + math.degrees(2.0 * math.atan(math.tan(a / 2.0) / 2.0)), min(t, 2.0) / 2.0 - frac(t) / 4.0, 2.0 * frac(t))
kept = live(played(29))
def result(passes):
    now = live(played(passes))
    return now if passes < 30 else tuple((n + k) / 2.0 for n, k in zip(now, kept))
for frame, got in sorted(seen.items()):
    t = played(frame - 1)
    z, y, mark = result(frame - 1)
    want = (t, t, t, 3, 3, 1 if frame > 30 else 0, z, y, mark, t)
    names = ("swing", "lift", "marks", "inputs", "layers", "pose", "z", "y", "mark", "root x")
    for name, g, w, tol in zip(names, got, want, (0.0015, 0.0015, 0.0015, 0, 0, 0, 0.05, 0.0015, 0.003, 0.0015)):
        if abs(g - w) > tol:
            failures.append("frame %d: %s %.4f, expected %.4f" % (frame, name, g, w))
# The event fires once in each pass whose step crosses its time, read at that pass's end.
crossings = [played(p) for p in range(1, 48) if any(played(p - 1) < k + 0.5 <= played(p) for k in range(3))]
if [k for k, _ in events] != list(range(1, len(crossings) + 1)) or len(events) != 2:
    failures.append("events %s, expected one at each of %s" % (events, crossings))
else:
    for (k, got), want in zip(events, crossings):
        if abs(got - want) > 0.0015:
            failures.append("event %d at marks %.4f, expected %.4f" % (k, got, want))
# The strider: the humanoid clip HumanoidStride through one clip playable on the mannequin's avatar.
# Its "Left Arm Down-Up" muscle rises linearly over the 1 s loop, read a quarter into the cycle (the
# clip's cycle offset); the left upper arm's local rotation is its bone's preQ (Mannequin.avatar.json)
# times the muscle's turn about the bone's z axis, m radians.
stride = json.load(open(sys.argv[4] + "/Resources/Animations/Samples/HumanoidStride.anim.json"))
arm_keys = [(k["time"], k["value"]) for c in stride["curves"] if c["attribute"] == "Left Arm Down-Up" for k in c["keys"]]
period = arm_keys[-1][0] - arm_keys[0][0]
pre = json.load(open(sys.argv[4] + "/Resources/Avatars/Mannequin.avatar.json"))["human"]["LeftUpperArm"].get("preQ", [0, 0, 0, 1])
def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)
def arm_at(t):
    u = ((t / period + stride.get("cycleOffset", 0.0)) % 1.0) * period
    (t0, v0), (t1, v1) = arm_keys[0], arm_keys[-1]
    m = v0 + (v1 - v0) * (u - t0) / (t1 - t0)
    return qmul(pre, (0.0, 0.0, math.sin(m / 2), math.cos(m / 2)))
strides = {}
for line in open(sys.argv[2]).read().splitlines():
    m = re.match(r"HumanoidGraph: frame (\d+) stride ([-\d.]+) arm ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+)$", line)
    if m:
        strides[int(m.group(1))] = [float(v) for v in m.groups()[1:]]
if sorted(strides) != [20, 40]:
    failures.append("strider lines for frames %s, expected [20, 40]" % sorted(strides))
for frame, got in sorted(strides.items()):
    t = played(frame - 1)
    want = arm_at(t)
    sign = 1 if sum(a * b for a, b in zip(got[1:], want)) >= 0 else -1
    if abs(got[0] - t) > 0.0015 or any(abs(g - sign * w) > 0.001 for g, w in zip(got[1:], want)):
        failures.append("frame %d: strider %s, expected time %.4f arm %s" % (frame, got, t, ["%.4f" % v for v in want]))
# The pacer: a graph mixer of HumanoidStrideSlow (its left foot still in the world) and
# HumanoidStrideFast (its right foot still), the fast walk's weight moving from 0 to 1 by 1/30 an
# update from update 16. Their feet disagree, so the body moves about the feet pivot: each update's
# blended move gains how far last update's pivot lies from where this update's previous feet put it
# (at last update's pivot weight); the new weight is the left foot's world speed over both feet's,
# the pivot the goals' blend at it; the first update only places it. Each clip moves on only while
# its port is weighted: the logged times say how far. The weight an update sets moves that pass.
def walk(name):
    c = json.load(open(sys.argv[4] + "/Resources/Animations/Samples/%s.anim.json" % name))
    return {k["attribute"]: [(q["time"], q["value"]) for q in k["keys"]] for k in c["curves"]}
def linear(keys, t):
    for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
        if t0 <= t <= t1:
            return v0 + (v1 - v0) * (t - t0) / (t1 - t0)
    return keys[-1][1] if t > keys[-1][0] else keys[0][1]
slow, fast = walk("HumanoidStrideSlow"), walk("HumanoidStrideFast")
paces = []
for line in open(sys.argv[2]).read().splitlines():
    m = re.match(r"HumanoidPivot: pass (\d+) x ([-\d.]+) slow ([-\d.]+) fast ([-\d.]+) weight ([-\d.]+)$", line)
    if m:
        paces.append((int(m.group(1)),) + tuple(float(v) for v in m.groups()[1:]))
if [r[0] for r in paces] != list(range(1, 48)):
    failures.append("pacer lines for passes %s, expected 1 to 47" % [r[0] for r in paces])
def pace(correct):
    x = paces[0][1]
    xs = [x]
    foot = footpivot.FootPivot()
    for (_, _, s0, f0, w), (_, _, s1, f1, _) in zip(paces, paces[1:]):
        p = L = R = GL = GR = dt = 0.0
        for c, a, b, weight in ((slow, s0, s1, 1.0 - w), (fast, f0, f1, w)):
            if weight <= 0:
                continue
            p += weight * (linear(c["RootT.x"], b) - linear(c["RootT.x"], a))
            L += weight * linear(c["LeftFootT.x"], a)
            R += weight * linear(c["RightFootT.x"], a)
            GL += weight * linear(c["LeftFootT.x"], b)
            GR += weight * linear(c["RightFootT.x"], b)
            dt += weight * (b - a)
        x += foot.step(p, L, R, GL, GR, dt, correct)
        xs.append(x)
    return xs
if len(paces) == 47:
    want, loose = pace(True), pace(False)
    for r, w in zip(paces, want):
        if abs(r[1] - w) > 2e-4:
            failures.append("pass %d: the pacer at x %.5f, derived %.5f" % (r[0], r[1], w))
    if abs(loose[-1] - want[-1]) < 0.05:
        failures.append("the pacer's pivot made no difference (%.4f against %.4f)" % (want[-1], loose[-1]))
width, height, bpp, rows = pngframe.read_rows(sys.argv[3], pngframe.screen())
def at(x, y):
    row = rows[height - 1 - y]
    return tuple(row[x * bpp:x * bpp + 3])
pixel = pngframe.ortho_pixel(width, height, 3.2)
clear = (51, 102, 153)
last = played(47)
centre = result(47)[1]
# The marks' material at T: yellow before half a loop, magenta after.
cube = (255, 255, 0) if last - math.floor(last) < 0.5 else (255, 0, 255)
# The cube, turned, reaches at most 0.71 from its centre; the lift alone would centre it at
# y = T, the arm without root motion at x = 0; the tilt taken from the arm's own pose would add
# half its height, 1.25 to 1.5, instead of taking half its fall.
checks = [((last, centre), cube), ((last, centre + 0.85), clear), ((last, centre - 0.85), clear), ((last, last), clear),
          ((0.0, centre), clear)]
for (x, y), want in checks:
    got = at(*pixel(x, y))
    if not all(abs(g - c) <= 3 for g, c in zip(got, want)):
        failures.append("world (%.2f, %.2f) pixel %s is %s, expected %s" % (x, y, pixel(x, y), got, want))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
echo "the script's graph posed the arm with half of the swing and lift, an additive layer's half change from its clip's start and half of a kept pose, and its marks moved the rig, set the field and material and fired the event; a humanoid clip in a graph posed the mannequin's arm by its muscle; two humanoid walks in a graph moved the pacer about its feet pivot"
