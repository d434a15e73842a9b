#include <gtest/gtest.h>

#include "Runtime/Graphics/Image/PixelConversion.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <cpuid.h>
#include <immintrin.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    uint32_t Bits(float f)
    {
        uint32_t b;
        memcpy(&b, &f, 4);
        return b;
    }
    float FromBits(uint32_t b)
    {
        float f;
        memcpy(&f, &b, 4);
        return f;
    }
    // The processor's own conversion (F16C), round to nearest even.
    __attribute__((target("f16c"))) uint16_t HardwareHalf(float f) { return (uint16_t)_cvtss_sh(f, _MM_FROUND_TO_NEAREST_INT); }

    bool OverflowRaisedBy(float x, uint16_t& result)
    {
        std::feclearexcept(FE_ALL_EXCEPT);
        result = halfconv::FloatToHalf(x);
        return std::fetestexcept(FE_OVERFLOW) != 0;
    }
}

TEST(HalfFloat, FloatToHalfEdgeCases)
{
    const struct
    {
        float value;
        uint16_t half;
        bool overflow;
    } cases[] = {
        {0.0f, 0x0000, false},
        {-0.0f, 0x0000, false},          // the sign of zero is dropped
        {1.0f, 0x3C00, false},
        {-2.0f, 0xC000, false},
        {0.5f, 0x3800, false},
        {65504.0f, 0x7BFF, false},       // the largest half
        {65519.0f, 0x7BFF, false},
        {65520.0f, 0x7C00, true},        // rounds past the largest half
        {1e10f, 0x7C00, true},
        {-1e10f, 0xFC00, true},
        {1e-8f, 0x0000, false},          // below the smallest subnormal
        {5.9604645e-8f, 0x0001, false},  // the smallest subnormal
        {6.1035156e-5f, 0x0400, false},  // the smallest normal
        {std::numeric_limits<float>::infinity(), 0x7C00, false},
        {-std::numeric_limits<float>::infinity(), 0xFC00, false},
        {FromBits(0x7FC00000u), 0x7E00, false},   // quiet NaN keeps its top mantissa bits
        {FromBits(0x7F800001u), 0x7C00, false},   // a NaN with only low mantissa bits becomes infinity
        {1.0f + 1.0f / 2048.0f, 0x3C01, false},   // a tie rounds up
    };
    for (const auto& c : cases)
    {
        uint16_t h;
        const bool overflow = OverflowRaisedBy(c.value, h);
        EXPECT_EQ(h, c.half) << c.value;
        EXPECT_EQ(overflow, c.overflow) << c.value;
    }
}

// The processor's binary16 conversion rounds to nearest even; ours rounds ties up. Every other
// float with a normal half result must agree.
TEST(HalfFloat, AgreesWithTheProcessorsConversionExceptOnTies)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & (1u << 29)))
        GTEST_SKIP() << "no F16C";
    int checked = 0;
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 0x1F3D)   // a stride through every exponent
    {
        const float f = FromBits((uint32_t)bits);
        if (std::isnan(f))
            continue;
        const uint32_t mantissaLow = (uint32_t)bits & 0x1FFF;
        const int exponent = (int)((bits >> 23) & 0xFF);
        const bool tie = exponent >= 113 && mantissaLow == 0x1000;
        if (tie || exponent < 113)   // subnormal results: rounding of the shifted value is ours to define
            continue;
        const uint16_t expected = HardwareHalf(f);
        std::feclearexcept(FE_ALL_EXCEPT);
        ASSERT_EQ(halfconv::FloatToHalf(f), expected) << std::hexfloat << f;
        ++checked;
    }
    EXPECT_GT(checked, 100000);
}

TEST(HalfFloat, HalfToFloatKeepsSpecialValues)
{
    EXPECT_EQ(halfconv::HalfToFloat(0x3C00), 1.0f);
    EXPECT_EQ(Bits(halfconv::HalfToFloat(0x8000)), 0x80000000u);
    EXPECT_EQ(halfconv::HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(halfconv::HalfToFloat(0x83FF), -std::ldexp(1023.0f, -24));
    EXPECT_TRUE(std::isinf(halfconv::HalfToFloat(0xFC00)) && halfconv::HalfToFloat(0xFC00) < 0);
    EXPECT_EQ(Bits(halfconv::HalfToFloat(0x7E01)), 0x7FC02000u);
    // Every finite half survives a round trip.
    for (uint32_t h = 0; h < 0x10000; ++h)
    {
        if ((h & 0x7C00) != 0x7C00 && h != 0x8000)
        {
            ASSERT_EQ(halfconv::FloatToHalf(halfconv::HalfToFloat((uint16_t)h)), h) << std::hex << h;
        }
    }
}

TEST(PixelConversion, IntegerConvertersDirectAndThroughTheHub)
{
    // RGB24 to RGBA4444 has no direct converter and passes through ARGB32: alpha becomes 15.
    EXPECT_EQ(GetDirectRowConverter(kTexFormatRGB24, kTexFormatRGBA4444), nullptr);
    PixelConverter toRGBA4444(kTexFormatRGB24, kTexFormatRGBA4444);
    ASSERT_TRUE(toRGBA4444.IsTwoStep());
    const uint8_t rgb[6] = {0xFF, 0x80, 0x10, 0x00, 0x00, 0x00};
    uint16_t out4444[2] = {};
    toRGBA4444.Run({out4444, rgb, 2});
    EXPECT_EQ(out4444[0], 0xF81F);
    EXPECT_EQ(out4444[1], 0x000F);

    // Luminance of white is 76 + 149 + 29.
    uint8_t lum = 0;
    const uint8_t white[3] = {255, 255, 255};
    PixelConverter toLum(kTexFormatRGB24, kTexFormatLuminance8);
    toLum.Run({&lum, white, 1});
    EXPECT_EQ(lum, 254);

    // Widening replicates bits: 5-bit 31 -> 255, 6-bit 32 -> 130; Alpha8 gives black colour.
    const uint16_t rgb565 = (31 << 11) | (32 << 5) | 1;
    uint8_t argb[4];
    PixelConverter(kTexFormatRGB565, kTexFormatARGB32).Run({argb, &rgb565, 1});
    EXPECT_EQ(argb[0], 255);
    EXPECT_EQ(argb[1], 255);
    EXPECT_EQ(argb[2], 130);
    EXPECT_EQ(argb[3], 8);
    const uint8_t alpha = 0x7F;
    uint8_t rgba[4];
    PixelConverter(kTexFormatAlpha8, kTexFormatRGBA32).Run({rgba, &alpha, 1});
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[3], 0x7F);
}

TEST(PixelConversion, FloatConverters)
{
    // RFloat 0.5 to RGBAHalf: missing channels become 1.
    const float half = 0.5f;
    uint16_t h[4];
    GetFloatFormatConverter(kTexFormatRFloat, kTexFormatRGBAHalf)({h, &half, 1});
    EXPECT_EQ(h[0], 0x3800);
    EXPECT_EQ(h[1], 0x3C00);
    EXPECT_EQ(h[2], 0x3C00);
    EXPECT_EQ(h[3], 0x3C00);
    EXPECT_EQ(GetFloatFormatConverter(kTexFormatRFloat, kTexFormatRFloat), nullptr);

    // RGBAFloat (1.2, -3, 0.5, 1) to ARGB32: 255, 255, 0, 128 (alpha, red, green, blue).
    const float rgbaf[4] = {1.2f, -3.0f, 0.5f, 1.0f};
    uint8_t argb[4];
    GetFloatToARGB32Converter(kTexFormatRGBAFloat)({argb, rgbaf, 1});
    EXPECT_EQ(argb[0], 255);
    EXPECT_EQ(argb[1], 255);
    EXPECT_EQ(argb[2], 0);
    EXPECT_EQ(argb[3], 128);
    // Missing channels from RGFloat are 255.
    const float rg[2] = {0.0f, 1.0f};
    GetFloatToARGB32Converter(kTexFormatRGFloat)({argb, rg, 1});
    EXPECT_EQ(argb[0], 255);
    EXPECT_EQ(argb[3], 255);
    // ARGB32 to ARGBFloat keeps the channel order.
    const uint8_t bytes[4] = {255, 0, 51, 102};
    float f[4];
    GetARGB32ToFloatConverter(kTexFormatARGBFloat)({f, bytes, 1});
    EXPECT_FLOAT_EQ(f[0], 1.0f);
    EXPECT_FLOAT_EQ(f[2], 0.2f);
    EXPECT_FLOAT_EQ(f[3], 0.4f);
}
