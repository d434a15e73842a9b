#include "Runtime/Core/Math/Half.h"

#include <cstring>

HalfConverter::HalfConverter()
{
    for (int i = 0; i < 256; ++i)
    {
        if (i < 103)
        {
            m_BaseTable[i] = 0;
            m_ShiftTable[i] = 24;
        }
        else if (i < 113)
        {
            // Below the half-float normal range.
            m_BaseTable[i] = static_cast<uint16_t>(1024 >> (113 - i));
            m_ShiftTable[i] = static_cast<uint8_t>(126 - i);
        }
        else if (i <= 142)
        {
            m_BaseTable[i] = static_cast<uint16_t>((i - 112) * 1024);
            m_ShiftTable[i] = 13;
        }
        else
        {
            // Overflow to infinity; NaN (i = 255) keeps the upper mantissa bits.
            m_BaseTable[i] = 0x7C00;
            m_ShiftTable[i] = i == 255 ? 13 : 24;
        }
    }
    m_Ready = 1;
}

const HalfConverter& HalfConverter::Get()
{
    static const HalfConverter converter;
    return converter;
}

Half HalfConverter::Convert(float value) const
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const uint32_t exponent = (bits >> 23) & 255;
    const uint32_t mantissa = bits & 0x7FFFFF;
    uint32_t half = m_BaseTable[exponent] | ((bits >> 16) & 0x8000) | (mantissa >> m_ShiftTable[exponent]);
    // A NaN whose payload lies only in the dropped bits would read back as infinity: keep it a NaN.
    const uint32_t lostNaN = (exponent == 255) & (mantissa != 0) & ((half & 0x3FF) == 0);
    half |= lostNaN << 9;
    return static_cast<Half>(half);
}

Half FloatToHalf(float value)
{
    return HalfConverter::Get().Convert(value);
}

void FloatToHalfArray(const float* source, Half* destination, size_t count)
{
    const HalfConverter& converter = HalfConverter::Get();
    for (size_t i = 0; i < count; ++i)
        destination[i] = converter.Convert(source[i]);
}
