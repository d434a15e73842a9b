#!/bin/sh
# The chase rig on the scene camera through the real program: "follower chase" puts the HUD's
# chase rig on the rig, following the hero. From the "views" lines: the logged heading stays
# flat and within one; every pass after the switch the camera looks straight at the hero; the
# rig sinks from the follow controller's height to exactly 7 over the hero and settles 10 behind
# it, within 12 degrees of the heading (which trails the hero's turns). On the last frame, drawn from the chase pose, the hero's shadow
# disc is found where the case's own projection of the logged pose puts it, in its colour, and a
# point past it shows the ground as the floor cases derive it.
#   player_chase_rig_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
. "$(dirname "$0")/checker_python.sh"
fail=0
set -- -bundle "$work/bundle" $screen_args -frames 400 -draw-last 10 -screenshot "$work/frame.png" \
  -console "enter 1" -console "later 80 phase Fight" -console "later 85 views" -console "later 90 follower chase"
n=100
while [ $n -le 380 ]; do
  set -- "$@" -console "later $n views"
  n=$((n + 20))
done
ORVAN_RANDOM_SEED=7 timeout 280 "$player" "$@" > "$work/out1" 2>&1 || { tail -40 "$work/out1"; echo "the run failed"; exit 1; }
check_run_errors 1
grep -q "^Scene views: the rig follows with chase (kind 4)$" "$work/out1" || { echo "no switch to the chase rig"; fail=1; }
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
passes, cur, last = [], None, None
for line in open(sys.argv[4]):
    if line.startswith("Scene views: the last frame"):
        last = len(passes)
        continue
    m = re.match(r"Scene views: (\d+) views, rig %s, target (.+?), ready" % vec, line)
    if m:
        cur = {"rig": [float(m.group(i)) for i in (2, 3, 4)], "target": m.group(5), "heading": None, "views": {}}
        passes.append(cur)
        continue
    if cur is None:
        continue
    m = re.match(r"Scene views: camera rotation %s, field of view %s, \S+, offset %s" % (quat, num, vec), line)
    if m:
        cur["q"], cur["fov"] = [float(m.group(i)) for i in (1, 2, 3, 4)], float(m.group(5))
        continue
    m = re.match(r"Scene views: follower chase, heading %s" % vec, line)
    if m:
        cur["heading"] = [float(m.group(i)) for i in (1, 2, 3)]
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
if first["heading"] is not None:
    failures.append("the follow controller logs a heading before the switch")
def forward(q):
    x, y, z, w = q
    return (2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y))
def unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return [c / n for c in v] if n > 1e-9 else [0, 0, 0]
settled = 0
for i, p in enumerate(after):
    if p["target"] != hero or hero not in p["views"]:
        failures.append("pass %d follows %s, not %s" % (i + 1, p["target"], hero))
        continue
    h, at, rig = p["heading"], p["views"][hero]["at"], p["rig"]
    if h is None:
        failures.append("pass %d logs no heading" % (i + 1))
        continue
    if abs(h[1]) > 1e-6 or math.hypot(h[0], h[2]) > 1 + 1e-5:
        failures.append("pass %d: a heading of %s" % (i + 1, h))
    # The rig turns to the body each step: the camera's axis points at the hero.
    cos = sum(a * b for a, b in zip(forward(p["q"]), unit([a - r for a, r in zip(at, rig)])))
    if cos < 0.9995:
        failures.append("pass %d: the camera looks %.2f degrees off the hero" % (i + 1, math.degrees(math.acos(min(1, cos)))))
    if i >= 4:
        # Settled: 7 over the hero, and 10 behind it along the heading within the lag of its steps.
        n = unit([h[0], 0, h[2]])
        goal = [at[0] - 10 * n[0], at[1] + 7, at[2] - 10 * n[2]]
        if abs(rig[1] - goal[1]) > 0.01:
            failures.append("pass %d: the rig is %.4f over the hero, not 7" % (i + 1, rig[1] - at[1]))
        # The goal swings round as the heading follows a turn, and runs ahead as the hero walks:
        # the rig trails it but keeps its distance, on the heading's far side.
        away = math.hypot(rig[0] - at[0], rig[2] - at[2])
        if abs(away - 10) > 0.5:
            failures.append("pass %d: the rig is %.2f from the hero along the ground, not 10" % (i + 1, away))
        back = unit([at[0] - rig[0], 0, at[2] - rig[2]])
        if back[0] * n[0] + back[2] * n[2] < math.cos(math.radians(12)):
            failures.append("pass %d: the rig is not behind the hero along its heading %s" % (i + 1, h))
        settled += 1
print("hero %s; rig heights over it %s" % (hero, ["%.3f" % (p["rig"][1] - p["views"][hero]["at"][1]) for p in after if hero in p["views"]]))
if after[0]["rig"][1] - after[0]["views"][hero]["at"][1] <= 7.01:
    failures.append("the rig did not start from above the chase height")
if settled < 8:
    failures.append("only %d settled passes" % settled)
end = passes[last]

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
