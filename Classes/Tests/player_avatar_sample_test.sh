#!/bin/sh
# An avatar used by the real player (Assets/Scenes/AvatarSample.scene.json): the Animator of
# "Holder" has the mannequin's avatar (Avatars/Mannequin.avatar.json) and plays
# MannequinSample.controller.json, whose one state slides "Pelvis" linearly from x 0 to 3 in
# 2 s. The mannequin's bones sit one level below the holder (Holder/Mannequin/Pelvis), so the
# clip's path binds only below the avatar root the animator finds by matching the avatar's
# skeleton ids (CRC-32 of the bone paths) against the hierarchy: without the avatar nothing moves.
# Headless, -frames 90 runs 47 passes: the state has played 0.04 + 45/30 = 1.54 s (the animator
# sample's hand count), the pelvis at x 2.31. The mannequin is a blob of unit cubes from
# x -1.23 to 1.23 about its pelvis; the orthographic camera (size 5.68 at (1.5, 0, -10), framing
# the whole slide on the portrait screen) puts world (x, y) on pixel (W / 2 + s (x - 1.5), H / 2 + s y)
# from the bottom left, s = H / 11.36 (100 on 640 x 1136: x from -1.7 to 4.7), the holder at y -1.
# "Runner" (at (0, 3)) has the same avatar and plays HumanoidSample.controller.json, whose state
# loops HumanoidStride.anim.json, a humanoid clip: the body root moves along +x ("RootT.x") and
# the left arm's "Left Arm Down-Up" muscle rises, both linearly; the clip's cycle offset (a quarter)
# starts the arm a quarter into its cycle while the root's motion stays the same. The animator samples it into a
# human pose, retargets that onto the mannequin's bones and applies the humanoid root motion, so
# the runner's x is the root channel's value played on across loops (the avatar's human scale is
# 1) and the body stays centred on the runner. The upper arm's local rotation is its bone's preQ
# (Mannequin.avatar.json) times the muscle's turn about the bone's z axis, m radians (the built
# axes take the muscle as an angle). A second layer, masked to the "Right Arm Down-Up" muscle, plays
# the same clip mirrored: the left arm's muscle drives the right arm, half a cycle later (a mirrored
# state adds 0.5 to the cycle offset), and nothing else; so the right upper arm's local rotation is
# its own preQ times the turn of the muscle's value at that later time. A third layer, additive at
# weight 0.5 and masked to "Left Arm Down-Up", loops HumanoidRaise.anim.json (that muscle 0.4 -> 1.0
# in 1 s): it adds half the muscle's change from the clip's start, 0.5 (0.6 frac(t)), to the left
# arm (the whole value would add 0.2 more). Game.HumanoidSampleLog logs
# all three in its Update at passes 20 and 40, having seen passes 1..n-1 played: 0.04 + (n - 3) / 30 s.
# "Reacher" (at (3.2, -4)) holds a still humanoid clip (the left elbow half bent) on a layer with
# its IK pass: Game.ReachSample asks in "OnAnimatorIK" for the left hand 0.05 right and 0.05 up of
# where the retargeted pose put it at the first call, and logs hand and that rest at frames 20 and
# 40: the IK step puts the hand there (within the log's rounding), the same at both frames.
#   player_avatar_sample_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/scene_bundle.sh"
run_scene_case Assets/Scenes/AvatarSample.scene 90
grep -qF "orvan-player: 47 frames run" "$work/out" || { echo "not 47 passes"; exit 1; }
for refusal in "is not valid. Animations will not play" "Avatar(" "avatar is" "Unable to find type"; do
  if grep -qF "$refusal" "$work/out"; then echo "the player reported: $refusal"; exit 1; fi
done
"$python" - "$(dirname "$0")" "$work/frame.png" "$work/out" "$assets" <<'PY' || exit 1
import json, math, re, sys
sys.path.insert(0, sys.argv[1])
import pngframe
width, height, bpp, rows = pngframe.read_rows(sys.argv[2], pngframe.screen())
def at(x, y):
    row = rows[height - 1 - y]
    return tuple(row[x * bpp:x * bpp + 3])
pixel = pngframe.ortho_pixel(width, height, 5.68, (1.5, 0.0))
clear = (51, 102, 153)
pelvis = 3 * 1.54 / 2
holder = -1.0
# The pelvis, a hand and a foot where the slid mannequin puts them; its unanimated place and
# beyond its far hand clear (a timing 0.1 s off still passes: 0.15 m).
checks = [((pelvis, holder + 1.0), "cube"), ((pelvis + 0.73, holder + 1.5), "cube"), ((pelvis - 0.1, holder + 0.11), "cube"),
          ((0.0, holder + 1.0), "clear"), ((-1.0, holder + 1.5), "clear"), ((pelvis + 1.6, holder + 1.0), "clear")]
failures = []
# The runner: its clip's keys, the arm's preQ, and the expected log at passes 20 and 40.
stride = json.load(open(sys.argv[4] + "/Resources/Animations/Samples/HumanoidStride.anim.json"))
curves = {c["attribute"]: [(k["time"], k["value"]) for k in c["keys"]] for c in stride["curves"]}
def linear(keys, t):
    (t0, v0), (t1, v1) = keys[0], keys[-1]
    return v0 + (v1 - v0) * (t - t0) / (t1 - t0)
period = curves["RootT.x"][-1][0]
offset = stride.get("cycleOffset", 0.0)
cycle = curves["RootT.x"][-1][1] - curves["RootT.x"][0][1]
avatar = json.load(open(sys.argv[4] + "/Resources/Avatars/Mannequin.avatar.json"))
pre = avatar["human"]["LeftUpperArm"].get("preQ", [0, 0, 0, 1])
preRight = avatar["human"]["RightUpperArm"].get("preQ", [0, 0, 0, 1])
mirrored = [l for l in json.load(open(sys.argv[4] + "/Resources/Animators/Samples/HumanoidSample.controller.json"))["layers"]
            if l["stateMachine"]["states"][0].get("mirror")]
if len(mirrored) != 1 or mirrored[0].get("humanMask") != ["Right Arm Down-Up"]:
    sys.exit("the sample controller has no mirrored layer masked to the right arm")
def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)
controller = json.load(open(sys.argv[4] + "/Resources/Animators/Samples/HumanoidSample.controller.json"))
additive = [l for l in controller["layers"] if l.get("blending") == "Additive"]
if len(additive) != 1 or additive[0].get("humanMask") != ["Left Arm Down-Up"]:
    sys.exit("the sample controller has no additive layer masked to the left arm")
raise_clip = json.load(open(sys.argv[4] + "/" + additive[0]["stateMachine"]["states"][0]["motion"][len("Assets/"):]))
raise_keys = [(k["time"], k["value"]) for k in raise_clip["curves"][0]["keys"]]
raise_period = raise_keys[-1][0] - raise_keys[0][0]
def runner_at(t):
    cycles = math.floor(t / period)
    x = cycles * cycle + linear(curves["RootT.x"], t - cycles * period) - curves["RootT.x"][0][1]
    m = linear(curves["Left Arm Down-Up"], ((t / period + offset) % 1.0) * period)
    # The additive layer: its weight times the raise's change from its first key.
    m += additive[0]["weight"] * (linear(raise_keys, (t % raise_period)) - raise_keys[0][1])
    r = linear(curves["Left Arm Down-Up"], ((t / period + offset + 0.5) % 1.0) * period)
    return x, qmul(pre, (0.0, 0.0, math.sin(m / 2), math.cos(m / 2))), qmul(preRight, (0.0, 0.0, math.sin(r / 2), math.cos(r / 2)))
logged = {}
for line in open(sys.argv[3]).read().splitlines():
    m = re.match(r"HumanoidSample: frame (\d+) x ([-\d.]+) y ([-\d.]+) arm ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+)"
                 r" right ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+)$", line)
    if m:
        logged[int(m.group(1))] = [float(v) for v in m.groups()[1:]]
if sorted(logged) != [20, 40]:
    failures.append("humanoid lines for passes %s, expected 20 and 40" % sorted(logged))
for n, got in sorted(logged.items()):
    x, q, r = runner_at(0.04 + (n - 3) / 30.0)
    # The arms' signs may flip with the quaternions' hemispheres.
    def near(got, want):
        sign = 1 if sum(a * b for a, b in zip(got, want)) >= 0 else -1
        return all(abs(g - sign * w) <= 0.001 for g, w in zip(got, want))
    if abs(got[0] - x) > 0.0015 or abs(got[1] - 3.0) > 0.0015 or not near(got[2:6], q) or not near(got[6:10], r):
        failures.append("pass %d: runner %s, expected x %.4f y 3.0 arm %s right %s" % (n, got, x, ["%.4f" % v for v in q], ["%.4f" % v for v in r]))
reach = {}
for line in open(sys.argv[3]).read().splitlines():
    m = re.match(r"ReachSample: frame (\d+) hand ([-\d.]+) ([-\d.]+) ([-\d.]+) rest ([-\d.]+) ([-\d.]+) ([-\d.]+)$", line)
    if m:
        reach[int(m.group(1))] = [float(v) for v in m.groups()[1:]]
if sorted(reach) != [20, 40]:
    failures.append("reacher lines for passes %s, expected 20 and 40" % sorted(reach))
for n, got in sorted(reach.items()):
    want = (got[3] + 0.05, got[4] + 0.05, got[5])
    if any(abs(g - w) > 0.0015 for g, w in zip(got[:3], want)) or got[3:] != reach[min(reach)][3:]:
        failures.append("pass %d: reacher's hand %s, expected %s (rest %s)" % (n, got[:3], want, got[3:]))
# The last frame: the body centred where the root motion took the runner, clear where it started.
runner, _, _ = runner_at(0.04 + 45 / 30.0)
checks += [((3.2, -4.0), "cube"), ((runner, 3.0), "cube"), ((runner, 2.2), "cube"), ((0.0, 3.0), "clear"), ((runner + 1.5, 3.0), "clear")]
for (x, y), what in checks:
    got = at(*pixel(x, y))
    is_clear = all(abs(g - c) <= 3 for g, c in zip(got, clear))
    if (what == "clear") != is_clear:
        failures.append("world (%.2f, %.2f) pixel %s is %s, expected %s" % (x, y, pixel(x, y), got, what))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
echo "the animator found the avatar's root, slid the mannequin by its clip, retargeted the runner's humanoid clip with its root motion and put the reacher's hand on its IK goal"
