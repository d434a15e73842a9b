#!/bin/sh
# A pillar that comes between the scene camera and the hero fades to see-through. Floor 1's
# fight, with a tap on the ground that walks the hero behind the west pillar, is drawn three
# times at the same frame: from the sample data (the pillar faded), from a copy whose pillar
# has no fader (drawn opaque) and from a copy without the pillar's renderer (the bare floor).
# Where the opaque pillar is drawn, the faded frame must be 0.3 of it over 0.7 of the bare
# floor; everywhere else the faded and bare frames agree. The opaque pillar's outline matches
# its box projected by hand through the logged camera pose, and its front face shows the
# pillar's lit colour worked out from the scene's light, ambient and fog.
#   player_occluder_fade_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
here=$(dirname "$0")
. "$here/player_common.sh"
sample_case python3
for copy in opaque bare; do
  rm -rf "$work/$copy" && cp -r "$assets" "$work/$copy" || exit 2
  python3 - "$work/$copy/Scenes/Floor1.scene.json" "$copy" <<'PY' || exit 2
import json, sys
path, copy = sys.argv[1], sys.argv[2]
scene = json.load(open(path))
def find(objects, name):
    for o in objects:
        if o.get("m_Name") == name:
            return o
        got = find(o.get("children", []), name)
        if got:
            return got
pillar = find(scene["gameObjects"], "WestPillar")
pillar["components"] = [c for c in pillar["components"] if c.get("script") != "Game.OccluderFader"]
if copy == "bare":
    shaft = find(pillar["children"], "Shaft")
    shaft["components"] = [c for c in shaft["components"] if c["class"] != "MeshRenderer"]
json.dump(scene, open(path, "w"), indent=1)
PY
  "$databuild" --assets "$work/$copy" --out "$work/$copy-bundle" > "$work/$copy.log" 2>&1 || { cat "$work/$copy.log"; echo "the data builder failed on the $copy copy"; exit 1; }
done
# The tap at window point (46.5, 276.5) is the ground at (-4.8, 0, -1.5) under the camera's
# pose when the fight starts; the pillar stands at (-4.5, 0, -4.5), between it and the camera.
python3 - "$work" <<'PY' || exit 2
import json, sys
tap = [{"after": "Console: phase Fight", "frame": 20, "do": "touchBegan", "id": 2, "x": 46.5, "y": 276.5},
       {"after": "Console: phase Fight", "frame": 22, "do": "touchEnded", "id": 2, "x": 46.5, "y": 276.5}]
json.dump({"events": tap}, open(sys.argv[1] + "/tap.json", "w"))
PY
n=1
for run in faded:bundle opaque:opaque-bundle bare:bare-bundle; do
  name=${run%%:*} bundle=${run#*:}
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  run_checked $n -bundle "$work/$bundle" $screen_args -frames 505 -draw-last 2 -screenshot "$work/$name.png" -scenario "$work/tap.json" \
    -console "fight" -console "enter 1" -console "later 150 phase Fight"
  cp "$work/out$n" "$work/$name.out"
  grep -qF -- "$(frame_line "$work/$name.png")" "$work/$name.out" || { tail -10 "$work/$name.out"; echo "the $name run wrote no frame"; exit 1; }
  n=$((n + 1))
done
[ "$(grep -c "^Scene camera: WestPillar hides the hero; it fades out at frame " "$work/faded.out")" -eq 1 ] ||
  { grep "^Scene camera" "$work/faded.out"; echo "the faded run did not fade the pillar out once"; fail=1; }
grep -q "^Scene camera: WestPillar no longer hides" "$work/faded.out" && { echo "the pillar faded back in before the frame"; fail=1; }
grep -q "^Scene camera: .*hides the hero" "$work/opaque.out" "$work/bare.out" && { echo "a prop without a fader was faded"; fail=1; }
python3 - "$work" "$here" "$assets" <<'PY' || fail=1
import json, os, re, sys
work, here, assets = sys.argv[1], sys.argv[2], sys.argv[3]
sys.path.insert(0, here)
from floorscene import Floor
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
num = r"([-\d.]+)"
out = open(work + "/faded.out").read()
begun = int(re.search(r"^Scene camera: WestPillar hides the hero; it fades out at frame (\d+)$", out, re.M).group(1))
ran = int(re.search(r"^orvan-player: (\d+) frames run", out, re.M).group(1))
# The fade lasts 0.25 s, 15 frames at 60 a second; the launch runs 3 passes of its own.
if begun + 15 > ran - 3:
    sys.exit("the fade began at frame %d, too late to be over by the last frame (%d)" % (begun, ran - 3))
tail = out[out.index("Scene views: the last frame"):]
rig = [float(v) for v in re.search(r"Scene views: \d+ views, rig \(%s, %s, %s\)" % (num, num, num), tail).groups()]
m = re.search(r"Scene views: camera rotation \(%s, %s, %s, %s\), field of view %s" % ((num,) * 5), tail)
q, fov = [float(m.group(i)) for i in (1, 2, 3, 4)], float(m.group(5))
rig_text = re.search(r"rig \([^)]*\)", tail).group(0)
for other in ("opaque", "bare"):
    text = open("%s/%s.out" % (work, other)).read()
    if "Scene views: the last frame" not in text or rig_text not in text[text.index("Scene views: the last frame"):]:
        sys.exit("the %s run's camera did not end where the faded run's did (%s)" % (other, rig_text))
frames = {}
for name in ("faded", "opaque", "bare"):
    _, _, bpp, rows = pngframe.read_rows("%s/%s.png" % (work, name), (W, H))
    frames[name] = (bpp, rows)
def px(name, x, y):
    bpp, rows = frames[name]
    return tuple(rows[y][x * bpp:x * bpp + 3])
mask, blended, elsewhere, same = [], 0, 0, 0
for y in range(H):
    for x in range(W):
        o, b, f = px("opaque", x, y), px("bare", x, y), px("faded", x, y)
        if max(abs(i - j) for i, j in zip(o, b)) > 12:
            mask.append((x, y))
            if all(abs(fi - (0.3 * oi + 0.7 * bi)) <= 4 for fi, oi, bi in zip(f, o, b)):
                blended += 1
        else:
            elsewhere += 1
            same += max(abs(i - j) for i, j in zip(f, b)) <= 2
if len(mask) < 2000:
    sys.exit("the opaque pillar covers only %d pixels" % len(mask))
if blended < 0.98 * len(mask):
    sys.exit("only %d of the pillar's %d pixels are 0.3 of it over the floor" % (blended, len(mask)))
if same < 0.995 * elsewhere:
    sys.exit("only %d of the %d pixels beside the pillar match the bare floor" % (same, elsewhere))
# The pillar's box (the shaft: centre (-4.5, 2, -4.5), size (2, 4, 1)) projected by hand.
floor = Floor(assets, W, H, pose=(rig, q, fov))
corners = [floor.to_pixel((-4.5 + dx, 2 + dy, -4.5 + dz)) for dx in (-1, 1) for dy in (-2, 2) for dz in (-0.5, 0.5)]
xs, ys = [c[0] for c in corners], [c[1] for c in corners]
got = (min(p[0] for p in mask), max(p[0] for p in mask), min(p[1] for p in mask), max(p[1] for p in mask))
want = (min(xs), max(xs), min(ys), max(ys))
# The HUD covers nothing of the pillar here; the bare floor's own dark edge may match the pillar's.
if any(abs(g - w) > 4 for g, w in zip(got, want)):
    sys.exit("the drawn pillar spans %s, its projected box %s" % (got, [round(v, 1) for v in want]))
# The front face (normal -z) at its middle: the pillar's lit colour at that view depth.
albedo = json.load(open(assets + "/Resources/Materials/Pillar.material"))["properties"]["_Color"]
centre = (-4.5, 1.0, -5.0)
cx, cy = floor.to_pixel(centre)
depth = sum((centre[i] - floor.eye[i]) * floor.fwd[i] for i in range(3))
family = floor.fogged_family(albedo, (0, 0, -1), depth - 0.3, depth + 0.3)
seen = px("opaque", int(cx), int(cy))
if min(max(abs(a - b) for a, b in zip(seen, c)) for c in family) > 3:
    sys.exit("the pillar's front face shows %s at (%d, %d), not its lit colour %s" % (seen, cx, cy, sorted(family)[0]))
print("faded at frame %d; %d pillar pixels, %d blended; box %s" % (begun, len(mask), blended, got))
PY
exit $fail
