#pragma once
// 32-bit float to 16-bit half float conversion through exponent tables. The mantissa is
// truncated, not rounded.
#include <cstddef>
#include <cstdint>

typedef uint16_t Half;

class HalfConverter
{
public:
    // Tables built once, on first use, thread-safely.
    static const HalfConverter& Get();

    Half Convert(float value) const;

    uint16_t m_BaseTable[256];
    uint8_t m_ShiftTable[256];
    uint8_t m_Ready;

private:
    HalfConverter();
};

Half FloatToHalf(float value);
void FloatToHalfArray(const float* source, Half* destination, size_t count);
