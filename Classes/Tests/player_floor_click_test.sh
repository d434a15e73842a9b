#!/bin/sh
# A tap on the floor's ground walks the hero there: floor 1 entered by console lines, a tap
# while the floor starts (no walk) and one in its fight. The ground point is worked out here
# from the tapped pixel and the camera's logged pose (a pinhole ray onto the plane y = 0),
# and the hero must end its walk within a metre of it, having started well away.
#   player_floor_click_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
W=$SCREEN_W H=$SCREEN_H
sample_case
# Touches are window points (half the pixels, from the top); two taps, each its own finger.
"$python" - "$work" <<'PY' || exit 2
import json, sys
work = sys.argv[1]
tap = lambda after, frame, finger, x, y: [
    {"after": after, "frame": frame, "do": "touchBegan", "id": finger, "x": x, "y": y},
    {"after": after, "frame": frame + 2, "do": "touchEnded", "id": finger, "x": x, "y": y}]
events = tap("Screen curtain: revealed", 10, 1, 100, 250) + tap("Console: phase Fight", 20, 2, 100, 250)
json.dump({"events": events}, open(work + "/tap.json", "w"))
PY
run_checked 1 -bundle "$work/bundle" $screen_args -batchmode -frames 700 -scenario "$work/tap.json" -console "fight" -console "enter 1" -console "later 150 phase Fight"
[ "$(grep -c "^Floor click: " "$work/out1")" -eq 2 ] || { grep "^Floor click" "$work/out1"; echo "run 1: not two clicks on the ground"; fail=1; }
[ "$(grep -c "^Scene views: no walk to .*: the floor is not fought$" "$work/out1")" -eq 1 ] || { echo "run 1: the tap before the fight was not refused once"; fail=1; }
[ "$(grep -c "^Scene views: Hero 0 walks from " "$work/out1")" -eq 1 ] || { grep "^Scene views: .*walk" "$work/out1"; echo "run 1: not one walk ordered"; fail=1; }
"$python" - "$work/out1" "$W" "$H" <<'PY' || fail=1
import math, re, sys
out, W, H = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
text = open(out).read()
num = r"(-?[0-9.]+)"
vec = r"\(" + r", ".join([num] * 3) + r"\)"
clicks = re.findall(r"^Floor click: screen \(" + num + ", " + num + r"\), camera " + vec + r" rotation \(" + ", ".join([num] * 4) +
                    r"\) field of view " + num + ", ground " + vec + "$", text, re.M)
if len(clicks) != 2:
    sys.exit("the click lines do not read as expected")
c = [float(v) for v in clicks[1]]
sx, sy, cam, q, fov, ground = c[0], c[1], c[2:5], c[5:9], c[9], c[10:13]
# The tap at window point (100, 250) is pixel (200, H - 500) from the bottom left.
if (sx, sy) != (200.0, H - 500.0):
    sys.exit("the click's screen point %s is not the tapped pixel" % ((sx, sy),))
t = math.tan(math.radians(fov) / 2)
d = ((2 * sx / W - 1) * t * W / H, (2 * sy / H - 1) * t, 1.0)
x, y, z, w = q
def rotate(v):
    # v' = q v q*, written out.
    ux, uy, uz = v
    tx, ty, tz = 2 * (y * uz - z * uy), 2 * (z * ux - x * uz), 2 * (x * uy - y * ux)
    return (ux + w * tx + y * tz - z * ty, uy + w * ty + z * tx - x * tz, uz + w * tz + x * ty - y * tx)
d = rotate(d)
k = -cam[1] / d[1]
expected = (cam[0] + k * d[0], 0.0, cam[2] + k * d[2])
if max(abs(a - b) for a, b in zip(expected, ground)) > 0.01:
    sys.exit("the ground point %s is not the ray's %s" % (ground, expected))
walk = re.search(r"^Scene views: Hero 0 walks from " + vec + " to " + vec + "$", text, re.M)
reach = re.search(r"^Scene views: Hero 0 reached " + vec + " walking to " + vec + "$", text, re.M)
if not walk or not reach:
    sys.exit("the walk was not ordered or not ended at its point")
start, to, end, to2 = [tuple(float(v) for v in walk.groups()[i:i + 3]) for i in (0, 3)] + [tuple(float(v) for v in reach.groups()[i:i + 3]) for i in (0, 3)]
if max(abs(a - b) for a, b in zip(to, expected)) > 0.01 or to2 != to:
    sys.exit("the walk went to %s, not to the tapped point %s" % (to, expected))
if math.dist(start, expected) < 3.0:
    sys.exit("the hero started %.2f from the point: no walk to show" % math.dist(start, expected))
if math.dist(end, expected) > 1.0 + 1e-3:
    sys.exit("the hero ended %.2f from the tapped point" % math.dist(end, expected))
print("tap at", expected, "hero from", start, "to", end)
PY
grep -q "^Scene views: the walk to .* was given up" "$work/out1" && { echo "run 1: the walk was given up"; fail=1; }
exit $fail
