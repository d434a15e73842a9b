// orvan-overlaycheck: checks a frame the player wrote against values worked out
// without the engine. Pixels named with --expect must hold their colour exactly;
// the text region must match glyphs that FreeType rasterises here, directly, at
// the pen positions the layout reported, blended white over the background; and
// a rectangle of the frame may be compared with a stored golden PNG.
//
//   orvan-overlaycheck --frame FRAME.png [--expect X,Y=R,G,B]...
//       [--font TTF --size N --text TEXT --line-top Y --pens "X0 X1 ..."
//        --background R,G,B [--tolerance 4] [--fraction 0.01] [--reference OUT.png]]
//       [--golden GOLDEN.png --golden-at X,Y [--golden-tolerance 2]]
//
// Pixel rows count from the top of the PNG for --expect and --golden-at; the
// line top and the pens are the layout's, in pixels from the bottom left.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

namespace
{
// The one pixel format of the tool. ReadPng fills it from the frame and the golden, CheckText
// fills one with its reference, and WritePng stores that. At does no range check, so callers first
// make sure that the point or the whole rectangle lies inside; in an image 4 pixels wide, (1, 2)
// is at byte (2 * 4 + 1) * 3 = 27.
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;   // rows from the top, three bytes a pixel
    const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

// Each byte is widened before its shift, so a first byte of 0x80 or more does not run into the
// sign bit of an int. The bytes 00 00 01 2C give 300.
uint32_t BigEndian32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]); }

// Collects the header and the compressed data in one walk over the chunks, inflates the data in
// one go, then undoes the row filters from the top down. Alpha is dropped. On failure it returns
// false with the reason in error, and image may already hold the size from the header.
bool ReadPng(const std::string& path, Image& image, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data.size() < 8 || std::memcmp(data.data(), kSignature, 8) != 0)
        return error = path + ": not a PNG file", false;
    int depth = 0, type = 0, interlace = 0;
    std::vector<uint8_t> packed;
    // A chunk is a length, a kind, n bytes of body and a checksum, so 12 + n bytes: a 13-byte IHDR
    // at 8 puts the next chunk at 33. The loop condition keeps the subtraction in the length test
    // from wrapping, and subtracting there avoids a sum that a huge n could overflow.
    for (size_t pos = 8; pos + 12 <= data.size();)
    {
        const uint32_t n = BigEndian32(&data[pos]);
        if (n > data.size() - pos - 12)
            return error = path + ": truncated chunk", false;
        const uint8_t* body = &data[pos + 8];
        if (std::memcmp(&data[pos + 4], "IHDR", 4) == 0 && n >= 13)
        {
            image.width = int(BigEndian32(body));
            image.height = int(BigEndian32(body + 4));
            depth = body[8];
            type = body[9];
            interlace = body[12];
        }
        else if (std::memcmp(&data[pos + 4], "IDAT", 4) == 0)
            packed.insert(packed.end(), body, body + n);
        pos += 12 + size_t(n);
    }
    // A file without a usable IHDR also stops here, as depth is still 0. A size with its top bit
    // set has turned negative by now and is refused too, and the upper limit bounds the buffers
    // allocated below.
    if (depth != 8 || interlace != 0 || (type != 2 && type != 6) || image.width <= 0 || image.height <= 0 || image.width > 16384 || image.height > 16384)
        return error = path + ": only 8-bit RGB or RGBA PNG files are read here", false;
    const int bpp = type == 6 ? 4 : 3;
    const size_t stride = size_t(image.width) * size_t(bpp);
    // Each row is preceded by one byte naming its filter. An RGB image of 3 by 2 pixels has a
    // stride of 9 and so needs (9 + 1) * 2 = 20 bytes.
    std::vector<uint8_t> raw((stride + 1) * size_t(image.height));
    uLongf rawSize = uLongf(raw.size());
    // rawSize is the capacity on the way in and the inflated length on the way out. Data that is
    // too short is refused just like data that is too long.
    if (uncompress(raw.data(), &rawSize, packed.data(), uLong(packed.size())) != Z_OK || rawSize != raw.size())
        return error = path + ": damaged image data", false;
    image.rgb.assign(size_t(image.width) * size_t(image.height) * 3, 0);
    // The row above the first one counts as all zeros for the filters, hence the initial fill.
    std::vector<uint8_t> previous(stride, 0), line(stride);
    for (int y = 0; y < image.height; ++y)
    {
        const uint8_t filter = raw[size_t(y) * (stride + 1)];
        std::memcpy(line.data(), &raw[size_t(y) * (stride + 1) + 1], stride);
        for (size_t i = 0; i < stride; ++i)
        {
            // a is the same channel one pixel to the left, b the byte above, c the one above a;
            // outside the image they are 0. All three must be decoded values, which holds because
            // line is decoded in place from left to right and previous is the finished row.
            const int a = i >= size_t(bpp) ? line[i - size_t(bpp)] : 0, b = previous[i], c = i >= size_t(bpp) ? previous[i - size_t(bpp)] : 0;
            int add = 0;
            switch (filter)
            {
                case 0: break;
                case 1: add = a; break;
                case 2: add = b; break;
                // The sum is an int, so it keeps its ninth bit: 200 and 101 average to 150.
                case 3: add = (a + b) / 2; break;
                case 4:
                {
                    // The Paeth predictor picks the neighbour closest to a + b - c. For a = 100, b
                    // = 120, c = 110 the estimate is 110, the distances are 10, 10 and 0, and c is
                    // taken. Ties go to a, then b; another order would decode such bytes
                    // differently from how they were encoded.
                    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                    add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    break;
                }
                default: return error = path + ": unknown row filter", false;
            }
            // Filter arithmetic is modulo 256, which the narrowing gives: 250 + 10 becomes 4.
            line[i] = uint8_t(line[i] + add);
        }
        // Copies three bytes out of each bpp, which is where the alpha of an RGBA file is left
        // behind.
        for (int x = 0; x < image.width; ++x)
            std::memcpy(&image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3], &line[size_t(x) * size_t(bpp)], 3);
        previous = line;
    }
    return true;
}

void PutBigEndian32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}

// The length counts the body alone, while the checksum covers kind and body but not the length.
// That is why start is taken after the length has been written.
void Chunk(std::vector<uint8_t>& out, const char* kind, const std::vector<uint8_t>& body)
{
    PutBigEndian32(out, uint32_t(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), kind, kind + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutBigEndian32(out, uint32_t(crc32(0, &out[start], uInt(out.size() - start))));
}

// Writes 8-bit RGB with each row unfiltered, a form that ReadPng accepts. False means that
// compressing or writing failed.
bool WritePng(const std::string& path, const Image& image)
{
    std::vector<uint8_t> raw;
    for (int y = 0; y < image.height; ++y)
    {
        // Filter 0 for the row: its bytes follow as they are.
        raw.push_back(0);
        raw.insert(raw.end(), image.At(0, y), image.At(0, y) + size_t(image.width) * 3);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, header;
    PutBigEndian32(header, uint32_t(image.width));
    PutBigEndian32(header, uint32_t(image.height));
    // Bit depth 8, colour type 2 for RGB, then the standard compression and filter methods and no
    // interlacing.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    return bool(file);
}

// Empty items are skipped, so doubled spaces between pens do no harm, and an empty text gives an
// empty list and true. The callers therefore check the count themselves. An item with anything
// after its number, such as "12x", fails the whole text.
bool ParseInts(const std::string& text, char separator, std::vector<int>& out)
{
    out.clear();
    std::stringstream s(text);
    std::string item;
    while (std::getline(s, item, separator))
    {
        if (item.empty())
            continue;
        char* end = nullptr;
        const long v = std::strtol(item.c_str(), &end, 10);
        if (*end != '\0')
            return false;
        out.push_back(int(v));
    }
    return true;
}

struct Expectation
{
    int x, y, r, g, b;
};

// The two has flags exist because 0 is a legal line top and black a legal background, so the
// values cannot show whether the option was given.
struct Options
{
    std::string frame, font, text, pens, reference, golden;
    std::vector<Expectation> expectations;
    int size = 0;
    int lineTop = 0;
    bool hasLineTop = false;
    int background[3] = {0, 0, 0};
    bool hasBackground = false;
    int tolerance = 4;
    double fraction = 0.01;
    int goldenX = 0, goldenY = 0;
    int goldenTolerance = 2;
};

void Usage(FILE* to)
{
    std::fputs("usage: orvan-overlaycheck --frame FRAME.png [--expect X,Y=R,G,B]...\n"
               "         [--font TTF --size N --text TEXT --line-top Y --pens \"X0 X1 ...\" --background R,G,B\n"
               "          [--tolerance 4] [--fraction 0.01] [--reference OUT.png]]\n"
               "         [--golden GOLDEN.png --golden-at X,Y [--golden-tolerance 2]]\n",
               to);
}

// False makes main print the usage: for an unknown option, one without its value, a malformed list
// or a missing --frame. A repeated option overwrites the earlier value, except --expect, which
// adds a pixel each time.
bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--help")
        {
            Usage(stdout);
            std::exit(0);
        }
        // Past --help each option takes a value, so it is required before the name is even looked
        // at.
        if (i + 1 >= argc)
            return false;
        const std::string v = argv[++i];
        std::vector<int> n;
        if (a == "--frame") o.frame = v;
        else if (a == "--font") o.font = v;
        else if (a == "--text") o.text = v;
        else if (a == "--pens") o.pens = v;
        else if (a == "--reference") o.reference = v;
        else if (a == "--golden") o.golden = v;
        else if (a == "--size") o.size = std::atoi(v.c_str());
        else if (a == "--tolerance") o.tolerance = std::atoi(v.c_str());
        else if (a == "--golden-tolerance") o.goldenTolerance = std::atoi(v.c_str());
        else if (a == "--fraction") o.fraction = std::atof(v.c_str());
        else if (a == "--line-top")
        {
            o.lineTop = std::atoi(v.c_str());
            o.hasLineTop = true;
        }
        else if (a == "--background")
        {
            if (!ParseInts(v, ',', n) || n.size() != 3)
                return false;
            std::copy(n.begin(), n.end(), o.background);
            o.hasBackground = true;
        }
        else if (a == "--golden-at")
        {
            if (!ParseInts(v, ',', n) || n.size() != 2)
                return false;
            o.goldenX = n[0];
            o.goldenY = n[1];
        }
        else if (a == "--expect")
        {
            // "10,20=255,0,0" splits at the equals sign into the position 10, 20 and the colour
            // 255, 0, 0.
            const size_t eq = v.find('=');
            std::vector<int> at, colour;
            if (eq == std::string::npos || !ParseInts(v.substr(0, eq), ',', at) || !ParseInts(v.substr(eq + 1), ',', colour) || at.size() != 2 ||
                colour.size() != 3)
                return false;
            o.expectations.push_back({at[0], at[1], colour[0], colour[1], colour[2]});
        }
        else
            return false;
    }
    return !o.frame.empty();
}

// Returns the number of pixels that fail. One outside the frame counts as a failure and is skipped
// before At would read beyond the image.
int CheckExpectations(const Options& o, const Image& frame)
{
    int bad = 0;
    for (const Expectation& e : o.expectations)
    {
        if (e.x < 0 || e.y < 0 || e.x >= frame.width || e.y >= frame.height)
        {
            std::printf("pixel (%d, %d) is outside the %dx%d frame\n", e.x, e.y, frame.width, frame.height);
            ++bad;
            continue;
        }
        const uint8_t* p = frame.At(e.x, e.y);
        if (p[0] != e.r || p[1] != e.g || p[2] != e.b)
        {
            std::printf("pixel (%d, %d) is %d,%d,%d, expected %d,%d,%d\n", e.x, e.y, p[0], p[1], p[2], e.r, e.g, e.b);
            ++bad;
        }
    }
    return bad;
}

// The line drawn here: each glyph FreeType renders (unhinted, 72 dpi at the
// size in pixels) goes at its pen x and the baseline, the line's top less the
// face's ascender at that size rounded to a pixel, and is blended as white
// coverage over the background, glyph after glyph.
int CheckText(const Options& o, const Image& frame)
{
    std::vector<int> pens;
    // Pens pair with the bytes of the text, one each, spaces included.
    if (!ParseInts(o.pens, ' ', pens) || pens.size() != o.text.size())
    {
        std::printf("%zu pens for the %zu characters of \"%s\"\n", pens.size(), o.text.size(), o.text.c_str());
        return 1;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, o.font.c_str(), 0, &face) != 0)
    {
        std::printf("FreeType cannot open %s\n", o.font.c_str());
        return 1;
    }
    // The size is in 26.6 fixed point, hence the factor 64. At 72 dpi a point is a pixel, so size
    // 20 is passed as 1280 and gives 20 pixels to the em.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(o.size) * 64, 72, 72);
    // The ascender is in font units. With 1900 units of 2048 to the em at size 20 it is 18.55,
    // rounded to 19, and a line top of 100 puts the baseline at 81.
    const int ascent = int(std::floor(double(face->ascender) * o.size / face->units_per_EM + 0.5));
    const int baseline = o.lineTop - ascent;   // from the bottom

    // The reference over the text's box, in floats from the bottom row up.
    struct Glyph
    {
        int left, top, width, rows, pitch;
        std::vector<uint8_t> coverage;
    };
    std::vector<Glyph> glyphs;
    // The box starts inside out, so the first glyph sets all four sides.
    int x0 = 1 << 30, x1 = -(1 << 30), y0 = 1 << 30, y1 = -(1 << 30);
    for (size_t i = 0; i < o.text.size(); ++i)
    {
        // The cast keeps a byte of 0x80 or more from becoming a huge character code through sign
        // extension. Index 0 is the face's missing glyph; it is treated as an error, as its box
        // would otherwise be drawn as if it were the letter.
        const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(static_cast<unsigned char>(o.text[i])));
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING) != 0 || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        {
            std::printf("FreeType cannot render '%c'\n", o.text[i]);
            return 1;
        }
        const FT_Bitmap& b = face->glyph->bitmap;
        // A space has no bitmap. It has used up its pen and adds nothing to the box.
        if (b.width == 0 || b.rows == 0)
            continue;
        Glyph g{pens[i] + face->glyph->bitmap_left, baseline + face->glyph->bitmap_top, int(b.width), int(b.rows), b.pitch, {}};
        // Copied row by row, as the pitch can be larger than the width, leaving coverage tightly
        // packed. The copy is needed because FreeType reuses the glyph slot at the next load.
        for (unsigned r = 0; r < b.rows; ++r)
            g.coverage.insert(g.coverage.end(), b.buffer + ptrdiff_t(r) * b.pitch, b.buffer + ptrdiff_t(r) * b.pitch + b.width);
        x0 = std::min(x0, g.left);
        x1 = std::max(x1, g.left + g.width);
        y0 = std::min(y0, g.top - g.rows);
        y1 = std::max(y1, g.top);
        glyphs.push_back(std::move(g));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (glyphs.empty())
    {
        std::printf("no visible glyphs in \"%s\"\n", o.text.c_str());
        return 1;
    }
    // One pixel of margin all round: a quad drawn too big shows there.
    x0 -= 1, y0 -= 1, x1 += 1, y1 += 1;
    // x1 and y1 lie one past the last pixel, so they may equal the frame's size. The margin is
    // part of the box, so text touching the frame's edge fails here. Passing this test is what
    // keeps the At calls below in range.
    if (x0 < 0 || y0 < 0 || x1 > frame.width || y1 > frame.height)
    {
        std::printf("the text box (%d..%d, %d..%d) leaves the frame\n", x0, x1, y0, y1);
        return 1;
    }
    const int w = x1 - x0, h = y1 - y0;
    std::vector<double> reference(size_t(w) * size_t(h) * 3);
    for (size_t k = 0; k < reference.size(); ++k)
        reference[k] = o.background[k % 3] / 255.0;
    for (const Glyph& g : glyphs)
        for (int r = 0; r < g.rows; ++r)
            for (int c = 0; c < g.width; ++c)
            {
                const double a = g.coverage[size_t(r) * size_t(g.width) + size_t(c)] / 255.0;
                const int x = g.left + c - x0, y = g.top - 1 - r - y0;   // row r is the r-th from the glyph's top
                for (int k = 0; k < 3; ++k)
                {
                    double& v = reference[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(k)];
                    // White is 1.0, so its share of the blend is just a: coverage of one half over
                    // 0.2 gives 0.6. Where glyphs overlap, the later one blends over the result of
                    // the earlier.
                    v = v * (1.0 - a) + a;
                }
            }

    Image drawn;
    drawn.width = w;
    drawn.height = h;
    drawn.rgb.resize(size_t(w) * size_t(h) * 3);
    int beyond = 0, worst = 0, inked = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The box counts rows from the bottom, the image from the top. In a frame 600 high,
            // row 75 from the bottom is row 524 of the PNG.
            const uint8_t* p = frame.At(x0 + x, frame.height - 1 - (y0 + y));
            int diff = 0, lowest = 255;
            for (int k = 0; k < 3; ++k)
            {
                const int want = int(std::floor(reference[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(k)] * 255.0 + 0.5));
                drawn.rgb[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 3 + size_t(k)] = uint8_t(want);
                // A pixel is judged by its worst channel, so it counts once however many channels
                // are off.
                diff = std::max(diff, std::abs(int(p[k]) - want));
                lowest = std::min(lowest, want);
            }
            // Nearly white where the background is not: a glyph's solid inside.
            if (lowest >= 250 && std::min({o.background[0], o.background[1], o.background[2]}) < 200)
                ++inked;
            worst = std::max(worst, diff);
            if (diff > o.tolerance)
                ++beyond;
        }
    // Stored before the verdict, so the image is there to look at when the comparison fails.
    if (!o.reference.empty())
        WritePng(o.reference, drawn);
    const double share = double(beyond) / double(w * h);
    std::printf("text box %dx%d at (%d, %d) from the bottom left: %d of %d pixels beyond %d/255 (%.3f %%), worst %d, %d fully inked\n", w, h, x0, y0,
                beyond, w * h, o.tolerance, share * 100.0, worst, inked);
    // Solid pixels are counted only when some background channel is below 200. On a lighter
    // background the count stays 0 and the check ends here as failed, since white text would
    // hardly differ from what lies behind it.
    if (inked < 50)
    {
        std::printf("the reference has almost no ink: the check would prove nothing\n");
        return 1;
    }
    // The limit itself still passes: in a box of 60 by 20 pixels with a fraction of 0.01, 12
    // pixels may be off and 13 fail.
    return share > o.fraction ? 1 : 0;
}

int CheckGolden(const Options& o, const Image& frame)
{
    Image golden;
    std::string error;
    if (!ReadPng(o.golden, golden, error))
    {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    // Both images count rows from the top, so the position is used without a flip. The whole
    // golden must fit, as the loops below read each of its pixels from the frame.
    if (o.goldenX < 0 || o.goldenY < 0 || o.goldenX + golden.width > frame.width || o.goldenY + golden.height > frame.height)
    {
        std::printf("the golden image at (%d, %d) leaves the frame\n", o.goldenX, o.goldenY);
        return 1;
    }
    int beyond = 0, worst = 0;
    for (int y = 0; y < golden.height; ++y)
        for (int x = 0; x < golden.width; ++x)
        {
            const uint8_t* p = frame.At(o.goldenX + x, o.goldenY + y);
            const uint8_t* q = golden.At(x, y);
            int diff = 0;
            for (int k = 0; k < 3; ++k)
                diff = std::max(diff, std::abs(int(p[k]) - int(q[k])));
            worst = std::max(worst, diff);
            if (diff > o.goldenTolerance)
                ++beyond;
        }
    std::printf("golden %dx%d at (%d, %d): %d pixels beyond %d/255, worst %d\n", golden.width, golden.height, o.goldenX, o.goldenY, beyond,
                o.goldenTolerance, worst);
    // Unlike the text there is no permitted share: a single pixel beyond the tolerance fails.
    return beyond > 0 ? 1 : 0;
}
} // namespace

// Exits with 2 for wrong usage, 1 for an unreadable frame or a failed check, and 0 otherwise. The
// results are added up rather than returned at once, so one run reports on the pixels, the text
// and the golden together.
int main(int argc, char** argv)
{
    Options o;
    if (!ParseOptions(argc, argv, o))
    {
        Usage(stderr);
        return 2;
    }
    Image frame;
    std::string error;
    if (!ReadPng(o.frame, frame, error))
    {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    int bad = CheckExpectations(o, frame);
    if (!o.font.empty())
    {
        // The text options are required only once --font is given. A size that is missing or not a
        // number is 0 and is caught here; missing pens are caught in CheckText, where their count
        // does not match the text.
        if (o.size <= 0 || o.text.empty() || !o.hasLineTop || !o.hasBackground)
        {
            Usage(stderr);
            return 2;
        }
        bad += CheckText(o, frame);
    }
    if (!o.golden.empty())
        bad += CheckGolden(o, frame);
    return bad ? 1 : 0;
}
