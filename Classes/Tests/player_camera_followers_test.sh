#!/bin/sh
# The scene camera's rig switched to another follower through the real program, as
# `./orvan run` starts the fight: "follower pullback" puts the pull-back follower on the rig,
# following the hero. Checked from the "views" lines: before the switch the rig holds the follow
# controller's height (the hero's plus the offset); after it the logged pull-back grows once
# the hero moves faster than 1 a second (the blows' pushes), never passes 130, and the rig
# rises above that height by an amount the rule explains (it never sinks below it). A bad name only warns and keeps the follower. On the
# last frame, drawn from the raised pose, the hero's shadow disc is found where the case's own
# pinhole projection of the logged pose puts it, in its colour, and a point past it shows the
# ground as the floor cases derive it.
#   player_camera_followers_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
. "$(dirname "$0")/checker_python.sh"
fail=0
set -- -bundle "$work/bundle" $screen_args -frames 400 -draw-last 10 -screenshot "$work/frame.png" \
  -console "enter 1" -console "later 80 phase Fight" -console "later 85 views" -console "later 90 follower sideways" -console "later 90 follower pullback"
n=100
while [ $n -le 380 ]; do
  set -- "$@" -console "later $n views"
  n=$((n + 20))
done
ORVAN_RANDOM_SEED=7 timeout 280 "$player" "$@" > "$work/out1" 2>&1 || { tail -40 "$work/out1"; echo "the run failed"; exit 1; }
check_run_errors 1
grep -q "^Scene views: the rig follows with pullback (kind 3)$" "$work/out1" || { echo "no switch to the pull-back follower"; fail=1; }
grep -q "Scene views: follower NAME: rig, lookahead, focus, pullback, chase or follow" "$work/out1" || { echo "a bad follower name is not refused"; fail=1; }
[ "$fail" -eq 0 ] || exit 1
"$python" - "$(dirname "$0")" "$assets" "$work/frame.png" "$work/out1" <<'PY'
import json, math, re, sys
sys.path.insert(0, sys.argv[1])
import pngframe
from floorscene import Floor
W, H = pngframe.screen()
assets = sys.argv[2]
num = r"(-?[0-9.]+)"
vec = r"\(%s, %s, %s\)" % (num, num, num)
quat = r"\(%s, %s, %s, %s\)" % (num, num, num, num)
failures = []
# Each "views" pass: the rig, its target, the offset, the pull-back (after the switch) and the views.
passes, cur, last = [], None, None
for line in open(sys.argv[4]):
    if line.startswith("Scene views: the last frame"):
        last = len(passes)
        continue
    m = re.match(r"Scene views: (\d+) views, rig %s, target (.+?), ready" % vec, line)
    if m:
        cur = {"rig": [float(m.group(i)) for i in (2, 3, 4)], "target": m.group(5), "pullback": None, "views": {}}
        passes.append(cur)
        continue
    if cur is None:
        continue
    m = re.match(r"Scene views: camera rotation %s, field of view %s, \S+, offset %s" % (quat, num, vec), line)
    if m:
        cur["q"], cur["fov"] = [float(m.group(i)) for i in (1, 2, 3, 4)], float(m.group(5))
        cur["offset"] = [float(m.group(i)) for i in (6, 7, 8)]
        continue
    m = re.match(r"Scene views: follower pullback, pull-back %s" % num, line)
    if m:
        cur["pullback"] = float(m.group(1))
        continue
    m = re.match(r"Scene views: View (\S+) (.+) (shown|hidden) at %s turned" % vec, line)
    if m:
        v = {"shown": m.group(3) == "shown", "at": [float(m.group(i)) for i in (4, 5, 6)]}
        s = re.search(r", shadow at %s size" % vec, line)
        v["shadow"] = [float(s.group(i)) for i in (1, 2, 3)] if s else None
        cur["views"][m.group(2)] = v
if len(passes) < 10 or last is None:
    sys.exit("too few views passes (%d) or no last frame" % len(passes))
first, after = passes[0], passes[1:]
hero = first["target"]
if first["pullback"] is not None:
    failures.append("the follow controller logs a pull-back before the switch")
def lift(p):
    return p["rig"][1] - (p["views"][p["target"]]["at"][1] + p["offset"][1])
if abs(lift(first)) > 2e-3:
    failures.append("before the switch the rig is %.4f off the follow height" % lift(first))
grew = False
for i, p in enumerate(after):
    if p["target"] != hero:
        failures.append("pass %d follows %s, not %s" % (i + 1, p["target"], hero))
        continue
    if p["pullback"] is None:
        failures.append("pass %d logs no pull-back" % (i + 1))
        continue
    if not 0 <= p["pullback"] <= 130:
        failures.append("pass %d: a pull-back of %s" % (i + 1, p["pullback"]))
    # Each frame the rig is eased back to the height (11 per second) and lifted by 0.1 per
    # second of the pull-back: it stays above, at most about 0.1/11 of the pull-back.
    if lift(p) < -2e-3 or lift(p) > p["pullback"] * 0.1 / 11 + 0.02:
        failures.append("pass %d: the rig is %.4f over the follow height with a pull-back of %.4f" % (i + 1, lift(p), p["pullback"]))
    if i and after[i - 1]["pullback"] is not None and p["pullback"] > after[i - 1]["pullback"] + 1:
        grew = True
print("hero %s; pull-backs %s; lifts %s" % (hero, [p["pullback"] for p in after], ["%.3f" % lift(p) for p in after if p["pullback"] is not None]))
if not grew:
    failures.append("the pull-back never grew while the hero ran")
end = passes[last]
if end["pullback"] is None or end["pullback"] <= 0 or lift(end) < 0.002:
    failures.append("the last frame is not drawn from a raised rig")

# The hero's shadow disc on the last frame, as the shadow case finds it.
prefab = json.load(open(assets + "/Resources/Prefabs/BlobShadow.prefab.json"))
shadow = next(c for c in prefab["components"] if c.get("script") == "Game.BlobShadow")
size = next(c for c in prefab["components"] if c["class"] == "Transform")["m_LocalScale"][0]
mesh = json.load(open(assets + "/Resources/Meshes/Disc.mesh"))
radius = min(math.hypot(v[0], v[1]) for v in mesh["vertices"][1:]) * math.cos(math.pi / (len(mesh["vertices"]) - 1)) * size
row = next(l.rstrip("\n").split("\t") for l in open(assets + "/Resources/Config/Floors.tsv") if l.startswith("floor_1\t"))
preset = json.load(open(assets + "/Resources/Environments/%s.json" % row[13]))
light = (preset["ShadowTint"], preset["ShadowIntensity"]) if preset.get("ShadowIntensity", -1) >= 0 else (shadow["Tint"], shadow["Intensity"])
want = tuple(round(255 * light[0][k] * light[1]) for k in "rgb")
floor = Floor(assets, W, H, pose=(end["rig"], end["q"], end["fov"]))
w, h, bpp, rows = pngframe.read_rows(sys.argv[3], (W, H))
pixel = lambda x, y: tuple(rows[int(y)][int(x) * bpp:int(x) * bpp + 3])
near = lambda a, b: all(abs(p - q) <= 3 for p, q in zip(a, b))
shown = {n: v for n, v in end["views"].items() if v["shown"]}
me = shown.get(end["target"])
if not me or not me["shadow"]:
    failures.append("the hero is not shown with a shadow on the last frame")
else:
    def clear(p, px, py):
        if not (4 <= px <= W - 4 and 0.28 * H <= py <= 0.76 * H):
            return False
        return not any(o != end["target"] and math.hypot(v["at"][0] - p[0], v["at"][2] - p[2]) < 1.4 for o, v in shown.items())
    x0, y0, z0 = me["shadow"]
    on, checked = 0, 0
    for a in (-90, -45, 0, 45, 90):
        d = (math.sin(math.radians(a)), -math.cos(math.radians(a)))
        p = (x0 + d[0] * 0.9 * radius, y0, z0 + d[1] * 0.9 * radius)
        px, py = floor.to_pixel(p)
        if not clear(p, px, py):
            continue
        checked += 1
        got = pixel(px, py)
        if near(got, want):
            on += 1
        else:
            failures.append("at (%.0f, %.0f), on the hero's shadow, the frame shows %s, the shadow is %s" % (px, py, got, want))
    p = (x0, 0.0, z0 - radius - 0.25)
    px, py = floor.to_pixel(p)
    ground, face = floor.expected(px, py)
    if clear(p, px, py) and ground is not None and face is not None:
        got = pixel(px, py)
        if not near(got, ground):
            failures.append("at (%.0f, %.0f), past the hero's shadow, the frame shows %s, the ground is %s" % (px, py, got, ground))
        else:
            print("past the shadow at (%.0f, %.0f): the ground %s" % (px, py, got))
    print("hero's shadow: %d of %d points in its colour %s" % (on, checked, want))
    if on < 3:
        failures.append("fewer than three points of the hero's shadow drawn where the raised pose puts them")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
[ $? -eq 0 ] || fail=1
exit $fail
