#include <gtest/gtest.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Testing/LogCapture.h"

#include <cstring>
#include <vector>

namespace
{
    // A 1-byte-per-pixel row view over a vector.
    ImageView Alpha(std::vector<uint8_t>& v, int w, int h) { return ImageView(w, h, w, kTexFormatAlpha8, v.data()); }
}

TEST(ImageBlit, ScaleStepsAndSamplePositions)
{
    const struct
    {
        int source, destination, mode;
        uint32_t start;
        int32_t step;
    } cases[] = {
        {4, 2, kImageBlitBilinear, 32768, 131072},   // samples at 0.5 and 2.5
        {2, 4, kImageBlitBilinear, 0, 21845},        // last sample just before pixel 1
        {1, 3, kImageBlitBilinear, 0, 0},
        {4, 2, kImageBlitPoint, 65536, 131072},      // pixels 1 and 3
    };
    for (const auto& c : cases)
    {
        const ScaleStep s = ComputeScaleStep(c.source, c.destination, c.mode);
        EXPECT_EQ(s.start, c.start) << c.source << "->" << c.destination;
        EXPECT_EQ(s.step, c.step) << c.source << "->" << c.destination;
    }

    std::vector<uint8_t> src = {0, 100, 200, 40};
    std::vector<uint8_t> two(2);
    BlitImage(Alpha(src, 4, 1), Alpha(two, 2, 1), kImageBlitPoint);
    EXPECT_EQ(two, (std::vector<uint8_t>{100, 40}));
    BlitImage(Alpha(src, 4, 1), Alpha(two, 2, 1), kImageBlitBilinear);
    EXPECT_EQ(two, (std::vector<uint8_t>{50, 120}));
    std::vector<uint8_t> one = {77}, three(3);
    BlitImage(Alpha(one, 1, 1), Alpha(three, 3, 1), kImageBlitBilinear);
    EXPECT_EQ(three, (std::vector<uint8_t>{77, 77, 77}));
    // Upscaling 2 -> 4 ends just short of the last source pixel.
    std::vector<uint8_t> pair = {0, 255}, four(4);
    BlitImage(Alpha(pair, 2, 1), Alpha(four, 4, 1), kImageBlitBilinear);
    EXPECT_EQ(four[0], 0);
    EXPECT_EQ(four[3], 254);
}

TEST(ImageBlit, ConvertsWhileScalingAndCopiesOverlapsWithoutScaling)
{
    // RGB24 2x2 scaled bilinearly into a 1x1 RGBA32: the average, alpha 255.
    const uint8_t rgb[12] = {0, 0, 0, 200, 100, 0, 0, 100, 200, 200, 200, 200};
    uint8_t out[4] = {};
    BlitImage(ImageView(2, 2, 6, kTexFormatRGB24, (void*)rgb), ImageView(1, 1, 4, kTexFormatRGBA32, out), kImageBlitBilinear);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[1], 100);
    EXPECT_EQ(out[2], 100);
    EXPECT_EQ(out[3], 255);

    // Mode 0 copies only the overlap.
    std::vector<uint8_t> big(16, 9), small(4, 1);
    BlitImage(Alpha(small, 2, 2), Alpha(big, 4, 4), kImageBlitCopy);
    EXPECT_EQ(big[0], 1);
    EXPECT_EQ(big[1], 1);
    EXPECT_EQ(big[2], 9);
    EXPECT_EQ(big[4], 1);
    EXPECT_EQ(big[8], 9);

    // Half-float to byte with scaling goes through the floating-point blit.
    const uint16_t halves[4 * 4] = {0x3C00, 0, 0, 0x3C00, 0x3800, 0, 0, 0x3C00, 0x3C00, 0, 0, 0x3C00, 0x3800, 0, 0, 0x3C00};
    uint8_t argb[4];
    BlitImage(ImageView(2, 2, 16, kTexFormatRGBAHalf, (void*)halves), ImageView(1, 1, 4, kTexFormatARGB32, argb), kImageBlitBilinear);
    EXPECT_EQ(argb[0], 255);
    EXPECT_EQ(argb[1], 191);   // (1 + 0.5 + 1 + 0.5) / 4 = 0.75
    EXPECT_EQ(argb[2], 0);
}

TEST(ImageBlit, BlitAtClipsToTheDestination)
{
    std::vector<uint8_t> dst(16, 0), src(4, 5);
    BlitImageAt(Alpha(src, 2, 2), Alpha(dst, 4, 4), 3, -1);
    std::vector<uint8_t> expected(16, 0);
    expected[3] = 5;
    EXPECT_EQ(dst, expected);
    BlitImageAt(Alpha(src, 2, 2), Alpha(dst, 4, 4), 10, 10);   // entirely outside
    EXPECT_EQ(dst, expected);
}

TEST(ImageBlit, ClearAndFlip)
{
    LogCapture log;
    // Colour only on ARGB4444 with red 0xFF: the red nibble becomes 0xF and alpha stays.
    uint16_t p4444 = 0x5123;
    ClearImage(ImageView(1, 1, 2, kTexFormatARGB4444, &p4444), ColorRGBA32(0xFF, 0, 0, 0), 1);
    EXPECT_EQ(p4444, 0x5F00);
    // Alpha only on RGB24 changes nothing.
    uint8_t rgb[3] = {1, 2, 3};
    ClearImage(ImageView(1, 1, 3, kTexFormatRGB24, rgb), ColorRGBA32(9, 9, 9, 9), 2);
    EXPECT_EQ(rgb[0], 1);
    // Both on RGB565 keeps the top bits of each byte.
    uint16_t p565 = 0;
    ClearImage(ImageView(1, 1, 2, kTexFormatRGB565, &p565), ColorRGBA32(0xFF, 0x84, 0x08, 0), 3);
    EXPECT_EQ(p565, (31 << 11) | (33 << 5) | 1);
    // Float images are refused.
    float f[4] = {0.25f, 0, 0, 0};
    ClearImage(ImageView(1, 1, 16, kTexFormatRGBAFloat, f), ColorRGBA32(255, 255, 255, 255), 3);
    EXPECT_EQ(f[0], 0.25f);
    EXPECT_TRUE(log.ExpectMessages({"Clearing float images not supported in player"}));

    std::vector<uint8_t> rows = {1, 1, 2, 2, 3, 3};
    FlipImageY(Alpha(rows, 2, 3));
    EXPECT_EQ(rows, (std::vector<uint8_t>{3, 3, 2, 2, 1, 1}));
    uint16_t halfRows[2] = {0x1111, 0x2222};
    FlipImageY(ImageView(1, 2, 2, kTexFormatRHalf, halfRows));
    EXPECT_EQ(halfRows[0], 0x2222);
}

TEST(ImageView, SubImagesAndInvalidViews)
{
    std::vector<uint8_t> pixels(100 * 100 * 4);
    ImageView image(100, 100, 400, kTexFormatRGBA32, pixels.data());
    const ImageView a = image.GetSubImage(-5, -5, 10, 10);
    EXPECT_EQ(a.GetWidth(), 10);
    EXPECT_EQ(a.GetHeight(), 10);
    EXPECT_EQ(a.GetPixels(), pixels.data());
    const ImageView b = image.GetSubImage(95, 0, 10, 10);
    EXPECT_EQ(b.GetWidth(), 5);
    EXPECT_EQ(b.GetPixels(), pixels.data() + 95 * 4);
    EXPECT_EQ(b.GetRowBytes(), 400);

    // A block format keeps no pointer, and blitting it does nothing.
    uint8_t dxt[16] = {};
    ImageView compressed(4, 4, 8, kTexFormatDXT5, dxt);
    EXPECT_FALSE(compressed.IsValid());
    std::vector<uint8_t> target(64, 3);
    ImageView(4, 4, 16, kTexFormatRGBA32, target.data()).BlitImage(compressed, kImageBlitCopy);
    EXPECT_EQ(target[0], 3);
    EXPECT_FALSE(compressed.GetSubImage(0, 0, 2, 2).IsValid());
}

TEST(ImageBuffer, SizingKeepsOrReplacesItsMemory)
{
    ImageBuffer buffer(8, 8, kTexFormatRGBA32);
    ASSERT_TRUE(buffer.IsValid());
    EXPECT_EQ(buffer.GetRowBytes(), 32);
    // The 16 bytes after the image are zero.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(buffer.GetPixels()[8 * 32 + i], 0);
    uint8_t* before = buffer.GetPixels();
    buffer.Convert(8, 8, kTexFormatRGBA32, kImageBlitCopy);
    EXPECT_EQ(buffer.GetPixels(), before);
    buffer.SetSize(4, 4, kTexFormatRGBA32, false);   // smaller: kept
    EXPECT_EQ(buffer.GetPixels(), before);
    buffer.SetSize(4, 4, kTexFormatDXT1, false);      // no pixel access: no memory
    EXPECT_FALSE(buffer.IsValid());

    // Convert in place to another format and size.
    ImageBuffer grey(2, 1, kTexFormatRGB24);
    memcpy(grey.GetPixels(), "\x10\x20\x30\x40\x50\x60", 6);
    grey.Convert(2, 1, kTexFormatBGRA32, kImageBlitCopy);
    ASSERT_TRUE(grey.IsValid());
    EXPECT_EQ(0, memcmp(grey.GetPixels(), "\x30\x20\x10\xFF\x60\x50\x40\xFF", 8));
}

TEST(ImageBuffer, HighQualityResizeThroughWorkFormats)
{
    // RGB565 in and out goes through RGB24 temporaries: a constant image stays constant.
    std::vector<uint16_t> src(16 * 16, (uint16_t)((20 << 11) | (40 << 5) | 10));
    std::vector<uint16_t> dst(5 * 7, 0);
    ImageView(5, 7, 10, kTexFormatRGB565, dst.data()).BlitImage(ImageView(16, 16, 32, kTexFormatRGB565, src.data()), kImageBlitHighQuality);
    for (uint16_t v : dst)
        ASSERT_EQ(v, src[0]);

    // A horizontal ramp shrinks into a ramp that keeps its ends and its order.
    ImageBuffer ramp(64, 4, kTexFormatRGBA32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 64; ++x)
        {
            uint8_t* p = ramp.GetRow(y) + x * 4;
            p[0] = p[1] = p[2] = (uint8_t)(x * 4);
            p[3] = 255;
        }
    ImageBuffer small(16, 2, kTexFormatARGB32);
    small.BlitImage(ramp, kImageBlitHighQuality);
    for (int x = 1; x < 16; ++x)
        EXPECT_GT(small.GetRow(1)[x * 4 + 1], small.GetRow(1)[(x - 1) * 4 + 1]);
    EXPECT_EQ(small.GetRow(0)[0], 255);   // alpha first in ARGB32
}

TEST(ImageMipMaps, ChainsOfImagesAndVolumes)
{
    // 8x2 Alpha8: levels 4x1, 2x1, 1x1 follow level 0.
    std::vector<uint8_t> chain(16 + 4 + 2 + 1 + 8, 0xEE);
    for (int i = 0; i < 16; ++i)
        chain[i] = (uint8_t)(i < 8 ? 0 : 200);
    CreateMipMap(chain.data(), 8, 2, 1, kTexFormatAlpha8);
    EXPECT_EQ(chain[16], 100);
    EXPECT_EQ(chain[20], 100);
    EXPECT_EQ(chain[22], 100);
    EXPECT_EQ(chain[23], 0xEE);   // nothing past the last level

    // A 1x1 image has no further levels.
    uint8_t single[2] = {7, 0xEE};
    CreateMipMap(single, 1, 1, 1, kTexFormatAlpha8);
    EXPECT_EQ(single[1], 0xEE);

    // Volume 2x2x2 RGBA32: slices 0 and 1 are averaged into the 1x1x1 level.
    std::vector<uint8_t> volume(2 * 2 * 2 * 4 + 4, 0);
    for (int i = 0; i < 16; ++i)
        volume[i] = 100;
    for (int i = 16; i < 32; ++i)
        volume[i] = 201;
    CreateMipMap(volume.data(), 2, 2, 2, kTexFormatRGBA32);
    EXPECT_EQ(volume[32], 150);
}

TEST(ImageOperations, EdgePaddingAndNormalMapUnpacking)
{
    std::vector<uint8_t> img = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0};
    PadImageByEdgeReplication(Alpha(img, 4, 3), 2, 2);
    EXPECT_EQ(img, (std::vector<uint8_t>{1, 2, 2, 2, 3, 4, 4, 4, 3, 4, 4, 4}));

    // x from byte 3, y from byte 1, z rebuilt into byte 2; byte 0 takes old byte 3.
    uint8_t n[8] = {0, 128, 0, 128, 9, 255, 9, 255};
    UnpackNormalMap(ImageView(2, 1, 8, kTexFormatRGBA32, n));
    EXPECT_EQ(n[0], 128);
    EXPECT_EQ(n[1], 128);
    EXPECT_EQ(n[2], 254);   // sqrt(1 - tiny) * 255 truncated
    EXPECT_EQ(n[3], 255);
    EXPECT_EQ(n[6], 0);     // x^2 + y^2 > 1
}

// Float and half images: bilinear rescaling at pixel centres or lined-up edges, conversion
// through the four-byte hub, and the cases the blitter refuses.
TEST(FloatImageBlit, RescalesConvertsAndRefusesMixedFormats)
{
    // 2 x 2 up to 3 x 3: the corners stay, the centre is the mean of the four, the edges the mean of two.
    std::vector<float> small = {0, 4, 8, 16};
    std::vector<float> nine(9, -1);
    BlitImage(ImageView(2, 2, 8, kTexFormatRFloat, small.data()), ImageView(3, 3, 12, kTexFormatRFloat, nine.data()), kImageBlitBilinear);
    EXPECT_EQ(nine, (std::vector<float>{0, 2, 4, 4, 7, 10, 8, 12, 16}));

    // 4 x 4 down to 2 x 2 samples at 0.5 and 2.5: value x + 10 y gives the means of pixel pairs.
    std::vector<float> big(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            big[y * 4 + x] = float(x + 10 * y);
    std::vector<float> four(4, -1);
    BlitImage(ImageView(4, 4, 16, kTexFormatRFloat, big.data()), ImageView(2, 2, 8, kTexFormatRFloat, four.data()), kImageBlitBilinear);
    EXPECT_EQ(four, (std::vector<float>{5.5f, 7.5f, 25.5f, 27.5f}));

    // A four-byte pixel, alpha first: red 255, alpha 0.
    uint8_t argb[4] = {0, 255, 0, 0};
    const ImageView hub(1, 1, 4, kTexFormatARGB32, argb);
    float rgba[4] = {-1, -1, -1, -1}, alphaFirst[4] = {-1, -1, -1, -1};
    BlitImage(hub, ImageView(1, 1, 16, kTexFormatRGBAFloat, rgba), kImageBlitCopy);
    BlitImage(hub, ImageView(1, 1, 16, kTexFormatARGBFloat, alphaFirst), kImageBlitCopy);
    EXPECT_EQ(std::vector<float>(rgba, rgba + 4), (std::vector<float>{1, 0, 0, 0}));
    EXPECT_EQ(std::vector<float>(alphaFirst, alphaFirst + 4), (std::vector<float>{0, 1, 0, 0}));
    uint16_t half[4] = {1, 1, 1, 1};
    BlitImage(hub, ImageView(1, 1, 8, kTexFormatRGBAHalf, half), kImageBlitCopy);
    EXPECT_EQ(std::vector<uint16_t>(half, half + 4), (std::vector<uint16_t>{0x3C00, 0, 0, 0})) << "1.0 as a half, zeros stay zero";

    // Two float formats of different sizes without filtering: the overlapping pixels only.
    std::vector<float> source = {0.25f, 0, 0, 1, 0.5f, 0, 0, 1, 0.75f, 0, 0, 1, 1, 0, 0, 1};
    std::vector<float> wide(4, -1);
    BlitImage(ImageView(2, 2, 32, kTexFormatRGBAFloat, source.data()), ImageView(4, 1, 16, kTexFormatRFloat, wide.data()), kImageBlitCopy);
    EXPECT_EQ(wide, (std::vector<float>{0.25f, 0.5f, -1, -1}));

    // Rescaling between two float formats is refused and leaves the destination alone.
    LogCapture log;
    std::vector<float> mixed(16, -1);
    BlitImage(ImageView(2, 2, 8, kTexFormatRFloat, small.data()), ImageView(4, 1, 64, kTexFormatRGBAFloat, mixed.data()), kImageBlitBilinear);
    EXPECT_EQ(mixed, std::vector<float>(16, -1));
    EXPECT_TRUE(log.ExpectMessages({"Bilinear floating-point blitter is not supported for different pixel formats"}));
}
