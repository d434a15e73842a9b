#!/bin/sh
# An action's start through the real program: on floor 1 in play the console spawns the imp
# caller, whose Totem is its special ability. Each use starts with gameplay event 27 and the
# action effect table (Effects/ActionEffects.json) plays its row for the Totem: CastGlow on the
# caller for the use's cast time. The log shows the glow beginning with each use, at its frame,
# for the cast time; a little after that time the caller wears none. The frame a few refreshes
# after the first glow began is written twice, from the sample data and from a copy whose
# CastGlow renderer is off (the fight is the same, its views lines equal): the pixels that
# differ are the glow's, brighter with green gaining least, all inside the box its prefab's
# numbers give about the caller's logged place, projected through the logged camera pose.
#   player_action_start_test.sh PLAYER WORKDIR DATABUILD ASSETS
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
"$python" - "$work/dark/Resources/Effects/Kinds/CastGlow.prefab.json" <<'PY' || exit 2
import json, sys
prefab = json.load(open(sys.argv[1]))
for child in prefab["children"]:
    for c in child["components"]:
        if c["class"] == "ParticleSystemRenderer":
            c["m_Enabled"] = 0
json.dump(prefab, open(sys.argv[1], "w"), indent=1)
PY
"$databuild" --assets "$work/dark" --out "$work/dark-bundle" > "$work/dark.log" 2>&1 || { cat "$work/dark.log"; echo "the data builder failed"; exit 1; }
fight() { # n bundle frames [args]
  n=$1 bundle=$2 frames=$3; shift 3
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  timeout 250 "$player" -bundle "$work/$bundle" $screen_args -frames "$frames" -draw-last 4 "$@" -console "fight" -console "enter 1" \
    -console "later 40 phase Fight" -console "later 41 spawn imp_caller 1" > "$work/out$n" 2>&1 || { tail -30 "$work/out$n"; echo "run $n failed"; exit 1; }
  check_run_errors "$n"
}

# Run 1: every use of the Totem and the glow it starts.
fight 1 bundle 2400
grep -q "^Spawn: 1 imp_caller on floor 1" "$work/out1" || { echo "the caller was not spawned"; exit 1; }
"$python" - "$work/out1" "$assets" > "$work/cast.txt" <<'PY' || { cat "$work/cast.txt"; exit 1; }
import json, re, sys
log, assets = sys.argv[1], sys.argv[2]
rows = [r for r in json.load(open(assets + "/Resources/Effects/ActionEffects.json"))["actions"] if r["action"] == "Totem"]
failures = []
if len(rows) != 1 or rows[0]["kind"] != "CastGlow" or not rows[0].get("on", True):
    sys.exit("the data has %s for the Totem, one CastGlow on its user expected" % rows)
uses, glows = [], []
for line in open(log):
    m = re.match(r"Fight: event 27, (.+?) uses Totem$", line.rstrip())
    if m:
        uses.append(m.group(1))
    m = re.match(r"Effects: action start of (.+?) plays (\w+) on it for ([0-9.]+) s, at frame (\d+), time ([0-9.]+)", line)
    if m:
        glows.append((m.group(1), m.group(2), float(m.group(3)), int(m.group(4))))
    elif line.startswith("Effects: action start of "):
        failures.append("an action start the data does not ask for: %s" % line.rstrip())
print("uses %s; glows %s" % (uses, glows))
if not uses:
    failures.append("the caller never used its Totem")
# One glow a use, on its user, begun as the use raised event 27 (logged just before it).
if [g[0] for g in glows] != uses or any(g[1] != "CastGlow" for g in glows):
    failures.append("the uses %s and the glows %s do not pair" % (uses, glows))
if glows and len(set(g[2] for g in glows)) != 1:
    failures.append("the glows last %s: one cast time expected" % [g[2] for g in glows])
for f in failures:
    print(f)
if glows:
    print("first %d %.3f %s" % (glows[0][3], glows[0][2], glows[0][0]))
sys.exit(1 if failures else 0)
PY
cat "$work/cast.txt"
first=$(sed -n 's/^first \([0-9]*\) .*$/\1/p' "$work/cast.txt")
seconds=$(sed -n 's/^first [0-9]* \([0-9.]*\) .*$/\1/p' "$work/cast.txt")
target=$(sed -n 's/^first [0-9]* [0-9.]* \(.*\)$/\1/p' "$work/cast.txt")
at=$((first + 8))
for run in 2:bundle 3:dark-bundle; do
  n=${run%%:*}
  fight "$n" "${run#*:}" "$at" -screenshot "$work/frame$n.png" -console "later $at views"
  grep -qF -- "$(frame_line "$work/frame$n.png")" "$work/out$n" || { tail -10 "$work/out$n"; echo "run $n wrote no frame"; exit 1; }
done
# Run 4: half a second after the cast time has run (60 refreshes a second), no glow is left.
after=$("$python" -c "import sys; print(int(sys.argv[1]) + round(float(sys.argv[2]) * 60) + 30)" "$first" "$seconds")
fight 4 bundle "$after" -batchmode -console "later $after views"
sed -n '/^Scene views: [0-9]* views, rig /,$p' "$work/out4" > "$work/views4"
grep -qF "Scene views: View imp $target shown at" "$work/views4" || { echo "no view of $target at frame $after: the glow's end is not seen"; exit 1; }
if grep -q "^Scene views: effect CastGlow " "$work/views4"; then
  grep "CastGlow" "$work/views4"; echo "at frame $after the glow of the cast still plays"; exit 1
fi
"$python" - "$work" "$here" "$assets" "$at" "$target" <<'PY'
import json, re, sys
work, here, assets, at, target = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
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
lit, dark = views(2), views(3)
# The copy without the glow's renderer fights the same fight.
if lit != dark:
    failures.append("the runs with and without the glow drawn differ at frame %d: %s" % (at, [l for l in lit if l not in dark][:3]))
rig = q = fov = foe = None
glows = []
for line in lit:
    m = re.match(r"Scene views: \d+ views, rig %s" % vec, line)
    if m:
        rig = [float(m.group(i)) for i in (1, 2, 3)]
    m = re.match(r"Scene views: camera rotation \(%s, %s, %s, %s\), field of view %s" % ((num,) * 5), line)
    if m:
        q, fov = [float(m.group(i)) for i in (1, 2, 3, 4)], float(m.group(5))
    m = re.match(r"Scene views: View \S+ %s shown at %s" % (re.escape(target), vec), line)
    if m:
        foe = [float(m.group(i)) for i in (1, 2, 3)]
    m = re.match(r"Scene views: effect CastGlow \(kind 171\) as \S+ at %s(?: on (.+?))?( fading)?$" % vec, line)
    if m:
        glows.append(([float(m.group(i)) for i in (1, 2, 3)], m.group(4), m.group(5) is not None))
if rig is None or q is None or foe is None:
    sys.exit("no camera pose or %s logged at frame %d" % (target, at))
if len(glows) != 1 or glows[0][1] != target or glows[0][2]:
    failures.append("at frame %d the views list %s, one CastGlow playing on %s expected" % (at, glows, target))
elif max(abs(a - b) for a, b in zip(glows[0][0], foe)) > 0.05:
    failures.append("the glow is at %s, %s at %s: it does not follow the caller" % (glows[0][0], target, foe))
# The particles' reach from the prefab: born in a sphere about the child's offset, moving out
# at their start speed for their lifetime, a quad's corner beyond.
prefab = json.load(open(assets + "/Resources/Effects/Kinds/CastGlow.prefab.json"))
child = prefab["children"][0]
system = next(c for c in child["components"] if c["class"] == "ParticleSystem")
offset = next(c for c in child["components"] if c["class"] == "Transform")["m_LocalPosition"]
init = system["InitialModule"]
life, speed, size = init["startLifetime"]["scalar"], init["startSpeed"]["scalar"], init["startSize"]["scalar"]
reach = system["ShapeModule"]["radius"] + speed * life + size * 0.75
floor = Floor(assets, W, H, pose=(rig, q, fov))
c = [foe[i] + offset[i] for i in range(3)]
corners = [floor.to_pixel([c[0] + dx, c[1] + dy, c[2] + dz]) for dx in (-reach, reach) for dz in (-reach, reach) for dy in (-reach, reach)]
x0, x1 = min(p[0] for p in corners) - 2, max(p[0] for p in corners) + 2
y0, y1 = min(p[1] for p in corners) - 2, max(p[1] for p in corners) + 2
_, _, bpp, drawn = pngframe.read_rows(work + "/frame2.png", (W, H))
_, _, bpp4, plain = pngframe.read_rows(work + "/frame3.png", (W, H))
changed, wrong, away = 0, [], []
for y in range(H):
    for x in range(W):
        p, b = drawn[y][x * bpp:x * bpp + 3], plain[y][x * bpp4:x * bpp4 + 3]
        if p == b:
            continue
        changed += 1
        d = [p[i] - b[i] for i in range(3)]
        # Its magenta (1, 0.2, 0.8) added: brighter, green gaining least but where another
        # channel is full.
        if not (min(d) >= 0 and all(d[1] <= d[k] or p[k] == 255 for k in (0, 2)) and max(d) > 0):
            wrong.append(((x, y), d))
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            away.append((x, y))
print("the glow's box (%.0f..%.0f, %.0f..%.0f) about %s: %d pixels drawn by it" % (x0, x1, y0, y1, target, changed))
if changed < 40:
    failures.append("the glow drew %d pixels" % changed)
if wrong:
    failures.append("%d changed pixels are not the glow's magenta added: %s" % (len(wrong), wrong[:5]))
if away:
    failures.append("%d changed pixels outside the glow's box about %s: %s" % (len(away), target, away[:5]))
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)
PY
