#!/bin/sh
# The floor's fight effects through the real program: "enter 1" and "phase Fight" start
# the fight, "fight" logs its events and "particles" the live effects. Every landed hit
# (event 16) plays a pooled HitSparks at the hit, whose burst of 12 is out by the frame's
# end, and every defeat (event 13) a DeathPuff of 8 at the character. The effects draw on
# the particle systems' own seeded generators only: two runs with the same seed log the
# same effects and the same particle positions, and the fight keeps its figures.
#   player_floor_effects_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case python3
for n in 1 2; do
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  timeout 280 "$player" -batchmode -bundle "$work/bundle" -frames 1500 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
    -console "later 700 particles" -console "later 1000 particles" -console "later 1300 particles" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -30 "$work/out$n"; echo "run $n: exit status $status"; fail=1; }
  grep "^Floor effects: " "$work/out$n" > "$work/effects$n"
done
hits=$(grep -c "^Fight: event 16, " "$work/out1")
deaths=$(grep -c "^Fight: event 13, " "$work/out1")
[ "$hits" -gt 0 ] || { echo "no hit landed"; fail=1; }
sparks=$(grep -c "^Floor effects: HitSparks at (.*) has 12 particles$" "$work/out1")
puffs=$(grep -c "^Floor effects: DeathPuff at (.*) has 8 particles$" "$work/out1")
[ "$sparks" -eq "$hits" ] || { echo "$sparks bursts of 12 sparks for $hits hits"; fail=1; }
[ "$puffs" -eq "$deaths" ] || { echo "$puffs puffs of 8 for $deaths defeats"; fail=1; }
[ "$(grep -c "^Floor effects: [0-9]* live effects$" "$work/out1")" -eq 3 ] || { echo "not three reports of the live effects"; fail=1; }
grep -q "^Floor effects:   particle 0 (" "$work/out1" || { echo "no live particle reported"; fail=1; }
# No reading of a particle that is not a number.
if grep -q "^Floor effects: .*nan" "$work/out1"; then echo "a particle position is not a number"; fail=1; fi
# Sparks bounce off the floor (the ground's box collider, layer 8, top at y = 0) through the
# physics world's segment queries. A third run reports the live effects every 4 frames while
# the first hits land. The effect is turned so that its local z is world up; a spark that has
# left its cone (0.3 units out) never lies below its radius 0.075 (half its start size 0.15),
# and some reach the floor: without the collision they fall a metre through it.
rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
set -- -console "fight" -console "enter 1" -console "later 80 phase Fight"
frame=100
while [ "$frame" -le 700 ]; do set -- "$@" -console "later $frame particles"; frame=$((frame + 4)); done
timeout 280 "$player" -batchmode -bundle "$work/bundle" -frames 720 "$@" > "$work/out3" 2>&1 || { tail -30 "$work/out3"; echo "run 3 failed"; fail=1; }
python3 - "$work/out3" <<'PY' || fail=1
import math, re, sys
at = None
out = []
for line in open(sys.argv[1]):
    m = re.match(r"Floor effects: (\w+) at \(([-\d.]+), ([-\d.]+), ([-\d.]+)\), \d+ particles", line)
    if m:
        at = float(m.group(3)) if m.group(1) == "HitSparks" else None
        continue
    m = re.match(r"Floor effects:   particle \d+ \(([-\d.]+), ([-\d.]+), ([-\d.]+)\)", line)
    if m and at is not None:
        x, y, z = (float(v) for v in m.groups())
        if math.hypot(x, y) > 0.3:
            out.append(at + z)
if not out:
    print("no spark left its cone")
    sys.exit(1)
lowest = min(out)
if lowest < 0.075 - 1e-3:
    print("a spark at y = %f, below its radius above the floor" % lowest)
    sys.exit(1)
if lowest > 0.075 + 0.02:
    print("no spark came down to the floor (the lowest at y = %f): the bounce is not seen" % lowest)
    sys.exit(1)
PY
cmp -s "$work/effects1" "$work/effects2" || { diff "$work/effects1" "$work/effects2" | head -10; echo "the two runs' effects differ"; fail=1; }
[ "$fail" -eq 0 ] && echo "floor effects: $hits spark bursts and $deaths puffs, the same in both runs"
exit $fail
