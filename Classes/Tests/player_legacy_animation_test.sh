#!/bin/sh
# Legacy clips played by Animation components in the real player
# (Assets/Scenes/LegacyAnimationSample.scene.json). The cube "Bob" plays
# Animations/Samples/Bob.anim.json automatically, looping over 2 s: its position, its z angle,
# the red of its material and its child "Marker" (a green cube half its size in front of it,
# active until 0.99 s, then off, its blue rising through its renderer's material binding). "CulledBob" plays the same clip far outside the view with
# culling by renderer visibility: its renderer is never seen, so its clip never moves it.
# The orthographic camera at (0, 0, -10), size 5.68, puts world (x, y) on pixel
# (W / 2 + s x, H / 2 + s y) from the bottom left, s = H / 11.36 (100 on 640 x 1136).
# Time by hand: headless, a pass runs every second display refresh; the time manager's first
# pass stays at 0 (the scene loads and the clip starts there), its second steps 0.02 s, each
# later one 1/30 s: after pass n (n >= 2) the clip time is 0.02 + (n - 2) / 30, and -frames F
# runs 2 + F / 2 passes (F = 30, 90, 150: t = 0.52, 1.52, 2.52).
# Everything expected is worked out below from the clip's keys, read from its JSON by Python
# (piecewise linear): each frame's pixels inside and just outside the turned square, the red
# the curve gives at that time, the marker's green while it is active. The events at 0.5 and
# 1.5 s call Game.LegacyAnimationSample.OnBeat on the cube: beats at passes 17, 47 and 77
# (t = 0.52, 1.52, 2.52), each once and in order; an event fires as the time steps, before that
# pass writes its pose, so the logged position is the clip's at the pass before (t - 1/30). The
# handler also reads its state through the script API (name, count, time, length, weight). The
# events at 1.0 s (each loop) call OnSwing with the event record (float, int, text, its state);
# of the cube's two other script components, the one whose OnSwing takes two numbers is reported
# and skipped, the next hears the float. "Spinner" (green, at (0, 3.5)) plays Spin.anim.json, a
# compressed clip: its rotation keys are stored packed and read back quantised; its turn is worked
# out from the keys through clip_compression.py (a transcription of the packed layout) and the
# flat tangents' Hermite blend, then checked at the square's pixels. The event at 0.25 s hands
# OnMark its object, a texture: the cube's handler taking a texture hears it, the one taking a
# script component is reported and not called. "Stepper" (white, near (0, -3)) adds the middle
# second of its clip Step (frames 30 to 90 at 60 a second) as "StepMiddle" when it starts and
# plays it: its square is where Step's keys put it at 0.5 s plus the cut's looped time. A curve
# on the cube's script component drives its field "swing", which each beat logs. The event at
# 1.25 s calls OnRest, a coroutine: it logs once in that pass and once in the next. "Swapper" (at
# (-2, 2)) plays Swap.anim.json, an object curve swapping its renderer's material at 0.5 and 1.5 s
# (green, magenta, green): the key at or before the clip time, the clip looping over its keys plus
# one frame (2 + 1/60 s). Its script logs each material it is drawn with, in the pass it changes.
#   player_legacy_animation_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the pixel checks"; exit 77; }
fresh_home
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/LegacyAnimationSample.scene
for frames in 30 90 150; do
  timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames $frames -draw-last 10 -screenshot "$work/frame$frames.png" > "$work/out$frames" 2>&1
  status=$?
  cat "$work/out$frames"
  [ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
  grep -qF "orvan-player: $((2 + frames / 2)) frames run" "$work/out$frames" || { echo "not $((2 + frames / 2)) passes for $frames refreshes"; exit 1; }
  grep -qF "$(frame_line "$work/frame$frames.png")" "$work/out$frames" || { echo "no frame written"; exit 1; }
  grep -q "Unable to find type" "$work/out$frames" && { echo "a script class was not found"; exit 1; }
done
"$python" - "$(dirname "$0")" "$assets/Resources/Animations/Samples/Bob.anim.json" "$work" "$assets/Resources/Animations/Samples/Spin.anim.json" \
    "$assets/Resources/Animations/Samples/Step.anim.json" "$assets/Resources/Animations/Samples/Swap.anim.json" <<'PY' || exit 1
import json, math, sys
sys.path.insert(0, sys.argv[1])
sys.path.insert(0, sys.argv[1] + "/../../Runtime/Animation/Tests")
import pngframe
import clip_compression
clip = json.load(open(sys.argv[2]))
work = sys.argv[3]
length = 2.0

def curve(kind, path="", attribute=None):
    for c in clip["curves"]:
        if c["kind"] == kind and c["path"] == path and c.get("attribute") == attribute:
            return c["keys"]
    raise SystemExit("no %s curve on '%s' %s" % (kind, path, attribute))

def linear(keys, t, length=length):
    # The keys' tangents are "linear" (or a flat hold): straight lines between the keys.
    t = t % length
    for a, b in zip(keys, keys[1:]):
        if a["time"] <= t <= b["time"]:
            f = (t - a["time"]) / (b["time"] - a["time"])
            va, vb = a["value"], b["value"]
            if isinstance(va, list):
                return [x + f * (y - x) for x, y in zip(va, vb)]
            return va + f * (vb - va)
    return keys[-1]["value"]

position = lambda t: linear(curve("position"), t)
angle = lambda t: linear(curve("euler"), t)[2]
red = lambda t: linear(curve("float", "", "_Color.r"), t)
marker_on = lambda t: linear(curve("float", "Marker", "m_IsActive"), t) > 0.001
# The marker's blue goes through the renderer's own binding (registered in the binding cache).
marker_blue = lambda t: linear(curve("float", "Marker", "material._Color.b"), t)
step = 1.0 / 30

# The spinner's keys as the packed clip gives them back: whole hundredths of a second (unchanged
# here) and each quaternion through its 32-bit form; flat tangents pack as all-zero slopes, so
# between keys each component follows the Hermite blend 3s^2 - 2s^3, then the result is normalised.
spin = json.load(open(sys.argv[4]))
assert spin.get("compressed") is True
spin_keys = [(k["time"], clip_compression.unpack_quat(clip_compression.pack_quat(k["value"])[0]))
             for k in spin["curves"][0]["keys"]]
spin_length = spin_keys[-1][0]
def spin_angle(t):
    t = t % spin_length
    for (ta, qa), (tb, qb) in zip(spin_keys, spin_keys[1:]):
        if ta <= t <= tb:
            s = (t - ta) / (tb - ta)
            h = 3 * s * s - 2 * s * s * s
            q = [a + h * (b - a) for a, b in zip(qa, qb)]
            n = math.sqrt(sum(c * c for c in q))
            return 2 * math.atan2(q[2] / n, q[3] / n)
    raise SystemExit("no spinner key span at %.3f" % t)

# The stepper's clip cut to [0.5, 1.5] s and moved to start at 0: one second, looping.
step_keys = json.load(open(sys.argv[5]))["curves"][0]["keys"]
step_position = lambda t: linear(step_keys, 0.5 + (t % 1.0), 2.0)

# The swapper's material: the key at or before the time in a loop of its keys' span plus a frame.
swap = json.load(open(sys.argv[6]))
swap_keys = swap["curves"][0]["keys"]
swap_length = swap_keys[-1]["time"] + 1.0 / swap["sampleRate"]
def swap_material(t):
    t = t % swap_length
    name = swap_keys[0]["object"]
    for k in swap_keys:
        if k["time"] <= t:
            name = k["object"]
    return name.rsplit("/", 1)[1].split(".")[0]
swap_colours = {"LegacySampleMarker": (0, 255, 0), "LegacySampleSwap": (255, 0, 255)}

failures = []
# The beats of the longest run: once each, in order, at the pass's time, with the pose of the
# pass before; the culled copy where the scene put it after each.
lines = [l.rstrip("\n") for l in open(work + "/out150") if l.startswith("LegacyAnimationSample:") and "the swapper" not in l]
# The swapper's log: each pass's time (the first at 0, the second 0.02, then 1/30 s a pass), a line
# wherever the material changes.
swaps, last = [], None
for n in range(1, 2 + 150 // 2 + 1):
    t = 0.0 if n == 1 else 0.02 + (n - 2) * (1.0 / 30)
    m = swap_material(t)
    if m != last:
        swaps.append("LegacyAnimationSample: the swapper wears %s at time %.3f" % (m, t))
        last = m
got_swaps = [l.rstrip("\n") for l in open(work + "/out150") if l.startswith("LegacyAnimationSample: the swapper")]
if got_swaps != swaps or len(swaps) != 4:
    failures.append("out150 swapped\n  %s\nexpected\n  %s" % ("\n  ".join(got_swaps), "\n  ".join(swaps)))
times = [0.52, 1.52, 2.52]
mark = "LegacyAnimationSample: mark with the texture Checker"
want = ["LegacyAnimationSample: StepMiddle cut from Step (2.000 s) lasts 1.000 s, 2 states", mark]
for n, t in enumerate(times, 1):
    x, y, _ = position(t - step)
    want.append("LegacyAnimationSample: beat %d at time %.3f, at (%.3f, %.3f)" % (n, t, x, y))
    # The clip's curve on the handler's own script field, as the pass before wrote it.
    want.append("LegacyAnimationSample: the swing field reads %.3f" % linear(curve("float", "", "swing"), t - step))
    # The state read through the script API: its play time (unwrapped) and the clip's length.
    want.append("LegacyAnimationSample: state Bob of 1, time %.3f of %.3f, weight 1.000, playing" % (t, max(k["time"] for c in clip["curves"] for k in c["keys"])))
    want.append("LegacyAnimationSample: the culled copy is at (100.000, -2.000)")
    if n == 1:
        # The swing at 1.0 s comes between the beats, handed its whole event record.
        want.append("LegacyAnimationSample: OnSwing at 1.000 (float 0.250, int 3, text swing, fired by the legacy component, state Bob)")
        # Then the cube's other two script components in their order: the one taking two numbers is
        # reported (below) and not called, the next still hears it.
        want.append("LegacyAnimationSample: echo of the swing, float 0.250")
        # 1.25 s: OnRest is a coroutine, its first step in that pass, its second in the next.
        want.append("LegacyAnimationSample: rest begins at %.3f" % (0.02 + 37 * step))
        want.append("LegacyAnimationSample: rest ends at %.3f" % (0.02 + 38 * step))
    if n == 2:
        want.append(mark)   # 2.25 s: the loop's second pass over the mark
if lines != want:
    failures.append("out150 logged\n  %s\nexpected\n  %s" % ("\n  ".join(lines), "\n  ".join(want)))
refused = "Failed to call AnimationEvent OnSwing of class LegacyAnimationSampleTwoNumbers."
if sum(1 for l in open(work + "/out150") if l.startswith(refused)) != 1:
    failures.append("out150: the handler of two numbers was not reported exactly once")
# The texture is no script component: reported at each of the two marks, never called.
refused = "Failed to call AnimationEvent OnMark of class LegacyAnimationSampleEcho."
if sum(1 for l in open(work + "/out150") if l.startswith(refused)) != 2:
    failures.append("out150: the handler wanting a script component was not reported once a mark")
for frames, beats in ((30, 1), (90, 2)):
    got = [l for l in open(work + "/out%d" % frames) if l.startswith("LegacyAnimationSample: beat")]
    if len(got) != beats:
        failures.append("out%d: %d beats, expected %d" % (frames, len(got), beats))

clear = (51, 102, 153)
for frames in (30, 90, 150):
    t = 0.02 + (frames / 2) / 30
    path = work + "/frame%d.png" % frames
    width, height, bpp, rows = pngframe.read_rows(path, pngframe.screen())
    scale = height / (2 * 5.68)
    cx, cy, _ = position(t)
    a = math.radians(angle(t))
    body = (int(round(255 * red(t))), 255, 255)
    green = (0, 255, int(round(255 * marker_blue(t))))
    def at(x, y):
        row = rows[height - 1 - y]
        return tuple(row[x * bpp:x * bpp + 3])
    def pixel(u, v):
        # A turn about +z takes x towards y: anticlockwise on the screen.
        x = cx + u * math.cos(a) - v * math.sin(a)
        y = cy + u * math.sin(a) + v * math.cos(a)
        return int(math.floor(width / 2 + scale * x)), int(math.floor(height / 2 + scale * y))
    steps = [i / 10.0 - 0.5 for i in range(11)]
    for u in steps:
        for v in steps:
            checks = []
            if max(abs(u), abs(v)) < 0.45:
                checks.append(((u * 0.9, v * 0.9), "inside"))
            checks.append(((u * 1.12, v * 1.12), "outside"))
            for (pu, pv), what in checks:
                if what == "outside" and max(abs(pu), abs(pv)) < 0.55:
                    continue
                if what == "inside":
                    m = max(abs(pu), abs(pv))
                    if 0.2 < m < 0.3:
                        continue   # the marker's edge
                    expected = green if (m <= 0.2 and marker_on(t)) else body
                else:
                    expected = clear
                x, y = pixel(pu, pv)
                got = at(x, y)
                if any(abs(g - w) > 3 for g, w in zip(got, expected)):
                    failures.append("frame %d (t %.3f): %s point (%.2f, %.2f) at pixel (%d, %d) is %s, expected %s" % (frames, t, what, pu, pv, x, y, got, expected))
    # The stepper: white inside, the clear colour around it.
    sx, sy, _ = step_position(t)
    for u in steps:
        for v in steps:
            for k, expected, what in ((0.9, (255, 255, 255), "inside"), (1.12, clear, "outside")):
                pu, pv = u * k, v * k
                if what == "outside" and max(abs(pu), abs(pv)) < 0.55:
                    continue
                px, py = int(math.floor(width / 2 + scale * (sx + pu))), int(math.floor(height / 2 + scale * (sy + pv)))
                got = at(px, py)
                if any(abs(g - w) > 3 for g, w in zip(got, expected)):
                    failures.append("frame %d (t %.3f): stepper %s point (%.2f, %.2f) at pixel (%d, %d) is %s, expected %s" %
                                    (frames, t, what, pu, pv, px, py, got, expected))
    # The swapper: its square in the material its key gives, the clear colour around it.
    for u in steps:
        for v in steps:
            for k, expected, what in ((0.9, swap_colours[swap_material(t)], "inside"), (1.12, clear, "outside")):
                pu, pv = u * k, v * k
                if what == "outside" and max(abs(pu), abs(pv)) < 0.55:
                    continue
                px, py = int(math.floor(width / 2 + scale * (-2 + pu))), int(math.floor(height / 2 + scale * (2 + pv)))
                got = at(px, py)
                if any(abs(g - w) > 3 for g, w in zip(got, expected)):
                    failures.append("frame %d (t %.3f): swapper %s point (%.2f, %.2f) at pixel (%d, %d) is %s, expected %s" %
                                    (frames, t, what, pu, pv, px, py, got, expected))
    # The spinner: the whole square is its material's green, the ring around it the clear colour.
    sa = spin_angle(t)
    if frames == 30 and not 0.2 < sa < 0.4:
        failures.append("the spinner's angle at %.3f is %.3f rad, expected between the first keys' turn" % (t, sa))
    for u in steps:
        for v in steps:
            for k, expected, what in ((0.9, (0, 255, 0), "inside"), (1.12, clear, "outside")):
                pu, pv = u * k, v * k
                if what == "outside" and max(abs(pu), abs(pv)) < 0.55:
                    continue
                x = 0 + pu * math.cos(sa) - pv * math.sin(sa)
                y = 3.5 + pu * math.sin(sa) + pv * math.cos(sa)
                px, py = int(math.floor(width / 2 + scale * x)), int(math.floor(height / 2 + scale * y))
                got = at(px, py)
                if any(abs(g - w) > 3 for g, w in zip(got, expected)):
                    failures.append("frame %d (t %.3f): spinner %s point (%.2f, %.2f) at pixel (%d, %d) is %s, expected %s (angle %.2f deg)" %
                                    (frames, t, what, pu, pv, px, py, got, expected, math.degrees(sa)))
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)
PY
echo "the legacy clip drew the cube, its colour and its marker where its keys put them; the packed clip turned the spinner as its decoded keys say; the cut clip moved the stepper; the swapper wore the material of each key; the beats and marks came once each; the culled copy stayed"
