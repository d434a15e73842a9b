/*
 * Builds and repairs a colour ramp whose rgb and alpha are keyed on separate time tracks, then
 * flattens it into one integer table. BuildLookup merges both sets of key times, sorts them, drops
 * duplicates and samples the two tracks at each remaining time with integer blending. The segment
 * search takes key times as ascending and relies on Clamp having brought the time into the track's
 * range first.
 */
#include "Runtime/Core/Math/Gradient.h"

#include <algorithm>

Gradient::Gradient()
{
    for (int i = 0; i < kGradientMaxNumKeys; ++i)
    {
        // Two opaque white keys at the two ends give constant white; the other slots are zeroed so
        // the whole array has defined values.
        m_Keys[i] = i < 2 ? ColorRGBA32(255, 255, 255, 255) : ColorRGBA32(0, 0, 0, 0);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

void Gradient::EnsureTwoColorKeys()
{
    if (m_NumColorKeys > kGradientMaxNumKeys)
        m_NumColorKeys = kGradientMaxNumKeys;
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        // The alpha of key 1 is left alone because it belongs to the alpha track.
        m_Keys[1].r = m_Keys[0].r;
        m_Keys[1].g = m_Keys[0].g;
        m_Keys[1].b = m_Keys[0].b;
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = 65535;
    }
}

void Gradient::EnsureTwoAlphaKeys()
{
    if (m_NumAlphaKeys > kGradientMaxNumKeys)
        m_NumAlphaKeys = kGradientMaxNumKeys;
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = 65535;
    }
}

namespace
{
// Blend factor 0..256 of time t between key times t0 and t1 (t already clamped).
uint32_t BlendFactor(uint32_t t, uint32_t t0, uint32_t t1)
{
    const uint32_t span = t1 == t0 ? 1u : t1 - t0;
    // t - t0 is at most 65535, so the product stays below 2^32. Halfway, t = 32768 between 0 and
    // 65535 gives 32768 / 256 = 128; t = t1 gives the full 256.
    return (((t - t0) * 65536u) / span) / 256u;
}

// Unsigned arithmetic, the channel taken modulo 256.
uint8_t BlendChannel(uint8_t c0, uint8_t c1, uint32_t f)
{
    // A falling channel wraps and still comes out right, because 2^32 / 256 is itself a multiple
    // of 256: 200 to 100 at f = 128 gives 200 - 50 = 150.
    return static_cast<uint8_t>(c0 + ((static_cast<uint32_t>(c1) - c0) * f) / 256u);
}

// First k with times[k + 1] ≥ t, for t in [times[0], times[count − 1]].
int FindSegment(const uint16_t* times, int count, uint32_t t)
{
    int k = 0;
    while (k < count - 2 && times[k + 1] < t)
        ++k;
    return k;
}

uint32_t Clamp(uint32_t t, uint32_t lo, uint32_t hi)
{
    return t < lo ? lo : (t > hi ? hi : t);
}
}

void Gradient::BuildLookup(GradientLookup& lookup) const
{
    // Cut locally, since a const method cannot repair the counts; eight plus eight times then just
    // fit merged.
    const int colorCount = std::min<int>(m_NumColorKeys, kGradientMaxNumKeys);
    const int alphaCount = std::min<int>(m_NumAlphaKeys, kGradientMaxNumKeys);

    uint32_t merged[kGradientLookupMaxKeys];
    int count = 0;
    for (int i = 0; i < colorCount; ++i)
        merged[count++] = m_ColorTimes[i];
    for (int i = 0; i < alphaCount; ++i)
        merged[count++] = m_AlphaTimes[i];
    std::sort(merged, merged + count);
    count = static_cast<int>(std::unique(merged, merged + count) - merged);

    for (int i = 0; i < count; ++i)
    {
        const uint32_t t = merged[i];
        ColorRGBA32 c(255, 255, 255, 255);
        uint32_t colorFactor = 0;
        int ck = 0;
        if (colorCount >= 2)
        {
            const uint32_t tc = Clamp(t, m_ColorTimes[0], m_ColorTimes[colorCount - 1]);
            ck = FindSegment(m_ColorTimes, colorCount, tc);
            colorFactor = BlendFactor(tc, m_ColorTimes[ck], m_ColorTimes[ck + 1]);
            c.r = BlendChannel(m_Keys[ck].r, m_Keys[ck + 1].r, colorFactor);
            c.g = BlendChannel(m_Keys[ck].g, m_Keys[ck + 1].g, colorFactor);
            c.b = BlendChannel(m_Keys[ck].b, m_Keys[ck + 1].b, colorFactor);
        }
        if (alphaCount >= 2)
        {
            const uint32_t ta = Clamp(t, m_AlphaTimes[0], m_AlphaTimes[alphaCount - 1]);
            const int ak = FindSegment(m_AlphaTimes, alphaCount, ta);
            c.a = BlendChannel(m_Keys[ak].a, m_Keys[ak + 1].a, BlendFactor(ta, m_AlphaTimes[ak], m_AlphaTimes[ak + 1]));
        }
        else if (colorCount >= 2)
        {
            // With fewer than two alpha keys, alpha follows the colour keys' own alpha at the
            // colour segment and factor.
            c.a = BlendChannel(m_Keys[ck].a, m_Keys[ck + 1].a, colorFactor);
        }
        lookup.colors[i] = c;
        lookup.times[i] = t;
        lookup.reciprocals[i] = 0;
        if (i > 0)
        {
            const uint32_t distance = t - merged[i - 1];
            // Adding 1 makes up for the truncated division, so distance times reciprocal exceeds
            // 2^24: a distance of 65535 gives 256 + 1 = 257.
            lookup.reciprocals[i] = (1u << 24) / (distance == 0 ? 1u : distance) + 1u;
        }
    }
    for (int i = count; i < kGradientLookupMaxKeys; ++i)
    {
        lookup.colors[i] = ColorRGBA32(0, 0, 0, 0);
        lookup.times[i] = 0;
        lookup.reciprocals[i] = 0;
    }
    lookup.keyCount = static_cast<uint32_t>(count);
}
