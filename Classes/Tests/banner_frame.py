"""The served banner in a frame: its four blocks found by colour (the game server fixture's, left to right),
drawn at the served aspect, each block's centre its colour. Exits with a message naming what is wrong.

    banner_frame.py PNG [--min-height N] [--borders] [--prefix TEXT]

--borders also checks that the outer columns keep their own block's colour (no bleed of the far edge's)."""
import argparse
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import pngframe
from game_server_fixture import BANNER_BLOCKS, BANNER_SIZE

parser = argparse.ArgumentParser()
parser.add_argument("png")
parser.add_argument("--min-height", type=int, default=0)
parser.add_argument("--borders", action="store_true")
parser.add_argument("--prefix", default="")
args = parser.parse_args()
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(args.png, (W, H))
px = lambda x, y: list(rows[y][x * bpp:x * bpp + 3])
near = lambda p, c, tol=6: all(abs(p[k] - c[k]) <= tol for k in range(3))
fail = lambda text: sys.exit(args.prefix + text)
found = []
for colour in BANNER_BLOCKS:
    pts = [(x, y) for y in range(H) for x in range(W) if near(px(x, y), colour)]
    if len(pts) < 200:
        fail("no block of %s in the frame (%d pixels)" % (list(colour), len(pts)))
    found.append(pts)
left, right = min(x for x, _ in found[0]), max(x for x, _ in found[3])
top, bottom = min(y for _, y in found[0]), max(y for _, y in found[0])
width, height = right - left + 1, bottom - top + 1
if width < 200 or height < args.min_height:
    fail("the picture is %d x %d pixels" % (width, height))
aspect = BANNER_SIZE[0] / BANNER_SIZE[1]
if abs(width - aspect * height) > aspect + 1:
    fail("the picture is drawn %d x %d, not at the served %d:%d" % (width, height, BANNER_SIZE[0], BANNER_SIZE[1]))
if args.borders:
    for y in (top + 2, top + height // 2, bottom - 2):
        if not near(px(left, y), BANNER_BLOCKS[0], 12) or not near(px(right, y), BANNER_BLOCKS[3], 12):
            fail("the border columns at row %d are %s and %s" % (y, px(left, y), px(right, y)))
for k, colour in enumerate(BANNER_BLOCKS):
    x, y = left + int((k + 0.5) * width / 4), top + height // 2
    if not near(px(x, y), colour):
        fail("block %d's centre at %d,%d is %s, not %s" % (k, x, y, px(x, y), list(colour)))
print("picture %d x %d at %d,%d" % (width, height, left, top))
