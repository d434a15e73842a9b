"""The scene camera's follower cases (player_camera_follow_rig_test.sh, player_chase_rig_test.sh,
player_camera_followers_test.sh): the passes of the console word views in a run's log, and the
hero's shadow disc looked for on the last frame where the case's own projection of the logged
pose puts it. Shares nothing with the engine."""
import json
import math
import re

import pngframe
from floorscene import Floor

NUM = r"(-?[0-9.]+)"
VEC = r"\(%s, %s, %s\)" % (NUM, NUM, NUM)
QUAT = r"\(%s, %s, %s, %s\)" % (NUM, NUM, NUM, NUM)


def read_passes(log, own, watch):
    """The views passes of the log and the index of the one the last frame drew (None when the
    log names no last frame). Each pass holds the rig's place ("rig"), its target, the camera's
    rotation, field of view and offset ("q", "fov", "offset"), the keys of own set to None, and
    by name each view: shown or hidden, where it stands ("at") and its shadow (None without one).
    watch(line, pass) reads the follower's own lines; it answers whether it took the line."""
    passes, cur, last = [], None, None
    for line in open(log):
        if line.startswith("Scene views: the last frame"):
            last = len(passes)
            continue
        m = re.match(r"Scene views: (\d+) views, rig %s, target (.+?), ready" % VEC, line)
        if m:
            cur = dict({"rig": [float(m.group(i)) for i in (2, 3, 4)], "target": m.group(5), "views": {}}, **{k: None for k in own})
            passes.append(cur)
            continue
        if cur is None:
            continue
        m = re.match(r"Scene views: camera rotation %s, field of view %s, \S+, offset %s" % (QUAT, NUM, VEC), line)
        if m:
            cur["q"], cur["fov"] = [float(m.group(i)) for i in (1, 2, 3, 4)], float(m.group(5))
            cur["offset"] = [float(m.group(i)) for i in (6, 7, 8)]
            continue
        if watch(line, cur):
            continue
        m = re.match(r"Scene views: View (\S+) (.+) (shown|hidden) at %s turned" % VEC, line)
        if m:
            v = {"shown": m.group(3) == "shown", "at": [float(m.group(i)) for i in (4, 5, 6)]}
            s = re.search(r", shadow at %s size" % VEC, line)
            v["shadow"] = [float(s.group(i)) for i in (1, 2, 3)] if s else None
            cur["views"][m.group(2)] = v
    return passes, last


def check_hero_shadow(assets, png, end, failures):
    """The hero's shadow disc on the last frame (pass end), as the shadow case finds it: points
    at 0.9 of its radius in its colour, a point past it the ground as the floor cases derive it."""
    W, H = pngframe.screen()
    prefab = json.load(open(assets + "/Resources/Prefabs/BlobShadow.prefab.json"))
    shadow = next(c for c in prefab["components"] if c.get("script") == "Game.BlobShadow")
    size = next(c for c in prefab["components"] if c["class"] == "Transform")["m_LocalScale"][0]
    mesh = json.load(open(assets + "/Resources/Meshes/Disc.mesh"))
    radius = min(math.hypot(v[0], v[1]) for v in mesh["vertices"][1:]) * math.cos(math.pi / (len(mesh["vertices"]) - 1)) * size
    row = next(l.rstrip("\n").split("\t") for l in open(assets + "/Resources/Config/Floors.tsv") if l.startswith("floor_1\t"))
    preset = json.load(open(assets + "/Resources/Environments/%s.json" % row[13]))
    light = (preset["ShadowTint"], preset["ShadowIntensity"]) if preset.get("ShadowIntensity", -1) >= 0 else (shadow["Tint"], shadow["Intensity"])
    want = tuple(round(255 * light[0][k] * light[1]) for k in "rgb")
    floor = Floor(assets, W, H, pose=(end["rig"], end["q"], end["fov"]))
    _, _, bpp, rows = pngframe.read_rows(png, (W, H))
    pixel = lambda x, y: tuple(rows[int(y)][int(x) * bpp:int(x) * bpp + 3])
    near = lambda a, b: all(abs(p - q) <= 3 for p, q in zip(a, b))
    shown = {n: v for n, v in end["views"].items() if v["shown"]}
    me = shown.get(end["target"])
    if not me or not me["shadow"]:
        failures.append("the hero is not shown with a shadow on the last frame")
        return

    def clear(p, px, py):
        if not (4 <= px <= W - 4 and 0.28 * H <= py <= 0.76 * H):
            return False
        return not any(o != end["target"] and math.hypot(v["at"][0] - p[0], v["at"][2] - p[2]) < 1.4 for o, v in shown.items())
    x0, y0, z0 = me["shadow"]
    on, checked = 0, 0
    for a in (-90, -45, 0, 45, 90):
        d = (math.sin(math.radians(a)), -math.cos(math.radians(a)))
        p = (x0 + d[0] * 0.9 * radius, y0, z0 + d[1] * 0.9 * radius)
        px, py = floor.to_pixel(p)
        if not clear(p, px, py):
            continue
        checked += 1
        got = pixel(px, py)
        if near(got, want):
            on += 1
        else:
            failures.append("at (%.0f, %.0f), on the hero's shadow, the frame shows %s, the shadow is %s" % (px, py, got, want))
    p = (x0, 0.0, z0 - radius - 0.25)
    px, py = floor.to_pixel(p)
    ground, face = floor.expected(px, py)
    if clear(p, px, py) and ground is not None and face is not None:
        got = pixel(px, py)
        if not near(got, ground):
            failures.append("at (%.0f, %.0f), past the hero's shadow, the frame shows %s, the ground is %s" % (px, py, got, ground))
        else:
            print("past the shadow at (%.0f, %.0f): the ground %s" % (px, py, got))
    print("hero's shadow: %d of %d points in its colour %s" % (on, checked, want))
    if on < 3:
        failures.append("fewer than three points of the hero's shadow drawn where the raised pose puts them")
