#!/bin/sh
# The chase rig on the scene camera through the real program: "follower chase" puts the HUD's
# chase rig on the rig, following the hero. From the "views" lines: the logged heading stays
# flat and within one; every pass after the switch the camera looks straight at the hero; the
# rig sinks from the follow controller's height to exactly 7 over the hero and settles 10 behind
# it, within 12 degrees of the heading (which trails the hero's turns). On the last frame, drawn from the chase pose, the hero's shadow
# disc is found where the case's own projection of the logged pose puts it, in its colour, and a
# point past it shows the ground as the floor cases derive it.
#   player_chase_rig_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
. "$(dirname "$0")/checker_python.sh"
fail=0
follower_run 400 380 chase "chase (kind 4)" -draw-last 10 -screenshot "$work/frame.png"
[ "$fail" -eq 0 ] || exit 1
"$python" - "$(dirname "$0")" "$assets" "$work/frame.png" "$work/out1" <<'PY'
import math, re, sys
sys.path.insert(0, sys.argv[1])
from followerviews import VEC, check_hero_shadow, read_passes
assets = sys.argv[2]
failures = []
def watch(line, cur):
    m = re.match(r"Scene views: follower chase, heading %s" % VEC, line)
    if m:
        cur["heading"] = [float(m.group(i)) for i in (1, 2, 3)]
    return bool(m)
passes, last = read_passes(sys.argv[4], ("heading",), watch)
if len(passes) < 10 or last is None:
    sys.exit("too few views passes (%d) or no last frame" % len(passes))
first, after = passes[0], passes[1:]
hero = first["target"]
if first["heading"] is not None:
    failures.append("the follow controller logs a heading before the switch")
def forward(q):
    x, y, z, w = q
    return (2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y))
def unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return [c / n for c in v] if n > 1e-9 else [0, 0, 0]
settled = 0
for i, p in enumerate(after):
    if p["target"] != hero or hero not in p["views"]:
        failures.append("pass %d follows %s, not %s" % (i + 1, p["target"], hero))
        continue
    h, at, rig = p["heading"], p["views"][hero]["at"], p["rig"]
    if h is None:
        failures.append("pass %d logs no heading" % (i + 1))
        continue
    if abs(h[1]) > 1e-6 or math.hypot(h[0], h[2]) > 1 + 1e-5:
        failures.append("pass %d: a heading of %s" % (i + 1, h))
    # The rig turns to the body each step: the camera's axis points at the hero.
    cos = sum(a * b for a, b in zip(forward(p["q"]), unit([a - r for a, r in zip(at, rig)])))
    if cos < 0.9995:
        failures.append("pass %d: the camera looks %.2f degrees off the hero" % (i + 1, math.degrees(math.acos(min(1, cos)))))
    if i >= 4:
        # Settled: 7 over the hero, and 10 behind it along the heading within the lag of its steps.
        n = unit([h[0], 0, h[2]])
        goal = [at[0] - 10 * n[0], at[1] + 7, at[2] - 10 * n[2]]
        if abs(rig[1] - goal[1]) > 0.01:
            failures.append("pass %d: the rig is %.4f over the hero, not 7" % (i + 1, rig[1] - at[1]))
        # The goal swings round as the heading follows a turn, and runs ahead as the hero walks:
        # the rig trails it but keeps its distance, on the heading's far side.
        away = math.hypot(rig[0] - at[0], rig[2] - at[2])
        if abs(away - 10) > 0.5:
            failures.append("pass %d: the rig is %.2f from the hero along the ground, not 10" % (i + 1, away))
        back = unit([at[0] - rig[0], 0, at[2] - rig[2]])
        if back[0] * n[0] + back[2] * n[2] < math.cos(math.radians(12)):
            failures.append("pass %d: the rig is not behind the hero along its heading %s" % (i + 1, h))
        settled += 1
print("hero %s; rig heights over it %s" % (hero, ["%.3f" % (p["rig"][1] - p["views"][hero]["at"][1]) for p in after if hero in p["views"]]))
if after[0]["rig"][1] - after[0]["views"][hero]["at"][1] <= 7.01:
    failures.append("the rig did not start from above the chase height")
if settled < 8:
    failures.append("only %d settled passes" % settled)
check_hero_shadow(assets, sys.argv[3], passes[last], failures)
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
[ $? -eq 0 ] || fail=1
exit $fail
