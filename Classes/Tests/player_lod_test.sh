#!/bin/sh
# The level-of-detail sample through the real player (Assets/Scenes/LodSample.scene.json):
# a white unlit sphere of radius 1 (64 segments, 32 rings) at the origin, which Game.LodSample
# sets up with a switcher built on a worker thread (level values 0.5 and 1, thresholds 0.6
# and 0.3), seen by a 60-degree camera on the -z axis over black.
# Run "near" puts the camera 2.5 away, run "far" 20 away (the scene rewritten). The level each
# run must show is worked out here from the switcher's rule: the bounds' diagonal (2 sqrt 3)
# times the pixels per unit at depth 1 (H/2 / tan 30 on the frame's H rows), over the distance
# and the frame's width W, in 40ths; level = how many thresholds that is below.
# Checked: each run's log names that level and size; the triangles the last frame drew differ
# between the runs by the difference of the two levels' logged counts; the near frame's
# silhouette is the analytic disc (radius H/2 / tan 30 x tan asin(1 / 2.5)) within a pixel for
# each 240 of its radius (1.8 on the portrait frame), on
# rows where both its edges are on the frame (on the 640-wide portrait frame the disc is wider
# than the screen about its middle).
#   player_lod_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the pixel checks"; exit 77; }
fresh_home
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/LodSample.scene
for run in near far; do
  mkdir -p "$work/$run"
  cp -r "$work/assets" "$work/$run/assets"
  distance=2.5
  [ "$run" = far ] && distance=20
  "$python" - "$work/$run/assets/Scenes/LodSample.scene.json" "$distance" <<'PY' || exit 2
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
  # The levels are built on a worker while frames run: enough frames for a slow build.
  ORVAN_HOME="$work/$run/home" timeout 150 "$player" -bundle "$work/$run/bundle" $screen_args -frames 900 -screenshot "$work/$run/frame.png" > "$work/$run/out" 2>&1
  status=$?
  cat "$work/$run/out"
  [ "$status" -eq 0 ] || { echo "exit status $status, expected 0 ($run)"; exit 1; }
  grep -qF "$(frame_line "$work/$run/frame.png")" "$work/$run/out" || { echo "no frame written ($run)"; exit 1; }
  if grep -q "Exception\|Coroutine couldn't be started" "$work/$run/out"; then echo "an error in the log ($run)"; exit 1; fi
done
"$python" - "$(dirname "$0")" "$work/near/out" "$work/far/out" "$work/near/frame.png" <<'PY' || exit 1
import math, re, sys
sys.path.insert(0, sys.argv[1])
import pngframe
W, H = pngframe.screen()
f = (H / 2) / math.tan(math.radians(30))
thresholds = (0.6, 0.3)
def expected(distance):
    size = round(2 * math.sqrt(3) * f / distance / W * 40) * 0.025
    return size, sum(1 for t in thresholds if size < t)
def read(path):
    text = open(path).read()
    counts = {int(l): int(t) for l, t in re.findall(r"LodSample: level (\d) has (\d+) triangles", text)}
    shown = re.findall(r"LodSample: the switcher shows level (-?\d) \((\d+) triangles\) at relative size ([0-9.]+)", text)
    drawn = re.findall(r"last frame drew \d+ draw calls, \d+ batches, \d+ set-pass calls, (\d+) triangles", text)
    if sorted(counts) != [0, 1, 2] or len(shown) != 1 or len(drawn) != 1:
        sys.exit("%s: levels %s, shown %s, drawn %s" % (path, counts, shown, drawn))
    return counts, (int(shown[0][0]), int(shown[0][1]), float(shown[0][2])), int(drawn[0])
runs = {}
for name, path, distance in (("near", sys.argv[2], 2.5), ("far", sys.argv[3], 20.0)):
    counts, shown, drawn = read(path)
    size, level = expected(distance)
    print("%s: expected level %d at size %.3f; the log shows %s, the frame drew %d" % (name, level, size, shown, drawn))
    if shown[0] != level or abs(shown[2] - size) > 1e-6 or shown[1] != counts[level]:
        sys.exit("%s: the switcher shows %s, expected level %d at %.3f" % (name, shown, level, size))
    if not counts[0] > counts[1] > counts[2]:
        sys.exit("%s: the levels do not shrink: %s" % (name, counts))
    runs[name] = (counts, level, drawn)
(cn, ln, dn), (cf, lf, df) = runs["near"], runs["far"]
if cn != cf:
    sys.exit("the two runs built different levels: %s and %s" % (cn, cf))
if dn - df != cn[ln] - cn[lf]:
    sys.exit("drawn %d and %d differ by %d, the levels by %d" % (dn, df, dn - df, cn[ln] - cn[lf]))
width, height, bpp, rows = pngframe.read_rows(sys.argv[4], (W, H))
radius = f * math.tan(math.asin(1 / 2.5))
failed = False
# Five rows either side from where the disc's chord first fits 4 pixels inside the frame's
# width to 0.85 of the radius. The 32 rings' facets stand off the disc in proportion to its
# size: a pixel for each 240 of radius (the disc of the landscape screen), at least one.
low = math.sqrt(max(radius ** 2 - (W / 2 - 4) ** 2, 0))
high = 0.85 * radius
slack = max(1.0, radius / 240)
for dy in [int(low + (high - low) * k / 4) for k in range(5)]:
    for sign in (1, -1):
        y = H // 2 + sign * dy
        row = rows[height - 1 - y]
        lit = [x for x in range(W) if row[x * bpp] > 127]
        # Pixel centres at x + 0.5 inside the circle through the row's centre line (y + 0.5).
        half = math.sqrt(max(radius ** 2 - (y + 0.5 - H / 2) ** 2, 0))
        want = (W / 2 - half, W / 2 + half)
        got = (lit[0], lit[-1] + 1) if lit else None
        if got is None or abs(got[0] - want[0]) > slack or abs(got[1] - want[1]) > slack:
            print("row %d: lit %s, the disc spans %.2f to %.2f" % (y, got, want[0], want[1]))
            failed = True
sys.exit(1 if failed else 0)
PY
echo "level of detail: the levels the distances select, their triangles drawn, the sphere's disc"
