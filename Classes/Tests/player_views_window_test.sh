#!/bin/sh
# The views scenario in a window under Xvfb: the lines `./orvan run` uses ("enter 1", "later 80 phase
# Fight") with "views" every 40 refreshes, run headless and then in a window on the fixed step
# (-window -fixed-step, half the screen each way: no pixel is read). Every "Scene views:" line is the
# same in both runs but for the health bars' screen points, which halve with the window; those are
# checked halved. The runs must log at least one pass per request and the same effects.
#   player_views_window_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
fail=0
command -v xvfb-run > /dev/null 2>&1 || { echo "no xvfb-run: the windowed run is left out"; exit 77; }
. "$(dirname "$0")/checker_python.sh"
set -- -frames 400 -console "enter 1" -console "later 80 phase Fight"
n=120
while [ $n -le 360 ]; do
  set -- "$@" -console "later $n views"
  n=$((n + 40))
done
ORVAN_RANDOM_SEED=7 timeout 280 "$player" -bundle "$work/bundle" $screen_args -draw-last 10 "$@" > "$work/out1" 2>&1 || { tail -40 "$work/out1"; echo "the headless run failed"; exit 1; }
check_run_errors 1
rm -rf "$ORVAN_HOME" && mkdir -p "$ORVAN_HOME"
ORVAN_RANDOM_SEED=7 timeout 280 xvfb-run -a "$player" -bundle "$work/bundle" $half_screen_args -window -fixed-step "$@" > "$work/out2" 2>&1 ||
  { tail -40 "$work/out2"; echo "the windowed run failed"; exit 1; }
check_run_errors 2
check_in_window 2
"$python" - "$work/out1" "$work/out2" <<'PY'
import re, sys
bar = re.compile(r"bar (\d+) at \((-?[0-9.]+), (-?[0-9.]+)\)")
def lines(path):
    out = []
    for line in open(path):
        if line.startswith("Scene views: "):
            out.append(line.rstrip("\n"))
    return out
a, b = lines(sys.argv[1]), lines(sys.argv[2])
failures = []
passes = [l for l in a if re.match(r"Scene views: \d+ views, rig ", l)]
if len(passes) != 7:
    failures.append("%d views passes headless, expected 7" % len(passes))
if len(a) != len(b):
    failures.append("%d views lines headless, %d in the window" % (len(a), len(b)))
for i, (x, y) in enumerate(zip(a, b)):
    bx, by = bar.findall(x), bar.findall(y)
    if bar.sub("bar", x) != bar.sub("bar", y):
        failures.append("line %d differs:\n  headless %s\n  window   %s" % (i, x, y))
    elif [k for k, _, _ in bx] != [k for k, _, _ in by] or any(abs(float(p) / 2 - float(q)) > 0.02 for (_, p, _), (_, q, _) in zip(bx, by)) or \
            any(abs(float(p) / 2 - float(q)) > 0.02 for (_, _, p), (_, _, q) in zip(bx, by)):
        failures.append("line %d: bars %s headless, %s in the half window" % (i, bx, by))
    if len(failures) > 5:
        break
print("%d views lines alike (%d passes)" % (len(a), len(passes)))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
[ $? -eq 0 ] || fail=1
exit $fail
