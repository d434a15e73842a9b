#!/bin/sh
# The first floor's moth through the real program, as `./orvan run` plays the fight: the
# floor's kind-1 spawner puts one copy of Prefabs/Moth on its two points when the floor is
# ready, and the kind-2 spawner beside it (the mode floor's, on the same scene) stays empty.
# From the "views" lines: the moth flies on the straight line between the scene's two points
# at their height, moves from pass to pass and turns back at the ends (it heads for both
# waypoints over the run). On the last frame the case's own pinhole projection of the logged
# camera pose finds the moth's middle and points around it (well inside its cube) in the
# colour of its material file, and the ground under it as the floor cases derive it.
#   player_floor_moth_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
. "$(dirname "$0")/checker_python.sh"
set -- -bundle "$work/bundle" $screen_args -frames 420 -draw-last 10 -screenshot "$work/frame.png" -console "enter 1" -console "later 80 phase Fight"
for n in 100 140 180 220 260 300 340 380; do
  set -- "$@" -console "later $n views"
done
ORVAN_RANDOM_SEED=7 timeout 280 "$player" "$@" > "$work/out1" 2>&1 || { tail -40 "$work/out1"; echo "the run failed"; exit 1; }
fail=0
check_run_errors 1
spawned=$(grep -c "^Floor kind spawner: " "$work/out1" | head -1)
grep -q "^Floor kind spawner: MothFlight spawned Moth(Clone) on 2 points for floor kind 1$" "$work/out1" || { echo "the moth was not spawned"; fail=1; }
grep "^Floor kind spawner: " "$work/out1" | grep -v "^Floor kind spawner: MothFlight removed its copy$" |
  grep -vx "Floor kind spawner: MothFlight spawned Moth(Clone) on 2 points for floor kind 1" && { echo "another spawner line (the mode floor's spawner spawned, or one warned)"; fail=1; }
[ "$(grep -c "^Floor kind spawner: MothFlight spawned" "$work/out1")" -eq 1 ] || { echo "the moth spawned more than once ($spawned spawner lines)"; fail=1; }
[ "$fail" -eq 0 ] || exit 1
"$python" - "$(dirname "$0")" "$assets" "$work/frame.png" "$work/out1" <<'PY'
import json, math, re, sys
sys.path.insert(0, sys.argv[1])
from floorscene import VEC, Frame, find_object, near, read_views
assets = sys.argv[2]
scene = json.load(open(assets + "/Scenes/Floor1.scene.json"))
def local(o):
    return next(c for c in o["components"] if c["class"] == "Transform").get("m_LocalPosition", [0, 0, 0])
flight = find_object(scene["gameObjects"], "MothFlight")
base = local(flight)
ends = [[base[i] + local(find_object(flight["children"], n))[i] for i in range(3)] for n in ("Near", "Far")]
prefab = json.load(open(assets + "/Resources/Prefabs/Moth.prefab.json"))
half = next(c for c in prefab["components"] if c["class"] == "Transform")["m_LocalScale"][0] / 2
material = next(c for c in prefab["components"] if c["class"] == "MeshRenderer")["m_Materials"][0]
m = json.load(open(assets + material[len("Assets"):]))
assert m["shader"] == "Unlit/Color", material
colour = tuple(round(255 * c) for c in m["properties"]["_Color"][:3])
failures = []
def watch(line, cur):
    m = re.match(r"Scene views: shuttle Moth\(Clone\) at %s size %s, heading for waypoint (\d+)$" % (VEC, VEC), line)
    if m:
        cur["moth"] = ([float(m.group(i)) for i in (1, 2, 3)], float(m.group(4)), int(m.group(7)))
passes, last = read_views(sys.argv[4], watch, ("moth",))
if len(passes) < 8 or last is None:
    sys.exit("too few views passes (%d) or no last frame" % len(passes))
a, b = ends
ab = [b[i] - a[i] for i in range(3)]
length = math.sqrt(sum(c * c for c in ab))
headings = set()
for i, p in enumerate(passes):
    if not p["moth"]:
        failures.append("pass %d: no moth" % i)
        continue
    at, size, heading = p["moth"]
    headings.add(heading)
    t = sum((at[k] - a[k]) * ab[k] for k in range(3)) / length ** 2
    off = [at[k] - (a[k] + t * ab[k]) for k in range(3)]
    if math.sqrt(sum(c * c for c in off)) > 2e-3 or not -1e-3 <= t <= 1 + 1e-3 or abs(size - 2 * half) > 1e-4:
        failures.append("pass %d: the moth is at %s (size %s), off the line from %s to %s (t %.3f)" % (i, at, size, a, b, t))
moved = [p["moth"][0] for p in passes if p["moth"]]
if len(set(tuple(round(c, 3) for c in m) for m in moved)) < len(moved) - 1:
    failures.append("the moth stands still: %s" % moved)
if headings != {0, 1}:
    failures.append("the moth headed only for waypoints %s: it never turned back" % sorted(headings))
p = passes[last]
if not p["moth"] or "q" not in p:
    sys.exit("no moth or camera pose at the last frame")
frame = Frame(assets, sys.argv[3], p)
floor, pixel = frame.floor, frame.pixel
at = p["moth"][0]
# Points well inside the cube (its inscribed ball) show it however it is turned.
inside = []
r = 0.5 * half
for d in ((0, 0, 0), (r, 0, 0), (-r, 0, 0), (0, r, 0), (0, -r, 0)):
    x, y, got = frame.at([at[k] + d[k] for k in range(3)])
    inside.append((round(x), round(y), got))
    if not near(got, colour):
        failures.append("at (%.0f, %.0f), on the moth, the frame shows %s, its material is %s" % (x, y, got, colour))
def clear(q):
    return all(math.hypot(v[0] - q[0], v[2] - q[2]) > 1.5 for v in p["views"].values())
ground = 0
for dx in (0.0, -0.8, 0.8):
    q = (at[0] + dx, 0.0, at[2])
    if not clear(q):
        continue
    x, y = floor.to_pixel(q)
    want, face = floor.expected(x, y)
    if want is None or face is None:
        continue
    if near(pixel(x, y), want):
        ground += 1
    else:
        print("at (%.0f, %.0f), the ground under the moth, the frame shows %s, the ground is %s" % (x, y, pixel(x, y), want))
print("moth %s, points %s, %d ground points under it, headings %s" % (at, inside, ground, sorted(headings)))
if ground < 1:
    failures.append("no point under the moth shows the ground")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
[ $? -eq 0 ] || fail=1
exit $fail
