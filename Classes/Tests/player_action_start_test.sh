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
sample_case
. "$here/checker_python.sh"
cp -r "$assets" "$work/dark" || exit 2
"$python" -c 'import effectframe, sys; effectframe.darken(sys.argv[1])' "$work/dark/Resources/Effects/Kinds/CastGlow.prefab.json" || exit 2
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
"$python" - "$work" "$assets" "$at" "$target" <<'PY'
import sys
import effectframe
work, assets, at, target = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
# Its magenta (1, 0.2, 0.8) added.
effectframe.finish(effectframe.check(assets, "CastGlow", 171, target, at, (work + "/frame2.png", work + "/out2"), (work + "/frame3.png", work + "/out3"),
                                     effectframe.green_least, "glow", "caller", "magenta"))
PY
