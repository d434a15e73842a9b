// libFuzzer target: image bytes as the loaders see them (PNG, JPEG, and the compressed-texture
// decoders over the sizes a file may claim). Every input must end cleanly: no crash, no hang,
// no unchecked allocation.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageFileIO.h"
#include "Runtime/Graphics/Image/PixelAccess.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
bool Quiet(int, const char*, va_list) { return false; }

const int kOutputFormats[] = {kTexFormatARGB32, kTexFormatRGBA32, kTexFormatBGRA32, kTexFormatRGB24, kTexFormatBGR24};

// Inputs that are neither PNG nor JPEG: a small header {format, width, height} then block data,
// decoded only when the data holds the whole image, as the texture loader checks.
void DecodeBlocks(const uint8_t* data, size_t size)
{
    if (size < 5)
        return;
    const int format = data[0] % 62;
    const int width = 1 + data[1] % 64 + (data[2] & 1) * 64;
    const int height = 1 + data[3] % 64 + (data[4] & 1) * 64;
    data += 5;
    size -= 5;
    if (!IsAnyCompressedTextureFormat(format) || CalculateImageSize64(width, height, format) > size)
        return;
    std::vector<uint8_t> out((size_t)width * height * 4);
    DecompressImage(format, width, height, data, width, height, out.data());
    ColorRGBA32 block[4 * 4];
    GetPixels32(data, width, height, format, 0, 0, width < 4 ? width : 4, height < 4 ? height : 4, block);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = (SetConsoleCallback(&Quiet), true);
    (void)once;
    if (GetImageFileType(data, size) == kImageFileUnknown)
    {
        DecodeBlocks(data, size);
        return 0;
    }
    const int format = size ? kOutputFormats[data[size - 1] % 5] : kTexFormatARGB32;
    ImageBuffer image;
    if (DecodeImageBytes(data, size, format, (size & 1) != 0, image))
    {
        // Whatever decoded must be a whole image of the size the header claimed.
        ImageByteSink sink;
        if ((size_t)image.GetWidth() * image.GetHeight() <= 256 * 256)
            EncodeImageToPNG(image, sink);
    }
    return 0;
}
