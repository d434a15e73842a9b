#!/bin/sh
# A fighting floor's steady frames through the real program: the first floor in its
# fight with 36 more enemies spawned (about 40 characters moving, hitting and drawn),
# the memory manager's own count of the main thread's heap allocations per frame
# ("-logframeallocations"). The engine's update, culling and drawing make none on a
# steady frame; what is left is the game's own (target searches, paths, coroutines),
# a few dozen at most. Seeded: the same fight, so the same count, on every run.
#   player_frame_allocations_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
ORVAN_RANDOM_SEED=7 timeout 250 "$player" -bundle "$work/bundle" -frames 700 -logframeallocations -console "enter 1" -console "later 80 phase Fight" \
    -console "later 85 spawn rat 18" -console "later 86 spawn skeleton 18" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { tail -40 "$work/out"; echo "exit status $status"; fail=1; }
grep -qF "Floor entry: floor 1 is in play" "$work/out" || { echo "the floor was not put in play"; fail=1; }
grep "^Memory: frame" "$work/out" > "$work/frames"
# The last 200 frames: the floor in play, nothing loading, the crowd fighting (700 frames,
# so the first kill, whose effects fill their pools, lies before them).
tail -200 "$work/frames" | awk '{ n = $4; sub(/,/, "", n); s += n; c++; if (n > max) max = n }
    END { if (c < 200) { print "only " c " frames counted"; exit 1 }
          printf "main-thread heap allocations per frame: mean %.1f, max %d\n", s / c, max
          # Before the engine stopped allocating on these paths a frame made about 530. The
          # game share grew with the HUD coin punch and echo (their graphics rebuilt
          # while they run, about 8 a frame) and the sparks world collision (about 4): the
          # run read 86, against 79 before both; about 89 with the fighters attack machine (a
          # log line is some 43 allocations, so its swing line waits for the fight watch); 85
          # once the blow and attack-state lines wait for it too.
          if (s / c > 87) { print "a steady frame allocates too much"; exit 1 } }' || fail=1
# Nothing watches this fight: no line comes every attack.
if grep -qE "^Fight: (swing|strike|attack state) " "$work/out"; then
  grep -m 3 -E "^Fight: (swing|strike|attack state) " "$work/out"; echo "a per-attack line was written with no watch on the fight"; fail=1
fi
tail -3 "$work/frames"
exit $fail
