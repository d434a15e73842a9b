#pragma once
// A colour ramp over [0, 1] with up to eight colour keys and eight alpha keys. Colour key i
// uses the rgb of m_Keys[i], alpha key i its alpha; times are 0..65535 for 0..1.
#include <cstdint>

#include "Runtime/Core/Math/Color.h"

enum
{
    kGradientMaxNumKeys = 8,
    kGradientLookupMaxKeys = 16,
};

// The integer form the particle system evaluates.
struct GradientLookup
{
    ColorRGBA32 colors[kGradientLookupMaxKeys];
    uint32_t times[kGradientLookupMaxKeys];
    // Entry k ≥ 1: 2^24 / (times[k] − times[k−1]) + 1, a distance of 0 counted as 1.
    uint32_t reciprocals[kGradientLookupMaxKeys];
    uint32_t keyCount;
};

class Gradient
{
public:
    Gradient();

    // Repairs after reading: fewer than two keys become two of the same colour (or alpha) at
    // times 0 and 65535; counts above eight are cut to eight.
    void EnsureTwoColorKeys();
    void EnsureTwoAlphaKeys();

    void BuildLookup(GradientLookup& lookup) const;

    ColorRGBA32 m_Keys[kGradientMaxNumKeys];
    uint16_t m_ColorTimes[kGradientMaxNumKeys];
    uint16_t m_AlphaTimes[kGradientMaxNumKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};
