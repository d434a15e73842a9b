#!/bin/sh
# Floor 1's backdrop behind the fight: a far ridge and a near hill, unlit, tinted by the scene
# camera from its clear colour (each layer brighter by its place) and drifting against the rig
# by their factors. A tap walks the hero west, so the rig moves; the frame is drawn from the
# sample data and from a copy whose backdrop has no parallax component (its layers stay as
# authored, in their materials' own colours). In both frames every pixel past the ground
# shows the colour worked out by hand (floorscene.py: the tint, the layers' factors of the
# rig's logged movement); the hill's drawn sides match its box projected through the logged
# pose, moved by 0.3 of the rig's x movement in the one and not at all in the other.
#   player_backdrop_parallax_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
here=$(dirname "$0")
. "$here/player_common.sh"
sample_case python3
rm -rf "$work/plain" && cp -r "$assets" "$work/plain" || exit 2
python3 - "$work/plain/Scenes/Floor1.scene.json" <<'PY' || exit 2
import json, sys
scene = json.load(open(sys.argv[1]))
backdrop = next(o for o in scene["gameObjects"] if o.get("m_Name") == "Backdrop")
backdrop["components"] = [c for c in backdrop["components"] if c.get("script") != "Game.ParallaxBackground"]
json.dump(scene, open(sys.argv[1], "w"), indent=1)
PY
"$databuild" --assets "$work/plain" --out "$work/plain-bundle" > "$work/plain.log" 2>&1 || { cat "$work/plain.log"; echo "the data builder failed on the plain copy"; exit 1; }
# The tap at window point (46.5, 276.5) is the ground at (-4.8, 0, -1.5) under the camera's
# pose when the fight starts: the hero walks there and the rig follows it west.
python3 - "$work" <<'PY' || exit 2
import json, sys
tap = [{"after": "Console: phase Fight", "frame": 20, "do": "touchBegan", "id": 2, "x": 46.5, "y": 276.5},
       {"after": "Console: phase Fight", "frame": 22, "do": "touchEnded", "id": 2, "x": 46.5, "y": 276.5}]
json.dump({"events": tap}, open(sys.argv[1] + "/tap.json", "w"))
PY
n=1
for run in drift:bundle plain:plain-bundle; do
  name=${run%%:*} bundle=${run#*:}
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  run_checked $n -bundle "$work/$bundle" $screen_args -frames 505 -draw-last 2 -screenshot "$work/$name.png" -scenario "$work/tap.json" \
    -console "fight" -console "enter 1" -console "later 150 phase Fight"
  cp "$work/out$n" "$work/$name.out"
  grep -qF -- "$(frame_line "$work/$name.png")" "$work/$name.out" || { tail -10 "$work/$name.out"; echo "the $name run wrote no frame"; exit 1; }
  n=$((n + 1))
done
[ "$(grep -c "^Scene camera: the backdrop's 2 layers follow the rig from " "$work/drift.out")" -eq 1 ] ||
  { grep "^Scene camera: the backdrop" "$work/drift.out"; echo "the backdrop was not bound once"; fail=1; }
grep -q "^Scene camera: the backdrop" "$work/plain.out" && { echo "a backdrop without its parallax component was bound"; fail=1; }
python3 - "$work" "$here" "$assets" <<'PY' || fail=1
import os, re, sys
work, here, assets = sys.argv[1], sys.argv[2], sys.argv[3]
sys.path.insert(0, here)
from floorscene import Floor
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
num = r"([-\d.]+)"
def last_pose(text):
    tail = text[text.index("Scene views: the last frame"):]
    rig = [float(v) for v in re.search(r"Scene views: \d+ views, rig \(%s, %s, %s\)" % (num, num, num), tail).groups()]
    m = re.search(r"Scene views: camera rotation \(%s, %s, %s, %s\), field of view %s" % ((num,) * 5), tail)
    layers = {name: [float(v) for v in at] for name, *at in re.findall(r"Scene views: backdrop layer (\S+) at \(%s, %s, %s\)" % (num, num, num), tail)}
    return rig, [float(m.group(i)) for i in (1, 2, 3, 4)], float(m.group(5)), layers
drift = open(work + "/drift.out").read()
rig, q, fov, layers = last_pose(drift)
start = [float(v) for v in re.search(r"the backdrop's 2 layers follow the rig from \(%s, %s, %s\)" % (num, num, num), drift).groups()]
dx, dy = rig[0] - start[0], rig[1] - start[1]
if abs(dx) < 2:
    sys.exit("the rig moved only %.3f along x; the case needs it to move" % dx)
# The layers' own arithmetic: factor x the rig's movement since the bind (the scene's factors).
for name, fx in (("FarRidge", 0.6), ("NearHill", 0.3)):
    at = layers.get(name)
    if not at or abs(at[0] - fx * dx) > 1e-3 or abs(at[1]) > 1e-3:
        sys.exit("the %s layer is at %s, not %.4f along x (%.1f x the rig's %.4f)" % (name, at, fx * dx, fx, dx))
plain_rig, plain_q, plain_fov, plain_layers = last_pose(open(work + "/plain.out").read())
if plain_layers:
    sys.exit("the plain run logs backdrop layers %s" % plain_layers)
if max(abs(a - b) for a, b in zip(plain_rig, rig)) > 1e-3:
    sys.exit("the plain run's rig ended at %s, the drift run's at %s" % (plain_rig, rig))
frames = {}
for name in ("drift", "plain"):
    _, _, bpp, rows = pngframe.read_rows("%s/%s.png" % (work, name), (W, H))
    frames[name] = lambda x, y, rows=rows, bpp=bpp: tuple(rows[y][x * bpp:x * bpp + 3])
moved = Floor(assets, W, H, pose=(rig, q, fov), backdrop_shift=(dx, dy))
still = Floor(assets, W, H, pose=(rig, q, fov), backdrop_shift=(0.0, 0.0))
# The plain copy's layers keep their materials' own colours.
import json
own = {}
for name, material in (("FarRidge", "BackdropFar"), ("NearHill", "BackdropNear")):
    albedo = json.load(open("%s/Resources/Materials/%s.material" % (assets, material)))["properties"]["_Color"]
    own[name] = tuple(round(255 * c) for c in albedo[:3])
still.backdrop = [(lo, hi, own[name], name) for lo, hi, _, name in still.backdrop]
# The HUD draws over both frames alike (its glyphs' edges blend into what lies beneath). Where
# the plain frame shows its layers' own colours nothing covers the backdrop, and there the
# drift frame must show the tint at the drifted place.
expected = clear = matched = 0
for y in range(0, H, 3):
    for x in range(0, W, 3):
        want, face = moved.expected(x, y)
        plain_want, plain_face = still.expected(x, y)
        if want is None or face is not None or plain_want is None or plain_face is not None or want == plain_want:
            continue
        expected += 1
        if max(abs(i - j) for i, j in zip(frames["plain"](x, y), plain_want)) > 3:
            continue
        clear += 1
        matched += max(abs(i - j) for i, j in zip(frames["drift"](x, y), want)) <= 3
print("backdrop pixels: %d worked out, %d clear of the HUD in the plain frame, %d of them right in the drift frame" % (expected, clear, matched))
if expected < 3000 or clear < 0.6 * expected:
    sys.exit("the plain frame shows its backdrop at only %d of the %d pixels worked out" % (clear, expected))
if matched < 0.995 * clear:
    sys.exit("the drift frame shows the tinted, drifted backdrop at only %d of %d pixels" % (matched, clear))
# The hill's sides on a row below the HUD's panels (world y -5 on its front face z 23.5). The
# progress panel's option row covers the plain hill's right side there, so that side is read
# in the drift frame only, where the hill has moved clear of it.
for name, floor, shift in (("drift", moved, 0.3 * dx), ("plain", still, 0.0)):
    lo, hi = next((lo, hi) for lo, hi, _, n in floor.backdrop if n == "NearHill")
    left, row = floor.to_pixel((lo[0], -5.0, lo[2]))
    right, _ = floor.to_pixel((hi[0], -5.0, lo[2]))
    colour = next(c for _, _, c, n in floor.backdrop if n == "NearHill")
    pixel = frames[name]
    xs = [x for x in range(W) if max(abs(a - b) for a, b in zip(pixel(x, int(row)), colour)) <= 3]
    if not xs:
        sys.exit("%s: no pixel of the hill's colour %s on row %d" % (name, colour, row))
    got = (min(xs), max(xs))
    if abs(got[0] - left) > 2 or (name == "drift" and abs(got[1] - right) > 2):
        sys.exit("%s: the hill spans columns %s on row %d, its box moved by %.3f projects to (%.1f, %.1f)" % (name, got, row, shift, left, right))
    print("%s: the hill spans columns %s, projected (%.1f, %.1f)" % (name, got, left, right))
PY
exit $fail
