#!/bin/sh
# The sparks' death puffs on the fighting floor through the real program: every HitSparks
# carries SparkPuff (Assets/Resources/Effects/HitSparks.prefab.json) as its death sub-emitter,
# a burst of 2 where each spark dies. "particles" is asked every 4 frames while the first hits
# land; it lists each live effect and, below it, its sub-emitters with particles, each in its
# own space: the effect is turned so that local z is world up. Puffs come in pairs, at most two
# for each of the 12 sparks of the hits whose sparks died, and since a spark never sinks below
# the floor (y = 0, the sparks bounce off it) less its radius, no puff lies below -0.2 (its
# sphere of 0.05 and 0.3 s at 0.5 units a second).
#   player_particles_floor_puff_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case python3
set -- -console "fight" -console "enter 1" -console "later 80 phase Fight"
frame=100
while [ "$frame" -le 700 ]; do set -- "$@" -console "later $frame particles"; frame=$((frame + 4)); done
timeout 280 "$player" -batchmode -bundle "$work/bundle" -frames 720 "$@" > "$work/out" 2>&1 || { tail -30 "$work/out"; echo "the run failed"; exit 1; }
python3 - "$work/out" <<'PY' || exit 1
import re, sys
at = None
puffs, counts, heights = 0, [], []
for line in open(sys.argv[1]):
    m = re.match(r"Floor effects: (\w+) at \(([-\d.]+), ([-\d.]+), ([-\d.]+)\), (\d+) particles", line)
    if m:
        at = float(m.group(3)) if m.group(1) == "SparkPuff" else None
        if at is not None:
            puffs += 1
            counts.append(int(m.group(5)))
        continue
    m = re.match(r"Floor effects:   particle \d+ \(([-\d.]+), ([-\d.]+), ([-\d.]+)\)", line)
    if m and at is not None:
        heights.append(at + float(m.group(3)))
failed = False
if puffs == 0 or not heights:
    print("no spark puff reported")
    failed = True
odd = [c for c in counts if c % 2 or c > 48]
if odd:
    print("puff counts not in pairs of at most 48: %s" % odd[:10])
    failed = True
low = [h for h in heights if h < -0.2]
if low:
    print("%d puff particles below the floor, lowest at %.3f" % (len(low), min(low)))
    failed = True
print("%d puff reports, %d puff particles, lowest at %.3f" % (puffs, len(heights), min(heights) if heights else 0))
sys.exit(1 if failed else 0)
PY
echo "floor puffs: the sparks' death sub-emitter puffs in pairs, none below the floor"
