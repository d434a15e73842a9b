#!/bin/sh
# The reward indicators through the real program, on a placed save of the template record
# moved to floor index 0 with a pending reward waiting (as the clear extras case), its boss
# fight played to the clear with a fixed seed. The kills' drops (rewards of type 1) rise as
# their item icon where they fell and fly to the HUD's shop button, the clear's content from
# the hero, the coins the clear adds to the pending reward to the HUD's reward panel; the HUD
# tells each arrival. The drawn run ends while the first drop rises: the icon is where the
# logged camera pose projects its logged place, in its sheet's flat colour.
#   player_reward_indicators_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
sample_case cipher
. "$(dirname "$0")/checker_python.sh"
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
run() {
  n=$1; shift
  ORVAN_RANDOM_SEED=7 timeout 280 "$player" -bundle "$work/bundle" "$@" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -40 "$work/out$n"; echo "run $n: exit status $status"; fail=1; }
}
place() {
  sed -e 's/"floorIndex": -1,/"floorIndex": 0,/' -e 's/"rewards": \[\],/"rewards": [{ "type": 2 }],/' "$template" | put_save
}

run 0 -batchmode -frames 30
find_save_folder
place
# The whole floor, to the clear's reward display and a little after.
run 1 -batchmode -frames 3600 -console "fight" -console "enter 1" -console "later 80 phase Reward" -console "later 100 phase Fight"
grep -q "^Floor clear content: a reward of kind 1 dropped at the hero$" "$work/out1" || { echo "run 1: the clear dropped no content at the hero"; fail=1; }
grep -q "the pending reward's 25 coins show where the floor was won" "$work/out1" || { grep "Tutorial runner" "$work/out1" | tail; echo "run 1: the clear showed no pending coins"; fail=1; }
# The clear's display, once each and in order: the pending coins' icon, then the extra reward the
# clear drew (coins.small, 150 as five icons).
grep -E "^Tutorial runner: (floor 1 is cleared|.* shows? where the floor was won)$|^Reward indicator: [0-9]+ icons of group 1 pop up for 150 at " "$work/out1" |
  sed 's/ at (.*//' > "$work/display"
printf '%s\n' "Tutorial runner: floor 1 is cleared" "Tutorial runner: the pending reward's 25 coins show where the floor was won" \
  "Tutorial runner: the item of type 0 shows where the floor was won" "Reward indicator: 5 icons of group 1 pop up for 150" > "$work/display.expected"
cmp -s "$work/display" "$work/display.expected" || { diff "$work/display.expected" "$work/display"; echo "run 1: the clear's rewards were not shown once each in order"; fail=1; }
# A drawn run that ends six refreshes after the first drop began to rise (of its twelve).
place
printf '{ "events": [ { "after": "%s", "frame": %d, "do": "terminate" } ] }\n' "reward rises at" 6 > "$work/end_rising.json"
run 2 $screen_args -frames 2000 -draw-last 10 -scenario "$work/end_rising.json" -screenshot "$work/rising.png" \
  -console "fight" -console "enter 1" -console "later 80 phase Reward" -console "later 100 phase Fight"
[ "$fail" -eq 0 ] || exit 1
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import json, math, os, re, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
failures = []
# Where the shop button and the reward panel stand on screen (pixels from the lower left), from the
# HUD prefab's anchors: the icons of type 1 land on the first, the pending reward's on the second.
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
content = anchors(child(hud, "Content"))
def centre(r):
    return [(r[0][k] + r[1][k]) / 2 for k in range(2)]
side = child(child(hud, "Content"), "SideButtons")
shop = centre(inside(inside(content, anchors(side)), anchors(child(side, "ButtonE"))))
shop = (shop[0] * W, shop[1] * H)
num = r"(-?[0-9.]+)"
lines = open(work + "/out1").read().splitlines()
rises = [l for l in lines if re.match(r"Reward indicator: the \w+ icon of a type \d+ reward rises at ", l)]
leaves = [re.match(r"Reward indicator: the (\w+) icon leaves the scene at \(%s, %s\) for \(%s, %s\)$" % (num, num, num, num), l) for l in lines]
leaves = [m for m in leaves if m]
# A landing names its place and then its point.
landed = [re.match(r"Reward indicator: the (\w+) icon of the type (\d+) reward landed at (.+?)(?: at \(.*\))?$", l) for l in lines]
landed = [m for m in landed if m]
arrived = [re.match(r"HUD: a reward of type (\d+) arrived at (.+), arrival (\d+)$", l) for l in lines]
arrived = [m for m in arrived if m]
print("run 1: %d rose, %d left the scene, %d landed, %d arrivals" % (len(rises), len(leaves), len(landed), len(arrived)))
if len(rises) < 3:
    failures.append("only %d indicators rose" % len(rises))
# Each landing is told by the HUD once, in order, for the same type and place; at most the last few are still on their way.
if len(arrived) != len(landed) or [int(m.group(3)) for m in arrived] != list(range(1, len(arrived) + 1)):
    failures.append("%d landings, %d arrivals, numbered %s" % (len(landed), len(arrived), [m.group(3) for m in arrived]))
for a, l in zip(arrived, landed):
    if a.group(1) != l.group(2) or a.group(2) != l.group(3):
        failures.append("the HUD told type %s at %s for a landing of type %s at %s" % (a.group(1), a.group(2), l.group(2), l.group(3)))
if not (0 <= len(rises) - len(landed) <= 3) or not (0 <= len(leaves) - len(landed) <= 3):
    failures.append("%d rose, %d left, %d landed: indicators lost on the way" % (len(rises), len(leaves), len(landed)))
kinds = {(l.group(1), l.group(2), l.group(3)) for l in landed}
if ("item", "1", "the shop button") not in kinds or ("coin", "2", "the reward panel") not in kinds:
    failures.append("expected items at the shop button and the pending coins at the reward panel, saw %s" % sorted(kinds))
for m in leaves:
    x, y, tx, ty = (float(m.group(i)) for i in range(2, 6))
    if not (0 <= x <= W and 0 <= y <= H):
        failures.append("an icon left the scene off the screen at (%.1f, %.1f)" % (x, y))
    if m.group(1) == "item" and (abs(tx - shop[0]) > 0.5 or abs(ty - shop[1]) > 0.5):
        failures.append("an item flew to (%.1f, %.1f), the shop button's centre is (%.1f, %.1f)" % (tx, ty, shop[0], shop[1]))
# The drawn run: the rising icon through the logged camera pose, with the case's own pinhole arithmetic.
out2 = open(work + "/out2").read()
vec = r"\(%s, %s, %s\)" % (num, num, num)
rig = [float(v) for v in re.findall(r"Scene views: \d+ views, rig " + vec, out2)[-1]]
q = [float(v) for v in re.findall(r"camera rotation \(%s, %s, %s, %s\), field of view %s" % (num, num, num, num, num), out2)[-1]]
at = [float(v) for v in re.findall(r"Scene views: reward indicator 1 rise at " + vec, out2)[-1]]
def rotate(q, v):
    x, y, z, w = q
    u = (x, y, z)
    cross = lambda a, b: (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
    t = [2 * c for c in cross(u, v)]
    c2 = cross(u, t)
    return [v[i] + w * t[i] + c2[i] for i in range(3)]
d = [at[i] - rig[i] for i in range(3)]
right, up, fwd = rotate(q[:4], (1, 0, 0)), rotate(q[:4], (0, 1, 0)), rotate(q[:4], (0, 0, 1))
dot = lambda a, b: sum(a[i] * b[i] for i in range(3))
depth = dot(d, fwd)
focal = (H / 2) / math.tan(math.radians(q[4] / 2))
cx, cy = W / 2 + focal * dot(d, right) / depth, H / 2 + focal * dot(d, up) / depth
# The icon: the rewards sheet's 16-pixel sprite at 100 pixels a unit, scaled 5 in the prefab, facing the camera.
sheet = json.load(open(assets + "/Resources/Sheets/Rewards.sheet.json"))
item = next(s for s in sheet["sprites"] if s["name"] == "item")
prefab = json.load(open(assets + "/Resources/Prefabs/RewardIndicator.prefab.json"))
icon = next(c for c in prefab["children"] if c["m_Name"] == "Icon")
scale = icon["components"][0]["m_LocalScale"][0]
half = item["size"][0] / sheet.get("pixelsPerUnit", 100) * scale / 2 * focal / depth
colour = tuple(round(c * 255) for c in item["colour"][:3])
width, height, bpp, rows = pngframe.read_rows(work + "/rising.png", (W, H))
def pixel(x, y):
    r = rows[H - 1 - int(round(y))]
    i = int(round(x)) * bpp
    return tuple(r[i:i + 3])
# Its upper half (the fight's numbers may rise over the lower one), and the ground beside it.
inside_points = [(cx + fx * half, cy + fy * half) for fx in (-0.6, -0.3, 0, 0.3, 0.6) for fy in (0.2, 0.5, 0.8)]
wrong = [(round(x), round(y), pixel(x, y)) for x, y in inside_points if max(abs(a - b) for a, b in zip(pixel(x, y), colour)) > 3]
print("the icon at (%.1f, %.1f), %.1f pixels across, %d of %d points in %s" % (cx, cy, 2 * half, len(inside_points) - len(wrong), len(inside_points), colour))
if wrong:
    failures.append("the rising icon's points show %s, expected %s" % (wrong[:4], colour))
beside = [pixel(cx + sx * half * 1.6, cy + 0.5 * half) for sx in (-1, 1)]
if any(max(abs(a - b) for a, b in zip(p, colour)) <= 3 for p in beside):
    failures.append("the icon's colour also beside it: %s" % beside)
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)
PY
exit $fail
