# The shadow scene with a cookie on its sun, for player_cookie_shadow_test.sh: a cookie keeps
# the sun out of every base pass, so it lights the floor only as an added light, through its
# cookie and its shadow mask. The cookie's numbers live here once, for the texture the player
# draws with and for the checks that work out the expected frame.
import math
import struct
import zlib

# Alpha of the cookie's texels by (column, row), row 0 the bottom row of the texture (the PNG's
# last): three open, one closed, so a cookie turned or mirrored either way shows.
ALPHA = {(0, 0): 255, (1, 0): 255, (0, 1): 255, (1, 1): 0}
# World units across the cookie, which repeats across the light's plane.
SIZE = 3.0
PATH = "Assets/Resources/Textures/SunCookie.png"


def png_bytes():
    """The 2 x 2 RGBA cookie (white, the alpha above), rows written top first."""
    raw = b""
    for row in (1, 0):
        raw += b"\0" + b"".join(bytes((255, 255, 255, ALPHA[(col, row)])) for col in (0, 1))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 6, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def apply(scene, root, deferred):
    open(root + "/Resources/Textures/SunCookie.png", "wb").write(png_bytes())
    open(root + "/Resources/Textures/SunCookie.png.json", "w").write('{ "filterMode": "nearest", "wrapMode": "repeat" }\n')
    for o in scene["gameObjects"]:
        for c in o["components"]:
            if c["class"] == "Light" and o["m_Name"] == "Sun":
                c["m_Cookie"] = PATH
                c["m_CookieSize"] = SIZE
            if c["class"] == "Camera" and deferred:
                c["m_RenderingPath"] = 2


def alpha_at(right, up, origin, p, margin):
    """The cookie's alpha (0..1) at floor point p, by the light's right and up axes through its
    position: u = 0.5 + x / size, v = 0.5 + y / size, repeated. None within margin (in texels)
    of a texel's edge, where the sampling position decides."""
    d = [p[i] - origin[i] for i in range(3)]
    u = 0.5 + sum(a * b for a, b in zip(right, d)) / SIZE
    v = 0.5 + sum(a * b for a, b in zip(up, d)) / SIZE
    tu, tv = (u - math.floor(u)) * 2, (v - math.floor(v)) * 2
    for t in (tu, tv):
        if min(t - math.floor(t), math.ceil(t) - t) < margin:
            return None
    return ALPHA[(int(tu) % 2, int(tv) % 2)] / 255.0
