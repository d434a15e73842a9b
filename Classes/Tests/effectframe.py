"""The end-to-end tests' check of one pooled effect drawn on a character: the frame of a run
from the sample data against the same frame of a run whose copy of the effect's prefab has
its particle renderers off (darken). The pixels that differ are the effect's: each must be
its colour added (a predicate per case) and lie inside the box the prefab's numbers give
about the character's logged place, projected through the logged camera pose. The last
views listing of the drawn run must show the effect playing on the character and following
it. Shares nothing with the engine."""
import json
import re
import sys

import pngframe
from floorscene import Floor

NUM = r"(-?[0-9.]+)"
VEC = r"\(%s, %s, %s\)" % (NUM, NUM, NUM)


def darken(path):
    """Turns off every particle renderer of the effect prefab at path (a copy of the assets)."""
    prefab = json.load(open(path))
    for child in prefab["children"]:
        for c in child["components"]:
            if c["class"] == "ParticleSystemRenderer":
                c["m_Enabled"] = 0
    json.dump(prefab, open(path, "w"), indent=1)


def views(log):
    """The lines of the log's last views listing."""
    lines, last = [], False
    for line in open(log):
        if re.match(r"Scene views: \d+ views, rig ", line):
            last = True
        if last and line.startswith("Scene views: "):
            lines.append(line.rstrip())
    return lines


# Colours added over the plain frame, as (change, drawn pixel) -> bool.
def yellow(d, p):
    """Brighter, blue gaining least (the frame's overlays over a few pixels even red and green out)."""
    return min(d) >= 0 and d[2] <= min(d[0], d[1]) and max(d[0], d[1]) > 0


def green_least(d, p):
    """Brighter, green gaining least but where another channel is full (magenta, violet)."""
    return min(d) >= 0 and all(d[1] <= d[k] or p[k] == 255 for k in (0, 2)) and max(d) > 0


def green_most(d, p):
    """Brighter, green gaining most or full."""
    return min(d) >= 0 and (p[1] == 255 or (d[1] >= d[0] and d[1] >= d[2]))


def check(assets, effect, kind, who, at, drawn, plain, colour, noun, role, colour_name, same_views=True, trail=0.0, level=False, least=40):
    """The failures of the effect (its prefab's name and kind number) on the character who
    at frame at. drawn and plain: (frame, log) of the two runs. same_views: the plain run's
    views listing must equal the drawn one's. trail: the character's speed, widening the
    box by its steps over a particle's life. level: the box stands at the child's height
    above the ground, right over the character. least: the fewest pixels the effect draws.
    noun, role and colour_name word the messages."""
    failures = []
    lit = views(drawn[1])
    if same_views:
        dark = views(plain[1])
        if lit != dark:
            failures.append("the runs with and without the %s drawn differ at frame %d: %s" % (noun, at, [l for l in lit if l not in dark][:3]))
    rig = q = fov = body = None
    found = []
    for line in lit:
        m = re.match(r"Scene views: \d+ views, rig %s" % VEC, line)
        if m:
            rig = [float(m.group(i)) for i in (1, 2, 3)]
        m = re.match(r"Scene views: camera rotation \(%s, %s, %s, %s\), field of view %s" % ((NUM,) * 5), line)
        if m:
            q, fov = [float(m.group(i)) for i in (1, 2, 3, 4)], float(m.group(5))
        m = re.match(r"Scene views: View \S+ %s shown at %s" % (re.escape(who), VEC), line)
        if m:
            body = [float(m.group(i)) for i in (1, 2, 3)]
        m = re.match(r"Scene views: effect %s \(kind %d\) as \S+ at %s(?: on (.+?))?( fading)?$" % (re.escape(effect), kind, VEC), line)
        if m:
            found.append(([float(m.group(i)) for i in (1, 2, 3)], m.group(4), m.group(5) is not None))
    if rig is None or q is None or body is None:
        sys.exit("no camera pose or view of %s logged at frame %d" % (who, at))
    if len(found) != 1 or found[0][1] != who or found[0][2]:
        failures.append("at frame %d the views list %s, one %s playing on %s expected" % (at, found, effect, who))
    elif max(abs(a - b) for a, b in zip(found[0][0], body)) > 0.05:
        failures.append("the %s is at %s, %s at %s: it does not follow the %s" % (noun, found[0][0], who, body, role))
    # The particles' reach from the prefab: born in a sphere about the child's offset, moving
    # out at their start speed for their lifetime, a quad's corner beyond.
    prefab = json.load(open(assets + "/Resources/Effects/Kinds/%s.prefab.json" % effect))
    child = prefab["children"][0]
    system = next(c for c in child["components"] if c["class"] == "ParticleSystem")
    offset = next(c for c in child["components"] if c["class"] == "Transform")["m_LocalPosition"]
    init = system["InitialModule"]
    life, speed, size = init["startLifetime"]["scalar"], init["startSpeed"]["scalar"], init["startSize"]["scalar"]
    reach = system["ShapeModule"]["radius"] + speed * life + size * 0.75 + trail * life
    W, H = pngframe.screen()
    floor = Floor(assets, W, H, pose=(rig, q, fov))
    c = [body[0], offset[1], body[2]] if level else [body[i] + offset[i] for i in range(3)]
    corners = [floor.to_pixel([c[0] + dx, c[1] + dy, c[2] + dz]) for dx in (-reach, reach) for dz in (-reach, reach) for dy in (-reach, reach)]
    x0, x1 = min(p[0] for p in corners) - 2, max(p[0] for p in corners) + 2
    y0, y1 = min(p[1] for p in corners) - 2, max(p[1] for p in corners) + 2
    _, _, bpp, shown = pngframe.read_rows(drawn[0], (W, H))
    _, _, bpp2, bare = pngframe.read_rows(plain[0], (W, H))
    changed, wrong, away = 0, [], []
    for y in range(H):
        for x in range(W):
            p, b = shown[y][x * bpp:x * bpp + 3], bare[y][x * bpp2:x * bpp2 + 3]
            if p == b:
                continue
            changed += 1
            d = [p[i] - b[i] for i in range(3)]
            if not colour(d, p):
                wrong.append(((x, y), d))
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                away.append((x, y))
    print("the %s's box (%.0f..%.0f, %.0f..%.0f) about %s: %d pixels drawn by it" % (noun, x0, x1, y0, y1, who, changed))
    if changed < least:
        failures.append("the %s drew %d pixels" % (noun, changed))
    if wrong:
        failures.append("%d changed pixels are not the %s's %s added: %s" % (len(wrong), noun, colour_name, wrong[:5]))
    if away:
        failures.append("%d changed pixels outside the %s's box about %s: %s" % (len(away), noun, who, away[:5]))
    return failures


def finish(failures):
    for f in failures[:20]:
        print(f)
    sys.exit(1 if failures else 0)
