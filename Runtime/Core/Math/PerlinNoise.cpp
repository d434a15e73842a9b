/*
 * Computes smooth 2D noise by hashing the four corners of the cell around a point, taking a
 * gradient value at each corner and blending the four with faded fractions. GradientNoise2D holds
 * no changing state: its only shared data is a constant permutation table, so equal inputs give
 * equal results.
 */
#include "Runtime/Core/Math/PerlinNoise.h"

#include <cmath>
#include <cstdint>

namespace
{
// The reference permutation of 0 to 255, written twice so corner lookups need no wrap.
constexpr int32_t kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142, 8,   99,
    37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203, 117, 35,  11,  32,
    57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166,
    77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,
    65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
    164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212,
    207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,
    221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104,
    218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107,
    49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
    222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

struct Table
{
    // The largest index used is 511: a permutation value of 255 plus Y = 255 plus 1 for the next
    // row.
    int32_t p[512];
    constexpr Table() : p()
    {
        for (int i = 0; i < 512; ++i)
            p[i] = kPermutation[i & 255];
    }
};
constexpr Table kTable;

// The curve has zero slope and zero curvature at 0 and 1, so neighbouring cells join without a
// visible crease. Fade(0.5) is 0.5.
inline float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
inline float Lerp(float a, float b, float t) { return a + t * (b - a); }

// The reference gradient with dz = 0.
inline float Grad(int32_t hash, float x, float y)
{
    // The low four bits pick the direction: hash 12 gives y + x, hash 9 gives -y.
    const int32_t h = hash & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : 0.0f);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}
}

float GradientNoise2D(float x, float y)
{
    // Dropping the sign mirrors the noise about both axes, so x = -3.25 and x = 3.25 give the same
    // value.
    x = std::fabs(x);
    y = std::fabs(y);
    // Truncation, done in double so values beyond the int range wrap instead of overflowing.
    const double xt = std::trunc(static_cast<double>(x)), yt = std::trunc(static_cast<double>(y));
    // A NaN or infinite coordinate picks cell 0 and gives a NaN fraction, so NaN comes out.
    const int32_t X = std::isfinite(xt) ? static_cast<int32_t>(std::fmod(xt, 256.0)) : 0;
    // A y of 300.7 truncates to 300 and lands in cell 44.
    const int32_t Y = std::isfinite(yt) ? static_cast<int32_t>(std::fmod(yt, 256.0)) : 0;
    const float fx = x - static_cast<float>(xt), fy = y - static_cast<float>(yt);
    const float u = Fade(fx < 1.0f ? fx : 1.0f), v = Fade(fy < 1.0f ? fy : 1.0f);
    const int32_t* P = kTable.p;
    const int32_t A = P[X] + Y, B = P[X + 1] + Y;
    // Each corner sees the point relative to itself, hence the - 1.0f for the far corners. On a
    // lattice point both fractions and both blend weights are 0, so only the first corner counts
    // and it gives 0.
    return Lerp(Lerp(Grad(P[P[A]], fx, fy), Grad(P[P[B]], fx - 1.0f, fy), u),
                Lerp(Grad(P[P[A + 1]], fx, fy - 1.0f), Grad(P[P[B + 1]], fx - 1.0f, fy - 1.0f), u), v);
}
