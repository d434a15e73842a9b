# Hand-worked geometry for the shadow-scene checks (player_shadow_scene_test.sh,
# player_deferred_scene_test.sh, player_local_shadow_test.sh): what the camera sees where,
# and which rays the cube stops, from the scene file alone. Shares nothing with the engine.
import math


def find(scene, name, cls):
    for o in scene["gameObjects"]:
        if o["m_Name"] == name:
            for c in o["components"]:
                if c["class"] == cls:
                    return c


def rotate(q, v):
    x, y, z, w = q
    n = math.sqrt(x * x + y * y + z * z + w * w)
    x, y, z, w = x / n, y / n, z / n, w / n
    # v + 2w (q × v) + 2 q × (q × v)
    cx, cy, cz = y * v[2] - z * v[1], z * v[0] - x * v[2], x * v[1] - y * v[0]
    cx2, cy2, cz2 = y * cz - z * cy, z * cx - x * cz, x * cy - y * cx
    return (v[0] + 2 * (w * cx + cx2), v[1] + 2 * (w * cy + cy2), v[2] + 2 * (w * cz + cz2))


def dot(a, b):
    return sum(i * j for i, j in zip(a, b))


def camera(scene, width, height):
    """The scene camera's eye and a function from a world point to its pixel (x, y)."""
    cam_t, cam = find(scene, "Camera", "Transform"), find(scene, "Camera", "Camera")
    eye, q = cam_t["m_LocalPosition"], cam_t["m_LocalRotation"]
    right, up, fwd = rotate(q, (1, 0, 0)), rotate(q, (0, 1, 0)), rotate(q, (0, 0, 1))
    tan_half = math.tan(math.radians(cam["field of view"]) / 2)

    def to_pixel(p):
        d = [p[i] - eye[i] for i in range(3)]
        z = dot(d, fwd)
        x = dot(d, right) / (z * tan_half * width / height)
        y = dot(d, up) / (z * tan_half)
        return (x + 1) / 2 * width, (1 - y) / 2 * height

    return eye, to_pixel


def cube_hit_test(scene):
    """A test of whether the ray origin + t·direction, 0 <= t <= limit, meets the unit cube
    grown by margin (shrunk when negative)."""
    cube = find(scene, "Cube", "Transform")["m_LocalPosition"]
    lo, hi = [c - 0.5 for c in cube], [c + 0.5 for c in cube]

    def hits_cube(origin, direction, margin, limit=1e9):
        t0, t1 = 0.0, limit
        for i in range(3):
            a, b = lo[i] - margin, hi[i] + margin
            if abs(direction[i]) < 1e-12:
                if origin[i] < a or origin[i] > b:
                    return False
                continue
            u, v = (a - origin[i]) / direction[i], (b - origin[i]) / direction[i]
            t0, t1 = max(t0, min(u, v)), min(t1, max(u, v))
        return t0 <= t1

    return hits_cube


def linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def shadow_crop(scene, to_pixel, size):
    """The top-left pixel (x, y from the top) of a size x size crop centred where the camera
    sees the middle of the cube's shadow on the floor (y 0): the cube's centre carried along
    the sun's rays down to the floor."""
    cube = find(scene, "Cube", "Transform")["m_LocalPosition"]
    light_fwd = rotate(find(scene, "Sun", "Transform")["m_LocalRotation"], (0, 0, 1))
    t = -cube[1] / light_fwd[1]
    x, y = to_pixel([cube[i] + t * light_fwd[i] for i in range(3)])
    return int(round(x - size / 2)), int(round(y - size / 2))
