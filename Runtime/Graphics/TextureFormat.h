/*
 * Numbers the pixel formats and declares the queries, size sums and block copies that take such a
 * number. Formats travel as plain int, and the family tests, the byte table and the switches work
 * on the raw values, so a new or moved number has to be fitted into each of them. Uncompressed
 * formats are further described by a TextureFormatLayout, which gives the place of each channel
 * within a pixel.
 */
#pragma once
// Pixel formats of textures and images, and the pure per-format queries.
#include <cstdint>

enum TextureFormat : int32_t
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    // Two bytes per pixel and counted as having alpha, but without a layout of its own:
    // GetTextureFormatLayout answers RGBA32.
    kTexFormat9 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatYUY2 = 21,
    kTexFormat22 = 22,
    kTexFormatRGBFloat = 23,
    // Both crunched numbers count as compressed, yet IsValidTextureFormat refuses them and
    // CalculateImageSize64 gives 0.
    kTexFormatCrunched28 = 28,
    kTexFormatCrunched29 = 29,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_5x5 = 49,
    kTexFormatASTC_RGB_6x6 = 50,
    kTexFormatASTC_RGB_8x8 = 51,
    kTexFormatASTC_RGB_10x10 = 52,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_5x5 = 55,
    kTexFormatASTC_RGBA_6x6 = 56,
    kTexFormatASTC_RGBA_8x8 = 57,
    kTexFormatASTC_RGBA_10x10 = 58,
    kTexFormatASTC_RGBA_12x12 = 59,
    // Sized like ETC_RGB4, at 4 bits per pixel, while 61 is sized like ETC2_RGBA8, at 8.
    kTexFormat60 = 60,
    kTexFormat61 = 61,
    kTexFormatABGR32 = 1000,
    // Only inside the converters: one grey byte.
    kTexFormatLuminance8 = 1001,
};

// Channel description of an uncompressed format, read by the converters and the blitter.
struct TextureFormatLayout
{
    // The kind must be tested before channels is read, because the same three numbers describe a
    // bit field for kInteger and a component index for the other two.
    enum { kInteger = 1, kFloat32 = 256, kHalf16 = 65536 };
    int32_t kind;
    int32_t bytesPerPixel;
    int32_t reserved[3];
    // A, R, G, B: (bit count, shift, mask) for integer kinds; (1, component, 1 << component) for floats.
    int32_t channels[4][3];
};

int GetBytesFromTextureFormat(int format);
int GetRowBytesFromWidthAndFormat(int width, int format);
bool IsValidTextureFormat(int format);
bool HasAlphaTextureFormat(int format);
constexpr bool IsHalfFormat(int format) { return format >= 15 && format <= 17; }
constexpr bool IsFloatFormat(int format) { return format == 6 || format == 18 || format == 19 || format == 20 || format == 23; }
inline bool IsHalfOrFloatFormat(int format) { return IsHalfFormat(format) || IsFloatFormat(format); }
bool IsAnyCompressedTextureFormat(int format);
// Covers ETC and ETC2 only; the EAC formats 41 to 44 have their own test below.
inline bool IsCompressedETCFamily(int format) { return format == 34 || (format >= 45 && format <= 47); }
inline bool IsCompressedPVRTCFormat(int format) { return format >= 30 && format <= 33; }
inline bool IsCompressedASTCFormat(int format) { return format >= 48 && format <= 59; }
inline bool IsCompressedEACFormat(int format) { return format >= 41 && format <= 44; }
inline bool IsCompressedDXTFormat(int format) { return format >= 10 && format <= 12; }
int GetASTCBlockEdge(int format);   // 4..12 for ASTC formats, 0 otherwise
int GetTextureFormatBlockSize(int format);
int GetMinimumTextureMipSize(int format);
const TextureFormatLayout& GetTextureFormatLayout(int format);

// Sizes are 32-bit as the stored layouts are; callers reading sizes from files check them
// against CalculateImageSize64 first.
uint32_t CalculateImageSize(int width, int height, int format);
// Takes 64-bit sides so that a product such as 65536 * 65536 * 4 does not overflow int before a
// caller can check it.
uint64_t CalculateImageSize64(int64_t width, int64_t height, int format);
int CalculateMipMapCount(int width, int height, int depth);
uint32_t CalculateImageMipMapSize(int width, int height, int format, int levels);
uint64_t CalculateImageMipMapSize64(int width, int height, int format, int levels);
uint32_t CalculateImageSizeWithMips(int width, int height, int format);
// Byte offset of mip level `level` inside one image's chain.
uint32_t CalculateMipMapOffset(int width, int height, int format, int level);

// With clearRest false, destination blocks outside the shared area keep their old bytes.
void CopyImageBlocks(int format, const uint8_t* source, int sourceWidth, int sourceHeight,
                     uint8_t* destination, int destinationWidth, int destinationHeight, bool clearRest);
void ConvertDXT1BlocksToDXT5(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth);
