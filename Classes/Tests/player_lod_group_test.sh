#!/bin/sh
# The LOD group sample through the real player (Assets/Scenes/LodGroupSample.scene.json): the
# white unlit sphere of radius 1 (64 segments, 32 rings) at the origin, which Game.LodGroupSample
# turns into an engine LOD group (a sibling object with one clone of the sphere per level: the
# source at level 0 and one reduction at level value 1; screen height 0.3 for level 0, the last level never culled; the source
# itself goes inactive), seen by a 60-degree camera on the -z axis over black.
# Run "near" puts the camera 2.5 away, run "far" 20 away (the scene rewritten). The level each
# run must draw is worked out here from the group's rule: the group's size (1: the player does
# not measure bounds) times the quality level's LOD bias (lodscene.py), over the distance times
# 2 tan 30, against the screen heights.
# Checked: the log names both levels' triangles (level 1 fewer); the triangles the last frame
# drew are exactly that level's (one sphere drawn: the clone, not the source as well); the near
# frame's silhouette is the analytic disc (radius H/2 / tan 30 x tan asin(1 / 2.5)) within the
# facets' slack on rows where both edges are on the frame; the far frame's lit pixels are the
# analytic disc's area (radius H/2 / tan 30 x tan asin(1 / 20)) within 2 % (the reduced level's
# outline), centred on the frame within a pixel.
#   player_lod_group_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the pixel checks"; exit 77; }
fresh_home
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/LodGroupSample.scene
for run in near far; do
  mkdir -p "$work/$run"
  cp -r "$work/assets" "$work/$run/assets"
  distance=2.5
  [ "$run" = far ] && distance=20
  "$python" - "$work/$run/assets/Scenes/LodGroupSample.scene.json" "$distance" <<'PY' || exit 2
import json, sys
path, distance = sys.argv[1], float(sys.argv[2])
scene = json.load(open(path))
for go in scene["gameObjects"]:
    if go["m_Name"] == "Camera":
        go["components"][0]["m_LocalPosition"] = [0, 0, -distance]
json.dump(scene, open(path, "w"), indent=1)
PY
  "$databuild" --assets "$work/$run/assets" --out "$work/$run/bundle" > "$work/$run/build.log" 2>&1 ||
    { cat "$work/$run/build.log"; echo "the data builder failed ($run)"; exit 1; }
  ORVAN_HOME="$work/$run/home" timeout 150 "$player" -bundle "$work/$run/bundle" $screen_args -frames 6 -screenshot "$work/$run/frame.png" > "$work/$run/out" 2>&1
  status=$?
  cat "$work/$run/out"
  [ "$status" -eq 0 ] || { echo "exit status $status, expected 0 ($run)"; exit 1; }
  grep -qF "$(frame_line "$work/$run/frame.png")" "$work/$run/out" || { echo "no frame written ($run)"; exit 1; }
  if grep -q "Exception\|LodGroupSample: the scene has no" "$work/$run/out"; then echo "an error in the log ($run)"; exit 1; fi
done
"$python" - "$(dirname "$0")" "$work/near/out" "$work/far/out" "$work/near/frame.png" "$work/far/frame.png" <<'PY' || exit 1
import math, re, sys
sys.path.insert(0, sys.argv[1])
import pngframe, lodscene
W, H = pngframe.screen()
f = (H / 2) / math.tan(math.radians(30))
heights = (0.3,)
def expected(distance):
    relative = 1.0 * lodscene.LOD_BIAS / (distance * 2 * math.tan(math.radians(30)))
    return relative, sum(1 for h in heights if relative < h)
def read(path):
    text = open(path).read()
    counts = {int(l): int(t) for l, t in re.findall(r"LodGroupSample: level (\d) has (\d+) triangles", text)}
    drawn = re.findall(r"last frame drew \d+ draw calls, \d+ batches, \d+ set-pass calls, (\d+) triangles", text)
    if sorted(counts) != [0, 1] or len(drawn) != 1:
        sys.exit("%s: levels %s, drawn %s" % (path, counts, drawn))
    return counts, int(drawn[0])
counts = None
for name, path, distance in (("near", sys.argv[2], 2.5), ("far", sys.argv[3], 20.0)):
    c, drawn = read(path)
    relative, level = expected(distance)
    print("%s: relative height %.4f selects level %d of %s; the frame drew %d triangles" % (name, relative, level, c, drawn))
    if not c[0] > c[1]:
        sys.exit("%s: level 1 is not smaller: %s" % (name, c))
    if counts is not None and c != counts:
        sys.exit("the two runs built different levels: %s and %s" % (counts, c))
    counts = c
    if drawn != c[level]:
        sys.exit("%s: drew %d triangles, level %d has %d" % (name, drawn, level, c[level]))
def lit_rows(path):
    width, height, bpp, rows = pngframe.read_rows(path, (W, H))
    return [[x for x in range(W) if rows[height - 1 - y][x * bpp] > 127] for y in range(H)]
failed = False
near = lit_rows(sys.argv[4])
radius = f * math.tan(math.asin(1 / 2.5))
low = math.sqrt(max(radius ** 2 - (W / 2 - 4) ** 2, 0))
high = 0.85 * radius
slack = max(1.0, radius / 240)
for dy in [int(low + (high - low) * k / 4) for k in range(5)]:
    for sign in (1, -1):
        y = H // 2 + sign * dy
        lit = near[y]
        half = math.sqrt(max(radius ** 2 - (y + 0.5 - H / 2) ** 2, 0))
        want = (W / 2 - half, W / 2 + half)
        got = (lit[0], lit[-1] + 1) if lit else None
        if got is None or abs(got[0] - want[0]) > slack or abs(got[1] - want[1]) > slack:
            print("near row %d: lit %s, the disc spans %.2f to %.2f" % (y, got, want[0], want[1]))
            failed = True
far = lit_rows(sys.argv[5])
radius = f * math.tan(math.asin(1 / 20))
pixels = [(x, y) for y in range(H) for x in far[y]]
area = math.pi * radius ** 2
cx = sum(p[0] + 0.5 for p in pixels) / max(len(pixels), 1)
cy = sum(p[1] + 0.5 for p in pixels) / max(len(pixels), 1)
print("far: %d lit pixels, the disc %.1f; centre (%.2f, %.2f)" % (len(pixels), area, cx, cy))
if abs(len(pixels) - area) > 0.02 * area or abs(cx - W / 2) > 1 or abs(cy - H / 2) > 1:
    print("far: the level drawn is not the sphere's disc")
    failed = True
sys.exit(1 if failed else 0)
PY
echo "LOD group: the level each distance selects drawn alone, its triangles, the sphere's disc near and far"
