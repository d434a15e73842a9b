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
sample_case cipher
. "$here/checker_python.sh"
cp -r "$assets" "$work/dark" || exit 2
"$python" -c 'import effectframe, sys; effectframe.darken(sys.argv[1])' "$work/dark/Resources/Effects/Kinds/HaltMarker.prefab.json" || exit 2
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
"$python" - "$work" "$assets" "$at" "$target" <<'PY'
import sys
import effectframe
work, assets, at, target = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
# Its yellow (1, 0.85, 0.2) added.
effectframe.finish(effectframe.check(assets, "HaltMarker", 79, target, at, (work + "/frame3.png", work + "/out3"), (work + "/frame4.png", work + "/out4"),
                                     effectframe.yellow, "marker", "foe", "yellow"))
PY
