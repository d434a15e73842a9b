#!/bin/sh
# A legacy clip played by an Animation component in the real player
# (Assets/Scenes/LegacyAnimationSample.scene.json): the cube "Bob" plays
# Animations/Samples/Bob.anim.json automatically, looping: its position goes linearly
# (-2, 0) -> (0, 1) -> (2, 0) over 2 s, its z angle 0 -> 90 degrees. The orthographic camera
# at (0, 0, -10), size 5.68 so the tall screen's width holds the whole swing, puts world (x, y)
# on pixel (W / 2 + s x, H / 2 + s y) from the bottom left, s = H / 11.36 (100 on 640 x 1136).
# Time by hand: headless, a pass runs every second display refresh; the time manager's first
# pass stays at 0 (the scene loads and the clip starts there), its second
# steps 0.02 s (first frame after a pause), each later one 1/30 s. The clip time is the game
# time since the start, so after pass n (n >= 2) it is 0.02 + (n - 2) / 30, and -frames F
# runs 2 + F / 2 passes:
#   F = 30: 17 passes, t = 0.52, centre (-0.96, 0.52), angle 23.4 degrees;
#   F = 90: 47 passes, t = 1.52, centre (1.04, 0.48), angle 68.4 degrees.
# Each frame is checked without the engine: inside the turned unit square white, just
# outside it the clear colour. The clip's events at 0.5 and 1.5 s call
# Game.LegacyAnimationSample.OnBeat on the cube: the first pass reaching 0.5 is pass 17
# (t = 0.52), the first reaching 1.5 is pass 47 (t = 1.52); each beat is logged once, in order,
# with the cube where the clip put it in that pass.
#   player_legacy_animation_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the pixel checks"; exit 77; }
fresh_home
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/LegacyAnimationSample.scene
for frames in 30 90; do
  timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames $frames -screenshot "$work/frame$frames.png" > "$work/out$frames" 2>&1
  status=$?
  cat "$work/out$frames"
  [ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
  grep -qF "orvan-player: $((2 + frames / 2)) frames run" "$work/out$frames" || { echo "not $((2 + frames / 2)) passes for $frames refreshes"; exit 1; }
  grep -qF "$(frame_line "$work/frame$frames.png")" "$work/out$frames" || { echo "no frame written"; exit 1; }
done
beat1="LegacyAnimationSample: beat 1 at time 0.520, at (-0.960, 0.520)"
beat2="LegacyAnimationSample: beat 2 at time 1.520, at (1.040, 0.480)"
[ "$(grep -F "LegacyAnimationSample: beat" "$work/out30")" = "$beat1" ] || { echo "30 refreshes: not exactly the first beat"; exit 1; }
[ "$(grep -F "LegacyAnimationSample: beat" "$work/out90")" = "$(printf '%s\n%s' "$beat1" "$beat2")" ] ||
  { echo "90 refreshes: not exactly the two beats in order"; exit 1; }
"$python" - "$(dirname "$0")" "$work/frame30.png" "$work/frame90.png" <<'PY' || exit 1
import math, sys
sys.path.insert(0, sys.argv[1])
import pngframe
# (file, centre, angle in degrees) worked out above.
expected = [(sys.argv[2], (-0.96, 0.52), 23.4), (sys.argv[3], (1.04, 0.48), 68.4)]
clear = (51, 102, 153)
white = (255, 255, 255)
failures = []
for path, (cx, cy), degrees in expected:
    width, height, bpp, rows = pngframe.read_rows(path, pngframe.screen())
    scale = height / (2 * 5.68)
    def at(x, y):
        row = rows[height - 1 - y]
        return tuple(row[x * bpp:x * bpp + 3])
    a = math.radians(degrees)
    def pixel(u, v):
        # A turn about +z takes x towards y: anticlockwise on the screen.
        x = cx + u * math.cos(a) - v * math.sin(a)
        y = cy + u * math.sin(a) + v * math.cos(a)
        return int(math.floor(width / 2 + scale * x)), int(math.floor(height / 2 + scale * y))
    steps = [i / 10.0 - 0.5 for i in range(11)]
    for u in steps:
        for v in steps:
            inside = (max(-0.46, min(0.46, u)), max(-0.46, min(0.46, v)))
            for (pu, pv), want, what in (((inside[0], inside[1]), white, "inside"),
                                        ((u * 1.12, v * 1.12), clear, "outside")):
                if what == "outside" and max(abs(pu), abs(pv)) < 0.55:
                    continue
                x, y = pixel(pu, pv)
                got = at(x, y)
                if any(abs(g - w) > 3 for g, w in zip(got, want)):
                    failures.append("%s: %s point (%.2f, %.2f) at pixel (%d, %d) is %s, expected %s" % (path, what, pu, pv, x, y, got, want))
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)
PY
echo "the legacy clip drew the cube where its keys put it at both frames"
