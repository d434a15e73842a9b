#!/bin/sh
# Scene popups through the real program, as `./orvan run` starts the fight: every fighter entering
# its death state plays the soul wisp popup (Effects/Popups/SoulWisp, timed 0.6 s) from the effects
# manager's popup pool, 2 over its place. Checked from the log: each popup played is given back once,
# where it was played, exactly 37 refreshes later (36 of its time and the one it said it was over in,
# released the first time it says so); the pool of one per prefab reuses its one copy while no two
# overlap; the "views" line counts as many given back as played, and no wisp is left out at the end. The
# effects manager reads the shared view settings (Effects/SharedViewSettings) as authored.
#   player_views_popups_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
. "$(dirname "$0")/checker_python.sh"
ORVAN_RANDOM_SEED=7 timeout 280 "$player" -bundle "$work/bundle" $screen_args -frames 1400 -draw-last 10 \
  -console "enter 1" -console "later 80 phase Fight" -console "later 1300 views" > "$work/out1" 2>&1 || { tail -40 "$work/out1"; echo "the run failed"; exit 1; }
check_run_errors 1
# The shared view settings as authored, read where the effects manager wakes.
grep -qx "Effects: shared view settings: flash 0.6 over 0.075 s and back over 0.075 s, views grow from 0.5 over 0.5 s" "$work/out1" ||
  { echo "the shared view settings are not read as authored"; exit 1; }
"$python" - "$work/out1" <<'PY'
import re, sys
num = r"(-?[0-9.]+)"
played, back, counts = [], [], None
for line in open(sys.argv[1]):
    m = re.match(r"Animation: popup Effects/Popups/SoulWisp at %s %s %s$" % (num, num, num), line)
    if m:
        played.append([float(m.group(i)) for i in (1, 2, 3)])
    m = re.match(r"Effects: popup SoulWisp as (\S+) back at \(%s, %s, %s\), played at frame (\d+), back at frame (\d+) after saying it was over (\d+) times$"
                 % (num, num, num), line)
    if m:
        back.append({"name": m.group(1), "at": [float(m.group(i)) for i in (2, 3, 4)], "from": int(m.group(5)), "to": int(m.group(6)), "said": int(m.group(7))})
    m = re.match(r"Scene views: popups played (\d+), given back (\d+)$", line)
    if m:
        counts = (int(m.group(1)), int(m.group(2)))
failures = []
if len(played) < 3:
    sys.exit("%d popups played, expected one per fallen fighter (at least 3)" % len(played))
if len(back) != len(played):
    failures.append("%d popups played, %d given back" % (len(played), len(back)))
for i, (p, b) in enumerate(zip(played, back)):
    if max(abs(x - y) for x, y in zip(p, b["at"])) > 0.01:
        failures.append("popup %d played at %s, given back at %s" % (i, p, b["at"]))
    if b["to"] - b["from"] != 37 or b["said"] != 1:
        failures.append("popup %d: given back %d refreshes after it played, having said so %d times" % (i, b["to"] - b["from"], b["said"]))
    if abs(p[1] - 2.0) > 1e-3:
        failures.append("popup %d at height %.3f, not 2 over the ground" % (i, p[1]))
# One copy while none overlap: a new copy only when the last one is still out.
for a, b in zip(back, back[1:]):
    if b["from"] >= a["to"] and b["name"] != back[0]["name"]:
        failures.append("a popup played at frame %d after the last came back is a new copy %s" % (b["from"], b["name"]))
if counts != (len(played), len(played)):
    failures.append("the views line counts %s, the log %d played" % (counts, len(played)))
print("%d wisps; copies %s" % (len(played), sorted(set(b["name"] for b in back))))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
