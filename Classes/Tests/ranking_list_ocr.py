# The rankings' list (window 9 on content 29) made ready for OCR: its scroll area, from the
# prefabs' anchors, cut from the frame; the names are white over rows of every shade darker
# than 200, so white text goes black and the rest white, at twice the size.
#   ranking_list_ocr.py ASSETS FRAME.png OUT.pgm
import json, os, sys
from prefabanchors import anchors, child, inside
import pngframe
assets, frame, out = sys.argv[1], sys.argv[2], sys.argv[3]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])  # player_common.sh
load = lambda name: json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
w9, c29 = load("Window9"), load("Content29")
panel = child(w9, "Panel")
area = inside(anchors(panel), anchors(child(panel, "Content")))
(x0, y0), (x1, y1) = inside(area, anchors(child(c29, "Scroll")))
_, _, bpp, rows = pngframe.read_rows(frame, (W, H))
xa, xb, ya, yb = int(x0 * W), int(x1 * W), int((1 - y1) * H), int((1 - y0) * H)
with open(out, "wb") as pgm:
    pgm.write(b"P5 %d %d 255\n" % (2 * (xb - xa), 2 * (yb - ya)))
    for y in range(ya, yb):
        line = bytes(0 if min(rows[y][x * bpp:x * bpp + 3]) > 200 else 255 for x in range(xa, xb))
        pgm.write(bytes(v for v in line for _ in (0, 1)) * 2)
