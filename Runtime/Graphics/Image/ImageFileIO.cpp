/*
 * Turns PNG or JPEG bytes into pixels in an ImageBuffer, and image views back into encoded bytes.
 * Decoding picks the codec by the first byte, reads the header, sizes the output from it and lets
 * the codec write straight into that memory. Encoding first brings the view into a layout the
 * encoder is given by name, then gathers the output in a byte sink through AppendBytes. A failed
 * encode is reported by an empty sink.
 */
#include "Runtime/Graphics/Image/ImageFileIO.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageCodecs.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

ImageFileType GetImageFileType(const uint8_t* bytes, size_t length)
{
    if (!bytes || length == 0)
        return kImageFileUnknown;
    if (bytes[0] == 0xFF)
        return kImageFileJPEG;
    if (bytes[0] == 0x89)
        return kImageFilePNG;
    return kImageFileUnknown;
}

int GetDefaultDecodeFormat(ImageFileType type)
{
    return type == kImageFileJPEG ? kTexFormatRGB24 : kTexFormatARGB32;
}

namespace
{
    // Holds the message after the decoder that produced it is destroyed. The next failing decode
    // on the same thread overwrites it, so callers must use or copy the text before then.
    thread_local char t_LastError[200];

    template <class Decoder>
    bool DecodeWith(const uint8_t* bytes, size_t length, int format, bool bottomUp, ImageBuffer& out, const char** error)
    {
        MemoryImageSource source = {bytes, length, 0};
        Decoder decoder;
        // Open must come first because it supplies the size that CouldBeHeldIn tests. At 8256
        // texels per byte, 1000 bytes can account for at most 8,256,000 texels, so a PNG of that
        // length claiming 16384 x 16384 stops here, before SetSize.
        bool ok = decoder.Open(&MemoryImageSource::Read, &source) && decoder.CouldBeHeldIn(length);
        if (ok)
        {
            out.SetSize(decoder.GetWidth(), decoder.GetHeight(), format, true);
            ok = out.IsValid() && decoder.Decode(out.GetPixels(), out.GetRowBytes(), bottomUp ? kImageDecodeBottomUp : 0, format);
        }
        if (!ok)
        {
            // A decode may fail after writing some rows, so the pixels are dropped rather than
            // handed out half filled.
            out.Free();
            out.SetSize(0, 0, format, true);
            // The fallback text covers failures that leave no message in the decoder, such as an
            // output buffer that could not be allocated.
            snprintf(t_LastError, sizeof(t_LastError), "%s", decoder.GetError()[0] ? decoder.GetError() : "image could not be decoded");
            if (error)
                *error = t_LastError;
        }
        return ok;
    }

    // Bottom row first.
    const char kPlaceholderRows[8][9] = {"WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW",
                                         "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW"};
    // Expands the letter rows into RGB24 once, during static initialisation: 'R' becomes 255, 0, 0
    // and other letters 255, 255, 255.
    struct Placeholder
    {
        uint8_t pixels[8 * 8 * 3];
        Placeholder()
        {
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                {
                    uint8_t* p = pixels + (y * 8 + x) * 3;
                    const bool red = kPlaceholderRows[y][x] == 'R';
                    p[0] = 255;
                    p[1] = red ? 0 : 255;
                    p[2] = red ? 0 : 255;
                }
        }
    };
    Placeholder g_Placeholder;
}

bool DecodeImageBytes(const uint8_t* bytes, size_t length, int format, bool bottomUp, ImageBuffer& out, const char** error)
{
    const ImageFileType type = GetImageFileType(bytes, length);
    if (format < 0)
        format = GetDefaultDecodeFormat(type);
    switch (type)
    {
    case kImageFilePNG: return DecodeWith<PngDecoder>(bytes, length, format, bottomUp, out, error);
    case kImageFileJPEG: return DecodeWith<JpegDecoder>(bytes, length, format, bottomUp, out, error);
    default:
        out.Free();
        // A string literal, so unlike t_LastError this text stays unchanged for the life of the
        // program.
        if (error)
            *error = "neither PNG nor JPEG";
        return false;
    }
}

ImageView GetImagePlaceholder()
{
    return ImageView(8, 8, 24, kTexFormatRGB24, g_Placeholder.pixels);
}

void AppendBytes(void* sinkPointer, const void* bytes, size_t length)
{
    ImageByteSink& sink = *static_cast<ImageByteSink*>(sinkPointer);
    const size_t size = sink.size();
    // Growing by at least half keeps many small writes from reallocating each time. With capacity
    // 4096 and size 4000, adding 200 bytes reserves 6144, while adding 8000 reserves exactly
    // 12000.
    if (sink.capacity() < size + length)
        sink.reserve(std::max(size + length, (size_t)(sink.capacity() * 1.5)));
    sink.resize_uninitialized(size + length);
    memcpy(sink.data() + size, bytes, length);
}

namespace
{
    bool Encode(const ImageView& image, ImageByteSink& sink, int workFormat, bool jpeg, int quality)
    {
        sink.clear();
        if (!image.IsValid())
            return false;
        // Declared outside the branch because source may point at it until the encoder returns.
        ImageBuffer converted;
        const ImageView* source = &image;
        if (image.GetFormat() != workFormat)
        {
            converted.SetSize(image.GetWidth(), image.GetHeight(), workFormat, true);
            if (!converted.IsValid())
                return false;
            converted.BlitImage(image, kImageBlitCopy);
            source = &converted;
        }
        sink.reserve(4096);
        const bool ok = jpeg ? EncodeJPG(source->GetPixels(), source->GetWidth(), source->GetHeight(), source->GetRowBytes(), quality, &sink, AppendBytes)
                             : EncodePNG(source->GetPixels(), source->GetWidth(), source->GetHeight(), source->GetRowBytes(), workFormat, &sink, AppendBytes);
        // The encoder may have appended bytes before failing; clearing them keeps a non-empty sink
        // equal to success.
        if (!ok)
            sink.clear();
        return !sink.empty();
    }
}

bool EncodeImageToPNG(const ImageView& image, ImageByteSink& sink)
{
    return Encode(image, sink, HasAlphaTextureFormat(image.GetFormat()) ? kTexFormatRGBA32 : kTexFormatRGB24, false, 0);
}

bool EncodeImageToJPG(const ImageView& image, ImageByteSink& sink, int quality)
{
    return Encode(image, sink, kTexFormatRGB24, true, quality);
}

bool SaveImageAsPNG(const ImageView& image, const char* path)
{
    ImageByteSink sink(kMemTempAlloc);
    if (!EncodeImageToPNG(image, sink))
        return false;
    return WriteBytesToFile(sink.data(), sink.size(), path);
}
