/*
 * Answers size, layout and capability questions about texture formats by number, and copies
 * block-compressed images between buffers. CalculateImageSize64 is the base of the size
 * arithmetic: the mip chain total sums it level by level, a mip offset is that same sum stopped
 * early, and the 32-bit versions cut the results down. Nothing here keeps changing state, so calls
 * may come in any order. The block copies do no bounds checks and rely on the caller for buffer
 * sizes.
 */
#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Bytes per pixel for formats 0..61; block formats are 0.
    const uint8_t kBytesPerPixel[62] = {
        0, 1, 2, 3, 4, 4, 16, 2, 3, 2,     // 0-9
        0, 0, 0, 2, 4, 2, 4, 8, 4, 8,      // 10-19
        16, 2, 0, 12, 0, 0, 0, 0, 0, 0,    // 20-29
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // 30-39
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // 40-49
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // 50-59
        0, 0};

    // Channels go in as bit count, shift and mask in the order A, R, G, B. Masks are stored as
    // int32_t, so 0xFF000000 becomes negative and a reader must go back to unsigned before
    // shifting right, or the sign bit is dragged along.
    constexpr TextureFormatLayout Int(int bytes, int aBits, int aShift, uint32_t aMask, int rBits, int rShift, uint32_t rMask,
                                      int gBits, int gShift, uint32_t gMask, int bBits, int bShift, uint32_t bMask)
    {
        return {TextureFormatLayout::kInteger, bytes, {0, 0, 0},
                {{aBits, aShift, (int32_t)aMask}, {rBits, rShift, (int32_t)rMask}, {gBits, gShift, (int32_t)gMask}, {bBits, bShift, (int32_t)bMask}}};
    }
    // Component index per channel A, R, G, B; -1 absent.
    constexpr TextureFormatLayout Flt(int kind, int bytes, int a, int r, int g, int b)
    {
        // Each channel becomes (present, component, bit). With a = 3, as in kRGBAHalf, alpha is
        // (1, 3, 8); an absent channel is (0, 0, 0), so the first number has to be tested, as
        // component 0 is also a real index.
        auto t = [](int c) { return c < 0 ? 0 : 1; };
        auto i = [](int c) { return c < 0 ? 0 : c; };
        auto m = [](int c) { return c < 0 ? 0 : 1 << c; };
        return {kind, bytes, {0, 0, 0}, {{t(a), i(a), m(a)}, {t(r), i(r), m(r)}, {t(g), i(g), m(g)}, {t(b), i(b), m(b)}}};
    }

    const TextureFormatLayout kAlpha8 = Int(1, 8, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const TextureFormatLayout kRGB565 = Int(2, 0, 0, 0, 5, 11, 0xF800, 6, 5, 0x7E0, 5, 0, 0x1F);
    const TextureFormatLayout kRGBA4444 = Int(2, 4, 0, 0xF, 4, 12, 0xF000, 4, 8, 0xF00, 4, 4, 0xF0);
    const TextureFormatLayout kARGB4444 = Int(2, 4, 12, 0xF000, 4, 8, 0xF00, 4, 4, 0xF0, 4, 0, 0xF);
    const TextureFormatLayout kRGB24 = Int(3, 0, 0, 0, 8, 0, 0xFF, 8, 8, 0xFF00, 8, 16, 0xFF0000);
    const TextureFormatLayout kBGR24 = Int(3, 0, 0, 0, 8, 16, 0xFF0000, 8, 8, 0xFF00, 8, 0, 0xFF);
    const TextureFormatLayout kRGBA32 = Int(4, 8, 24, 0xFF000000u, 8, 0, 0xFF, 8, 8, 0xFF00, 8, 16, 0xFF0000);
    const TextureFormatLayout kABGR32 = Int(4, 8, 0, 0xFF, 8, 24, 0xFF000000u, 8, 16, 0xFF0000, 8, 8, 0xFF00);
    const TextureFormatLayout kARGB32 = Int(4, 8, 0, 0xFF, 8, 8, 0xFF00, 8, 16, 0xFF0000, 8, 24, 0xFF000000u);
    const TextureFormatLayout kBGRA32 = Int(4, 8, 24, 0xFF000000u, 8, 16, 0xFF0000, 8, 8, 0xFF00, 8, 0, 0xFF);
    const TextureFormatLayout kRHalf = Flt(TextureFormatLayout::kHalf16, 2, -1, 0, -1, -1);
    const TextureFormatLayout kRGHalf = Flt(TextureFormatLayout::kHalf16, 4, -1, 0, 1, -1);
    const TextureFormatLayout kRGBAHalf = Flt(TextureFormatLayout::kHalf16, 8, 3, 0, 1, 2);
    const TextureFormatLayout kRFloat = Flt(TextureFormatLayout::kFloat32, 4, -1, 0, -1, -1);
    const TextureFormatLayout kRGFloat = Flt(TextureFormatLayout::kFloat32, 8, -1, 0, 1, -1);
    const TextureFormatLayout kRGBFloat = Flt(TextureFormatLayout::kFloat32, 12, -1, 0, 1, 2);
    const TextureFormatLayout kRGBAFloat = Flt(TextureFormatLayout::kFloat32, 16, 3, 0, 1, 2);
    const TextureFormatLayout kARGBFloat = Flt(TextureFormatLayout::kFloat32, 16, 0, 1, 2, 3);

    // Rounds up, for a >= 0 and b > 0: DivUp(5, 4) is 8 / 4 = 2 and DivUp(0, 4) is 3 / 4 = 0.
    int64_t DivUp(int64_t a, int64_t b) { return (a + b - 1) / b; }
}

int GetBytesFromTextureFormat(int format)
{
    // 1000 and 1001 lie past the table, so both are answered before the range check that would
    // give 0.
    if (format == kTexFormatABGR32)
        return 4;
    if (format == kTexFormatLuminance8)
        return 1;
    if (format < 0 || format > 61)
        return 0;
    return kBytesPerPixel[format];
}

int GetRowBytesFromWidthAndFormat(int width, int format)
{
    return width * GetBytesFromTextureFormat(format);
}

bool IsValidTextureFormat(int format)
{
    // The gaps matter: 23, 28, 29, 1000 and 1001 are refused here although other queries know
    // them.
    return (format >= 1 && format <= 22) || (format >= 30 && format <= 36) || (format >= 41 && format <= 61);
}

bool HasAlphaTextureFormat(int format)
{
    switch (format)
    {
    case 1: case 2: case 4: case 5: case 6: case 9: case 11: case 12: case 13: case 14: case 17: case 20:
    case 31: case 33: case 36: case 46: case 47: case 61: case 1000:
        return true;
    default:
        return format >= 54 && format <= 59;
    }
}


bool IsAnyCompressedTextureFormat(int format)
{
    return (format >= 10 && format <= 12) || format == 28 || format == 29 || (format >= 30 && format <= 36) ||
           (format >= 41 && format <= 47) || (format >= 48 && format <= 59);
}

int GetASTCBlockEdge(int format)
{
    // The RGB and RGBA runs list their block edges in the same order, so one table serves both: 51
    // and 57 each give index 3, an edge of 8.
    static const int kEdges[6] = {4, 5, 6, 8, 10, 12};
    if (format >= 48 && format <= 53)
        return kEdges[format - 48];
    if (format >= 54 && format <= 59)
        return kEdges[format - 54];
    return 0;
}

int GetTextureFormatBlockSize(int format)
{
    switch (format)
    {
    case 10: case 11: case 12: case 28: case 29: case 34: case 35: case 36:
    case 41: case 42: case 43: case 44: case 45: case 46: case 47:
        return 4;
    default:
        return 1;
    }
}

int GetMinimumTextureMipSize(int format)
{
    switch (format)
    {
    case 30: case 31: return 16;
    case 32: case 33: case 60: case 61: return 8;
    case 10: case 11: case 12: case 34: case 35: case 36:
    case 41: case 42: case 43: case 44: case 45: case 46: case 47:
        return 4;
    default:
        return 1;
    }
}

const TextureFormatLayout& GetTextureFormatLayout(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8: return kAlpha8;
    case kTexFormatRGB565: return kRGB565;
    case kTexFormatRGBA4444: return kRGBA4444;
    case kTexFormatARGB4444: return kARGB4444;
    case kTexFormatRGB24: return kRGB24;
    case kTexFormatBGR24: return kBGR24;
    case kTexFormatABGR32: return kABGR32;
    case kTexFormatARGB32: return kARGB32;
    case kTexFormatBGRA32: return kBGRA32;
    case kTexFormatRHalf: return kRHalf;
    case kTexFormatRGHalf: return kRGHalf;
    case kTexFormatRGBAHalf: return kRGBAHalf;
    case kTexFormatRFloat: return kRFloat;
    case kTexFormatRGFloat: return kRGFloat;
    case kTexFormatRGBFloat: return kRGBFloat;
    case kTexFormatRGBAFloat: return kRGBAFloat;
    case kTexFormatARGBFloat: return kARGBFloat;
    // Block formats, YUY2 and other numbers without a layout also get the RGBA32 description, so
    // check the format before reading pixels by the result.
    default: return kRGBA32;
    }
}

uint64_t CalculateImageSize64(int64_t width, int64_t height, int format)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Partial blocks count as whole ones: 5 x 5 pixels make 2 * 2 = 4 blocks, 32 bytes as DXT1 and
    // 64 as DXT5.
    const int64_t blocks = DivUp(width, 4) * DivUp(height, 4);
    switch (format)
    {
    case kTexFormatDXT3: case kTexFormatDXT5: case kTexFormatATC_RGBA8:
        return (uint64_t)blocks * 16;
    case kTexFormatDXT1: case kTexFormatATC_RGB4:
        return (uint64_t)blocks * 8;
    case kTexFormatPVRTC_RGB2: case kTexFormatPVRTC_RGBA2:
    {
        const int64_t h = std::max<int64_t>(height, 8);
        // w is bits per row, at 2 per pixel with at least 16 pixels counted; a 4 x 4 image is
        // sized as 8 rows of 32 bits, 32 bytes.
        const int64_t w = width < 16 ? 32 : width * 2;
        return (uint64_t)((h * w + 7) / 8);
    }
    case kTexFormatPVRTC_RGB4: case kTexFormatPVRTC_RGBA4:
    {
        const int64_t h = std::max<int64_t>(height, 8);
        const int64_t w = width < 8 ? 32 : width * 4;
        return (uint64_t)((h * w + 7) / 8);
    }
    case kTexFormatETC_RGB4: case kTexFormat60: case kTexFormatEAC_R: case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB: case kTexFormatETC2_RGBA1:
    {
        const int64_t h = std::max<int64_t>(height, 4);
        // Sides count as at least 4, so a 1 x 1 mip still takes one 8-byte block: 4 * 16 / 8.
        const int64_t w = width < 4 ? 16 : width * 4;
        return (uint64_t)((h * w + 7) / 8);
    }
    case kTexFormatEAC_RG: case kTexFormatEAC_RG_SIGNED: case kTexFormatETC2_RGBA8: case kTexFormat61:
    {
        const int64_t h = std::max<int64_t>(height, 4);
        const int64_t w = width < 4 ? 32 : width * 8;
        return (uint64_t)((h * w + 7) / 8);
    }
    case kTexFormatYUY2:
        return (uint64_t)(width * height * 2);
    default:
        break;
    }
    // An edge of 0 means not ASTC. Blocks take 16 bytes whatever their edge: 10 x 10 pixels with
    // edge 8 make 2 * 2 blocks, 64 bytes.
    if (const int edge = GetASTCBlockEdge(format))
        return (uint64_t)(DivUp(width, edge) * DivUp(height, edge) * 16);
    return (uint64_t)(width * GetBytesFromTextureFormat(format)) * (uint64_t)height;
}

uint32_t CalculateImageSize(int width, int height, int format)
{
    // Keeps the low 32 bits: 32768 x 32768 RGBA32 is exactly 4 GiB and comes out as 0.
    return (uint32_t)CalculateImageSize64(width, height, format);
}

int CalculateMipMapCount(int width, int height, int depth)
{
    // The highest set bit of the OR is that of the largest side, so one scan covers all three. For
    // 256 x 64 x 1 it is bit 8, giving 9 levels; with no side above 0 the count is 0.
    const uint32_t bits = (uint32_t)std::max(width, 0) | (uint32_t)std::max(height, 0) | (uint32_t)std::max(depth, 0);
    int highest = -1;
    for (uint32_t v = bits; v; v >>= 1)
        ++highest;
    return highest + 1;
}

uint64_t CalculateImageMipMapSize64(int width, int height, int format, int levels)
{
    if (width <= 0 || height <= 0 || levels <= 0)
        return 0;
    uint64_t total = 0;
    // Shifting a 32-bit int by 32 or more is undefined, hence the cap. Sides stop at 1, so levels
    // past the 1 x 1 one keep adding its size.
    for (int i = 0; i < levels && i < 32; ++i)
        total += CalculateImageSize64(std::max(width >> i, 1), std::max(height >> i, 1), format);
    return total;
}

uint32_t CalculateImageMipMapSize(int width, int height, int format, int levels)
{
    return (uint32_t)CalculateImageMipMapSize64(width, height, format, levels);
}

uint32_t CalculateImageSizeWithMips(int width, int height, int format)
{
    return CalculateImageMipMapSize(width, height, format, CalculateMipMapCount(width, height, 1));
}

uint32_t CalculateMipMapOffset(int width, int height, int format, int level)
{
    // A level starts where the levels before it end. For 4 x 4 RGBA32, level 2 is at 64 + 16 = 80;
    // level 0 is at 0 through the levels <= 0 exit.
    return CalculateImageMipMapSize(width, height, format, level);
}

namespace
{
    int BlockBytes(int format)
    {
        switch (format)
        {
        case 10: case 34: case 35: case 41: case 42: case 45: case 46:
            return 8;
        default:
            return 16;
        }
    }
}

// Both images are tight rows of blocks, and the top left part they share is copied. Sizes are in
// pixels. The buffers must not overlap, and with clearRest the destination must hold dstRows *
// dstPitch bytes.
void CopyImageBlocks(int format, const uint8_t* source, int sourceWidth, int sourceHeight,
                     uint8_t* destination, int destinationWidth, int destinationHeight, bool clearRest)
{
    const int edge = IsCompressedASTCFormat(format) ? GetASTCBlockEdge(format) : 4;
    const size_t blockBytes = (size_t)BlockBytes(format);
    const int64_t srcCols = DivUp(sourceWidth, edge), srcRows = DivUp(sourceHeight, edge);
    const int64_t dstCols = DivUp(destinationWidth, edge), dstRows = DivUp(destinationHeight, edge);
    const size_t srcPitch = (size_t)srcCols * blockBytes, dstPitch = (size_t)dstCols * blockBytes;
    const int64_t rows = std::min(srcRows, dstRows);
    const size_t copyBytes = std::min(srcPitch, dstPitch);
    for (int64_t r = 0; r < rows; ++r)
    {
        uint8_t* row = destination + r * dstPitch;
        memcpy(row, source + r * srcPitch, copyBytes);
        if (clearRest && dstPitch > copyBytes)
            memset(row + copyBytes, 0, dstPitch - copyBytes);
    }
    if (clearRest && dstRows > rows)
        memset(destination + rows * dstPitch, 0, (size_t)(dstRows - rows) * dstPitch);
}

void ConvertDXT1BlocksToDXT5(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth)
{
    const int64_t cols = DivUp(width, 4), rows = DivUp(height, 4);
    // Rows step by the destination's own width, so blocks to the right of a narrower source stay
    // untouched; source blocks follow one another without a gap.
    const size_t dstPitch = (size_t)(((destinationWidth + 3) & ~3) / 4) * 16;
    for (int64_t r = 0; r < rows; ++r)
    {
        uint8_t* out = destination + r * dstPitch;
        for (int64_t c = 0; c < cols; ++c, source += 8, out += 16)
        {
            // In a DXT5 alpha block, two endpoints of 255 select the mode in which index 7 means
            // 255, and all-ones index bits are index 7 throughout, so all 16 pixels get alpha 255.
            // The colour half is the DXT1 block unchanged.
            memset(out, 0xFF, 8);
            memcpy(out + 8, source, 8);
        }
    }
}
