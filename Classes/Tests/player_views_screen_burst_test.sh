#!/bin/sh
# Where a reward's icon leaves the world for the HUD (the coins the HUD flies, each dropped
# item's indicator), a burst plays on the menu camera's layer: through the real program, as
# `./orvan run` starts the seeded fight. Each such point logged by the HUD or the indicator
# is answered by one ScreenBurst at the same screen point, placed where the case's own
# pinhole arithmetic puts that point 60 in front of the logged menu camera (aspect 640/1136).
# A frame 12 refreshes after the first burst (its sparks clear of the icons that leave there) is written twice, from the sample data and from
# a copy whose burst renderer is off: the pixels that differ are the burst's, each brighter
# with blue gaining least (its additive start colour (1, 0.9, 0.35)), all within its reach
# (start speed x lifetime + radius + half a size, from the prefab) of the screen point.
#   player_views_screen_burst_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
here=$(dirname "$0")
. "$here/player_common.sh"
sample_case
. "$here/checker_python.sh"
cp -r "$assets" "$work/unlit" || exit 2
"$python" - "$work/unlit/Resources/Effects/Kinds/ScreenBurst.prefab.json" <<'PY' || exit 2
import json, sys
prefab = json.load(open(sys.argv[1]))
for child in prefab["children"]:
    for c in child["components"]:
        if c["class"] == "ParticleSystemRenderer":
            c["m_Enabled"] = 0
json.dump(prefab, open(sys.argv[1], "w"), indent=1)
PY
"$databuild" --assets "$work/unlit" --out "$work/unlit-bundle" > "$work/unlit.log" 2>&1 || { cat "$work/unlit.log"; echo "the data builder failed"; exit 1; }
fail=0
ORVAN_RANDOM_SEED=7 timeout 250 "$player" -bundle "$work/bundle" $screen_args -frames 900 -draw-last 1 -console "enter 1" -console "later 80 phase Fight" \
  > "$work/out1" 2>&1 || { tail -40 "$work/out1"; echo "the run failed"; exit 1; }
check_run_errors 1
printf '{ "events": [ { "after": "%s", "frame": %d, "do": "terminate" } ] }\n' "Effects: ScreenBurst at screen point" 12 > "$work/end.json"
for run in 2:bundle 3:unlit-bundle; do
  n=${run%%:*} bundle=${run#*:}
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  ORVAN_RANDOM_SEED=7 timeout 250 "$player" -bundle "$work/$bundle" $screen_args -frames 900 -draw-last 10 -scenario "$work/end.json" -screenshot "$work/frame$n.png" \
    -console "enter 1" -console "later 80 phase Fight" > "$work/out$n" 2>&1 || { tail -30 "$work/out$n"; echo "run $n failed"; exit 1; }
  grep -qF -- "$(frame_line "$work/frame$n.png")" "$work/out$n" || { tail -10 "$work/out$n"; echo "run $n wrote no frame"; exit 1; }
  check_run_errors "$n"
done
[ "$fail" -eq 0 ] || exit 1
"$python" - "$work" "$here" "$assets" <<'PY'
import json, math, re, sys
work, here, assets = sys.argv[1:4]
sys.path.insert(0, here)
import pngframe
W, H = pngframe.screen()
num = r"(-?[0-9.]+)"
vec = r"\(%s, %s, %s\)" % (num, num, num)
burst_re = re.compile(r"Effects: ScreenBurst at screen point \(%s, %s\), world %s, menu camera at %s turned \(%s, %s, %s, %s\), field of view %s, at frame (\d+)"
                      % ((num, num, vec, vec) + (num,) * 5))
def rotate(q, v):
    x, y, z, w = q
    t = [2 * (y * v[2] - z * v[1]), 2 * (z * v[0] - x * v[2]), 2 * (x * v[1] - y * v[0])]
    return [v[0] + w * t[0] + y * t[2] - z * t[1], v[1] + w * t[1] + z * t[0] - x * t[2], v[2] + w * t[2] + x * t[1] - y * t[0]]
def unproject(sx, sy, depth, eye, q, fov):
    half = math.tan(math.radians(fov) / 2)
    cx = (2 * sx / W - 1) * half * W / H * depth
    cy = (2 * sy / H - 1) * half * depth
    d = rotate(q, [cx, cy, depth])
    return [eye[k] + d[k] for k in range(3)]
def bursts(path):
    out = []
    for line in open(path):
        m = burst_re.match(line)
        if m:
            g = [float(v) for v in m.groups()]
            out.append({"screen": g[0:2], "world": g[2:5], "eye": g[5:8], "q": g[8:12], "fov": g[12], "frame": int(g[13])})
    return out
failures = []
# Every point an icon leaves the world at, in log order, and the bursts after each.
items = []
for line in open(work + "/out1"):
    m = re.match(r"HUD: coins fly from screen point %s %s to" % (num, num), line)
    if m:
        items.append(("left", [float(m.group(1)), float(m.group(2))], line.strip()))
    m = re.match(r"Reward indicator: the \w+ icon leaves the scene at \(%s, %s\)" % (num, num), line)
    if m:
        items.append(("left", [float(m.group(1)), float(m.group(2))], line.strip()))
    m = burst_re.match(line)
    if m:
        items.append(("burst", [float(m.group(1)), float(m.group(2))], line.strip()))
left = [i for i in items if i[0] == "left"]
found = bursts(work + "/out1")
print("%d points left the world, %d bursts" % (len(left), len(found)))
if len(left) < 3 or len(found) < len(left):
    failures.append("%d points and %d bursts" % (len(left), len(found)))
# Each logged point is answered by a burst beside it (the raiser logs before raising or
# after); the HUD logs only a floor's first coin flight, so bursts may outnumber the points.
for k, item in enumerate(items):
    if item[0] != "left":
        continue
    near = [i for i in items[max(0, k - 1):k + 2] if i[0] == "burst" and all(abs(a - b) <= 0.06 for a, b in zip(i[1], item[1]))]
    if len(near) != 1:
        failures.append("%d bursts answer %s" % (len(near), item[2]))
for b in found:
    want = unproject(b["screen"][0], b["screen"][1], 60.0, b["eye"], b["q"], b["fov"])
    if any(abs(a - c) > 2e-3 for a, c in zip(want, b["world"])):
        failures.append("a burst at screen %s is at %s, the pinhole puts it at %s" % (b["screen"], b["world"], [round(v, 4) for v in want]))

# The frame: the burst's own pixels about its screen point.
drawn = bursts(work + "/out2")
if not drawn or bursts(work + "/out3")[:1] != drawn[:1]:
    sys.exit("the drawn runs played different bursts: %s and %s" % (drawn[:1], bursts(work + "/out3")[:1]))
first = drawn[0]
prefab = json.load(open(assets + "/Resources/Effects/Kinds/ScreenBurst.prefab.json"))
system = next(c for c in prefab["children"][0]["components"] if c["class"] == "ParticleSystem")
init = system["InitialModule"]
reach = init["startSpeed"]["scalar"] * init["startLifetime"]["scalar"] + system["ShapeModule"]["radius"] + init["startSize"]["scalar"] / 2
pixels = reach * H / (2 * 60.0 * math.tan(math.radians(first["fov"]) / 2))
sx, sy = first["screen"][0], H - first["screen"][1]
_, _, bpp, lit = pngframe.read_rows(work + "/frame2.png", (W, H))
_, _, bpp3, plain = pngframe.read_rows(work + "/frame3.png", (W, H))
changed, wrong, away = 0, [], []
for y in range(H):
    for x in range(W):
        p, b = lit[y][x * bpp:x * bpp + 3], plain[y][x * bpp3:x * bpp3 + 3]
        if p == b:
            continue
        changed += 1
        d = [p[i] - b[i] for i in range(3)]
        if not (min(d) >= 0 and (p[0] == 255 or d[2] <= d[0]) and (p[1] == 255 or d[2] <= d[1])):
            wrong.append(((x, y), d))
        if math.hypot(x - sx, y - sy) > pixels + 2:
            away.append((x, y))
print("first burst at screen %s, reach %.1f px: %d pixels drawn by it" % (first["screen"], pixels, changed))
if changed < 50:
    failures.append("the burst drew %d pixels" % changed)
# The coins' icons leave from the burst's point and are drawn over it: at their soft edges the
# burst shows through only where the light under them had already saturated red and green.
if len(wrong) > changed // 100:
    failures.append("%d changed pixels are not the burst's colour added: %s" % (len(wrong), wrong[:5]))
if away:
    failures.append("%d changed pixels beyond the burst's reach: %s" % (len(away), away[:5]))
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)
PY
