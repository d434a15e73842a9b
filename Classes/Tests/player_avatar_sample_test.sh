#!/bin/sh
# An avatar used by the real player (Assets/Scenes/AvatarSample.scene.json): the Animator of
# "Holder" has the mannequin's avatar (Avatars/Mannequin.avatar.json) and plays
# MannequinSample.controller.json, whose one state slides "Pelvis" linearly from x 0 to 3 in
# 2 s. The mannequin's bones sit one level below the holder (Holder/Mannequin/Pelvis), so the
# clip's path binds only below the avatar root the animator finds by matching the avatar's
# skeleton ids (CRC-32 of the bone paths) against the hierarchy: without the avatar nothing moves.
# Headless, -frames 90 runs 47 passes: the state has played 0.04 + 45/30 = 1.54 s (the animator
# sample's hand count), the pelvis at x 2.31. The mannequin is a blob of unit cubes from
# x -1.23 to 1.23 about its pelvis; the orthographic camera (size 5.68 at (1.5, 0, -10), framing
# the whole slide on the portrait screen) puts world (x, y) on pixel (W / 2 + s (x - 1.5), H / 2 + s y)
# from the bottom left, s = H / 11.36 (100 on 640 x 1136: x from -1.7 to 4.7), the holder at y -1.
#   player_avatar_sample_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the checks"; exit 77; }
fresh_home
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/AvatarSample.scene
timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 90 -screenshot "$work/frame.png" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
grep -qF "orvan-player: 47 frames run" "$work/out" || { echo "not 47 passes"; exit 1; }
for refusal in "is not valid. Animations will not play" "Avatar(" "avatar is" "Unable to find type"; do
  if grep -qF "$refusal" "$work/out"; then echo "the player reported: $refusal"; exit 1; fi
done
"$python" - "$(dirname "$0")" "$work/frame.png" <<'PY' || exit 1
import sys
sys.path.insert(0, sys.argv[1])
import pngframe
width, height, bpp, rows = pngframe.read_rows(sys.argv[2], pngframe.screen())
def at(x, y):
    row = rows[height - 1 - y]
    return tuple(row[x * bpp:x * bpp + 3])
pixel = pngframe.ortho_pixel(width, height, 5.68, (1.5, 0.0))
clear = (51, 102, 153)
pelvis = 3 * 1.54 / 2
holder = -1.0
# The pelvis, a hand and a foot where the slid mannequin puts them; its unanimated place and
# beyond its far hand clear (a timing 0.1 s off still passes: 0.15 m).
checks = [((pelvis, holder + 1.0), "cube"), ((pelvis + 0.73, holder + 1.5), "cube"), ((pelvis - 0.1, holder + 0.11), "cube"),
          ((0.0, holder + 1.0), "clear"), ((-1.0, holder + 1.5), "clear"), ((pelvis + 1.6, holder + 1.0), "clear")]
failures = []
for (x, y), what in checks:
    got = at(*pixel(x, y))
    is_clear = all(abs(g - c) <= 3 for g, c in zip(got, clear))
    if (what == "clear") != is_clear:
        failures.append("world (%.2f, %.2f) pixel %s is %s, expected %s" % (x, y, pixel(x, y), got, what))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
echo "the animator found the avatar's root and slid the mannequin by its clip"
