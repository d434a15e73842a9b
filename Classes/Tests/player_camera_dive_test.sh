#!/bin/sh
# A bat the hero defeats flies into the camera, in the real program's fight on floor 1 (three
# bats set out by the console among the floor's rats and skeletons). The console word
# `capture 13 SECONDS FILE bat_swarm` saves the screen that long after the hero's next
# defeat of a bat, so the frame's time in the dive is known:
#   - 0.55 s after the defeat the body has flown its 0.4 s and sits on the camera, in its scale
#     punch (Characters/swarm.prefab.json: the curve from 0 to 1 over 0.3 s, flat at both ends,
#     so 3u^2 - 2u^3 of the time share u, the scale 1 plus that), u from the frame's time less
#     the landing's. Its place, turn and time on the camera are logged as it lands; the test
#     poses the figure's bones (the prefab's rest places, the impact clip's keys), turns and
#     scales the boxes (Meshes/FighterSwarm.mesh) by the log and the punch and projects them
#     with its own pinhole (the logged field of view, aspect 640/1136). Every box point the HUD
#     leaves bare on the frame shows the bat's albedo (Materials/Swarm.material) lit as the floor
#     lights a face turned any way; the gap between the legs, outside every box's outline, does not.
#   - The same run (the fixed seed replays it), captured at the defeat itself: the same
#     defeat at the same time, and none of those pixels is the bat's colour.
# A batch-mode run draws nothing: its console refuses the word, and no file is written.
#   player_camera_dive_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
. "$(dirname "$0")/checker_python.sh"
fresh_home
build_sample_bundle
fail=0
# A run ends 40 frames after the capture's trigger (the dive's frame comes 33 after it): nothing it
# reads comes later; the 1,500 frames bound a fight whose bat never falls. The dive's run draws only
# those 40 (the same frame as every refresh drawn); the frame at the trigger itself is decided
# before its line is logged, so the run captured there draws every refresh.
cat > "$work/end.json" <<'JSON'
{ "events": [ { "after": "^Capture: the hero's event 13 on ", "frame": 40, "do": "terminate" } ] }
JSON
for run in dive before; do
  seconds=0.55
  draw="-draw-last 45"
  [ "$run" = before ] && seconds=0 draw=
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  run_checked "$run" -bundle "$work/bundle" $screen_args -frames 1500 $draw -scenario "$work/end.json" -console "fight" -console "enter 1" \
    -console "later 80 phase Fight" -console "later 100 spawn bat_swarm 3" -console "later 100 capture 13 $seconds $run.png bat_swarm"
  saved=$(sed -n "s/^Capture: event 13 at [0-9.]* s, \(.*\/$run.png\) saved at .*/\1/p" "$work/out$run")
  [ -n "$saved" ] && [ -f "$saved" ] || { grep -E "^Capture: " "$work/out$run"; echo "run $run: no $run.png saved"; exit 1; }
  cp "$saved" "$work/$run.png" || exit 2
done
rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
player_run batch -batchmode -bundle "$work/bundle" $screen_args -frames 60 -console "capture 13 0 batch.png"
[ "$status" -eq 0 ] || { tail -20 "$work/outbatch"; echo "run batch: exit status $status"; fail=1; }
grep -qxF "Console: capture 13 0 batch.png was refused: nothing is drawn in batch mode, so no frame is captured" "$work/outbatch" ||
  { grep -E "^(Console|Capture): " "$work/outbatch"; echo "run batch: the capture was not refused"; fail=1; }
[ -z "$(find "$work/home" -name batch.png)" ] || { echo "run batch: batch.png was written"; fail=1; }
[ "$fail" -eq 0 ] || exit 1
"$python" - "$(dirname "$0")" "$assets" "$work" <<'PY'
import itertools, json, math, re, sys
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
    landed = [re.match(r"Legacy views: View swarm %s is on the camera at \(%s, %s, %s\) turned \(%s, %s, %s, %s\), field of view %s, at %s s$"
                       % (who, num, num, num, num, num, num, num, num, num), l) for l in lines]
    landed = [m for m in landed if m]
    return {"who": who, "at": float(saved[0].group(1)), "saved": float(saved[0].group(2)),
            "local": [float(landed[0].group(i)) for i in (1, 2, 3)] if landed else None,
            "turn": [float(landed[0].group(i)) for i in (4, 5, 6, 7)] if landed else None,
            "fov": float(landed[0].group(8)) if landed else None,
            "landed": float(landed[0].group(9)) if landed else None}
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
# The punch at the frame's time: it starts as the body lands, its steps on the frames after.
punch = dive["saved"] - dive["landed"]
if not 0 < punch < 0.3:
    failures.append("the frame is %.3f s into the punch, inside its 0.3 s expected" % punch)
u = min(1.0, max(0.0, punch / 0.3))
scale = 1 + 3 * u * u - 2 * u * u * u
# The bones at the frame: the prefab's rest places, the impact clip's position keys over them
# (the dive's clip ends at rest; the impact starts with the punch).
prefab = json.load(open(assets + "/Resources/Characters/swarm.prefab.json"))
rest = {}
def walk(node, path):
    for child in node.get("children", []):
        name = (path + "/" if path else "") + child["m_Name"]
        t = [c for c in child["components"] if c["class"] == "Transform"][0]
        rest[name] = t.get("m_LocalPosition", [0, 0, 0])
        walk(child, name)
walk(prefab, "")
clip = json.load(open(assets + "/Resources/Animations/Swarm/Hit.anim.json"))
for curve in clip["curves"]:
    if curve["kind"] != "position":
        sys.exit("the impact clip turns or scales %s: the pose here moves bones only" % curve["path"])
    keys = [k for k in curve["keys"] if k["time"] <= punch] or curve["keys"][:1]
    rest[curve["path"]] = keys[-1]["value"]
def model_place(name):
    parts = name.split("/")
    return [sum(rest["/".join(parts[:i + 1])][a] for i in range(len(parts))) for a in range(3)]
mesh = json.load(open(assets + "/Resources/Meshes/FighterSwarm.mesh"))
floor = Floor(assets, W, H, pose=([0, 0, 0], (0, 0, 0, 1), dive["fov"]))
L, turn = dive["local"], dive["turn"]
def on_camera(p):
    return [a + scale * c for a, c in zip(L, rotate(turn, p))]
def pixel(p):
    return floor.to_pixel(on_camera(p))
boxes = []
for b in mesh["boxes"]:
    name = mesh["boneNames"][b["bone"]]
    centre = [p + c for p, c in zip(model_place(name), b["centre"])]
    corners = [tuple(pixel([c + s * d for c, s, d in zip(centre, sign, b["size"])])) for sign in itertools.product((-0.5, 0.5), repeat=3)]
    boxes.append((name, centre, corners))
# Where this seeded dive puts the bat, the HUD's header lies over the head and the kill bar over
# the left upper wing; the right wing reaches past the frame's left edge, so its boxes are probed
# at their inner ends (0.0225 inside the box), the rest at their centres.
bare = []
for n, c, _ in boxes:
    if n.split("/")[-1] in ("Head", "UpperArm.L"):
        continue
    if n.split("/")[-1] in ("UpperArm.R", "LowerArm.R"):
        c = [c[0] - 0.045, c[1], c[2]]
    bare.append((n, c))
inside = [(n, tuple(int(v) for v in pixel(c))) for n, c in bare]
print("on the camera at %s, %.3f s into the punch, scale %.3f: %s" % (L, punch, scale, inside))
off = [n for n, (x, y) in inside if not (0 <= x < W and 0 <= y < H)]
if off:
    failures.append("the boxes of %s project off the frame" % off)
# Between the legs, just above the feet: outside every box's outline by 8 pixels or more.
gap = tuple(int(v) for v in pixel([0, 0.03, 0]))
def hull(points):
    pts = sorted(set(points))
    def half(seq):
        out = []
        for p in seq:
            while len(out) >= 2 and (out[-1][0] - out[-2][0]) * (p[1] - out[-2][1]) - (out[-1][1] - out[-2][1]) * (p[0] - out[-2][0]) <= 0:
                out.pop()
            out.append(p)
        return out
    return half(pts)[:-1] + half(pts[::-1])[:-1]
def outside_by(p, poly):
    # 0 inside the convex outline, else the distance to its nearest edge.
    best, inside_all = 1e9, True
    for a, b in zip(poly, poly[1:] + poly[:1]):
        ex, ey = b[0] - a[0], b[1] - a[1]
        if ex * (p[1] - a[1]) - ey * (p[0] - a[0]) < 0:
            inside_all = False
        t = max(0.0, min(1.0, ((p[0] - a[0]) * ex + (p[1] - a[1]) * ey) / (ex * ex + ey * ey or 1)))
        best = min(best, math.hypot(p[0] - a[0] - t * ex, p[1] - a[1] - t * ey))
    return 0.0 if inside_all else best
margin = min(outside_by(gap, hull(corners)) for _, _, corners in boxes)
print("the gap between the legs at %s, %.1f px outside the nearest box" % (gap, margin))
if margin < 8:
    failures.append("the gap point lies within 8 px of a box's outline")
albedo = json.load(open(assets + "/Resources/Materials/Swarm.material"))["properties"]["_Color"]
depth = sum(on_camera(c)[2] for _, c in bare) / len(bare)
bat = set()
for i in range(201):
    k = floor.ambient + floor.light * i / 200
    for dd in (-0.3, 0.0, 0.3):
        f = floor.fog_factor(depth + dd)
        bat.add(stored(tuple(g * (1 - f) + a * k * f for g, a in zip(floor.fog_colour, albedo[:3]))))
near = lambda got: any(all(abs(a - b) <= 3 for a, b in zip(got, c)) for c in bat)
for run in ("dive", "before"):
    w, h, bpp, rows = pngframe.read_rows("%s/%s.png" % (work, run), (W, H))
    def shows(x, y, reach):
        return any(near(tuple(rows[j][i * bpp:i * bpp + 3])) for j in range(max(0, y - reach), min(H, y + reach + 1))
                   for i in range(max(0, x - reach), min(W, x + reach + 1)))
    # Within 2 pixels: a face's edge may cross a centre, and the gap lies 8 or more from any.
    shown = [n for n, (x, y) in inside if 0 <= x < W and 0 <= y < H and shows(x, y, 2)]
    gap_shown = shows(gap[0], gap[1], 2)
    print("%s frame: %d of the %d bare box points show the bat's colours; the gap %s" % (run, len(shown), len(inside), "does" if gap_shown else "does not"))
    if run == "dive" and len(shown) != len(inside):
        failures.append("the dive frame does not show the bat at %s" % [n for n, _ in inside if n not in shown])
    if run == "dive" and gap_shown:
        failures.append("the dive frame shows the bat in the gap between its legs")
    if run == "before" and shown:
        failures.append("the frame at the defeat already shows the bat at %s" % shown)
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
