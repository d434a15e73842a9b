# Window 34's event page and its end label from the prefab, for the cases that crop the label.
import json

from prefabanchors import anchors, child, inside


def ends_boxes(assets):
    """The panel's node, page 1's rectangle, the end label's node and its rectangle."""
    panel = child(json.load(open(assets + "/Resources/Menus/Window34.prefab.json")), "Panel")
    page = inside(anchors(panel), anchors(child(panel, "Page1")))
    ends = child(child(panel, "Page1"), "Ends")
    return panel, page, ends, inside(page, anchors(ends))


def pixels(r, W, H):
    """A rectangle's pixel box (x0, y0, x1, y1), rows from the top."""
    return int(r[0][0] * W), int((1 - r[1][1]) * H), int(r[1][0] * W), int((1 - r[0][1]) * H)


def crop_twice(rows, bpp, box, path):
    """The pixel box written twice as large each way, for the reader."""
    x0, y0, x1, y1 = box
    with open(path, "wb") as out:
        out.write(b"P6 %d %d 255\n" % (2 * (x1 - x0), 2 * (y1 - y0)))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3] * 2) * 2)
