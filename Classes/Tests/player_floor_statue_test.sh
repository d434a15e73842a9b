#!/bin/sh
# The first floor's shrine through the real program, as `./orvan run` plays the fight: its
# model assembler builds the statue from Decorations/Statue when the game shows the floor, the
# plinth and the figure in the materials the scene's overrides name (not the prefab's own),
# with the glow hung on the statue's head bone. Checked from the log (one instance, its glow
# shown, no renderer without an override) and from the last frame: through the case's own
# pinhole projection of the logged camera pose, points on the figure and the plinth show the
# override materials' colours, the glow's middle its colour, and a point beside the statue the
# ground as the floor cases derive it.
#   player_floor_statue_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
. "$(dirname "$0")/checker_python.sh"
ORVAN_RANDOM_SEED=7 timeout 280 "$player" -bundle "$work/bundle" $screen_args -frames 420 -draw-last 10 -screenshot "$work/frame.png" \
  -console "enter 1" -console "later 80 phase Fight" > "$work/out1" 2>&1 || { tail -40 "$work/out1"; echo "the run failed"; exit 1; }
fail=0
check_run_errors 1
grep -q "Model assembler: no material override" "$work/out1" && { echo "a statue renderer without its override"; fail=1; }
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
scene = json.load(open(assets + "/Scenes/Floor1.scene.json"))
def find(items, name):
    for o in items:
        if o.get("m_Name") == name:
            return o
        f = find(o.get("children", []), name)
        if f:
            return f
shrine = find(scene["gameObjects"], "Shrine")
at = next(c for c in shrine["components"] if c["class"] == "Transform")["m_LocalPosition"]
assembler = next(c for c in shrine["components"] if c.get("script") == "Game.ModelAssembler")
prefab = json.load(open(assets + "/Resources/%s.prefab.json" % assembler["prefab"]))
def colour_of(material):
    m = json.load(open(assets + material[len("Assets"):]))
    assert m["shader"] == "Unlit/Color", material
    return tuple(round(255 * c) for c in m["properties"]["_Color"][:3])
overrides = {o["rendererName"]: colour_of(o["materials"][0]) for o in assembler["materialOverrides"]}
own = {}
parts = {}
for child in prefab["children"]:
    t = next(c for c in child["components"] if c["class"] == "Transform")
    r = next((c for c in child["components"] if c["class"] == "MeshRenderer"), None)
    parts[child["m_Name"]] = (t.get("m_LocalPosition", [0, 0, 0]), t.get("m_LocalScale", [1, 1, 1]))
    if r:
        own[child["m_Name"]] = colour_of(r["m_Materials"][0])
print("overrides %s over the prefab's own %s" % (overrides, own))

lines = open(sys.argv[4]).read().splitlines()
rig = q = fov = None
views, glows = {}, {}
last = False
for line in lines:
    if line.startswith("Scene views: the last frame"):
        last = True
        continue
    if not last:
        continue
    m = re.match(r"Scene views: \d+ views, rig %s" % vec, line)
    if m and rig is None:
        rig = [float(m.group(i)) for i in (1, 2, 3)]
    m = re.match(r"Scene views: camera rotation %s, field of view %s" % (quat, num), line)
    if m and q is None:
        q, fov = [float(m.group(i)) for i in (1, 2, 3, 4)], float(m.group(5))
    m = re.match(r"Scene views: glow (\S+) at %s size %s colour %s, (shown|hidden)$" % (vec, num, vec), line)
    if m:
        glows[m.group(1)] = ([float(m.group(i)) for i in (2, 3, 4)], float(m.group(5)), tuple(round(255 * float(m.group(i))) for i in (6, 7, 8)), m.group(9))
    m = re.match(r"Scene views: View (\S+) (.+) shown at %s" % vec, line)
    if m:
        views[m.group(2)] = [float(m.group(i)) for i in (3, 4, 5)]
built = [l for l in lines if l.startswith("Model assembler: built ") and " under Shrine:" in l]
if built != ["Model assembler: built Statue (assembled) under Shrine: 2 renderers, part TorchGlow on Head"]:
    failures.append("the statue line: %s" % built)
head = parts["Head"][0]
attach = assembler["attachments"][0]
want_glow = [at[0] + head[0] + attach["localPosition"][0], at[1] + head[1] + attach["localPosition"][1], at[2] + head[2] + attach["localPosition"][2]]
g = glows.get("TorchGlow")
if not g or g[3] != "shown" or any(abs(a - b) > 2e-3 for a, b in zip(g[0], want_glow)):
    failures.append("the statue's glow: %s, wanted shown at %s" % (g, want_glow))
if rig is None or q is None:
    sys.exit("no camera pose at the last frame")
floor = Floor(assets, W, H, pose=(rig, q, fov))
w, h, bpp, rows = pngframe.read_rows(sys.argv[3], (W, H))
pixel = lambda x, y: tuple(rows[int(round(y))][int(round(x)) * bpp:int(round(x)) * bpp + 3])
near = lambda a, b: all(abs(p - q) <= 3 for p, q in zip(a, b))
def clear(p):
    return all(math.hypot(v[0] - p[0], v[2] - p[2]) > 1.5 for v in views.values())
checked = {}
for name in ("Figure", "Plinth"):
    (px0, py0, pz0), (sx, sy, sz) = parts[name]
    # Points on the face toward the camera (-z), inside its edges.
    for fx, fy in ((0, 0), (-0.3, -0.3), (0.3, 0.3), (-0.3, 0.3), (0.3, -0.3)):
        p = (at[0] + px0 + fx * sx, at[1] + py0 + fy * sy, at[2] + pz0 - sz / 2)
        if not clear(p):
            continue
        x, y = floor.to_pixel(p)
        got = pixel(x, y)
        checked.setdefault(name, []).append(got)
        if not near(got, overrides[name]):
            failures.append("at (%.0f, %.0f), on the %s, the frame shows %s, its override is %s (its own %s)" % (x, y, name, got, overrides[name], own[name]))
if len(checked.get("Figure", [])) < 3 or len(checked.get("Plinth", [])) < 3:
    failures.append("fewer than three clear points on the figure or the plinth: %s" % checked)
if g:
    x, y = floor.to_pixel(g[0])
    if not near(pixel(x, y), g[2]):
        failures.append("at (%.0f, %.0f), the glow's middle, the frame shows %s, the glow is %s" % (x, y, pixel(x, y), g[2]))
beside = 0
for dx in (-1.2, 1.2):
    p = (at[0] + dx, 0.0, at[2] - 0.6)
    if not clear(p):
        continue
    x, y = floor.to_pixel(p)
    ground, face = floor.expected(x, y)
    if ground is None or face is None:
        continue
    # A coin flying to the HUD may cross one of them: one point showing the ground is enough.
    if near(pixel(x, y), ground):
        beside += 1
    else:
        print("at (%.0f, %.0f), beside the statue, the frame shows %s, the ground is %s" % (x, y, pixel(x, y), ground))
print("figure %s, plinth %s, glow %s, ground beside %d" % (checked.get("Figure"), checked.get("Plinth"), g, beside))
if beside < 1:
    failures.append("no point beside the statue shows the ground")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
[ $? -eq 0 ] || fail=1
exit $fail
