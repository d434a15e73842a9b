#pragma once
// Reading and writing pixels of raw images in any format with per-pixel access.
#include "Runtime/Core/Math/Color.h"

#include <cstddef>
#include <cstdint>

class ImageView;

extern const char* const kPixelReadFormatRefused;
extern const char* const kPixelWriteFormatRefused;

// Single pixels; a refused format logs (once per message and instance) and leaves the output alone.
ColorRGBA32 ReadColor32(const uint8_t* pixel, int format, int instanceID = 0);
ColorRGBAf ReadColor(const uint8_t* pixel, int format, int instanceID = 0);
void WriteColor32(uint8_t* pixel, const ColorRGBA32& color, int format, int instanceID = 0);
void WriteColor(uint8_t* pixel, const ColorRGBAf& color, int format, int instanceID = 0);

ColorRGBAf GetImagePixel(const ImageView& image, int x, int y);
void SetImagePixel(const ImageView& image, int x, int y, bool clamp, const ColorRGBAf& color);

// Coordinate wrapping: clamp to the edge, or repeat with a positive modulo.
int WrapPixelCoordinate(int c, int size, bool clamp);

ColorRGBAf GetPixel(const uint8_t* pixels, int width, int height, int format, bool clamp, int x, int y, int instanceID = 0);
ColorRGBAf GetPixelBilinear(const uint8_t* pixels, int width, int height, int format, bool clamp, float u, float v, int instanceID = 0);

// Arrays are tightly packed rows of w entries, top row first as stored.
bool GetPixels(const uint8_t* pixels, int width, int height, int format, int x, int y, int w, int h, ColorRGBAf* out, int instanceID = 0);
bool GetPixels32(const uint8_t* pixels, int width, int height, int format, int x, int y, int w, int h, ColorRGBA32* out, int instanceID = 0);
bool SetPixels(uint8_t* pixels, int width, int height, int format, int x, int y, int w, int h, size_t arrayLength,
               const ColorRGBAf* colors, int instanceID = 0);

// (multiplier, exponent, offset, 0) that turn an encoded texture into linear colour.
struct TextureDecodeValues
{
    float x, y, z, w;
};
TextureDecodeValues GetTextureDecodeValues(int lightmapFormat, bool linear);
TextureDecodeValues GetTextureDecodeValuesWithIntensity(int lightmapFormat, bool linear, float intensity);
float GammaToLinearSpace(float value);
