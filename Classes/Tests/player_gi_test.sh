#!/bin/sh
# Real-time GI through the data builder and the real player (Assets/Scenes/GISample.scene.json
# and its GI description GISample.gi.json). An orthographic camera at (1, 0, -10), size 5.68,
# 100 pixels a unit on the W x H screen (640 x 1136: x from -2.2 to 4.2 holds the floor and
# the cube), so world (x, y) shows at pixel (W / 2 + 100 (x - 1), H / 2 + 100 y) from the
# bottom left. Its surfaces show their real-time lightmap alone (Orvan/RealtimeGI).
# - The floor: a quad 4 units wide at z = 0 facing the camera, one GI system of 4 x 4 texels
#   at atlas (0, 0), albedo 0.8 from its meta pass, one input point per texel centre.
# - The glowing cube at (3.5, 0, 0): a system of 2 x 2 texels at atlas (4, 0), albedo 0,
#   real-time emission (1, 0.5, 0.25).
# - A white point light, range 4, at (-1, -1, -1.5); the Game.Mover script moves it by
#   (2, 2, 0) at its 31st frame. Flat ambient 0.5.
# Run "before" stops at frame 20, run "after" at frame 100: the floor texels change as the
# solver's rule says, which the check below computes on its own (direct light by Lambert and
# the falloff 1 / (1 + 25 s) faded out above s = 0.64, the ambient's linear value, times the
# albedo, plus emission, stored as RGBM of range 5 and shown decoded).
# Run "debug" (frame 20, ORVAN_TEST_GI_DEBUG=3) also shows the floor system's output as the
# GI debug view: a 4 x 4 texture on W x H is a square at (5, 5) from the bottom left whose side
# the shorter side less 10 bounds (630 on 640 x 1136, the width bounding it) in a white frame one pixel wide, texel row 0 at the top, each texel
# decoded from RGBM and, in gamma space, raised to the power 2.2.
#   player_gi_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the pixel checks"; exit 77; }
fresh_home
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/GISample.scene
ls "$work/bundle/Data/Assets/Scenes/GI/GISample" > /dev/null 2>&1 || { echo "the data builder wrote no GI folder"; exit 1; }
for run in before after debug; do
  if [ "$run" = after ]; then frames=100; else frames=20; fi
  if [ "$run" = debug ]; then hook=3; else hook=; fi
  ORVAN_TEST_GI_DEBUG=$hook timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames $frames -screenshot "$work/$run.png" > "$work/$run.out" 2>&1
  status=$?
  cat "$work/$run.out"
  [ "$status" -eq 0 ] || { echo "exit status $status, expected 0 ($run)"; exit 1; }
  grep -qF "$(frame_line "$work/$run.png")" "$work/$run.out" || { echo "no frame written ($run)"; exit 1; }
  grep -q "Setting up [0-9]* worker threads for Enlighten." "$work/$run.out" || { echo "the GI workers did not start ($run)"; exit 1; }
  if grep -q "Failed\|requires a graphics device\|does not have Meta pass" "$work/$run.out"; then echo "GI reported an error ($run)"; exit 1; fi
done
grep -qF "Mover: Lamp moved to (1.0, 1.0, -1.5)" "$work/after.out" || { echo "the light was not moved"; exit 1; }
if grep -qF "Mover: Lamp moved" "$work/before.out"; then echo "the light moved too early"; exit 1; fi
"$python" - "$(dirname "$0")" "$work/before.png" "$work/after.png" "$work/debug.png" <<'PY' || exit 1
import math, sys
sys.path.insert(0, sys.argv[1])
import pngframe

def reader(path):
    width, height, bpp, rows = pngframe.read_rows(path, pngframe.screen())
    return lambda x, y: tuple(rows[height - 1 - y][x * bpp:x * bpp + 3])

def to_linear(x):
    if x <= 0.04045: return x / 12.92
    if x < 1: return ((x + 0.055) / 1.055) ** 2.4
    return 1.0 if x == 1 else x ** 2.2

def falloff(s):
    if s > 1: return 0.0
    a = 1.0 / (1.0 + 25.0 * s)
    return a if s < 0.64 else a * (1.0 - (s - 0.64) / 0.36)

def byte(v):
    return int(min(max(v, 0.0), 1.0) * 255.0 + 0.5)

def shown(rgb):
    # RGBM of range 5 as stored, then decoded by the surface shader and written as 8 bits.
    m = min(max(rgb) / 5.0, 1.0)
    mb = math.ceil(m * 255.0 - 1e-6)
    if mb == 0: return (0, 0, 0)
    scale = 5.0 * mb / 255.0
    return tuple(byte(byte(c / scale) / 255.0 * mb / 255.0 * 5.0) for c in rgb)

def floor_texel(tx, ty, light):
    p = (-2 + tx + 0.5, -2 + ty + 0.5, 0.0)
    d = [light[i] - p[i] for i in range(3)]
    d2 = sum(c * c for c in d)
    lambert = -d[2] / math.sqrt(d2)     # normal (0, 0, -1)
    direct = max(lambert, 0.0) * falloff(d2 / 16.0)
    ambient = to_linear(0.5)
    albedo = 204 / 255.0
    return shown([(direct + ambient) * albedo] * 3)

def floor_rgbm(tx, ty, light):
    p = (-2 + tx + 0.5, -2 + ty + 0.5, 0.0)
    d = [light[i] - p[i] for i in range(3)]
    d2 = sum(c * c for c in d)
    direct = max(-d[2] / math.sqrt(d2), 0.0) * falloff(d2 / 16.0)
    v = (direct + to_linear(0.5)) * 204 / 255.0
    mb = math.ceil(min(v / 5.0, 1.0) * 255.0 - 1e-6)
    return byte(v / (5.0 * mb / 255.0)) / 255.0 * mb / 255.0 * 5.0

W, H = pngframe.screen()
pixel = pngframe.ortho_pixel(W, H, 5.68, (1.0, 0.0))
side = min(W, H) - 10
frames = {"before": reader(sys.argv[2]), "after": reader(sys.argv[3])}
debug = reader(sys.argv[4])
lights = {"before": (-1.0, -1.0, -1.5), "after": (1.0, 1.0, -1.5)}
glow = shown([1.0, 128 / 255.0, 64 / 255.0])   # the emission through its 8-bit meta pass
failed, changed = False, 0
for run, at in frames.items():
    checks = [("outside", pixel(-1.0, 3.0), (51, 102, 153))]
    for dx, dy in ((0, 0), (-0.25, -0.25), (0.25, 0.25)):
        checks.append(("glowing cube", pixel(3.5 + dx, dy), glow))
    for tx in range(4):
        for ty in range(4):
            checks.append(("floor texel %d, %d" % (tx, ty), pixel(-1.5 + tx, -1.5 + ty), floor_texel(tx, ty, lights[run])))
    for name, (x, y), want in checks:
        got = at(x, y)
        if any(abs(g - w) > 2 for g, w in zip(got, want)):
            print("%s: %s at (%d, %d): %s, expected %s within 2" % (run, name, x, y, got, want))
            failed = True
# The frame is white, under the floor's lightmap layout (its edges lie on the frame) in the
# layout colour (125, 176, 250) at alpha 95 / 255 or less.
white = (255, 255, 255)
frame = "frame"
view = [("frame left", (4, 300), frame), ("frame right", (5 + side, 300), frame), ("frame bottom", (300, 4), frame),
        ("frame top", (300, 5 + side), frame), ("outside the frame", (3, 300), (51, 102, 153)), ("past the frame", (7 + side, 300), None)]
for tx in range(4):
    for ty in range(4):
        want = byte(min(floor_rgbm(tx, ty, lights["before"]), 1.0) ** 2.2)
        view.append(("debug texel %d, %d" % (tx, ty), (5 + int((tx + 0.5) * side / 4) + 30, 5 + side - int((ty + 0.5) * side / 4)), (want,) * 3))
layout = (125, 176, 250)
for name, (x, y), want in view:
    got = debug(x, y)
    if want == frame:
        lowest = [int(255 * (1 - 95 / 255.0) + c * 95 / 255.0) - 2 for c in layout]
        if any(g < lo for g, lo in zip(got, lowest)):
            print("debug: %s at (%d, %d): %s, expected white under the layout's colour" % (name, x, y, got))
            failed = True
    elif want is None:
        if got == white:
            print("debug: %s at (%d, %d) is white" % (name, x, y))
            failed = True
    elif any(abs(g - w) > 2 for g, w in zip(got, want)):
        print("debug: %s at (%d, %d): %s, expected %s within 2" % (name, x, y, got, want))
        failed = True
for tx in range(4):
    for ty in range(4):
        if floor_texel(tx, ty, lights["before"]) != floor_texel(tx, ty, lights["after"]):
            changed += 1
if changed < 8:
    print("the move changes only %d floor texels" % changed)
    failed = True
sys.exit(1 if failed else 0)
PY
echo "real-time GI: the floor's texels follow the moved light as the solver's rule says, the cube shows its emission"
