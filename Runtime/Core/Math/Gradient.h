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

    // Eight colours, eight colour times, eight alpha times, the two counts (all
    // hidden fields), aligned to 4: 68 bytes from an aligned start, 66 without the padding.
    // Every read ends with the repairs.
    static const char* GetTypeString() { return "GradientNEW"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinBinarySize = 66;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kKeyNames[] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kColorTimeNames[] = {"ctime0", "ctime1", "ctime2", "ctime3", "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimeNames[] = {"atime0", "atime1", "atime2", "atime3", "atime4", "atime5", "atime6", "atime7"};
        constexpr uint32_t kHidden = 0x1;
        for (int i = 0; i < kGradientMaxNumKeys; ++i)
            transfer.Transfer(m_Keys[i], kKeyNames[i], kHidden);
        for (int i = 0; i < kGradientMaxNumKeys; ++i)
            transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i], kHidden);
        for (int i = 0; i < kGradientMaxNumKeys; ++i)
            transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i], kHidden);
        transfer.Transfer(m_NumColorKeys, "m_NumColorKeys", kHidden);
        transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys", kHidden);
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
        {
            EnsureTwoColorKeys();
            EnsureTwoAlphaKeys();
        }
    }

    ColorRGBA32 m_Keys[kGradientMaxNumKeys];
    uint16_t m_ColorTimes[kGradientMaxNumKeys];
    uint16_t m_AlphaTimes[kGradientMaxNumKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};
