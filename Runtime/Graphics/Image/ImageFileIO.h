#pragma once
// PNG and JPEG files in memory: choosing the codec, decoding into image buffers, encoding views.
#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstddef>
#include <cstdint>

class ImageView;
class ImageBuffer;

typedef dynamic_array<uint8_t> ImageByteSink;

enum ImageFileType
{
    kImageFileUnknown = 0,
    kImageFilePNG,
    kImageFileJPEG
};

// By the first byte: 0xFF JPEG, 0x89 PNG.
ImageFileType GetImageFileType(const uint8_t* bytes, size_t length);
// The layout each codec decodes into: RGB24 for JPEG, ARGB32 for PNG.
int GetDefaultDecodeFormat(ImageFileType type);

// Decodes the bytes into `out` (resized to the image) in `format` (-1: the codec's default),
// bottom row first when bottomUp. On failure `out` is left empty and `error` (when given)
// receives the library's message.
bool DecodeImageBytes(const uint8_t* bytes, size_t length, int format, bool bottomUp, ImageBuffer& out, const char** error = nullptr);

// The 8 x 8 RGB24 image shown for bytes that do not decode (bottom row first).
ImageView GetImagePlaceholder();

void AppendBytes(void* sink, const void* bytes, size_t length);
bool EncodeImageToPNG(const ImageView& image, ImageByteSink& sink);
bool EncodeImageToJPG(const ImageView& image, ImageByteSink& sink, int quality);
bool SaveImageAsPNG(const ImageView& image, const char* path);
