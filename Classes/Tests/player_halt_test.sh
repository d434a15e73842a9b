#!/bin/sh
# A halting blow through the real program, on a placed save whose knight's sword carries a
# halt chance of 1 (a rolled modifier, id 173). On floor 1, with the imp caller spawned among
# the foes so that some halts run their time out, every blow of the hero's attack that leaves
# its target standing halts it unless it is halted already: the log shows the halt marker on
# that target right after the blow, and its end when the halt's time (Config/Modifiers.tsv)
# has run, or its defeat. The same save without the chance halts nobody. The frame a few
# refreshes after a halt began is written twice, from the sample data and from a copy whose
# HaltMarker renderer is off (the fight is the same): the pixels that differ are the marker's,
# brighter with blue gaining least, all inside the box its prefab's numbers give about the
# halted foe's logged place, projected through the logged camera pose.
#   player_halt_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}"; export PYTHONPATH
. "$here/player_common.sh"
need_data_builder
need_cipher
fresh_home
build_sample_bundle
. "$here/checker_python.sh"
cp -r "$assets" "$work/dark" || exit 2
"$python" - "$work/dark/Resources/Effects/Kinds/HaltMarker.prefab.json" <<'PY' || exit 2
import json, sys
prefab = json.load(open(sys.argv[1]))
for child in prefab["children"]:
    for c in child["components"]:
        if c["class"] == "ParticleSystemRenderer":
            c["m_Enabled"] = 0
json.dump(prefab, open(sys.argv[1], "w"), indent=1)
PY
"$databuild" --assets "$work/dark" --out "$work/dark-bundle" > "$work/dark.log" 2>&1 || { cat "$work/dark.log"; echo "the data builder failed"; exit 1; }

# The saves the runs start from: the knight with its sword, with and without the halt chance.
make_save_folder
place() { # the sword's rolled modifiers
printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500,"Gems":50,"Souls":100},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true,"modifiers":['"$1"']}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
}
place '{"id":173,"value":1}'
rm -rf "$work/home-halt" && cp -r "$work/home" "$work/home-halt" || exit 2
place ''
rm -rf "$work/home-plain" && cp -r "$work/home" "$work/home-plain" || exit 2
fight() { # n save bundle frames [args]
  n=$1 save=$2 bundle=$3 frames=$4; shift 4
  rm -rf "$work/home" && cp -r "$work/home-$save" "$work/home" || exit 2
  timeout 250 "$player" -bundle "$work/$bundle" $screen_args -frames "$frames" -draw-last 4 "$@" -console "fight" -console "enter 1" \
    -console "later 40 phase Fight" -console "later 41 spawn imp_caller 1" > "$work/out$n" 2>&1 || { tail -30 "$work/out$n"; echo "run $n failed"; exit 1; }
  grep -qF "Player save: the primary save is used" "$work/out$n" || { echo "run $n did not start on the placed save"; exit 1; }
  check_run_errors "$n"
}

# Run 1: the halts of the fight, blow by blow. Run 2: without the chance.
fight 1 halt bundle 2400
fight 2 plain bundle 2400
grep -q "^Spawn: 1 imp_caller on floor 1" "$work/out1" || { echo "the caller was not spawned"; exit 1; }
"$python" - "$work/out1" "$work/out2" "$assets" > "$work/halt.txt" <<'PY' || { cat "$work/halt.txt"; exit 1; }
import re, sys
log, plain, assets = sys.argv[1], sys.argv[2], sys.argv[3]
duration = None
for line in open(assets + "/Resources/Config/Modifiers.tsv", encoding="utf-8"):
    cells = line.rstrip("\n").split("\t")
    if cells[0] == "173":
        duration = float(cells[15])
failures = []
halted, fallen = {}, set()
attacking = pending = None   # the foe the hero's attack is on; the one its blow struck, until settled
blows, ran_out, first = 0, [], None
def settle():
    global pending
    if pending is not None and pending not in halted and pending not in fallen:
        failures.append("a blow of the hero left %s standing and not halted" % pending)
    pending = None
for line in open(log):
    line = line.rstrip()
    m = re.match(r"Fight: event 17, Hero 0 attacks (.+?) at audio sample", line)
    if m:
        settle()
        attacking = m.group(1)
    m = re.match(r"Fight: event 16, Hero 0 hits (.+?) for ", line)
    if m:
        settle()
        # The attack's own blow rolls (a killing one is logged after the fall).
        if m.group(1) == attacking:
            pending, attacking = m.group(1), None
            blows += 1
    m = re.match(r"Fight: event 13, (.+?) defeated by", line) or re.match(r"Effects: \d+ effects of (.+?) stopped at its defeat", line)
    if m:
        fallen.add(m.group(1))
        halted.pop(m.group(1), None)
    m = re.match(r"Effects: halt of (.+?) shows HaltMarker, at frame (\d+), time ([0-9.]+)", line)
    if m:
        who = m.group(1)
        if who != pending:
            failures.append("%s was halted at frame %s, the hero's last blow struck %s" % (who, m.group(2), pending))
        if who in halted:
            failures.append("a second marker on %s at frame %s" % (who, m.group(2)))
        halted[who] = (int(m.group(2)), float(m.group(3)))
    m = re.match(r"Effects: halt of (.+?) ends, at frame (\d+), time ([0-9.]+)", line)
    if m:
        who = m.group(1)
        if who not in halted:
            failures.append("the halt of %s ends at frame %s, but it was not halted" % (who, m.group(2)))
            continue
        frame, start = halted.pop(who)
        lasted = float(m.group(3)) - start
        if not duration <= lasted <= duration + 0.05:
            failures.append("the halt of %s from frame %d lasted %.3f s, %g expected" % (who, frame, lasted, duration))
        ran_out.append(who)
        if first is None:
            first = (who, frame)
settle()
print("the data: halts of %g s; %d blows of the hero, %d halts ran their time out" % (duration, blows, len(ran_out)))
if len(ran_out) < 3:
    failures.append("%d halts ran their time out, at least 3 expected" % len(ran_out))
plain_halts = [l.rstrip() for l in open(plain) if l.startswith("Effects: halt of")]
plain_blows = len([l for l in open(plain) if l.startswith("Fight: event 16, Hero 0 hits")])
if plain_halts or plain_blows < 10:
    failures.append("without the chance: %d blows of the hero, halts %s" % (plain_blows, plain_halts[:3]))
for f in failures[:20]:
    print(f)
if first:
    print("first %d %s" % (first[1], first[0]))
sys.exit(1 if failures else 0)
PY
cat "$work/halt.txt"
first=$(sed -n 's/^first \([0-9]*\) .*$/\1/p' "$work/halt.txt")
target=$(sed -n 's/^first [0-9]* \(.*\)$/\1/p' "$work/halt.txt")
at=$((first + 8))
for run in 3:bundle 4:dark-bundle; do
  n=${run%%:*}
  fight "$n" halt "${run#*:}" "$at" -screenshot "$work/frame$n.png" -console "later $at views"
  grep -qF -- "$(frame_line "$work/frame$n.png")" "$work/out$n" || { tail -10 "$work/out$n"; echo "run $n wrote no frame"; exit 1; }
done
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
lit, dark = views(3), views(4)
# The copy without the marker's renderer fights the same fight.
if lit != dark:
    failures.append("the runs with and without the marker drawn differ at frame %d: %s" % (at, [l for l in lit if l not in dark][:3]))
rig = q = fov = foe = None
markers = []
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
    m = re.match(r"Scene views: effect HaltMarker \(kind 79\) as \S+ at %s(?: on (.+?))?( fading)?$" % vec, line)
    if m:
        markers.append(([float(m.group(i)) for i in (1, 2, 3)], m.group(4), m.group(5) is not None))
if rig is None or q is None or foe is None:
    sys.exit("no camera pose or %s logged at frame %d" % (target, at))
if len(markers) != 1 or markers[0][1] != target or markers[0][2]:
    failures.append("at frame %d the views list %s, one HaltMarker playing on %s expected" % (at, markers, target))
elif max(abs(a - b) for a, b in zip(markers[0][0], foe)) > 0.05:
    failures.append("the marker is at %s, %s at %s: it does not follow the foe" % (markers[0][0], target, foe))
# The particles' reach from the prefab: born in a sphere about the child's offset, moving out
# at their start speed for their lifetime, a quad's corner beyond.
prefab = json.load(open(assets + "/Resources/Effects/Kinds/HaltMarker.prefab.json"))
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
_, _, bpp, drawn = pngframe.read_rows(work + "/frame3.png", (W, H))
_, _, bpp4, plain = pngframe.read_rows(work + "/frame4.png", (W, H))
changed, wrong, away = 0, [], []
for y in range(H):
    for x in range(W):
        p, b = drawn[y][x * bpp:x * bpp + 3], plain[y][x * bpp4:x * bpp4 + 3]
        if p == b:
            continue
        changed += 1
        d = [p[i] - b[i] for i in range(3)]
        # Its yellow (1, 0.85, 0.2) added: brighter, blue gaining least (the frame's overlays
        # over a few of its pixels even red and green out).
        if not (min(d) >= 0 and d[2] <= min(d[0], d[1]) and max(d[0], d[1]) > 0):
            wrong.append(((x, y), d))
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            away.append((x, y))
print("the marker's box (%.0f..%.0f, %.0f..%.0f) about %s: %d pixels drawn by it" % (x0, x1, y0, y1, target, changed))
if changed < 40:
    failures.append("the marker drew %d pixels" % changed)
if wrong:
    failures.append("%d changed pixels are not the marker's yellow added: %s" % (len(wrong), wrong[:5]))
if away:
    failures.append("%d changed pixels outside the marker's box about %s: %s" % (len(away), target, away[:5]))
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)
PY
