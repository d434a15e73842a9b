#!/bin/sh
# The first floor's torch glows through the real program, as `./orvan run` plays the fight:
# its disc faces the scene camera and breathes its size. Checked from the "views" lines: the
# glow is shown at the torch, in the colour its scene entry gives (tint x intensity), and its
# size stays within the wobble's base +- half its amplitude while it changes from pass to pass.
# On the last frame the case's own pinhole projection of the logged camera pose finds the
# disc's middle and points around it (on the plane facing the camera) in that colour, and
# points well outside it in what the floor cases derive for the ground or the background.
#   player_torch_glow_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
. "$(dirname "$0")/checker_python.sh"
set -- -bundle "$work/bundle" $screen_args -frames 420 -draw-last 10 -screenshot "$work/frame.png" -console "enter 1" -console "later 80 phase Fight"
for n in 150 200 250 300 350; do
  set -- "$@" -console "later $n views"
done
ORVAN_RANDOM_SEED=7 timeout 280 "$player" "$@" > "$work/out1" 2>&1 || { tail -40 "$work/out1"; echo "the run failed"; exit 1; }
fail=0
check_run_errors 1
[ "$fail" -eq 0 ] || exit 1
"$python" - "$(dirname "$0")" "$assets" "$work/frame.png" "$work/out1" <<'PY'
import json, math, re, sys
sys.path.insert(0, sys.argv[1])
from floorscene import VEC, NUM, Frame, find_object, near, read_views
assets = sys.argv[2]
# The torch's entry in the floor scene: its place, its tint times intensity, its wobble.
scene = json.load(open(assets + "/Scenes/Floor1.scene.json"))
torch = find_object(scene["gameObjects"], "Torch")
place = next(c for c in torch["components"] if c["class"] == "Transform")["m_LocalPosition"]
glow = next(c for c in torch["components"] if c.get("script") == "Game.GlowSprite")
tint = [glow["tint"][k] * glow["intensity"] for k in "rgb"]
want = tuple(round(255 * c) for c in tint)
wob = glow["wobbleSettings"]
mesh = json.load(open(assets + "/Resources/Meshes/Disc.mesh"))
inner = min(math.hypot(v[0], v[1]) for v in mesh["vertices"][1:]) * math.cos(math.pi / (len(mesh["vertices"]) - 1))
failures, sizes = [], []
def watch(line, cur):
    m = re.match(r"Scene views: glow Torch at %s size %s colour %s, (shown|hidden)$" % (VEC, NUM, VEC), line)
    if m:
        cur["glow"] = {"at": [float(m.group(i)) for i in (1, 2, 3)], "size": float(m.group(4)), "colour": [float(m.group(i)) for i in (5, 6, 7)], "shown": m.group(8) == "shown"}
passes, last = read_views(sys.argv[4], watch, ("glow",))
if len(passes) < 6 or last is None:
    sys.exit("too few views passes (%d) or no last frame" % len(passes))
for i, p in enumerate(passes):
    g = p["glow"]
    if not g or not g["shown"]:
        failures.append("pass %d: the torch's glow is not shown" % i)
        continue
    if any(abs(a - b) > 1e-3 for a, b in zip(g["at"], place)) or any(abs(a - b) > 1e-3 for a, b in zip(g["colour"], tint)):
        failures.append("pass %d: the glow is at %s in %s, the scene says %s and %s" % (i, g["at"], g["colour"], place, tint))
    if not wob["base"] - wob["amplitude"] / 2 - 1e-3 <= g["size"] <= wob["base"] + wob["amplitude"] / 2 + 1e-3:
        failures.append("pass %d: a size of %s, outside %s +- %s" % (i, g["size"], wob["base"], wob["amplitude"] / 2))
    sizes.append(g["size"])
if len(set(sizes)) < 3:
    failures.append("the glow does not breathe: sizes %s" % sizes)
print("glow sizes %s, colour %s" % (sizes, want))

end = passes[last]
if end["glow"]:
    frame = Frame(assets, sys.argv[3], end)
    floor, pixel = frame.floor, frame.pixel
    c = end["glow"]["at"]
    r = inner * end["glow"]["size"]
    # The disc faces the camera: its plane is across the line from the camera to its middle.
    d = [c[i] - end["rig"][i] for i in range(3)]
    n = math.sqrt(sum(x * x for x in d))
    d = [x / n for x in d]
    right = [d[2], 0.0, -d[0]]
    rn = math.hypot(right[0], right[2])
    right = [x / rn for x in right]
    up = [d[1] * right[2] - d[2] * right[1], d[2] * right[0] - d[0] * right[2], d[0] * right[1] - d[1] * right[0]]
    on = lambda a, s: [c[i] + s * (math.cos(a) * right[i] + math.sin(a) * up[i]) for i in range(3)]
    inside = [c] + [on(math.radians(a), 0.6 * r) for a in range(0, 360, 60)]
    got_in = 0
    for p in inside:
        px, py, got = frame.at(p)
        if near(got, want):
            got_in += 1
        else:
            failures.append("at (%.0f, %.0f), on the glow, the frame shows %s, the glow is %s" % (px, py, got, want))
    got_out = 0
    for a in range(0, 360, 45):
        px, py = floor.to_pixel(on(math.radians(a), 1.8 * r))
        expected, face = floor.expected(px, py)
        if expected is None:
            continue
        got = pixel(px, py)
        if near(got, expected):
            got_out += 1
        elif near(got, want):
            failures.append("at (%.0f, %.0f), well outside the glow, the frame still shows its colour" % (px, py))
    print("on the glow %d of %d points; outside it %d points as derived" % (got_in, len(inside), got_out))
    if got_out < 3:
        failures.append("fewer than three points outside the glow show what the floor gives there")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
[ $? -eq 0 ] || fail=1
exit $fail
