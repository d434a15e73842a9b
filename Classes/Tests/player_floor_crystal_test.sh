#!/bin/sh
# The first floor's crystal through the real program, as `./orvan run` plays the fight: the
# floor's crystal stand assembles Decorations/Crystal when the game shows the floor, a scene
# decoration whose start switches off the one of its pieces sunk in the ground (the shard, its
# middle on the ground's top) and keeps the floating crystal and its spark, and whose size
# breathes on the noise. Checked from the log (the one hiding line, naming the ground) and the
# "views" lines (2 of its 3 renderers shown, a size within the wobble's base +- half its
# amplitude that changes from pass to pass), and on the last frame through the case's own
# pinhole projection of the logged camera pose: points well inside the crystal and the spark
# show the colour of their material file, and where the shard would stand above the ground
# the ground shows as the floor cases derive it.
#   player_floor_crystal_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
. "$(dirname "$0")/checker_python.sh"
set -- -bundle "$work/bundle" $screen_args -frames 420 -draw-last 10 -screenshot "$work/frame.png" -console "enter 1" -console "later 80 phase Fight"
for n in 120 180 240 300 360; do
  set -- "$@" -console "later $n views"
done
ORVAN_RANDOM_SEED=7 timeout 280 "$player" "$@" > "$work/out1" 2>&1 || { tail -40 "$work/out1"; echo "the run failed"; exit 1; }
fail=0
check_run_errors 1
[ "$(grep -c "^Scene decoration: " "$work/out1")" -eq 1 ] && grep -qx "Scene decoration: Crystal (assembled) hides Shard, which touches Ground" "$work/out1" ||
  { grep "^Scene decoration: " "$work/out1"; echo "not the one hiding line for the shard"; fail=1; }
[ "$fail" -eq 0 ] || exit 1
"$python" - "$(dirname "$0")" "$assets" "$work/frame.png" "$work/out1" <<'PY'
import json, math, re, sys
sys.path.insert(0, sys.argv[1])
from floorscene import VEC, Frame, find_object, near, read_views
assets = sys.argv[2]
scene = json.load(open(assets + "/Scenes/Floor1.scene.json"))
def comp(o, cls):
    return next(c for c in o["components"] if c["class"] == cls or c.get("script") == cls)
stand = find_object(scene["gameObjects"], "CrystalStand")
place = comp(stand, "Transform")["m_LocalPosition"]
assembler = comp(stand, "Game.ModelAssembler")
crystal = json.load(open(assets + "/Resources/%s.prefab.json" % assembler["prefab"]))
wob = comp(crystal, "Game.SceneDecoration")["wobbleSettings"]
pieces = {n: comp(find_object(crystal["children"], n), "Transform") for n in ("Crystal", "Shard", "Spark")}
# The pieces are drawn in the stand's override materials, not the prefab's own.
def colour_of(name):
    material = next(o["materials"][0] for o in assembler["materialOverrides"] if o["rendererName"] == name)
    m = json.load(open(assets + material[len("Assets"):]))
    assert m["shader"] == "Unlit/Color"
    return tuple(round(255 * c) for c in m["properties"]["_Color"][:3]), m["properties"]["_Color"]
colour, albedo = colour_of("Crystal")
spark_colour = colour_of("Spark")[0]
failures = []
def watch(line, cur):
    m = re.match(r"Scene views: decoration Crystal \(assembled\) at %s size %s, (\d+) of (\d+) renderers shown, hidden Shard, (breathing|resting)$" % (VEC, VEC), line)
    if m:
        cur["crystal"] = ([float(m.group(i)) for i in (1, 2, 3)], float(m.group(4)), int(m.group(7)), int(m.group(8)), m.group(9))
passes, last = read_views(sys.argv[4], watch, ("crystal",))
if len(passes) < 6 or last is None:
    sys.exit("too few views passes (%d) or no last frame" % len(passes))
sizes = []
lo, hi = wob["base"] - wob["amplitude"] / 2, wob["base"] + wob["amplitude"] / 2
for i, p in enumerate(passes):
    c = p["crystal"]
    if not c:
        failures.append("pass %d: no crystal line" % i)
        continue
    at, size, shown, count, state = c
    sizes.append(size)
    if any(abs(a - b) > 1e-3 for a, b in zip(at, place)) or (shown, count, state) != (2, 3, "breathing") or not lo - 1e-4 <= size <= hi + 1e-4:
        failures.append("pass %d: the crystal is %s, wanted at %s, 2 of 3 shown, breathing, size within %.3f..%.3f" % (i, c, place, lo, hi))
if len(set(round(s, 4) for s in sizes)) < len(sizes) - 1:
    failures.append("the crystal's size does not breathe: %s" % sizes)
p = passes[last]
if not p["crystal"] or "q" not in p:
    sys.exit("no crystal or camera pose at the last frame")
at, size = p["crystal"][0], p["crystal"][1]
frame = Frame(assets, sys.argv[3], p)
floor, pixel = frame.floor, frame.pixel
def centre_of(name):
    lp = pieces[name].get("m_LocalPosition", [0, 0, 0])
    return [at[k] + size * lp[k] for k in range(3)], size * pieces[name].get("m_LocalScale", [1, 1, 1])[0]
found = []
for name, middle, edge, want in (("crystal",) + centre_of("Crystal") + (colour,), ("spark",) + centre_of("Spark") + (spark_colour,)):
    r = 0.25 * edge
    for d in ((0, 0, 0), (r, 0, 0), (-r, 0, 0), (0, r, 0), (0, -r, 0)):
        x, y, got = frame.at([middle[k] + d[k] for k in range(3)])
        found.append((name, round(x), round(y), got))
        if not near(got, want):
            failures.append("at (%.0f, %.0f), on the %s, the frame shows %s, its material is %s" % (x, y, name, got, want))
# The shard's upper half stood above the ground; switched off, the ground shows there.
shard, edge = centre_of("Shard")
ground = 0
for dx in (-0.25, 0.0, 0.25):
    q = (shard[0] + dx * edge, shard[1] + 0.3 * edge, shard[2] - 0.5 * edge)
    x, y = floor.to_pixel(q)
    want, face = floor.expected(x, y)
    if want is None or face is None or any(math.hypot(v[0] - q[0], v[2] - q[2]) < 1.5 for v in p["views"].values()):
        continue
    if near(pixel(x, y), want) and not near(pixel(x, y), colour):
        ground += 1
    else:
        failures.append("at (%.0f, %.0f), where the switched-off shard would stand, the frame shows %s, the ground is %s" % (x, y, pixel(x, y), want))
print("crystal %s size %.4f, points %s, %d ground points where the shard was, sizes %s" % (at, size, found, ground, sizes))
if ground < 1:
    failures.append("no point where the shard would stand could be checked")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
[ $? -eq 0 ] || fail=1
exit $fail
