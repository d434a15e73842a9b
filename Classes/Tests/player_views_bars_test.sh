#!/bin/sh
# Health bars over the fighters through the real program, as `./orvan run` starts the
# fight (with a fixed seed): only the hero's bar and the bar of whom the hero targets are
# shown, each where the logged camera pose projects its model's root plus the bar's
# offset (a pinhole of our own, field of view and aspect from the log); its fill colour
# and its empty part are drawn where the prefab's size and the logged fill put them, a
# hidden bar's place shows neither, and a bar shrinks between two moments as its
# character is hit.
#   player_views_bars_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
. "$(dirname "$0")/checker_python.sh"
fail=0
ORVAN_RANDOM_SEED=7 timeout 280 "$player" -bundle "$work/bundle" $screen_args -frames 860 -draw-last 10 -screenshot "$work/frame.png" \
  -console "enter 1" -console "later 80 phase Fight" -console "later 150 views" > "$work/out1" 2>&1 || { tail -40 "$work/out1"; echo "the run failed"; exit 1; }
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
moments, current = [], None
for line in open(sys.argv[4]):
    m = re.match(r"Scene views: (\d+) views, rig %s, target (.+), ready (\w+), effects (\d+)" % vec, line)
    if m:
        current = {"rig": [float(m.group(i)) for i in (2, 3, 4)], "views": {}}
        moments.append(current)
        continue
    m = re.match(r"Health bars: (\d+) bars, (\d+) shown, (\d+) pooled, hero's target (.+)$", line)
    if m and current:
        current["target"] = m.group(4)
        continue
    m = re.match(r"Scene views: camera rotation %s, field of view %s" % (quat, num), line)
    if m and current:
        current["q"] = [float(m.group(i)) for i in (1, 2, 3, 4)]
        current["fov"] = float(m.group(5))
        continue
    m = re.match(r"Scene views: View (\S+) (.+) (shown|hidden) at %s turned %s(?: flashing)?(?:, bar (\d) at \(%s, %s\) fill %s( easing)?)?(, bar hidden)?" % (vec, quat, num, num, num), line)
    if m and current:
        v = {"shown": m.group(3) == "shown", "at": [float(m.group(i)) for i in (4, 5, 6)], "hidden bar": m.group(16) is not None}
        if m.group(11) is not None:
            v["bar"] = {"style": int(m.group(11)), "x": float(m.group(12)), "y": float(m.group(13)), "fill": float(m.group(14)), "easing": m.group(15) is not None}
        current["views"][m.group(2)] = v
if len(moments) != 2:
    sys.exit("expected the views at two moments, found %d" % len(moments))
first, last = moments
prefab = json.load(open(assets + "/Resources/Prefabs/FloatingHealthBar.prefab.json"))
size = prefab["components"][0]["m_SizeDelta"]
groups = {c["m_Name"]: c for c in prefab["children"]}
def colour(name, part):
    g = groups[name]
    if part == "Back":
        node = next(c for c in g["children"] if c["m_Name"] == "Back")
    else:
        node = next(c for c in next(c for c in g["children"] if c["m_Name"] == "Area")["children"] if c["m_Name"] == "Fill")
    c = next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
    return tuple(round(c[k] * 255) for k in "rgb")
inset = -next(c for c in groups["Hero"]["children"] if c["m_Name"] == "Area")["components"][0]["m_SizeDelta"][0] / 2
scale = H / 2208.0  # the canvas scaler matches the screen's height to 2208 units
offset = 2.2
floor = Floor(assets, W, H, pose=(last["rig"], last["q"], last["fov"]))
w, h, bpp, rows = pngframe.read_rows(sys.argv[3], (W, H))
pixel = lambda x, y: tuple(rows[int(y)][int(x) * bpp:int(x) * bpp + 3])
near = lambda a, b: all(abs(p - q) <= 3 for p, q in zip(a, b))
failures, checked = [], 0
bars = {n: v["bar"] for n, v in last["views"].items() if v.get("bar")}
names = {0: "Hero", 1: "Ordinary", 2: "Elite"}
for name, v in sorted(last["views"].items()):
    if not v["shown"] or "bar" not in v:
        continue
    b = v["bar"]
    px, py = floor.to_pixel([v["at"][0], v["at"][1] + offset, v["at"][2]])
    cx, cy = b["x"], H - b["y"]
    print("%s: bar %s at (%.1f, %.1f), projected (%.1f, %.1f), fill %.3f" % (name, names[b["style"]], cx, cy, px, py, b["fill"]))
    if abs(px - cx) > 1.5 or abs(py - cy) > 1.5:
        failures.append("%s: the bar is at (%.1f, %.1f), the pose puts it at (%.1f, %.1f)" % (name, cx, cy, px, py))
        continue
    half = size[0] / 2 * scale
    # Another bar over this one, or the frame's edge: its pixels are not this bar's alone.
    if any(o is not b and abs(o["x"] - b["x"]) < size[0] * scale and abs(o["y"] - b["y"]) < size[1] * scale for o in bars.values()):
        continue
    if not (half + 2 <= cx <= W - half - 2 and 0.2 * H <= cy <= 0.75 * H):
        continue
    left, width = cx - half + inset * scale, (size[0] - 2 * inset) * scale
    edge = left + width * b["fill"]
    fill, back = colour(names[b["style"]], "Fill"), colour(names[b["style"]], "Back")
    probes = []
    # An easing bar's edge moves within the frame it is logged in: only its ends are sure.
    if b["fill"] > 0.1:
        probes += [(left + 2, fill)] + ([] if b["easing"] else [(edge - 2, fill)])
    if b["fill"] < 0.9 and not b["easing"]:
        probes += [(edge + 2, back), (left + width - 2, back)]
    for x, want in probes:
        got = pixel(x, cy)
        if not near(got, want):
            failures.append("%s: at (%.0f, %.0f) the bar shows %s, expected %s" % (name, x, cy, got, want))
    checked += 1
print("bars checked on the frame: %d" % checked)
if checked < 1:
    failures.append("no bar drawn clear of the others")
if not any(b["style"] == 0 for b in bars.values()):
    failures.append("no hero bar")
# Only the hero's bar and its target's are shown, at every moment; the target's at least once.
targets_shown = 0
for i, m in enumerate(moments):
    shown = sorted(n for n, v in m["views"].items() if "bar" in v)
    allowed = {"Hero 0", m.get("target")}
    print("moment %d: hero's target %s, bars shown %s" % (i, m.get("target"), shown))
    if "Hero 0" not in shown:
        failures.append("moment %d: the hero's bar is not shown" % i)
    for n in shown:
        if n not in allowed:
            failures.append("moment %d: %s's bar is shown, but the hero targets %s" % (i, n, m.get("target")))
    targets_shown += 1 if m.get("target") in shown else 0
    if not any(v["hidden bar"] for v in m["views"].values()):
        failures.append("moment %d: no hidden bar among the views" % i)
if targets_shown < 1:
    failures.append("the hero's target never showed its bar")
# A hidden bar's place on the frame shows neither of an ordinary bar's colours.
hidden_checked = 0
for name, v in sorted(last["views"].items()):
    if not v["hidden bar"] or not v["shown"]:
        continue
    px, py = floor.to_pixel([v["at"][0], v["at"][1] + offset, v["at"][2]])
    half = size[0] / 2 * scale
    if any(abs(o["x"] - px) < size[0] * scale + 4 and abs(H - o["y"] - py) < size[1] * scale + 4 for o in bars.values()):
        continue
    if not (half + 2 <= px <= W - half - 2 and 0.2 * H <= py <= 0.75 * H):
        continue
    left = px - half + inset * scale
    for x in (left + 2, px, px - half + inset * scale + (size[0] - 2 * inset) * scale - 2):
        got = pixel(x, py)
        for part in ("Fill", "Back"):
            if near(got, colour("Ordinary", part)):
                failures.append("%s: its hidden bar's place (%.0f, %.0f) shows the bar's %s colour %s" % (name, x, py, part, got))
    hidden_checked += 1
print("hidden bars' places checked on the frame: %d" % hidden_checked)
if hidden_checked < 1:
    failures.append("no hidden bar's place clear on the frame")
# Hits shrink a bar: someone shown at both moments has less at the last.
shrunk = [n for n, b in bars.items() if first["views"].get(n, {}).get("bar") and b["fill"] < first["views"][n]["bar"]["fill"] - 0.01]
print("bars shrunk between the moments: %s" % shrunk)
if not shrunk:
    failures.append("no bar shrank between the two moments")
if any(b["fill"] < 0 or b["fill"] > 1 for m in moments for v in m["views"].values() if "bar" in v for b in [v["bar"]]):
    failures.append("a fill outside 0 to 1")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
[ $? -eq 0 ] || fail=1
exit $fail
