#!/usr/bin/python3
"""Independent reference values for the maths tests, computed with numpy in double
precision. Run with Debian's python3 (python3-numpy); paste the output into
MathReferenceValues.h."""
import numpy as np

def rx(a): c, s = np.cos(a), np.sin(a); return np.array([[1,0,0],[0,c,-s],[0,s,c]])
def ry(a): c, s = np.cos(a), np.sin(a); return np.array([[c,0,s],[0,1,0],[-s,0,c]])
def rz(a): c, s = np.cos(a), np.sin(a); return np.array([[c,-s,0],[s,c,0],[0,0,1]])

def axis_angle(axis, angle):
    axis = np.asarray(axis, float); axis = axis / np.linalg.norm(axis)
    k = np.array([[0,-axis[2],axis[1]],[axis[2],0,-axis[0]],[-axis[1],axis[0],0]])
    return np.eye(3) + np.sin(angle) * k + (1 - np.cos(angle)) * k @ k

def cm(m):  # column-major list
    return [float(v) for v in np.asarray(m).T.reshape(-1)]

def lit(v):
    t = "%.9g" % v
    if "." not in t and "e" not in t and "inf" not in t and "nan" not in t:
        t += ".0"
    return t + "f"

def arr(name, vals):
    print("inline constexpr float %s[%d] = {%s};" % (name, len(vals), ", ".join(lit(v) for v in vals)))

A = np.array([[1.5, -2.0, 0.25, 3.0], [0.5, 4.0, -1.0, 2.0], [-3.0, 1.0, 2.5, -0.5], [0.75, 0.0, 1.25, 2.0]])
B = np.array([[0.2, 1.0, -0.7, 0.0], [2.0, -0.3, 0.9, 1.0], [1.1, 0.4, 0.6, -2.0], [0.0, 1.0, 0.5, 1.0]])
arr("kMatA", cm(A)); arr("kMatB", cm(B)); arr("kMatAxB", cm(A @ B)); arr("kMatAInverse", cm(np.linalg.inv(A)))
print("inline constexpr float kMatADeterminant = %s;" % lit(np.linalg.det(A)))

# TRS with a rotation of 0.7 rad about (1, 2, 3) and scale (2, 0.5, 1.5).
axis = np.array([1.0, 2.0, 3.0]); axis /= np.linalg.norm(axis); angle = 0.7
q = list(axis * np.sin(angle / 2)) + [np.cos(angle / 2)]
arr("kTrsQuat", q)
R = axis_angle(axis, angle); S = np.diag([2.0, 0.5, 1.5]); T = np.array([4.0, -1.0, 2.5])
M = np.eye(4); M[:3, :3] = R @ S; M[:3, 3] = T
arr("kTrsMatrix", cm(M)); arr("kTrsInverse", cm(np.linalg.inv(M)))

def gl_frustum(l, r, b, t, n, f):
    return np.array([[2*n/(r-l), 0, (r+l)/(r-l), 0], [0, 2*n/(t-b), (t+b)/(t-b), 0],
                     [0, 0, -(f+n)/(f-n), -2*f*n/(f-n)], [0, 0, -1, 0]])
def gl_ortho(l, r, b, t, n, f):
    return np.array([[2/(r-l), 0, 0, -(r+l)/(r-l)], [0, 2/(t-b), 0, -(t+b)/(t-b)],
                     [0, 0, -2/(f-n), -(f+n)/(f-n)], [0, 0, 0, 1]])
fov, aspect, n, f = 47.0, 1.6, 0.5, 250.0
top = n * np.tan(np.radians(fov) / 2); right = top * aspect
arr("kPerspective47", cm(gl_frustum(-right, right, -top, top, n, f)))
arr("kFrustumOffCentre", cm(gl_frustum(-1.0, 3.0, -0.5, 2.0, 0.7, 90.0)))
arr("kOrthoOffCentre", cm(gl_ortho(-2.0, 6.0, -1.5, 3.5, 0.1, 40.0)))
# The off-centre frustum moved to near 2, far 500.
arr("kFrustumAdjusted", cm(gl_frustum(-1.0 * 2 / 0.7, 3.0 * 2 / 0.7, -0.5 * 2 / 0.7, 2.0 * 2 / 0.7, 2.0, 500.0)))

# Euler (0.3, -0.8, 1.9) in every order, as the rotation matrix (column-major 3 x 3).
e = (0.3, -0.8, 1.9)
X, Y, Z = rx(e[0]), ry(e[1]), rz(e[2])
orders = [Z @ Y @ X, Y @ Z @ X, X @ Z @ Y, Z @ X @ Y, Y @ X @ Z, X @ Y @ Z]
print("inline constexpr float kEulerOrderMatrices[6][9] = {")
for m in orders:
    print("    {%s}," % ", ".join(lit(v) for v in cm(m)))
print("};")

# Slerp of two rotations (dot product well below 0.95) at t = 0.3 (sine form).
def quat(axis, angle):
    axis = np.asarray(axis, float); axis /= np.linalg.norm(axis)
    return np.array(list(axis * np.sin(angle / 2)) + [np.cos(angle / 2)])
qa = quat([0, 1, 0], 0.4); qb = quat([1, 1, 0], 2.1); tt = 0.3
th = np.arccos(np.dot(qa, qb))
qs = (np.sin((1 - tt) * th) * qa + np.sin(tt * th) * qb) / np.sin(th)
arr("kSlerpA", qa); arr("kSlerpB", qb); arr("kSlerpAt03", qs)

# Look rotation of view (1, 2, -3) with up (0, 1, 0): columns x, y, z.
zv = np.array([1.0, 2.0, -3.0]); zv /= np.linalg.norm(zv)
xv = np.cross([0.0, 1.0, 0.0], zv); xv /= np.linalg.norm(xv); yv = np.cross(zv, xv)
arr("kLookMatrix", list(xv) + list(yv) + list(zv))

# From-to rotation of (1, 0, 0) onto (0.3, 0.4, 0.866...) normalised.
fr = np.array([1.0, 0.0, 0.0]); to = np.array([0.3, 0.4, 0.8]); to /= np.linalg.norm(to)
ax = np.cross(fr, to); ang = np.arccos(np.dot(fr, to))
arr("kFromToTarget", to); arr("kFromToMatrix", cm(axis_angle(ax, ang)))

# Half floats with the mantissa truncated: clear the bits below half precision first, then
# numpy's float16 (which rounds) has nothing left to round.
def trunc_half(v):
    v = np.float32(v)
    if not np.isfinite(v):
        return int(np.array([v], np.float16).view(np.uint16)[0])
    a = abs(float(v))
    if a >= 65536.0:
        return 0x7C00 | (0x8000 if v < 0 else 0)
    if a < 2.0 ** -14:  # half subnormal range: multiples of 2^-24, towards zero
        t = np.floor(a / 2.0 ** -24) * 2.0 ** -24
    else:
        bits = np.array([a], np.float32).view(np.uint32)[0] & np.uint32(0xFFFFE000)
        t = float(np.array([bits], np.uint32).view(np.float32)[0])
    h = int(np.array([t], np.float16).view(np.uint16)[0])
    return h | (0x8000 if np.signbit(v) else 0)
halfs = [1.0, -2.0, 0.1, 3.14159265, 65504.0, 65519.0, 1e-5, 6.1e-5, -3e-7, 1e-9, 0.00087, 1000.7, -0.0]
print("inline constexpr float kHalfInputs[%d] = {%s};" % (len(halfs), ", ".join(lit(v) for v in halfs)))
print("inline constexpr unsigned short kHalfTruncated[%d] = {%s};" % (len(halfs), ", ".join("0x%04X" % trunc_half(v) for v in halfs)))

# Published MurmurHash64A, written out again here.
def murmur64a(data, seed):
    m = 0xc6a4a7935bd1e995; r = 47; mask = (1 << 64) - 1
    h = (seed ^ (len(data) * m)) & mask
    nblocks = len(data) // 8
    for i in range(nblocks):
        k = int.from_bytes(data[i*8:i*8+8], 'little')
        k = (k * m) & mask; k ^= k >> r; k = (k * m) & mask
        h ^= k; h = (h * m) & mask
    tail = data[nblocks*8:]
    if tail:
        for i, b in enumerate(tail):
            h ^= b << (8 * i)
        h = (h * m) & mask
    h ^= h >> r; h = (h * m) & mask; h ^= h >> r
    return h
import struct
cells = [(0, 0, 0), (1, -2, 3), (2147483647, 2147483647, 2147483647), (-1, 0, 5)]
print("inline constexpr int kCellCoords[%d][3] = {%s};" % (len(cells), ", ".join("{%d, %d, %d}" % c for c in cells)))
print("inline constexpr unsigned long long kCellHashes[%d] = {%s};" % (len(cells), ", ".join(
    "0x%016XULL" % murmur64a(struct.pack('<iii', *c), 0xDEADBEEF186726FE) for c in cells)))
print("inline constexpr unsigned long long kMurmurHello = 0x%016XULL;  // \"hello world!\" seed 42" % murmur64a(b"hello world!", 42))

# Hermite curve: keys (t, value, inSlope, outSlope).
keys = [(0.0, 0.0, 0.0, 1.0), (1.0, 2.0, -1.0, 0.5), (3.0, -1.0, 0.0, 0.0)]
def hermite(t):
    for (t0, v0, _, o0), (t1, v1, i1, _) in zip(keys, keys[1:]):
        if t0 <= t <= t1:
            d = t1 - t0; u = (t - t0) / d
            return (v0 * (2*u**3 - 3*u**2 + 1) + o0 * d * (u**3 - 2*u**2 + u) + i1 * d * (u**3 - u**2)
                    + v1 * (3*u**2 - 2*u**3))
samples = [0.0, 0.25, 0.5, 0.99, 1.0, 1.5, 2.2, 2.999]
print("inline constexpr float kCurveKeys[3][4] = {%s};" % ", ".join("{%s}" % ", ".join(lit(v) for v in k) for k in keys))
arr("kCurveSampleTimes", samples); arr("kCurveSampleValues", [hermite(t) for t in samples])

# Spherical harmonics of a directional light along normalised (1, 2, 2) with colour (1, 0.5, 0.25):
# real SH basis, L2, times the cosine-lobe convolution (pi, 2pi/3, pi/4) divided by pi, and the
# engine's 2.956793 factor.
dx, dy, dz = np.array([1.0, 2.0, 2.0]) / 3.0
basis = [0.5 / np.sqrt(np.pi), np.sqrt(3 / (4 * np.pi)) * dy, np.sqrt(3 / (4 * np.pi)) * dz, np.sqrt(3 / (4 * np.pi)) * dx,
         0.5 * np.sqrt(15 / np.pi) * dx * dy, 0.5 * np.sqrt(15 / np.pi) * dy * dz,
         0.25 * np.sqrt(5 / np.pi) * (3 * dz * dz - 1), 0.5 * np.sqrt(15 / np.pi) * dx * dz,
         0.25 * np.sqrt(15 / np.pi) * (dx * dx - dy * dy)]
band = [1.0, 2/3, 2/3, 2/3, 1/4, 1/4, 1/4, 1/4, 1/4]
norm = [0.5 / np.sqrt(np.pi), np.sqrt(3 / (4 * np.pi)), np.sqrt(3 / (4 * np.pi)), np.sqrt(3 / (4 * np.pi)),
        0.5 * np.sqrt(15 / np.pi), 0.5 * np.sqrt(15 / np.pi), 0.25 * np.sqrt(5 / np.pi), 0.5 * np.sqrt(15 / np.pi),
        0.25 * np.sqrt(15 / np.pi)]
# stored coefficient: basis function at d x the constant in front of its polynomial x the band weight
coeffs = []
for b, nrm, w in zip(basis, norm, band):
    coeffs.append(b * nrm * w)
arr("kShDirectionalRed", [c * 2.956793 * 1.0 for c in coeffs])
