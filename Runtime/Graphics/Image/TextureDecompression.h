#pragma once
// Software decoding of block-compressed formats into RGBA32 texels (bytes R, G, B, A,
// rows in stored order, pitch = destination width x 4).
#include <cstdint>

struct GfxDeviceCaps;

// True when the format is block-compressed and `formatSupported` says the device lacks it.
bool NeedsSoftwareDecompression(int format, const bool* formatSupported /* indexed by format, 0..61 */);
void PrintDecompressionWarning(int format);

// Decodes one image of width x height texels. Formats without a decoder write a defined fill
// (opaque white) over the destination, log an error once per format and return false.
// The source holds CalculateImageSize (width, height, format) bytes. That size is not rounded to
// whole blocks (a 6 x 6 ETC image has 18 bytes), so blocks that reach past it decode as if their
// missing bytes were zero instead of reading beyond the data.
bool DecompressImage(int format, int width, int height, const uint8_t* source, int destinationWidth, int destinationHeight,
                     uint8_t* destination);
// The same with the source's byte count given.
bool DecompressImage(int format, int width, int height, uint64_t sourceBytes, const uint8_t* source, int destinationWidth,
                     int destinationHeight, uint8_t* destination);

// The block decoders. Writes never leave the destination rectangle, reads never pass sourceBytes.
void DecodeETC2RGB(uint8_t* destination, const uint8_t* source, uint64_t sourceBytes, int width, int height, int destinationWidth, int destinationHeight);
void DecodeETC2RGBA1(uint8_t* destination, const uint8_t* source, uint64_t sourceBytes, int width, int height, int destinationWidth, int destinationHeight);
void DecodeETC2RGBA8(uint8_t* destination, const uint8_t* source, uint64_t sourceBytes, int width, int height, int destinationWidth, int destinationHeight);
void DecodeDXT1(uint8_t* destination, const uint8_t* source, uint64_t sourceBytes, int width, int height, int destinationWidth, int destinationHeight);
void DecodeDXT3(uint8_t* destination, const uint8_t* source, uint64_t sourceBytes, int width, int height, int destinationWidth, int destinationHeight);
void DecodeDXT5(uint8_t* destination, const uint8_t* source, uint64_t sourceBytes, int width, int height, int destinationWidth, int destinationHeight);
void DecodePVRTC(int format, uint8_t* destination, const uint8_t* source, uint64_t sourceBytes, int width, int height, int destinationWidth);
bool DecodeASTC(int format, uint8_t* destination, const uint8_t* source, uint64_t sourceBytes, int width, int height, int destinationWidth, int destinationHeight);

// The fill written for formats without a decoder.
constexpr uint32_t kUndecodableFillRGBA = 0xFFFFFFFFu;
