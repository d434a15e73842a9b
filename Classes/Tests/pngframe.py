"""The end-to-end tests' own PNG reader: 8-bit RGB or RGBA, every row unfiltered here,
so a frame is checked without the program that wrote it. Where Pillow (Debian
python3-pil) is there, its own decoder unfilters the rows: the same bytes, without a
walk over every byte in Python."""
import struct
import sys
import zlib


def read_rows(path, size=None):
    """(width, height, bytes per pixel, rows); exits when the header is not an 8-bit
    RGB(A) image, or not `size` (width, height) when one is given."""
    data = open(path, "rb").read()
    pos, idat, width, height, depth, ctype = 8, b"", 0, 0, 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, height, depth, ctype = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    if width == 0 or depth != 8 or ctype not in (2, 6) or (size is not None and (width, height) != tuple(size)):
        sys.exit("unexpected PNG header")
    bpp = 4 if ctype == 6 else 3
    pixels = _decoded(path, width, height, bpp)
    if pixels is not None:
        stride = width * bpp
        return width, height, bpp, [bytearray(pixels[y * stride:(y + 1) * stride]) for y in range(height)]
    raw, stride, rows, prev = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, bpp, rows


def _decoded(path, width, height, bpp):
    """The pixel bytes as Pillow decodes them, or None without Pillow."""
    try:
        from PIL import Image
    except ImportError:
        return None
    with Image.open(path) as image:
        if image.size != (width, height) or image.mode != ("RGBA" if bpp == 4 else "RGB"):
            sys.exit("the PNG decodes to %s %s, not its header's %dx%d" % (image.mode, image.size, width, height))
        return image.tobytes()


def read_array(path, size=None):
    """The frame as a NumPy array of height x width x bytes per pixel (uint8), read as
    read_rows reads it, for checks over every pixel."""
    import numpy
    width, height, bpp, rows = read_rows(path, size)
    return numpy.frombuffer(b"".join(rows), dtype=numpy.uint8).reshape(height, width, bpp)


def rgb(width, height, bpp, rows, dtype="uint8"):
    """read_rows' rows as a height x width x 3 NumPy array of `dtype` (alpha dropped), built from
    the row bytes at once: a list per pixel cost about a CPU-second a frame."""
    import numpy
    return numpy.frombuffer(b"".join(rows), dtype=numpy.uint8).reshape(height, width, bpp)[:, :, :3].astype(dtype)


def flat_texel_diffs(reference, other, step):
    """The texels every `step` pixels from (2, 2) to 2 short of each far edge whose 5 x 5
    neighbourhood in `reference` is flat (no channel of the texels 2 away, diagonals
    included, differs from theirs by more than 3), in row order: their x and y and the
    largest red, green or blue difference between `reference` and `other` there. Both
    frames are read_rows results of one size; the results are NumPy arrays."""
    import numpy
    a, b = (numpy.frombuffer(b"".join(f[3]), dtype=numpy.uint8).reshape(f[1], f[0], f[2])[:, :, :3].astype(int)
            for f in (reference, other))
    h, w = a.shape[:2]
    centre = a[2:h - 2:step, 2:w - 2:step]
    flat = numpy.ones(centre.shape[:2], dtype=bool)
    for dy in (-2, 0, 2):
        for dx in (-2, 0, 2):
            flat &= (abs(centre - a[2 + dy:h - 2 + dy:step, 2 + dx:w - 2 + dx:step]) <= 3).all(axis=2)
    iy, ix = numpy.nonzero(flat)
    diffs = abs(centre - b[2:h - 2:step, 2:w - 2:step]).max(axis=2)[iy, ix]
    return 2 + ix * step, 2 + iy * step, diffs


def rgb_differences(path, other_path):
    """Each pixel's largest red, green or blue difference between two frames, the second
    read against the first's size: a height x width NumPy array."""
    a = read_array(path)
    b = read_array(other_path, (a.shape[1], a.shape[0]))
    return abs(a[:, :, :3].astype(int) - b[:, :, :3]).max(axis=2)


def crop_rgb(rows, height, bpp, x, y, w, h):
    """The RGB bytes of the w x h rectangle at (x, y) from the frame's bottom left, a bytes
    object a row, top row first as a PNG stores them."""
    return [bytes(rows[height - 1 - yy][x * bpp:(x + w) * bpp]) if bpp == 3 else
            bytes(b for i in range(x, x + w) for b in rows[height - 1 - yy][i * bpp:i * bpp + 3])
            for yy in range(y + h - 1, y - 1, -1)]


def write_png(path, w, h, lines):
    """An 8-bit RGB PNG of the rows `lines` (w x h, top first), unfiltered."""
    chunk = lambda kind, body: struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    raw = b"".join(b"\0" + line for line in lines)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def golden_crops(rows, height, bpp, crops, prefix, goldens, record):
    """The frame's crops ({name: (x, y, w, h) from the bottom left}) against the stored
    goldens/PREFIX-NAME.png, each channel within 3; with `record` a folder, writes them
    there instead. True where every crop matches (or was recorded); says what differs."""
    import os
    if record:
        os.makedirs(record, exist_ok=True)
        for name, (x, y, w, h) in crops.items():
            write_png(os.path.join(record, "%s-%s.png" % (prefix, name)), w, h, crop_rgb(rows, height, bpp, x, y, w, h))
        print("recorded %d golden crops in %s" % (len(crops), record))
        return True
    ok = True
    for name, (x, y, w, h) in crops.items():
        path = os.path.join(goldens, "%s-%s.png" % (prefix, name))
        if not os.path.exists(path):
            print("no golden crop %s" % path)
            ok = False
            continue
        gw, gh, gbpp, grows = read_rows(path, (w, h))
        mine = crop_rgb(rows, height, bpp, x, y, w, h)
        worst, count = 0, 0
        for r in range(h):
            for c in range(w):
                d = max(abs(mine[r][c * 3 + k] - grows[r][c * gbpp + k]) for k in range(3))
                worst = max(worst, d)
                count += d > 3
        if count:
            print("%s: %d pixels differ from the golden crop by more than 3 (at most %d)" % (name, count, worst))
            ok = False
    return ok


def screen():
    """The (width, height) the case runs the player at (screen_size.sh exports it)."""
    import os
    return int(os.environ["screen_w"]), int(os.environ["screen_h"])


def ortho_pixel(width, height, size, centre=(0.0, 0.0)):
    """For an orthographic camera of `size` (half the view's height in units) looking along +z
    at `centre`: a function from world (x, y) to its pixel (x, y) from the bottom left,
    height / (2 size) pixels a unit about the screen's middle."""
    scale = height / (2.0 * size)
    return lambda x, y: (int(width / 2 + scale * (x - centre[0])), int(height / 2 + scale * (y - centre[1])))


def colour_boxes(rows, bpp, size, colours, minimum, tolerance=8):
    """For each colour, the box (left, top, right, bottom, count) of the frame's pixels within `tolerance`
    of it on every channel; fails when fewer than `minimum` pixels have it."""
    width, height = size
    boxes = []
    for colour in colours:
        pts = [(x, y) for y in range(height) for x in range(width)
               if all(abs(rows[y][x * bpp + k] - colour[k]) <= tolerance for k in range(3))]
        assert len(pts) >= minimum, ("too few pixels of", colour, len(pts))
        boxes.append((min(x for x, _ in pts), min(y for _, y in pts), max(x for x, _ in pts), max(y for _, y in pts), len(pts)))
    return boxes
