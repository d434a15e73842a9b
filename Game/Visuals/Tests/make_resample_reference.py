#!/usr/bin/python3
"""Bilinear resampling of a small test image, computed with numpy alone, for the texture
helpers' test (LodTextureTests.cpp) to compare its resampler with.

Whole-image float32 arithmetic: source coordinates x / (dw / sw) and y / (dh / sh), the
floor and ceiling neighbours, weights 1 - distance, a neighbour past the last column or row
left out with its weight. The source is 5 x 3, each channel a different ramp.

    make_resample_reference.py > ResampleReference.h          regenerate
    make_resample_reference.py --check ResampleReference.h    fail when the header is stale
"""
import sys

import numpy as np

f32 = np.float32
SW, SH = 5, 3
TARGETS = [(8, 5), (3, 2), (7, 3), (5, 6), (2, 1), (10, 1)]


def source():
    y, x = np.mgrid[0:SH, 0:SW].astype(f32)
    r = x / f32(SW - 1)
    g = y / f32(SH - 1)
    b = (x * f32(3) + y * f32(7)) % f32(5) / f32(4)
    a = f32(1) - (x + y) / f32(SW + SH)
    return np.stack([r, g, b, a], axis=-1).astype(f32)


def resample(p, dw, dh):
    sh, sw = p.shape[:2]
    fy = np.arange(dh, dtype=f32) / (f32(dh) / f32(sh))
    fx = np.arange(dw, dtype=f32) / (f32(dw) / f32(sw))
    y0, y1 = np.floor(fy).astype(int), np.ceil(fy).astype(int)
    x0, x1 = np.floor(fx).astype(int), np.ceil(fx).astype(int)
    wy0, wy1 = f32(1) - (fy - y0.astype(f32)), f32(1) - (y1.astype(f32) - fy)
    wx0, wx1 = f32(1) - (fx - x0.astype(f32)), f32(1) - (x1.astype(f32) - fx)
    upper = (y0 < y1) & (y1 < sh)
    right = (x0 < x1) & (x1 < sw)
    y1c, x1c = np.minimum(y1, sh - 1), np.minimum(x1, sw - 1)
    q = p[y0][:, x0] * wy0[:, None, None] * wx0[None, :, None]
    q = q + np.where(right[None, :, None], p[y0][:, x1c] * wy0[:, None, None] * wx1[None, :, None], f32(0))
    q = q + np.where(upper[:, None, None], p[y1c][:, x0] * wy1[:, None, None] * wx0[None, :, None], f32(0))
    both = upper[:, None, None] & right[None, :, None]
    q = q + np.where(both, p[y1c][:, x1c] * wy1[:, None, None] * wx1[None, :, None], f32(0))
    return q.astype(f32)


def floats(a):
    return ", ".join("%.9ef" % v for v in a.reshape(-1))


def header():
    p = source()
    out = ["// Made by make_resample_reference.py (numpy); regenerate rather than edit.",
           "#pragma once", "#include <cstdint>", "#include <vector>", "", "namespace Game::test", "{",
           "struct ResampleCase", "{", "    int32_t width, height;", "    std::vector<float> rgba; // row by row", "};", "",
           "inline constexpr int32_t kResampleSourceWidth = %d, kResampleSourceHeight = %d;" % (SW, SH),
           "inline const std::vector<float> kResampleSource = {%s};" % floats(p), "",
           "inline const std::vector<ResampleCase> kResampleCases = {"]
    for dw, dh in TARGETS:
        out.append("    {%d, %d, {%s}}," % (dw, dh, floats(resample(p, dw, dh))))
    out += ["};", "} // namespace Game::test", ""]
    return "\n".join(out)


if __name__ == "__main__":
    text = header()
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        if open(sys.argv[2]).read() != text:
            sys.exit("%s is stale: run make_resample_reference.py > %s" % (sys.argv[2], sys.argv[2]))
    else:
        sys.stdout.write(text)
