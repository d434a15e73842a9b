#!/bin/sh
# The frame profile of a floor: the player, headless, on the sample bundle, enters
# floor 1, puts it in play ("phase Fight" 80 frames later) and spawns 36 enemies
# beside the floor's own group (about 40 characters fighting, as
# bench/FloorFrameBench.cpp measures them), for a fixed number of frames under perf (timer sampling: cpu-clock works where a VM offers no
# hardware counters). Prints the top functions by self time and the split between
# game code, the script API, the engine, the C/C++ runtime, the GL driver and the
# kernel; then the per-frame heap allocations of the main thread, from the memory
# manager's own counters ("logframeallocations").
#   bench/profile_floor.sh PLAYER DATABUILD ASSETS [FRAMES] [CPU]
# e.g. bench/profile_floor.sh build/bin/orvan-player build/bin/orvan-databuild Assets 600 1
set -u
player=$1 databuild=$2 assets=$3 frames=${4:-600} cpu=${5:-1}
work=${TMPDIR:-/tmp}/orvan-floor-profile
rm -rf "$work" && mkdir -p "$work/home" || exit 2
export ORVAN_HOME="$work/home"
"$databuild" --assets "$assets" --out "$work/bundle" > "$work/databuild.log" 2>&1 || { cat "$work/databuild.log"; exit 1; }
run() { taskset -c "$cpu" "$player" -bundle "$work/bundle" -frames "$frames" -console "enter 1" -console "later 80 phase Fight" \
    -console "later 85 spawn rat 18" -console "later 86 spawn skeleton 18" "$@"; }

# The profile. Symbols of the player come from its own debug information.
perf record -q -e cpu-clock -F 4000 -o "$work/perf.data" -- taskset -c "$cpu" "$player" -bundle "$work/bundle" -frames "$frames" \
    -console "enter 1" -console "later 80 phase Fight" -console "later 85 spawn rat 18" -console "later 86 spawn skeleton 18" > "$work/out" 2>&1 || { cat "$work/out"; exit 1; }
grep -q "Floor entry: floor 1 is in play" "$work/out" || { cat "$work/out"; echo "the floor was not entered"; exit 1; }
perf report -i "$work/perf.data" --no-children --sort dso,sym --stdio -q 2>/dev/null | sed 's/^ *//' | grep -v '^$' > "$work/report"
echo "top 20 by self time (percent, object, function):"
head -20 "$work/report"
awk '
    { pct = $1; sub(/%/, "", pct); dso = $2; line = $0; kind = "engine";
      if (dso ~ /kernel/) kind = "kernel";
      # The generated rasteriser and shader code of llvmpipe shows as [JIT].
      else if (dso ~ /(\[JIT\]|libGL|libEGL|libgallium|swrast|llvmpipe|libLLVM|mesa|libglapi|libdrm|dri)/) kind = "GL driver";
      else if (dso ~ /libBullet/) kind = "physics (Bullet)";
      else if (dso ~ /(libc\.so|libstdc\+\+|libm\.so|ld-linux|libgcc)/) kind = "C/C++ runtime";
      else if (line ~ /\] Game::/ || line ~ / Game::/) kind = "game";
      else if (line ~ / OrvanEngine::/) kind = "script API";
      else if (dso !~ /orvan-player/) kind = "other libraries";
      split_[kind] += pct }
    END { printf "split:"; for (k in split_) printf "  %s %.1f%%", k, split_[k]; printf "\n" }' "$work/report"

# Per-frame heap allocations on the main thread, without perf.
run -logframeallocations > "$work/alloc" 2>&1
grep "^Memory: frame" "$work/alloc" > "$work/frames"
total=$(wc -l < "$work/frames")
echo "frames with a count: $total"
# The steady part: the last 200 frames (the floor in play, nothing loading).
tail -200 "$work/frames" | awk '{ n = $4; sub(/,/, "", n); s += n; if (min == "" || n < min) min = n; if (n > max) max = n; c++ }
    END { if (c) printf "main-thread heap allocations per frame over the last %d frames: mean %.1f, min %d, max %d\n", c, s / c, min, max }'
tail -3 "$work/frames"
