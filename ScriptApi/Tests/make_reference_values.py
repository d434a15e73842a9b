#!/usr/bin/python3
"""Independent reference values for the script API's value-type and random-number tests.

Written from the formulas alone: the generator in plain integer arithmetic, single-precision
results with numpy float32 scalars evaluated in the order the formulas give, the engine's
rotations and matrices in float64 numpy. Debian's python3 with python3-numpy.

    make_reference_values.py > ReferenceValues.h     regenerate
    make_reference_values.py --check ReferenceValues.h   fail when the header is stale
"""
import math
import struct
import sys

import numpy as np

f32 = np.float32
M32 = 0xFFFFFFFF
out = []


def emit(line):
    out.append(line)


def lit(v):
    v = float(v)
    if math.isnan(v):
        return "std::numeric_limits<float>::quiet_NaN()"
    t = "%.9g" % v
    if "." not in t and "e" not in t and "inf" not in t:
        t += ".0"
    return t + "f"


def floats(name, vals):
    emit("inline constexpr float %s[%d] = {%s};" % (name, len(vals), ", ".join(lit(v) for v in vals)))


def float_rows(name, rows):
    width = len(rows[0])
    emit("inline constexpr float %s[%d][%d] = {%s};" % (name, len(rows), width,
                                                     ", ".join("{%s}" % ", ".join(lit(v) for v in r) for r in rows)))


def f32_from_bits(b):
    return np.array([b], np.uint32).view(np.float32)[0]


# ---------------------------------------------------------------------------------------------
# The generator: xor128 with the multiplier seeding.

class Xor128:
    def __init__(self, seed=None, state=None):
        if state is not None:
            self.s = list(state)
        else:
            x = seed & M32
            y = (x * 1812433253 + 1) & M32
            z = (y * 1812433253 + 1) & M32
            w = (z * 1812433253 + 1) & M32
            self.s = [x, y, z, w]

    def raw(self):
        x, y, z, w = self.s
        t = (x ^ (x << 11)) & M32
        nw = (w ^ (w >> 19) ^ t ^ (t >> 8)) & M32
        self.s = [y, z, w, nw]
        return nw

    def unit(self):
        return f32(self.raw() & 0x7FFFFF) * f32_from_bits(0x34000001)

    def range_float(self, lo, hi):
        u = self.unit()
        return u * f32(lo) + (f32(1) - u) * f32(hi)

    def range_int(self, lo, hi):
        if lo < hi:
            d = (hi - lo) & M32
            r = (lo + self.raw() % d) & M32
        elif hi < lo:
            d = (lo - hi) & M32
            r = (lo - self.raw() % d) & M32
        else:
            return lo
        return r - (1 << 32) if r >= 1 << 31 else r

    def _cos_sin(self, angle):
        return f32(math.cos(float(angle))), f32(math.sin(float(angle)))

    def inside_sphere(self):
        c = f32(1) - f32(2) * self.unit()
        angle = (f32(1) - self.unit()) * f32(6.2831855)
        s = np.sqrt(f32(1) - c * c)
        radius = f32(math.pow(float(self.unit()), float(f32(0.33333334))))
        co, si = self._cos_sin(angle)
        return [radius * s * co, radius * s * si, radius * c]

    def on_sphere(self):
        c = f32(1) - f32(2) * self.unit()
        angle = (f32(1) - self.unit()) * f32(6.2831855)
        s = np.sqrt(f32(1) - c * c)
        co, si = self._cos_sin(angle)
        return [s * co, s * si, c]

    def inside_circle(self):
        angle = (f32(1) - self.unit()) * f32(6.2831855)
        radius = np.sqrt(f32(1) - self.unit())
        co, si = self._cos_sin(angle)
        return [radius * co, radius * si]


# The published check of the step itself.
g = Xor128(state=(123456789, 362436069, 521288629, 88675123))
assert [g.raw() for _ in range(3)] == [3701687786, 458299110, 2500872618]

emit("// The generator.")
seeds = [0, 1, 42, -1, 123456789, -2147483648]
emit("struct SeedCase { int32_t seed; uint32_t state[4]; uint32_t draws[4]; };")
rows = []
for seed in seeds:
    g = Xor128(seed)
    st = list(g.s)
    draws = [g.raw() for _ in range(4)]
    rows.append("{%d, {%s}, {%s}}" % (seed, ", ".join("%du" % v for v in st), ", ".join("%du" % v for v in draws)))
emit("inline const SeedCase kSeedCases[] = {%s};" % ", ".join(rows).replace("{-2147483648,", "{INT32_MIN,"))

dist_seeds = [42, 7]
emit("inline constexpr int32_t kDistributionSeeds[%d] = {%s};" % (len(dist_seeds), ", ".join(str(s) for s in dist_seeds)))
values, ranges, ints, rev_ints, mid_ints, wide_ints, inside, on, circle, after = [], [], [], [], [], [], [], [], [], []
for seed in dist_seeds:
    g = Xor128(seed); values.append([g.unit() for _ in range(4)])
    g = Xor128(seed); ranges.append([g.range_float(-3.5, 10.0) for _ in range(4)])
    g = Xor128(seed); ints.append([g.range_int(0, 100) for _ in range(5)])
    g = Xor128(seed); rev_ints.append([g.range_int(10, 0) for _ in range(4)])
    g = Xor128(seed); mid_ints.append([g.range_int(-5, 5) for _ in range(4)])
    g = Xor128(seed); wide_ints.append([g.range_int(-2147483648, 2147483647) for _ in range(2)])
    g = Xor128(seed); inside.append(sum((g.inside_sphere() for _ in range(3)), []))
    on.append(sum((g.on_sphere() for _ in range(3)), []))
    circle.append(sum((g.inside_circle() for _ in range(3)), []))
    after.append(list(g.s))
float_rows("kValueDraws", values)
float_rows("kRangeDraws", ranges)  # Range(-3.5, 10)
emit("inline constexpr int32_t kRangeIntDraws[2][5] = {%s};" % ", ".join("{%s}" % ", ".join(map(str, r)) for r in ints))
emit("inline constexpr int32_t kRangeIntReversed[2][4] = {%s};" % ", ".join("{%s}" % ", ".join(map(str, r)) for r in rev_ints))
emit("inline constexpr int32_t kRangeIntAroundZero[2][4] = {%s};" % ", ".join("{%s}" % ", ".join(map(str, r)) for r in mid_ints))
emit("inline constexpr int32_t kRangeIntWidest[2][2] = {%s};" % ", ".join(
    "{%s}" % ", ".join("INT32_MIN" if v == -2147483648 else str(v) for v in r) for r in wide_ints))
# Three inside-sphere points, then three on-sphere points and three circle points, drawn in turn.
float_rows("kInsideSphere", inside)
float_rows("kOnSphere", on)
float_rows("kInsideCircle", circle)
emit("inline constexpr uint32_t kStateAfterSpheres[2][4] = {%s};" % ", ".join(
    "{%s}" % ", ".join("%du" % v for v in r) for r in after))

# ---------------------------------------------------------------------------------------------
# Script-side single-precision arithmetic, in the written order.
emit("")
emit("// Vector, quaternion and matrix arithmetic in float32, left to right.")
A = [f32(1.1), f32(-2.3), f32(3.7)]
B = [f32(0.4), f32(5.5), f32(-1.9)]


def dot3(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def length3(a):
    return np.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2])


floats("kVecA", A)
floats("kVecB", B)
floats("kVecCross", [A[1] * B[2] - A[2] * B[1], A[2] * B[0] - A[0] * B[2], A[0] * B[1] - A[1] * B[0]])
floats("kVecDot", [dot3(A, B)])
m = length3(A)
floats("kVecNormalizedA", [A[0] / m, A[1] / m, A[2] / m])
d = [A[i] - B[i] for i in range(3)]
floats("kVecDistance", [np.sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])])
t = f32(0.3)
floats("kVecLerp03", [A[i] + (B[i] - A[i]) * t for i in range(3)])
s = dot3(B, B); k = dot3(A, B)
floats("kVecProjectAOnB", [B[i] * k / s for i in range(3)])
n = [A[i] / m for i in range(3)]
floats("kVecClampA2", [n[i] * f32(2) for i in range(3)])
floats("kVecAngleAB", [f32(math.degrees(math.acos(float(np.clip(dot3(n, [B[i] / length3(B) for i in range(3)]), -1, 1)))))])

QA = [f32(0.1), f32(0.2), f32(0.3), f32(0.9)]
QB = [f32(-0.4), f32(0.5), f32(0.2), f32(0.7)]
x1, y1, z1, w1 = QA; x2, y2, z2, w2 = QB
floats("kQuatA", QA)
floats("kQuatB", QB)
floats("kQuatAxB", [w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2, w1 * y2 + y1 * w2 + z1 * x2 - x1 * z2,
                    w1 * z2 + z1 * w2 + x1 * y2 - y1 * x2, w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2])
P = [f32(1.5), f32(-2.0), f32(0.5)]
X, Y, Z = x1 + x1, y1 + y1, z1 + z1
xx, yy, zz, xy, xz, yz = x1 * X, y1 * Y, z1 * Z, x1 * Y, x1 * Z, y1 * Z
wx, wy, wz = w1 * X, w1 * Y, w1 * Z
floats("kPoint", P)
floats("kQuatATimesPoint", [(f32(1) - (yy + zz)) * P[0] + (xy - wz) * P[1] + (xz + wy) * P[2],
                            (xy + wz) * P[0] + (f32(1) - (xx + zz)) * P[1] + (yz - wx) * P[2],
                            (xz - wy) * P[0] + (yz + wx) * P[1] + (f32(1) - (xx + yy)) * P[2]])

# Column-major: element (r, c) at r + 4c.
MA = [f32(v) for v in [1.5, 0.5, -3.0, 0.75, -2.0, 4.0, 1.0, 0.25, 0.25, -1.0, 2.5, 1.25, 3.0, 2.0, -0.5, 2.0]]
MB = [f32(v) for v in [0.2, 2.0, 1.1, 0.0, 1.0, -0.3, 0.4, 1.0, -0.7, 0.9, 0.6, 0.5, 0.0, 1.0, -2.0, 1.0]]


def el(mm, r, c):
    return mm[r + 4 * c]


floats("kMatA", MA)
floats("kMatB", MB)
prod = [None] * 16
for c in range(4):
    for r in range(4):
        prod[r + 4 * c] = el(MA, r, 0) * el(MB, 0, c) + el(MA, r, 1) * el(MB, 1, c) + el(MA, r, 2) * el(MB, 2, c) + el(MA, r, 3) * el(MB, 3, c)
floats("kMatAxB", prod)
rows3 = [el(MA, r, 0) * P[0] + el(MA, r, 1) * P[1] + el(MA, r, 2) * P[2] + el(MA, r, 3) for r in range(4)]
recip = f32(1) / rows3[3]
floats("kMatAPoint", [rows3[0] * recip, rows3[1] * recip, rows3[2] * recip])
floats("kMatAPoint3x4", rows3[:3])
floats("kMatAVector", [el(MA, r, 0) * P[0] + el(MA, r, 1) * P[1] + el(MA, r, 2) * P[2] for r in range(3)])

# ---------------------------------------------------------------------------------------------
# The engine's rotations and matrices, float64.
emit("")
emit("// Engine rotations and matrices (float64); quaternions as (x, y, z, w).")


def rx(a): c, s = math.cos(a), math.sin(a); return np.array([[1, 0, 0], [0, c, -s], [0, s, c]])
def ry(a): c, s = math.cos(a), math.sin(a); return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])
def rz(a): c, s = math.cos(a), math.sin(a); return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def axis_angle_quat(axis, angle):
    axis = np.asarray(axis, float); axis = axis / np.linalg.norm(axis)
    return np.concatenate([axis * math.sin(angle / 2), [math.cos(angle / 2)]])


def quat_matrix(q):
    x, y, z, w = q
    return np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)],
                     [2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)],
                     [2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)]])


def matrix_quat(mm):
    tr = mm[0, 0] + mm[1, 1] + mm[2, 2]
    if tr > 0:
        s = math.sqrt(tr + 1.0) * 2
        return np.array([(mm[2, 1] - mm[1, 2]) / s, (mm[0, 2] - mm[2, 0]) / s, (mm[1, 0] - mm[0, 1]) / s, 0.25 * s])
    i = int(np.argmax([mm[0, 0], mm[1, 1], mm[2, 2]]))
    j, k = (i + 1) % 3, (i + 2) % 3
    s = math.sqrt(1.0 + mm[i, i] - mm[j, j] - mm[k, k]) * 2
    q = np.zeros(4)
    q[i] = 0.25 * s
    q[j] = (mm[j, i] + mm[i, j]) / s
    q[k] = (mm[k, i] + mm[i, k]) / s
    q[3] = (mm[k, j] - mm[j, k]) / s
    return q


floats("kAngleAxis73", axis_angle_quat([1, 2, 3], math.radians(73)))
fr = np.array([1.0, 0.0, 0.0]); to = np.array([0.3, 0.4, 0.8])
ax = np.cross(fr, to); ang = math.acos(np.dot(fr, to) / np.linalg.norm(to))
floats("kFromToXToTarget", axis_angle_quat(ax, ang))
zv = np.array([1.0, 2.0, -3.0]); zv /= np.linalg.norm(zv)
xv = np.cross([0.0, 1.0, 0.0], zv); xv /= np.linalg.norm(xv); yv = np.cross(zv, xv)
floats("kLookForwardUp", matrix_quat(np.column_stack([xv, yv, zv])))
ua = np.array([float(v) for v in QA]); ua /= np.linalg.norm(ua)
ub = np.array([float(v) for v in QB]); ub /= np.linalg.norm(ub)
floats("kUnitQuatA", ua)
floats("kUnitQuatB", ub)
th = math.acos(np.dot(ua, ub))
floats("kSlerp03", (math.sin(0.7 * th) * ua + math.sin(0.3 * th) * ub) / math.sin(th))
lq = ua + (ub - ua) * 0.3
floats("kLerp03", lq / np.linalg.norm(lq))
# Rotation order 4: z first, then x, then y.
euler = (30.0, -45.0, 100.0)
R = ry(math.radians(euler[1])) @ rx(math.radians(euler[0])) @ rz(math.radians(euler[2]))
floats("kEuler30m45x100", matrix_quat(R))
floats("kEulerAnglesBack", [30.0, 315.0, 100.0])
pos = np.array([4.0, -1.0, 2.5]); scale = np.array([2.0, 0.5, 1.5])
M = np.eye(4); M[:3, :3] = quat_matrix(ua) @ np.diag(scale); M[:3, 3] = pos
floats("kTrsPosition", pos); floats("kTrsScale", scale)
floats("kTrsMatrix", M.T.reshape(-1))
MAd = np.array([float(v) for v in MA]).reshape(4, 4).T
floats("kMatAInverse", np.linalg.inv(MAd).T.reshape(-1))

# ---------------------------------------------------------------------------------------------
emit("")
emit("// Mathf through double precision, rounded once.")
cases = [("Sin", math.sin, [0.5]), ("Cos", math.cos, [2.0]), ("Tan", math.tan, [1.2]), ("Asin", math.asin, [0.3]),
         ("Acos", math.acos, [-0.7]), ("Atan", math.atan, [5.0]), ("Atan2", math.atan2, [-1.0, -2.0]),
         ("Pow", math.pow, [2.5, 3.3]), ("Log", math.log, [10.0]), ("LogBase", lambda a, b: math.log(a) / math.log(b), [8.0, 2.0])]
for name, fn, args in cases:
    floats("kMathf%s" % name, [f32(fn(*[float(f32(a)) for a in args]))])
rounds = [0.5, 1.5, 2.5, 3.5, -0.5, -1.5, -2.5, 2.4999998, -7.5, 1e10, 0.49999997]
floats("kRoundInputs", rounds)
floats("kRoundResults", [round(float(f32(v))) for v in rounds])

emit("")
emit("// Engine colour space conversions (float64).")
g_in = [0.02, 0.5, 0.9, 1.0, 2.0]
floats("kGammaInputs", g_in)
floats("kGammaToLinear", [v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4 if v < 1 else 1.0 if v == 1 else v ** 2.2
                          for v in (float(f32(x)) for x in g_in)])
l_in = [-1.0, 0.002, 0.5, 1.0, 3.0]
floats("kLinearInputs", l_in)
floats("kLinearToGamma", [0.0 if v <= 0 else v * 12.92 if v <= 0.0031308 else 1.055 * v ** float(f32(0.4166667)) - 0.055 if v < 1
                          else 1.0 if v == 1 else v ** float(f32(0.45454547)) for v in (float(f32(x)) for x in l_in)])

emit("")
emit("// Two-dimensional improved noise (float32), mapped as (n + 0.69) / 1.483.")
PERM = [151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142, 8, 99, 37, 240, 21, 10,
        23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32, 57, 177, 33, 88, 237, 149, 56, 87,
        174, 20, 125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122, 60, 211,
        133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54, 65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89,
        18, 169, 200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38,
        147, 118, 126, 255, 82, 85, 212, 207, 206, 59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44,
        154, 163, 70, 221, 153, 101, 155, 167, 43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104,
        218, 246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107, 49, 192,
        214, 31, 181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93, 222, 114, 67, 29, 24,
        72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180]
assert sorted(PERM) == list(range(256))
PP = PERM + PERM


def grad(h, dx, dy):
    h &= 15
    a = dx if h < 8 else dy
    b = dy if h < 4 else (dx if h in (12, 14) else f32(0))
    return (-a if h & 1 else a) + (-b if h & 2 else b)


def noise2(x, y):
    x, y = abs(f32(x)), abs(f32(y))
    xi, yi = int(x), int(y)
    X, Y = xi & 255, yi & 255
    fx, fy = x - f32(xi), y - f32(yi)
    cx, cy = min(fx, f32(1)), min(fy, f32(1))
    u = cx * cx * cx * (cx * (cx * f32(6) - f32(15)) + f32(10))
    v = cy * cy * cy * (cy * (cy * f32(6) - f32(15)) + f32(10))
    A = PP[X] + Y; Bh = PP[X + 1] + Y
    c00 = grad(PP[PP[A]], fx, fy); c10 = grad(PP[PP[Bh]], fx - f32(1), fy)
    c01 = grad(PP[PP[A + 1]], fx, fy - f32(1)); c11 = grad(PP[PP[Bh + 1]], fx - f32(1), fy - f32(1))
    lerp = lambda a, b, t: a + t * (b - a)
    return lerp(lerp(c00, c10, u), lerp(c01, c11, u), v)


noise_pts = [(0.0, 0.0), (0.5, 0.5), (1.25, 3.7), (-1.25, 3.7), (257.25, 3.7), (10.1, 20.9), (3.0, 4.0), (0.3, 0.3)]
float_rows("kNoisePoints", noise_pts)
floats("kNoiseMapped", [(noise2(x, y) + f32(0.69)) / f32(1.483) for x, y in noise_pts])

emit("")
emit("// Hash128 text: the four words as little-endian bytes, two hex digits each.")
hashes = [(1, 0, 0, 0), (256, 0, 0, 0), (0x01234567, 0x89ABCDEF, 0xDEADBEEF, 0xFFFFFFFF)]
emit("struct HashTextCase { uint32_t u[4]; const char* text; };")
emit("inline const HashTextCase kHashTexts[] = {%s};" % ", ".join(
    "{{%s}, \"%s\"}" % (", ".join("0x%08Xu" % v for v in h), struct.pack("<4I", *h).hex()) for h in hashes))

text = "#pragma once\n// Generated by make_reference_values.py; do not edit.\n#include <cstdint>\n#include <limits>\n\n" + "\n".join(out) + "\n"
if len(sys.argv) > 2 and sys.argv[1] == "--check":
    with open(sys.argv[2]) as f:
        if f.read() != text:
            sys.exit("%s is not what make_reference_values.py makes; regenerate it" % sys.argv[2])
else:
    sys.stdout.write(text)
