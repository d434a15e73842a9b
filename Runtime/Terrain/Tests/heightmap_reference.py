#!/usr/bin/env python3
# The height map's heights, normals, patch errors and bounds against numpy over the
# same 16-bit grid: run by CTest with the terrain test program's path.
import json, os, subprocess, sys, tempfile
try:
    import numpy as np
except ImportError:
    print("numpy is needed for the height map check")
    sys.exit(77)

program = sys.argv[1]
with tempfile.TemporaryDirectory() as work:
    out = os.path.join(work, "values.json")
    env = dict(os.environ, ORVAN_HEIGHTMAP_REFERENCE_OUT=out)
    subprocess.run([program, "--gtest_filter=HeightmapReference.*"], env=env, check=True, stdout=subprocess.DEVNULL)
    d = json.load(open(out))

L = d["levels"]; sx, sy, sz = d["scale"]
side = 16 * 2 ** L + 1
raw = np.array(d["raw"], dtype=np.float64).reshape(side, side)   # [x, y]
h = raw * sy / 32766.0
fail = []

def sample(x, y):
    return h[min(max(x, 0), side - 1), min(max(y, 0), side - 1)]

# Patch errors: the bilinear 17 x 17 grid against every fine sample.
errors, bounds = [], []
for level in range(L + 1):
    step, count = 2 ** level, 2 ** (L - level)
    for py in range(count):
        for px in range(count):
            xs = [(px * 16 + i) * step for i in range(17)]
            ys = [(py * 16 + j) * step for j in range(17)]
            grid = np.array([[sample(a, b) for b in ys] for a in xs])
            if level == 0:
                errors.append(0.0)
            else:
                fine = 16 * step
                i = np.arange(fine + 1)
                ci = i // step; ni = np.minimum(ci + 1, 16); fi = (i - ci * step) / step
                I, J = np.meshgrid(i, i, indexing="ij")
                CI, CJ = ci[I], ci[J]; NI, NJ = ni[I], ni[J]; FI, FJ = fi[I], fi[J]
                coarse = (grid[CI, CJ] * (1 - FI) + grid[NI, CJ] * FI) * (1 - FJ) + (grid[CI, NJ] * (1 - FI) + grid[NI, NJ] * FI) * FJ
                truth = h[np.clip(px * fine + I, 0, side - 1), np.clip(py * fine + J, 0, side - 1)]
                errors.append(float(np.abs(coarse - truth).max()))
            s = 16 * step
            lo, hi = grid.min(), grid.max()
            ext_y = max((hi - lo) / 2, 0.0001)
            bounds.append([(px + 0.5) * s * sx, (lo + hi) / 2, (py + 0.5) * s * sz, s * sx / 2, ext_y, s * sz / 2])

def close(a, b):
    return bool((np.abs(np.asarray(a, dtype=np.float64) - np.asarray(b, dtype=np.float64)) <= 1e-5).all())

if not close(errors, d["errors"]):
    fail.append("patch errors differ: %s" % np.max(np.abs(np.array(errors) - d["errors"])))
if not close(bounds, d["bounds"]):
    fail.append("patch bounds differ: %s" % np.max(np.abs(np.array(bounds) - np.array(d["bounds"]))))

for u, v, height, x, y, nx, ny, nz in d["samples"]:
    fx, fz = u * (side - 1), v * (side - 1)
    x0, z0 = int(fx), int(fz); dx, dz = fx - x0, fz - z0
    h00, h10, h01, h11 = sample(x0, z0), sample(x0 + 1, z0), sample(x0, z0 + 1), sample(x0 + 1, z0 + 1)
    want = h00 + dx * (h10 - h00) + dz * (h11 - h10) if dx > dz else h00 + dz * (h01 - h00) + dx * (h11 - h01)
    if abs(want - height) > 1e-5:
        fail.append("height at (%g, %g): %g, numpy %g" % (u, v, height, want))
    x, y = int(x), int(y)
    gx = (sample(x + 1, y - 1) + 2 * sample(x + 1, y) + sample(x + 1, y + 1) - sample(x - 1, y - 1) - 2 * sample(x - 1, y) - sample(x - 1, y + 1)) / sx
    gz = (sample(x - 1, y + 1) + 2 * sample(x, y + 1) + sample(x + 1, y + 1) - sample(x - 1, y - 1) - 2 * sample(x, y - 1) - sample(x + 1, y - 1)) / sz
    n = np.array([-gx, 8.0, -gz]); n /= np.linalg.norm(n)
    if np.abs(n - [nx, ny, nz]).max() > 1e-5:
        fail.append("normal at (%d, %d): %s, numpy %s" % (x, y, [nx, ny, nz], n))

# The kit's height field over the sample terrain's grid, made here from its description as the
# data builder makes it: downward rays must meet the two-triangle surface within 1e-4.
desc = json.load(open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../Assets/Resources/Terrains/Hills.terrain.json")))
n = desc["resolution"]; hx, hy, hz = desc["size"]
levels = int(round(np.log2((n - 1) / 16)))
step_x, step_z = hx / (n - 1), hz / (n - 1)
gx = np.arange(n)[:, None] * step_x; gz = np.arange(n)[None, :] * step_z
hh = np.full((n, n), desc["heights"].get("base", 0.0))
for sine in desc["heights"]["sines"]:
    hh = hh + sine["amplitude"] * np.sin(sine["frequency"][0] * gx + sine["frequency"][1] * gz + sine["phase"])
hills = np.rint(np.clip(hh, 0, 1) * 32766).astype(np.int64)   # [x, z]
rng = np.random.default_rng(110)
# Random places, the near corner and places on grid lines; a ray exactly on the far border
# lies outside the field's last triangles (the physics library's edge rule).
places = np.concatenate([rng.uniform(0, 1, (300, 2)), [[0, 0], [0.5, 0.5], [0.25, 0.75], [0.999, 0.999], [0, 0.5]]]) * [hx, hz]
with tempfile.TemporaryDirectory() as work:
    src, out = os.path.join(work, "grid.txt"), os.path.join(work, "hits.txt")
    with open(src, "w") as f:
        f.write("%d %r %r %r\n" % (levels, step_x, float(hy), step_z))
        f.write(" ".join(str(v) for v in hills.reshape(-1)) + "\n%d\n" % len(places))
        f.write("\n".join("%r %r" % (a, b) for a, b in places) + "\n")
    env = dict(os.environ, ORVAN_HEIGHTFIELD_REFERENCE_IN=src, ORVAN_HEIGHTFIELD_REFERENCE_OUT=out)
    subprocess.run([program, "--gtest_filter=HeightmapReference.CastsTheHeightFieldsRaysOverAGivenGrid"], env=env, check=True, stdout=subprocess.DEVNULL)
    hits = np.loadtxt(out)
g = hills * hy / 32766.0
worst = 0.0
for x, z, hit, y in hits:
    fx, fz = x / np.float32(step_x), z / np.float32(step_z)
    x0, z0 = min(int(fx), n - 2), min(int(fz), n - 2)
    dx, dz = fx - x0, fz - z0
    h00, h10, h01, h11 = g[x0, z0], g[x0 + 1, z0], g[x0, z0 + 1], g[x0 + 1, z0 + 1]
    want = h00 + dx * (h10 - h00) + dz * (h11 - h10) if dx > dz else h00 + dz * (h01 - h00) + dx * (h11 - h01)
    if not hit:
        fail.append("the height field missed the ray at (%g, %g)" % (x, z))
        continue
    worst = max(worst, abs(y - want))
    if abs(y - want) > 1e-4:
        fail.append("height field at (%g, %g): %g, numpy %g" % (x, z, y, want))
if len(hits) != len(places):
    fail.append("%d rays answered of %d" % (len(hits), len(places)))

for f in fail:
    print(f)
print("height map against numpy: %d patches, %d samples; sample grid's height field: %d rays (worst %.2g); %s"
      % (len(errors), len(d["samples"]), len(hits), worst, "FAIL" if fail else "ok"))
sys.exit(1 if fail else 0)
