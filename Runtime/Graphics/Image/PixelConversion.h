#pragma once
// Row converters between uncompressed pixel formats, and the half-float conversions they use.
#include <cstdint>

namespace halfconv
{
    // Exact, through a 65,536-entry table.
    float HalfToFloat(uint16_t half);
    // Rounds half up; raises a floating-point overflow for values beyond the half range.
    uint16_t FloatToHalf(float value);
}

struct RowConversion
{
    void* destination;
    const void* source;
    int count;
};
typedef void (*RowConverterFunction)(const RowConversion& row);

// The direct integer converter, or null. (Kinds 1 and 2 are the blitter's scaling rows.)
RowConverterFunction GetDirectRowConverter(int sourceFormat, int destinationFormat);
// The floating-point converter between two formats of the float/half list, or null (also for equal formats).
RowConverterFunction GetFloatFormatConverter(int sourceFormat, int destinationFormat);
// From and to the ARGB32 hub, one per float or half format; null otherwise.
RowConverterFunction GetARGB32ToFloatConverter(int destinationFormat);
RowConverterFunction GetFloatToARGB32Converter(int sourceFormat);
bool IsIntegerConverterFormat(int format);
bool IsFloatConverterFormat(int format);

class PixelConverter
{
public:
    PixelConverter(int sourceFormat, int destinationFormat);
    ~PixelConverter();
    PixelConverter(const PixelConverter&) = delete;
    PixelConverter& operator=(const PixelConverter&) = delete;

    bool IsValid() const { return m_First != nullptr; }
    bool IsTwoStep() const { return m_TwoStep; }
    void Run(const RowConversion& row);

private:
    bool m_TwoStep = false;
    RowConverterFunction m_First = nullptr;
    RowConverterFunction m_Second = nullptr;
    uint8_t* m_Intermediate = nullptr;
    int m_IntermediateCapacity = 0;
    int m_IntermediateBytesPerPixel = 0;
};

// Luminance of 8-bit red, green and blue: three truncated products.
int LuminanceFromRGB(int r, int g, int b);
