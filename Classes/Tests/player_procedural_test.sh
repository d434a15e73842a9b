#!/bin/sh
# A procedural material through the data builder and the real player
# (Assets/Scenes/ProceduralSample.scene.json): a quad 4 units wide at the origin under an
# orthographic camera at (1.5, 0, -10), size 7.1, 80 pixels a unit on the portrait 640 x 1136
# screen (x from -2.5 to 5.5 holds both quads), so world (x, y) is pixel
# (W / 2 + 80 (x - 1.5), H / 2 + 80 y) from the bottom left: the quad covers 40..359 x 408..727. Its texture is the "tiles" output of
# Assets/Resources/Procedural/Tiles.sbsasm, baked as 2 x 2 green pixels.
# Run 1, the player as it ships (no generation service): the baked green everywhere.
# Run 2, ORVAN_TEST_SUBSTANCE_SYSTEM=1: the kit's 8 x 8 checker of 4 x 4 cells, colourA
# (1, 0.5, 0) where column + row is even (row 0 at the quad's bottom), colourB (0, 0, 1)
# elsewhere; each cell is 80 pixels, so a cell's centre shows its colour exactly.
# A second quad, 2 units wide at (4, 0) (pixels 440..599 x 488..647), shows the "picture"
# output, baked as grey; generated, it is the kit's image node over the image input's texture
# Assets/Resources/Procedural/Quadrants.png (4 x 4, in 2 x 2 blocks), read through the
# service's texture-input request:
# red top left, green top right, blue bottom left, white bottom right, upright as the PNG.
# The tiles material generates at load through the disk cache: run 2 leaves its 8 x 8 output
# in the cache folder under ORVAN_HOME (header, one LZ4 block). The check then puts 8 x 8
# magenta pixels in that file (an LZ4 block of literals only, the header's sizes to match)
# and run 3 shows them: the cached image, which the kit would never make from these inputs.
#   player_procedural_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the pixel checks"; exit 77; }
fresh_home
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/ProceduralSample.scene
for run in baked generated cached; do
  if [ "$run" = baked ]; then hook=; else hook=1; fi
  if [ "$run" = cached ]; then
    "$python" - "$work/home" <<'PY' || exit 1
import glob, struct, sys
files = glob.glob(sys.argv[1] + "/Library/OrvanCache/Shared/*/10.cache")
if len(files) != 1:
    sys.exit("expected one cache file of the tiles output, found %s" % files)
data = open(files[0], "rb").read()
magic, width, height, fmt, order, mips, spare, compressed, size = struct.unpack("<IHHBBBBII", data[:20])
if (magic, width, height, mips, spare, size, len(data)) != (0xF0000D01, 8, 8, 1, 0, 256, 20 + compressed):
    sys.exit("the cache file's header is not the tiles output's: %r" % (data[:20],))
pixels = bytes([255, 0, 255, 255]) * 64
block = bytes([0xF0, len(pixels) - 15]) + pixels
open(files[0], "wb").write(data[:12] + struct.pack("<II", len(block), size) + block)
PY
  fi
  ORVAN_TEST_SUBSTANCE_SYSTEM=$hook timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 6 -screenshot "$work/$run.png" > "$work/$run.out" 2>&1
  status=$?
  cat "$work/$run.out"
  [ "$status" -eq 0 ] || { echo "exit status $status, expected 0 ($run)"; exit 1; }
  grep -qF "$(frame_line "$work/$run.png")" "$work/$run.out" || { echo "no frame written ($run)"; exit 1; }
  if grep -q "Failed to\|Error Code" "$work/$run.out"; then echo "the procedural material reported an error ($run)"; exit 1; fi
done
"$python" - "$(dirname "$0")" "$work/baked.png" "$work/generated.png" "$work/cached.png" <<'PY' || exit 1
import sys
sys.path.insert(0, sys.argv[1])
import pngframe
def reader(path):
    width, height, bpp, rows = pngframe.read_rows(path, pngframe.screen())
    return lambda x, y: tuple(rows[height - 1 - y][x * bpp:x * bpp + 3])
baked, generated, cached = reader(sys.argv[2]), reader(sys.argv[3]), reader(sys.argv[4])
clear, green, a, b, magenta = (51, 102, 153), (0, 255, 0), (255, 128, 0), (0, 0, 255), (255, 0, 255)
W, H = pngframe.screen()
pixel = pngframe.ortho_pixel(W, H, 7.1, (1.5, 0.0))
checks = [("outside the quad", pixel(-2.3, 0), clear, clear, clear), ("above the quad", pixel(0, 2.2), clear, clear, clear)]
for column in range(4):
    for row in range(4):
        centre = pixel(-1.5 + column, -1.5 + row)
        checks.append(("cell %d, %d" % (column, row), centre, green, a if (column + row) % 2 == 0 else b, magenta))
grey, quadrants = (128, 128, 128), {(0, 1): (255, 0, 0), (1, 1): (0, 255, 0), (0, 0): (0, 0, 255), (1, 0): (255, 255, 255)}
for (column, row), colour in quadrants.items():
    checks.append(("picture quadrant %d, %d" % (column, row), pixel(3.5 + column, -0.5 + row), grey, colour, colour))
failed = False
for name, (x, y), want_baked, want_generated, want_cached in checks:
    for run, at, want in (("baked", baked, want_baked), ("generated", generated, want_generated), ("cached", cached, want_cached)):
        got = at(x, y)
        if any(abs(g - w) > 2 for g, w in zip(got, want)):
            print("%s: %s at (%d, %d): %s, expected %s within 2" % (run, name, x, y, got, want))
            failed = True
sys.exit(1 if failed else 0)
PY
echo "procedural materials: baked pixels without the service, the generated checker and the image input's picture with it, then the tiles from their cache file"
