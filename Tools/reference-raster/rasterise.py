#!/usr/bin/env python3
"""A reference rasteriser for the sample scenes, independent of the engine.

It reads the same descriptions the data builder reads (a scene's JSON under
Assets/Scenes, meshes, materials and PNG textures under Assets/Resources) and
draws the first camera's view with the shading model of docs/rendering.md:

    base   = albedo x (ambient(N) + max(0, N.L) x light colour)
    added  = albedo x max(0, N.L_p) x attenuation(d^2 / r^2) x point light colour
    colour = mix(fog colour, base, f) + added x f        (f the linear fog factor)

with the main directional light, each point light drawn by its own additive
pass, the ambient of the scene's render settings (the constant 0.2 without
them) as the spherical harmonics the engine builds and evaluates, linear fog
by view depth, gamma colour space (light colours unconverted), perspective-
correct interpolation, pixel centres, a depth test, back faces culled (front
faces wind clockwise as the camera sees them) and nearest or bilinear
sampling as each texture's settings say. Each pass is clamped to [0, 1] as an
8-bit target stores it before the next one adds to it.

After the opaque objects each projector (material "Projector/Multiply") multiplies
the stored 8-bit colour of every visible surface point P by

    texture(uv) x colour   where, with p = P in the projector's unscaled frame,
                           uv = (0.5 + 0.5 p.x / (size x aspect), 0.5 + 0.5 p.y / size)
                                orthographic, or 0.5 + 0.5 (p.x cot(fov/2) / aspect, p.y cot(fov/2)) / p.z,
                           p.z > 0, uv within [0, 1] and (p.z - near) / (far - near) within [0, 1]
    1                      elsewhere (no falloff, no fog).

    rasterise.py --assets Assets --scene Scenes/Sample.scene.json \
                 --size 1136x640 --out reference.png [--compare frame.png]

With --compare it prints how far the frame is from the reference and exits 1
when a channel is more than --tolerance/255 apart on more than --fraction of
the pixels. --probe X,Y prints the reference colour at a pixel (row 0 at the top);
--expect X,Y=R,G,B checks the compared frame's pixel against values worked out by
hand (within 1/255) and fails otherwise.
"""
import argparse
import json
import math
import struct
import sys
import zlib

import numpy as np

AMBIENT = np.array([0.2, 0.2, 0.2])


# ---------------------------------------------------------------- lighting (docs/rendering.md)

def gamma_to_linear(x):
    if x <= 0.04045:
        return x / 12.92
    if x < 1:
        return ((x + 0.055) / 1.055) ** 2.4
    return 1.0 if x == 1 else x ** 2.2


def sh_directional(d, colour):
    """27 coefficients (red, green, blue nine each) of a directional light from d."""
    x, y, z = d
    basis = np.array([0.2820948 * 0.28209478, 0.48860252 * 0.32573497 * y, 0.48860252 * 0.32573497 * z,
                      0.48860252 * 0.32573497 * x, 1.0925485 * 0.2731371 * x * y, 1.0925485 * 0.2731371 * y * z,
                      0.9461747 * 0.07884789 * (z * z - 1.0 / 3.0), 1.0925485 * 0.2731371 * x * z,
                      0.54627424 * 0.13656855 * (x * x - y * y)])
    return np.concatenate([basis * c * 2.956793 for c in colour[:3]])


def ambient_sh(settings):
    """The rendering ambient probe of the render settings: trilight or flat colour, linear colours."""
    sh = np.zeros(27)
    if settings is None:
        sh[[0, 9, 18]] = AMBIENT
        return sh
    colour = lambda key, default: np.array([gamma_to_linear(settings.get(key, default)[k]) for k in "rgb"])
    sky = colour("m_AmbientSkyColor", {"r": 0.212, "g": 0.227, "b": 0.259})
    equator = colour("m_AmbientEquatorColor", {"r": 0.114, "g": 0.125, "b": 0.133})
    ground = colour("m_AmbientGroundColor", {"r": 0.047, "g": 0.043, "b": 0.035})
    if settings.get("m_AmbientMode", 0) in (0, 3):   # no skybox material here: flat sky colour
        equator = ground = sky
    sh[[0, 9, 18]] += equator
    sh += sh_directional((0, 1, 0), sky - equator)
    sh += sh_directional((0, -1, 0), ground - equator)
    return sh


def eval_sh(sh, n):
    """Per-row normals n (unit): sum of C_i times 1, y, z, x, xy, yz, 3z^2 - 1, xz, x^2 - y^2."""
    x, y, z = n[:, 0], n[:, 1], n[:, 2]
    basis = np.stack([np.ones_like(x), y, z, x, x * y, y * z, 3 * z * z - 1, x * z, x * x - y * y], axis=1)
    return np.stack([basis @ sh[9 * c:9 * c + 9] for c in range(3)], axis=1)


def attenuation(q):
    """1 / (25 q + 1), faded linearly to 0 from q = 0.64 to 1 (q = d^2 / r^2)."""
    a = 1.0 / (25.0 * q + 1.0)
    fade = a * ((q - 0.64000005) / -0.35999995 + 1.0)
    return np.where(q < 0.64000005, a, np.where(q <= 1.0, fade, 0.0))


def fog_factor(settings, depth):
    if not settings or not settings.get("m_Fog", False):
        return np.ones_like(depth)
    if settings.get("m_FogMode", 3) != 1:
        raise ValueError("only linear fog is drawn here")
    start, end = settings.get("m_LinearFogStart", 0.0), settings.get("m_LinearFogEnd", 300.0)
    end = max(end, start + 0.01)   # the settings' consistency check
    return np.clip((end - depth) / (end - start), 0.0, 1.0)


# ---------------------------------------------------------------- PNG

def read_png(path):
    """RGBA uint8 array, row 0 at the top of the image."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG file")
    pos, idat, palette, trns = 8, b"", None, None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = np.frombuffer(body, np.uint8).reshape(-1, 3)
        elif kind == b"tRNS":
            trns = body
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    if depth != 8 or interlace != 0 or ctype not in (0, 2, 3, 4, 6):
        raise ValueError(path + ": only 8-bit, non-interlaced PNG files are read here")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    raw = zlib.decompress(idat)
    stride = width * channels
    out = np.zeros((height, stride), np.int32)
    prev = np.zeros(stride, np.int32)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = np.frombuffer(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)], np.uint8).astype(np.int32)
        cur = np.zeros(stride, np.int32)
        for i in range(stride):
            a = cur[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 0:
                v = line[i]
            elif f == 1:
                v = line[i] + a
            elif f == 2:
                v = line[i] + b
            elif f == 3:
                v = line[i] + (a + b) // 2
            else:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                v = line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)
            cur[i] = v & 255
        out[y] = cur
        prev = cur
    px = out.reshape(height, width, channels).astype(np.uint8)
    if ctype == 3:
        rgb = palette[px[:, :, 0]]
        alpha = np.full((height, width, 1), 255, np.uint8)
        if trns is not None:
            t = np.full(256, 255, np.uint8)
            t[:len(trns)] = np.frombuffer(trns, np.uint8)
            alpha = t[px[:, :, 0]][:, :, None]
        return np.concatenate([rgb, alpha], axis=2)
    if channels == 1:
        return np.concatenate([px, px, px, np.full_like(px, 255)], axis=2)
    if channels == 2:
        return np.concatenate([px[:, :, :1]] * 3 + [px[:, :, 1:]], axis=2)
    if channels == 3:
        return np.concatenate([px, np.full((height, width, 1), 255, np.uint8)], axis=2)
    return px


def write_png(path, rgba):
    height, width, _ = rgba.shape
    raw = b"".join(b"\0" + rgba[y].tobytes() for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


# ---------------------------------------------------------------- maths

def quaternion_matrix(q):
    x, y, z, w = q
    return np.array([
        [1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
        [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
        [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]])


def trs(position, rotation, scale):
    m = np.eye(4)
    m[:3, :3] = quaternion_matrix(rotation) * np.array(scale)[None, :]
    m[:3, 3] = position
    return m


def perspective(fov_degrees, aspect, near, far):
    f = 1.0 / math.tan(math.radians(fov_degrees) / 2)
    return np.array([
        [f / aspect, 0, 0, 0],
        [0, f, 0, 0],
        [0, 0, (far + near) / (near - far), 2 * far * near / (near - far)],
        [0, 0, -1, 0]])


# ---------------------------------------------------------------- scene

class Scene:
    def __init__(self, assets, scene_path):
        self.assets = assets
        self.textures, self.materials, self.meshes = {}, {}, {}
        self.camera = self.light = None
        self.renderers, self.point_lights, self.projectors = [], [], []
        doc = json.load(open(assets + "/" + scene_path))
        self.settings = doc.get("RenderSettings")
        for go in doc["gameObjects"]:
            self.visit(go, np.eye(4), np.eye(3))

    def visit(self, go, parent, parent_rotation):
        if go.get("m_IsActive", True) is False:
            return
        comps = go.get("components", [])
        t = next((c for c in comps if c["class"] == "Transform"), {})
        position = t.get("m_LocalPosition", [0, 0, 0])
        rotation = t.get("m_LocalRotation", [0, 0, 0, 1])
        scale = t.get("m_LocalScale", [1, 1, 1])
        world = parent @ trs(position, rotation, scale)
        world_rotation = parent_rotation @ quaternion_matrix(rotation)
        for c in comps:
            if c["class"] == "Camera" and self.camera is None:
                self.camera = (world, world_rotation, c)
            elif c["class"] == "Light" and c.get("m_Type", 2) == 1 and self.light is None:
                colour = c.get("m_Color", {"r": 1, "g": 1, "b": 1})
                intensity = c.get("m_Intensity", 1)
                # Towards the light: against its forward (+Z) axis.
                self.light = (-(world_rotation @ np.array([0, 0, 1.0])),
                              np.array([colour["r"], colour["g"], colour["b"]]) * intensity)
            elif c["class"] == "Light" and c.get("m_Type", 2) == 2:
                colour = c.get("m_Color", {"r": 1, "g": 1, "b": 1})
                if c.get("m_RenderMode", 0) != 1:
                    raise ValueError("point lights are drawn here as important (per-pixel) lights only")
                self.point_lights.append((world[:3, 3].copy(), np.array([colour["r"], colour["g"], colour["b"]]) * c.get("m_Intensity", 1),
                                          float(c.get("m_Range", 10))))
            elif c["class"] == "Projector" and c.get("m_Enabled", 1) and c.get("m_Material"):
                if c.get("m_IgnoreLayers", 0):
                    raise ValueError("projectors ignoring layers are not drawn here")
                self.projectors.append((world_rotation.copy(), world[:3, 3].copy(), c, self.load_projector_material(c["m_Material"])))
        mesh = next((c.get("m_Mesh") for c in comps if c["class"] == "MeshFilter"), None)
        renderer = next((c for c in comps if c["class"] == "MeshRenderer"), None)
        if mesh and renderer and renderer.get("m_Enabled", 1):
            for i, material in enumerate(renderer.get("m_Materials", [])):
                self.renderers.append((world, self.load_mesh(mesh), i, self.load_material(material)))
        for child in go.get("children", []):
            self.visit(child, world, world_rotation)

    def path(self, asset_path):
        if not asset_path.startswith("Assets/"):
            raise ValueError("not an asset path: " + asset_path)
        return self.assets + "/" + asset_path[len("Assets/"):]

    def load_mesh(self, asset_path):
        if asset_path not in self.meshes:
            d = json.load(open(self.path(asset_path)))
            subs = d.get("submeshes") or [d["triangles"]]
            self.meshes[asset_path] = (np.array(d["vertices"], float), np.array(d.get("normals", [[0, 0, 1]] * len(d["vertices"])), float),
                                       np.array(d.get("uv", [[0, 0]] * len(d["vertices"])), float), [np.array(s, int).reshape(-1, 3) for s in subs])
        return self.meshes[asset_path]

    def load_texture(self, asset_path):
        if asset_path not in self.textures:
            file = self.path(asset_path)
            settings = {"filterMode": "bilinear", "wrapMode": "repeat"}
            try:
                settings.update(json.load(open(file + ".json")))
            except FileNotFoundError:
                pass
            # Bottom row first, as texture coordinate v = 0 is the image's last row.
            texels = read_png(file)[::-1].astype(float) / 255.0
            self.textures[asset_path] = (texels, settings)
        return self.textures[asset_path]

    def load_material(self, asset_path):
        if asset_path not in self.materials:
            d = json.load(open(self.path(asset_path)))
            if d["shader"] != "Orvan/Lit":
                raise ValueError(asset_path + ": only the lit shader is drawn here")
            props = d.get("properties", {})
            colour = np.array(props.get("_Color", [1, 1, 1, 1]), float)
            tex = props.get("_MainTex")
            scale, offset = np.array([1.0, 1.0]), np.array([0.0, 0.0])
            if isinstance(tex, dict):
                scale = np.array(tex.get("scale", [1, 1]), float)
                offset = np.array(tex.get("offset", [0, 0]), float)
                tex = tex.get("texture")
            self.materials[asset_path] = (colour, self.load_texture(tex) if tex else None, scale, offset)
        return self.materials[asset_path]


    def load_projector_material(self, asset_path):
        d = json.load(open(self.path(asset_path)))
        if d["shader"] != "Projector/Multiply":
            raise ValueError(asset_path + ": only the multiplying projector shader is drawn here")
        props = d.get("properties", {})
        tex = props.get("_ShadowTex")
        if isinstance(tex, dict):
            tex = tex.get("texture")
        return np.array(props.get("_Color", [1, 1, 1, 1]), float), self.load_texture(tex) if tex else None


def projector_factor(projector, points):
    """Per-row multiplier (RGBA) a projector gives surface points (world positions)."""
    rotation, position, c, (pcolour, texture) = projector
    # Into the projector's frame: its transform without scale, inverted.
    p = (points - position[None, :]) @ rotation
    near = max(float(c.get("m_NearClipPlane", 0.1)), 0.01)
    far = max(float(c.get("m_FarClipPlane", 100.0)), near + 0.01)
    aspect = float(c.get("m_AspectRatio", 1.0))
    if c.get("m_Orthographic", False):
        size = float(c.get("m_OrthographicSize", 10.0))
        w = np.ones(len(p))
        u, v = 0.5 + 0.5 * p[:, 0] / (size * aspect), 0.5 + 0.5 * p[:, 1] / size
    else:
        cot = 1.0 / math.tan(math.radians(float(c.get("m_FieldOfView", 60.0))) / 2)
        w = p[:, 2]
        safe = np.where(w > 0, w, 1.0)
        u, v = 0.5 + 0.5 * p[:, 0] * cot / aspect / safe, 0.5 + 0.5 * p[:, 1] * cot / safe
    t = (p[:, 2] - near) / (far - near)
    inside = (w > 0) & (u >= 0) & (u <= 1) & (v >= 0) & (v <= 1) & (t >= 0) & (t <= 1)
    texel = sample(texture, u, v) if texture else np.ones((len(p), 4))
    return np.where(inside[:, None], texel * pcolour, 1.0)


def sample(texture, u, v):
    texels, settings = texture
    h, w, _ = texels.shape

    def wrap(i, n):
        return np.clip(i, 0, n - 1) if settings["wrapMode"] == "clamp" else np.mod(i, n)
    if settings["filterMode"] == "nearest":
        return texels[wrap(np.floor(v * h).astype(int), h), wrap(np.floor(u * w).astype(int), w)]
    x, y = u * w - 0.5, v * h - 0.5
    x0, y0 = np.floor(x).astype(int), np.floor(y).astype(int)
    fx, fy = (x - x0)[:, None], (y - y0)[:, None]
    t = lambda yy, xx: texels[wrap(yy, h), wrap(xx, w)]
    return (t(y0, x0) * (1 - fx) * (1 - fy) + t(y0, x0 + 1) * fx * (1 - fy) + t(y0 + 1, x0) * (1 - fx) * fy +
            t(y0 + 1, x0 + 1) * fx * fy)


def render(scene, width, height):
    cam_world, cam_rotation, cam = scene.camera
    clear = cam.get("m_BackGroundColor", {"r": 0.19, "g": 0.3, "b": 0.47, "a": 0})
    colour = np.empty((height, width, 4))
    colour[:, :] = [clear["r"], clear["g"], clear["b"], clear["a"]]
    depth = np.full((height, width), np.inf)
    surface = np.full((height, width, 3), np.nan)   # world position of each pixel's visible point
    # World to camera without scale, then the camera's forward (+Z) becomes -Z.
    cam_pose = np.eye(4)
    cam_pose[:3, :3] = cam_rotation
    cam_pose[:3, 3] = cam_world[:3, 3]
    view = np.diag([1.0, 1.0, -1.0, 1.0]) @ np.linalg.inv(cam_pose)
    proj = perspective(cam.get("field of view", 60), width / height, cam.get("near clip plane", 0.3), cam.get("far clip plane", 1000))
    to_light, light_colour = scene.light if scene.light else (np.array([0, 0, 1.0]), np.zeros(3))
    sh = ambient_sh(scene.settings)
    fog_colour = np.array([scene.settings.get("m_FogColor", {}).get(k, 0.5) for k in "rgb"]) if scene.settings else np.zeros(3)
    ys, xs = np.mgrid[0:height, 0:width]
    # Pixel centres in window coordinates (y up, as GL counts rows).
    px, py = xs + 0.5, (height - 1 - ys) + 0.5
    for world, (vertices, normals, uvs, submeshes), sub, (mcolour, texture, st_scale, st_offset) in scene.renderers:
        if sub >= len(submeshes):
            continue
        world_positions = (world @ np.c_[vertices, np.ones(len(vertices))].T).T[:, :3]
        view_depth = -(view @ world @ np.c_[vertices, np.ones(len(vertices))].T).T[:, 2]
        clip = (proj @ view @ world @ np.c_[vertices, np.ones(len(vertices))].T).T
        normal_matrix = np.linalg.inv(world[:3, :3]).T
        world_normals = (normal_matrix @ normals.T).T
        for tri in submeshes[sub]:
            c = clip[tri]
            if np.any(c[:, 3] <= 0):
                continue   # the sample scenes keep everything in front of the camera
            ndc = c[:, :3] / c[:, 3:4]
            sx, sy = (ndc[:, 0] + 1) * 0.5 * width, (ndc[:, 1] + 1) * 0.5 * height
            zw = (ndc[:, 2] + 1) * 0.5
            area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0])
            # Cull Back: front faces wind clockwise on the screen (window y up), so a
            # positive (counter-clockwise) area is a back face.
            if area >= 0:
                continue
            x0, x1 = max(int(math.floor(sx.min())), 0), min(int(math.ceil(sx.max())), width)
            y0, y1 = max(int(math.floor(sy.min())), 0), min(int(math.ceil(sy.max())), height)
            if x0 >= x1 or y0 >= y1:
                continue
            # Window rows y0..y1 are image rows height-1-y.
            rows = slice(height - y1, height - y0)
            bx, by = px[rows, x0:x1], py[rows, x0:x1]
            w0 = ((sx[1] - bx) * (sy[2] - by) - (sx[2] - bx) * (sy[1] - by)) / area
            w1 = ((sx[2] - bx) * (sy[0] - by) - (sx[0] - bx) * (sy[2] - by)) / area
            w2 = 1 - w0 - w1
            inside = (w0 >= 0) & (w1 >= 0) & (w2 >= 0)
            if not inside.any():
                continue
            z = w0 * zw[0] + w1 * zw[1] + w2 * zw[2]
            region = depth[rows, x0:x1]
            visible = inside & (z < region)
            if not visible.any():
                continue
            # Perspective-correct weights for the interpolated values.
            inv_w = 1.0 / c[:, 3]
            pw = np.stack([w0[visible] * inv_w[0], w1[visible] * inv_w[1], w2[visible] * inv_w[2]], axis=1)
            pw /= pw.sum(axis=1, keepdims=True)
            uv = pw @ uvs[tri]
            n = pw @ world_normals[tri]
            n /= np.linalg.norm(n, axis=1, keepdims=True)
            uv = uv * st_scale + st_offset
            albedo = sample(texture, uv[:, 0], uv[:, 1]) if texture else np.ones((len(uv), 4))
            albedo = albedo * mcolour
            ndotl = np.maximum(0.0, n @ to_light)[:, None]
            f = fog_factor(scene.settings, pw @ view_depth[tri])[:, None]
            base = albedo[:, :3] * (eval_sh(sh, n) + ndotl * light_colour)
            rgb = np.clip(fog_colour * (1 - f) + base * f, 0.0, 1.0)
            p = pw @ world_positions[tri]
            for position, colour_p, reach in scene.point_lights:
                d = position[None, :] - p
                q = (d * d).sum(axis=1) / (reach * reach)
                l = d / np.linalg.norm(d, axis=1, keepdims=True)
                ndotl_p = np.maximum(0.0, (n * l).sum(axis=1))[:, None]
                added = albedo[:, :3] * ndotl_p * attenuation(q)[:, None] * colour_p * f
                rgb = np.clip(rgb + added, 0.0, 1.0)
            out = colour[rows, x0:x1]
            out[visible] = np.c_[rgb, albedo[:, 3]]
            region[visible] = z[visible]
            surface[rows, x0:x1][visible] = p
    # Projectors: Blend DstColor Zero over the 8-bit target, colour channels only.
    drawn = ~np.isnan(surface[:, :, 0])
    for projector in scene.projectors:
        stored = np.clip(np.rint(colour[drawn][:, :3] * 255), 0, 255) / 255.0
        colour[drawn, :3] = stored * projector_factor(projector, surface[drawn])[:, :3]
    return np.clip(np.rint(colour * 255), 0, 255).astype(np.uint8)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--assets", required=True)
    ap.add_argument("--scene", required=True)
    ap.add_argument("--size", default="1136x640")
    ap.add_argument("--out")
    ap.add_argument("--compare")
    ap.add_argument("--tolerance", type=int, default=3)
    ap.add_argument("--fraction", type=float, default=0.005)
    ap.add_argument("--probe", action="append", default=[])
    ap.add_argument("--expect", action="append", default=[])
    args = ap.parse_args()
    width, height = (int(v) for v in args.size.split("x"))
    image = render(Scene(args.assets, args.scene), width, height)
    if args.out:
        write_png(args.out, image)
    for p in args.probe:
        x, y = (int(v) for v in p.split(","))
        print("reference (%d, %d): %s" % (x, y, list(image[y, x, :3])))
    if args.compare:
        frame = read_png(args.compare)
        if frame.shape[:2] != image.shape[:2]:
            print("frame is %dx%d, reference %dx%d" % (frame.shape[1], frame.shape[0], width, height))
            return 1
        diff = np.abs(frame[:, :, :3].astype(int) - image[:, :, :3].astype(int)).max(axis=2)
        beyond = int((diff > args.tolerance).sum())
        print("pixels beyond %d/255: %d of %d (%.3f %%), worst difference %d" %
              (args.tolerance, beyond, width * height, 100.0 * beyond / (width * height), int(diff.max())))
        failed = beyond > args.fraction * width * height
        for e in args.expect:
            where, want = e.split("=")
            x, y = (int(v) for v in where.split(","))
            want = [int(v) for v in want.split(",")]
            got = [int(v) for v in frame[y, x, :3]]
            if any(abs(g - w) > 1 for g, w in zip(got, want)):
                print("pixel (%d, %d) is %s, expected %s (reference %s)" % (x, y, got, want, list(image[y, x, :3])))
                failed = True
        if failed:
            return 1
    elif args.expect:
        print("--expect needs --compare")
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
