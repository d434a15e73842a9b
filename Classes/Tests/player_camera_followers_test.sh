#!/bin/sh
# The scene camera's rig switched to another follower through the real program, as
# `./orvan run` starts the fight: "follower pullback" puts the pull-back follower on the rig,
# following the hero. Checked from the "views" lines: before the switch the rig holds the follow
# controller's height (the hero's plus the offset); after it the logged pull-back grows once
# the hero moves faster than 1 a second (the blows' pushes), never passes 130, and the rig
# rises above that height by an amount the rule explains (it never sinks below it). A bad name only warns and keeps the follower. On the
# last frame, drawn from the raised pose, the hero's shadow disc is found where the case's own
# pinhole projection of the logged pose puts it, in its colour, and a point past it shows the
# ground as the floor cases derive it.
#   player_camera_followers_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
. "$(dirname "$0")/checker_python.sh"
fail=0
follower_run 400 380 "sideways pullback" "pullback (kind 3)" -draw-last 10 -screenshot "$work/frame.png"
grep -q "Scene views: follower NAME: rig, lookahead, focus, pullback, chase or follow" "$work/out1" || { echo "a bad follower name is not refused"; fail=1; }
[ "$fail" -eq 0 ] || exit 1
"$python" - "$(dirname "$0")" "$assets" "$work/frame.png" "$work/out1" <<'PY'
import re, sys
sys.path.insert(0, sys.argv[1])
from followerviews import NUM, check_hero_shadow, read_passes
assets = sys.argv[2]
failures = []
# Each "views" pass: the rig, its target, the offset, the pull-back (after the switch) and the views.
def watch(line, cur):
    m = re.match(r"Scene views: follower pullback, pull-back %s" % NUM, line)
    if m:
        cur["pullback"] = float(m.group(1))
    return bool(m)
passes, last = read_passes(sys.argv[4], ("pullback",), watch)
if len(passes) < 10 or last is None:
    sys.exit("too few views passes (%d) or no last frame" % len(passes))
first, after = passes[0], passes[1:]
hero = first["target"]
if first["pullback"] is not None:
    failures.append("the follow controller logs a pull-back before the switch")
def lift(p):
    return p["rig"][1] - (p["views"][p["target"]]["at"][1] + p["offset"][1])
if abs(lift(first)) > 2e-3:
    failures.append("before the switch the rig is %.4f off the follow height" % lift(first))
grew = False
for i, p in enumerate(after):
    if p["target"] != hero:
        failures.append("pass %d follows %s, not %s" % (i + 1, p["target"], hero))
        continue
    if p["pullback"] is None:
        failures.append("pass %d logs no pull-back" % (i + 1))
        continue
    if not 0 <= p["pullback"] <= 130:
        failures.append("pass %d: a pull-back of %s" % (i + 1, p["pullback"]))
    # Each frame the rig is eased back to the height (11 per second) and lifted by 0.1 per
    # second of the pull-back: it stays above, at most about 0.1/11 of the pull-back.
    if lift(p) < -2e-3 or lift(p) > p["pullback"] * 0.1 / 11 + 0.02:
        failures.append("pass %d: the rig is %.4f over the follow height with a pull-back of %.4f" % (i + 1, lift(p), p["pullback"]))
    if i and after[i - 1]["pullback"] is not None and p["pullback"] > after[i - 1]["pullback"] + 1:
        grew = True
print("hero %s; pull-backs %s; lifts %s" % (hero, [p["pullback"] for p in after], ["%.3f" % lift(p) for p in after if p["pullback"] is not None]))
if not grew:
    failures.append("the pull-back never grew while the hero ran")
end = passes[last]
if end["pullback"] is None or end["pullback"] <= 0 or lift(end) < 0.002:
    failures.append("the last frame is not drawn from a raised rig")

check_hero_shadow(assets, sys.argv[3], end, failures)
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
[ $? -eq 0 ] || fail=1
exit $fail
