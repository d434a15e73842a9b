#!/bin/sh
# A timed follower's aura through the real program: "companion wisp" brings the sample's
# wisp (a follower, Config/Companions.tsv) beside the hero on floor 1; from its arrival it
# wears one TimedAura that follows it and has no end (the wisp has no expiry), in the prefab's
# own colour (it holds no bonus of the look group, Config/BonusGroups.json). Without the
# companion no aura plays. The frame is written twice, from the sample data and from a copy
# whose TimedAura renderer is off (the fight is the same, its views lines equal): the pixels
# that differ are the aura's, brighter with green gaining least, all inside the box its
# prefab's numbers give about the wisp's logged place, projected through the logged camera pose.
#   player_follower_aura_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
here=$(dirname "$0")
PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}"; export PYTHONPATH
. "$here/player_common.sh"
need_data_builder
fresh_home
build_sample_bundle
. "$here/checker_python.sh"
cp -r "$assets" "$work/dark" || exit 2
"$python" - "$work/dark/Resources/Effects/Kinds/TimedAura.prefab.json" <<'PY' || exit 2
import json, sys
prefab = json.load(open(sys.argv[1]))
for child in prefab["children"]:
    for c in child["components"]:
        if c["class"] == "ParticleSystemRenderer":
            c["m_Enabled"] = 0
json.dump(prefab, open(sys.argv[1], "w"), indent=1)
PY
"$databuild" --assets "$work/dark" --out "$work/dark-bundle" > "$work/dark.log" 2>&1 || { cat "$work/dark.log"; echo "the data builder failed"; exit 1; }
at=300
fight() { # n bundle [console lines before the entry]
  n=$1 bundle=$2; shift 2
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  timeout 250 "$player" -bundle "$work/$bundle" $screen_args -frames "$at" -draw-last 4 -screenshot "$work/frame$n.png" -console "fight" "$@" \
    -console "enter 1" -console "later 40 phase Fight" -console "later $at views" > "$work/out$n" 2>&1 || { tail -30 "$work/out$n"; echo "run $n failed"; exit 1; }
  check_run_errors "$n"
  grep -qF -- "$(frame_line "$work/frame$n.png")" "$work/out$n" || { tail -10 "$work/out$n"; echo "run $n wrote no frame"; exit 1; }
}
fight 1 bundle -console "companion wisp"
fight 2 dark-bundle -console "companion wisp"
fight 3 bundle
wisp=$(sed -n 's/^Floor spawner: the companion wisp (\(.*\)) joins the hero at .*/\1/p' "$work/out1" | head -n 1)
[ -n "$wisp" ] || { grep "Floor spawner" "$work/out1"; echo "the wisp did not join the hero"; exit 1; }
"$python" - "$work" "$here" "$assets" "$at" "$wisp" <<'PY'
import json, re, sys
work, here, assets, at, wisp = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
sys.path.insert(0, here)
import pngframe
from floorscene import Floor
num = r"(-?[0-9.]+)"
vec = r"\(%s, %s, %s\)" % (num, num, num)
failures = []
W, H = pngframe.screen()
def views(n):
    lines, last = [], False
    for line in open("%s/out%d" % (work, n)):
        if re.match(r"Scene views: \d+ views, rig ", line):
            last = True
        if last and line.startswith("Scene views: "):
            lines.append(line.rstrip())
    return lines
drawn, dark, alone = views(1), views(2), views(3)
if drawn != dark:
    failures.append("the runs with and without the aura drawn differ at frame %d: %s" % (at, [l for l in drawn if l not in dark][:3]))
if [l for l in alone if "TimedAura" in l]:
    failures.append("without the companion an aura plays: %s" % [l for l in alone if "TimedAura" in l])
rig = q = fov = body = None
auras = []
for line in drawn:
    m = re.match(r"Scene views: \d+ views, rig %s" % vec, line)
    if m:
        rig = [float(m.group(i)) for i in (1, 2, 3)]
    m = re.match(r"Scene views: camera rotation \(%s, %s, %s, %s\), field of view %s" % ((num,) * 5), line)
    if m:
        q, fov = [float(m.group(i)) for i in (1, 2, 3, 4)], float(m.group(5))
    m = re.match(r"Scene views: View \S+ %s shown at %s" % (re.escape(wisp), vec), line)
    if m:
        body = [float(m.group(i)) for i in (1, 2, 3)]
    m = re.match(r"Scene views: effect TimedAura \(kind 27\) as \S+ at %s(?: on (.+?))?( fading)?$" % vec, line)
    if m:
        auras.append(([float(m.group(i)) for i in (1, 2, 3)], m.group(4), m.group(5) is not None))
if rig is None or q is None or body is None:
    sys.exit("no camera pose or view of %s logged at frame %d" % (wisp, at))
if len(auras) != 1 or auras[0][1] != wisp or auras[0][2]:
    failures.append("at frame %d the views list %s, one TimedAura playing on %s expected" % (at, auras, wisp))
elif max(abs(a - b) for a, b in zip(auras[0][0], body)) > 0.05:
    failures.append("the aura is at %s, %s at %s: it does not follow the wisp" % (auras[0][0], wisp, body))
# The particles' reach from the prefab: born in a sphere about the child's offset, moving out
# at their start speed for their lifetime, a quad's corner beyond, plus the wisp's steps.
prefab = json.load(open(assets + "/Resources/Effects/Kinds/TimedAura.prefab.json"))
child = prefab["children"][0]
system = next(c for c in child["components"] if c["class"] == "ParticleSystem")
offset = next(c for c in child["components"] if c["class"] == "Transform")["m_LocalPosition"]
init = system["InitialModule"]
life, speed, size = init["startLifetime"]["scalar"], init["startSpeed"]["scalar"], init["startSize"]["scalar"]
reach = system["ShapeModule"]["radius"] + speed * life + size * 0.75 + 1.2 * life
floor = Floor(assets, W, H, pose=(rig, q, fov))
c = [body[i] + offset[i] for i in range(3)]
corners = [floor.to_pixel([c[0] + dx, c[1] + dy, c[2] + dz]) for dx in (-reach, reach) for dz in (-reach, reach) for dy in (-reach, reach)]
x0, x1 = min(p[0] for p in corners) - 2, max(p[0] for p in corners) + 2
y0, y1 = min(p[1] for p in corners) - 2, max(p[1] for p in corners) + 2
_, _, bpp, lit = pngframe.read_rows(work + "/frame1.png", (W, H))
_, _, bpp2, plain = pngframe.read_rows(work + "/frame2.png", (W, H))
changed, wrong, away = 0, [], []
for y in range(H):
    for x in range(W):
        p, b = lit[y][x * bpp:x * bpp + 3], plain[y][x * bpp2:x * bpp2 + 3]
        if p == b:
            continue
        changed += 1
        d = [p[i] - b[i] for i in range(3)]
        # The prefab's violet (0.75, 0.5, 1) added: brighter, green gaining least but where
        # another channel is full.
        if not (min(d) >= 0 and all(d[1] <= d[k] or p[k] == 255 for k in (0, 2)) and max(d) > 0):
            wrong.append(((x, y), d))
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            away.append((x, y))
print("the aura's box (%.0f..%.0f, %.0f..%.0f) about %s: %d pixels drawn by it" % (x0, x1, y0, y1, wisp, changed))
if changed < 40:
    failures.append("the aura drew %d pixels" % changed)
if wrong:
    failures.append("%d changed pixels are not the aura's violet added: %s" % (len(wrong), wrong[:5]))
if away:
    failures.append("%d changed pixels outside the aura's box about %s: %s" % (len(away), wisp, away[:5]))
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)
PY
