#!/bin/sh
# A floor's ambient effect through the real program: floor 3 (Config/Floors.tsv) names the
# environment preset crypt_deep, whose AmbientEffect is FloorMotes; entering it plays the
# motes on the scene camera's effect anchor (Prefabs/SceneCamera.prefab.json), and they
# follow the camera while the floor lasts. Floor 1's preset names none: no ambient effect.
# The frame is written twice, from the sample data and from a copy whose FloorMotes renderer
# is off (the floor is the same, its views lines equal): the pixels that differ are the
# motes', brighter with red gaining least, all inside the box the prefab's numbers give about
# the anchor's place (the point of the view it took at the floor's start, kept under the
# camera), projected through the logged camera pose.
#   player_floor_ambient_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
here=$(dirname "$0")
PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}"; export PYTHONPATH
. "$here/player_common.sh"
sample_case
. "$here/checker_python.sh"
cp -r "$assets" "$work/dark" || exit 2
"$python" -c 'import effectframe, sys; effectframe.darken(sys.argv[1])' "$work/dark/Resources/Effects/Kinds/FloorMotes.prefab.json" || exit 2
"$databuild" --assets "$work/dark" --out "$work/dark-bundle" > "$work/dark.log" 2>&1 || { cat "$work/dark.log"; echo "the data builder failed"; exit 1; }
at=240
fail=0
run() { # n bundle floor
  n=$1 bundle=$2 floor=$3
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  timeout 250 "$player" -bundle "$work/$bundle" $screen_args -frames "$at" -draw-last 4 -screenshot "$work/frame$n.png" -console "fight" \
    -console "enter $floor" -console "later 40 phase Fight" -console "later $at views" > "$work/out$n" 2>&1 || { tail -30 "$work/out$n"; echo "run $n failed"; exit 1; }
  check_run_errors "$n"
  grep -qF -- "$(frame_line "$work/frame$n.png")" "$work/out$n" || { tail -10 "$work/out$n"; echo "run $n wrote no frame"; exit 1; }
}
run 1 bundle 3
run 2 dark-bundle 3
run 3 bundle 1
[ "$fail" -eq 0 ] || exit 1
grep -q "^Effects: ambient FloorMotes on the scene camera" "$work/out1" || { grep "^Effects: ambient" "$work/out1"; echo "floor 3 played no FloorMotes on the scene camera"; exit 1; }
if grep -q "^Effects: ambient" "$work/out3"; then grep "^Effects: ambient" "$work/out3"; echo "floor 1 plays an ambient effect"; exit 1; fi
"$python" - "$work" "$assets" "$at" <<'PY'
import json, re, sys
import effectframe
import pngframe
from floorscene import Floor
from shadowscene import rotate
work, assets, at = sys.argv[1], sys.argv[2], int(sys.argv[3])
failures = []
# The data: floor 3's preset and what it names.
preset = next(l.split("\t")[13] for l in open(assets + "/Resources/Config/Floors.tsv") if l.startswith("floor_3\t"))
named = json.load(open(assets + "/Resources/Environments/%s.json" % preset)).get("AmbientEffect")
if named != "FloorMotes":
    sys.exit("floor 3's preset %s names %s" % (preset, named))
camera = json.load(open(assets + "/Resources/Prefabs/SceneCamera.prefab.json"))
# The anchor's offset under the camera: the point of the view it was placed at when the floor
# began, taken back through the camera's pose of that moment (both logged then).
placed = [l for l in open(work + "/out1") if l.startswith("Effects: the ambient point ")]
m = re.match(r"Effects: the ambient point %s from EffectAnchor, the camera at %s turned \(%s, %s, %s, %s\)$" % ((effectframe.VEC,) * 2 + (effectframe.NUM,) * 4),
             placed[0]) if len(placed) == 1 else None
if not m:
    sys.exit("no one ambient point logged: %s" % placed)
v = [float(x) for x in m.groups()]
p0, c0, q0 = v[0:3], v[3:6], v[6:10]
anchor = rotate([-q0[0], -q0[1], -q0[2], q0[3]], [a - b for a, b in zip(p0, c0)])
if not anchor[2] > 0:
    failures.append("the anchor's offset %s is not in front of the camera" % anchor)
lit, dark = effectframe.views(work + "/out1"), effectframe.views(work + "/out2")
if lit != dark:
    failures.append("the runs with and without the motes drawn differ at frame %d: %s" % (at, [l for l in lit if l not in dark][:3]))
if [l for l in effectframe.views(work + "/out3") if "FloorMotes" in l]:
    failures.append("floor 1 lists motes")
rig = q = fov = None
motes = []
for line in lit:
    m = re.match(r"Scene views: \d+ views, rig %s" % effectframe.VEC, line)
    if m:
        rig = [float(m.group(i)) for i in (1, 2, 3)]
    m = re.match(r"Scene views: camera rotation \(%s, %s, %s, %s\), field of view %s" % ((effectframe.NUM,) * 5), line)
    if m:
        q, fov = [float(m.group(i)) for i in (1, 2, 3, 4)], float(m.group(5))
    m = re.match(r"Scene views: effect FloorMotes \(kind 172\) as \S+ at %s(?: on (.+?))?( fading)?$" % effectframe.VEC, line)
    if m:
        motes.append(([float(m.group(i)) for i in (1, 2, 3)], m.group(4), m.group(5) is not None))
if rig is None or q is None:
    sys.exit("no camera pose logged at frame %d" % at)
# The anchor's place: the camera's pose moving the prefab's offset.
place = [r + o for r, o in zip(rig, rotate(q, anchor))]
if len(motes) != 1 or motes[0][1] != "EffectAnchor" or motes[0][2]:
    failures.append("at frame %d the views list %s, one FloorMotes playing on EffectAnchor expected" % (at, motes))
elif max(abs(a - b) for a, b in zip(motes[0][0], place)) > 0.05:
    failures.append("the motes are at %s, the anchor at %s: they do not follow the camera" % (motes[0][0], place))
# The particles' reach from the prefab: born in a sphere about the anchor, moving out at their
# start speed for their lifetime, a quad's corner beyond, and left behind by the camera's
# steps (the hero's pace) over a lifetime.
prefab = json.load(open(assets + "/Resources/Effects/Kinds/FloorMotes.prefab.json"))
system = next(c for c in prefab["children"][0]["components"] if c["class"] == "ParticleSystem")
init = system["InitialModule"]
life, speed, size = init["startLifetime"]["scalar"], init["startSpeed"]["scalar"], init["startSize"]["scalar"]
reach = system["ShapeModule"]["radius"] + speed * life + size * 0.75 + 1.2 * life
W, H = pngframe.screen()
floor = Floor(assets, W, H, pose=(rig, q, fov))
corners = []
for dx in (-reach, reach):
    for dy in (-reach, reach):
        for dz in (-reach, reach):
            p = [place[0] + dx, place[1] + dy, place[2] + dz]
            if sum((a - e) * f for a, e, f in zip(p, floor.eye, floor.fwd)) < 0.3:
                sys.exit("the motes' box reaches behind the camera's near plane: %s" % p)
            corners.append(floor.to_pixel(p))
x0, x1 = min(p[0] for p in corners) - 2, max(p[0] for p in corners) + 2
y0, y1 = min(p[1] for p in corners) - 2, max(p[1] for p in corners) + 2
_, _, bpp, shown = pngframe.read_rows(work + "/frame1.png", (W, H))
_, _, bpp2, bare = pngframe.read_rows(work + "/frame2.png", (W, H))
changed, wrong, away = 0, [], []
for y in range(H):
    for x in range(W):
        p, b = shown[y][x * bpp:x * bpp + 3], bare[y][x * bpp2:x * bpp2 + 3]
        if p == b:
            continue
        changed += 1
        d = [p[i] - b[i] for i in range(3)]
        # Its pale blue (0.55, 0.85, 1) added: brighter, red gaining least but where another channel is full.
        if not (min(d) >= 0 and all(d[0] <= d[k] or p[k] == 255 for k in (1, 2)) and max(d) > 0):
            wrong.append(((x, y), d))
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            away.append((x, y))
print("the motes' box (%.0f..%.0f, %.0f..%.0f) about the anchor %s: %d pixels drawn by them" % (x0, x1, y0, y1, place, changed))
if changed < 40:
    failures.append("the motes drew %d pixels" % changed)
if wrong:
    failures.append("%d changed pixels are not the motes' pale blue added: %s" % (len(wrong), wrong[:5]))
if away:
    failures.append("%d changed pixels outside the motes' box: %s" % (len(away), away[:5]))
effectframe.finish(failures)
PY
