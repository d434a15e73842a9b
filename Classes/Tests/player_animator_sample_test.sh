#!/bin/sh
# An animator controller evaluated in the real player (Assets/Scenes/AnimatorSample.scene.json):
# the rig's Animator runs Animators/Samples/ArmSample.controller.json, whose default state
# "Swing" loops ArmSwing.anim.json (the child "Arm" turns about z linearly, 0 -> 90 degrees in
# 1 s) and whose trigger "Raise" leads, with a transition of duration 0, to "Lift"
# (ArmLift.anim.json: the arm rises linearly, y 0 -> 2 in 2 s). Game.AnimatorSample logs in
# its Update at passes 20 and 40 and sets the trigger at pass 30.
# Time by hand: headless, pass n runs at game time 0.02 + (n - 2) / 30 (n >= 2); the director
# advances the animators by the time manager's delta of each pass: 0.02 in passes 1 and 2,
# 1/30 afterwards. A script's Update runs before that pass's state update, so it reads the
# pose and state of the pass before:
#   pass 20: Swing at 0.04 + 17/30 = 0.6067 s of its 1 s clip: t 0.607, arm z 54.600, y 0;
#   pass 30: the trigger is set; that pass's state update takes the transition, which ends at
#     once with Lift at time 0 (a transition taken adds no time to its destination);
#   pass 40: Lift after passes 31..39, 0.3 s of its 2 s clip: t 0.150, y 0.300, and z 0 (the
#     swing's rotation channel goes back to the arm's own pose).
# Both states and the nested machine "Raised" holding Lift carry a Game.ArmStateLog behaviour (a
# copy for this animator each): the default state is entered in the first pass (time 0); in pass
# 30 the transition to "Raised" passes its entry (the machine's behaviour hears it entered), leaves
# Swing after its updates of passes 2..29 (28) and enters Lift, all at that pass's time
# 0.02 + 28/30, the exit handed the controller playable (the long form of the message); a machine's
# behaviours hear its states too, so Lift's entry is logged by Raised's copy, then by Lift's. At pass 40
# AnimatorSample finds the three copies by their class, the first (Swing's) entered once, one
# layer with a state "Lift" and one parameter; its "OnAnimatorMove", asked in every state pass's
# root-motion step, has run once for each of passes 1..39.
# -frames 90 runs 47 passes: in the last frame Lift has played 17/30 s, so the unit cube "Arm"
# is centred at (0, 0.5667); the orthographic camera (size 3.2 at (0, 0, -10)) puts world (x, y)
# on pixel (W / 2 + s x, H / 2 + s y) from the bottom left, s = H / 6.4 (177.5 on the portrait
# 640 x 1136 screen, which shows x within +-1.8). The cube's colour is checked where
# the clip puts it and the clear colour where the unanimated cube would be.
# The flasher (1.2, -1.0) loops Flash.anim.json, whose object curve swaps its material.
# The hopper (1.2, 1.5, scale 0.5) runs HopSample.controller.json: "Rest" (its child "Body" at
# rest) goes at exit time 0.5 into the nested machine "Hop", whose "Up" (Body 1 up) leaves at exit
# time 0.5 through the machine's exit; the exit's transition on the bool "Far" (true) leads to
# "Land" (Body 1 down). Each transition is taken in the pass whose step carries the state's 1 s of
# time past 0.5, the overshoot carried into the next state; Game.HopStateLog logs the entries and
# the machine's enter and exit at that pass's time (Up's entry twice: "Hop"'s copy hears it, then Up's).
# "Hop" also carries Game.HopTimeLog, a time trigger at 0.25 made when the machine is entered, under
# the current id AnimatorSample sets in its first Update (the hash of "Base.Hop"); fed by Up's
# updates (each hands Up's time after that pass's step), it fires in the first pass whose step
# carries Up from the overshoot to 0.25 or beyond, and logs the trigger time, Up's time and the pass's
# time; the state's exit at 0.5 follows, and the last frame draws Body at (1.2, 1.0).
# The fader (no mesh) runs LayerFade.controller.json: a base layer swinging its child "Arm" (no
# position) under a layer "Over" of weight 1 whose "Lift" (ArmLift) goes at exit time 0.25 into
# "Still", a state with no motion, over a fixed 1 s. The layer weighs its weight times its motion
# weight, 1 - w with w the transition's progress (the overshoot past the exit, then 1/30 a pass),
# so the arm's y is Lift's y times (1 - w); the Arm's Game.RootMotionLog logs it at passes 20, 40,
# and Lift's Game.LayerGraphLog the controller playable's graph with those weights.
# The glower (-1.3, 0.2, scale 0.5) loops Glow.anim.json, whose float curves drive its lamp's
# material colour (green 0 -> 1 in 2 s), its spark's active flag (on until 0.99 s, then off), its
# Game.AnimatorSampleGlow's two fields and the controller's float "Glow", each linear. The
# script's Update at pass n reads what pass n - 1's pose pass wrote (nothing at pass 1: its fields'
# own 0, the parameter's default 0), the two fields' change announced once a pass; its attempt to set
# "Glow" at pass 10 is refused with a warning. The last frame draws the lamp in (1, g, 1) and no spark.
# The replayer (no mesh) plays the same clip, records it and plays the recording back.
# The syncer (0.6, -2.6, scale 0.4) runs SyncSample.controller.json: its base swings the child "Arm"
# (ArmSwing), and "Echo", a layer synchronised to the base with its own motion for the same state
# (ArmLift) and its timing flag, lays the lift over it at weight 0.5, then 1 from the update its
# Game.AnimatorSampleSync sets it. The state's length is the base clip's 1 s and the echo's 2 s
# weighed by the echo's weight, (1 - w) 1 + w 2; its time moves by each pass's step over it.
#   player_animator_sample_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/scene_bundle.sh"
run_scene_case Assets/Scenes/AnimatorSample.scene 90
grep -qF "orvan-player: 47 frames run" "$work/out" || { echo "not 47 passes"; exit 1; }
if grep -qF "is not valid. Animations will not play" "$work/out"; then echo "the controller was refused"; exit 1; fi
if grep -qE "MissingMethodException|Unable to find|Exception:" "$work/out"; then echo "a script call failed"; exit 1; fi
"$python" - "$(dirname "$0")" "$work/out" "$work/frame.png" "$assets" <<'PY' || exit 1
import re, sys
sys.path.insert(0, sys.argv[1])
import pngframe
everything = [l for l in open(sys.argv[2]).read().splitlines() if l.startswith("AnimatorSample: ")]
lines = [l for l in everything if l.startswith("AnimatorSample: frame ")]
behaviour_lines = [l for l in everything if not l.startswith("AnimatorSample: frame ")]
switch = "%.3f" % (0.02 + 28 / 30.0)
expected_behaviour = ["AnimatorSample: enter Swing layer 0 time 0.000",
                      "AnimatorSample: machine enter Base.Raised time %s" % switch,
                      "AnimatorSample: exit Swing layer 0 time %s after 28 updates playable valid" % switch,
                      "AnimatorSample: enter Lift layer 0 time %s" % switch,
                      "AnimatorSample: enter Lift layer 0 time %s" % switch,
                      "AnimatorSample: behaviours 3 entries 1 layers 1 has Lift 1 parameters 1 moves 39"]
pattern = re.compile(r"AnimatorSample: frame (\d+) time ([-\d.]+) state (\w+) t ([-\d.]+) arm z ([-\d.]+) y ([-\d.]+)$")
# frame: (time, state, normalised time, z degrees, y)
swing = 0.04 + 17 / 30.0
expected = {20: (0.02 + 18 / 30.0, "Swing", swing, 90 * swing, 0.0), 40: (0.02 + 38 / 30.0, "Lift", 0.3 / 2, 0.0, 0.3)}
failures = []
if behaviour_lines != expected_behaviour:
    failures.append("behaviour lines %s, expected %s" % (behaviour_lines, expected_behaviour))
seen = {}
for line in lines:
    m = pattern.match(line)
    if not m:
        failures.append("unreadable line: " + line)
        continue
    seen[int(m.group(1))] = (float(m.group(2)), m.group(3), float(m.group(4)), float(m.group(5)), float(m.group(6)))
if sorted(seen) != sorted(expected):
    failures.append("logged frames %s, expected %s" % (sorted(seen), sorted(expected)))
for frame, want in expected.items():
    got = seen.get(frame)
    if not got:
        continue
    # z goes through a quaternion and back: within 0.05 degrees; the rest within the log's rounding.
    tolerances = (0.0015, None, 0.0015, 0.05, 0.0015)
    for name, g, w, tol in zip(("time", "state", "t", "z", "y"), got, want, tolerances):
        if tol is None:
            if g != w:
                failures.append("frame %d: state %s, expected %s" % (frame, g, w))
        elif abs(g - w) > tol:
            failures.append("frame %d: %s %.4f, expected %.4f" % (frame, name, g, w))
width, height, bpp, rows = pngframe.read_rows(sys.argv[3], pngframe.screen())
def at(x, y):
    row = rows[height - 1 - y]
    return tuple(row[x * bpp:x * bpp + 3])
pixel = pngframe.ortho_pixel(width, height, 3.2)
clear = (51, 102, 153)
centre = 17 / 30.0
checks = [((0.0, centre), "cube"), ((0.0, centre + 0.4), "cube"), ((0.0, centre - 0.4), "cube"),
          ((0.0, centre - 0.6), "clear"), ((0.0, centre + 0.6), "clear"), ((0.6, centre), "clear")]
# Root motion: the walkers' animators loop RootWalk (RootT.x 0 -> 1 in 1 s); the motion is in
# the animator's own space, so at scale 0.5 the Walker goes 0.5 m a second of play. The Strider's
# HalfStride takes the motion in OnAnimatorMove and moves by half of it (no builtin move). Pass n's
# Update sees passes 1..n-1 played: pass 20 0.04 + 17/30 s, pass 40 0.04 + 37/30 s (past the loop's end).
played = {20: 0.04 + 17 / 30.0, 40: 0.04 + 37 / 30.0}
stride = {"Walker": (2.2 * -1, 0.5), "Strider": (2.2, 0.25)}
motion = {}
for line in open(sys.argv[2]).read().splitlines():
    m = re.match(r"RootMotion: (\w+) frame (\d+) x ([-\d.]+) y ([-\d.]+)$", line)
    if m:
        motion[(m.group(1), int(m.group(2)))] = (float(m.group(3)), float(m.group(4)))
for name, (y, speed) in stride.items():
    for frame, t in played.items():
        got = motion.get((name, frame))
        want = (-1.2 + speed * t, y)
        if not got or abs(got[0] - want[0]) > 0.0015 or abs(got[1] - want[1]) > 0.0015:
            failures.append("%s at frame %d: %s, expected x %.4f y %.4f" % (name, frame, got, want[0], want[1]))
if len(motion) != 6:
    failures.append("root motion lines %s, expected two for each walker and the fader's arm" % sorted(motion))
# The fader: Lift's clip keys and the transition from the controller; pass n's Update sees
# passes 1..n-1 (steps 0.02, 0.02, then 1/30).
import json
fade = json.load(open(sys.argv[4] + "/Resources/Animators/Samples/LayerFade.controller.json"))
lift_state = fade["layers"][1]["stateMachine"]["states"][0]
leave = lift_state["transitions"][0]
lift_keys = json.load(open(sys.argv[4] + "/Resources/Animations/Samples/ArmLift.anim.json"))["curves"][0]["keys"]
lift_length = lift_keys[-1]["time"]
def lift_y(t):
    t = min(max(t, 0.0), lift_length)
    for a, b in zip(lift_keys, lift_keys[1:]):
        if a["time"] <= t <= b["time"]:
            u = (t - a["time"]) / (b["time"] - a["time"])
            return a["value"][1] + (b["value"][1] - a["value"][1]) * u
    return lift_keys[-1]["value"][1]
fade_steps = [0.02, 0.02] + [1 / 30.0] * 45
t, progress, taking = 0.0, None, None
fade_y = {}
for n in range(1, 40):
    before, t = t, t + fade_steps[n - 1]
    if progress is None and before / lift_length < leave["exitTime"] <= t / lift_length:
        # The overshoot past the exit, in seconds of the fixed duration.
        progress, taking = (t / lift_length - leave["exitTime"]) * lift_length / leave["duration"], n
    elif progress is not None:
        progress += fade_steps[n - 1] / leave["duration"]
    if n + 1 in (20, 40):
        w = min(max(progress or 0.0, 0.0), 1.0)
        fade_y[n + 1] = lift_y(t) * (1.0 - w)
for frame, want in fade_y.items():
    got = motion.get(("Arm", frame))
    whole = lift_y(played[frame])
    if not got or abs(got[1] - want) > 0.0015:
        failures.append("the fader's arm at frame %d: %s, expected y %.4f (the layer whole would give %.4f)" % (frame, got, want, whole))
if taking is None or not all(abs(fade_y[f] - lift_y(played[f])) > 0.05 for f in fade_y):
    failures.append("the fader's transition (taken at pass %s) shows no fade" % taking)
# The fader's Lift carries Game.LayerGraphLog, which walks the controller playable it is handed
# (the long form of "OnStateUpdate", after pass n's state update, at that pass's time): one
# input, the layer mixer, with a port for each layer: the base at 1, "Over" at its weight times
# the fade's 1 - w; Over's root has three ports, the current state whole (the next one has no
# motion, so the layer fades instead) and the interruption's pose at 0.
def fade_after(passes):
    t, w = 0.0, None
    for n in range(1, passes + 1):
        before, t = t, t + fade_steps[n - 1]
        if w is None and before / lift_length < leave["exitTime"] <= t / lift_length:
            w = (t / lift_length - leave["exitTime"]) * lift_length / leave["duration"]
        elif w is not None:
            w += fade_steps[n - 1] / leave["duration"]
    return min(max(w or 0.0, 0.0), 1.0)
graph_pattern = re.compile(r"LayerGraph: time ([-\d.]+) inputs (\d+) layers (\d+) weights ([-\d.]+) ([-\d.]+) root (\d+) current ([-\d.]+) next ([-\d.]+) held ([-\d.]+)$")
graph_lines = [graph_pattern.match(l) for l in open(sys.argv[2]).read().splitlines() if l.startswith("LayerGraph: ")]
fades = []
for m in graph_lines:
    if not m:
        failures.append("unreadable layer graph line")
        continue
    n = int(round((float(m.group(1)) - 0.02) * 30)) + 2
    w = fade_after(n)
    fades.append(w)
    want = (1, 2, 1.0, fade["layers"][1]["weight"] * (1.0 - w), 3, 1.0, 0.0, 0.0)
    got = (int(m.group(2)), int(m.group(3)), float(m.group(4)), float(m.group(5)), int(m.group(6)), float(m.group(7)), float(m.group(8)), float(m.group(9)))
    if any(abs(g - e) > 1.5e-4 for g, e in zip(got, want)):
        failures.append("the fader's graph at pass %d: %s, expected %s" % (n, got, want))
if len(fades) != 3 or not any(0.0 < w < 1.0 for w in fades) or fades[0] != 0.0:
    failures.append("layer graph lines at fades %s, expected three: one before the fade and others during it" % fades)
# Below each root, the current and the next state's mixer: one clip playable (each layer's states
# have one clip), then the state's held pose at 0. After pass n's state update the current clip
# has played the steps of passes 1..n: the base's Swing (ArmSwing, looping) at that time modulo its
# length, Over's Lift (ArmLift, once) at that time; the clip's duration is its length from its
# keys. The next state, "Still", has no motion: an empty port at 0.
swing_keys = json.load(open(sys.argv[4] + "/Resources/Animations/Samples/ArmSwing.anim.json"))["curves"][0]["keys"]
swing_length = swing_keys[-1]["time"]
clip_lines = [l for l in open(sys.argv[2]).read().splitlines() if l.startswith("LayerClips: ")]
clip_pattern = re.compile(r"LayerClips: time ([-\d.]+) layer (\d) current 2: ([-\d.]+) ([-\d.]+) ([-\d.]+) held ([-\d.]+) next 2: ([-\d.]+) ([-\d.]+) ([-\d.]+) held ([-\d.]+)$")
clip_layers = []
for line in clip_lines:
    m = clip_pattern.match(line)
    if not m:
        failures.append("unreadable layer clips line: " + line)
        continue
    n = int(round((float(m.group(1)) - 0.02) * 30)) + 2
    layer = int(m.group(2))
    clip_layers.append((n, layer))
    played_n = sum(fade_steps[:n])
    if layer == 0:
        current = (swing_length, played_n - swing_length * int(played_n / swing_length), 1.0)
    else:
        current = (lift_length, min(played_n, lift_length), 1.0)
    want = current + (0.0, 0.0, 0.0, 0.0, 0.0)
    got = tuple(float(m.group(i)) for i in range(3, 11))
    if any(abs(g - e) > 2e-4 for g, e in zip(got, want)):
        failures.append("layer %d's clip playables at pass %d: %s, expected %s" % (layer, n, got, want))
graph_passes = [int(round((float(m.group(1)) - 0.02) * 30)) + 2 for m in graph_lines if m]
if len(graph_passes) != 3 or clip_layers != [(n, l) for n in graph_passes for l in (0, 1)]:
    failures.append("layer clips lines at %s, expected both layers at each layer graph line's pass %s" % (clip_layers, graph_passes))
# The last frame (47 passes, 0.04 + 45/30 s): each walker where its share of the motion puts it,
# and the clear colour at its start and where the other's share would have put it.
last = 0.04 + 45 / 30.0
walker, strider = -1.2 + 0.5 * last, -1.2 + 0.25 * last
checks += [((walker, -2.2), "cube"), ((-1.2, -2.2), "clear"), ((strider, -2.2), "clear"),
           ((strider, 2.2), "cube"), ((-1.2, 2.2), "clear"), ((walker, 2.2), "clear")]
# The flasher's animator loops Flash (an animator clip): its object curve sets the renderer's
# material, Dim from 0 and Lit from 0.5 s of each 1 s cycle (keys read from the clip). Pass n's
# animator has played 0.02 (n = 1) or 0.04 + (n - 2) / 30 s, its LateUpdate logs at game time
# 0 or 0.02 + (n - 2) / 30 the material it is drawn with whenever it changes.
import json
flash = json.load(open(sys.argv[4] + "/Resources/Animations/Samples/Flash.anim.json"))
keys = [(k["time"], k["object"].rsplit("/", 1)[1].split(".")[0]) for k in flash["curves"][1]["keys"]]
period = flash["curves"][0]["keys"][-1]["time"]
def worn(n):
    t = 0.02 if n == 1 else 0.04 + (n - 2) / 30.0
    t -= period * int(t / period)
    return [name for time, name in keys if time <= t][-1]
want_flash, last_worn = [], None
for n in range(1, 48):
    if worn(n) != last_worn:
        last_worn = worn(n)
        want_flash.append("AnimatorFlash: wears %s at time %.3f" % (last_worn, 0.0 if n == 1 else 0.02 + (n - 2) / 30.0))
got_flash = [l for l in open(sys.argv[2]).read().splitlines() if l.startswith("AnimatorFlash: ")]
if got_flash != want_flash:
    failures.append("flasher lines %s, expected %s" % (got_flash, want_flash))
# The last frame's material is Lit (magenta): the cube's centre in it, the clear colour beside it.
colours = {"AnimatorSampleLit": (255, 0, 255), "AnimatorSampleDim": (255, 255, 0)}
centre_pixel = at(*pixel(1.2, -1.0))
if any(abs(g - c) > 3 for g, c in zip(centre_pixel, colours[worn(47)])):
    failures.append("the flasher's centre is %s, expected %s (%s)" % (centre_pixel, colours[worn(47)], worn(47)))
checks += [((1.2, -0.6), "clear"), ((1.2, -1.4), "clear"), ((0.8, -1.0), "clear")]
# The hopper: passes' steps 0.02, 0.02, then 1/30; pass n's game time 0 (n = 1) or 0.02 + (n - 2) / 30.
steps = [0.02, 0.02] + [1 / 30.0] * 45
def crossing(start, carried):
    t = carried
    for n in range(start, 48):
        before, t = t, t + steps[n - 1]
        if before < 0.5 <= t:
            return n, t - 0.5
    return None, None
def reaching(start, carried, point):
    t = carried
    for n in range(start, 48):
        t += steps[n - 1]
        if t >= point:
            return n, t
    return None, None
rise, over = crossing(1, 0.0)
fall, _ = crossing(rise + 1, over) if rise else (None, None)
fire, up_time = reaching(rise + 1, over, 0.25) if rise else (None, None)
pass_time = lambda n: "%.3f" % (0.0 if n == 1 else 0.02 + (n - 2) / 30.0)
want_hop = ["HopSample: enter Rest time 0.000"]
if rise and fall and fire and fire < fall:
    want_hop += ["HopSample: machine enter Base.Hop time " + pass_time(rise), "HopSample: enter Up time " + pass_time(rise),
                 "HopSample: enter Up time " + pass_time(rise),
                 "HopSample: trigger Base.Hop at 0.250 state t %.3f time %s" % (up_time, pass_time(fire)),
                 "HopSample: machine exit Base.Hop time " + pass_time(fall), "HopSample: enter Land time " + pass_time(fall)]
got_hop = [l for l in open(sys.argv[2]).read().splitlines() if l.startswith("HopSample: ")]
if got_hop != want_hop:
    failures.append("hopper lines %s, expected %s" % (got_hop, want_hop))
checks += [((1.2, 1.0), "cube"), ((1.2, 1.6), "clear"), ((1.2, 2.0), "clear")]
# The glower: each curve's value from its keys at the time pass n - 1 left its clip.
glow_clip = json.load(open(sys.argv[4] + "/Resources/Animations/Samples/Glow.anim.json"))
def curve_at(attribute, t):
    keys = [c for c in glow_clip["curves"] if c["attribute"] == attribute][0]["keys"]
    for a, b in zip(keys, keys[1:]):
        if a["time"] <= t <= b["time"]:
            return a["value"] + (b["value"] - a["value"]) * (t - a["time"]) / (b["time"] - a["time"])
    return keys[-1]["value"]
glow_pattern = re.compile(r"AnimatorGlow: frame (\d+) level ([-\d.]+) pulse ([-\d.]+) glow ([-\d.]+) spark (\d) applied (\d+)$")
glow_lines = [glow_pattern.match(l) for l in open(sys.argv[2]).read().splitlines() if l.startswith("AnimatorGlow: ")]
if len(glow_lines) != 47 or not all(glow_lines):
    failures.append("%d glower lines (or an unreadable one), expected 47" % len(glow_lines))
for m in filter(None, glow_lines):
    n = int(m.group(1))
    if n == 1:
        want = (0.0, 0.0, 0.0, 1, 0)
    else:
        t = 0.02 if n == 2 else 0.04 + (n - 3) / 30.0
        want = (curve_at("level", t), curve_at("pulse", t), curve_at("Glow", t), 1 if curve_at("m_IsActive", t) > 0.001 else 0, n - 1)
    got = (float(m.group(2)), float(m.group(3)), float(m.group(4)), int(m.group(5)), int(m.group(6)))
    if any(abs(g - w) > 2e-4 for g, w in zip(got[:3], want[:3])) or got[3:] != want[3:]:
        failures.append("glower at pass %d: %s, expected %s" % (n, got, want))
# The replayer plays the same clip, recording its animator from its first update and playing the
# recording back from update R + 1 (R its "replay"). Frame k, recorded by pass k, holds the values
# of clip time T(k) (0.02, then 0.04 + (k - 2) / 30) stamped T(k) - 0.02; playback from time 0 moves
# by each pass's 1/30 and loads the first frame stamped later: pass R + 1 + j plays frame j + 2, then
# the newest, R. Update n reads pass n - 1: live up to n = R + 1, then frame min(n - R, R), with the
# fields, the spark's flag and the parameter as recorded, and a change announced until the newest
# frame repeats (min(n - 1, 2R - 1)).
scene = json.load(open(sys.argv[4] + "/Scenes/AnimatorSample.scene.json"))
replayer = [o for o in scene["gameObjects"] if o["m_Name"] == "Replayer"][0]
R = [c for c in replayer["components"] if c.get("script") == "Game.AnimatorSampleGlow"][0]["replay"]
def recorded_time(k):
    return 0.02 if k == 1 else 0.04 + (k - 2) / 30.0
replay_lines = [glow_pattern.match(l.replace("AnimatorReplay: ", "AnimatorGlow: ", 1)) for l in open(sys.argv[2]).read().splitlines() if l.startswith("AnimatorReplay: ")]
if len(replay_lines) != 47 or not all(replay_lines):
    failures.append("%d replayer lines (or an unreadable one), expected 47" % len(replay_lines))
for m in filter(None, replay_lines):
    n = int(m.group(1))
    if n == 1:
        want = (0.0, 0.0, 0.0, 1, 0)
    else:
        t = recorded_time(n - 1) if n <= R + 1 else recorded_time(min(n - R, R))
        want = (curve_at("level", t), curve_at("pulse", t), curve_at("Glow", t), 1 if curve_at("m_IsActive", t) > 0.001 else 0, min(n - 1, 2 * R - 1))
    got = (float(m.group(2)), float(m.group(3)), float(m.group(4)), int(m.group(5)), int(m.group(6)))
    if any(abs(g - w) > 2e-4 for g, w in zip(got[:3], want[:3])) or got[3:] != want[3:]:
        failures.append("replayer at pass %d: %s, expected %s" % (n, got, want))
if sum(1 for l in open(sys.argv[2]).read().splitlines() if re.match(r"Parameter 'Hash -?\d+' is controlled by a curve\.$", l)) != 1:
    failures.append("the glower's refused parameter write was not warned once")
green = curve_at("material._Color.g", last)
lamp = at(*pixel(-1.3, 0.2))
if any(abs(g - w) > 3 for g, w in zip(lamp, (255, round(255 * green), 255))):
    failures.append("the glower's lamp is %s, expected (255, %d, 255)" % (lamp, round(255 * green)))
checks += [((-1.3, 0.95), "clear"), ((-1.3, 0.5), "clear")]
# The syncer: after pass k its state has moved by each pass's step over the length that pass gave
# it, from the echo's weight in that pass (0.5 before the update that lifts it to 1). Update n
# reads pass n - 1: both layers report the state's time and length; the arm turns by the swing at
# the time's fraction of 1 s and rises by the echo's weight times the lift at that fraction of 2 s.
sync_ctl = json.load(open(sys.argv[4] + "/Resources/Animators/Samples/SyncSample.controller.json"))
echo = sync_ctl["layers"][1]
syncer = [o for o in scene["gameObjects"] if o["m_Name"] == "Syncer"][0]
lift_at = [c for c in syncer["components"] if c.get("script") == "Game.AnimatorSampleSync"][0]["lift"]
def keyed(keys, t, axis):
    t = min(max(t, keys[0]["time"]), keys[-1]["time"])
    for a, b in zip(keys, keys[1:]):
        if a["time"] <= t <= b["time"]:
            return a["value"][axis] + (b["value"][axis] - a["value"][axis]) * (t - a["time"]) / (b["time"] - a["time"])
    return keys[-1]["value"][axis]
def echo_weight(n):
    return 1.0 if n >= lift_at else echo["weight"]
def synced_after(passes):
    t, length = 0.0, None
    for n in range(1, passes + 1):
        timing = echo_weight(n) if echo.get("syncedTiming") else 0.0
        length = (1.0 - timing) * swing_length + timing * lift_length
        t += fade_steps[n - 1] / length
    return t, length
def synced_pose(passes):
    t, _ = synced_after(passes)
    cycle = t - int(t)
    return keyed(swing_keys, cycle * swing_length, 2), echo_weight(passes) * keyed(lift_keys, cycle * lift_length, 1)
sync_pattern = re.compile(r"AnimatorSync: frame (\d+) layer 0 t ([-\d.]+) length ([-\d.]+) layer 1 t ([-\d.]+) length ([-\d.]+) weight ([-\d.]+) arm z ([-\d.]+) y ([-\d.]+)$")
sync_lines = [sync_pattern.match(l) for l in open(sys.argv[2]).read().splitlines() if l.startswith("AnimatorSync: ")]
if len(sync_lines) != 2 or not all(sync_lines) or [int(m.group(1)) for m in sync_lines] != [20, 40]:
    failures.append("syncer lines %s, expected frames 20 and 40" % [m.group(0) if m else None for m in sync_lines])
for m in filter(None, sync_lines):
    n = int(m.group(1))
    t, length = synced_after(n - 1)
    z, y = synced_pose(n - 1)
    want = (t, length, t, length, echo_weight(n), z, y)
    got = tuple(float(m.group(i)) for i in range(2, 9))
    if any(abs(g - w) > tol for g, w, tol in zip(got, want, (3e-4, 3e-4, 3e-4, 3e-4, 0.005, 0.05, 3e-4))):
        failures.append("syncer at frame %d: %s, expected %s" % (n, got, tuple(round(w, 4) for w in want)))
    # The base's clip alone would leave the arm at 0 and time the state by 1 s.
    if abs(y) < 0.05 or abs(length - swing_length) < 0.05:
        failures.append("syncer at frame %d: the echo's own clip shows nowhere (y %.4f, length %.4f)" % (n, y, length))
_, sync_y = synced_pose(47)
checks += [((0.6, -2.6 + 0.4 * sync_y), "cube"), ((0.6, -2.6), "clear"), ((0.6, -2.6 + 0.2 * sync_y), "clear")]
for (x, y), what in checks:
    got = at(*pixel(x, y))
    is_clear = all(abs(g - c) <= 3 for g, c in zip(got, clear))
    if (what == "clear") != is_clear:
        failures.append("world (%.2f, %.2f) pixel %s is %s, expected %s" % (x, y, pixel(x, y), got, what))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
echo "the animator posed the arm where its states' clips put it, moved the walkers by their root motion, swapped the flasher's material took the hopper out of its nested machine, faded the fader's upper layer with its transition, drove the glower's colour, flag, fields and parameter by its float curves and laid the syncer's own clip over its base at the weighed timing"
