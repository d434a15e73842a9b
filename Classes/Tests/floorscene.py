"""Hand-worked optics of the first floor (Assets/Scenes/Floor1.scene.json) for
player_floor_draw_test.sh: the scene camera's rays, the ground box they meet and the
colour the lit shader's model (docs/rendering.md) gives each face under the floor's
one directional light and flat ambient, from the scene and material files alone.
The floor has no camera of its own: the game's scene camera films it, set at the
floor's start behind the hero at the first anchor by its prefab's authored pose
(Assets/Resources/Prefabs/SceneCamera.prefab.json), field of view 60. A test of the
floor alone puts that camera into its copy of the scene (add_start_camera). The cases
of things on the floor read the camera pose from the log's views lines (read_views) and
find their pixels in the last frame by its projection (Frame). Shares nothing with the
engine."""
import json
import math
import re

import pngframe
from shadowscene import dot, linear, rotate

# The numbers of the log's "views" lines.
NUM = r"(-?[0-9.]+)"
VEC = r"\(%s, %s, %s\)" % (NUM, NUM, NUM)
QUAT = r"\(%s, %s, %s, %s\)" % (NUM, NUM, NUM, NUM)


def find(objects, name, cls):
    """The component of class cls on the object called name, anywhere in the tree."""
    for o in objects:
        if o.get("m_Name") == name:
            for c in o.get("components", []):
                if c["class"] == cls:
                    return c
        found = find(o.get("children", []), name, cls)
        if found:
            return found
    return None


def find_object(items, name):
    """The object called name, anywhere in the tree of items."""
    for o in items:
        if o.get("m_Name") == name:
            return o
        found = find_object(o.get("children", []), name)
        if found:
            return found
    return None


def floats(match, first, last):
    return [float(match.group(i)) for i in range(first, last + 1)]


def read_views(log, watch, keys=()):
    """The passes of the console word views in a run's log, and the index of the one the
    last frame drew (None when the log names no last frame). Each pass holds the rig's place
    ("rig"), the camera's rotation and field of view ("q", "fov"), where each shown view
    stands ("views", by name), keys set to None, and what watch(line, pass) reads from its
    other lines."""
    passes, cur, last = [], None, None
    for line in open(log):
        if line.startswith("Scene views: the last frame"):
            last = len(passes)
            continue
        m = re.match(r"Scene views: \d+ views, rig %s" % VEC, line)
        if m:
            cur = dict({"rig": floats(m, 1, 3), "views": {}}, **{k: None for k in keys})
            passes.append(cur)
            continue
        if cur is None:
            continue
        m = re.match(r"Scene views: camera rotation %s, field of view %s" % (QUAT, NUM), line)
        if m:
            cur["q"], cur["fov"] = floats(m, 1, 4), float(m.group(5))
            continue
        m = re.match(r"Scene views: View (\S+) (.+) shown at %s" % VEC, line)
        if m:
            cur["views"][m.group(2)] = floats(m, 3, 5)
            continue
        watch(line, cur)
    return passes, last


def near(a, b):
    """Two stored colours within the frame's rounding."""
    return all(abs(p - q) <= 3 for p, q in zip(a, b))


class Frame:
    """A screenshot of the game's run beside the floor as the camera pose of a views pass
    films it (the pinhole projection of Floor.to_pixel)."""

    def __init__(self, assets, png, views_pass):
        width, height = pngframe.screen()
        p = views_pass
        self.floor = Floor(assets, width, height, pose=(p["rig"], p["q"], p["fov"]))
        _, _, self.bpp, self.rows = pngframe.read_rows(png, (width, height))

    def pixel(self, x, y):
        x, y = int(round(x)), int(round(y))
        return tuple(self.rows[y][x * self.bpp:x * self.bpp + 3])

    def at(self, point):
        """The pixel a point of the world lands on, and its stored colour there."""
        x, y = self.floor.to_pixel(point)
        return x, y, self.pixel(x, y)


def lit(albedo, normal, to_light, light, ambient):
    """The base pass's colour of an opaque lit face before fog."""
    ndotl = max(0.0, dot(normal, to_light))
    return tuple(a * (ambient + ndotl * light) for a in albedo[:3])


def stored(colour):
    return tuple(round(255 * min(1.0, max(0.0, c))) for c in colour)


# The scene camera's field of view at a floor's start.
START_FOV = 60.0


def start_camera(assets):
    """The scene camera's pose at the first floor's start: (eye, rotation, camera record)."""
    prefab = json.load(open(assets + "/Resources/Prefabs/SceneCamera.prefab.json"))
    cam_t = next(c for c in prefab["components"] if c["class"] == "Transform")
    cam = next(c for c in prefab["components"] if c["class"] == "Camera")
    scene = json.load(open(assets + "/Scenes/Floor1.scene.json"))
    anchor = find(scene["gameObjects"], "StartAnchor", "Transform")["m_LocalPosition"]
    eye = [a + o for a, o in zip(anchor, cam_t["m_LocalPosition"])]
    return eye, cam_t["m_LocalRotation"], cam


def add_start_camera(assets):
    """Puts the start camera into the copy of the floor's scene at assets, for a run of the
    floor alone (no game places one there). The backdrop goes: it is the game's scene
    camera that tints it and moves it."""
    eye, q, cam = start_camera(assets)
    path = assets + "/Scenes/Floor1.scene.json"
    scene = json.load(open(path))
    scene["gameObjects"] = [o for o in scene["gameObjects"] if not is_backdrop(o)]
    camera = dict(cam)
    camera["field of view"] = START_FOV
    scene["gameObjects"].insert(0, {"m_Name": "StartCamera", "tag": "MainCamera", "components": [
        {"class": "Transform", "m_LocalPosition": eye, "m_LocalRotation": q}, camera]})
    json.dump(scene, open(path, "w"), indent=1)


def is_backdrop(o):
    return any(c.get("script") == "Game.ParallaxBackground" for c in o.get("components", []))


def tint(background, index):
    """A backdrop layer's colour: white towards the clear colour brightened by its place,
    k = (index + 1) / 2 + 1, at 0.8."""
    k = (index + 1) * 0.5 + 1
    return tuple(0.2 + 0.8 * background[c] * k for c in "rgb")


class Floor:
    def __init__(self, assets, width, height, pose=None, backdrop_shift=None):
        """pose: (eye, rotation quaternion, vertical field of view) of the camera; the start
        camera's by default, for the floor alone (no backdrop). With a pose, the game's run:
        the backdrop stands behind the floor, its layers moved by their factors of
        backdrop_shift (the rig's (dx, dy) since it was bound); without that shift a ray
        meeting it is not worked out."""
        scene = json.load(open(assets + "/Scenes/Floor1.scene.json"))
        objects = scene["gameObjects"]
        eye, q, cam = start_camera(assets)
        fov = START_FOV
        if pose:
            eye, q, fov = pose
        self.eye = list(eye)
        self.right, self.up, self.fwd = rotate(q, (1, 0, 0)), rotate(q, (0, 1, 0)), rotate(q, (0, 0, 1))
        self.tan_half = math.tan(math.radians(fov) / 2)
        self.width, self.height = width, height
        bg = cam["m_BackGroundColor"]
        self.background = tuple(round(255 * bg[k]) for k in "rgb")
        sun_t, sun = find(objects, "FloorSun", "Transform"), find(objects, "FloorSun", "Light")
        self.to_light = tuple(-c for c in rotate(sun_t["m_LocalRotation"], (0, 0, 1)))
        self.light = sun["m_Color"]["r"] * sun["m_Intensity"]
        # Gamma colour space, flat ambient: the sky colour made linear.
        settings = scene["RenderSettings"]
        self.ambient = linear(settings["m_AmbientSkyColor"]["r"])
        # Fog by view depth, its colour as written (gamma colour space): linear (mode 1), or
        # e^(-density d) (2) and e^(-(density d)^2) (3). The game turns fog on as it loads a
        # floor, so the scene's own setting is the one its frames show.
        self.fog_mode = settings["m_FogMode"]
        assert self.fog_mode in (1, 2, 3)
        self.fog_colour = tuple(settings["m_FogColor"][k] for k in "rgb")
        self.fog_start, self.fog_end = settings["m_LinearFogStart"], settings["m_LinearFogEnd"]
        self.fog_density = settings.get("m_FogDensity", 0.01)
        ground = find(objects, "Ground", "Transform")
        centre, size = ground["m_LocalPosition"], ground["m_LocalScale"]
        self.lo = [c - s / 2 for c, s in zip(centre, size)]
        self.hi = [c + s / 2 for c, s in zip(centre, size)]
        material = find(objects, "Ground", "MeshRenderer")["m_Materials"][0]
        self.ground_albedo = json.load(open(assets + material[len("Assets"):]))["properties"]["_Color"]
        # The props standing on the floor: (lo, hi, albedo) of each lit cube, unturned.
        self.props = []
        def walk(items, origin, scale):
            for o in items:
                t = next((c for c in o.get("components", []) if c["class"] == "Transform"), {})
                at = [origin[i] + scale[i] * t.get("m_LocalPosition", [0, 0, 0])[i] for i in range(3)]
                size = [scale[i] * t.get("m_LocalScale", [1, 1, 1])[i] for i in range(3)]
                filt = next((c for c in o.get("components", []) if c["class"] == "MeshFilter"), None)
                rend = next((c for c in o.get("components", []) if c["class"] == "MeshRenderer"), None)
                if o.get("m_Name") != "Ground" and filt and rend and filt["m_Mesh"].endswith("/Cube.mesh"):
                    albedo = json.load(open(assets + rend["m_Materials"][0][len("Assets"):]))["properties"]["_Color"]
                    self.props.append(([a - z / 2 for a, z in zip(at, size)], [a + z / 2 for a, z in zip(at, size)], albedo))
                walk(o.get("children", []), at, size)
        # The backdrop: each layer's cubes, unlit, in the tint of the layer's place, at the
        # layer's (0, 0, z) plus its factors of the rig's movement.
        self.backdrop = []
        self.backdrop_known = backdrop_shift is not None
        shift = backdrop_shift or (0.0, 0.0)
        for o in (objects if pose else []):
            if not is_backdrop(o):
                continue
            base = next(c for c in o["components"] if c["class"] == "Transform").get("m_LocalPosition", [0, 0, 0])
            for index, layer in enumerate(o.get("children", [])):
                script = next((c for c in layer["components"] if c.get("script") == "Game.Hud.ParallaxLayer"), None)
                if not script:
                    continue
                t = next(c for c in layer["components"] if c["class"] == "Transform")
                at = [base[0] + shift[0] * script.get("factorX", 0), base[1] + shift[1] * script.get("factorY", 0),
                      base[2] + t.get("m_LocalPosition", [0, 0, 0])[2]]
                colour = stored(tint(bg, index))
                for face in layer.get("children", []):
                    ft = next(c for c in face["components"] if c["class"] == "Transform")
                    c = [at[i] + ft.get("m_LocalPosition", [0, 0, 0])[i] for i in range(3)]
                    z = ft.get("m_LocalScale", [1, 1, 1])
                    self.backdrop.append(([c[i] - z[i] / 2 for i in range(3)], [c[i] + z[i] / 2 for i in range(3)], colour, layer["m_Name"]))
        walk([o for o in objects if not is_backdrop(o)], [0, 0, 0], [1, 1, 1])

    def fog_factor(self, depth):
        if self.fog_mode == 2:
            return math.exp(-self.fog_density * depth)
        if self.fog_mode == 3:
            return math.exp(-(self.fog_density * depth) ** 2)
        return min(1.0, max(0.0, (self.fog_end - depth) / (self.fog_end - self.fog_start)))

    def colour_of(self, albedo, normal, depth):
        """The stored colour of a face of that albedo and normal at that view depth."""
        f = self.fog_factor(depth)
        return stored(tuple(g * (1 - f) + c * f for g, c in zip(self.fog_colour, lit(albedo, normal, self.to_light, self.light, self.ambient))))

    def fogged_family(self, albedo, normal, near, far):
        """The stored colours of the face between view depths near and far, every 0.05."""
        steps = max(1, int((far - near) / 0.05))
        return {self.colour_of(albedo, normal, near + (far - near) * i / steps) for i in range(steps + 1)}

    def to_pixel(self, p):
        d = [p[i] - self.eye[i] for i in range(3)]
        z = dot(d, self.fwd)
        x = dot(d, self.right) / (z * self.tan_half * self.width / self.height)
        y = dot(d, self.up) / (z * self.tan_half)
        return (x + 1) / 2 * self.width, (1 - y) / 2 * self.height

    def ray(self, px, py):
        """The view ray through the centre of pixel (px, py)."""
        x = ((px + 0.5) / self.width * 2 - 1) * self.tan_half * self.width / self.height
        y = (1 - (py + 0.5) / self.height * 2) * self.tan_half
        return tuple(self.fwd[i] + x * self.right[i] + y * self.up[i] for i in range(3))

    def ground_face(self, direction, margin):
        """The outward normal of the ground box's face the eye's ray enters first and the
        ray's length there, the box grown by margin (shrunk when negative); None when the
        ray misses it."""
        return self.box_face(self.lo, self.hi, direction, margin)

    def box_face(self, lo, hi, direction, margin):
        """As ground_face, for the box from lo to hi."""
        t0, t1, normal = 0.0, 1e9, None
        for i in range(3):
            a, b = lo[i] - margin, hi[i] + margin
            if abs(direction[i]) < 1e-12:
                if self.eye[i] < a or self.eye[i] > b:
                    return None
                continue
            u, v = (a - self.eye[i]) / direction[i], (b - self.eye[i]) / direction[i]
            near, sign = (u, -1) if u < v else (v, 1)
            if near > t0:
                t0, normal = near, tuple(sign if k == i else 0 for k in range(3))
            t1 = min(t1, max(u, v))
        return (normal, t0) if t0 <= t1 and normal else None

    def expected(self, px, py, margin=0.04):
        """The colour pixel (px, py) must have in the floor's own frame (no one on it) and
        the ground face it shows (None for the background), or None where the pixel lies
        within a pixel or two of the ground's outline."""
        d = self.ray(px, py)
        # A prop in front of the ground shows itself; near its outline nothing is certain.
        ground_t = self.ground_face(d, 0.0)
        for lo, hi, albedo in self.props:
            outer, inner = self.box_face(lo, hi, d, margin), self.box_face(lo, hi, d, -margin)
            if outer is None or (ground_t and outer[1] > ground_t[1] + margin):
                continue
            if inner is None or outer[0] != inner[0]:
                return None, None
            return self.colour_of(albedo, inner[0], self.box_face(lo, hi, d, 0.0)[1]), inner[0]
        outer, inner = self.ground_face(d, margin), self.ground_face(d, -margin)
        if outer is None and inner is None:
            return self.behind(d, margin)
        if outer is None or inner is None or outer[0] != inner[0]:
            return None, None
        # The ray is fwd + x·right + y·up, so its length along it is the view depth.
        exact = self.ground_face(d, 0.0)
        normal, t = inner[0], exact[1] if exact else inner[1]
        return self.colour_of(self.ground_albedo, normal, t), normal

    def behind(self, d, margin=0.04):
        """What a ray past the ground and the props shows: the nearest backdrop cube's tint
        (None near its outline or when the backdrop's shift is not known), or the clear colour."""
        best = None
        for lo, hi, colour, name in self.backdrop:
            outer = self.box_face(lo, hi, d, margin)
            if outer is None:
                continue
            if best is None or outer[1] < best[0]:
                inner = self.box_face(lo, hi, d, -margin)
                best = (outer[1], colour if inner is not None and inner[0] == outer[0] else None)
        if best is None:
            return self.background, None
        if not self.backdrop_known:
            return None, None
        return best[1], None
