// libFuzzer target: image bytes as the loaders see them (PNG, JPEG, the compressed-texture
// decoders over the sizes a file may claim, and a texture's serialized layout after a 'T'). Every input must end cleanly: no crash, no hang,
// no unchecked allocation.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageFileIO.h"
#include "Runtime/Graphics/Image/PixelAccess.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
bool Quiet(int, const char*, va_list) { return false; }

bool SetUpOnce()
{
    SetConsoleCallback(&Quiet);
    Thread::SetCurrentThreadAsMainThread();
    ExecuteStaticInitializers();
    InitializeGraphicsModuleClasses();
    return true;
}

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
// A Texture2D record in the plain and the byte-swapped binary layout, then the reads scripts make.
template <class Reader>
void ReadTexture(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    if (!texture)
        __builtin_trap();   // the class set-up failed: nothing below would be tested
    MemoryCacheReader source(bytes);
    Reader transfer;
    transfer.GetCachedReader().InitRead(source, 0, static_cast<int64_t>(bytes.size()));
    if constexpr (Reader::kIsSwapping)
        texture->TransferReadSwapped(transfer);
    else
        texture->TransferRead(transfer);
    transfer.GetCachedReader().End();
    static ColorRGBA32 pixels[64 * 64];
    for (int mip = 0; mip < 3; ++mip)
        texture->GetPixels32(mip, pixels, 64 * 64);
    ColorRGBAf one[4];
    texture->GetPixels(0, 0, 2, 2, 0, one, 0);
    texture->GetPixelBilinear(0, 0.3f, 0.7f);
    texture->RebuildMipMap();
    DestroyObject(texture);
}

// The image bytes as scripts and downloads hand them to a texture.
void LoadIntoTexture(const uint8_t* data, size_t size)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    if (!texture)
        __builtin_trap();
    if (!LoadImage(*texture, data, size, false, (size & 2) != 0))
        __builtin_trap();   // only a failed placeholder or a block-compressed result answers false
    DestroyObject(texture);
}

void TestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 && data[0] == 'T')
    {
        ReadTexture<BinaryReadTransfer>(data + 1, size - 1);
        ReadTexture<SwappedBinaryReadTransfer>(data + 1, size - 1);
        return;
    }
    if (GetImageFileType(data, size) == kImageFileUnknown)
    {
        DecodeBlocks(data, size);
        return;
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
    image.Free();
    LoadIntoTexture(data, size);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = SetUpOnce();
    (void)once;
    TestOneInput(data, size);
    // Each new texture's refusals add entries to the log-once set, which would otherwise look
    // like a leak of every input and turn the per-input leak check off.
    ClearLogMessageOnce();
    return 0;
}
