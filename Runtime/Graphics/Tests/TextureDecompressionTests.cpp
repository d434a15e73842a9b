#include <gtest/gtest.h>

#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/Tests/GLReferenceDecoder.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Testing/LogCapture.h"

#include <astcenc.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
    std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed)
    {
        std::mt19937 rng(seed);
        std::vector<uint8_t> v(n);
        for (auto& b : v)
            b = (uint8_t)rng();
        return v;
    }

    std::vector<uint8_t> Decode(int format, int w, int h, const std::vector<uint8_t>& data, int dw = -1, int dh = -1)
    {
        if (dw < 0) dw = w;
        if (dh < 0) dh = h;
        std::vector<uint8_t> out((size_t)dw * dh * 4 + 64, 0xAB);
        DecompressImage(format, w, h, data.data(), dw, dh, out.data());
        return out;
    }

    int CountDifferences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t bytes, int tolerance)
    {
        int n = 0;
        for (size_t i = 0; i < bytes; ++i)
            n += std::abs((int)a[i] - (int)b[i]) > tolerance;
        return n;
    }
}

// Random blocks exercise every ETC2 mode (individual, differential, T, H, planar) and, for the
// punch-through form, transparent texels; the driver's own decoder is the reference.
TEST(ETCDecoder, RandomBlocksMatchTheGLDriversDecode)
{
    GLReferenceDecoder* gl = GLReferenceDecoder::Get();
    if (!gl)
        GTEST_SKIP() << "no OpenGL ES 3 driver";
    struct Case
    {
        int format;
        GLenum glFormat;
        int blockBytes;
    };
    const Case cases[] = {{kTexFormatETC2_RGB, GL_COMPRESSED_RGB8_ETC2, 8},
                          {kTexFormatETC_RGB4, GL_COMPRESSED_RGB8_ETC2, 8},
                          {kTexFormatETC2_RGBA1, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 8},
                          {kTexFormatETC2_RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC, 16}};
    const int w = 64, h = 64;
    for (const Case& c : cases)
    {
        const auto data = RandomBytes((size_t)(w / 4) * (h / 4) * c.blockBytes, 1234 + c.format);
        ASSERT_EQ(data.size(), CalculateImageSize(w, h, c.format));
        const auto reference = gl->Decode(c.glFormat, w, h, data.data(), data.size());
        ASSERT_FALSE(reference.empty()) << c.format;
        const auto ours = Decode(c.format, w, h, data);
        EXPECT_EQ(CountDifferences(ours, reference, reference.size(), 0), 0) << "format " << c.format;
    }
}

TEST(ETCDecoder, PartialBlocksAndSmallDestinationsAreClipped)
{
    const auto data = RandomBytes(64, 7);
    // A 2 x 2 image writes four texels of the first block and nothing after them.
    auto small = Decode(kTexFormatETC2_RGB, 2, 2, data, 2, 2);
    auto full = Decode(kTexFormatETC2_RGB, 4, 4, data, 4, 4);
    EXPECT_EQ(0, memcmp(small.data(), full.data(), 8));
    EXPECT_EQ(0, memcmp(small.data() + 8, full.data() + 16, 8));
    EXPECT_EQ(small[16], 0xAB);
    // An 8 x 8 image decoded into a 5 x 3 destination never writes past it.
    auto clipped = Decode(kTexFormatETC2_RGBA8, 8, 8, RandomBytes(64, 9), 5, 3);
    EXPECT_EQ(clipped[5 * 3 * 4], 0xAB);
}

TEST(ETCDecoder, AlphaAndOpacityRules)
{
    // EAC alpha with multiplier 0: every texel takes the base alpha.
    std::vector<uint8_t> block(16, 0);
    block[0] = 77;                 // base
    block[1] = 0x0F;               // multiplier 0, table 15
    for (int i = 2; i < 8; ++i)
        block[i] = 0xFF;           // every index 7
    auto rgba8 = Decode(kTexFormatETC2_RGBA8, 4, 4, block);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(rgba8[i * 4 + 3], 77);

    // Punch-through with the opaque bit (bit 33) set: no transparent texel, whatever the indices.
    std::vector<uint8_t> opaque = RandomBytes(8, 3);
    opaque[3] |= 0x02;
    opaque[0] = 0x80; opaque[1] = 0x80; opaque[2] = 0x80;   // differential, no overflow
    auto rgba1 = Decode(kTexFormatETC2_RGBA1, 4, 4, opaque);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(rgba1[i * 4 + 3], 255);
}

namespace
{
    // Little-endian 565 endpoints and 2-bit indices of one colour block.
    void PutColorBlock(uint8_t* p, uint16_t c0, uint16_t c1, uint32_t indices)
    {
        p[0] = (uint8_t)c0; p[1] = (uint8_t)(c0 >> 8); p[2] = (uint8_t)c1; p[3] = (uint8_t)(c1 >> 8);
        for (int i = 0; i < 4; ++i)
            p[4 + i] = (uint8_t)(indices >> (8 * i));
    }
}

// Endpoints pure red (0xF800) and pure blue (0x001F); texels 0..3 take indices 0..3.
TEST(DXTDecoder, HandComputedBlocks)
{
    const uint32_t indices = 0 | 1 << 2 | 2 << 4 | 3 << 6;
    struct Texel
    {
        int index;
        uint8_t rgba[4];
    };
    struct Case
    {
        const char* name;
        int format;
        std::vector<uint8_t> block;
        std::vector<Texel> texels;
    };
    std::vector<Case> cases;
    {
        // c0 > c1: four colours, thirds truncated.
        std::vector<uint8_t> b(8);
        PutColorBlock(b.data(), 0xF800, 0x001F, indices);
        cases.push_back({"DXT1 four colours", kTexFormatDXT1, b, {{0, {255, 0, 0, 255}}, {1, {0, 0, 255, 255}}, {2, {170, 0, 85, 255}}, {3, {85, 0, 170, 255}}, {4, {255, 0, 0, 255}}}});
    }
    {
        // c0 <= c1: the midpoint and opaque black.
        std::vector<uint8_t> b(8);
        PutColorBlock(b.data(), 0x001F, 0xF800, indices);
        cases.push_back({"DXT1 three colours", kTexFormatDXT1, b, {{2, {127, 0, 127, 255}}, {3, {0, 0, 0, 255}}}});
    }
    {
        // Explicit 4-bit alphas (x 17); the colour half always has four colours.
        std::vector<uint8_t> b(16, 0);
        b[0] = 0xF0;   // texel 0: 0, texel 1: 15
        b[1] = 0x08;   // texel 2: 8, texel 3: 0
        PutColorBlock(b.data() + 8, 0x001F, 0xF800, indices);
        cases.push_back({"DXT3", kTexFormatDXT3, b, {{0, {0, 0, 255, 0}}, {1, {255, 0, 0, 255}}, {2, {85, 0, 170, 136}}, {3, {170, 0, 85, 0}}}});
    }
    {
        // a0 > a1: eight alphas in sevenths. Indices: texel 0 -> 0, 1 -> 1, 2 -> 2, 3 -> 7.
        std::vector<uint8_t> b(16, 0);
        b[0] = 255; b[1] = 0;
        const uint64_t bits = 0 | 1ull << 3 | 2ull << 6 | 7ull << 9;
        for (int i = 0; i < 6; ++i)
            b[2 + i] = (uint8_t)(bits >> (8 * i));
        PutColorBlock(b.data() + 8, 0xF800, 0x001F, 0);
        cases.push_back({"DXT5 eight alphas", kTexFormatDXT5, b, {{0, {255, 0, 0, 255}}, {1, {255, 0, 0, 0}}, {2, {255, 0, 0, 218}}, {3, {255, 0, 0, 36}}}});
    }
    {
        // a0 <= a1: six alphas in fifths, then 0 and 255. Texel 0 -> 2, 1 -> 5, 2 -> 6, 3 -> 7.
        std::vector<uint8_t> b(16, 0);
        b[0] = 0; b[1] = 255;
        const uint64_t bits = 2 | 5ull << 3 | 6ull << 6 | 7ull << 9;
        for (int i = 0; i < 6; ++i)
            b[2 + i] = (uint8_t)(bits >> (8 * i));
        PutColorBlock(b.data() + 8, 0xF800, 0x001F, 0);
        cases.push_back({"DXT5 six alphas", kTexFormatDXT5, b, {{0, {255, 0, 0, 51}}, {1, {255, 0, 0, 204}}, {2, {255, 0, 0, 0}}, {3, {255, 0, 0, 255}}}});
    }
    for (const Case& c : cases)
    {
        std::vector<uint8_t> out(4 * 4 * 4, 0xAB);
        ASSERT_TRUE(DecompressImage(c.format, 4, 4, c.block.data(), 4, 4, out.data())) << c.name;
        for (const Texel& t : c.texels)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(out[t.index * 4 + k], t.rgba[k]) << c.name << " texel " << t.index << " channel " << k;
    }
}

// Random blocks cover both colour modes and both alpha modes; the driver's S3TC decoder is the reference.
TEST(DXTDecoder, RandomBlocksMatchTheGLDriversDecode)
{
    GLReferenceDecoder* gl = GLReferenceDecoder::Get();
    if (!gl || !gl->HasExtension("GL_EXT_texture_compression_s3tc"))
        GTEST_SKIP() << "no S3TC on this driver";
    struct Case
    {
        int format;
        GLenum glFormat;
        int blockBytes;
    };
    const Case cases[] = {{kTexFormatDXT1, 0x83F0 /* COMPRESSED_RGB_S3TC_DXT1 */, 8},
                          {kTexFormatDXT3, 0x83F2 /* COMPRESSED_RGBA_S3TC_DXT3 */, 16},
                          {kTexFormatDXT5, 0x83F3 /* COMPRESSED_RGBA_S3TC_DXT5 */, 16}};
    const int w = 32, h = 32;
    for (const Case& c : cases)
    {
        const auto data = RandomBytes((size_t)(w / 4) * (h / 4) * c.blockBytes, 99 + c.format);
        const auto reference = gl->Decode(c.glFormat, w, h, data.data(), data.size());
        ASSERT_FALSE(reference.empty()) << c.format;
        const auto ours = Decode(c.format, w, h, data);
        EXPECT_EQ(CountDifferences(ours, reference, reference.size(), 1), 0) << "format " << c.format;
    }
}

TEST(DXTDecoder, PartialBlocksAndSmallDestinationsAreClipped)
{
    const auto data = RandomBytes(64, 11);
    auto small = Decode(kTexFormatDXT5, 2, 2, data, 2, 2);
    auto full = Decode(kTexFormatDXT5, 4, 4, data, 4, 4);
    EXPECT_EQ(0, memcmp(small.data(), full.data(), 8));
    EXPECT_EQ(0, memcmp(small.data() + 8, full.data() + 16, 8));
    EXPECT_EQ(small[16], 0xAB);
    auto clipped = Decode(kTexFormatDXT1, 8, 8, data, 5, 3);
    EXPECT_EQ(clipped[5 * 3 * 4], 0xAB);
}

TEST(PVRTCDecoder, ConstantWordsDecodeToTheirColoursAndModulationWeights)
{
    // Every word: colour B opaque white (31, 31, 31), colour A opaque black, 4 bpp.
    auto words = [](uint32_t modulation, uint32_t colors, int count) {
        std::vector<uint8_t> v((size_t)count * 8);
        for (int i = 0; i < count; ++i)
        {
            memcpy(&v[i * 8], &modulation, 4);
            memcpy(&v[i * 8 + 4], &colors, 4);
        }
        return v;
    };
    const uint32_t whiteBblackA = 0x80000000u | (0x7FFFu << 16) | 0x8000u;
    struct Case
    {
        uint32_t modulation;
        uint8_t expected;
    };
    // Modulation 0 gives colour A, 3 colour B, 1 and 2 three and five eighths.
    for (const Case& c : {Case{0x00000000u, 0}, Case{0xFFFFFFFFu, 255}, Case{0x55555555u, 255 * 3 / 8}, Case{0xAAAAAAAAu, 255 * 5 / 8}})
    {
        auto data = words(c.modulation, whiteBblackA, 4);
        auto out = Decode(kTexFormatPVRTC_RGB4, 8, 8, data);
        for (int i = 0; i < 64; ++i)
        {
            ASSERT_EQ(out[i * 4 + 0], c.expected) << std::hex << c.modulation << " texel " << i;
            ASSERT_EQ(out[i * 4 + 3], 255);
        }
    }
    // Punch-through (mode bit): modulation 2 is half way with alpha 0.
    auto punch = Decode(kTexFormatPVRTC_RGBA4, 8, 8, words(0xAAAAAAAAu, whiteBblackA | 1u, 4));
    EXPECT_EQ(punch[0], 127);
    EXPECT_EQ(punch[3], 0);
    // 2 bpp, direct mode: one bit a texel.
    auto twoBpp = Decode(kTexFormatPVRTC_RGB2, 16, 8, words(0xFFFFFFFFu, whiteBblackA, 4));
    EXPECT_EQ(twoBpp[0], 255);
    // A 4 x 4 image reads a 2 x 2 word grid and writes exactly 4 x 4 texels.
    EXPECT_EQ(CalculateImageSize(4, 4, kTexFormatPVRTC_RGB4), 32u);
    auto tiny = Decode(kTexFormatPVRTC_RGB4, 4, 4, words(0, whiteBblackA, 4));
    EXPECT_EQ(tiny[4 * 4 * 4], 0xAB);
}

TEST(PVRTCDecoder, ColoursInterpolateBetweenWordCentresInTwiddledOrder)
{
    // A 16 x 8 image at 4 bpp is a 4 x 2 word grid. Word (1, 0) alone has a white colour A.
    const int wordsX = 4, wordsY = 2;
    std::vector<uint8_t> data((size_t)wordsX * wordsY * 8, 0);
    auto twiddle = [](int x, int y) { return (uint32_t)((y & 1) | ((x & 1) << 1) | ((x >> 1) << 2)); };
    for (int y = 0; y < wordsY; ++y)
        for (int x = 0; x < wordsX; ++x)
        {
            const uint32_t colorA = (x == 1 && y == 0) ? 0xFFFEu : 0x8000u;   // opaque white or black
            const uint32_t colors = 0x80000000u | colorA;
            memcpy(&data[twiddle(x, y) * 8 + 4], &colors, 4);
        }
    auto out = Decode(kTexFormatPVRTC_RGB4, 16, 8, data);
    auto red = [&](int x, int y) { return out[((size_t)y * 16 + x) * 4]; };
    // The word's centre texel (6, 2) is pure colour A of that word; neighbours fade linearly.
    EXPECT_EQ(red(6, 2), 255);
    EXPECT_EQ(red(4, 2), 127);    // half way to the word on the left
    EXPECT_EQ(red(2, 2), 0);      // the left word's centre
    EXPECT_EQ(red(6, 4), 127);    // half way down to the next word row
    EXPECT_EQ(red(6, 6), 0);      // the wrapped neighbour below
}

TEST(ASTCDecoder, MatchesTheGLDriverAndCopiesPartialBlocks)
{
    // Encode a small image with the codec kit, then decode it with both decoders.
    const int w = 13, h = 13, edge = 12;
    std::vector<uint8_t> image((size_t)w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint8_t* p = &image[((size_t)y * w + x) * 4];
            p[0] = (uint8_t)(x * 19); p[1] = (uint8_t)(y * 19); p[2] = (uint8_t)((x + y) * 9); p[3] = (uint8_t)(255 - x * 9);
        }
    astcenc_config config;
    ASSERT_EQ(astcenc_config_init(ASTCENC_PRF_LDR, edge, edge, 1, ASTCENC_PRE_FAST, 0, &config), ASTCENC_SUCCESS);
    astcenc_context* context = nullptr;
    ASSERT_EQ(astcenc_context_alloc(&config, 1, &context), ASTCENC_SUCCESS);
    void* slices[1] = {image.data()};
    astcenc_image in = {(unsigned)w, (unsigned)h, 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swz = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    std::vector<uint8_t> blocks(CalculateImageSize(w, h, kTexFormatASTC_RGBA_12x12));
    ASSERT_EQ(blocks.size(), 2u * 2u * 16u);
    ASSERT_EQ(astcenc_compress_image(context, &in, &swz, blocks.data(), blocks.size(), 0), ASTCENC_SUCCESS);
    astcenc_context_free(context);

    auto ours = Decode(kTexFormatASTC_RGBA_12x12, w, h, blocks);
    EXPECT_EQ(ours[(size_t)w * h * 4], 0xAB);   // 13 rows of 13 texels, nothing more
    // Close to the source (lossy), and the same as the driver's decode where it has ASTC.
    int far = 0;
    for (size_t i = 0; i < (size_t)w * h * 4; ++i)
        far += std::abs((int)ours[i] - (int)image[i]) > 48;
    EXPECT_LT(far, w * h / 10);
    GLReferenceDecoder* gl = GLReferenceDecoder::Get();
    if (gl && gl->HasExtension("GL_KHR_texture_compression_astc_ldr"))
    {
        const auto reference = gl->Decode(0x93BD /* COMPRESSED_RGBA_ASTC_12x12_KHR */, w, h, blocks.data(), blocks.size());
        ASSERT_FALSE(reference.empty());
        EXPECT_EQ(CountDifferences(ours, reference, reference.size(), 1), 0);
    }
}

TEST(TextureDecompression, FormatsWithoutADecoderGetADefinedFillAndAnError)
{
    // Each refusal logs once until the once-list is cleared: an earlier run of the case logged them already.
    ClearLogMessageOnce();
    LogCapture log;
    for (int format : {kTexFormatATC_RGBA8, kTexFormatATC_RGB4, kTexFormatEAC_RG, kTexFormatCrunched28})
    {
        std::vector<uint8_t> data(256, 0x11);
        std::vector<uint8_t> out(8 * 8 * 4, 0xAB);
        EXPECT_FALSE(DecompressImage(format, 8, 8, data.data(), 8, 8, out.data())) << format;
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xFF) << "format " << format << " byte " << i;
    }
    const auto messages = log.Messages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], "Texture format 36 cannot be decoded in software; the texture is filled with white");
    // An uncompressed format is not touched.
    std::vector<uint8_t> out(16, 0xAB);
    const std::vector<uint8_t> data(16, 1);
    EXPECT_FALSE(DecompressImage(kTexFormatRGBA32, 2, 2, data.data(), 2, 2, out.data()));
    EXPECT_EQ(out[0], 0xAB);
}

TEST(TextureDecompression, NeedsDecodingOnlyForUnsupportedCompressedFormatsAndWarnsByFamily)
{
    bool supported[62] = {};
    supported[kTexFormatETC2_RGB] = true;
    EXPECT_TRUE(NeedsSoftwareDecompression(kTexFormatETC2_RGBA8, supported));
    EXPECT_FALSE(NeedsSoftwareDecompression(kTexFormatETC2_RGB, supported));
    EXPECT_FALSE(NeedsSoftwareDecompression(kTexFormatRGBA32, supported));
    EXPECT_FALSE(NeedsSoftwareDecompression(kTexFormat60, supported));

    LogCapture log;
    const struct
    {
        int format;
        const char* text;
    } cases[] = {{kTexFormatDXT1, "WARNING: DXT texture format is not supported, decompressing texture\n"},
                 {kTexFormatPVRTC_RGBA2, "WARNING: PVRTC texture format is not supported, decompressing texture\n"},
                 {kTexFormatETC_RGB4, "WARNING: ETC texture format is not supported, decompressing texture\n"},
                 {kTexFormatETC2_RGBA8, "WARNING: ETC2 texture format is not supported, decompressing texture\n"},
                 {kTexFormatEAC_R, "WARNING: EAC texture format is not supported, decompressing texture\n"},
                 {kTexFormatASTC_RGB_4x4, "WARNING: ASTC texture format is not supported, decompressing texture\n"},
                 {kTexFormatCrunched29, "WARNING: Crunch texture format is not supported, decompressing texture\n"},
                 {kTexFormatRGBA32, "WARNING: Compressed texture format (4) is not supported, decompressing texture\n"}};
    std::string expected;
    for (const auto& c : cases)
    {
        PrintDecompressionWarning(c.format);
        expected += c.text;
    }
    EXPECT_EQ(log.ConsoleText(), expected);
}

// Data of CalculateImageSize bytes is not rounded to whole blocks (8 x 13 ETC2_RGBA8: 104 bytes
// for 8 blocks of 16). The data is placed against an unreadable page: a read past it would fault.
TEST(TextureDecompression, ShortBlockDataIsNeverReadPastItsEnd)
{
    const long page = sysconf(_SC_PAGESIZE);
    uint8_t* mem = static_cast<uint8_t*>(mmap(nullptr, (size_t)page * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(mem, MAP_FAILED);
    ASSERT_EQ(mprotect(mem + page, (size_t)page, PROT_NONE), 0);
    const struct
    {
        int format, width, height;
    } cases[] = {{kTexFormatETC2_RGBA8, 8, 13}, {kTexFormatETC_RGB4, 6, 6}, {kTexFormatDXT5, 6, 6}, {kTexFormatDXT1, 2, 9}, {kTexFormatPVRTC_RGB4, 12, 12}, {kTexFormatASTC_RGB_6x6, 13, 7}};
    for (const auto& c : cases)
    {
        const size_t bytes = CalculateImageSize(c.width, c.height, c.format);
        uint8_t* data = mem + page - bytes;
        memset(data, 0x6B, bytes);
        std::vector<uint8_t> out((size_t)c.width * c.height * 4);
        DecompressImage(c.format, c.width, c.height, data, c.width, c.height, out.data());
    }
    munmap(mem, (size_t)page * 2);
}
