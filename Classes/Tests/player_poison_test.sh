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
# numbers give about the hero's logged place, projected through the logged camera pose. While
# the effect plays, the hero's torso in that frame shows the palette's status colour that the
# effect configuration gives the Poisoned kind. The poison modifier's factor value sizes
# the poisoned hero: each poison's start shrinks its view to 1 + that factor over half a
# second and its end brings it back to 1, in the same frames; the torso is looked for at
# the size the views list.
#   player_poison_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
here=$(dirname "$0")
PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}"; export PYTHONPATH
. "$here/player_common.sh"
sample_case
. "$here/checker_python.sh"
cp -r "$assets" "$work/dark" || exit 2
"$python" -c 'import effectframe, sys; effectframe.darken(sys.argv[1])' "$work/dark/Resources/Effects/Kinds/Poisoned.prefab.json" || exit 2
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
factor = float(table(assets + "/Resources/Config/Modifiers.tsv")["Poison"][20] or 0)
every = float(table(assets + "/Resources/Config/Perks.tsv")["Poison"][2])
interval = 0.5
ticks_due, tick = round(duration / interval), 1.0 * interval
poisons, ticks, failures, sizes = [], [], [], []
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
        current["end frame"] = int(m.group(2))
    m = re.match(r"Character view: Hero 0 (grows|shrinks) to ([0-9.]+) over 0.50 s for its buffs at frame (\d+), time", line)
    if m:
        sizes.append((float(m.group(2)), int(m.group(3))))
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
# The hero's size: 1 + the factor from each new poison's frame, 1 again from its end's.
if factor == 0:
    failures.append("the poison modifier has no factor value to size the hero by")
want = []
for p in poisons:
    if not want or want[-1][0] != round(1 + factor, 3):
        want.append((round(1 + factor, 3), p["start"]))
    if "end frame" in p:
        want.append((1.0, p["end frame"]))
got = [(round(a, 3), f) for a, f in sizes]
print("sizes %s, expected %s" % (got, want))
if got != want:
    failures.append("the hero's sizes %s, %s expected" % (got, want))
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
# The poisoned hero's own colour: Effects/EffectConfig.json names Poisoned as a status kind, so
# while the effect plays the hero's materials show the palette's status colour of that kind
# (Effects/EffectPalette.json), moved by its alpha from the material's own colour. In the frame
# without the effect's particles, the hero's torso, projected through the logged pose, shows
# that colour under the floor's light and fog (worked out as the floor frame cases do), not
# the knight's own; and the views list the hero flashed in that colour.
"$python" - "$work" "$assets" "$at" <<'PY' || exit 1
import json, re, sys
import effectframe
import pngframe
from floorscene import Floor, stored
from shadowscene import rotate
work, assets, at = sys.argv[1], sys.argv[2], int(sys.argv[3])
config = json.load(open(assets + "/Resources/Effects/EffectConfig.json"))
letters = [k[-1] for k in ("statusB", "statusC") if config[k] == "Poisoned"]
if not letters:
    sys.exit("the effect configuration names no status kind Poisoned: %s" % config)
letter = letters[0]
status = json.load(open(assets + "/Resources/Effects/EffectPalette.json"))["status" + letter]
quat = r"\(%s, %s, %s, %s\)" % ((effectframe.NUM,) * 4)
rig = q = fov = hero = None
for line in effectframe.views(work + "/out3"):
    m = re.match(r"Scene views: \d+ views, rig %s" % effectframe.VEC, line)
    if m:
        rig = [float(m.group(i)) for i in (1, 2, 3)]
    m = re.match(r"Scene views: camera rotation %s, field of view %s" % (quat, effectframe.NUM), line)
    if m:
        q, fov = [float(m.group(i)) for i in (1, 2, 3, 4)], float(m.group(5))
    m = re.match(r"Scene views: View (\S+) Hero 0 shown at %s turned %s(.*)$" % (effectframe.VEC, quat), line)
    if m:
        hero = {"model": m.group(1), "at": [float(m.group(i)) for i in (2, 3, 4)], "turn": [float(m.group(i)) for i in (5, 6, 7, 8)], "rest": m.group(9)}
        sized = re.match(r" size ([0-9.]+) of ([0-9.]+)", hero["rest"])
        hero["size"] = float(sized.group(1)) if sized else 1.0
if rig is None or q is None or hero is None:
    sys.exit("no camera pose or hero logged at frame %d" % at)
failures = []
if not hero["rest"].endswith(", flashed in status colour " + letter):
    failures.append("the poisoned hero's view is not flashed in status colour %s: %s" % (letter, hero["rest"]))
if not hero["size"] < 1:
    failures.append("the poisoned hero's view is not shrunk: %s" % hero["rest"])
W, H = pngframe.screen()
floor = Floor(assets, W, H, pose=(rig, q, fov))
def find_object(objects, name):
    for o in objects:
        if o.get("m_Name") == name:
            return o
        found = find_object(o.get("children", []), name)
        if found:
            return found
    return None
# The torso box sits on the spine bone at its rest place; the figure's pose turns its faces,
# so the colour is one the lit model and the fog give the albedo for some face (n.l 0 to 1).
prefab = json.load(open(assets + "/Resources/Characters/%s.prefab.json" % hero["model"]))
skin = next(c for c in find_object(prefab["children"], "Body")["components"] if c["class"] == "SkinnedMeshRenderer")
figure = json.load(open(assets + skin["m_Mesh"][len("Assets"):]))
spine = skin["m_Bones"].index("%s/Hips/Spine:Transform" % hero["model"])
torso = next(b for b in figure["boxes"] if b["bone"] == spine)
own = json.load(open(assets + skin["m_Materials"][0][len("Assets"):]))["properties"]["_Color"]
flashed = [o + (s - o) * status["a"] for o, s in zip(own[:3], (status["r"], status["g"], status["b"]))]
local = [(p + c) * hero["size"] for p, c in zip(figure["bonePositions"][spine], torso["centre"])]
centre = [a + b for a, b in zip(hero["at"], rotate(hero["turn"], local))]
px, py = (int(c) for c in floor.to_pixel(centre))
depth = sum((c - e) * f for c, e, f in zip(centre, floor.eye, floor.fwd))
def family(albedo):
    out = set()
    for i in range(201):
        k = floor.ambient + floor.light * i / 200
        for dd in (-0.5, 0.0, 0.5):
            f = floor.fog_factor(depth + dd)
            out.add(stored(tuple(g * (1 - f) + a * k * f for g, a in zip(floor.fog_colour, albedo))))
    return out
near = lambda got, colours: any(all(abs(a - b) <= 3 for a, b in zip(got, c)) for c in colours)
tinted, plain = family(flashed), family(own[:3])
_, _, bpp, rows = pngframe.read_rows(work + "/frame3.png", (W, H))
# The inner half of the torso box on screen (the pose moves it a little). The strike's sparks
# and the numbers of the blow cover up to half of it; its commonest colour and at least a
# quarter of it are the status colour's, and no pixel the knight's own colour.
half = [s / 4 * hero["size"] for s in torso["size"]]
corners = [floor.to_pixel([a + b for a, b in zip(hero["at"], rotate(hero["turn"], [local[0] + dx * half[0], local[1] + dy * half[1], local[2] + dz * half[2]]))])
           for dx in (-1, 1) for dy in (-1, 1) for dz in (-1, 1)]
x0, x1 = int(min(c[0] for c in corners)), int(max(c[0] for c in corners))
y0, y1 = int(min(c[1] for c in corners)), int(max(c[1] for c in corners))
area = [tuple(rows[y][x * bpp:x * bpp + 3]) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)]
shown = sum(1 for p in area if near(p, tinted))
own_shown = sum(1 for p in area if near(p, plain))
commonest = max(set(area), key=area.count)
print("the poisoned hero's torso (%d..%d, %d..%d), depth %.2f: %d of %d pixels in the lit colours of status colour %s %s, %d in the knight's own, commonest %s" % (
    x0, x1, y0, y1, depth, shown, len(area), letter, flashed, own_shown, commonest))
if shown * 4 < len(area) or own_shown or not near(commonest, tinted):
    failures.append("the poisoned hero's torso does not show its status colour")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
"$python" - "$work" "$assets" "$at" <<'PY'
import sys
import effectframe
work, assets, at = sys.argv[1], sys.argv[2], int(sys.argv[3])
# Its green added; the box at the effect's height over the hero, widened by the hero's steps.
effectframe.finish(effectframe.check(assets, "Poisoned", 170, "Hero 0", at, (work + "/frame2.png", work + "/out2"), (work + "/frame3.png", work + "/out3"),
                                     effectframe.green_most, "effect", "hero", "green", same_views=False, trail=1.1, level=True, least=100))
PY
