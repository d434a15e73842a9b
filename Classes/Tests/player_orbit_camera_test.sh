#!/bin/sh
# The orbit camera through the real player (Assets/Scenes/OrbitCameraSample.scene.json):
# the camera starts at (0, 0, -10), 10 units from a white unit cube at the origin,
# over a green ground whose top is at y -1 and which reaches 500 units each way,
# with a white marker block on the ground 4 units nearer the camera (x -0.5..0.5,
# y -1..-0.5, z -4.5..-3.5); the clear colour is black. Game.OrbitCamera measures the distance 10 at start
# and from then on keeps the camera on its sphere: yaw 0 and the pitch clamped
# to 15 degrees without input.
# Run "still": no input; the camera sits at pitch 15, so the ground's far edge
# is a horizontal line well above the middle of the frame (it would be at the
# middle without the component, the camera looking straight ahead).
# Run "dragged": one touch at the left edge (x 0, so the emulated mouse's first
# delta turns no yaw) is dragged down far enough to pass the pitch maximum: the
# camera ends at pitch 70, looking down at the cube, the ground filling the frame;
# the marker's rows tell 70 from 65 and less.
# Expected rows come from a ray model of that pose (vertical field of view 60 on
# the frame's H rows, looking at the target with world up), not from the player.
#   player_orbit_camera_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the pixel checks"; exit 77; }
fresh_home
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/OrbitCameraSample.scene
cat > "$work/drag.json" <<'JSON'
{ "events": [
  { "frame": 10, "do": "touchBegan", "id": 1, "x": 0, "y": 100 },
  { "frame": 12, "do": "touchMoved", "id": 1, "x": 0, "y": 150 },
  { "frame": 14, "do": "touchMoved", "id": 1, "x": 0, "y": 200 },
  { "frame": 16, "do": "touchMoved", "id": 1, "x": 0, "y": 250 },
  { "frame": 18, "do": "touchMoved", "id": 1, "x": 0, "y": 300 },
  { "frame": 20, "do": "touchMoved", "id": 1, "x": 0, "y": 350 },
  { "frame": 22, "do": "touchMoved", "id": 1, "x": 0, "y": 400 },
  { "frame": 24, "do": "touchEnded", "id": 1, "x": 0, "y": 400 } ] }
JSON
for run in still dragged; do
  scenario=""
  [ "$run" = dragged ] && scenario="-scenario $work/drag.json"
  # shellcheck disable=SC2086
  timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 240 -draw-last 10 $scenario -screenshot "$work/$run.png" > "$work/$run.out" 2>&1
  status=$?
  cat "$work/$run.out"
  [ "$status" -eq 0 ] || { echo "exit status $status, expected 0 ($run)"; exit 1; }
  grep -qF "$(frame_line "$work/$run.png")" "$work/$run.out" || { echo "no frame written ($run)"; exit 1; }
done
"$python" - "$(dirname "$0")" "$work/still.png" "$work/dragged.png" <<'PY' || exit 1
import math, sys
sys.path.insert(0, sys.argv[1])
import pngframe
W, H = pngframe.screen()
f = (H / 2) / math.tan(math.radians(30))
def reader(path):
    width, height, bpp, rows = pngframe.read_rows(path, (W, H))
    return lambda x, y: tuple(rows[height - 1 - y][x * bpp:x * bpp + 3])
WHITE, GROUND, SKY = (255, 255, 255), (51, 153, 51), (0, 0, 0)
def hit_box(o, d, lo, hi):
    t0, t1 = 0.0, float("inf")
    for a in range(3):
        if abs(d[a]) < 1e-12:
            if not lo[a] <= o[a] <= hi[a]:
                return None
            continue
        ta, tb = (lo[a] - o[a]) / d[a], (hi[a] - o[a]) / d[a]
        t0, t1 = max(t0, min(ta, tb)), min(t1, max(ta, tb))
    return t0 if t0 <= t1 else None
def colour_at(pitch, y):
    """What the centre column shows at row y (from the bottom) for a camera 10 units
    from the origin at this pitch and yaw 0, looking at the origin."""
    p = math.radians(pitch)
    eye = (0.0, 10 * math.sin(p), -10 * math.cos(p))
    forward, up = (0.0, -math.sin(p), math.cos(p)), (0.0, math.cos(p), math.sin(p))
    s = (y + 0.5 - H / 2) / f
    d = tuple(forward[i] + s * up[i] for i in range(3))
    found = []
    cube = hit_box(eye, d, (-0.5, -0.5, -0.5), (0.5, 0.5, 0.5))
    if cube is not None:
        found.append((cube, WHITE))
    marker = hit_box(eye, d, (-0.5, -1, -4.5), (0.5, -0.5, -3.5))
    if marker is not None:
        found.append((marker, WHITE))
    ground = hit_box(eye, d, (-500, -2, -500), (500, -1, 500))
    if ground is not None:
        found.append((ground, GROUND))
    return min(found)[1] if found else SKY
def edges(pitch):
    """The rows where the model's colour changes in the centre column."""
    out, last = [], colour_at(pitch, 0)
    for y in range(1, H):
        c = colour_at(pitch, y)
        if c != last:
            out.append((y, last, c))
            last = c
    return out
failed = False
for run, path, pitch in (("still", sys.argv[2], 15), ("dragged", sys.argv[3], 70)):
    at = reader(path)
    changes = edges(pitch)
    print("%s: the model's edges at pitch %d: %s" % (run, pitch, [(y, b, a) for y, b, a in changes]))
    if run == "still" and [a for _, _, a in changes][-1:] != [SKY]:
        sys.exit("the model at pitch 15 shows no sky")
    if run == "dragged" and SKY in [a for _, _, a in changes]:
        sys.exit("the model at pitch 70 shows sky")
    # Three rows either side of every edge, in the centre column and (the ground's
    # edge only) at the sides; and the frame's corners.
    checks = []
    for y, below, above in changes:
        checks += [(W // 2, y - 3, below), (W // 2, y + 3, above)]
        if WHITE not in (below, above):
            checks += [(60, y - 3, below), (60, y + 3, above), (W - 60, y - 3, below), (W - 60, y + 3, above)]
    checks += [(W // 2, H // 2, WHITE), (5, 5, GROUND), (W - 6, 5, GROUND)]
    top = SKY if run == "still" else GROUND
    checks += [(5, H - 6, top), (W - 6, H - 6, top)]
    for x, y, want in checks:
        got = at(x, y)
        if any(abs(g - w) > 3 for g, w in zip(got, want)):
            print("%s: (%d, %d) is %s, expected %s" % (run, x, y, got, want))
            failed = True
sys.exit(1 if failed else 0)
PY
echo "orbit camera: pitch 15 at rest, 70 after the drag, at the model's rows"
