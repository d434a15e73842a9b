#!/bin/sh
# An enemy's poison through the real program: on floor 1 in play the console spawns an imp
# caller, whose every third blow (its Poison perk, Config/Perks.tsv) poisons the one it
# hits for the poison modifier's duration (Config/Modifiers.tsv), the hit dealing its amount
# of 1 a second in ticks of the buff service's interval. The log shows the poison begin on
# the hero with its Poisoned effect, the ticks between, and its end: as many ticks as the
# duration holds intervals, each of 1 x the interval, the effect ending with the buff. The
# frame a few refreshes after the first poison began is written twice, from the sample data
# and from a copy whose Poisoned renderer is off (the fight is the same): the pixels that
# differ are the effect's, brighter with green gaining most, all inside the box its prefab's
# numbers give about the hero's logged place, projected through the logged camera pose.
#   player_poison_test.sh PLAYER WORKDIR DATABUILD ASSETS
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
"$python" - "$work/dark/Resources/Effects/Kinds/Poisoned.prefab.json" <<'PY' || exit 2
import json, sys
prefab = json.load(open(sys.argv[1]))
for child in prefab["children"]:
    for c in child["components"]:
        if c["class"] == "ParticleSystemRenderer":
            c["m_Enabled"] = 0
json.dump(prefab, open(sys.argv[1], "w"), indent=1)
PY
"$databuild" --assets "$work/dark" --out "$work/dark-bundle" > "$work/dark.log" 2>&1 || { cat "$work/dark.log"; echo "the data builder failed"; exit 1; }
fail=0
fight() { # n bundle frames [args]
  n=$1 bundle=$2 frames=$3; shift 3
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  timeout 250 "$player" -bundle "$work/$bundle" $screen_args -frames "$frames" -draw-last 4 "$@" -console "fight" -console "enter 1" \
    -console "later 40 phase Fight" -console "later 41 spawn imp_caller 1" > "$work/out$n" 2>&1 || { tail -30 "$work/out$n"; echo "run $n failed"; exit 1; }
  check_run_errors "$n"
}

# Run 1: the poisons of the fight and their ticks.
fight 1 bundle 2400
grep -q "^Spawn: 1 imp_caller on floor 1" "$work/out1" || { echo "the caller was not spawned"; exit 1; }
"$python" - "$work/out1" "$assets" > "$work/poison.txt" <<'PY' || { cat "$work/poison.txt"; exit 1; }
import re, sys
log, assets = sys.argv[1], sys.argv[2]
def table(path):
    rows = {}
    for line in open(path, encoding="utf-8"):
        if line.startswith("#") or not line.strip():
            continue
        cells = line.rstrip("\n").split("\t")
        rows[cells[0]] = cells
    return rows
# The data: the poison's duration, its every n-th blow, and the buff service's tick.
duration = float(table(assets + "/Resources/Config/Modifiers.tsv")["Poison"][15])
every = float(table(assets + "/Resources/Config/Perks.tsv")["Poison"][2])
interval = 0.5
ticks_due, tick = round(duration / interval), 1.0 * interval
poisons, ticks, failures = [], [], []
current = None
for line in open(log):
    m = re.match(r"Effects: Poisoned on Hero 0 for its (renewed )?buff of ([0-9.]+) s, at frame (\d+), time ([0-9.]+)", line)
    if m:
        current = {"start": int(m.group(3)), "time": float(m.group(4)), "length": float(m.group(2)), "ticks": []}
        poisons.append(current)
    # A tick is at most the interval's share (armour may lessen it); a blow is more.
    m = re.match(r"Fight: event 16, \S+ \d+ hits Hero 0 for ([0-9.]+)(, mitigated)?$", line)
    if m and current is not None and "end" not in current and float(m.group(1)) <= tick:
        current["ticks"].append(float(m.group(1)))
    m = re.match(r"Effects: Poisoned on Hero 0 stopped as its buff ends with (-?[0-9.]+) s left, at frame (\d+), time ([0-9.]+)", line)
    if m and current is not None:
        current["end"] = float(m.group(3))
print("the data: %g s of poison every %g blows, %d ticks of %g; the log: %s" % (duration, every, ticks_due, tick, poisons))
if not poisons:
    failures.append("the hero was never poisoned")
# Each poison lasts its duration and ticks once an interval, every tick alike; one whose
# caller falls ends with it (a fallen character's buffs on others go with it), sooner.
whole = 0
for p in poisons:
    if abs(p["length"] - duration) > 1e-6:
        failures.append("a poison of %g s, %g expected" % (p["length"], duration))
    if "end" not in p:
        continue
    lasted = p["end"] - p["time"]
    if len(set(p["ticks"])) > 1 or not p["ticks"] or not 0 < p["ticks"][0] <= tick:
        failures.append("the poison from %.3f s ticked %s: equal ticks of at most %g expected" % (p["time"], p["ticks"], tick))
    if abs(lasted - duration) <= 0.05:
        whole += 1
        if len(p["ticks"]) != ticks_due:
            failures.append("the poison from %.3f s ticked %d times over %g s, %d expected" % (p["time"], len(p["ticks"]), duration, ticks_due))
    elif lasted > duration or len(p["ticks"]) != int(lasted / interval + 1e-6):
        failures.append("the poison from %.3f s ended at %.3f s after %d ticks" % (p["time"], p["end"], len(p["ticks"])))
if whole < 2:
    failures.append("%d poisons lasted their %g s, at least 2 expected" % (whole, duration))
for f in failures:
    print(f)
print("first %d" % poisons[0]["start"] if poisons else "first none")
sys.exit(1 if failures else 0)
PY
cat "$work/poison.txt"
first=$(sed -n 's/^first \([0-9]*\)$/\1/p' "$work/poison.txt")
at=$((first + 8))
for run in 2:bundle 3:dark-bundle; do
  n=${run%%:*}
  fight "$n" "${run#*:}" "$at" -screenshot "$work/frame$n.png" -console "later $at views"
  grep -qF -- "$(frame_line "$work/frame$n.png")" "$work/out$n" || { tail -10 "$work/out$n"; echo "run $n wrote no frame"; exit 1; }
done
[ "$fail" -eq 0 ] || exit 1
"$python" - "$work" "$here" "$assets" "$at" <<'PY'
import json, re, sys
work, here, assets, at = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
sys.path.insert(0, here)
import pngframe
from floorscene import Floor
num = r"(-?[0-9.]+)"
vec = r"\(%s, %s, %s\)" % (num, num, num)
failures = []
W, H = pngframe.screen()
rig = q = fov = hero = None
effects = []
last = False
for line in open(work + "/out2"):
    if re.match(r"Scene views: \d+ views, rig ", line):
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
    m = re.match(r"Scene views: effect Poisoned \(kind 170\) as \S+ at %s(?: on (.+?))?( fading)?$" % vec, line.rstrip())
    if m:
        effects.append(([float(m.group(i)) for i in (1, 2, 3)], m.group(4), m.group(5) is not None))
if rig is None or q is None or hero is None:
    sys.exit("no camera pose or hero logged at frame %d" % at)
if len(effects) != 1 or effects[0][1] != "Hero 0" or effects[0][2]:
    failures.append("at frame %d the views list %s, one Poisoned playing on Hero 0 expected" % (at, effects))
elif max(abs(a - b) for a, b in zip(effects[0][0], hero)) > 0.05:
    failures.append("Poisoned is at %s, the hero at %s: it does not follow the hero" % (effects[0][0], hero))
# The particles' reach from the prefab: born in a sphere about the child's offset, moving out
# at their start speed for their lifetime, a quad's corner beyond, plus the hero's steps.
prefab = json.load(open(assets + "/Resources/Effects/Kinds/Poisoned.prefab.json"))
child = prefab["children"][0]
system = next(c for c in child["components"] if c["class"] == "ParticleSystem")
offset = next(c for c in child["components"] if c["class"] == "Transform")["m_LocalPosition"][1]
init = system["InitialModule"]
life, speed, size = init["startLifetime"]["scalar"], init["startSpeed"]["scalar"], init["startSize"]["scalar"]
reach = system["ShapeModule"]["radius"] + speed * life + size * 0.75 + 1.1 * life
floor = Floor(assets, W, H, pose=(rig, q, fov))
corners = [floor.to_pixel([hero[0] + dx, offset + dy, hero[2] + dz]) for dx in (-reach, reach) for dz in (-reach, reach) for dy in (-reach, reach)]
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
print("the effect's box (%.0f..%.0f, %.0f..%.0f): %d pixels drawn by it" % (x0, x1, y0, y1, changed))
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
