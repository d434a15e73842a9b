#!/bin/sh
# A buff's effect on its fighter through the real program, as `./orvan run` starts the
# seeded fight. Each kill gives the hero a kill-streak stack (3.5 s, BuffBalance), and the
# buff effects table names the effect table's entry for it, which plays Hastened on the
# hero's model: each start is that entry's play of one instance, each instance's end (stopped,
# after its 0.3 s fade) follows the stop of its stack or the next stack's start; every start comes with a
# stack, the effect ends when the last stack ends (3.5 s after that stack began, one frame's
# rounding) and not while another stack lasts; the views list it on the hero, playing,
# from each start to its end and never after. A frame while it plays is written twice, from
# the sample data and from a copy whose Hastened renderer is off (the systems still run, so
# the fight is the same): the pixels that differ are the effect's, each brighter with green
# gaining most (its additive start colour (0.35, 1, 0.55)), all inside the box its prefab's
# numbers give about the hero's logged place, projected through the logged camera pose.
#   player_views_buff_effects_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
here=$(dirname "$0")
. "$here/player_common.sh"
sample_case
. "$here/checker_python.sh"
cp -r "$assets" "$work/unlit" || exit 2
"$python" - "$work/unlit/Resources/Effects/Kinds/Hastened.prefab.json" <<'PY' || exit 2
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
words=""
frame=300
while [ $frame -le 1000 ]; do words="$words -console \"later $frame views\""; frame=$((frame + 10)); done
eval "ORVAN_RANDOM_SEED=7 timeout 250 \"\$player\" -bundle \"\$work/bundle\" \$screen_args -frames 1100 -draw-last 1 -console \"enter 1\" -console \"later 80 phase Fight\" $words" \
  > "$work/out1" 2>&1 || { tail -40 "$work/out1"; echo "the run failed"; exit 1; }
check_run_errors 1
for run in 2:bundle 3:unlit-bundle; do
  n=${run%%:*} bundle=${run#*:}
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  ORVAN_RANDOM_SEED=7 timeout 250 "$player" -bundle "$work/$bundle" $screen_args -frames 700 -draw-last 10 -screenshot "$work/frame$n.png" \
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
from floorscene import Floor
STREAK = 3.5
num = r"(-?[0-9.]+)"
vec = r"\(%s, %s, %s\)" % (num, num, num)
failures = []

# The log in its order: starts, ends and what the views list at each moment.
items = []
for line in open(work + "/out1"):
    if line.startswith("Scene views: the last frame"):
        break
    m = re.match(r"Effects: Hastened on (.+) for its buff of %s s, at frame (\d+), time %s$" % (num, num), line)
    if m:
        items.append(("start", m.group(1), float(m.group(2)), int(m.group(3)), float(m.group(4))))
        continue
    m = re.match(r"Effects: Hastened on (.+) stopped as its buff ends with %s s left, at frame (\d+), time %s$" % (num, num), line)
    if m:
        items.append(("end", m.group(1), float(m.group(2)), int(m.group(3)), float(m.group(4))))
        continue
    if re.match(r"Scene views: \d+ views, rig ", line):
        items.append(("moment", []))
        continue
    m = re.match(r"Scene views: effect Hastened \(kind 180\) as Hastened-\d+ at %s(?: on (.+?))?( fading)?$" % vec, line)
    if m and items and items[-1][0] == "moment":
        items[-1][1].append((m.group(4), m.group(5) is not None))
# The kill streak's row names an entry of the effect table; that entry plays each start.
rows = json.load(open(assets + "/Resources/Effects/BuffEffects.json"))["effects"]
entry_id = next(r["effect"] for r in rows if r.get("tag") == "kill streak")
entry = [e for e in json.load(open(assets + "/Resources/Effects/EffectTable.json"))["entries"] if e["id"] == entry_id][-1]
if entry["kind"] != "Hastened" or not entry.get("attach"):
    failures.append("the kill streak's entry %s is %s" % (entry_id, entry))
plays, ended, lines = {}, [], open(work + "/out1").read().split("\n")
for k, line in enumerate(lines):
    if line.startswith("Scene views: the last frame"):
        break
    m = re.match(r"Effects: effect %d plays Hastened on its target at %s, %s as (Hastened-\d+), at frame (\d+), time %s$" % (entry_id, num, num, num), line)
    if m:
        nxt = next((l for l in lines[k + 1:] if l.startswith("Effects: ")), "")
        if not re.match(r"Effects: Hastened on Hero 0 for its buff of [0-9.]+ s, at frame %s, " % m.group(4), nxt):
            failures.append("the entry's play at frame %s is no stack's start: %r" % (m.group(4), nxt))
        if m.group(3) in plays:
            failures.append("%s played again before it ended" % m.group(3))
        plays[m.group(3)] = float(m.group(5))
        continue
    m = re.match(r"Effects: effect %d ends as (Hastened-\d+), stopped, at frame (\d+), time %s$" % (entry_id, num), line)
    if m:
        begun = plays.pop(m.group(1), None)
        if begun is None:
            failures.append("%s ended at frame %s without a play" % (m.group(1), m.group(2)))
        ended.append(float(m.group(3)))
print("effect %d: %d plays ended, %d still on" % (entry_id, len(ended), len(plays)))
events = [i for i in items if i[0] != "moment"]
starts = [e for e in events if e[0] == "start"]
ends = [e for e in events if e[0] == "end"]
print("Hastened: %d starts, %d ends: %s" % (len(starts), len(ends), [(e[0], e[3], e[4]) for e in events]))
if len(starts) < 3 or not ends:
    sys.exit("expected the kill streak's effect to start at least 3 times and end, found %d and %d" % (len(starts), len(ends)))
if len(ended) + len(plays) != len(starts):
    failures.append("%d plays of effect %d for %d starts" % (len(ended) + len(plays), entry_id, len(starts)))
# Each end of the last stack: its instance ends after the 0.3 s fade, one frame's rounding.
for end in ends:
    if not any(abs(t - end[4] - 0.3) <= 1.5 / 60 for t in ended):
        failures.append("no instance of effect %d ended 0.3 s after the stop at %.3f" % (entry_id, end[4]))
for e in events:
    if e[1] != "Hero 0":
        failures.append("Hastened on %s: only the hero's kills make stacks" % e[1])
    if e[0] == "start" and abs(e[2] - STREAK) > 1e-3:
        failures.append("a start for %s s, the stack lasts %s" % (e[2], STREAK))
    if e[0] == "end" and e[2] != 0:
        failures.append("ended with %s s of its buff left" % e[2])
# Every end: 3.5 s after the last start before it, with no stack of the streak still on.
for end in ends:
    before = [s for s in starts if s[3] <= end[3]]
    if not before:
        failures.append("an end at frame %d before any start" % end[3])
        continue
    if abs(end[4] - before[-1][4] - STREAK) > 1.5 / 60:
        failures.append("ended at %.3f, %.3f s after the last stack began" % (end[4], end[4] - before[-1][4]))
    alive = [s for s in before if s[4] + STREAK > end[4] + 1.5 / 60]
    if alive:
        failures.append("ended at %.3f while the stack of %.3f lasts" % (end[4], alive[0][4]))
# The views every 10 refreshes: one Hastened playing on the hero from a start to its end
# (fading only in the frame its buff ends, when the end is the next line), none after.
playing, seen = False, {True: 0, False: 0}
moments = [k for k, i in enumerate(items) if i[0] == "moment"]
if len(moments) != len(range(300, 1001, 10)):
    failures.append("%d views moments logged, %d asked for" % (len(moments), len(range(300, 1001, 10))))
for k, item in enumerate(items):
    if item[0] != "moment":
        playing = item[0] == "start"
        continue
    live = [on for on, fading in item[1] if not fading]
    seen[playing] += 1
    if any(on != "Hero 0" for on, _ in item[1]):
        failures.append("moment %d: Hastened on %s" % (k, [on for on, _ in item[1]]))
    if playing and len(live) != 1:
        nxt = items[k + 1] if k + 1 < len(items) else None
        if not (len(live) == 0 and item[1] and nxt is not None and nxt[0] == "end"):
            failures.append("moment %d: %d Hastened playing while the streak lasts" % (k, len(live)))
    if not playing and live:
        failures.append("moment %d: Hastened plays on after the streak ended" % k)
print("moments while the streak lasts: %d, after it: %d" % (seen[True], seen[False]))
if not seen[True] or not seen[False]:
    failures.append("the moments saw the streak on %d times and off %d times" % (seen[True], seen[False]))

# The frame: the effect's own pixels about the hero.
W, H = pngframe.screen()
rig = q = fov = hero = None
last = False
for line in open(work + "/out2"):
    if line.startswith("Scene views: the last frame"):
        last = True
    if not last:
        continue
    m = re.match(r"Scene views: \d+ views, rig %s" % vec, line)
    if m:
        rig = [float(m.group(i)) for i in (1, 2, 3)]
    m = re.match(r"Scene views: camera rotation \(%s, %s, %s, %s\), field of view %s" % ((num,) * 5), line)
    if m:
        q, fov = [float(m.group(i)) for i in (1, 2, 3, 4)], float(m.group(5))
    m = re.match(r"Scene views: View \S+ Hero 0 shown at %s" % vec, line)
    if m:
        hero = [float(m.group(i)) for i in (1, 2, 3)]
if rig is None or q is None or hero is None:
    sys.exit("no camera pose or hero logged at the last frame")
if not any(l.startswith("Scene views: effect Hastened") and l.rstrip().endswith("on Hero 0") for l in open(work + "/out2").read().split("\n")[-400:]):
    failures.append("Hastened is not playing on the hero at the frame written")
# Reach of the particles from the prefab: born in a sphere about (0, offset, 0), moving
# out at their start speed and rising under their negative gravity for their lifetime.
prefab = json.load(open(assets + "/Resources/Effects/Kinds/Hastened.prefab.json"))
child = prefab["children"][0]
system = next(c for c in child["components"] if c["class"] == "ParticleSystem")
offset = next(c for c in child["components"] if c["class"] == "Transform")["m_LocalPosition"][1]
init = system["InitialModule"]
life, speed, size = init["startLifetime"]["scalar"], init["startSpeed"]["scalar"], init["startSize"]["scalar"]
radius = system["ShapeModule"]["radius"]
rise = 0.5 * 9.81 * -init["gravityModifier"] * life * life
# A step of the hero (at most 1.1 a second) over a particle's life, when its particles lag.
reach = radius + speed * life + size / 2 + 1.1 * life
low, high = offset - radius - size / 2, offset + radius + speed * life + rise + size / 2
floor = Floor(assets, W, H, pose=(rig, q, fov))
corners = [floor.to_pixel([hero[0] + dx, y, hero[2] + dz]) for dx in (-reach, reach) for dz in (-reach, reach) for y in (low, high)]
x0, x1 = min(c[0] for c in corners) - 2, max(c[0] for c in corners) + 2
y0, y1 = min(c[1] for c in corners) - 2, max(c[1] for c in corners) + 2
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
        if not (min(d) >= 0 and (p[1] == 255 or (d[1] >= d[0] and d[1] >= d[2]))):
            wrong.append(((x, y), d))
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            away.append((x, y))
print("hero at %s, the effect's box (%.0f..%.0f, %.0f..%.0f): %d pixels drawn by it" % (hero, x0, x1, y0, y1, changed))
if changed < 100:
    failures.append("the effect drew %d pixels" % changed)
if wrong:
    failures.append("%d changed pixels are not the effect's green added: %s" % (len(wrong), wrong[:5]))
if away:
    failures.append("%d changed pixels outside the effect's box about the hero: %s" % (len(away), away[:5]))
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)
PY
