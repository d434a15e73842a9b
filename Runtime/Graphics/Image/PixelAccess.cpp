/*
 * Reads and writes single pixels and rectangles of raw image memory, converting between stored
 * texture bytes and float or byte colours. The silent TryRead and TryWrite helpers hold the byte
 * layouts and return false for a format they do not take; the exported functions add bounds
 * checks, coordinate wrapping, logging and fallback values around them. ETC, ASTC and PVRTC data
 * is first decoded into a temporary RGBA32 region and read from there, while writes to compressed
 * formats are refused. Nothing is kept between calls. The functions at the end choose the factors
 * for decoding lightmap textures.
 */
#include "Runtime/Graphics/Image/PixelAccess.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Math/SRGB.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/PixelConversion.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

const char* const kPixelReadFormatRefused =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, RGBAFloat, RGBAHalf or one of supported compressed formats.";
const char* const kPixelWriteFormatRefused = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

namespace
{
    void Refuse(const char* message, int instanceID) { LogMessageOnce(message, kLogModeError, instanceID); }

    // Builds the value byte by byte, low byte first, so packed formats read the same on any host
    // and p needs no alignment.
    inline uint16_t Load16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
    inline void Store16(uint8_t* p, uint32_t v)
    {
        p[0] = (uint8_t)v;
        p[1] = (uint8_t)(v >> 8);
    }
    inline float LoadF(const uint8_t* p, int i)
    {
        float f;
        memcpy(&f, p + 4 * i, 4);
        return f;
    }
    inline void StoreF(uint8_t* p, int i, float f) { memcpy(p + 4 * i, &f, 4); }
    inline float LoadH(const uint8_t* p, int i) { return halfconv::HalfToFloat(Load16(p + 2 * i)); }
    inline void StoreH(uint8_t* p, int i, float f) { Store16(p + 2 * i, ::FloatToHalf(f)); }

    // Clamps before scaling, since a larger value would not fit the byte; adding 0.5 makes the
    // truncating cast round to nearest. 0.5 becomes 127.5 + 0.5 = 128, and 1.7 becomes 255.
    inline uint8_t ToByte(float v)
    {
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        return (uint8_t)(v * 255.0f + 0.5f);
    }
    inline ColorRGBA32 ToBytes(const ColorRGBAf& c) { return ColorRGBA32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)); }
    // Rounds straight to 4 bits: 0.06 gives 0.9 + 0.5 = 1.4, so 1. Going through ToByte first
    // would give 15, and 15 >> 4 is 0.
    inline uint32_t Round4(float v)
    {
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        return (uint32_t)(v * 15.0f + 0.5f);
    }
    inline uint32_t RoundBits(float v, float max)
    {
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        return (uint32_t)(v * max + 0.5f);
    }

    bool IsByteFormat(int format)
    {
        switch (format)
        {
        case kTexFormatAlpha8: case kTexFormatARGB4444: case kTexFormatRGB24: case kTexFormatRGBA32: case kTexFormatARGB32:
        case kTexFormatRGB565: case kTexFormatBGR24: case kTexFormatRGBA4444: case kTexFormatBGRA32:
            return true;
        default:
            return false;
        }
    }

    // Float reads of every readable format; false when refused.
    bool TryReadColor(const uint8_t* p, int format, ColorRGBAf& out)
    {
        // out is assigned only in cases that return true, so a caller's default survives a
        // refusal. Channels a format lacks come back as 1: RHalf gives (r, 1, 1, 1) and Alpha8
        // gives white with the stored alpha.
        switch (format)
        {
        case kTexFormatAlpha8: out = ColorRGBAf(1, 1, 1, p[0] / 255.0f); return true;
        case kTexFormatARGB4444:
        {
            const uint32_t v = Load16(p);
            // Alpha sits in the top nibble: 0xF80C reads as a = 15/15, r = 8/15, g = 0, b = 12/15.
            out = ColorRGBAf(((v >> 8) & 15) / 15.0f, ((v >> 4) & 15) / 15.0f, (v & 15) / 15.0f, (v >> 12) / 15.0f);
            return true;
        }
        case kTexFormatRGBA4444:
        {
            const uint32_t v = Load16(p);
            out = ColorRGBAf((v >> 12) / 15.0f, ((v >> 8) & 15) / 15.0f, ((v >> 4) & 15) / 15.0f, (v & 15) / 15.0f);
            return true;
        }
        case kTexFormatRGB565:
        {
            const uint32_t v = Load16(p);
            out = ColorRGBAf((v >> 11) / 31.0f, ((v >> 5) & 63) / 63.0f, (v & 31) / 31.0f, 1.0f);
            return true;
        }
        case kTexFormatRGB24: out = ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f); return true;
        case kTexFormatBGR24: out = ColorRGBAf(p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, 1.0f); return true;
        case kTexFormatRGBA32: out = ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f); return true;
        case kTexFormatARGB32: out = ColorRGBAf(p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f, p[0] / 255.0f); return true;
        case kTexFormatBGRA32: out = ColorRGBAf(p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f); return true;
        // Half and float channels are returned unclamped, so values above 1 and below 0 reach the
        // caller.
        case kTexFormatRHalf: out = ColorRGBAf(LoadH(p, 0), 1, 1, 1); return true;
        case kTexFormatRGHalf: out = ColorRGBAf(LoadH(p, 0), LoadH(p, 1), 1, 1); return true;
        case kTexFormatRGBAHalf: out = ColorRGBAf(LoadH(p, 0), LoadH(p, 1), LoadH(p, 2), LoadH(p, 3)); return true;
        case kTexFormatRFloat: out = ColorRGBAf(LoadF(p, 0), 1, 1, 1); return true;
        case kTexFormatRGFloat: out = ColorRGBAf(LoadF(p, 0), LoadF(p, 1), 1, 1); return true;
        case kTexFormatRGBFloat: out = ColorRGBAf(LoadF(p, 0), LoadF(p, 1), LoadF(p, 2), 1); return true;
        case kTexFormatRGBAFloat: out = ColorRGBAf(LoadF(p, 0), LoadF(p, 1), LoadF(p, 2), LoadF(p, 3)); return true;
        case kTexFormatARGBFloat: out = ColorRGBAf(LoadF(p, 1), LoadF(p, 2), LoadF(p, 3), LoadF(p, 0)); return true;
        default: return false;
        }
    }

    bool TryReadColor32(const uint8_t* p, int format, ColorRGBA32& out)
    {
        switch (format)
        {
        case kTexFormatAlpha8: out = ColorRGBA32(255, 255, 255, p[0]); return true;
        case kTexFormatARGB4444:
        {
            const uint32_t v = Load16(p);
            // Multiplying a nibble by 17 copies it into both halves of the byte: 8 becomes 136
            // (0x88) and 15 becomes 255.
            out = ColorRGBA32(((v >> 8) & 15) * 17, ((v >> 4) & 15) * 17, (v & 15) * 17, (v >> 12) * 17);
            return true;
        }
        case kTexFormatRGBA4444:
        {
            const uint32_t v = Load16(p);
            out = ColorRGBA32((v >> 12) * 17, ((v >> 8) & 15) * 17, ((v >> 4) & 15) * 17, (v & 15) * 17);
            return true;
        }
        case kTexFormatRGB565:
        {
            const uint32_t v = Load16(p);
            const uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
            // Repeats the top bits in the freed low bits so that the maximum maps to 255: r = 31
            // gives 248 | 7 = 255, r = 16 gives 128 | 4 = 132. A plain shift would end at 248.
            out = ColorRGBA32((uint8_t)((r << 3) | (r >> 2)), (uint8_t)((g << 2) | (g >> 4)), (uint8_t)((b << 3) | (b >> 2)), 255);
            return true;
        }
        case kTexFormatRGB24: out = ColorRGBA32(p[0], p[1], p[2], 255); return true;
        case kTexFormatBGR24: out = ColorRGBA32(p[2], p[1], p[0], 255); return true;
        case kTexFormatRGBA32: out = ColorRGBA32(p[0], p[1], p[2], p[3]); return true;
        case kTexFormatARGB32: out = ColorRGBA32(p[1], p[2], p[3], p[0]); return true;
        case kTexFormatBGRA32: out = ColorRGBA32(p[2], p[1], p[0], p[3]); return true;
        default:
        {
            ColorRGBAf f;
            // Half and float formats take the detour over TryReadColor, and ToBytes then clamps
            // them to 0..1.
            if (!IsHalfOrFloatFormat(format) || !TryReadColor(p, format, f))
                return false;
            out = ToBytes(f);
            return true;
        }
        }
    }

    // Small formats are packed by dropping low bits, not by rounding: 143 >> 4 and 128 >> 4 are
    // both 8. Channels the target lacks are lost. ABGR32 is accepted here, although neither reader
    // has a case for it.
    bool TryWriteColor32(uint8_t* p, const ColorRGBA32& c, int format)
    {
        switch (format)
        {
        case kTexFormatAlpha8: p[0] = c.a; return true;
        case kTexFormatARGB4444: Store16(p, ((c.a >> 4) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4)); return true;
        case kTexFormatRGBA4444: Store16(p, ((c.r >> 4) << 12) | ((c.g >> 4) << 8) | ((c.b >> 4) << 4) | (c.a >> 4)); return true;
        case kTexFormatRGB565: Store16(p, ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)); return true;
        case kTexFormatRGB24: p[0] = c.r; p[1] = c.g; p[2] = c.b; return true;
        case kTexFormatBGR24: p[0] = c.b; p[1] = c.g; p[2] = c.r; return true;
        case kTexFormatRGBA32: p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a; return true;
        case kTexFormatARGB32: p[0] = c.a; p[1] = c.r; p[2] = c.g; p[3] = c.b; return true;
        case kTexFormatBGRA32: p[0] = c.b; p[1] = c.g; p[2] = c.r; p[3] = c.a; return true;
        case kTexFormatABGR32: p[0] = c.a; p[1] = c.b; p[2] = c.g; p[3] = c.r; return true;
        case kTexFormatRHalf: StoreH(p, 0, c.r / 255.0f); return true;
        case kTexFormatRGHalf: StoreH(p, 0, c.r / 255.0f); StoreH(p, 1, c.g / 255.0f); return true;
        case kTexFormatRGBAHalf:
            StoreH(p, 0, c.r / 255.0f); StoreH(p, 1, c.g / 255.0f); StoreH(p, 2, c.b / 255.0f); StoreH(p, 3, c.a / 255.0f);
            return true;
        case kTexFormatRFloat: StoreF(p, 0, c.r / 255.0f); return true;
        case kTexFormatRGFloat: StoreF(p, 0, c.r / 255.0f); StoreF(p, 1, c.g / 255.0f); return true;
        case kTexFormatRGBFloat: StoreF(p, 0, c.r / 255.0f); StoreF(p, 1, c.g / 255.0f); StoreF(p, 2, c.b / 255.0f); return true;
        case kTexFormatRGBAFloat:
            StoreF(p, 0, c.r / 255.0f); StoreF(p, 1, c.g / 255.0f); StoreF(p, 2, c.b / 255.0f); StoreF(p, 3, c.a / 255.0f);
            return true;
        default:
            return false;   // ARGBFloat among them
        }
    }

    // Packs the 4-, 5- and 6-bit channels from the float with rounding and stores half and float
    // formats unclamped. Unlike TryWriteColor32 it also takes ARGBFloat.
    bool TryWriteColor(uint8_t* p, const ColorRGBAf& c, int format)
    {
        switch (format)
        {
        case kTexFormatARGB4444: Store16(p, (Round4(c.a) << 12) | (Round4(c.r) << 8) | (Round4(c.g) << 4) | Round4(c.b)); return true;
        case kTexFormatRGBA4444: Store16(p, (Round4(c.r) << 12) | (Round4(c.g) << 8) | (Round4(c.b) << 4) | Round4(c.a)); return true;
        case kTexFormatRGB565: Store16(p, (RoundBits(c.r, 31) << 11) | (RoundBits(c.g, 63) << 5) | RoundBits(c.b, 31)); return true;
        case kTexFormatRHalf: StoreH(p, 0, c.r); return true;
        case kTexFormatRGHalf: StoreH(p, 0, c.r); StoreH(p, 1, c.g); return true;
        case kTexFormatRGBAHalf: StoreH(p, 0, c.r); StoreH(p, 1, c.g); StoreH(p, 2, c.b); StoreH(p, 3, c.a); return true;
        case kTexFormatRFloat: StoreF(p, 0, c.r); return true;
        case kTexFormatRGFloat: StoreF(p, 0, c.r); StoreF(p, 1, c.g); return true;
        case kTexFormatRGBFloat: StoreF(p, 0, c.r); StoreF(p, 1, c.g); StoreF(p, 2, c.b); return true;
        case kTexFormatRGBAFloat: StoreF(p, 0, c.r); StoreF(p, 1, c.g); StoreF(p, 2, c.b); StoreF(p, 3, c.a); return true;
        case kTexFormatARGBFloat: StoreF(p, 0, c.a); StoreF(p, 1, c.r); StoreF(p, 2, c.g); StoreF(p, 3, c.b); return true;
        default:
            // The formats left to accept have 8-bit channels: ToBytes does the clamping and
            // rounding, and TryWriteColor32 only places the bytes.
            return (IsByteFormat(format) || format == kTexFormatABGR32) && TryWriteColor32(p, ToBytes(c), format);
        }
    }

    // Decodes the block-aligned region around (x, y, w, h) into RGBA32; the caller frees it.
    struct DecodedRegion
    {
        // Owned by this struct and released in its destructor, so every early return of a caller
        // frees it. Keep a region as a local passed by reference; a copy would hold the same
        // pointer and free it twice.
        uint8_t* texels = nullptr;
        int left = 0, top = 0, width = 0, height = 0;
        ~DecodedRegion()
        {
            if (texels)
                FreeMemory(texels, kMemTempAlloc);
        }
        // Takes image coordinates, not region coordinates, and is valid only inside the decoded
        // area. With left = 4, top = 4 and width = 8, pixel (5, 6) lies at byte (2 * 8 + 1) * 4 =
        // 68.
        const uint8_t* At(int x, int y) const { return texels + ((size_t)(y - top) * width + (x - left)) * 4; }
    };

    // After a false result the texels must not be read. x and y must already be checked or
    // wrapped, as the callers do, since x % e would round a negative x towards zero instead of
    // down to its block.
    bool DecodeRegion(const uint8_t* pixels, int width, int height, int format, int x, int y, int w, int h, DecodedRegion& region)
    {
        // PVRTC blends colours across neighbouring blocks, so a block cannot be decoded from its
        // own data alone; the whole image is decoded instead.
        if (IsCompressedPVRTCFormat(format))
        {
            region.left = region.top = 0;
            region.width = width;
            region.height = height;
            region.texels = static_cast<uint8_t*>(AllocateMemory((size_t)width * height * 4, 16, kMemTempAlloc, kAllocateOptionMayFail, "", __LINE__));
            return region.texels && DecompressImage(format, width, height, pixels, width, height, region.texels);
        }
        const int e = IsCompressedASTCFormat(format) ? GetASTCBlockEdge(format) : GetTextureFormatBlockSize(format);
        region.left = x - x % e;
        region.top = y - y % e;
        // Rounds the far edge up to a block boundary, possibly past the image edge. With e = 4, x
        // = 3, w = 2 the left edge is 0 and the width (5 + 3) / 4 * 4 = 8, two blocks.
        region.width = (x + w - region.left + e - 1) / e * e;
        region.height = (y + h - region.top + e - 1) / e * e;
        region.texels = static_cast<uint8_t*>(AllocateMemory((size_t)region.width * region.height * 4, 16, kMemTempAlloc, kAllocateOptionMayFail, "", __LINE__));
        if (!region.texels)
            return false;
        // One block row per pass: in the source the next block row starts a full image row of
        // blocks later, so a region narrower than the image is not contiguous.
        for (int strip = 0; strip < region.height; strip += e)
        {
            const int top = region.top + strip;
            // Offsets by whole blocks, as the decoders lay them out (the byte size formula is not
            // rounded to blocks for widths that are not multiples of the edge).
            const uint64_t blockBytes = IsCompressedASTCFormat(format) ? 16 : CalculateImageSize64(e, e, format);
            const uint64_t blocksPerRow = ((uint64_t)width + e - 1) / e;
            // Skips the block rows above and the blocks to the left. An image 10 wide with e = 4
            // has 3 blocks per row, so a region at (4, 4) starts at block 1 * 3 + 1 = 4, which is
            // byte 32 with 8-byte blocks.
            const uint64_t offset = ((uint64_t)(top / e) * blocksPerRow + (uint64_t)(region.left / e)) * blockBytes;
            const uint64_t total = CalculateImageSize64(width, height, format);
            // Bytes remaining for the decoder; the test keeps the unsigned subtraction from
            // wrapping to a huge number when offset lies past the end.
            const uint64_t left = offset < total ? total - offset : 0;
            if (!DecompressImage(format, region.width, e, left, pixels + offset, region.width, e, region.texels + (size_t)strip * region.width * 4))
                return false;
        }
        return true;
    }

    bool CheckRectangle(int width, int height, int x, int y, int w, int h, int instanceID)
    {
        if (w <= 0 || h <= 0)
        {
            ErrorStringObject("Width and height must be positive", instanceID);
            return false;
        }
        // Summed in 64 bits so that x = 2147483647 with w = 1 counts as out of bounds instead of
        // overflowing.
        const int64_t right = (int64_t)x + w, bottom = (int64_t)y + h;
        if (x < 0 || y < 0 || right > width || bottom > height)
        {
            char message[256];
            // Each failing test overwrites the message, so the last one is reported: x = -1
            // together with y = 5, h = 8, height = 10 logs the 5 + 8 > 10 text.
            message[0] = 0;
            if (x < 0)
                snprintf(message, 255, "Texture rectangle is out of bounds (%d < 0)", x);
            if (y < 0)
                snprintf(message, 255, "Texture rectangle is out of bounds (%d < 0)", y);
            if (right > width)
                snprintf(message, 255, "Texture rectangle is out of bounds (%d + %d > %d)", x, w, width);
            if (bottom > height)
                snprintf(message, 255, "Texture rectangle is out of bounds (%d + %d > %d)", y, h, height);
            ErrorStringObject(message, instanceID);
            return false;
        }
        return true;
    }

    // Shorter than the list TryReadColor accepts: ARGB4444, RGBA4444, BGR24 and the half and float
    // formats other than RGBAHalf and RGBAFloat are read singly by GetPixel but refused for
    // rectangles. A format added here needs a case in both TryRead helpers, because the row loops
    // ignore their result.
    bool ReadableByRectangle(int format)
    {
        switch (format)
        {
        case kTexFormatAlpha8: case kTexFormatRGB24: case kTexFormatRGBA32: case kTexFormatARGB32: case kTexFormatRGB565:
        case kTexFormatBGRA32: case kTexFormatRGBAHalf: case kTexFormatRGBAFloat:
            return true;
        default:
            return false;
        }
    }

    // ETC formats decode for any rectangle, PVRTC only when the whole image is asked for. Other
    // compressed formats, ASTC included, give false and end in the refusal by ReadableByRectangle.
    bool DecodesOnRead(int format, int width, int height, int x, int y, int w, int h)
    {
        return IsCompressedETCFamily(format) || (IsCompressedPVRTCFormat(format) && x == 0 && y == 0 && w == width && h == height);
    }
}

ColorRGBA32 ReadColor32(const uint8_t* pixel, int format, int instanceID)
{
    // A refused format returns transparent black, here and in ReadColor, whereas GetPixel falls
    // back to opaque white.
    ColorRGBA32 c(0, 0, 0, 0);
    if (!TryReadColor32(pixel, format, c))
        Refuse(kPixelReadFormatRefused, instanceID);
    return c;
}

ColorRGBAf ReadColor(const uint8_t* pixel, int format, int instanceID)
{
    ColorRGBAf c(0, 0, 0, 0);
    if (!TryReadColor(pixel, format, c))
        Refuse(kPixelReadFormatRefused, instanceID);
    return c;
}

void WriteColor32(uint8_t* pixel, const ColorRGBA32& color, int format, int instanceID)
{
    if (!TryWriteColor32(pixel, color, format))
        Refuse(kPixelWriteFormatRefused, instanceID);
}

void WriteColor(uint8_t* pixel, const ColorRGBAf& color, int format, int instanceID)
{
    if (!TryWriteColor(pixel, color, format))
        Refuse(kPixelWriteFormatRefused, instanceID);
}

// White stands for an invalid view as well as for an unreadable format, and nothing is logged. x
// and y are used as given and must lie inside the image; SetImagePixel wraps them instead.
ColorRGBAf GetImagePixel(const ImageView& image, int x, int y)
{
    ColorRGBAf c;
    if (!image.IsValid() || !TryReadColor(image.GetRow(y) + (size_t)x * GetBytesFromTextureFormat(image.GetFormat()), image.GetFormat(), c))
        return ColorRGBAf(1, 1, 1, 1);
    return c;
}

int WrapPixelCoordinate(int c, int size, bool clamp)
{
    // Keeps the division and modulo below from dividing by zero.
    if (size <= 0)
        return 0;
    if (clamp)
        return c < 0 ? 0 : (c >= size ? size - 1 : c);
    // Division and % round towards zero, so a negative c is first lifted to zero or above. With
    // size 4, c = -5 gives -5 + 2 * 4 = 3, and c = -4 gives 4, which % turns into 0.
    if (c < 0)
        c += (1 - c / size) * size;
    return c % size;
}

void SetImagePixel(const ImageView& image, int x, int y, bool clamp, const ColorRGBAf& color)
{
    if (!image.IsValid())
        return;
    x = WrapPixelCoordinate(x, image.GetWidth(), clamp);
    y = WrapPixelCoordinate(y, image.GetHeight(), clamp);
    WriteColor(image.GetRow(y) + (size_t)x * GetBytesFromTextureFormat(image.GetFormat()), color, image.GetFormat());
}

// Every failure yields opaque white: null pixels, an empty image, a refused format or a failed
// decode. Rows are taken as tightly packed, without padding.
ColorRGBAf GetPixel(const uint8_t* pixels, int width, int height, int format, bool clamp, int x, int y, int instanceID)
{
    const ColorRGBAf white(1, 1, 1, 1);
    if (!pixels || width <= 0 || height <= 0)
        return white;
    if (x < 0 || x >= width)
        x = WrapPixelCoordinate(x, width, clamp);
    if (y < 0 || y >= height)
        y = WrapPixelCoordinate(y, height, clamp);
    if (IsCompressedETCFamily(format) || IsCompressedASTCFormat(format))
    {
        // Decodes the block around the texel on every call, so a loop over GetPixel repeats the
        // allocation and the decode for each texel.
        DecodedRegion region;
        if (!DecodeRegion(pixels, width, height, format, x, y, 1, 1, region))
            return white;
        const uint8_t* t = region.At(x, y);
        return ColorRGBAf(t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f);
    }
    // Has to come before the bytes-per-pixel arithmetic below, which does not apply to block data.
    if (IsAnyCompressedTextureFormat(format))
    {
        Refuse(kPixelReadFormatRefused, instanceID);
        return white;
    }
    ColorRGBAf c;
    const size_t rowBytes = (size_t)width * GetBytesFromTextureFormat(format);
    if (!TryReadColor(pixels + (size_t)y * rowBytes + (size_t)x * GetBytesFromTextureFormat(format), format, c))
    {
        Refuse(kPixelReadFormatRefused, instanceID);
        return white;
    }
    return c;
}

ColorRGBAf GetPixelBilinear(const uint8_t* pixels, int width, int height, int format, bool clamp, float u, float v, int instanceID)
{
    // Texels sit at whole positions, without a half-texel shift: width 4 and u = 0.3 give 1.2, a
    // mix of 0.8 of texel 1 and 0.2 of texel 2.
    const float fxPos = width * u, fyPos = height * v;
    // floor, not a plain cast, keeps the weights in 0..1 for negative positions: -0.25 gives i =
    // -1 and fx = 0.75, where a cast would give 0 and -0.25.
    const int i = (int)std::floor(fxPos), j = (int)std::floor(fyPos);
    const float fx = fxPos - i, fy = fyPos - j;
    ColorRGBAf t[4];
    if (IsAnyCompressedTextureFormat(format) && !IsCompressedETCFamily(format) && !IsCompressedASTCFormat(format))
    {
        Refuse(kPixelReadFormatRefused, instanceID);
        return ColorRGBAf(1, 1, 1, 1);
    }
    // With the whole 2x2 footprint inside the image, one decode serves all four texels. At the
    // border the other branch lets GetPixel wrap each texel; ASTC takes that branch too, as
    // GetPixels refuses it.
    if (IsCompressedETCFamily(format) && i >= 0 && j >= 0 && i + 2 <= width && j + 2 <= height)
    {
        if (!GetPixels(pixels, width, height, format, i, j, 2, 2, t, instanceID))
            return ColorRGBAf(1, 1, 1, 1);
    }
    else
    {
        // Bit 0 of k is the column and bit 1 the row, the same order in which GetPixels fills t.
        for (int k = 0; k < 4; ++k)
            t[k] = GetPixel(pixels, width, height, format, clamp, i + (k & 1), j + (k >> 1), instanceID);
    }
    return (t[0] * (1 - fx) + t[1] * fx) * (1 - fy) + (t[2] * (1 - fx) + t[3] * fx) * fy;
}

bool GetPixels(const uint8_t* pixels, int width, int height, int format, int x, int y, int w, int h, ColorRGBAf* out, int instanceID)
{
    if (!CheckRectangle(width, height, x, y, w, h, instanceID))
        return false;
    if (!pixels)
        return false;
    if (IsAnyCompressedTextureFormat(format) && DecodesOnRead(format, width, height, x, y, w, h))
    {
        DecodedRegion region;
        if (!DecodeRegion(pixels, width, height, format, x, y, w, h, region))
            return false;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
            {
                const uint8_t* t = region.At(x + col, y + row);
                out[(size_t)row * w + col] = ColorRGBAf(t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f);
            }
        return true;
    }
    if (!ReadableByRectangle(format))
    {
        Refuse(kPixelReadFormatRefused, instanceID);
        return false;
    }
    const int bpp = GetBytesFromTextureFormat(format);
    const size_t rowBytes = (size_t)width * bpp;
    for (int row = 0; row < h; ++row)
    {
        const uint8_t* p = pixels + (size_t)(y + row) * rowBytes + (size_t)x * bpp;
        ColorRGBAf* o = out + (size_t)row * w;
        // Stored texels already have the layout of the output, four floats in r, g, b, a order, so
        // the row is copied whole.
        if (format == kTexFormatRGBAFloat)
            memcpy(o, p, (size_t)w * 16);
        else
            for (int col = 0; col < w; ++col, p += bpp)
                TryReadColor(p, format, o[col]);
    }
    return true;
}

bool GetPixels32(const uint8_t* pixels, int width, int height, int format, int x, int y, int w, int h, ColorRGBA32* out, int instanceID)
{
    if (!CheckRectangle(width, height, x, y, w, h, instanceID))
        return false;
    if (!pixels)
        return false;
    if (IsAnyCompressedTextureFormat(format) && DecodesOnRead(format, width, height, x, y, w, h))
    {
        DecodedRegion region;
        if (!DecodeRegion(pixels, width, height, format, x, y, w, h, region))
            return false;
        // The region is RGBA32 like the output, but can be wider than w, hence one copy per row.
        for (int row = 0; row < h; ++row)
            memcpy(out + (size_t)row * w, region.At(x, y + row), (size_t)w * 4);
        return true;
    }
    if (!ReadableByRectangle(format))
    {
        Refuse(kPixelReadFormatRefused, instanceID);
        return false;
    }
    const int bpp = GetBytesFromTextureFormat(format);
    const size_t rowBytes = (size_t)width * bpp;
    for (int row = 0; row < h; ++row)
    {
        const uint8_t* p = pixels + (size_t)(y + row) * rowBytes + (size_t)x * bpp;
        ColorRGBA32* o = out + (size_t)row * w;
        if (format == kTexFormatRGBA32)
            memcpy(o, p, (size_t)w * 4);
        else
            for (int col = 0; col < w; ++col, p += bpp)
                TryReadColor32(p, format, o[col]);
    }
    return true;
}

// Nothing is written unless all checks pass. arrayLength counts colours, not bytes.
bool SetPixels(uint8_t* pixels, int width, int height, int format, int x, int y, int w, int h, size_t arrayLength,
               const ColorRGBAf* colors, int instanceID)
{
    if (IsAnyCompressedTextureFormat(format))
    {
        ErrorStringObject(kPixelWriteFormatRefused, instanceID);
        return false;
    }
    if (w <= 0 || h <= 0)
    {
        ErrorStringObject("Width and height must be positive", instanceID);
        return false;
    }
    // Multiplied in 64 bits, since 65536 * 65536 would overflow int. The casts rely on w and h
    // being positive, as tested above.
    if (arrayLength < (uint64_t)w * (uint64_t)h)
    {
        ErrorStringObject("Array size must be at least width*height", instanceID);
        return false;
    }
    if (x < 0 || y < 0 || (int64_t)x + w > width || (int64_t)y + h > height)
    {
        ErrorStringObject("Texture rectangle is out of bounds", instanceID);
        return false;
    }
    // Narrower than TryWriteColor: BGRA32, BGR24, ABGR32, the 4444 formats, RGBFloat and ARGBFloat
    // work through WriteColor but are refused here. TryWriteColor takes each listed format, so the
    // loop can ignore its result.
    switch (format)
    {
    case kTexFormatAlpha8: case kTexFormatRGB24: case kTexFormatRGBA32: case kTexFormatARGB32: case kTexFormatRGB565:
    case kTexFormatRHalf: case kTexFormatRGHalf: case kTexFormatRGBAHalf: case kTexFormatRFloat: case kTexFormatRGFloat:
    case kTexFormatRGBAFloat:
        break;
    default:
        ErrorStringObject(kPixelWriteFormatRefused, instanceID);
        return false;
    }
    if (!pixels)
        return false;
    const int bpp = GetBytesFromTextureFormat(format);
    const size_t rowBytes = (size_t)width * bpp;
    for (int row = 0; row < h; ++row)
    {
        uint8_t* p = pixels + (size_t)(y + row) * rowBytes + (size_t)x * bpp;
        const ColorRGBAf* c = colors + (size_t)row * w;
        for (int col = 0; col < w; ++col, p += bpp)
            TryWriteColor(p, c[col], format);
    }
    return true;
}

float GammaToLinearSpace(float v)
{
    return SRGBToLinear(v);
}

// linear changes the result only for formats 1, 7, 2 and 5.
TextureDecodeValues GetTextureDecodeValues(int format, bool linear)
{
    switch (format)
    {
    case 1: case 7: return {linear ? 4.594794f : 2.0f, 0.01f, 0.0f, 0.0f};
    case 2: case 5: return linear ? TextureDecodeValues{34.493244f, 2.2f, 0.0f, 0.0f} : TextureDecodeValues{5.0f, 1.0f, 0.0f, 0.0f};
    case 4: return {2.0f, 0.01f, -1.0f, 0.0f};
    default: return {1.0f, 0.01f, 0.0f, 0.0f};
    }
}

TextureDecodeValues GetTextureDecodeValuesWithIntensity(int format, bool linear, float i)
{
    // Starts from the plain values and replaces x alone, so exponent and offset agree between the
    // two functions.
    TextureDecodeValues v = GetTextureDecodeValues(format, linear);
    switch (format)
    {
    case 0: v.x = linear ? GammaToLinearSpace(i) : i; break;
    // The intensity is doubled before the gamma curve, whereas formats 2 and 5 scale after it. In
    // gamma mode intensity 1.5 gives x = 3 here and 7.5 there. Format 4 and the default ignore the
    // intensity.
    case 1: case 7: v.x = linear ? GammaToLinearSpace(2 * i) : 2 * i; break;
    case 2: case 5: v.x = linear ? GammaToLinearSpace(i) * 34.493244f : 5 * i; break;
    case 4: v.x = 2; break;
    default: v.x = 1; break;
    }
    return v;
}
