#!/bin/sh
# The terrain sample through the real player (Assets/Scenes/TerrainSample.scene.json): the
# data builder makes Hills.terrain.json into terrain data, the scene's Terrain component draws
# on it, and Game.TerrainSample reads it back through the script API on its first frame.
# Checked: the asset's grid and size as the description gives them, and every logged height
# equal to the description's sum of sines worked out here in numpy (rounded to the 16-bit
# sample and back), so the builder, the stored layout, the load and the bindings all agree.
# Then the last frame (of a second run without the grass): every sample of the grid, placed by the description and projected
# through the scene file's camera here in numpy, has a drawn (not background) pixel within
# the pixel error the patches' levels allow, and every pixel 12 or more away from all of
# them shows the background. And the surface layers: every visible sample whose alpha texels
# around it hold one layer only (worked out here from the description's height bands) shows
# that layer's colour's hue, the fifth layer's through the add pass; and the frame sets the two
# splat materials' passes and the base map's, the samples in view lying both sides of the
# scene's splat-map distance. A second run with a detail distance of 0 draws no grass: the
# frames differ only around the grass cells within the detail distance. The planted trees: the
# frame differs from one without trees only inside their projected places, near crowns show the
# lit mesh's colour, far ones the imposter billboard's, and a tree distance of 80 leaves out
# exactly the trees beyond it. The LOD-group trees show the level their group picks for the
# camera's distance, worked out here from the prefab's sizes and screen heights, in that level's colour.
# The first layer's normal map leans the light as worked out here, with the diffuse material and
# with the standard and the specular ones (their highlights too). The base maps and the detail
# atlas are made on the loading thread.
#   player_terrain_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
fresh_home
. "$(dirname "$0")/screen_size.sh"
# Every frame drawn: the terrain's last frame is not the same with the frames before it undrawn.
scene_draw_last=
. "$(dirname "$0")/scene_bundle.sh"
"$python" -c "import numpy" > /dev/null 2>&1 || { echo "numpy is needed for the height checks"; exit 77; }
build_scene_bundle Assets/Scenes/TerrainSample.scene
ORVAN_HOME="$work/home" timeout 150 "$player" -bundle "$work/bundle" $screen_args -frames 4 -screenshot "$work/frame.png" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
if grep -q "Exception\|TerrainSample: no terrain data" "$work/out"; then echo "an error in the log"; exit 1; fi
grep -qF "$(frame_line "$work/frame.png")" "$work/out" || { echo "no frame written"; exit 1; }
# The scene's preload list reads the terrain's textures before its data, so the loader's
# loading-thread steps blend the base maps and pack the detail atlas; the main thread adopts them.
for step in "base maps blended while loading" "detail atlas packed while loading"; do
  [ "$(grep -cF "Terrain data 'Hills': $step" "$work/out")" -eq 1 ] || { echo "the loading thread's step did not run once: $step"; exit 1; }
done
# The same scene with a tree distance of 0 draws no trees, and with a detail distance of 0 as
# well no grass: the terrain's own checks read that last frame, the grass is what differs between
# the two without trees, and the trees what differs between the plain run and the first. A third
# at a tree distance of 80 differs from the plain run only where the trees beyond 80 stand.
# A fourth, like the second but with the first layer's normal map left out of the terrain data,
# shows what that normal map does to the light. The last four draw those two with the standard
# (metallic and smoothness) material and with the specular one instead of the diffuse one.
for run in notrees nodetail neartrees flatnormals standard standardflat specular specularflat; do
  mkdir -p "$work/$run"
  cp -r "$work/assets" "$work/$run/assets"
  "$python" - "$work/$run/assets/Scenes/TerrainSample.scene.json" "$run" <<'PY' || exit 2
import json, os, sys
scene = json.load(open(sys.argv[1]))
if sys.argv[2] in ("flatnormals", "standardflat", "specularflat"):
    path = os.path.join(os.path.dirname(sys.argv[1]), "..", "Resources", "Terrains", "Hills.terrain.json")
    desc = json.load(open(path))
    del desc["layers"][0]["normal"]
    json.dump(desc, open(path, "w"), indent=1)
hills = next(g for g in scene["gameObjects"] if g["m_Name"] == "Hills")
terrain = next(c for c in hills["components"] if c["class"] == "Terrain")
# neartrees: a tree distance of 80 leaves out the trees farther than that.
terrain["m_TreeDistance"] = 80 if sys.argv[2] == "neartrees" else 0
if sys.argv[2] in ("nodetail", "flatnormals", "standard", "standardflat", "specular", "specularflat"):
    terrain["m_DetailObjectDistance"] = 0
if sys.argv[2] in ("standard", "standardflat"):
    terrain["m_MaterialType"] = 0
if sys.argv[2] in ("specular", "specularflat"):
    terrain["m_MaterialType"] = 2
    terrain["m_LegacyShininess"] = 0.1
json.dump(scene, open(sys.argv[1], "w"), indent=1)
PY
  draw_scene_run $run
done
"$python" - "$work/out" "$assets/Resources/Terrains/Hills.terrain.json" "$assets/Scenes/TerrainSample.scene.json" "$work/nodetail/frame.png" "$(dirname "$0")" "$work/nodetail/out" "$work/flatnormals/frame.png" "$work/standard/frame.png" "$work/standardflat/frame.png" "$work/specular/frame.png" "$work/specularflat/frame.png" <<'PY' || exit 1
import json, math, re, sys
import numpy as np
log = open(sys.argv[1]).read()
desc = json.load(open(sys.argv[2]))
n = desc["resolution"]; sx, sy, sz = desc["size"]
head = re.search(r"TerrainSample: Hills is (\d+) x (\d+) samples, size \(([-0-9.]+), ([-0-9.]+), ([-0-9.]+)\)", log)
if not head:
    sys.exit("no line naming the terrain's grid and size")
if (int(head.group(1)), int(head.group(2))) != (n, n):
    sys.exit("grid %s x %s, the description says %d" % (head.group(1), head.group(2), n))
if np.abs(np.array([float(head.group(k)) for k in (3, 4, 5)]) - [sx, sy, sz]).max() > 1e-3:
    sys.exit("size %s, the description says %s" % (head.groups()[2:], desc["size"]))
step_x, step_z = sx / (n - 1), sz / (n - 1)
x = np.arange(n)[:, None] * step_x; z = np.arange(n)[None, :] * step_z
h = np.full((n, n), desc["heights"].get("base", 0.0))
for s in desc["heights"]["sines"]:
    h = h + s["amplitude"] * np.sin(s["frequency"][0] * x + s["frequency"][1] * z + s["phase"])
normalized = np.rint(np.clip(h, 0, 1) * 32766) / 32766
rows = re.findall(r"TerrainSample: heights at z (\d+):((?: [-0-9.]+)+)", log)
stride = (n - 1) // 8 if n > 8 else 1
if len(rows) != len(range(0, n, stride)):
    sys.exit("%d height rows logged, expected %d" % (len(rows), len(range(0, n, stride))))
worst = 0.0
for zi, values in rows:
    got = np.array([float(v) for v in values.split()])
    want = normalized[::stride, int(zi)]
    if got.shape != want.shape:
        sys.exit("row z %s has %d values, expected %d" % (zi, got.size, want.size))
    worst = max(worst, float(np.abs(got - want).max()))
if worst > 2e-6:
    sys.exit("heights differ from the description by up to %g" % worst)
print("terrain heights: %d rows match the description (worst %.2g)" % (len(rows), worst))

# The pathfinding grid scanned over the terrain: each logged node stands on the surface
# interpolated from the same grid (the two triangles of its cell).
graph = re.search(r"TerrainSample: grid graph of (\d+) nodes, (\d+) on the ground", log)
if not graph or graph.groups() != ("100", "100"):
    sys.exit("the grid graph line: %s" % (graph.group(0) if graph else "missing"))
nodes = re.findall(r"TerrainSample: node \((\d+), (\d+)\) at \(([-0-9.]+), ([-0-9.]+), ([-0-9.]+)\)(.*)", log)
if len(nodes) != 12:
    sys.exit("%d grid nodes logged, expected 12" % len(nodes))
def surface(wx, wz):
    fx, fz = wx / step_x, wz / step_z
    x0, z0 = min(int(fx), n - 2), min(int(fz), n - 2)
    dx, dz = fx - x0, fz - z0
    g = normalized * sy
    h00, h10, h01, h11 = g[x0, z0], g[x0 + 1, z0], g[x0, z0 + 1], g[x0 + 1, z0 + 1]
    return h00 + dx * (h10 - h00) + dz * (h11 - h10) if dx > dz else h00 + dz * (h01 - h00) + dx * (h11 - h01)
node_worst = 0.0
for gx, gz, wx, wy, wz, rest in nodes:
    if rest.strip():
        sys.exit("node (%s, %s) is %s" % (gx, gz, rest.strip()))
    want_x, want_z = 5 + 9 * (int(gx) + 0.5), 5 + 9 * (int(gz) + 0.5)
    if abs(float(wx) - want_x) > 1e-3 or abs(float(wz) - want_z) > 1e-3:
        sys.exit("node (%s, %s) at x %s z %s, its cell centre is (%g, %g)" % (gx, gz, wx, wz, want_x, want_z))
    node_worst = max(node_worst, abs(float(wy) - surface(float(wx), float(wz))))
if node_worst > 1e-3:
    sys.exit("grid nodes stand off the terrain by up to %g" % node_worst)
print("grid graph: 12 nodes on the terrain surface (worst %.2g)" % node_worst)

# The frame, against the grid projected through the scene's camera.
sys.path.insert(0, sys.argv[5])
import pngframe
frame = pngframe.read_array(sys.argv[4], pngframe.screen())[:, :, :3].astype(int)
H, W = frame.shape[:2]
scene = json.load(open(sys.argv[3]))
cam = next(g for g in scene["gameObjects"] if g["m_Name"] == "Camera")
t = next(c for c in cam["components"] if c["class"] == "Transform")
camera = next(c for c in cam["components"] if c["class"] == "Camera")
bg = camera["m_BackGroundColor"]
background = np.array([round(bg["r"] * 255), round(bg["g"] * 255), round(bg["b"] * 255)])
qx, qy, qz, qw = t["m_LocalRotation"]
cam_pos = t["m_LocalPosition"]
R = np.array([[1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy - qz * qw), 2 * (qx * qz + qy * qw)],
              [2 * (qx * qy + qz * qw), 1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz - qx * qw)],
              [2 * (qx * qz - qy * qw), 2 * (qy * qz + qx * qw), 1 - 2 * (qx * qx + qy * qy)]])
world = np.stack([np.repeat(np.arange(n) * step_x, n), (normalized * sy).reshape(-1), np.tile(np.arange(n) * step_z, n)], axis=1)
local = (world - np.array(t["m_LocalPosition"])) @ R   # rows: R^T (p - c)
focal = (H / 2) / math.tan(math.radians(camera["field of view"]) / 2)
px = W / 2 + local[:, 0] / local[:, 2] * focal
py = H / 2 - local[:, 1] / local[:, 2] * focal
inside = (px >= 1) & (px < W - 1) & (py >= 1) & (py < H - 1)
grid_i = np.repeat(np.arange(n), n); grid_j = np.tile(np.arange(n), n)
interior = inside & (grid_i > 1) & (grid_i < n - 2) & (grid_j > 1) & (grid_j < n - 2)
if interior.sum() < 1000:
    sys.exit("the camera sees only %d samples of the terrain" % interior.sum())
# The patches a camera draws stand off the finest samples by at most the pixel error on
# screen (5 by default): each sample has a drawn pixel within that reach.
lit = np.abs(frame - background).sum(axis=2) > 0
reach = 6
drawn = np.array([lit[max(0, y - reach):y + reach + 1, max(0, x - reach):x + reach + 1].any()
                  for x, y in zip(px[interior].astype(int), py[interior].astype(int))])
if not drawn.all():
    sys.exit("%d of %d projected samples have no drawn pixel within %d" % ((~drawn).sum(), drawn.size, reach))
# Near the terrain: within half the widest grid cell's diagonal on screen (and the pixel error)
# of any sample in front of the camera, those just off the frame too (the tall screen cuts the
# hills at its sides, and its focal length spreads the samples further apart).
gx, gy = px.reshape(n, n), py.reshape(n, n)
diagonal = np.hypot(gx[1:, 1:] - gx[:-1, :-1], gy[1:, 1:] - gy[:-1, :-1]).max()
margin = int(math.ceil(diagonal / 2)) + reach
near = np.zeros((H, W), dtype=bool)
ahead = (local[:, 2] > 0) & (px > -margin) & (px < W + margin) & (py > -margin) & (py < H + margin)
for x, y in zip(np.floor(px[ahead]).astype(int), np.floor(py[ahead]).astype(int)):
    near[max(0, y - margin):max(0, y + margin + 1), max(0, x - margin):max(0, x + margin + 1)] = True
away = ~near
stray = np.abs(frame[away] - background).sum(axis=1) > 0
if stray.any():
    ys, xs = np.nonzero(away)
    ys, xs = ys[stray], xs[stray]
    sys.exit("%d pixels away from the terrain are not the background, within x %d..%d, y %d..%d from the top" % (
        stray.sum(), xs.min(), xs.max(), ys.min(), ys.max()))
print("terrain frame: %d projected samples drawn, %d pixels more than %d away from it all background" % (drawn.size, away.sum(), margin))

# The surface layers: the weights worked out here from the description's height bands (each
# alpha texel takes the layer whose band holds the height under it, bilinear between the
# grid points), and every sample the camera sees whose alpha texels 3 around are all one
# layer shows that layer's hue, whatever the light does to its brightness.
import colorsys
layers = desc["layers"]; bands = desc["alphamap"]["bands"]; R = desc["alphamap"]["resolution"]
hc = np.clip(h, 0, 1)
t = np.arange(R) / R * (n - 1)
i0 = np.floor(t).astype(int); i1 = np.minimum(i0 + 1, n - 1); f = t - i0
hx = hc[i0, :] * (1 - f)[:, None] + hc[i1, :] * f[:, None]            # texel x along the rows
ht = hx[:, i0] * (1 - f)[None, :] + hx[:, i1] * f[None, :]            # [x, y]
texel_layer = np.zeros((R, R), dtype=int)
for k, b in enumerate(bands):
    texel_layer[ht >= b] = k
def surface(xw, zw):
    gx = np.clip(xw / step_x, 0, n - 1 - 1e-9); gz = np.clip(zw / step_z, 0, n - 1 - 1e-9)
    a = np.floor(gx).astype(int); b = np.floor(gz).astype(int); fa = gx - a; fb = gz - b
    return ((normalized[a, b] * (1 - fa) + normalized[a + 1, b] * fa) * (1 - fb) +
            (normalized[a, b + 1] * (1 - fa) + normalized[a + 1, b + 1] * fa) * fb) * sy
eye = np.array(cam_pos, dtype=float)
checked = [0] * len(layers); wrong = []; one_layer = [[] for _ in layers]
for idx in np.nonzero(interior)[0]:
    xw, yw, zw = world[idx]
    tx, tz = int(xw / sx * R), int(zw / sz * R)
    window = texel_layer[max(0, tx - 3):tx + 4, max(0, tz - 3):tz + 4]
    if window.min() != window.max():
        continue
    # Hidden behind a nearer hill: the ray from the eye dips under the surface on the way.
    s = np.linspace(0.02, 0.97, 160)[:, None]
    ray = eye + s * (world[idx] - eye)
    ok = (ray[:, 0] >= 0) & (ray[:, 0] <= sx) & (ray[:, 2] >= 0) & (ray[:, 2] <= sz)
    if (ray[ok, 1] < surface(ray[ok, 0], ray[ok, 2]) + 0.05).any():
        continue
    # Near an outline (a crest seen from the side) a coarser patch may show what lies behind:
    # the ray carried on past the sample has to go well into the ground.
    past = eye + np.array([[1.03], [1.06]]) * (world[idx] - eye)
    if ((past[:, 0] < 0) | (past[:, 0] > sx) | (past[:, 2] < 0) | (past[:, 2] > sz)).any() or \
            (past[:, 1] > surface(past[:, 0], past[:, 2]) - 0.3).any():
        continue
    k = int(window[0, 0])
    one_layer[k].append(idx)
    pix = frame[int(py[idx]), int(px[idx])]
    if pix.max() < 90:
        continue   # in the shade the ambient term tints the hue
    want = colorsys.rgb_to_hsv(*layers[k]["color"][:3])[0]
    got = colorsys.rgb_to_hsv(*(pix / 255.0))[0]
    diff = abs(got - want) * 360; diff = min(diff, 360 - diff)
    checked[k] += 1
    if diff > 10:
        wrong.append((idx, k, tuple(pix), round(diff, 1), int(px[idx]), int(py[idx]), round(float(world[idx][1] / sy), 3)))
# The first layer is the first pass's, the last (the fifth) the add pass's; the narrow bands
# between them seldom hold a one-layer window, but every one they do is judged too.
if checked[0] < 50 or checked[-1] < 50:
    sys.exit("too few visible one-layer samples to judge the layers: %s" % checked)
if wrong:
    sys.exit("%d samples of one layer show another hue, e.g. %s" % (len(wrong), wrong[:5]))
print("terrain layers: %s visible one-layer samples, each with its layer's hue" % checked)

# The first layer's normal map: a flat texel leaning the normal towards the surface's x by
# (204, 128, 230) / 255 * 2 - 1 in its own frame (t = n x z, b = t x n, n). Ambient alone is
# the same in both runs, so where the first layer is alone the two frames differ by its
# colour times the sun's light through the leant normal less that through the surface's own
# (the height map's Sobel normal at the sample), inside the splat-map distance. The standard
# material adds, for a layer of metallic 0, a highlight of 0.04 times (n.h)^(2^(10 s + 1)) (n.l),
# h halfway between the light and the eye, s the smoothness (the layer texture's alpha, 1 here).
# The specular material adds the terrain's highlight colour (the component's grey 127) times
# (n.h)^(128 shininess) (n.l) times the gloss (the layer texture's alpha).
def quat(q):
    qx, qy, qz, qw = q
    return np.array([[1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy - qz * qw), 2 * (qx * qz + qy * qw)],
                     [2 * (qx * qy + qz * qw), 1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz - qx * qw)],
                     [2 * (qx * qz - qy * qw), 2 * (qy * qz + qx * qw), 1 - 2 * (qx * qx + qy * qy)]])
sun = next(g for g in scene["gameObjects"] if g["m_Name"] == "Sun")
to_light = -(quat(next(c for c in sun["components"] if c["class"] == "Transform")["m_LocalRotation"]) @ np.array([0, 0, 1.0]))
g = normalized * sy
def sobel(i, j):
    hh = lambda a, b: g[min(max(a, 0), n - 1), min(max(b, 0), n - 1)]
    gx = (hh(i + 1, j - 1) + 2 * hh(i + 1, j) + hh(i + 1, j + 1) - hh(i - 1, j - 1) - 2 * hh(i - 1, j) - hh(i - 1, j + 1)) / step_x
    gz = (hh(i - 1, j + 1) + 2 * hh(i, j + 1) + hh(i + 1, j + 1) - hh(i - 1, j - 1) - 2 * hh(i, j - 1) - hh(i + 1, j - 1)) / step_z
    v = np.array([-gx, 8.0, -gz]); return v / np.linalg.norm(v)
texel = np.array(desc["layers"][0]["normal"]) / np.linalg.norm(desc["layers"][0]["normal"])
m = np.rint((0.5 + 0.5 * texel) * 255) / 255 * 2 - 1
albedo = np.rint(np.array(layers[0]["color"][:3]) * 255) / 255
smoothness = round((layers[0]["color"] + [1.0])[3] * 255) / 255
splat_distance = next(c for c in next(g for g in scene["gameObjects"] if g["m_Name"] == "Hills")["components"]
                      if c["class"] == "Terrain")["m_SplatMapDistance"]
def lighting(nrm, pos, kind):
    ndotl = max(0.0, nrm @ to_light)
    light = albedo * ndotl
    half = to_light + (eye - pos) / np.linalg.norm(eye - pos); half /= np.linalg.norm(half)
    if kind == "standard":
        light = light + 0.04 * max(0.0, nrm @ half) ** (2.0 ** (10 * smoothness + 1)) * ndotl
    elif kind == "specular":
        light = light + 127 / 255.0 * max(0.0, nrm @ half) ** (0.1 * 128) * smoothness * ndotl
    return light
def normal_map_check(kind, mapped, flat):
    near_worst, leant, judged = 0.0, 0, 0; off = []
    for idx in one_layer[0]:
        # Farther patches draw the base map, which has no normal maps; a sample nearer than the
        # distance lies in a patch whose bounds are nearer still.
        if np.linalg.norm(world[idx] - eye) >= splat_distance:
            continue
        i, j = int(grid_i[idx]), int(grid_j[idx])
        nn = sobel(i, j)
        t = np.cross(nn, [0, 0, 1.0]); t /= np.linalg.norm(t); b = np.cross(t, nn)
        bent = t * m[0] + b * m[1] + nn * m[2]; bent /= np.linalg.norm(bent)
        want = (lighting(bent, world[idx], kind) - lighting(nn, world[idx], kind)) * 255
        y, x = int(py[idx]), int(px[idx])
        if max(mapped[y, x].max(), flat[y, x].max()) >= 254:
            continue   # a clamped channel says nothing about the light
        got = mapped[y, x] - flat[y, x]
        judged += 1
        near_worst = max(near_worst, float(np.abs(got - want).max()))
        if float(np.abs(got - want).max()) > 3:
            off.append((x, y, tuple(int(v) for v in got), tuple(round(float(v)) for v in want)))
        leant += abs(want[1]) > 20
    if judged < 50 or leant < judged // 2:
        sys.exit("too few first-layer samples to judge its normal map (%s): %d, %d leant visibly" % (kind, judged, leant))
    if near_worst > 3:
        sys.exit("the first layer's normal map lights %d of %d samples off the worked-out light (%s), by up to %.1f, e.g. (x, y, got, want) %s" % (
            len(off), judged, kind, near_worst, off[:6]))
    print("terrain normal map (%s): %d first-layer samples lit through the leant normal (worst %.1f)" % (kind, judged, near_worst))
frame_of = lambda k: pngframe.read_array(sys.argv[k], pngframe.screen())[:, :, :3].astype(int)
normal_map_check("diffuse", frame, frame_of(7))
normal_map_check("standard", frame_of(8), frame_of(9))
normal_map_check("specular", frame_of(10), frame_of(11))

# Patches inside the terrain's splat-map distance draw once per four layers (the first pass and
# the add passes), those beyond it with the base map: with visible samples on both sides of the
# distance the frame sets exactly that many materials' passes.
hills = next(g for g in scene["gameObjects"] if g["m_Name"] == "Hills")
splat_distance = next(c for c in hills["components"] if c["class"] == "Terrain")["m_SplatMapDistance"]
seen = np.linalg.norm(world[interior] - eye, axis=1)
if not (seen.min() < splat_distance < seen.max()):
    sys.exit("the visible samples (%.1f to %.1f away) do not straddle the splat-map distance %g" % (seen.min(), seen.max(), splat_distance))
passes = re.search(r"last frame drew \d+ draw calls, \d+ batches, (\d+) set-pass calls", open(sys.argv[6]).read())
want = (len(layers) + 3) // 4 + 1
if not passes or int(passes.group(1)) != want:
    sys.exit("the frame set %s materials' passes, expected %d (%d splat materials and the base map)" % (
        passes.group(1) if passes else "no count of", want, want - 1))
print("terrain materials: %d splat passes near, the base map beyond %g" % (want - 1, splat_distance))
PY

# The detail objects: the frames with and without them differ only where the description's
# grass grows within the detail distance of the camera (each differing pixel near a projected
# grass cell that close), and there by enough pixels; the grass's material adds one set pass.
"$python" - "$work/notrees/frame.png" "$work/nodetail/frame.png" "$assets/Resources/Terrains/Hills.terrain.json" "$assets/Scenes/TerrainSample.scene.json" "$(dirname "$0")" "$work/notrees/out" "$work/nodetail/out" <<'PY' || exit 1
import json, math, sys
import numpy as np
sys.path.insert(0, sys.argv[5])
import pngframe
plain = pngframe.read_array(sys.argv[1], pngframe.screen())[:, :, :3].astype(int)
bare = pngframe.read_array(sys.argv[2], pngframe.screen())[:, :, :3].astype(int)
H, W = plain.shape[:2]
desc = json.load(open(sys.argv[3])); scene = json.load(open(sys.argv[4]))
n = desc["resolution"]; sx, sy, sz = desc["size"]
x = np.arange(n)[:, None] * sx / (n - 1); z = np.arange(n)[None, :] * sz / (n - 1)
h = np.full((n, n), desc["heights"].get("base", 0.0))
for s in desc["heights"]["sines"]:
    h = h + s["amplitude"] * np.sin(s["frequency"][0] * x + s["frequency"][1] * z + s["phase"])
h = np.rint(np.clip(h, 0, 1) * 32766) / 32766
cam = next(g for g in scene["gameObjects"] if g["m_Name"] == "Camera")
t = next(c for c in cam["components"] if c["class"] == "Transform")
camera = next(c for c in cam["components"] if c["class"] == "Camera")
hills = next(g for g in scene["gameObjects"] if g["m_Name"] == "Hills")
distance = next(c for c in hills["components"] if c["class"] == "Terrain")["m_DetailObjectDistance"]
qx, qy, qz, qw = t["m_LocalRotation"]; eye = np.array(t["m_LocalPosition"], dtype=float)
R = np.array([[1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy - qz * qw), 2 * (qx * qz + qy * qw)],
              [2 * (qx * qy + qz * qw), 1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz - qx * qw)],
              [2 * (qx * qz - qy * qw), 2 * (qy * qz + qx * qw), 1 - 2 * (qx * qx + qy * qy)]])
focal = (H / 2) / math.tan(math.radians(camera["field of view"]) / 2)
details = desc["details"]; res = details["resolution"]
tallest = max(l["height"][1] for l in details["layers"])
# The grass cells' centres, their heights between the grid points, and which grow grass.
c = (np.arange(res) + 0.5) / res * (n - 1)
i0 = np.floor(c).astype(int); i1 = np.minimum(i0 + 1, n - 1); f = c - i0
hx = h[i0, :] * (1 - f)[:, None] + h[i1, :] * f[:, None]
hc = hx[:, i0] * (1 - f)[None, :] + hx[:, i1] * f[None, :]
grows = np.zeros((res, res), dtype=bool)
for l in details["layers"]:
    grows |= (hc >= l["band"][0]) & (hc < l["band"][1])
cu = (np.arange(res) + 0.5) / res
world = np.stack([np.repeat(cu * sx, res), hc.reshape(-1) * sy, np.tile(cu * sz, res)], axis=1)
near = grows.reshape(-1) & (np.linalg.norm(world - eye, axis=1) < distance)
pts = []
for lift in (0.0, tallest):
    local = (world[near] + np.array([0, lift, 0]) - eye) @ R
    pts.append(np.stack([W / 2 + local[:, 0] / local[:, 2] * focal, H / 2 - local[:, 1] / local[:, 2] * focal], axis=1))
if not near.any():
    sys.exit("no grass cell lies within the detail distance %g of the camera" % distance)
import re
passes = [int(re.search(r"last frame drew \d+ draw calls, \d+ batches, (\d+) set-pass calls", open(f).read()).group(1)) for f in sys.argv[6:8]]
if passes[0] != passes[1] + 1:
    sys.exit("the frame with grass set %d passes, without %d: expected one more for the grass" % tuple(passes))
changed = np.abs(plain - bare).sum(axis=2) > 0
if changed.sum() < 500:
    sys.exit("the detail objects change only %d pixels" % changed.sum())
# Each changed pixel lies on or between a close grass cell's foot and its tallest top (and the widest half quad).
allowed = np.zeros((H, W), dtype=bool)
reach = int(math.ceil(max(l["width"][1] for l in details["layers"]) / 2 * focal / max(1.0, distance * 0.5))) + 6
for (x0, y0), (x1, y1) in zip(pts[0], pts[1]):
    xa, xb = int(min(x0, x1)) - reach, int(max(x0, x1)) + reach
    ya, yb = int(min(y0, y1)) - reach, int(max(y0, y1)) + reach
    allowed[max(0, ya):max(0, yb + 1), max(0, xa):max(0, xb + 1)] = True
stray = changed & ~allowed
if stray.any():
    ys, xs = np.nonzero(stray)
    sys.exit("%d changed pixels lie away from every grass cell within %g, e.g. x %d, y %d" % (stray.sum(), distance, xs[0], ys[0]))
print("terrain details: %d pixels drawn by the grass, all by cells within %g of the camera (%d such cells)" % (changed.sum(), distance, near.sum()))
PY
# The trees: the frames with and without them differ only inside the trees' places projected
# here (a tree's box, or its billboard's quad standing along the camera's up), and the middle of
# each visible crown shows the crown's colour: lit by the sun through its upward normals on the
# near trees (meshes, nearer than the billboard distance), as the imposter painted it, unlit, on
# the far ones (billboards, beyond the billboard distance and the cross-fade).
"$python" - "$work/frame.png" "$work/notrees/frame.png" "$assets/Resources/Terrains/Hills.terrain.json" "$assets/Scenes/TerrainSample.scene.json" "$(dirname "$0")" "$assets/Resources/Materials/HillsTreeCrown.material" "$assets/Resources/Meshes/HillsTree.mesh" "$work/neartrees/frame.png" "$work/out" "$work/notrees/out" "$assets/Resources/Prefabs/HillsLODTree.prefab.json" "$assets" <<'PY' || exit 1
import json, math, sys
import numpy as np
sys.path.insert(0, sys.argv[5])
import pngframe
plain = pngframe.read_array(sys.argv[1], pngframe.screen())[:, :, :3].astype(int)
bare = pngframe.read_array(sys.argv[2], pngframe.screen())[:, :, :3].astype(int)
H, W = plain.shape[:2]
desc = json.load(open(sys.argv[3])); scene = json.load(open(sys.argv[4]))
crown = np.array(json.load(open(sys.argv[6]))["properties"]["_Color"][:3])
mesh = json.load(open(sys.argv[7]))
n = desc["resolution"]; sx, sy, sz = desc["size"]
x = np.arange(n)[:, None] * sx / (n - 1); z = np.arange(n)[None, :] * sz / (n - 1)
h = np.full((n, n), desc["heights"].get("base", 0.0))
for s in desc["heights"]["sines"]:
    h = h + s["amplitude"] * np.sin(s["frequency"][0] * x + s["frequency"][1] * z + s["phase"])
h = np.rint(np.clip(h, 0, 1) * 32766) / 32766
step_x, step_z = sx / (n - 1), sz / (n - 1)
def surface(xw, zw):
    gx = np.clip(xw / step_x, 0, n - 1 - 1e-9); gz = np.clip(zw / step_z, 0, n - 1 - 1e-9)
    a = np.floor(gx).astype(int); b = np.floor(gz).astype(int); fa = gx - a; fb = gz - b
    return ((h[a, b] * (1 - fa) + h[a + 1, b] * fa) * (1 - fb) + (h[a, b + 1] * (1 - fa) + h[a + 1, b + 1] * fa) * fb) * sy
def rotation(q):
    qx, qy, qz, qw = q
    return np.array([[1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy - qz * qw), 2 * (qx * qz + qy * qw)],
                     [2 * (qx * qy + qz * qw), 1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz - qx * qw)],
                     [2 * (qx * qz - qy * qw), 2 * (qy * qz + qx * qw), 1 - 2 * (qx * qx + qy * qy)]])
objects = {g["m_Name"]: g for g in scene["gameObjects"]}
cam_t = next(c for c in objects["Camera"]["components"] if c["class"] == "Transform")
camera = next(c for c in objects["Camera"]["components"] if c["class"] == "Camera")
terrain = next(c for c in objects["Hills"]["components"] if c["class"] == "Terrain")
sun = rotation(next(c for c in objects["Sun"]["components"] if c["class"] == "Transform")["m_LocalRotation"])
R = rotation(cam_t["m_LocalRotation"]); eye = np.array(cam_t["m_LocalPosition"], dtype=float)
focal = (H / 2) / math.tan(math.radians(camera["field of view"]) / 2)
def project(p):
    local = (np.atleast_2d(p) - eye) @ R
    return np.stack([W / 2 + local[:, 0] / local[:, 2] * focal, H / 2 - local[:, 1] / local[:, 2] * focal], axis=1)
def hidden(p):
    s = np.linspace(0.02, 0.98, 200)[:, None]
    ray = eye + s * (p - eye)
    ok = (ray[:, 0] >= 0) & (ray[:, 0] <= sx) & (ray[:, 2] >= 0) & (ray[:, 2] <= sz)
    return bool((ray[ok, 1] < surface(ray[ok, 0], ray[ok, 2]) + 0.05).any())
v = np.array(mesh["vertices"]); lo, hi = v.min(axis=0), v.max(axis=0)
top, height = hi[1], hi[1] - lo[1]
width = 1.9 * max(abs(lo[0]), abs(hi[0]), abs(lo[2]), abs(hi[2]))
crown_v = v[sorted(set(mesh["submeshes"][1]))]; crown_centre = (crown_v.min(axis=0) + crown_v.max(axis=0)) / 2
right, up = R[:, 0], R[:, 1]
light = -(sun @ np.array([0, 0, 1.0]))
lit_crown = crown * (0.5 + 0.5 * max(0.0, light[1]))
mesh_distance = terrain["m_TreeBillboardDistance"]
billboard_distance = terrain["m_TreeBillboardDistance"] + terrain["m_TreeCrossFadeLength"]
allowed = np.zeros((H, W), dtype=bool)
beyond = np.zeros((H, W), dtype=bool)   # the places of the trees farther than 80
far_count = 0
checked = {"mesh": 0, "billboard": 0}; wrong = []
mesh_trees = [t for t in desc["trees"]["instances"] if t["prototype"] == 0]
for tree in mesh_trees:
    px, pz = tree["position"]
    w = np.array([px * sx, 0.0, pz * sz]); w[1] = surface(np.array([w[0]]), np.array([w[2]]))[0]
    d = math.hypot(w[0] - eye[0], w[2] - eye[2])
    # Its box as a mesh and its quad as a billboard: the pixels it may change.
    corners = [w + np.array([a, b, c]) for a in (lo[0], hi[0]) for b in (lo[1], hi[1]) for c in (lo[2], hi[2])]
    corners += [w + a * width / 2 * right + b * up for a in (-1, 1) for b in (0, height)]
    pts = project(np.array(corners))
    xa, ya = np.floor(pts.min(axis=0)).astype(int) - 3; xb, yb = np.ceil(pts.max(axis=0)).astype(int) + 3
    allowed[max(0, ya):max(0, yb + 1), max(0, xa):max(0, xb + 1)] = True
    if d >= 80:
        beyond[max(0, ya):max(0, yb + 1), max(0, xa):max(0, xb + 1)] = True
        far_count += 1
    if d < mesh_distance:
        kind, point, want = "mesh", w + crown_centre, lit_crown
    elif d >= billboard_distance:
        # The quad's middle shows the tile's middle, (0, top - height / 2, 0) seen along the camera.
        kind, point, want = "billboard", w + (top - height / 2 + (crown_centre[1] - (top - height / 2)) * up[1]) * up, crown
    else:
        continue
    if hidden(point):
        continue
    cx, cy = project(point)[0].astype(int)
    if not (2 <= cx < W - 2 and 2 <= cy < H - 2):
        continue
    got = np.median(plain[cy - 2:cy + 3, cx - 2:cx + 3].reshape(-1, 3), axis=0)
    checked[kind] += 1
    if np.abs(got - want * 255).max() > 12:
        wrong.append((kind, round(d, 1), (cx, cy), tuple(got), tuple(np.round(want * 255))))
if checked["mesh"] < 2 or checked["billboard"] < 3:
    sys.exit("too few visible trees to judge: %s" % checked)
if wrong:
    sys.exit("%d crowns show another colour: %s" % (len(wrong), wrong))
# The LOD-group trees: each shows the level its group picks for the camera's distance (the group's
# size over 2 tan(fov / 2) times the distance to the tree, divided by the quality level's LOD bias,
# 2 at the default level, against each level's screen height; none past the last), drawn by that
# level's renderer in its unlit colour, and nowhere in its place the other level's colour.
prefab = json.load(open(sys.argv[11]))
assets_dir = sys.argv[12]
def asset(path):
    return json.load(open(assets_dir + "/" + path[len("Assets/"):]))
group = next(c for c in prefab["components"] if c["class"] == "LODGroup")
children = {c["m_Name"]: {k["class"]: k for k in c["components"]} for c in prefab["children"]}
by_path = {prefab["m_Name"] + "/" + name + ":MeshRenderer": name for name in children}
levels = []
for lod in group["m_LODs"]:
    (name,) = [by_path[r["renderer"]] for r in lod["renderers"]]
    part = children[name]
    cube = np.array(asset(part["MeshFilter"]["m_Mesh"])["vertices"])
    scale, place = np.array(part["Transform"]["m_LocalScale"]), np.array(part["Transform"]["m_LocalPosition"])
    colour = np.array(asset(part["MeshRenderer"]["m_Materials"][0])["properties"]["_Color"][:3])
    levels.append((lod["screenRelativeHeight"], cube.min(axis=0) * scale + place, cube.max(axis=0) * scale + place, colour))
lod_bias = 2.0
per_metre = 2 * math.tan(math.radians(camera["field of view"]) / 2) / lod_bias
lod_seen = [0] * len(levels); lod_wrong = []
for tree in (t for t in desc["trees"]["instances"] if t["prototype"] == 1):
    px, pz = tree["position"]
    w = np.array([px * sx, 0.0, pz * sz]); w[1] = surface(np.array([w[0]]), np.array([w[2]]))[0]
    relative = group["m_Size"] / (per_metre * np.linalg.norm(w - eye))
    level = next((i for i, l in enumerate(levels) if relative > l[0]), None)
    lo_b, hi_b = levels[0][1], levels[0][2]
    corners = np.array([w + np.array([a, b, c]) for a in (lo_b[0], hi_b[0]) for b in (lo_b[1], hi_b[1]) for c in (lo_b[2], hi_b[2])])
    pts = project(corners)
    xa, ya = np.floor(pts.min(axis=0)).astype(int) - 3; xb, yb = np.ceil(pts.max(axis=0)).astype(int) + 3
    allowed[max(0, ya):max(0, yb + 1), max(0, xa):max(0, xb + 1)] = True
    if level is None:
        continue
    # The upper part of the box, above the grass.
    point = w + np.array([0.0, lo_b[1] + 0.75 * (hi_b[1] - lo_b[1]), 0.0])
    cx, cy = project(point)[0].astype(int)
    if hidden(point) or not (2 <= cx < W - 2 and 2 <= cy < H - 2):
        continue
    got = np.median(plain[cy - 1:cy + 2, cx - 1:cx + 2].reshape(-1, 3), axis=0)
    region = plain[max(0, ya):max(0, yb + 1), max(0, xa):max(0, xb + 1)].reshape(-1, 3)
    others = [k for k in range(len(levels)) if k != level]
    stray = sum(int((np.abs(region - levels[k][3] * 255).max(axis=1) <= 3).sum()) for k in others)
    lod_seen[level] += 1
    if np.abs(got - levels[level][3] * 255).max() > 3 or stray:
        lod_wrong.append((round(float(np.linalg.norm(w - eye)), 1), level, (cx, cy), tuple(got), stray))
if min(lod_seen) < 2:
    sys.exit("too few visible LOD trees of each level to judge: %s" % lod_seen)
if lod_wrong:
    sys.exit("%d LOD trees show another level (distance, level, pixel, colour, pixels of another level): %s" % (len(lod_wrong), lod_wrong))
changed = np.abs(plain - bare).sum(axis=2) > 0
if changed.sum() < 200:
    sys.exit("the trees change only %d pixels" % changed.sum())
stray = changed & ~allowed
if stray.any():
    ys, xs = np.nonzero(stray)
    sys.exit("%d changed pixels lie away from every tree, e.g. x %d, y %d" % (stray.sum(), xs[0], ys[0]))
# At a tree distance of 80 the trees beyond it go, and nothing else changes.
near_only = pngframe.read_array(sys.argv[8], pngframe.screen())[:, :, :3].astype(int)
gone = np.abs(plain - near_only).sum(axis=2) > 0
if far_count < 2 or gone.sum() < 100:
    sys.exit("a tree distance of 80 leaves out %d trees, %d pixels" % (far_count, gone.sum()))
if (gone & ~beyond).any():
    ys, xs = np.nonzero(gone & ~beyond)
    sys.exit("%d pixels changed by a tree distance of 80 lie away from the trees beyond it, e.g. x %d, y %d" % ((gone & ~beyond).sum(), xs[0], ys[0]))
# The mesh trees' three materials (trunk, crown, billboards) and the two LOD levels' each set their pass once.
import re
passes = [int(re.search(r"last frame drew \d+ draw calls, \d+ batches, (\d+) set-pass calls", open(f).read()).group(1)) for f in sys.argv[9:11]]
if passes[0] != passes[1] + 3 + len(levels):
    sys.exit("the frame with trees set %d passes, without %d: expected %d more" % (passes[0], passes[1], 3 + len(levels)))
print("terrain trees: %d pixels drawn by the trees, all in their places; crowns as meshes %d, as billboards %d; %d trees beyond 80 left out;"
      " LOD trees by level %s" % (changed.sum(), checked["mesh"], checked["billboard"], far_count, lod_seen))
PY
echo "terrain sample: grid, size and heights as described, drawn where its samples project"
