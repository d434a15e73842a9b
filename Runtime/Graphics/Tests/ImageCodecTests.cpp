/*
 * Tests the PNG and JPEG decoders and encoders, mostly by comparing pixels with known formulas and
 * with a second decoder, stb. PngFixture assembles PNG files byte by byte and MakeJpeg calls
 * libjpeg directly, so decoder inputs do not depend on the engine's encoders. The results pass
 * through EngineDecode and StbDecodeRGBA, and Pixels flattens an image for whole-buffer
 * comparison. Other tests cut or patch such files to check failures, or send images through the
 * encoders and back.
 */
#include <gtest/gtest.h>

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageCodecs.h"
#include "Runtime/Graphics/Image/ImageFileIO.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Testing/LogCapture.h"

#include <cstdio>
#include <jpeglib.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace
{
    typedef std::vector<uint8_t> Bytes;

    // A PNG writer of the tests' own (zlib only), so fixtures do not come from the library under test.
    struct PngFixture
    {
        // These are the raw PNG header codes: colour type 0 is grey, 2 RGB, 3 palette, 4 grey with
        // alpha and 6 RGBA.
        int width = 0, height = 0, depth = 8, colorType = 6;
        bool interlaced = false;
        Bytes palette, trns;
        // Must be set before Encode. Below 8 bits each value has to fit in depth bits, because the
        // packer ORs it in unmasked and a larger one would spill into its neighbour.
        std::function<std::vector<int>(int, int)> sample;   // channel values of pixel (x, y)

        int Channels() const
        {
            switch (colorType)
            {
            case 0: case 3: return 1;
            case 2: return 3;
            case 4: return 2;
            default: return 4;
            }
        }

        // Appends a big-endian length, the four type letters, the data and a checksum. The length
        // counts the data alone.
        static void Chunk(Bytes& out, const char* type, const Bytes& data)
        {
            const uint32_t n = (uint32_t)data.size();
            const uint8_t len[4] = {(uint8_t)(n >> 24), (uint8_t)(n >> 16), (uint8_t)(n >> 8), (uint8_t)n};
            out.insert(out.end(), len, len + 4);
            Bytes body(type, type + 4);
            body.insert(body.end(), data.begin(), data.end());
            out.insert(out.end(), body.begin(), body.end());
            // The checksum covers type and data but not the length, which is why both are first
            // joined in body.
            const uint32_t crc = (uint32_t)crc32(0, body.data(), (uInt)body.size());
            const uint8_t c[4] = {(uint8_t)(crc >> 24), (uint8_t)(crc >> 16), (uint8_t)(crc >> 8), (uint8_t)crc};
            out.insert(out.end(), c, c + 4);
        }

        // Appends the scanlines of the pixels that start at (x0, y0) and repeat every dx columns
        // and dy rows. Steps of 1 give the full image; larger steps give one interlace pass.
        void AppendRows(Bytes& raw, int x0, int y0, int dx, int dy) const
        {
            for (int y = y0; y < height; y += dy)
            {
                std::vector<int> bits;
                for (int x = x0; x < width; x += dx)
                    for (int v : sample(x, y))
                        bits.push_back(v);
                // A pass without columns stores nothing, not even a filter byte. An image 3 pixels
                // wide, for example, has no column 4 for the second pass.
                if (bits.empty())
                    continue;
                raw.push_back(0);   // filter: none
                if (depth == 16)
                    for (int v : bits)
                    {
                        raw.push_back((uint8_t)(v >> 8));
                        raw.push_back((uint8_t)v);
                    }
                else if (depth == 8)
                    for (int v : bits)
                        raw.push_back((uint8_t)v);
                else
                {
                    uint32_t acc = 0;
                    int filled = 0;
                    for (int v : bits)
                    {
                        // The leftmost sample lands in the highest bits. Depths 1, 2 and 4 divide
                        // 8, so filled reaches exactly 8 and no sample straddles two bytes.
                        acc = (acc << depth) | (uint32_t)v;
                        filled += depth;
                        if (filled == 8)
                        {
                            raw.push_back((uint8_t)acc);
                            acc = 0;
                            filled = 0;
                        }
                    }
                    // Pads the last byte with low zero bits, as each row starts on a byte
                    // boundary. At 13 pixels of 4 bits, six bytes are full and a final sample 0xC
                    // is stored as 0xC0.
                    if (filled)
                        raw.push_back((uint8_t)(acc << (8 - filled)));
                }
            }
        }

        Bytes Encode() const
        {
            Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
            // The header data starts at byte 16, after the signature, length and type: width at
            // 16, height at 20, depth at 24, colour type at 25, checksum at 29. Tests below patch
            // and read the file at these offsets.
            Bytes ihdr = {(uint8_t)(width >> 24), (uint8_t)(width >> 16), (uint8_t)(width >> 8), (uint8_t)width,
                          (uint8_t)(height >> 24), (uint8_t)(height >> 16), (uint8_t)(height >> 8), (uint8_t)height,
                          (uint8_t)depth, (uint8_t)colorType, 0, 0, (uint8_t)(interlaced ? 1 : 0)};
            Chunk(out, "IHDR", ihdr);
            // The format wants the palette before the transparency entries, and both before the
            // image data.
            if (!palette.empty())
                Chunk(out, "PLTE", palette);
            if (!trns.empty())
                Chunk(out, "tRNS", trns);
            Bytes raw;
            if (interlaced)
            {
                // Start column, start row, column step and row step of the seven Adam7 passes.
                // Together they visit each pixel once, and their rows follow one another in a
                // single zlib stream.
                static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
                for (const auto& p : passes)
                    AppendRows(raw, p[0], p[1], p[2], p[3]);
            }
            else
                AppendRows(raw, 0, 0, 1, 1);
            // Room for the worst case; compress then overwrites size with the real length, and the
            // buffer is trimmed to it.
            uLongf size = compressBound((uLong)raw.size());
            Bytes z(size);
            compress(z.data(), &size, raw.data(), (uLong)raw.size());
            z.resize(size);
            Chunk(out, "IDAT", z);
            Chunk(out, "IEND", {});
            return out;
        }
    };

    // Decodes through the engine into RGBA32, top row first.
    bool EngineDecode(const Bytes& file, int format, ImageBuffer& out, const char** error = nullptr)
    {
        return DecodeImageBytes(file.data(), file.size(), format, false, out, error);
    }

    Bytes StbDecodeRGBA(const Bytes& file, int& w, int& h)
    {
        // Receives the file's own channel count, which is not needed because the last argument
        // forces four channels. When stb fails, the result stays empty.
        int n = 0;
        uint8_t* p = stbi_load_from_memory(file.data(), (int)file.size(), &w, &h, &n, 4);
        Bytes out;
        if (p)
            out.assign(p, p + (size_t)w * h * 4);
        stbi_image_free(p);
        return out;
    }

    Bytes Pixels(const ImageView& v)
    {
        // Copies only the pixel bytes of each row, so padding between rows cannot affect a
        // comparison.
        Bytes out;
        for (int y = 0; y < v.GetHeight(); ++y)
            out.insert(out.end(), v.GetRow(y), v.GetRow(y) + (size_t)v.GetWidth() * GetBytesFromTextureFormat(v.GetFormat()));
        return out;
    }

    // A JPEG written with the library's own API: 4:4:4, optionally progressive.
    Bytes MakeJpeg(int w, int h, bool progressive, int quality = 90)
    {
        jpeg_compress_struct c;
        jpeg_error_mgr err;
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        // Starting from null and 0 makes libjpeg allocate the output itself. It may move while
        // growing, so mem is read only after compression finishes, and freeing it is left to this
        // function.
        unsigned char* mem = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&c, &mem, &size);
        c.image_width = (JDIMENSION)w;
        c.image_height = (JDIMENSION)h;
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        // Derives the file's settings from the input colour space, so that must be set first, and
        // the quality and sampling changes must come after.
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, quality, TRUE);
        // Keeps colour at full resolution, so comparing two decoders does not also compare how
        // they enlarge subsampled colour.
        for (int i = 0; i < 3; ++i)
            c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
        if (progressive)
            jpeg_simple_progression(&c);
        jpeg_start_compress(&c, TRUE);
        Bytes row((size_t)w * 3);
        while (c.next_scanline < c.image_height)
        {
            const int y = (int)c.next_scanline;
            for (int x = 0; x < w; ++x)
            {
                // Red and green ramp from 0 to 255 across the image, and blue alternates between
                // 40 and 200 in 8-pixel squares. The divisors require w and h of at least 2.
                row[x * 3 + 0] = (uint8_t)(x * 255 / (w - 1));
                row[x * 3 + 1] = (uint8_t)(y * 255 / (h - 1));
                row[x * 3 + 2] = (uint8_t)(((x / 8 + y / 8) & 1) ? 200 : 40);
            }
            JSAMPROW r = row.data();
            jpeg_write_scanlines(&c, &r, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        Bytes out(mem, mem + size);
        free(mem);
        return out;
    }
}

TEST(PngDecoder, DecodesGreyPaletteSixteenBitAndInterlacedImages)
{
    // Pairs a fixture with the RGBA values worked out for each pixel, independent of both
    // decoders.
    struct Case
    {
        const char* name;
        PngFixture png;
        std::function<std::vector<int>(int, int)> expectedRGBA;
    };
    std::vector<Case> cases;
    {
        PngFixture p;
        p.width = 13; p.height = 5; p.depth = 4; p.colorType = 0;
        p.sample = [](int x, int y) { return std::vector<int>{(x + 3 * y) & 15}; };
        // Multiplying by 17 stretches 0..15 onto 0..255: at (4, 1) the sample is 7 and the
        // expected grey 119.
        cases.push_back({"grey 4-bit", p, [](int x, int y) { int v = ((x + 3 * y) & 15) * 17; return std::vector<int>{v, v, v, 255}; }});
    }
    {
        PngFixture p;
        p.width = 9; p.height = 4; p.depth = 8; p.colorType = 3;
        // Four RGB entries, indexed by the samples; the two alpha values below belong to entries 0
        // and 1.
        p.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
        p.trns = {0, 128};   // entries 2 and 3 stay opaque
        p.sample = [](int x, int y) { return std::vector<int>{(x + y) % 4}; };
        cases.push_back({"palette with tRNS", p, [](int x, int y) {
                             static const int pal[4][4] = {{255, 0, 0, 0}, {0, 255, 0, 128}, {0, 0, 255, 255}, {10, 20, 30, 255}};
                             const int* e = pal[(x + y) % 4];
                             return std::vector<int>{e[0], e[1], e[2], e[3]};
                         }});
    }
    {
        PngFixture p;
        p.width = 6; p.height = 3; p.depth = 16; p.colorType = 6;
        p.sample = [](int x, int y) { return std::vector<int>{x * 10000 + 255, y * 20000 + 1, 65535 - x * 1000, 40000}; };
        // Sixteen bits become eight by dropping the low byte, not by rounding: red at x = 0 is
        // 255, which must give 0, where rounding to the nearest level would give 1.
        cases.push_back({"16-bit RGBA", p, [](int x, int y) { return std::vector<int>{(x * 10000 + 255) >> 8, (y * 20000 + 1) >> 8, (65535 - x * 1000) >> 8, 40000 >> 8}; }});
    }
    {
        PngFixture p;
        // With neither side a multiple of 8, the passes have uneven row lengths and counts. The
        // products stay in a byte: 18 * 13 = 234 and 10 * 23 = 230.
        p.width = 19; p.height = 11; p.depth = 8; p.colorType = 2; p.interlaced = true;
        p.sample = [](int x, int y) { return std::vector<int>{x * 13, y * 23, (x * y) & 255}; };
        cases.push_back({"interlaced RGB", p, [](int x, int y) { return std::vector<int>{x * 13, y * 23, (x * y) & 255, 255}; }});
    }
    {
        PngFixture p;
        p.width = 5; p.height = 9; p.depth = 8; p.colorType = 4; p.interlaced = true;
        p.sample = [](int x, int y) { return std::vector<int>{x * 50, y * 28}; };
        // The single grey value is repeated in red, green and blue, and the second sample becomes
        // alpha.
        cases.push_back({"interlaced grey with alpha", p, [](int x, int y) { return std::vector<int>{x * 50, x * 50, x * 50, y * 28}; }});
    }
    for (const Case& c : cases)
    {
        const Bytes file = c.png.Encode();
        ImageBuffer image;
        ASSERT_TRUE(EngineDecode(file, kTexFormatRGBA32, image)) << c.name;
        ASSERT_EQ(image.GetWidth(), c.png.width);
        ASSERT_EQ(image.GetHeight(), c.png.height);
        int sw = 0, sh = 0;
        const Bytes independent = StbDecodeRGBA(file, sw, sh);
        // Also catches a failed stb decode, whose empty result must not be indexed below.
        ASSERT_EQ(independent.size(), (size_t)c.png.width * c.png.height * 4) << c.name;
        for (int y = 0; y < c.png.height; ++y)
            for (int x = 0; x < c.png.width; ++x)
            {
                const std::vector<int> e = c.expectedRGBA(x, y);
                const uint8_t* p = image.GetRow(y) + x * 4;
                for (int ch = 0; ch < 4; ++ch)
                {
                    ASSERT_EQ(p[ch], e[ch]) << c.name << " at " << x << "," << y << " channel " << ch;
                    // Holding stb to the same formula tells a wrong fixture apart from a wrong
                    // engine decoder.
                    ASSERT_EQ(independent[((size_t)y * c.png.width + x) * 4 + ch], e[ch]) << c.name << " (stb)";
                }
            }
    }
}

TEST(PngDecoder, OutputLayoutsAndRowOrder)
{
    PngFixture p;
    p.width = 2; p.height = 2; p.depth = 8; p.colorType = 2;
    // Red encodes the column and green the row, so a swapped channel, column or row changes the
    // expected bytes.
    p.sample = [](int x, int y) { return std::vector<int>{10 + x, 20 + y, 30}; };
    const Bytes file = p.Encode();
    ImageBuffer argb, bgra, rgb;
    ASSERT_TRUE(EngineDecode(file, kTexFormatARGB32, argb));
    EXPECT_EQ(Pixels(argb), (Bytes{255, 10, 20, 30, 255, 11, 20, 30, 255, 10, 21, 30, 255, 11, 21, 30}));
    ASSERT_TRUE(EngineDecode(file, kTexFormatBGRA32, bgra));
    EXPECT_EQ(Pixels(bgra), (Bytes{30, 20, 10, 255, 30, 20, 11, 255, 30, 21, 10, 255, 30, 21, 11, 255}));
    // PNG decodes only into the 32-bit layouts.
    EXPECT_FALSE(EngineDecode(file, kTexFormatRGB24, rgb));
    // Bottom row first.
    ImageBuffer flipped;
    ASSERT_TRUE(DecodeImageBytes(file.data(), file.size(), kTexFormatRGBA32, true, flipped));
    // Green is 20 + y, so 21 in row 0 shows that the file's lower row, y = 1, came first.
    EXPECT_EQ(flipped.GetRow(0)[1], 21);
}

TEST(ImageDecoders, TruncatedAndDamagedFilesFailCleanly)
{
    PngFixture p;
    p.width = 40; p.height = 30; p.colorType = 6;
    p.sample = [](int x, int y) { return std::vector<int>{x, y, x ^ y, 255}; };
    const Bytes png = p.Encode();
    // The cuts fall inside the signature, right after it, inside the header, right after the
    // header and in later data. The end chunk takes 12 bytes, so removing 13 also takes the last
    // checksum byte of the image data.
    for (size_t cut : {1ul, 8ul, 20ul, 33ul, 60ul, png.size() / 2, png.size() - 13})
    {
        Bytes part(png.begin(), png.begin() + cut);
        ImageBuffer image;
        const char* error = nullptr;
        EXPECT_FALSE(EngineDecode(part, -1, image, &error)) << cut;
        EXPECT_FALSE(image.IsValid());
        ASSERT_NE(error, nullptr);
        if (cut >= 33)   // past the header: the data ran out
        {
            EXPECT_STREQ(error, "Read Error") << cut;
        }
    }
    {
        // Twenty bytes include the whole width field but not the rest of the header; the width
        // must still read 0 after the failure.
        MemoryImageSource source = {png.data(), 20, 0};
        PngDecoder decoder;
        EXPECT_FALSE(decoder.Open(&MemoryImageSource::Read, &source));
        EXPECT_TRUE(decoder.IsFailed());
        EXPECT_EQ(decoder.GetWidth(), 0);
    }

    const Bytes jpeg = MakeJpeg(64, 48, false);
    {
        // Shorter than its header: failed, sizes 0.
        LogCapture log;
        // Thirty bytes end before the frame header, which holds the JPEG's width and height.
        Bytes head(jpeg.begin(), jpeg.begin() + 30);
        MemoryImageSource source = {head.data(), head.size(), 0};
        JpegDecoder decoder;
        EXPECT_FALSE(decoder.Open(&MemoryImageSource::Read, &source));
        EXPECT_TRUE(decoder.IsFailed());
        EXPECT_EQ(decoder.GetWidth(), 0);
        EXPECT_EQ(decoder.GetHeight(), 0);
    }
    {
        // Data that ends early decodes up to the appended end-of-image marker.
        LogCapture log;
        Bytes half(jpeg.begin(), jpeg.begin() + jpeg.size() * 2 / 3);
        ImageBuffer image;
        EXPECT_TRUE(EngineDecode(half, -1, image));
        EXPECT_EQ(image.GetWidth(), 64);
        EXPECT_EQ(image.GetHeight(), 48);
    }
    {
        // Header sizes beyond the limit are refused before any pixel memory is asked for.
        PngFixture huge;
        // Starts from a valid one-pixel file, so the patched sizes are the reason left for
        // refusing it.
        huge.width = 1; huge.height = 1;
        huge.sample = [](int, int) { return std::vector<int>{1, 2, 3, 4}; };
        Bytes file = huge.Encode();
        const uint32_t side = 100000;
        for (int i = 0; i < 2; ++i)
        {
            uint8_t* field = &file[16 + 4 * i];
            field[0] = (uint8_t)(side >> 24); field[1] = (uint8_t)(side >> 16); field[2] = (uint8_t)(side >> 8); field[3] = (uint8_t)side;
        }
        // Recomputed over the 4 type bytes and 13 header bytes from offset 12; with the old
        // checksum the file could be refused as damaged before its size counted.
        const uint32_t crc = (uint32_t)crc32(0, &file[12], 17);
        file[29] = (uint8_t)(crc >> 24); file[30] = (uint8_t)(crc >> 16); file[31] = (uint8_t)(crc >> 8); file[32] = (uint8_t)crc;
        ImageBuffer image;
        EXPECT_FALSE(EngineDecode(file, -1, image));
        Bytes jpegHuge = jpeg;
        // SOF0 height and width fields.
        for (size_t i = 2; i + 8 < jpegHuge.size(); ++i)
            if (jpegHuge[i] == 0xFF && jpegHuge[i + 1] == 0xC0)
            {
                // After the two marker bytes come a two-byte length and one precision byte, so
                // height is at +5 and width at +7. Both become 0xFFF0, or 65520.
                jpegHuge[i + 5] = 0xFF; jpegHuge[i + 6] = 0xF0;
                jpegHuge[i + 7] = 0xFF; jpegHuge[i + 8] = 0xF0;
                break;
            }
        LogCapture log;
        EXPECT_FALSE(EngineDecode(jpegHuge, -1, image));
    }
    ImageBuffer none;
    // Neither an unknown signature nor an empty input may yield an image.
    EXPECT_FALSE(DecodeImageBytes(reinterpret_cast<const uint8_t*>("abc"), 3, -1, false, none));
    EXPECT_FALSE(DecodeImageBytes(nullptr, 0, -1, false, none));
}

TEST(JpegDecoder, BaselineAndProgressiveAgreeWithAnIndependentReader)
{
    for (bool progressive : {false, true})
    {
        // Neither side is a multiple of 8 (67 = 8 * 8 + 3, 45 = 5 * 8 + 5), so blocks at the right
        // and bottom edges are only partly used.
        const Bytes file = MakeJpeg(67, 45, progressive);
        ImageBuffer image;
        ASSERT_TRUE(EngineDecode(file, kTexFormatRGBA32, image)) << progressive;
        ASSERT_EQ(image.GetWidth(), 67);
        ASSERT_EQ(image.GetHeight(), 45);
        int w = 0, h = 0;
        const Bytes reference = StbDecodeRGBA(file, w, h);
        ASSERT_EQ(w, 67);
        const Bytes ours = Pixels(image);
        int worst = 0;
        double total = 0;
        for (size_t i = 0; i < ours.size(); ++i)
        {
            const int d = std::abs((int)ours[i] - (int)reference[i]);
            worst = std::max(worst, d);
            total += d;
        }
        // Decoders may round the inverse transform and colour conversion differently, so small
        // differences are allowed. The mean below also catches a slight shift across the whole
        // image that the maximum would let through.
        EXPECT_LE(worst, 4) << "progressive " << progressive;
        EXPECT_LT(total / ours.size(), 0.5) << "progressive " << progressive;
        // RGB24 (the JPEG default) and the alpha layouts carry the same colour.
        ImageBuffer rgb;
        // Format -1 asks for the file type's default.
        ASSERT_TRUE(EngineDecode(file, -1, rgb));
        EXPECT_EQ(rgb.GetFormat(), kTexFormatRGB24);
        // Compares green at column 20 of row 10, with 3 bytes per pixel on one side and 4 on the
        // other.
        EXPECT_EQ(rgb.GetRow(10)[3 * 20 + 1], image.GetRow(10)[4 * 20 + 1]);
        EXPECT_EQ(image.GetRow(10)[4 * 20 + 3], 255);
    }
}

TEST(ImageEncoders, RoundTripsThroughPngAndJpeg)
{
    ImageBuffer rgba(33, 17, kTexFormatRGBA32);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 33; ++x)
        {
            uint8_t* p = rgba.GetRow(y) + x * 4;
            // Blue reaches 32 * 16 = 512 and wraps in the cast, which is harmless as PNG must
            // return the bytes exactly. Alpha varies too, so losing it would show.
            p[0] = (uint8_t)(x * 7); p[1] = (uint8_t)(y * 15); p[2] = (uint8_t)(x * y); p[3] = (uint8_t)(255 - x);
        }
    ImageByteSink sink;
    ASSERT_TRUE(EncodeImageToPNG(rgba, sink));
    ImageBuffer back;
    // The encoder writes the last buffer row first, so a bottom-up decode gives the buffer back.
    ASSERT_TRUE(DecodeImageBytes(sink.data(), sink.size(), kTexFormatRGBA32, true, back));
    EXPECT_EQ(Pixels(back), Pixels(rgba));
    int w, h;
    const Bytes independent = StbDecodeRGBA(Bytes(sink.begin(), sink.end()), w, h);
    EXPECT_EQ(independent.size(), Pixels(rgba).size());
    // Row 16 is the last of 17 buffer rows and therefore the first in the file.
    EXPECT_EQ(0, memcmp(independent.data(), rgba.GetRow(16), 33 * 4));   // stb reads top-down

    // Formats without alpha write RGB; Alpha8 writes RGBA with the alpha present.
    ImageBuffer rgb565(4, 4, kTexFormatRGB565);
    // Sixteen pixels of 2 bytes each.
    memset(rgb565.GetPixels(), 0xFF, 32);
    ASSERT_TRUE(EncodeImageToPNG(rgb565, sink));
    EXPECT_EQ(sink[25], 2);   // IHDR colour type: RGB
    ImageBuffer alpha(4, 4, kTexFormatAlpha8);
    memset(alpha.GetPixels(), 0x40, 16);
    ASSERT_TRUE(EncodeImageToPNG(alpha, sink));
    EXPECT_EQ(sink[25], 6);   // RGBA
    ASSERT_TRUE(DecodeImageBytes(sink.data(), sink.size(), kTexFormatRGBA32, true, back));
    // The 0x40 written to the Alpha8 pixels must come back in the fourth RGBA byte.
    EXPECT_EQ(back.GetRow(0)[3], 0x40);

    // JPEG is lossy: close, not equal.
    ImageBuffer smooth(64, 32, kTexFormatRGB24);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
        {
            uint8_t* p = smooth.GetRow(y) + x * 3;
            // Gentle ramps and a constant blue avoid hard edges, which lossy compression would
            // distort well beyond the tolerance below.
            p[0] = (uint8_t)(x * 4); p[1] = (uint8_t)(y * 8); p[2] = 128;
        }
    ASSERT_TRUE(EncodeImageToJPG(smooth, sink, 95));
    ImageBuffer decoded;
    // Decoded bottom row first, so row y lines up with row y of the source.
    ASSERT_TRUE(DecodeImageBytes(sink.data(), sink.size(), -1, true, decoded));
    int worst = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64 * 3; ++x)
            worst = std::max(worst, std::abs((int)decoded.GetRow(y)[x] - (int)smooth.GetRow(y)[x]));
    EXPECT_LE(worst, 12);

    // A view without pixels encodes nothing.
    EXPECT_FALSE(EncodeImageToPNG(ImageView(), sink));
    // The sink still held the JPEG from above, so this shows that a failed encode clears old
    // output.
    EXPECT_TRUE(sink.empty());
}

TEST(ImageFiles, PlaceholderAndCodecChoice)
{
    const ImageView placeholder = GetImagePlaceholder();
    ASSERT_EQ(placeholder.GetFormat(), kTexFormatRGB24);
    // Row 0 is the bottom of the question mark: the dot.
    EXPECT_EQ(0, memcmp(placeholder.GetRow(0) + 3 * 3, "\xFF\x00\x00\xFF\x00\x00", 6));
    // Row 2 begins with a white pixel, while pixels 3 and 4 of row 0 are pure red.
    EXPECT_EQ(0, memcmp(placeholder.GetRow(2), "\xFF\xFF\xFF", 3));
    // Two bytes are enough to recognise a JPEG and four to recognise a PNG.
    EXPECT_EQ(GetImageFileType(reinterpret_cast<const uint8_t*>("\xFF\xD8"), 2), kImageFileJPEG);
    EXPECT_EQ(GetImageFileType(reinterpret_cast<const uint8_t*>("\x89PNG"), 4), kImageFilePNG);
    EXPECT_EQ(GetImageFileType(reinterpret_cast<const uint8_t*>("abc"), 3), kImageFileUnknown);
    // JPEG has no alpha, so three channels suffice; PNG may have it and gets a format with four.
    EXPECT_EQ(GetDefaultDecodeFormat(kImageFileJPEG), kTexFormatRGB24);
    EXPECT_EQ(GetDefaultDecodeFormat(kImageFilePNG), kTexFormatARGB32);
}
