#!/bin/sh
# The first floor drawn, through the data builder and the real player.
# First: the floor scene on its own (its fixed camera, its light, the ground, its west pillar), its
# first frame against colours worked out by hand in floorscene.py from the scene
# and material files (a ray per sampled pixel, the lit shader's model), then a
# small golden crop of the ground's far left corner (the near ones are off the tall frame's sides).
# Then the sample game as `./orvan run` plays it: the game boots, enters floor 1
# and fights; its last frame shows the ground, the hero and the living enemies,
# each found by the colour its authored look's top face must have. The scene camera
# follows the hero: its logged rig keeps to the hero plus its target offset at two
# moments, and the hero's logged place, projected through the camera's logged pose
# at the last frame, shows the hero's torso in a colour the lit model gives its
# albedo at that depth, a point beside it the ground; everyone shown stands between the
# HUD's top rows and its ability bar (the prefab's anchors), and the view at the hero is
# wider than the ground.
#   player_floor_draw_test.sh PLAYER WORKDIR DATABUILD ASSETS GOLDEN
# With ORVAN_WRITE_GOLDEN=1 a missing golden is written from the checked frame.
set -u
player=$1 work=$2 databuild=$3 assets=$4 golden=$5
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
here=$(dirname "$0")
. "$here/screen_size.sh"
. "$here/scene_bundle.sh"
. "$here/sample_bundle.sh"
rm -rf "$work" && mkdir -p "$work/first/home" "$work/game/home" || exit 2
cp -r "$assets" "$work/first/assets" || exit 2
"$python" - "$here" "$work/first/assets" <<'PY' || exit 2
import json, sys
sys.path.insert(0, sys.argv[1])
from floorscene import add_start_camera
path = sys.argv[2] + "/ProjectSettings/GlobalGameManagers.json"
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/Floor1.scene"]
json.dump(managers, open(path, "w"), indent=1)
add_start_camera(sys.argv[2])
PY
draw_scene_run first
# The ground's one draw: no light but the floor's own, no shadows.
grep -qF "orvan-player: last frame drew 2 draw calls," "$work/first/out" || { echo "expected 2 draw calls for the floor alone (the ground and the west pillar)"; exit 1; }

"$python" - "$here" "$assets" "$work/first/frame.png" "$golden" "${ORVAN_WRITE_GOLDEN:-0}" <<'PY' || exit 1
import os, struct, sys, zlib
sys.path.insert(0, sys.argv[1])
import pngframe
from floorscene import Floor
W, H = pngframe.screen()
floor = Floor(sys.argv[2], W, H)
w, h, bpp, rows = pngframe.read_rows(sys.argv[3], (W, H))
pixel = lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])
near, far = floor.to_pixel((0, 0, -5)), floor.to_pixel((0, 0, 11))
front = tuple(int(c) for c in floor.to_pixel((0, (floor.lo[1] + floor.hi[1]) / 2, floor.lo[2])))
print("hand-derived: background %s; the ground's top %s near and %s far, its front %s (pixels %s, %s, %s)" % (
    floor.background, floor.expected(*near)[0], floor.expected(*far)[0], floor.expected(*front)[0],
    tuple(int(c) for c in near), tuple(int(c) for c in far), front))
failures, counts = [], {}
for y in range(2, H - 2, 4):
    for x in range(2, W - 2, 4):
        want, face = floor.expected(x, y)
        if want is None:
            continue
        kind = "background" if face is None else "top" if face == (0, 1, 0) else "front"
        counts[kind] = counts.get(kind, 0) + 1
        got = pixel(x, y)
        if any(abs(a - b) > 2 for a, b in zip(got, want)):
            failures.append("%s at (%d, %d): %s, expected %s" % (kind, x, y, got, want))
print("checked pixels: %s" % counts)
if counts.get("background", 0) < 5000 or counts.get("top", 0) < 5000 or counts.get("front", 0) < 100:
    failures.append("too few pixels of a kind checked")
# The golden: the ground's far left corner, within 2 a channel but for at most 2 % of
# its texels (the outline, which rasterisers may place a texel apart).
cx, cy = (int(c) for c in floor.to_pixel((floor.lo[0], floor.hi[1], floor.hi[2])))
if not (32 <= cx <= W - 32 and 24 <= cy <= H - 24):
    sys.exit("the ground's far left corner is at (%d, %d), off the frame" % (cx, cy))
gx0, gy0, gw, gh = cx - 32, cy - 24, 64, 48
crop = [bytes(rows[gy0 + j][(gx0) * bpp:(gx0 + gw) * bpp]) for j in range(gh)]
crop = [b"".join(r[i * bpp:i * bpp + 3] for i in range(gw)) for r in crop]
golden = sys.argv[4]
if not failures and not os.path.exists(golden) and sys.argv[5] == "1":
    chunk = lambda kind, body: struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    data = b"".join(b"\0" + r for r in crop)
    open(golden, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", gw, gh, 8, 2, 0, 0, 0)) +
                             chunk(b"IDAT", zlib.compress(data)) + chunk(b"IEND", b""))
    print("wrote the golden %s" % golden)
if os.path.exists(golden):
    _, _, gb, grows = pngframe.read_rows(golden, (gw, gh))
    off = sum(1 for j in range(gh) for i in range(gw)
              if any(abs(a - b) > 2 for a, b in zip(grows[j][i * gb:i * gb + 3], crop[j][i * 3:i * 3 + 3])))
    print("golden texels off: %d of %d" % (off, gw * gh))
    if off > gw * gh // 50:
        failures.append("%d of %d golden texels differ" % (off, gw * gh))
else:
    failures.append("no golden at %s" % golden)
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)
PY

# The game, as `./orvan run` starts it.
sample_bundle_or_build "$databuild" "$assets" "$work/game/bundle" "$work/game/build.log"
ORVAN_HOME="$work/game/home" timeout 200 "$player" -bundle "$work/game/bundle" $screen_args -draw-last 10 -screenshot "$work/game/frame.png" \
  -console "enter 1" -console "later 80 phase Fight" -console "later 40 views" > "$work/game/out" 2>&1
status=$?
cat "$work/game/out"
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
if grep -qE "Exception|Assertion failed" "$work/game/out"; then echo "an error on the way"; exit 1; fi
for line in "Floor entry: floor 1 is in play" "Console: phase Fight" "$(frame_line "$work/game/frame.png")"; do
  grep -qF -- "$line" "$work/game/out" || { echo "missing line: $line"; exit 1; }
done
"$python" - "$here" "$assets" "$work/game/frame.png" <<'PY'
import json, sys
sys.path.insert(0, sys.argv[1])
import pngframe
from floorscene import Floor
W, H = pngframe.screen()
floor = Floor(sys.argv[2], W, H)
w, h, bpp, rows = pngframe.read_rows(sys.argv[3], (W, H))
# A look's top face keeps its normal straight up however its character turns; its
# colour then depends only on its view depth through the fog. The colours each top can
# have on the floor (depths 11 to 27), widened by 2 a channel, name the pixels.
def tops(albedo):
    near = set()
    for c in floor.fogged_family(albedo, (0, 1, 0), 11.0, 27.0):
        near |= {(c[0] + i, c[1] + j, c[2] + k) for i in range(-2, 3) for j in range(-2, 3) for k in range(-2, 3)}
    return near
material = lambda name: json.load(open(sys.argv[2] + "/Resources/Materials/%s.material" % name))["properties"]["_Color"]
wanted = {"ground": tops(floor.ground_albedo), "hero": tops(material("Knight")),
          "rat": tops(material("Rat")), "skeleton": tops(material("Skeleton"))}
for a in wanted:
    for b in wanted:
        if a < b and wanted[a] & wanted[b]:
            sys.exit("the top colours of %s and %s overlap" % (a, b))
counts = dict.fromkeys(wanted, 0)
for y in range(H):
    row = rows[y]
    for x in range(W):
        got = tuple(row[x * bpp:x * bpp + 3])
        for name, colours in wanted.items():
            if got in colours:
                counts[name] += 1
print("pixels by the hand-derived top colours: %s" % counts)
failures = []
if counts["ground"] < 50000:
    failures.append("the ground is not in view")
if counts["hero"] < 30:
    failures.append("the hero is not in view")
if counts["rat"] + counts["skeleton"] < 30:
    failures.append("no enemy is in view")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
[ $? -eq 0 ] || exit 1
"$python" - "$here" "$assets" "$work/game/frame.png" "$work/game/out" <<'PY'
import json, math, re, sys
sys.path.insert(0, sys.argv[1])
import pngframe
from floorscene import Floor, find, stored
from shadowscene import rotate
def find_object(objects, name):
    for o in objects:
        if o.get("m_Name") == name:
            return o
        found = find_object(o.get("children", []), name)
        if found:
            return found
    return None
W, H = pngframe.screen()
assets = sys.argv[2]
num = r"(-?[0-9.]+)"
vec = r"\(%s, %s, %s\)" % (num, num, num)
quat = r"\(%s, %s, %s, %s\)" % (num, num, num, num)
def moments():
    """The 'views' lines of the console word, then those written at the last frame."""
    out, current = [], None
    for line in open(sys.argv[4]):
        m = re.match(r"Scene views: (\d+) views, rig %s, target (.+), ready (\w+), effects (\d+)" % vec, line)
        if m:
            current = {"count": int(m.group(1)), "rig": [float(m.group(i)) for i in (2, 3, 4)], "target": m.group(5),
                       "ready": m.group(6), "views": {}}
            out.append(current)
            continue
        m = re.match(r"Scene views: camera rotation %s, field of view %s, (\w+), offset %s" % (quat, num, vec), line)
        if m and current:
            current["q"] = [float(m.group(i)) for i in (1, 2, 3, 4)]
            current["fov"], current["filming"] = float(m.group(5)), m.group(6)
            current["offset"] = [float(m.group(i)) for i in (7, 8, 9)]
            continue
        m = re.match(r"Scene views: View (\S+) (.+) (shown|hidden) at %s turned %s" % (vec, quat), line)
        if m and current:
            if m.group(2) in current["views"]:
                sys.exit("two views of %s" % m.group(2))
            current["views"][m.group(2)] = {"model": m.group(1), "shown": m.group(3) == "shown",
                                             "at": [float(m.group(i)) for i in (4, 5, 6)], "turn": [float(m.group(i)) for i in (7, 8, 9, 10)]}
    return out
seen = moments()
failures = []
if len(seen) != 2:
    sys.exit("expected the views at two moments, found %d" % len(seen))
for k, m in enumerate(seen):
    hero = m["views"].get("Hero 0")
    if m["target"] != "Hero 0" or not hero or m["filming"] != "filming" or m["count"] != len(m["views"]):
        failures.append("moment %d: the camera does not film and follow the hero's one view: %s" % (k, m))
        continue
    # The controller aims at the hero on the ground plus the target offset, leads by at most
    # 1 along the model's facing and trails a moving hero by about its speed / 15.
    aim = [hero["at"][0] + m["offset"][0], m["offset"][1], hero["at"][2] + m["offset"][2]]
    gap = math.dist(aim, m["rig"])
    print("moment %d: rig %s, hero %s, aim %s, gap %.3f, field of view %.3f" % (k, m["rig"], hero["at"], aim, gap, m["fov"]))
    if gap > 1.5:
        failures.append("moment %d: the rig is %.2f from the hero plus the offset" % (k, gap))
    if not 60.0 <= m["fov"] <= 63.0:
        failures.append("moment %d: field of view %.3f outside 60 to 63" % (k, m["fov"]))
first, last = seen
hero_moved = math.dist(first["views"]["Hero 0"]["at"], last["views"]["Hero 0"]["at"])
rig_moved = math.dist(first["rig"], last["rig"])
print("the hero moved %.3f, the rig %.3f" % (hero_moved, rig_moved))
if hero_moved < 0.5 or rig_moved < 0.5:
    failures.append("the hero or the rig did not move between the two moments")

# The last frame through the logged pose: a pinhole of the logged field of view, aspect W/H.
m = last
floor = Floor(assets, W, H, pose=(m["rig"], m["q"], m["fov"]))
w, h, bpp, rows = pngframe.read_rows(sys.argv[3], (W, H))
pixel = lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])
hero = m["views"]["Hero 0"]
# The hero's figure: its torso box sits on the spine above the hips. The figure moves its
# bones, so the face the ray meets is not known; the colour is then one the lit model and
# the fog give the torso's albedo for some face (n.l from 0 to 1) at the torso's depth.
# The figure is one skinned mesh of boxes, each on one bone at the bone's rest place.
prefab = json.load(open(assets + "/Resources/Characters/%s.prefab.json" % hero["model"]))
skin = next(c for c in find_object(prefab["children"], "Body")["components"] if c["class"] == "SkinnedMeshRenderer")
figure = json.load(open(assets + skin["m_Mesh"][len("Assets"):]))
spine_bone = skin["m_Bones"].index("%s/Hips/Spine:Transform" % hero["model"])
torso = next(b for b in figure["boxes"] if b["bone"] == spine_bone)
material = skin["m_Materials"][0]
albedo = json.load(open(assets + material[len("Assets"):]))["properties"]["_Color"]
local = [p + c for p, c in zip(figure["bonePositions"][spine_bone], torso["centre"])]
centre = [a + b for a, b in zip(hero["at"], rotate(hero["turn"], local))]
px, py = (int(c) for c in floor.to_pixel(centre))
depth = sum((c - e) * f for c, e, f in zip(centre, floor.eye, floor.fwd))
def family(albedo, depth):
    out = set()
    for i in range(201):
        k = floor.ambient + floor.light * i / 200
        for dd in (-0.5, 0.0, 0.5):
            f = floor.fog_factor(depth + dd)
            out.add(stored(tuple(g * (1 - f) + a * k * f for g, a in zip(floor.fog_colour, albedo[:3]))))
    return out
torso_colours = family(albedo, depth)
near = lambda got, colours: any(all(abs(a - b) <= 3 for a, b in zip(got, c)) for c in colours)
if near(floor.expected(*tuple(int(c) for c in floor.to_pixel((hero["at"][0] + 1.5, 0, hero["at"][2]))))[0] or (0, 0, 0), torso_colours):
    failures.append("the ground's colour is among the torso's")
got = pixel(px, py)
print("the hero's torso at pixel (%d, %d), view depth %.2f: %s; its lit colours run from %s to %s" % (
    px, py, depth, got, min(torso_colours), max(torso_colours)))
if not near(got, torso_colours):
    failures.append("the hero's projected torso shows %s, none of its lit colours" % (got,))
# Beside the model, away from everyone else: the ground.
others = [v["at"] for name, v in m["views"].items() if name != "Hero 0" and v["shown"]]
beside = None
for dx, dz in ((1.5, 0), (-1.5, 0), (0, -1.5), (1.5, -1.5), (-1.5, -1.5)):
    p = [hero["at"][0] + dx, 0.0, hero["at"][2] + dz]
    if all(math.dist(p, o) > 1.5 for o in others):
        q = tuple(int(c) for c in floor.to_pixel(p))
        want, face = floor.expected(*q)
        if want is not None and face == (0, 1, 0):
            beside = (p, q, want)
            break
if not beside:
    failures.append("no clear ground beside the hero")
else:
    p, q, want = beside
    got = pixel(*q)
    print("the ground beside the hero at %s, pixel %s: %s, worked out %s" % (p, q, got, want))
    if any(abs(a - b) > 2 for a, b in zip(got, want)):
        failures.append("beside the hero the frame shows %s, not the ground's %s" % (got, want))
# The camera's framing on the tall screen: everyone shown stands between the HUD's top
# rows and its ability bar, feet to the top of the model's authored pose, inside the
# frame's sides; and at the hero's place the view is wider than the ground.
from prefabanchors import anchors, child
hud = child(json.load(open(assets + "/Resources/Ui/Hud.prefab.json")), "Content")
rows_bottom = min(anchors(child(hud, n))[0][1] for n in ("Coins", "Gems", "Keys", "Floor", "Progress"))
bar_top = anchors(child(hud, "AbilityBar"))[1][1]
band = ((1 - rows_bottom) * H, (1 - bar_top) * H)
def model_top(model):
    # The top of the figure's boxes in its authored pose.
    prefab = json.load(open(assets + "/Resources/Characters/%s.prefab.json" % model))
    skin = next(c for c in find_object(prefab["children"], "Body")["components"] if c["class"] == "SkinnedMeshRenderer")
    figure = json.load(open(assets + skin["m_Mesh"][len("Assets"):]))
    return max(figure["bonePositions"][b["bone"]][1] + b["centre"][1] + b["size"][1] / 2 for b in figure["boxes"])
print("the band between the HUD's rows and its ability bar: rows %.0f to %.0f" % band)
for name, v in sorted(m["views"].items()):
    if not v["shown"]:
        continue
    fx, fy = floor.to_pixel(v["at"])
    tx, ty = floor.to_pixel([v["at"][0], v["at"][1] + model_top(v["model"]), v["at"][2]])
    print("%s (%s): feet at (%.0f, %.0f), top at (%.0f, %.0f)" % (name, v["model"], fx, fy, tx, ty))
    if not (band[0] <= ty and fy <= band[1] and 0 <= fx < W and 0 <= tx < W):
        failures.append("%s is not framed between the HUD's rows and the ability bar" % name)
half = floor.tan_half * W / H * sum((a - e) * f for a, e, f in zip(hero["at"], floor.eye, floor.fwd))
print("the view at the hero is %.2f wide, the ground %.2f" % (2 * half, floor.hi[0] - floor.lo[0]))
if 2 * half < floor.hi[0] - floor.lo[0]:
    failures.append("the view at the hero is narrower than the ground")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
