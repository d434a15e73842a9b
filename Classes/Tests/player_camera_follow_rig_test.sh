#!/bin/sh
# The scene camera's rig switched to the character follow rig through the real program, as
# `./orvan run` starts the fight: "follower rig" puts the rig (controller kind 0) on the camera,
# following the hero at rate 11 without its sight test. Checked from the "views" lines: after the
# switch every pass names the rig with speed 11 and the follow place taken (candidate 0), that place
# is the hero's logged position plus the logged offset, and the rig stands within what eleven a second
# leaves of it; a pass that logs the same hero place twice shows the rig converged onto it. The views come
# from the view factory, which looks each model key's prefab up once.
#   player_camera_follow_rig_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
. "$(dirname "$0")/checker_python.sh"
fail=0
follower_run 320 280 rig "rig (kind 0)" -draw-last 10
[ "$fail" -eq 0 ] || exit 1
"$python" - "$(dirname "$0")" "$work/out1" <<'PY'
import re, sys
sys.path.insert(0, sys.argv[1])
from followerviews import VEC, read_passes
def watch(line, cur):
    m = re.match(r"Scene views: follower rig, desired %s, speed (\d+), candidate (-?\d+)$" % VEC, line)
    if m:
        cur["follow"] = ([float(m.group(i)) for i in (1, 2, 3)], int(m.group(4)), int(m.group(5)))
    return bool(m)
passes, _ = read_passes(sys.argv[2], ("follow",), watch)
failures = []
if len(passes) != 11:
    sys.exit("%d views passes, expected 11" % len(passes))
if passes[0]["follow"] is not None:
    failures.append("the follow controller logs the rig before the switch")
hero = passes[0]["target"]
for i, p in enumerate(passes[1:], 1):
    if p["target"] != hero or p["follow"] is None:
        failures.append("pass %d: target %s, rig %s" % (i, p["target"], p["follow"]))
        continue
    desired, speed, candidate = p["follow"]
    if speed != 11 or candidate != 0:
        failures.append("pass %d: speed %d, candidate %d" % (i, speed, candidate))
    at = p["views"].get(hero, {}).get("at")
    if at is None:
        failures.append("pass %d: no view of %s" % (i, hero))
        continue
    # The rig's goal is the hero's feet plus the offset (the view stands on the mover).
    goal = [a + o for a, o in zip(at, p["offset"])]
    if max(abs(a - b) for a, b in zip(goal, desired)) > 2e-3:
        failures.append("pass %d: the rig aims at %s, the hero plus the offset is %s" % (i, desired, goal))
    # Each frame closes 11 x dt of the gap; the hero moves at most a few units a second, so the
    # rig trails its goal by what the hero covers in about 1/11 s.
    gap = max(abs(a - b) for a, b in zip(p["rig"], desired))
    if gap > 1.0:
        failures.append("pass %d: the rig is %.4f off its goal" % (i, gap))
    p["gap"] = gap
gaps = ["%.4f" % p.get("gap", -1) for p in passes[1:]]
print("hero %s; the rig's gaps to its goal %s" % (hero, gaps))
if not any(p.get("gap", 1) < 2e-3 for p in passes[1:]):
    failures.append("the rig never settled on its goal")
# Between two passes (20 refreshes of 1/60 s) the goal is taken to move evenly; each refresh
# the rig closes 11/60 of its gap. From one pass's rig that predicts the next pass's within a
# few millimetres (rates 9, 13 or the follow controller's 15 miss it by 1.3 cm or more).
errors = []
for a, b in zip(passes[1:], passes[2:]):
    if a["follow"] is None or b["follow"] is None:
        continue
    r, g0, g1 = list(a["rig"]), a["follow"][0], b["follow"][0]
    for f in range(1, 21):
        g = [u + (v - u) * f / 20.0 for u, v in zip(g0, g1)]
        r = [x + (y - x) * 11.0 / 60.0 for x, y in zip(r, g)]
    errors.append(max(abs(x - y) for x, y in zip(r, b["rig"])))
print("predicted against logged rig: %s" % ["%.4f" % e for e in errors])
# Where the hero stops or turns inside an interval the even goal is wrong: most intervals count.
close = [e for e in errors if e <= 0.005]
if len(errors) < 8 or len(close) < 6 or sorted(errors)[len(errors) // 2] > 0.003:
    failures.append("the rig does not close its gap at eleven a second (misses %s)" % ["%.4f" % e for e in errors])
# The views come from the view factory, each model key's prefab looked up once.
factory = [l for l in open(sys.argv[2]) if l.startswith("Scene views: the view factory made ")]
m = re.match(r"Scene views: the view factory made (\d+) views, prefab lookups(.*)$", factory[-1]) if factory else None
lookups = dict((k, int(n)) for k, n in re.findall(r" (\S+) (\d+)", m.group(2))) if m else {}
if not m or "Characters/knight" not in lookups or any(n != 1 for n in lookups.values()) or int(m.group(1)) < len(lookups):
    failures.append("the view factory's line: %s" % (factory[-1].strip() if factory else "missing"))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
[ $? -eq 0 ] || fail=1
exit $fail
