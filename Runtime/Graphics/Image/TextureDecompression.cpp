/*
 * Turns compressed texture data into 4-byte texels for devices that lack the format.
 * NeedsSoftwareDecompression makes that choice, and DecompressImage then picks a decoder by
 * format, deriving the source size when the caller has none. ASTC is decoded here through astcenc:
 * the first DecodeASTC call that gets past the size checks builds a shared table of contexts, and
 * later calls borrow one under a lock. Compressed formats that no branch handles end in a constant
 * fill, so the destination still holds defined bytes.
 */
#include "Runtime/Graphics/Image/TextureDecompression.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <astcenc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

bool NeedsSoftwareDecompression(int format, const bool* formatSupported)
{
    // An uncompressed format answers false whatever the table says. For a compressed one, a null
    // table or a format outside 0..61 counts as unsupported, so the answer is true and the table
    // is never indexed out of range.
    if (!IsAnyCompressedTextureFormat(format))
        return false;
    return !(formatSupported && format >= 0 && format <= 61 && formatSupported[format]);
}

void PrintDecompressionWarning(int format)
{
    const char* family = nullptr;
    if (format >= 10 && format <= 12) family = "DXT";
    else if (format >= 30 && format <= 33) family = "PVRTC";
    else if (format == 34) family = "ETC";
    else if (format == 35 || format == 36) family = "ATC";
    else if (format >= 41 && format <= 44) family = "EAC";
    else if (format >= 45 && format <= 47) family = "ETC2";
    else if (format >= 48 && format <= 59) family = "ASTC";
    else if (format == 28 || format == 29) family = "Crunch";
    if (family)
        PrintConsole("WARNING: %s texture format is not supported, decompressing texture\n", family);
    else
        PrintConsole("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n", format);
}

// --- ASTC through the codec kit: one decompress-only context per block size, made once ---
namespace
{
    // The mutex guards only the one-time setup. Once ready is set the context pointers no longer
    // change, so they are read without a lock. The use mutexes are separate so that images of
    // different block sizes can decode at the same time.
    struct ASTCContexts
    {
        std::mutex mutex;
        std::atomic<bool> ready{false};
        astcenc_context* contexts[6] = {};
        std::mutex use[6];   // a context decodes one image at a time
    };
    ASTCContexts g_ASTC;

    void ReportASTCError(astcenc_error error, int line)
    {
        PrintConsole("ASTCenc: Internal error: File=%s Line=%d\n", astcenc_get_error_string(error), line);
    }

    void PrepareASTC()
    {
        // The acquire pairs with the release store at the end: a thread that sees true here also
        // sees the finished context table.
        if (g_ASTC.ready.load(std::memory_order_acquire))
            return;
        std::lock_guard<std::mutex> lock(g_ASTC.mutex);
        // Another thread may have done the setup while this one waited for the mutex. Relaxed
        // order is enough, as the mutex already orders the two threads.
        if (g_ASTC.ready.load(std::memory_order_relaxed))
            return;
        static const int kEdges[6] = {4, 5, 6, 8, 10, 12};
        for (int i = 0; i < 6; ++i)
        {
            astcenc_config config;
            astcenc_error e = astcenc_config_init(ASTCENC_PRF_LDR, kEdges[i], kEdges[i], 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
            // The context is allocated for one thread, which is why DecodeASTC decodes the whole
            // image in a single call with thread index 0.
            if (e == ASTCENC_SUCCESS)
                e = astcenc_context_alloc(&config, 1, &g_ASTC.contexts[i]);
            // A failed size leaves a null slot and the loop goes on, so the other sizes stay
            // usable. Because ready is set regardless, the failed size is not tried again and
            // DecodeASTC returns false for it.
            if (e != ASTCENC_SUCCESS)
            {
                ReportASTCError(e, __LINE__);
                g_ASTC.contexts[i] = nullptr;
            }
        }
        g_ASTC.ready.store(true, std::memory_order_release);
    }

    // The slot numbers must follow the order of kEdges in PrepareASTC. An edge missing from the
    // list gives -1, which DecodeASTC rejects before it indexes the table.
    int ASTCSlot(int edge)
    {
        switch (edge)
        {
        case 4: return 0;
        case 5: return 1;
        case 6: return 2;
        case 8: return 3;
        case 10: return 4;
        case 12: return 5;
        default: return -1;
        }
    }

    void FillUndecodable(int format, uint8_t* destination, int destinationWidth, int destinationHeight)
    {
        if (destination && destinationWidth > 0 && destinationHeight > 0)
        {
            const size_t count = (size_t)destinationWidth * destinationHeight;
            for (size_t i = 0; i < count; ++i)
                memcpy(destination + i * 4, &kUndecodableFillRGBA, 4);
        }
        char message[160];
        snprintf(message, sizeof(message), "Texture format %d cannot be decoded in software; the texture is filled with white", format);
        LogMessageOnce(message, kLogModeError, 0);
    }
}

bool DecodeASTC(int format, uint8_t* destination, const uint8_t* source, uint64_t sourceBytes, int width, int height, int destinationWidth, int destinationHeight)
{
    const int edge = GetASTCBlockEdge(format);
    const int slot = ASTCSlot(edge);
    if (slot < 0 || width <= 0 || height <= 0)
        return false;
    PrepareASTC();
    astcenc_context* context = g_ASTC.contexts[slot];
    if (!context)
        return false;
    // Partial blocks at the right and bottom edges count as whole ones. A 6 x 6 image with edge 4
    // has (6 + 3) / 4 = 2 blocks each way, so it needs 2 * 2 * 16 = 64 bytes.
    const size_t blocksX = (size_t)(width + edge - 1) / edge, blocksY = (size_t)(height + edge - 1) / edge;
    // Short data is refused here, before anything is allocated or written, rather than padded with
    // zeros.
    if (sourceBytes < (uint64_t)blocksX * blocksY * 16)
        return false;
    // The codec writes the full image with tightly packed rows, while the destination may be
    // smaller or have another pitch, so decoding goes through a temporary buffer.
    const size_t imageBytes = (size_t)width * height * 4;
    uint8_t* texels = static_cast<uint8_t*>(AllocateMemory(imageBytes, 16, kMemTempAlloc, kAllocateOptionMayFail, "", __LINE__));
    if (!texels)
        return false;
    // Gives a defined value to texels the codec might leave unwritten, since the buffer is copied
    // out below.
    memset(texels, 0, imageBytes);
    void* slices[1] = {texels};
    astcenc_image image = {(unsigned)width, (unsigned)height, 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    astcenc_error e;
    {
        // The lock spans both the decode and the reset, because the context keeps progress for the
        // current image and must be reset before it can take the next one.
        std::lock_guard<std::mutex> lock(g_ASTC.use[slot]);
        e = astcenc_decompress_image(context, source, blocksX * blocksY * 16, &image, &identity, 0);
        astcenc_decompress_reset(context);
    }
    if (e != ASTCENC_SUCCESS)
        ReportASTCError(e, __LINE__);
    // Copies the overlap of the two rectangles and leaves the rest of the destination untouched.
    // For a 6-texel-wide image in an 8-texel-wide destination, 24 bytes are copied per row, with
    // rows 24 bytes apart in the source and 32 in the destination.
    const int rows = std::min(height, destinationHeight);
    const size_t rowBytes = (size_t)std::min(width, destinationWidth) * 4;
    for (int y = 0; y < rows; ++y)
        memcpy(destination + (size_t)y * destinationWidth * 4, texels + (size_t)y * width * 4, rowBytes);
    FreeMemory(texels, kMemTempAlloc);
    return true;
}

bool DecompressImage(int format, int width, int height, const uint8_t* source, int destinationWidth, int destinationHeight,
                     uint8_t* destination)
{
    return DecompressImage(format, width, height, CalculateImageSize64(width, height, format), source, destinationWidth,
                           destinationHeight, destination);
}

bool DecompressImage(int format, int width, int height, uint64_t sourceBytes, const uint8_t* source, int destinationWidth,
                     int destinationHeight, uint8_t* destination)
{
    if (!destination || !source || width <= 0 || height <= 0)
        return false;
    switch (format)
    {
    case kTexFormatPVRTC_RGB2: case kTexFormatPVRTC_RGBA2: case kTexFormatPVRTC_RGB4: case kTexFormatPVRTC_RGBA4:
        // DecodePVRTC receives no destination height and so cannot clip rows itself; a destination
        // smaller than the image has to be turned away first.
        if (destinationWidth < width || destinationHeight < height)
            return false;
        DecodePVRTC(format, destination, source, sourceBytes, width, height, destinationWidth);
        return true;
    // ETC2 RGB is a superset of ETC1, so one decoder serves both formats.
    case kTexFormatETC_RGB4: case kTexFormatETC2_RGB:
        DecodeETC2RGB(destination, source, sourceBytes, width, height, destinationWidth, destinationHeight);
        return true;
    case kTexFormatETC2_RGBA1:
        DecodeETC2RGBA1(destination, source, sourceBytes, width, height, destinationWidth, destinationHeight);
        return true;
    case kTexFormatETC2_RGBA8:
        DecodeETC2RGBA8(destination, source, sourceBytes, width, height, destinationWidth, destinationHeight);
        return true;
    case kTexFormatDXT1:
        DecodeDXT1(destination, source, sourceBytes, width, height, destinationWidth, destinationHeight);
        return true;
    case kTexFormatDXT3:
        DecodeDXT3(destination, source, sourceBytes, width, height, destinationWidth, destinationHeight);
        return true;
    case kTexFormatDXT5:
        DecodeDXT5(destination, source, sourceBytes, width, height, destinationWidth, destinationHeight);
        return true;
    default:
        break;
    }
    if (IsCompressedASTCFormat(format))
        return DecodeASTC(format, destination, source, sourceBytes, width, height, destinationWidth, destinationHeight);
    // Compressed formats without a decoder would otherwise reach the device as uninitialised memory.
    if (IsAnyCompressedTextureFormat(format))
        FillUndecodable(format, destination, destinationWidth, destinationHeight);
    // Reached by filled formats and by uncompressed ones, whose destination was not written. False
    // therefore does not tell the caller whether the destination changed.
    return false;
}
