#!/bin/sh
# A bat the hero defeats flies into the camera, in the real program's fight on floor 1 (three
# bats set out by the console among the floor's rats and skeletons). The console word
# `capture 13 SECONDS FILE bat_swarm` saves the screen that long after the hero's next
# defeat of a bat, so the frame's time in the dive is known:
#   - 0.55 s after the defeat the body has flown its 0.4 s and sits on the camera, 0.15 s
#     into its scale punch (Characters/swarm.prefab.json: the curve from 0 to 1 over 0.3 s,
#     flat at both ends, so 3u^2 - 2u^3 of the time share u, the scale 1 plus that). Its place
#     and turn in the camera's space are logged as it lands; the test turns and scales the
#     figure's boxes (Meshes/FighterSwarm.mesh) by them and the punch and projects every box's
#     centre with its own pinhole (the logged field of view, aspect 640/1136). Most of those
#     pixels (the HUD's panels cover some) show the bat's albedo (Materials/Swarm.material)
#     lit as the floor lights a face turned any way.
#   - The same run (the fixed seed replays it), captured at the defeat itself: the same
#     defeat at the same time, and at most one of those pixels is the bat's colour.
#   player_camera_dive_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
. "$(dirname "$0")/checker_python.sh"
fresh_home
build_sample_bundle
fail=0
for run in dive before; do
  seconds=0.55
  [ "$run" = before ] && seconds=0
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  run_checked "$run" -bundle "$work/bundle" $screen_args -frames 1500 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
    -console "later 100 spawn bat_swarm 3" -console "later 100 capture 13 $seconds $run.png bat_swarm"
  saved=$(sed -n "s/^Capture: event 13 at [0-9.]* s, \(.*\/$run.png\) saved at .*/\1/p" "$work/out$run")
  [ -n "$saved" ] && [ -f "$saved" ] || { grep -E "^Capture: " "$work/out$run"; echo "run $run: no $run.png saved"; exit 1; }
  cp "$saved" "$work/$run.png" || exit 2
done
[ "$fail" -eq 0 ] || exit 1
"$python" - "$(dirname "$0")" "$assets" "$work" <<'PY'
import json, math, re, sys
sys.path.insert(0, sys.argv[1])
import pngframe
from floorscene import Floor, stored
from shadowscene import rotate
assets, work = sys.argv[2], sys.argv[3]
W, H = pngframe.screen()
num = r"(-?[0-9.]+)"
def moment(run):
    lines = open("%s/out%s" % (work, run)).read().splitlines()
    hit = [re.match(r"Capture: the hero's event 13 on (Unit \d+) at %s s" % num, l) for l in lines]
    hit = [m for m in hit if m]
    saved = [re.match(r"Capture: event 13 at %s s, .*saved at %s s \((\d+) x (\d+)\)" % (num, num), l) for l in lines]
    saved = [m for m in saved if m]
    if len(hit) != 1 or len(saved) != 1:
        sys.exit("run %s: %d capture triggers and %d saves, one each expected" % (run, len(hit), len(saved)))
    who = hit[0].group(1)
    landed = [re.match(r"Legacy views: View swarm %s is on the camera at \(%s, %s, %s\) turned \(%s, %s, %s, %s\), field of view %s"
                       % (who, num, num, num, num, num, num, num, num), l) for l in lines]
    landed = [m for m in landed if m]
    return {"who": who, "at": float(saved[0].group(1)), "saved": float(saved[0].group(2)),
            "size": (int(saved[0].group(3)), int(saved[0].group(4))),
            "local": [float(landed[0].group(i)) for i in (1, 2, 3)] if landed else None,
            "turn": [float(landed[0].group(i)) for i in (4, 5, 6, 7)] if landed else None,
            "fov": float(landed[0].group(8)) if landed else None}
dive, before = moment("dive"), moment("before")
print("dive: %s at %.3f s, saved at %.3f s; before: %s at %.3f s" % (dive["who"], dive["at"], dive["saved"], before["who"], before["at"]))
failures = []
if (dive["who"], dive["at"]) != (before["who"], before["at"]):
    failures.append("the two runs' first bat defeats differ")
if dive["local"] is None:
    sys.exit("%s never landed on the camera" % dive["who"])
into = dive["saved"] - dive["at"]
if abs(into - 0.55) > 0.05:
    failures.append("the frame is %.3f s after the defeat, 0.55 asked" % into)
# The punch at the frame's time.
u = min(1.0, max(0.0, (into - 0.4) / 0.3))
scale = 1 + 3 * u * u - 2 * u * u * u
# The logged place and turn in the camera's space; the model turned by it, scaled by the punch.
L, turn = dive["local"], dive["turn"]
mesh = json.load(open(assets + "/Resources/Meshes/FighterSwarm.mesh"))
floor = Floor(assets, W, H, pose=([0, 0, 0], (0, 0, 0, 1), dive["fov"]))
# Every box of the figure at its bone's rest place (the dive's clip ends at rest, the impact's
# moves the head only), turned and scaled as logged.
points = []
for b in mesh["boxes"]:
    local = [p + c for p, c in zip(mesh["bonePositions"][b["bone"]], b["centre"])]
    centre = [a + scale * c for a, c in zip(L, rotate(turn, local))]
    px, py = (int(c) for c in floor.to_pixel(centre))
    if 0 <= px < W and 0 <= py < H:
        points.append((px, py, centre[2]))
print("on the camera at %s, scale %.3f: the boxes' centres at %s" % (L, scale, [(x, y) for x, y, _ in points]))
if len(points) < len(mesh["boxes"]) // 2:
    sys.exit("the landed bat projects mostly off the frame")
albedo = json.load(open(assets + "/Resources/Materials/Swarm.material"))["properties"]["_Color"]
def family(albedo, depth):
    out = set()
    for i in range(201):
        k = floor.ambient + floor.light * i / 200
        for dd in (-0.3, 0.0, 0.3):
            f = floor.fog_factor(depth + dd)
            out.add(stored(tuple(g * (1 - f) + a * k * f for g, a in zip(floor.fog_colour, albedo[:3]))))
    return out
bat = family(albedo, sum(z for _, _, z in points) / len(points))
near = lambda got: any(all(abs(a - b) <= 3 for a, b in zip(got, c)) for c in bat)
# The HUD's panels lie over part of the frame: most centres, not every one, must show the bat.
for run in ("dive", "before"):
    w, h, bpp, rows = pngframe.read_rows("%s/%s.png" % (work, run), (W, H))
    # Within 4 pixels of each centre: the boxes' faces are turned by the clips' last poses.
    def shows(x, y):
        return any(near(tuple(rows[j][i * bpp:i * bpp + 3])) for j in range(max(0, y - 4), min(H, y + 5), 2)
                   for i in range(max(0, x - 4), min(W, x + 5), 2))
    shown = [(x, y) for x, y, _ in points if shows(x, y)]
    print("%s frame: %d of the %d box centres show the bat's colours" % (run, len(shown), len(points)))
    if run == "dive" and len(shown) * 2 < len(points):
        failures.append("the dive frame does not show the bat where its boxes project")
    if run == "before" and len(shown) > 1:
        failures.append("the frame at the defeat already shows the bat there")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
