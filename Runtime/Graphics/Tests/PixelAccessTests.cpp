/*
 * Drives pixel reads and writes, block decompression, bilinear sampling and texture decode values
 * with small in-memory images and hand-computed results. Calls that must refuse are checked twice,
 * by return value or fallback colour and by the exact messages a log capture collects. Some
 * refusals are logged once per process, so the tests that expect them clear that once-list first
 * and do not depend on test order. Uncompressed expectations are worked out by hand, while
 * compressed reads are compared with a full decode of the same data.
 */
#include <gtest/gtest.h>

#include "Runtime/Graphics/Image/PixelAccess.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Testing/LogCapture.h"

#include <cstring>
#include <random>
#include <vector>

// When several bounds tests fail, the message of the last one is expected. With x = -1 and w = 6
// on a 4 wide image, both -1 < 0 and -1 + 6 = 5 > 4 hold, and just the second is reported.
TEST(PixelAccess, RectangleChecksLogTheLastFailingTest)
{
    std::vector<uint8_t> pixels(4 * 4 * 4);
    ColorRGBAf out[16];
    const struct
    {
        int x, y, w, h;
        const char* message;
    } cases[] = {
        {0, 0, 0, 2, "Width and height must be positive"},
        {-1, 0, 2, 2, "Texture rectangle is out of bounds (-1 < 0)"},
        {-1, 0, 6, 2, "Texture rectangle is out of bounds (-1 + 6 > 4)"},
        {0, -2, 2, 2, "Texture rectangle is out of bounds (-2 < 0)"},
        {1, 3, 2, 2, "Texture rectangle is out of bounds (3 + 2 > 4)"},
    };
    for (const auto& c : cases)
    {
        // A fresh capture per case keeps one case's message from satisfying the next.
        LogCapture log;
        EXPECT_FALSE(GetPixels(pixels.data(), 4, 4, kTexFormatRGBA32, c.x, c.y, c.w, c.h, out));
        EXPECT_TRUE(log.ExpectMessages({c.message}));
    }
}

TEST(PixelAccess, SetPixelsChecksAndFormats)
{
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    std::vector<ColorRGBAf> colors(16, ColorRGBAf(1, 0.5f, 0, 1));
    const struct
    {
        // The length counts colours, not bytes: 15 is one short of the 4 * 4 rectangle.
        int format, x, y, w, h;
        size_t length;
        const char* message;
    } cases[] = {
        {kTexFormatDXT5, 0, 0, 4, 4, 16, kPixelWriteFormatRefused},
        {kTexFormatRGBA32, 0, 0, 4, 0, 16, "Width and height must be positive"},
        {kTexFormatRGBA32, 0, 0, 4, 4, 15, "Array size must be at least width*height"},
        {kTexFormatRGBA32, 2, 2, 4, 4, 16, "Texture rectangle is out of bounds"},
        {kTexFormatBGRA32, 0, 0, 4, 4, 16, kPixelWriteFormatRefused},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(SetPixels(pixels.data(), 4, 4, c.format, c.x, c.y, c.w, c.h, c.length, colors.data()));
        EXPECT_TRUE(log.ExpectMessages({c.message}));
    }
    // The refused writes must leave the buffer as it was, still zero here.
    EXPECT_EQ(pixels[0], 0);

    LogCapture quiet;
    // Four colours exactly fill the 2x2 rectangle. Its first texel (1, 1) starts at byte (1 * 4 +
    // 1) * 4 = 20, and green 0.5 * 255 = 127.5 is stored as 128. Byte 0 lies outside the rectangle
    // and stays 0.
    ASSERT_TRUE(SetPixels(pixels.data(), 4, 4, kTexFormatRGBA32, 1, 1, 2, 2, 4, colors.data()));
    EXPECT_EQ(pixels[(1 * 4 + 1) * 4 + 0], 255);
    EXPECT_EQ(pixels[(1 * 4 + 1) * 4 + 1], 128);
    EXPECT_EQ(pixels[0], 0);
    // BGRA32 cannot be written but can be read.
    ColorRGBAf read[1];
    const uint8_t bgra[4] = {10, 20, 30, 40};
    EXPECT_TRUE(GetPixels(bgra, 1, 1, kTexFormatBGRA32, 0, 0, 1, 1, read));
    // Red is the third byte in BGRA order, hence 30.
    EXPECT_FLOAT_EQ(read[0].r, 30 / 255.0f);
    EXPECT_TRUE(quiet.ExpectNothing());
}

TEST(PixelAccess, SinglePixelsWrapAndConvert)
{
    // Each refusal logs once until the once-list is cleared: an earlier run of the case logged them already.
    ClearLogMessageOnce();
    // A 4x1 RGBA32 row: -1 repeats to 3, clamps to 0.
    const uint8_t row[16] = {10, 0, 0, 255, 20, 0, 0, 255, 30, 0, 0, 255, 40, 0, 0, 255};
    EXPECT_FLOAT_EQ(GetPixel(row, 4, 1, kTexFormatRGBA32, false, -1, 0).r, 40 / 255.0f);
    EXPECT_FLOAT_EQ(GetPixel(row, 4, 1, kTexFormatRGBA32, true, -1, 0).r, 10 / 255.0f);
    // Repeating takes 9 modulo 4 = 1, the texel with red 20.
    EXPECT_FLOAT_EQ(GetPixel(row, 4, 1, kTexFormatRGBA32, false, 9, 0).r, 20 / 255.0f);

    // RGHalf has no blue or alpha: both read 1.
    const uint16_t rg[2] = {0x3800, 0x3400};
    const ColorRGBAf c = GetPixel(reinterpret_cast<const uint8_t*>(rg), 1, 1, kTexFormatRGHalf, true, 0, 0);
    EXPECT_EQ(c, ColorRGBAf(0.5f, 0.25f, 1, 1));

    // ARGBFloat write then read returns the colour.
    float argb[4] = {};
    WriteColor(reinterpret_cast<uint8_t*>(argb), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), kTexFormatARGBFloat);
    // Alpha comes first in memory.
    EXPECT_EQ(argb[0], 0.4f);
    EXPECT_EQ(ReadColor(reinterpret_cast<uint8_t*>(argb), kTexFormatARGBFloat), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));

    // RGB565: float writes round, 32-bit writes truncate.
    uint16_t p = 0;
    WriteColor(reinterpret_cast<uint8_t*>(&p), ColorRGBAf(0.5f, 0.5f, 0.5f, 1), kTexFormatRGB565);
    // 0.5 * 31 = 15.5 rounds to 16 and 0.5 * 63 = 31.5 rounds to 32.
    EXPECT_EQ(p, (16 << 11) | (32 << 5) | 16);
    WriteColor32(reinterpret_cast<uint8_t*>(&p), ColorRGBA32(0x87, 0x87, 0x87, 255), kTexFormatRGB565);
    // 0x87 is 135: 135 >> 3 = 16 for red and blue, 135 >> 2 = 33 for green.
    EXPECT_EQ(p, (16 << 11) | (33 << 5) | 16);

    // Refused formats: DXT5 reads white with the read refusal, once per message.
    LogCapture log;
    const uint8_t dxt[16] = {};
    EXPECT_EQ(GetPixel(dxt, 4, 4, kTexFormatDXT5, true, 0, 0, 4242), ColorRGBAf(1, 1, 1, 1));
    // A second refused read still returns white but must add no second message.
    EXPECT_EQ(GetPixel(dxt, 4, 4, kTexFormatDXT5, true, 1, 1, 4242), ColorRGBAf(1, 1, 1, 1));
    EXPECT_TRUE(log.ExpectMessages({kPixelReadFormatRefused}));
}

TEST(PixelAccess, CompressedReadsDecodeTheBlocksTheyNeed)
{
    // Each refusal logs once until the once-list is cleared: an earlier run of the case logged them already.
    ClearLogMessageOnce();
    // An 8x8 ETC2 image: reads of single pixels and sub-rectangles match the whole decode.
    std::mt19937 rng(5);
    // The fixed seed gives the same block bytes on every run, so a mismatch can be reproduced.
    std::vector<uint8_t> etc(CalculateImageSize(8, 8, kTexFormatETC2_RGBA8));
    for (auto& b : etc)
        b = (uint8_t)rng();
    std::vector<uint8_t> whole(8 * 8 * 4);
    ASSERT_TRUE(DecompressImage(kTexFormatETC2_RGBA8, 8, 8, etc.data(), 8, 8, whole.data()));
    ColorRGBA32 rect[3 * 5];
    // Columns 3 to 5 and rows 2 to 6 cross the 4-texel block edge in both directions, so the read
    // needs all four blocks.
    ASSERT_TRUE(GetPixels32(etc.data(), 8, 8, kTexFormatETC2_RGBA8, 3, 2, 3, 5, rect));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            ASSERT_EQ(0, memcmp(&rect[y * 3 + x], &whole[((2 + y) * 8 + 3 + x) * 4], 4)) << x << "," << y;
    const ColorRGBAf p = GetPixel(etc.data(), 8, 8, kTexFormatETC2_RGBA8, true, 6, 5);
    EXPECT_FLOAT_EQ(p.g, whole[(5 * 8 + 6) * 4 + 1] / 255.0f);

    // PVRTC: the whole image decodes, a sub-rectangle is refused.
    std::vector<uint8_t> pvr(CalculateImageSize(8, 8, kTexFormatPVRTC_RGB4), 0x5A);
    ColorRGBAf all[64];
    EXPECT_TRUE(GetPixels(pvr.data(), 8, 8, kTexFormatPVRTC_RGB4, 0, 0, 8, 8, all));
    LogCapture log;
    EXPECT_FALSE(GetPixels(pvr.data(), 8, 8, kTexFormatPVRTC_RGB4, 0, 0, 2, 2, all));
    EXPECT_TRUE(log.ExpectMessages({kPixelReadFormatRefused}));
}

TEST(PixelAccess, BilinearReads)
{
    const uint8_t a8[4] = {0, 100, 200, 255};   // 2x2 Alpha8
    // 0.25 * 2 = 0.5 puts the sample halfway between the texels on both axes, so each of the four
    // weighs a quarter.
    const ColorRGBAf mid = GetPixelBilinear(a8, 2, 2, kTexFormatAlpha8, true, 0.25f, 0.25f);
    EXPECT_NEAR(mid.a, (0 + 100 + 200 + 255) / 4.0f / 255.0f, 1e-6f);
    // At (1, 1) of the texel grid with clamping, all four taps are the last texel.
    EXPECT_NEAR(GetPixelBilinear(a8, 2, 2, kTexFormatAlpha8, true, 0.5f, 0.5f).a, 1.0f, 1e-6f);
}

TEST(PixelAccess, DecodeValues)
{
    // The linear x values are gamma ones raised to 2.2: 5 gives 34.493244 and 2 gives 4.594794.
    // Format 4 keeps a plain 2 in linear and is the one case with a nonzero z.
    const struct
    {
        int format;
        bool linear;
        float x, y, z;
    } cases[] = {{2, true, 34.493244f, 2.2f, 0}, {2, false, 5, 1, 0}, {1, true, 4.594794f, 0.01f, 0},
                 {7, false, 2, 0.01f, 0},      {4, true, 2, 0.01f, -1}, {0, false, 1, 0.01f, 0}};
    for (const auto& c : cases)
    {
        const TextureDecodeValues v = GetTextureDecodeValues(c.format, c.linear);
        EXPECT_FLOAT_EQ(v.x, c.x);
        EXPECT_FLOAT_EQ(v.y, c.y);
        EXPECT_FLOAT_EQ(v.z, c.z);
        EXPECT_EQ(v.w, 0.0f);
    }
    // Intensity scales x: 2 * 0.5 = 1 in gamma space. In linear space the intensity itself is
    // converted before it multiplies the base of 1.
    EXPECT_FLOAT_EQ(GetTextureDecodeValuesWithIntensity(1, false, 0.5f).x, 1.0f);
    EXPECT_FLOAT_EQ(GetTextureDecodeValuesWithIntensity(0, true, 0.5f).x, GammaToLinearSpace(0.5f));
    // Inputs above 1 are not clamped; 2 becomes about 4.59.
    EXPECT_FLOAT_EQ(GammaToLinearSpace(2.0f), std::pow(2.0f, 2.2f));
}
