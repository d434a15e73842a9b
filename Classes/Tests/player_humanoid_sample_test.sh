#!/bin/sh
# Foot IK from a humanoid clip's foot goals in the real player (Assets/Scenes/HumanoidSample.scene.json).
# "Walker" and "Loose" carry the mannequin's avatar and play HumanoidWalk.anim.json, a walk in
# place: the leg muscles swing the legs, the body root stays at RootT.y 0.95 and the foot goal
# channels (LeftFootT, RightFootT, relative to that root, rotations identity) step each foot
# forward along z and lift it, the right half a cycle behind. Walker's state asks for foot IK
# (HumanoidWalk.controller.json), Loose's does not (HumanoidLooseWalk.controller.json). The
# mannequin's feet have no child, so a foot bone sits on its goal (the goal's foot length is 0):
# Walker's foot bones are its place plus the body root plus the goal channels, linear between the
# keys, looped over the clip's 1 s, each moved out along its goal's z by the avatar's feet spacing
# (Mannequin.avatar.json; the left back, the right forward). Game.HumanoidWalkLog logs both feet's world positions in its
# Update at passes 20 and 40, having seen 0.04 + (n - 3) / 30 s played (as the avatar sample's
# runner). -frames 102 runs 53 passes; the last frame drawn shows 0.04 + 51 / 30 s, the left foot
# high in its step and the right planted. Each foot is a unit cube turned with its goal, so in a
# column that only one foot's cube crosses, the lowest drawn pixel is half a unit below that foot.
#   player_humanoid_sample_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/scene_bundle.sh"
run_scene_case Assets/Scenes/HumanoidSample.scene 102
grep -qF "orvan-player: 53 frames run" "$work/out" || { echo "not 53 passes"; exit 1; }
for refusal in "is not valid. Animations will not play" "Avatar(" "avatar is" "Unable to find type"; do
  if grep -qF "$refusal" "$work/out"; then echo "the player reported: $refusal"; exit 1; fi
done
"$python" - "$(dirname "$0")" "$work/frame.png" "$work/out" "$assets" <<'PY' || exit 1
import json, re, sys
sys.path.insert(0, sys.argv[1])
import pngframe
assets = sys.argv[4]
scene = json.load(open(assets + "/Scenes/HumanoidSample.scene.json"))
place = {}
for g in scene["gameObjects"]:
    for c in g["components"]:
        if c["class"] == "Transform":
            place[g["m_Name"]] = c.get("m_LocalPosition", [0, 0, 0])
        if c["class"] == "Animator":
            ik = json.load(open(assets + "/" + c["m_Controller"][len("Assets/"):]))["layers"][0]["stateMachine"]["states"][0].get("footIK", False)
            if ik != (g["m_Name"] in ("Walker", "Planter", "Mover")):
                sys.exit("%s's state has footIK %s" % (g["m_Name"], ik))
walk = json.load(open(assets + "/Resources/Animations/Samples/HumanoidWalk.anim.json"))
curves = {c["attribute"]: [(k["time"], k["value"]) for k in c["keys"]] for c in walk["curves"]}
period = max(k[-1][0] for k in curves.values())
def linear(keys, t):
    for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
        if t0 <= t <= t1:
            return v0 + (v1 - v0) * (t - t0) / (t1 - t0)
    return keys[-1][1]
spacing = json.load(open(assets + "/Resources/Avatars/Mannequin.avatar.json")).get("feetSpacing", 0.0)
if spacing == 0:
    sys.exit("the mannequin has no feet spacing to show")
def feet(name, t):
    c = t % period
    x, y, z = place[name]
    y += linear(curves["RootT.y"], c)
    out = spacing if name == "Walker" else 0.0
    return [[x + linear(curves[side + "FootT.x"], c), y + linear(curves[side + "FootT.y"], c), z + linear(curves[side + "FootT.z"], c) + sign * out]
            for side, sign in (("Left", -1), ("Right", 1))]
logged = {}
for line in open(sys.argv[3]).read().splitlines():
    m = re.match(r"HumanoidWalk: (\w+) frame (\d+) left ([-\d.]+) ([-\d.]+) ([-\d.]+) right ([-\d.]+) ([-\d.]+) ([-\d.]+)$", line)
    if m:
        v = [float(s) for s in m.groups()[2:]]
        logged[(m.group(1), int(m.group(2)))] = [v[:3], v[3:]]
failures = []
if sorted(logged) != [("Loose", 20), ("Loose", 40), ("Mover", 20), ("Mover", 40), ("Planter", 20), ("Planter", 40), ("Walker", 20), ("Walker", 40)]:
    failures.append("walk lines for %s, expected Walker, Loose, Planter and Mover at passes 20 and 40" % sorted(logged))
# "Planter" plays HumanoidPlant.anim.json (2 s) with foot IK and its animator's feet correction on
# (Game.HumanoidWalkLog's feetCorrection): its left foot goal holds for 0.2 s, then creeps out
# along -x at 0.05 m/s, below the 0.1 m/s a foot must move at to move at all, so the left foot
# stays where the first update put it; the right steps at 0.8 m/s and follows its goal.
plant = json.load(open(assets + "/Resources/Animations/Samples/HumanoidPlant.anim.json"))
plantCurves = {c["attribute"]: [(k["time"], k["value"]) for k in c["keys"]] for c in plant["curves"]}
def planted(t, name="Planter", held=0.0, moved=0.0):
    x, y, z = place[name]
    x += moved
    y += linear(plantCurves["RootT.y"], t)
    goal = lambda side, s: [x + linear(plantCurves[side + "FootT.x"], s), y + linear(plantCurves[side + "FootT.y"], s), z + linear(plantCurves[side + "FootT.z"], s)]
    left, right = goal("Left", held), goal("Right", t)
    left[2] -= spacing
    right[2] += spacing
    return [left, right], goal("Left", t)
# "Mover" is a Planter far to the right whose Game.HumanoidWalkLog disables its animator at pass
# moveAt, moves it `move` along x and enables it again at the next pass. Playing again, the
# animator starts its feet anew: the left foot is placed on its goal where the animator now is
# (the clip time it stopped at, as the restarted graph's first update plays no time) and held
# from there. Kept from before, the held foot would stay a metre behind, out of the leg's reach.
mover = next(c for g in scene["gameObjects"] if g["m_Name"] == "Mover" for c in g["components"] if c["class"] == "MonoBehaviour")
for (name, n), got in sorted(logged.items()):
    if name in ("Planter", "Mover"):
        t = 0.04 + (n - 3) / 30.0
        if name == "Planter" or n < mover["moveAt"]:
            want, creeping = planted(t, name)
        else:
            # Two passes without time: the one disabled and the restart's.
            restarted = 0.04 + (mover["moveAt"] - 3) / 30.0
            want, creeping = planted(t - 2 / 30.0, name, restarted, mover["move"])
        for side, g, w in zip(("left", "right"), got, want):
            miss = max(abs(a - b) for a, b in zip(g, w))
            if miss > 1e-3:
                failures.append("pass %d: %s's %s foot at %s, expected %s (off by %.4f)" % (n, name, side, g, ["%.4f" % v for v in w], miss))
        if name == "Planter" and n == 40 and abs(creeping[0] - got[0][0]) < 0.02:
            failures.append("pass 40: the planter's left goal (x %.4f) is no way from the held foot (x %.4f)" % (creeping[0], got[0][0]))
        continue
    want = feet(name, 0.04 + (n - 3) / 30.0)
    for side, g, w in zip(("left", "right"), got, want):
        miss = max(abs(a - b) for a, b in zip(g, w))
        # Without foot IK the muscles alone leave the feet well off the goals.
        if (name == "Walker" and miss > 1e-3) or (name == "Loose" and miss < 0.1):
            failures.append("pass %d: %s's %s foot at %s, its goal %s (off by %.4f)" % (n, name, side, g, ["%.4f" % v for v in w], miss))
width, height, bpp, rows = pngframe.read_rows(sys.argv[2], pngframe.screen())
scale = height / (2 * 5.68)
clear = (51, 102, 153)
def lowest(wx):
    px = int(width / 2 + scale * (wx - 1.5))
    for y in range(height):
        row = rows[height - 1 - y]
        if any(abs(row[px * bpp + i] - clear[i]) > 3 for i in range(3)):
            return y
    return None
left, right = feet("Walker", 0.04 + 51 / 30.0)
if abs(left[1] - right[1]) < 0.1:
    failures.append("the last frame's feet are at one height: %s %s" % (left, right))
# Columns outside the other foot's cube: 0.4 beyond each foot (the feet are 0.2 apart).
for foot, wx in ((left, left[0] - 0.4), (right, right[0] + 0.4)):
    want = height / 2 + scale * (foot[1] - 0.5)
    got = lowest(wx)
    if got is None or abs(got - want) > 1.5:
        failures.append("column at x %.2f: lowest drawn pixel %s, expected %.1f (foot at y %.4f)" % (wx, got, want, foot[1]))
# The planter's left foot cube drawn where it was held: in the row just above the cubes' bottom
# (0.45 below the held foot, under the lower legs) its leftmost pixel is the cube's left edge.
feetThen, creeping = planted(0.04 + 51 / 30.0)
held = feetThen[0]
row = rows[int(round(height / 2 - scale * (held[1] - 0.45)))]
px0 = int(width / 2 + scale * (held[0] - 1.5 - 1.0))
span = [px for px in range(max(0, px0), min(width, px0 + int(scale * 1.5))) if any(abs(row[px * bpp + i] - clear[i]) > 3 for i in range(3))]
want = width / 2 + scale * (held[0] - 0.5 - 1.5)
if not span or abs(span[0] - want) > 1.5:
    failures.append("the planter's left foot's left edge drawn at %s, expected %.1f (a creeping foot: %.1f)" % (span[:1], want, want + scale * (creeping[0] - held[0])))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
# "Strider" (above the others, root motion on) plays HumanoidStrideSlow, a 0.5 m/s walk along +x
# whose left foot goal stays put in the world while the right rides with the body; at pass 15
# Game.HumanoidStrideLog cross-fades it (a quarter of its 4 s) into HumanoidStrideFast, 1 m/s with
# the right foot put. It logs every pass the body's place and both states' normalized times.
# While the two walks blend, their feet disagree: the body moves about the feet pivot, the
# blend of the goals weighted toward the foot that moves less, and each update's motion gains
# how far last update's pivot lies from where this update's previous feet put it. Python derives
# every pass's place from the clips' keys and the logged times: the transition's weight is the
# number of its updates over 30, the first update only places the pivot. Without the correction
# the body would end 0.1 further on. The last frame's top cube (the head, centred on the body)
# is drawn where the derived place, one more 1/30 s of the fast walk on, projects.
"$python" - "$(dirname "$0")" "$work/frame.png" "$work/out" "$assets" <<'PY' || exit 1
import json, re, sys
sys.path.insert(0, sys.argv[1])
import footpivot, pngframe
assets = sys.argv[4]
def clip(name):
    c = json.load(open(assets + "/Resources/Animations/Samples/%s.anim.json" % name))
    return {k["attribute"]: [(q["time"], q["value"]) for q in k["keys"]] for k in c["curves"]}, max(q["time"] for k in c["curves"] for q in k["keys"])
def linear(keys, t):
    for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
        if t0 <= t <= t1:
            return v0 + (v1 - v0) * (t - t0) / (t1 - t0)
    return keys[-1][1] if t > keys[-1][0] else keys[0][1]
slow, fast = clip("HumanoidStrideSlow"), clip("HumanoidStrideFast")
def at(c, attr, n):
    return linear(c[0][attr], n * c[1])
rows = []
for line in open(sys.argv[3]).read().splitlines():
    m = re.match(r"HumanoidStride: pass (\d+) x ([-\d.]+) y [-\d.]+ z [-\d.]+ current ([-\d.]+) next ([-\d.]+) fading ([01])$", line)
    if m:
        rows.append((int(m.group(1)), float(m.group(2)), float(m.group(3)), float(m.group(4)), m.group(5) == "1"))
failures = []
if [r[0] for r in rows] != list(range(1, 54)):
    sys.exit("stride lines for passes %s, expected 1 to 53" % [r[0] for r in rows])
fading = [r[0] for r in rows if r[4]]
if fading != list(range(16, 45)):
    failures.append("in transition at passes %s, expected 16 to 44" % fading)
def derive(correct):
    x = rows[0][1]
    xs = [x]
    foot, steps = footpivot.FootPivot(), 0
    for (k, _, c0, n0, f0), (_, _, c1, n1, f1) in zip(rows, rows[1:]):
        if f1:
            steps += 1
            w = min(1.0, steps / 30.0)
            leaves = [(slow, c0, c1, 1 - w), (fast, n0 if f0 else 0.0, n1, w)]
        elif f0:
            leaves = [(fast, n0, c1, 1.0)]
        else:
            leaves = [(slow if steps == 0 else fast, c0, c1, 1.0)]
        p = L = R = GL = GR = dt = 0.0
        for c, a, b, w in leaves:
            p += w * (at(c, "RootT.x", b) - at(c, "RootT.x", a))
            L += w * at(c, "LeftFootT.x", a)
            R += w * at(c, "RightFootT.x", a)
            GL += w * at(c, "LeftFootT.x", b)
            GR += w * at(c, "RightFootT.x", b)
            dt += w * (b - a) * c[1]
        x += foot.step(p, L, R, GL, GR, dt, correct)
        xs.append(x)
    return xs
want, loose = derive(True), derive(False)
for r, w in zip(rows, want):
    if abs(r[1] - w) > 1e-4:
        failures.append("pass %d: the strider at x %.5f, derived %.5f" % (r[0], r[1], w))
if abs(loose[-1] - want[-1]) < 0.05:
    failures.append("the pivot made no difference (%.4f against %.4f)" % (want[-1], loose[-1]))
width, height, bpp, image = pngframe.read_rows(sys.argv[2], pngframe.screen())
scale = height / (2 * 5.68)
clear = (51, 102, 153)
def drawn(y):
    row = image[y]
    return [px for px in range(width) if any(abs(row[px * bpp + i] - clear[i]) > 3 for i in range(3))]
top = next((y for y in range(height) if drawn(y)), None)
expect = width / 2 + scale * (want[-1] + 1.0 / 30.0 - 1.5)
span = drawn(top + 20) if top is not None else []
if not span or abs((span[0] + span[-1]) / 2.0 - expect) > 1.5:
    failures.append("the strider's head drawn over %s, its centre expected at x %.1f" % (span[:1] + span[-1:], expect))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
echo "the walker's feet stood on the clip's foot goals, drawn there; without foot IK they did not; the strider moved about its feet pivot"
