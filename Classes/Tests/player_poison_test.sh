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
"$python" - "$work" "$assets" "$at" <<'PY'
import sys
import effectframe
work, assets, at = sys.argv[1], sys.argv[2], int(sys.argv[3])
# Its green added; the box at the effect's height over the hero, widened by the hero's steps.
effectframe.finish(effectframe.check(assets, "Poisoned", 170, "Hero 0", at, (work + "/frame2.png", work + "/out2"), (work + "/frame3.png", work + "/out3"),
                                     effectframe.green_most, "effect", "hero", "green", same_views=False, trail=1.1, level=True, least=100))
PY
