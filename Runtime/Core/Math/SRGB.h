#pragma once
// The one conversion between sRGB-encoded and linear values. Inside [0, 1] it is the sRGB
// transfer curve (a linear toe, then a 2.4 power); above 1 (HDR colours) a plain 2.2 power,
// which meets the curve at 1; below 0 nothing is encoded.
#include <cmath>

inline float SRGBToLinear(float v)
{
    if (v <= 0.04045f)
        return v / 12.92f;
    if (v < 1.0f)
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 2.2f);
}

inline float LinearToSRGB(float v)
{
    if (!(v > 0.0f))
        return 0.0f;
    if (v <= 0.0031308f)
        return 12.92f * v;
    if (v < 1.0f)
        return 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 1.0f / 2.2f);
}
