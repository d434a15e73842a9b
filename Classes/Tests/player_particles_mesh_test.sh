#!/bin/sh
# Mesh shapes and mesh particles through the data builder and the real player
# (Assets/Scenes/ParticleMeshSample.scene.json), under the particles sample's orthographic
# camera: world (x, y) lands on pixel (W / 2 + s x, H / 2 + s y) from the bottom left,
# s = H / 11.36. MeshShape bursts 40 still particles from the vertices of Cube.mesh (seed 5):
# each one's place is worked out below from the mesh file and a transcription of the shape
# generator (xorshift128, one raw draw a particle picks a triangle corner), and the frame shows
# green at the four projected corners and the background at the cube's centre. Wedge draws one
# particle as a copy of ParticleWedge.mesh (a right triangle over the lower left half of its
# unit square), TurnedWedge the same turned a quarter about z (the lower right half), Cube a
# cube of Cube.mesh turned 45 degrees about x (as tall as the square's diagonal): each shape's
# inside and the background just outside it, where a billboard of the same size would differ.
# SkinShape bursts 20 still particles from the vertices of SkinStrip's skinned mesh (SkinnedStrip.mesh
# on bones SkinBone0 and SkinBone1, the second turned a quarter about z): each place is the vertex
# posed by its weighted bones, worked out below from the mesh file and the scene, and is drawn
# green; the bind pose's top corner, where nothing posed lies, stays the background.
# TintedWedge draws a white particle as ParticleTintedWedge.mesh, whose vertex colours are all
# (0.5, 1, 1, 1): its inside is the particle's white times the mesh's colour, 255 x 129 >> 8 = 128
# in red.
#   player_particles_mesh_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/scene_bundle.sh"
run_scene_case Assets/Scenes/ParticleMeshSample.scene 130
for line in "MeshShape has 40" "Wedge has 1" "TurnedWedge has 1" "Cube has 1" "TintedWedge has 1" "SkinShape has 20"; do
  grep -qx "ParticlesSample: $line particles at frame 60" "$work/out" || { cat "$work/out"; echo "missing: $line particles at frame 60"; exit 1; }
done
if grep -q "Mesh particle system has too many vertices\|Invalid normalTangentMask" "$work/out"; then cat "$work/out"; echo "a mesh particle warning"; exit 1; fi
"$python" - "$(dirname "$0")" "$work/frame.png" "$work/out" "$assets/Resources/Meshes/Cube.mesh" "$assets/Resources/Meshes/SkinnedStrip.mesh" "$assets/Scenes/ParticleMeshSample.scene.json" <<'PY' || exit 1
import json, re, sys
sys.path.insert(0, sys.argv[1])
import pngframe
logged = {}
for line in open(sys.argv[3]):
    m = re.match(r"ParticlesSample: (\w+) particle (\d+) at \(([-\d.]+), ([-\d.]+), ([-\d.]+)\) life ([-\d.]+) of ([-\d.]+)$", line.strip())
    if m:
        logged.setdefault(m.group(1), []).append(tuple(float(v) for v in m.groups()[2:5]))
failed = False
def fail(text):
    global failed
    print(text)
    failed = True
# The mesh shape: twelve triangles of equal area keep the file's order; raw mod 36 is the
# corner, i.e. the k-th entry of the triangle list.
cube = json.load(open(sys.argv[4]))
M = 0xFFFFFFFF
def seeded(s):
    x = s & M; y = (x * 1812433253 + 1) & M; z = (y * 1812433253 + 1) & M; w = (z * 1812433253 + 1) & M
    return [x, y, z, w]
def step(st):
    x, y, z, w = st
    t = (x ^ (x << 11)) & M
    st[:] = [y, z, w, (w ^ (w >> 19) ^ t ^ (t >> 8)) & M]
    return st[3]
shape = seeded(5)
expected = [cube["vertices"][cube["triangles"][step(shape) % len(cube["triangles"])]] for _ in range(40)]
got = logged.get("MeshShape", [])
if len(got) != 40:
    fail("%d mesh shape particles, expected 40" % len(got))
for i, (g, w) in enumerate(zip(got, expected)):
    if any(abs(a - b) > 1e-4 for a, b in zip(g, w)):
        fail("mesh shape particle %d at %s, expected the cube's vertex %s" % (i, g, w))
# The skinned shape: bone world matrix x bind pose, summed by the vertex's weights, on each vertex
# chosen as above (four triangles of equal area keep the file's order).
strip = json.load(open(sys.argv[5]))
scene = {g["m_Name"]: g for g in json.load(open(sys.argv[6]))["gameObjects"]}
def mat_mul(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(4)) for c in range(4)] for r in range(4)]
def bone_matrix(name):
    t = scene[name]["components"][0]
    px, py, pz = t.get("m_LocalPosition", [0, 0, 0])
    x, y, z, w = t.get("m_LocalRotation", [0, 0, 0, 1])
    return [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w), px],
            [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w), py],
            [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y), pz], [0, 0, 0, 1]]
binds = [[[b[c * 4 + r] for c in range(4)] for r in range(4)] for b in strip["bindposes"]]
skinning = [mat_mul(bone_matrix(n), binds[i]) for i, n in enumerate(("SkinBone0", "SkinBone1"))]
def posed(v):
    x, y, z = strip["vertices"][v]
    bw = strip["boneWeights"][v]
    out = [0.0, 0.0, 0.0]
    for b, wt in zip(bw["bones"][:2], bw["weights"][:2]):
        m = skinning[b]
        for r in range(3):
            out[r] += wt * (m[r][0] * x + m[r][1] * y + m[r][2] * z + m[r][3])
    return out
system = scene["SkinShape"]["components"][0]["m_LocalPosition"]
skin_rng = seeded(12)
skin_expected = [[a - b for a, b in zip(posed(strip["triangles"][step(skin_rng) % len(strip["triangles"])]), system)] for _ in range(20)]
skin_got = logged.get("SkinShape", [])
if len(skin_got) != 20:
    fail("%d skinned shape particles, expected 20" % len(skin_got))
for i, (g, w) in enumerate(zip(skin_got, skin_expected)):
    if any(abs(a - b) > 1e-4 for a, b in zip(g, w)):
        fail("skinned shape particle %d at %s, expected the posed vertex %s" % (i, g, w))
width, height, bpp, rows = pngframe.read_rows(sys.argv[2], pngframe.screen())
scale = height / (2 * 5.68)
clear = (51, 102, 153)
def check(wx, wy, want, what):
    px, py = int(round(width / 2 + scale * wx)), int(round(height / 2 + scale * wy))
    if not (0 <= px < width and 0 <= py < height):
        fail("%s at world (%.2f, %.2f) lies off the %d x %d frame" % (what, wx, wy, width, height))
        return
    row = rows[height - 1 - py]
    have = tuple(row[px * bpp:px * bpp + 3])
    if any(abs(a - b) > 3 for a, b in zip(have, want)):
        fail("%s at world (%.2f, %.2f), pixel (%d, %d): %s, expected %s" % (what, wx, wy, px, py, have, want))
for cx, cy in ((-2, 1.5), (-1, 1.5), (-2, 2.5), (-1, 2.5)):
    check(cx, cy, (0, 255, 0), "a mesh shape particle on the cube's corner")
check(-1.5, 2, clear, "the background at the cube's centre")
for x, y, _ in skin_got:
    check(x + system[0], y + system[1], (0, 255, 0), "a skinned shape particle on its posed vertex")
check(-2.4, -3.0, clear, "the background at the skinned strip's bind-pose top corner")
# The wedge at (1.5, 2): its lower left half; the turned wedge at (1.5, -1.5): its lower right half.
orange, yellow, magenta = (255, 128, 0), (255, 255, 0), (255, 0, 255)
check(1.5 - 0.3, 2 - 0.3, orange, "the wedge's inside")
check(1.5 + 0.3, 2 + 0.3, clear, "the background beyond the wedge's long side")
check(1.5 + 0.3, -1.5 - 0.3, yellow, "the turned wedge's inside")
check(1.5 - 0.3, -1.5 + 0.3, clear, "the background beyond the turned wedge's long side")
check(1.5 - 0.3, 4.2 - 0.3, (128, 255, 255), "the tinted wedge's inside (white times its vertex colours)")
check(1.5 + 0.3, 4.2 + 0.3, clear, "the background beyond the tinted wedge's long side")
# The cube at (-1.5, -1.5) turned 45 degrees about x: 1 wide, 2 x 0.5 x cos 45 = 1.414 tall.
check(-1.5, -1.5 + 0.65, magenta, "the turned cube above a square's edge")
check(-1.5, -1.5 + 0.78, clear, "the background above the turned cube")
check(-1.5 + 0.45, -1.5, magenta, "the turned cube's side")
check(-1.5 + 0.56, -1.5, clear, "the background beside the turned cube")
sys.exit(1 if failed else 0)
PY
echo "mesh particles sample: the mesh shape's particles on the cube's vertices from its seed, the wedges and the turned cube drawn as mesh copies"
