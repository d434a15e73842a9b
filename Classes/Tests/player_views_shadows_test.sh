#!/bin/sh
# A flat shadow under every fighter through the real program, as `./orvan run` starts the
# fight: each shown view logs its shadow on the ground under its model (at the prefab's
# height and size, in the floor preset's shadow tint times its intensity), and on the last frame the disc's
# pixels, found by the case's own pinhole projection of the logged camera pose, show that
# colour while a point just past the disc shows the ground as the floor cases derive it.
# Points under a piece a fighter wears (a weapon in its hand) are left out.
#   player_views_shadows_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
. "$(dirname "$0")/checker_python.sh"
fail=0
ORVAN_RANDOM_SEED=7 timeout 280 "$player" -bundle "$work/bundle" $screen_args -frames 200 -draw-last 10 -screenshot "$work/frame.png" \
  -console "enter 1" -console "later 80 phase Fight" > "$work/out1" 2>&1 || { tail -40 "$work/out1"; echo "the run failed"; exit 1; }
check_run_errors 1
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
rig = q = fov = None
views, bars, worn = {}, [], []
last = False
for line in open(sys.argv[4]):
    if line.startswith("Scene views: the last frame"):
        last = True
        continue
    if not last:
        continue
    m = re.match(r"Scene views: (\d+) views, rig %s" % vec, line)
    if m:
        rig = [float(m.group(i)) for i in (2, 3, 4)]
        continue
    m = re.match(r"Scene views: camera rotation %s, field of view %s" % (quat, num), line)
    if m:
        q, fov = [float(m.group(i)) for i in (1, 2, 3, 4)], float(m.group(5))
        continue
    # A piece a fighter wears (its weapon in the hand) may stand over its own shadow.
    m = re.match(r"Scene views: View \S+ .+ wears \S+ at %s size %s$" % (vec, vec), line)
    if m:
        worn.append(([float(m.group(i)) for i in (1, 2, 3)], math.sqrt(sum(float(m.group(i)) ** 2 for i in (4, 5, 6))) / 2))
        continue
    m = re.match(r"Scene views: View (\S+) (.+) (shown|hidden) at %s turned" % vec, line)
    if m:
        v = {"shown": m.group(3) == "shown", "at": [float(m.group(i)) for i in (4, 5, 6)]}
        s = re.search(r", shadow at %s size %s colour %s" % (vec, num, vec), line)
        v["shadow"] = {"at": [float(s.group(i)) for i in (1, 2, 3)], "size": float(s.group(4)), "colour": [float(s.group(i)) for i in (5, 6, 7)]} if s else None
        v["shadow hidden"] = ", shadow hidden" in line
        b = re.search(r", bar \d at \(%s, %s\)" % (num, num), line)
        if b:
            bars.append((float(b.group(1)), H - float(b.group(2))))
        views[m.group(2)] = v
if rig is None or q is None or not views:
    sys.exit("no views logged at the last frame")

# The prefab's own numbers: height held, disc size, tint times intensity; the disc's radius
# from its mesh.
prefab = json.load(open(assets + "/Resources/Prefabs/BlobShadow.prefab.json"))
shadow = next(c for c in prefab["components"] if c.get("script") == "Game.BlobShadow")
size = next(c for c in prefab["components"] if c["class"] == "Transform")["m_LocalScale"][0]
mesh = json.load(open(assets + "/Resources/Meshes/Disc.mesh"))
radius = min(math.hypot(v[0], v[1]) for v in mesh["vertices"][1:]) * math.cos(math.pi / (len(mesh["vertices"]) - 1)) * size
# The floor's preset lights the shadows when it gives an intensity (Config/Floors.tsv names
# the first floor's preset): its tint times its intensity, over the prefab's own.
floor = next(l.rstrip("\n").split("\t") for l in open(assets + "/Resources/Config/Floors.tsv") if l.startswith("floor_1\t"))
preset = json.load(open(assets + "/Resources/Environments/%s.json" % floor[13]))
light = (preset["ShadowTint"], preset["ShadowIntensity"]) if preset.get("ShadowIntensity", -1) >= 0 else (shadow["Tint"], shadow["Intensity"])
tint = [light[0][k] * light[1] for k in "rgb"]
want = tuple(round(255 * c) for c in tint)
print("shadow: height %.3f, size %.2f, inner radius %.3f, colour %s" % (shadow["FixedHeight"], size, radius, want))

failures = []
shown = {n: v for n, v in views.items() if v["shown"]}
for n, v in sorted(shown.items()):
    s = v["shadow"]
    if not s:
        failures.append("%s: shown without a shadow" % n)
        continue
    if abs(s["at"][0] - v["at"][0]) > 2e-3 or abs(s["at"][2] - v["at"][2]) > 2e-3 or abs(s["at"][1] - shadow["FixedHeight"]) > 2e-3:
        failures.append("%s: its shadow is at %s, its model at %s" % (n, s["at"], v["at"]))
    if abs(s["size"] - size) > 1e-3 or any(abs(a - b) > 1e-3 for a, b in zip(s["colour"], tint)):
        failures.append("%s: its shadow is size %s colour %s, the prefab says %s and %s" % (n, s["size"], s["colour"], size, tint))

floor = Floor(assets, W, H, pose=(rig, q, fov))
w, h, bpp, rows = pngframe.read_rows(sys.argv[3], (W, H))
pixel = lambda x, y: tuple(rows[int(y)][int(x) * bpp:int(x) * bpp + 3])
near = lambda a, b: all(abs(p - q) <= 3 for p, q in zip(a, b))
def clear(n, p, px, py):
    """The point is nobody else's: away from the other fighters, the bars and the HUD."""
    if not (4 <= px <= W - 4 and 0.28 * H <= py <= 0.76 * H):
        return False
    if any(o != n and math.hypot(v["at"][0] - p[0], v["at"][2] - p[2]) < 1.1 for o, v in shown.items()):
        return False
    # Another fighter's body, 2 high and 1.4 wide, standing between the camera and the point.
    for o, v in shown.items():
        if o == n:
            continue
        fx, fy = floor.to_pixel(v["at"])
        hx, hy = floor.to_pixel([v["at"][0], v["at"][1] + 2.0, v["at"][2]])
        half = abs(floor.to_pixel([v["at"][0] + 0.7, v["at"][1], v["at"][2]])[0] - fx)
        if abs(px - fx) <= half and hy - 4 <= py <= fy + half:
            return False
    # A worn piece, within the square its half diagonal spans about its middle.
    for at, reach in worn:
        cx, cy = floor.to_pixel(at)
        half = abs(floor.to_pixel([at[0] + reach, at[1], at[2]])[0] - cx) + 2
        if abs(px - cx) <= half and abs(py - cy) <= half:
            return False
    return not any(abs(bx - px) < 70 and abs(by - py) < 24 for bx, by in bars)
inside_ok, outside_ok, shadows_ok = 0, 0, 0
for n, v in sorted(shown.items()):
    if not v["shadow"]:
        continue
    x0, y0, z0 = v["shadow"]["at"]
    matched = 0
    # Points on the disc on the camera's side of the model, which stands over its middle.
    for a in (-90, -45, 0, 45, 90):
        d = (math.sin(math.radians(a)), -math.cos(math.radians(a)))
        p = (x0 + d[0] * 0.9 * radius, y0, z0 + d[1] * 0.9 * radius)
        px, py = floor.to_pixel(p)
        if not clear(n, p, px, py):
            continue
        got = pixel(px, py)
        if near(got, want):
            matched += 1
        else:
            failures.append("%s: at (%.0f, %.0f), on its shadow, the frame shows %s, the shadow's colour is %s" % (n, px, py, got, want))
    inside_ok += matched
    shadows_ok += 1 if matched >= 3 else 0
    # Just past the disc toward the camera: the ground.
    p = (x0, 0.0, z0 - radius - 0.25)
    px, py = floor.to_pixel(p)
    if clear(n, p, px, py):
        ground, face = floor.expected(px, py)
        if ground is not None and face is not None:
            got = pixel(px, py)
            if near(got, ground):
                outside_ok += 1
            else:
                failures.append("%s: at (%.0f, %.0f), past its shadow, the frame shows %s, the ground is %s" % (n, px, py, got, ground))
print("fighters shown: %d; shadows with three or more points checked: %d; points on shadows %d, past them %d" % (len(shown), shadows_ok, inside_ok, outside_ok))
if shadows_ok < 3:
    failures.append("fewer than three shadows drawn clear of the others")
if outside_ok < 2:
    failures.append("fewer than two points past a shadow drawn clear of the others")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
[ $? -eq 0 ] || fail=1
exit $fail
