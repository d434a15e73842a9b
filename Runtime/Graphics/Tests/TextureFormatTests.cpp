/*
 * Checks the size arithmetic, mip chains, format queries and block copies for textures on the CPU,
 * with no graphics device. Expected values are written as literal numbers, so a changed size rule
 * shows up as a plain mismatch. The last test works on real block bytes and chains two functions
 * over one source buffer.
 */
#include <gtest/gtest.h>

#include "Runtime/Graphics/TextureFormat.h"

#include <vector>

// Families round differently. 5 x 5 DXT1 takes 2 x 2 blocks of 8 bytes, 32 in all, while 6 x 6
// ETC_RGB4 is 36 texels at 4 bits, 18 bytes, with one block as the minimum. A side of zero or
// below gives 0, and so does a crunched format.
TEST(TextureFormat, ImageSizesOfBlockAndPixelFormats)
{
    const struct
    {
        int width, height, format;
        uint32_t bytes;
    } cases[] = {
        {1, 1, kTexFormatPVRTC_RGB2, 32},   // padded to 16 x 8 at 2 bits
        {1, 1, kTexFormatPVRTC_RGB4, 32},   // padded to 8 x 8 at 4 bits
        {16, 8, kTexFormatPVRTC_RGBA2, 32},
        {1, 1, kTexFormatETC_RGB4, 8},
        {6, 6, kTexFormatETC_RGB4, 18},     // not rounded to whole blocks
        {1, 1, kTexFormatETC2_RGBA8, 16},
        {1, 1, kTexFormatDXT5, 16},
        {5, 5, kTexFormatDXT1, 32},
        {5, 5, kTexFormatASTC_RGB_4x4, 64},
        {13, 13, kTexFormatASTC_RGBA_12x12, 64},
        {3, 2, kTexFormatYUY2, 12},
        {3, 2, kTexFormatRGB24, 18},
        {2, 2, kTexFormatRGBAFloat, 64},
        {0, 4, kTexFormatRGBA32, 0},
        {-3, 4, kTexFormatDXT1, 0},
        {4, 4, kTexFormatCrunched28, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.bytes) << c.width << "x" << c.height << " format " << c.format;
}

TEST(TextureFormat, MipCountsAndChainSizes)
{
    // The longer side sets the count: 256 halves eight times to reach 1, which makes nine levels.
    EXPECT_EQ(CalculateMipMapCount(256, 64, 1), 9);
    EXPECT_EQ(CalculateMipMapCount(1, 1, 1), 1);
    // An empty image still counts as one level.
    EXPECT_EQ(CalculateMipMapCount(0, 0, 1), 1);
    EXPECT_EQ(CalculateMipMapCount(1024, 1, 1), 11);
    // Halving rounds down: 100, 50, 25, 12, 6, 3, 1.
    EXPECT_EQ(CalculateMipMapCount(100, 60, 1), 7);
    // 8x4 RGBA32: 128 + 32 + 8 + 4 bytes.
    EXPECT_EQ(CalculateImageSizeWithMips(8, 4, kTexFormatRGBA32), 172u);
    // DXT1 levels never fall below one block: 4x4 -> 8, 2x2 -> 8, 1x1 -> 8.
    EXPECT_EQ(CalculateImageSizeWithMips(4, 4, kTexFormatDXT1), 24u);
    EXPECT_EQ(CalculateImageMipMapSize(64, 64, kTexFormatRGBA32, 0), 0u);
    // Level 2 starts after levels 0 and 1: 128 + 32 bytes.
    EXPECT_EQ(CalculateMipMapOffset(8, 4, kTexFormatRGBA32, 2), 160u);
    // Sizes past 4 GB are kept exact in 64 bits.
    EXPECT_EQ(CalculateImageSize64(65536, 65536, kTexFormatRGBAFloat), 65536ull * 65536ull * 16ull);
}

TEST(TextureFormat, FamiliesAndQueries)
{
    // Only the 4 x 4 EAC format of these three reports its block side; PVRTC and ASTC answer 1.
    EXPECT_EQ(GetTextureFormatBlockSize(kTexFormatPVRTC_RGB4), 1);
    EXPECT_EQ(GetTextureFormatBlockSize(kTexFormatASTC_RGB_8x8), 1);
    EXPECT_EQ(GetTextureFormatBlockSize(kTexFormatEAC_RG), 4);
    // Being valid and being compressed are separate answers: format 60 is valid yet not
    // compressed.
    EXPECT_TRUE(IsValidTextureFormat(kTexFormat60));
    EXPECT_FALSE(IsAnyCompressedTextureFormat(kTexFormat60));
    EXPECT_FALSE(IsAnyCompressedTextureFormat(kTexFormat61));
    EXPECT_FALSE(IsValidTextureFormat(kTexFormatRGBFloat));
    EXPECT_FALSE(IsValidTextureFormat(25));
    EXPECT_TRUE(IsAnyCompressedTextureFormat(kTexFormatCrunched29));
    EXPECT_EQ(GetBytesFromTextureFormat(kTexFormatABGR32), 4);
    EXPECT_EQ(GetMinimumTextureMipSize(kTexFormatPVRTC_RGBA2), 16);
    EXPECT_EQ(GetMinimumTextureMipSize(kTexFormat61), 8);
    EXPECT_TRUE(HasAlphaTextureFormat(kTexFormatASTC_RGBA_10x10));
    EXPECT_FALSE(HasAlphaTextureFormat(kTexFormatASTC_RGB_10x10));

    // Layout records: ARGB32's alpha is its first byte, RGBAHalf's alpha its fourth half.
    const TextureFormatLayout& argb = GetTextureFormatLayout(kTexFormatARGB32);
    EXPECT_EQ(argb.kind, TextureFormatLayout::kInteger);
    EXPECT_EQ(argb.channels[0][2], 0xFF);
    // The mask uses the top bit, so the cast gives the negative int32_t with the same bits.
    EXPECT_EQ(argb.channels[3][2], (int32_t)0xFF000000u);
    const TextureFormatLayout& half = GetTextureFormatLayout(kTexFormatRGBAHalf);
    EXPECT_EQ(half.kind, TextureFormatLayout::kHalf16);
    EXPECT_EQ(half.channels[0][1], 3);
    EXPECT_EQ(half.channels[0][2], 8);
    // Formats without a record get RGBA32's.
    EXPECT_EQ(&GetTextureFormatLayout(kTexFormatDXT1), &GetTextureFormatLayout(kTexFormatRGBA32));
}

TEST(TextureFormat, BlockCopyClearsTheRestAndDXT1BecomesOpaqueDXT5)
{
    // 8x4 DXT1 (2 blocks) into 16x8 (4 x 2 blocks).
    std::vector<uint8_t> src(16);
    // Source bytes run from 1 to 16, so none can be mistaken for the zero fill or the 0xEE filler.
    for (int i = 0; i < 16; ++i)
        src[i] = (uint8_t)(i + 1);
    std::vector<uint8_t> dst(64, 0xEE);
    CopyImageBlocks(kTexFormatDXT1, src.data(), 8, 4, dst.data(), 16, 8, true);
    // Both source blocks belong to the first block row, so they land side by side at the start.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(dst[i], i + 1);
    for (int i = 16; i < 64; ++i)
        EXPECT_EQ(dst[i], 0) << i;

    std::vector<uint8_t> dxt5(64, 0);
    ConvertDXT1BlocksToDXT5(src.data(), 8, 4, dxt5.data(), 8);
    for (int b = 0; b < 2; ++b)
    {
        // Alpha endpoints 255 and 255 select the six-alpha mode, where index 7 means 255: eight
        // 0xFF bytes make all 16 texels opaque.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(dxt5[b * 16 + i], 0xFF);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(dxt5[b * 16 + 8 + i], src[b * 8 + i]);
    }
}
