"""Reads labels of a screenshot with tesseract: each named band (its rectangle in pixels, left
right top bottom, written to WORK/NAME.px) is inverted, doubled and handed over as a PPM.
  band_ocr.py WORK FRAME PSM WHERE NAME WANT [NAME WANT ...]
Fails, saying what was read WHERE (e.g. "on the card's"), unless every band's reading
holds its WANT, any case."""
import os
import subprocess
import sys

import numpy
import pngframe


def read(work, image, tag, psm):
    left, right, top, bottom = (int(v) for v in open(work + "/" + tag + ".px").read().split())
    band = 255 - image[top:bottom, left:right, :].astype("uint8")
    band = band.repeat(2, axis=0).repeat(2, axis=1)
    with open(work + "/" + tag + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (band.shape[1], band.shape[0]) + band.tobytes())
    return " ".join(subprocess.run(["tesseract", work + "/" + tag + ".ppm", "-", "--psm", psm], capture_output=True, text=True).stdout.lower().split())


def main(argv):
    work, frame, psm, where, pairs = argv[1], argv[2], argv[3], argv[4], argv[5:]
    if len(pairs) % 2:
        sys.exit("a band without what it must read")
    W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
    w, h, bpp, rows = pngframe.read_rows(work + "/" + frame, (W, H))
    image = pngframe.rgb(w, h, bpp, rows, float)
    ok = True
    for tag, want in zip(pairs[0::2], pairs[1::2]):
        got = read(work, image, tag, psm)
        if want.lower() not in got:
            print("tesseract read %r %s %s, not %r" % (got, where, tag, want.lower()))
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
