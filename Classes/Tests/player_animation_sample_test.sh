#!/bin/sh
# A fighter's skinned figure bent by its animator in the real player (Assets/Scenes/AnimationSample.scene.json):
# Game.AnimationSample makes a knight from Samples/knight (the floor's knight keeping its bone
# transforms: its rig is checked equal to Characters/knight's), raises its Attack at frame 60 and logs,
# after each frame's animation, the state, its normalised time, the local rotations of Spine,
# UpperArm.R and LowerArm.R and the world place of the right forearm's tip (Hand).
# Two runs, the last frame of each drawn: one before the attack (Idle), one with the Attack
# state alone after its 0.05 s transition. The orthographic camera at (6, 1, 0) looks along -x
# (size 1.3): world (x, y, z) lands on pixel (W / 2 + s z, H / 2 + s (y - 1)) from the bottom left,
# s = H / 2.6. Checked:
#   - the logged rotations are the Attack clip's Euler keys (Fighter/Attack.anim.json, linear in
#     each angle) at the state's time (normalised time x the clip's 0.6 s), within 1e-3;
#   - the logged tip is the forward kinematics of the rig's offsets (the prefab's local places)
#     and those key rotations, within 1e-3;
#   - the forearm's box (Meshes/FighterKnight.mesh: its centre and size on the LowerArm.R bone)
#     carried by that pose: points inside it, in front of the torso (z above 0.45), show the
#     knight's blue in the attack frame and the grey clear colour in the idle frame, where the
#     arm hangs; the skinned mesh is drawn where the bones put it, not at its bind pose;
#   - the attack frame's figure against a golden crop within 3/255 a channel;
#   - the clip's "OnStrike" event has not come yet (it is at 0.4 s), and no error on the way;
#   - the attack state's speed fitter, without a character to fit to, plays it at its own length and says so once;
#   - a third run of Assets/Scenes/OptimizedAnimationSample.scene, whose knight
#     (Samples/KnightOptimized) has no bone transforms: its animator poses the avatar's
#     skeleton and the skinned renderer takes its matrices from that pose. Same state and time
#     as the attack run, no bone transform under it, and its frame the attack frame's pixels.
#   player_animation_sample_test.sh PLAYER WORKDIR DATABUILD ASSETS GOLDENS
set -u
player=$1 work=$2 databuild=$3 assets=$4 goldens=$5
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the checks"; exit 77; }
fresh_home
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/AnimationSample.scene
for run in idle:106 attack:124; do
  how=${run%%:*} frames=${run#*:}
  timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames $frames -draw-last 10 -screenshot "$work/$how.png" > "$work/out-$how" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { cat "$work/out-$how"; echo "$how: exit status $status"; exit 1; }
  if grep -qE "Exception|Assertion failed|is not valid. Animations will not play|AnimationSample: no |rror" "$work/out-$how"; then
    grep -E "Exception|Assertion failed|is not valid|AnimationSample: no |rror" "$work/out-$how" | head; echo "$how: an error on the way"; exit 1
  fi
  grep -qF "$(frame_line "$work/$how.png")" "$work/out-$how" || { tail -20 "$work/out-$how"; echo "$how: no frame written"; exit 1; }
done
if grep -qF "Fight: strike" "$work/out-attack"; then echo "the blow came before its time"; exit 1; fi
# The attack state's speed fitter has no character here (no fight dresses the sample's knight): the state plays at
# its own length, which the pose checks below take, and the fitter says so once.
[ "$(grep -cxF "Animator speed fitter: no character source for kind 1 on knight(Clone); the state plays at its own length" "$work/out-attack")" -eq 1 ] ||
  { grep "Animator speed fitter" "$work/out-attack"; echo "attack: the fitter without a character did not say so once"; exit 1; }
# The knight without bone transforms, from a bundle of its own scene.
main_work=$work work=$work/optimized
rm -rf "$work" && mkdir -p "$work" || exit 2
build_scene_bundle Assets/Scenes/OptimizedAnimationSample.scene
work=$main_work
timeout 100 "$player" -bundle "$work/optimized/bundle" $screen_args -frames 124 -draw-last 10 -screenshot "$work/optimized.png" > "$work/out-optimized" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/out-optimized"; echo "optimized: exit status $status"; exit 1; }
if grep -qE "Exception|Assertion failed|is not valid. Animations will not play|AnimationSample: no |rror|no animated pose" "$work/out-optimized"; then
  grep -E "Exception|Assertion failed|is not valid|AnimationSample: no |rror|no animated pose" "$work/out-optimized" | head; echo "optimized: an error on the way"; exit 1
fi
grep -qF "$(frame_line "$work/optimized.png")" "$work/out-optimized" || { tail -20 "$work/out-optimized"; echo "optimized: no frame written"; exit 1; }
"$python" - "$(dirname "$0")" "$work" "$assets" "$goldens" "${ORVAN_RECORD_ANIMATION_GOLDENS:-}" <<'PY' || exit 1
import json, math, re, sys
sys.path.insert(0, sys.argv[1])
import pngframe
here, work, assets, goldens, record = sys.argv[1:6]
W, H = pngframe.screen()
line = re.compile(r"^AnimationSample: frame (\d+) state (\w+|\?) t ([-\d.]+) moving (\d)" + "".join(
    r" %s ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+)" % n for n in ("spine", "upper", "lower")) + r" tip ([-\d.]+) ([-\d.]+) ([-\d.]+)$")
def last(how):
    found = [m for m in map(line.match, open("%s/out-%s" % (work, how)).read().splitlines()) if m]
    if not found:
        print("%s: no pose logged" % how); sys.exit(1)
    m = found[-1]
    g = m.groups()
    return {"frame": int(g[0]), "state": g[1], "t": float(g[2]), "moving": int(g[3]),
            "spine": [float(v) for v in g[4:8]], "upper": [float(v) for v in g[8:12]], "lower": [float(v) for v in g[12:16]],
            "tip": [float(v) for v in g[16:19]]}
idle, attack, optimized = last("idle"), last("attack"), last("optimized")
print("idle: %s\nattack: %s\noptimized: %s" % (idle, attack, optimized))
failures = []
# The sample raises Attack on its 60th frame, at 60 frames a second: the idle frame comes before it and the
# attack frame after the controller's blend into Attack, so a shift in the frames is named as such.
controller = json.load(open(assets + "/Resources/Animators/Fighter.controller.json"))
blend = next(t["duration"] for s in controller["layers"][0]["stateMachine"]["states"] if s["name"] == "Idle"
             for t in s["transitions"] if t["to"] == "Base.Attack")
trigger, settled = 60, 60 + math.ceil(blend * 60 - 1e-9)
if idle["frame"] >= trigger:
    failures.append("the idle frame (%d) is not before the attack's trigger at frame %d" % (idle["frame"], trigger))
if attack["frame"] < settled:
    failures.append("the attack frame (%d) comes before the %.2f s blend from frame %d is over (frame %d)" % (attack["frame"], blend, trigger, settled))
if (optimized["frame"], optimized["state"], optimized["t"], optimized["moving"]) != (attack["frame"], attack["state"], attack["t"], attack["moving"]):
    failures.append("the knight without transforms is not where the attack run is in its states")
# Its bones are no transforms: the sample finds none of them (identity rotations, tip at the origin).
if optimized["lower"] != [0.0, 0.0, 0.0, 1.0] or optimized["tip"] != [0.0, 0.0, 0.0]:
    failures.append("the knight without transforms has bone transforms: %s %s" % (optimized["lower"], optimized["tip"]))
if idle["state"] != "Idle":
    failures.append("the idle frame is in %s" % idle["state"])
if attack["state"] != "Attack" or attack["moving"]:
    failures.append("the attack frame is not in Attack alone: %s moving %d" % (attack["state"], attack["moving"]))

# Quaternions (x, y, z, w) and the engine's Euler order (z, then x, then y).
def qmul(a, b):
    ax, ay, az, aw = a; bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)
def axis(k, deg):
    h = math.radians(deg) / 2
    v = [0.0, 0.0, 0.0]; v[k] = math.sin(h)
    return (v[0], v[1], v[2], math.cos(h))
def euler(e):
    return qmul(axis(1, e[1]), qmul(axis(0, e[0]), axis(2, e[2])))
def rotate(q, v):
    x, y, z, w = q
    p = qmul(qmul(q, (v[0], v[1], v[2], 0.0)), (-x, -y, -z, w))
    return p[:3]
def close_q(a, b):
    return min(max(abs(x - y) for x, y in zip(a, b)), max(abs(x + y) for x, y in zip(a, b)))

clip = json.load(open(assets + "/Resources/Animations/Fighter/Attack.anim.json"))
length = max(k["time"] for c in clip["curves"] for k in c["keys"])
def sample(path, time):
    for c in clip["curves"]:
        if c["path"] == path:
            keys = c["keys"]
            if time <= keys[0]["time"]:
                return keys[0]["value"]
            for a, b in zip(keys, keys[1:]):
                if a["time"] <= time <= b["time"]:
                    f = (time - a["time"]) / (b["time"] - a["time"])
                    return [x + (y - x) * f for x, y in zip(a["value"], b["value"])]
            return keys[-1]["value"]
    return [0, 0, 0]
time = attack["t"] * length
keyed = {n: euler(sample(p, time)) for n, p in (("spine", "Hips/Spine"), ("upper", "Hips/Spine/UpperArm.R"), ("lower", "Hips/Spine/UpperArm.R/LowerArm.R"))}
for n, q in keyed.items():
    d = close_q(q, attack[n])
    print("%s at %.4f s: keys give %s, logged %s (%.5f)" % (n, time, tuple(round(v, 4) for v in q), attack[n], d))
    if d > 1e-3:
        failures.append("%s's rotation is not the clip's at %.4f s" % (n, time))

# The rig's offsets from the prefab, which must be the floor knight's rig.
prefab = json.load(open(assets + "/Resources/Samples/knight.prefab.json"))
def rig(o, path=""):
    here = [(path, next(c for c in o["components"] if c["class"] == "Transform"))]
    for c in o.get("children", []):
        # The speech bubble's anchor is no bone of the rig.
        if all(k["class"] == "Transform" for k in c["components"]) and c["m_Name"] != "BubbleAnchor":
            here += rig(c, path + "/" + c["m_Name"])
    return here
floor_knight = json.load(open(assets + "/Resources/Characters/knight.prefab.json"))
if rig(prefab) != rig(floor_knight):
    failures.append("the sample's knight is not rigged as the floor's knight")
def local(path):
    node = prefab
    for part in path.split("/"):
        node = next(c for c in node["children"] if c["m_Name"] == part)
    return next(c for c in node["components"] if c["class"] == "Transform").get("m_LocalPosition", [0, 0, 0])
chain = [("Hips", None), ("Hips/Spine", "spine"), ("Hips/Spine/UpperArm.R", "upper"), ("Hips/Spine/UpperArm.R/LowerArm.R", "lower")]
def pose(rotations):
    """World place and rotation of LowerArm.R for the chain's rotations."""
    p, q = [0.0, 0.0, 0.0], (0.0, 0.0, 0.0, 1.0)
    for path, name in chain:
        off = rotate(q, local(path))
        p = [a + b for a, b in zip(p, off)]
        if name:
            q = qmul(q, rotations[name])
    return p, q
def point(rotations, v):
    p, q = pose(rotations)
    return [a + b for a, b in zip(p, rotate(q, v))]
tip = point(keyed, local("Hips/Spine/UpperArm.R/LowerArm.R/Hand"))
err = max(abs(a - b) for a, b in zip(tip, attack["tip"]))
print("tip by forward kinematics %s, logged %s (%.5f)" % (tuple(round(v, 4) for v in tip), attack["tip"], err))
if err > 1e-3:
    failures.append("the logged tip is not where the keys and offsets put it")

# The forearm's box from the figure's mesh, carried by the attack pose.
skin = next(c for c in next(c for c in prefab["children"] if c["m_Name"] == "Body")["components"] if c["class"] == "SkinnedMeshRenderer")
figure = json.load(open(assets + skin["m_Mesh"][len("Assets"):]))
bone = skin["m_Bones"].index("knight/Hips/Spine/UpperArm.R/LowerArm.R:Transform")
box = next(b for b in figure["boxes"] if b["bone"] == bone)
s = H / 2.6
to_pixel = lambda w: (int(W / 2 + s * w[2]), int(H / 2 + s * (w[1] - 1.0)))
frames = {how: pngframe.read_rows("%s/%s.png" % (work, how), (W, H)) for how in ("idle", "attack", "optimized")}
# Skinned from the skeleton's pose or from the bone transforms: the same figure, pixel for pixel.
# The figure must be there to compare: the attack frame holds the knight's blue.
a_rows, o_rows, step = frames["attack"][3], frames["optimized"][3], frames["attack"][2]
differing = sum(1 for ra, ro in zip(a_rows, o_rows) for i in range(0, W * step, step) if ra[i:i + 3] != ro[i:i + 3])
blue = sum(1 for r in a_rows for i in range(0, W * step, step) if r[i + 2] > r[i] + 60 and r[i + 1] > r[i] + 25)
print("optimized against attack: %d pixels differ; %d of the knight's" % (differing, blue))
if differing or blue < 1000:
    failures.append("the knight skinned from its skeleton is drawn otherwise than through its transforms (%d pixels)" % differing)
def rgb(how, x, y):
    w, h, bpp, rows = frames[how]
    return tuple(rows[h - 1 - y][x * bpp:x * bpp + 3])
knight = lambda c: c[2] > c[0] + 60 and c[1] > c[0] + 25
grey = lambda c: all(abs(v - 204) <= 2 for v in c)
checked = 0
for fy in (-0.35, 0.0, 0.35):
    for fz in (-0.35, 0.0, 0.35):
        v = [box["centre"][0], box["centre"][1] + fy * box["size"][1], box["centre"][2] + fz * box["size"][2]]
        w = point(keyed, v)
        if w[2] < 0.45:
            continue
        x, y = to_pixel(w)
        a, i = rgb("attack", x, y), rgb("idle", x, y)
        checked += 1
        print("forearm point %s at pixel (%d, %d): attack %s, idle %s" % (tuple(round(c, 3) for c in w), x, y, a, i))
        if not knight(a):
            failures.append("the bent forearm is not drawn at (%d, %d): %s" % (x, y, a))
        if not grey(i):
            failures.append("at (%d, %d) the idle frame shows %s, not the clear colour" % (x, y, i))
if checked < 3:
    failures.append("only %d forearm points in front of the torso" % checked)
for f in failures:
    print(f)
if failures:
    sys.exit(1)
# The figure's golden crop: the knight from its feet to above its head, arm reach included.
(x0, y0), (x1, y1) = to_pixel((0, -0.05, -0.7)), to_pixel((0, 2.05, 0.7))
w, h, bpp, rows = frames["attack"]
sys.exit(0 if pngframe.golden_crops(rows, h, bpp, {"attack": (x0, y0, x1 - x0, y1 - y0)}, "animation-sample", goldens, record) else 1)
PY
echo "the knight's forearm is drawn where its attack bends it"
