#!/bin/sh
# The rat's tail through the real program, as `./orvan run` starts the fight: the rat model carries a
# tail of three segments (Tail1 to Tail3) and a secondary motion rig over it. Checked from the "views"
# lines: every rat shown has one rig, detached from its model after its first frame, with one anchor per
# tail segment and none else; its lag never exceeds 0.22; while a rat walks its lag grows and its
# anchors leave their rest places (group 0 lifts 8 per unit of lag).
#   player_views_tail_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
. "$(dirname "$0")/checker_python.sh"
set -- -frames 440 -draw-last 10 -console "enter 1" -console "later 80 phase Fight"
n=100
while [ $n -le 400 ]; do
  set -- "$@" -console "later $n views"
  n=$((n + 20))
done
ORVAN_RANDOM_SEED=7 timeout 280 "$player" -bundle "$work/bundle" $screen_args "$@" > "$work/out1" 2>&1 || { tail -40 "$work/out1"; echo "the run failed"; exit 1; }
check_run_errors 1
if grep -q "Secondary motion: the bone\|has no model root" "$work/out1"; then echo "the rig lacks its bones or root"; exit 1; fi
"$python" - "$work/out1" <<'PY'
import math, re, sys
num = r"(-?[0-9.]+)"
vec = r"\(%s, %s, %s\)" % (num, num, num)
passes, cur = [], None
for line in open(sys.argv[1]):
    if re.match(r"Scene views: \d+ views, rig ", line):
        cur = {"rats": 0, "rigs": []}
        passes.append(cur)
        continue
    if cur is None:
        continue
    if re.match(r"Scene views: View rat .* shown at ", line):
        cur["rats"] += 1
    m = re.match(r"Scene views: Secondary motion: (\S+) at %s, lag %s, (detached|under its model)(.*)$" % (vec, vec), line)
    if m:
        anchors = re.findall(r", (\w+) anchor (\d+) %s rest %s" % (vec, vec), m.group(9))
        cur["rigs"].append({"name": m.group(1), "lag": [float(m.group(i)) for i in (5, 6, 7)], "detached": m.group(8) == "detached",
                            "anchors": [(g, int(n), [float(v) for v in a[:3]], [float(v) for v in a[3:]]) for g, n, *a in anchors]})
failures = []
if len(passes) != 16:
    sys.exit("%d views passes, expected 16" % len(passes))
moved = False
for i, p in enumerate(passes):
    if len(p["rigs"]) != p["rats"]:
        failures.append("pass %d: %d rats shown, %d rigs" % (i, p["rats"], len(p["rigs"])))
    for r in p["rigs"]:
        lag = math.sqrt(sum(v * v for v in r["lag"]))
        if not r["detached"]:
            failures.append("pass %d: %s still under its model" % (i, r["name"]))
        if [(g, n) for g, n, _, _ in r["anchors"]] != [("Tail", 1), ("Tail", 2), ("Tail", 3)]:
            failures.append("pass %d: anchors %s" % (i, [(g, n) for g, n, _, _ in r["anchors"]]))
            continue
        if lag > 0.22 + 1e-4:
            failures.append("pass %d: a lag of %.4f" % (i, lag))
        off = max(max(abs(a - b) for a, b in zip(at, rest)) for _, _, at, rest in r["anchors"])
        if lag > 0.02 and off > 0.05:
            moved = True
if not any(p["rats"] for p in passes):
    failures.append("no rat shown")
if not moved:
    failures.append("no walking rat's tail left its rest")
print("rats per pass %s" % [p["rats"] for p in passes])
for f in failures[:8]:
    print(f)
sys.exit(1 if failures else 0)
PY
