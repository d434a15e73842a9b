#!/bin/sh
# A lost floor's close-up: floor 1 entered by a console line, the hero struck down, and the
# defeat routine zooming the scene camera in to 48 degrees over 4 s by its animator.
#   log: the animator starts three frames after it is asked, from the field of view then; every
#     frame's value is that start plus smoothstep(elapsed / 4) of the way to 48, with the elapsed
#     time from the frames' own clock, worked out here; it ends on 48 exactly;
#   frames: two drawn runs of the same replay stop on the zoom's first frame and four fifths of the
#     way in; the floor slab's far edge (the row where it meets the dark) stands from the screen's
#     middle row in the ratio tan(first / 2) / tan(late / 2) of the logged fields of view. The near
#     edge is not used: the follow camera creeps a fifth of a unit forward meanwhile (logged), which
#     moves a near row by several pixels and the far one by under one.
#   player_defeat_zoom_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
. "$(dirname "$0")/checker_python.sh"
fail=0
# One hit takes at most half the hero's health: three of them fell it.
hits='-console "later 200 damage 100000" -console "later 210 damage 100000" -console "later 220 damage 100000"'
run() { # NAME FRAMES [ARGS...]
  name=$1 frames=$2; shift 2
  rm -rf "$work/home" && mkdir -p "$work/home"
  eval timeout 280 "\"\$player\"" -bundle "\"\$work/bundle\"" $screen_args -frames "$frames" -console "\"enter 1\"" $hits "$@" > "$work/out$name" 2>&1 ||
    { tail -40 "$work/out$name"; echo "run $name failed"; exit 1; }
  check_run_errors "$name"
}
run 1 700 -batchmode
grep -q "^Tutorial runner: floor 1 is lost$" "$work/out1" || { echo "run 1: the floor was not lost"; exit 1; }
"$python" - "$work/out1" > "$work/zoom" <<'PY' || fail=1
import re, sys
log = open(sys.argv[1]).read()
failed = []
asked = re.findall(r"^Camera zoom: frame (\d+) asked for ([0-9.]+) over ([0-9.]+) s after ([0-9.]+) s$", log, re.M)
starts = re.findall(r"^Camera zoom: frame (\d+) from ([0-9.]+) to ([0-9.]+) over ([0-9.]+) s$", log, re.M)
steps = [(int(f), float(t), float(v)) for f, t, v in re.findall(r"^Camera zoom: frame (\d+) at ([0-9.]+) s field of view ([0-9.]+), camera at .*$", log, re.M)]
ends = re.findall(r"^Camera zoom: frame (\d+) field of view ([0-9.]+), the end$", log, re.M)
if len(asked) != 1 or len(starts) != 1 or len(ends) != 1:
    sys.exit("one zoom asked, started and ended expected: %d, %d, %d" % (len(asked), len(starts), len(ends)))
af, target, seconds, delay = int(asked[0][0]), float(asked[0][1]), float(asked[0][2]), float(asked[0][3])
if (target, seconds, delay) != (48.0, 4.0, 0.0):
    failed.append("the defeat asked for %s over %s s after %s s, not 48 over 4 s at once" % (target, seconds, delay))
sf, start = int(starts[0][0]), float(starts[0][1])
if sf != af + 3:
    failed.append("the zoom started at frame %d, asked at %d (three frames' wait)" % (sf, af))
if not steps or steps[0][0] != sf:
    failed.append("the first step is not on the start frame")
t0 = steps[0][1] if steps else 0
for k, (f, t, v) in enumerate(steps):
    if f != sf + k:
        failed.append("step %d on frame %d, not %d" % (k, f, sf + k)); break
    p = min(1.0, (t - t0) / seconds)
    want = start + p * p * (3 - 2 * p) * (target - start)
    if abs(v - want) > 2e-3:
        failed.append("frame %d at %.5f s: %.5f, worked out %.5f" % (f, t, v, want)); break
ef, end = int(ends[0][0]), float(ends[0][1])
# The last step is the one before the timer runs out (its clock may end a rounding short of 4 s).
if end != target or not steps or ef != steps[-1][0] + 1 or steps[-1][1] - t0 > seconds + 1e-3:
    failed.append("the zoom ended at frame %d on %s after %d steps" % (ef, end, len(steps)))
# The frames to draw: the first step's and the one nearest four fifths of the way.
late = min(steps, key=lambda s: abs((s[1] - t0) / seconds - 0.8)) if steps else (0, 0, 0)
print("first %d %.5f" % (sf, start))
print("late %d %.5f" % (late[0], late[2]))
for f in failed:
    print(f, file=sys.stderr)
sys.exit(1 if failed else 0)
PY
set -- $(grep '^first ' "$work/zoom") x; f1=${2:-0} v1=${3:-0}
set -- $(grep '^late ' "$work/zoom") x; f2=${2:-0} v2=${3:-0}
[ "$f1" -gt 0 ] && [ "$f2" -gt "$f1" ] || { echo "no frames to draw"; exit 1; }
run first "$f1" -draw-last 10 -screenshot "\"\$work/first.png\""
run late "$f2" -draw-last 10 -screenshot "\"\$work/late.png\""
for n in first late; do
  grep -qF "orvan-player: last frame (${SCREEN_W}x${SCREEN_H}) written to $work/$n.png" "$work/out$n" || { echo "run $n: no frame written"; exit 1; }
done
# The drawn runs replay the logged one: the same zoom on the same frames.
for n in first late; do
  a=$(grep -E "^Camera zoom: frame [0-9]+ (asked|from|at)" "$work/out$n" | tr '\n' '|')
  b=$(grep -E "^Camera zoom: frame [0-9]+ (asked|from|at)" "$work/out1" | head -n "$(grep -cE "^Camera zoom: frame [0-9]+ (asked|from|at)" "$work/out$n")" | tr '\n' '|')
  [ "$a" = "$b" ] || { echo "run $n did not replay run 1's zoom"; fail=1; }
done
"$python" - "$work" "$(dirname "$0")" "$v1" "$v2" <<'PY' || fail=1
import math, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = pngframe.screen()
v1, v2 = float(sys.argv[3]), float(sys.argv[4])
def edges(name):
    w, h, bpp, rows = pngframe.read_rows(work + "/" + name + ".png", (W, H))
    x = W // 4
    def lit(y):
        return sum(rows[y][x * bpp:x * bpp + 3]) > 3 * 60
    if not lit(H // 2):
        sys.exit("%s: the slab is not under the screen's middle at x %d" % (name, x))
    return next(y for y in range(H // 2, 0, -1) if not lit(y)) + 0.5
f1, f2 = edges("first"), edges("late")
k = math.tan(math.radians(v1) / 2) / math.tan(math.radians(v2) / 2)
mid = H / 2
failed = []
want = mid + (f1 - mid) * k
print("far edge: row %.1f at %.3f degrees, %.1f at %.3f, worked out %.1f (x%.4f)" % (f1, v1, f2, v2, want, k), file=sys.stderr)
if abs(f2 - want) > 2:
    failed.append("the slab's far edge stands at row %.1f, worked out %.1f" % (f2, want))
for f in failed:
    print(f, file=sys.stderr)
sys.exit(1 if failed else 0)
PY
exit $fail
