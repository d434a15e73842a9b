// High-quality resizing (blit mode 3) through stb_image_resize.
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <cstddef>

namespace
{
    // stb_image_resize returns 0 when its scratch allocation is null, and Resize passes that on as
    // false. ResizeFree uses the same memory label, and the two must stay paired.
    void* ResizeAlloc(size_t size) { return AllocateMemory(size, 16, kMemTempAlloc, kAllocateOptionMayFail, "", __LINE__); }
    void ResizeFree(void* p)
    {
        if (p)
            FreeMemory(p, kMemTempAlloc);
    }
}

// These macros must be defined before the stb header is included, or it falls back to malloc and
// free. The context is the null pointer Resize passes last; the void cast only marks it as used.
#define STBIR_MALLOC(size, context) ((void)(context), ResizeAlloc(size))
#define STBIR_FREE(ptr, context) ((void)(context), ResizeFree(ptr))
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

namespace
{
    struct WorkFormat
    {
        int channels;
        int alpha;   // channel index or STBIR_ALPHA_CHANNEL_NONE
        stbir_datatype type;
    };

    // Gives stb the memory shape of a format. Colour order does not matter, since every colour
    // channel is filtered alike, so RGB24 and BGR24 share an entry; only the alpha position
    // differs. Returns false for formats that cannot be filtered directly.
    bool Describe(int format, WorkFormat& out)
    {
        switch (format)
        {
        case kTexFormatAlpha8: out = {1, STBIR_ALPHA_CHANNEL_NONE, STBIR_TYPE_UINT8}; return true;
        case kTexFormatRGB24: case kTexFormatBGR24: out = {3, STBIR_ALPHA_CHANNEL_NONE, STBIR_TYPE_UINT8}; return true;
        case kTexFormatRGBA32: case kTexFormatBGRA32: out = {4, 3, STBIR_TYPE_UINT8}; return true;
        case kTexFormatARGB32: out = {4, 0, STBIR_TYPE_UINT8}; return true;
        case kTexFormatRGBFloat: out = {3, STBIR_ALPHA_CHANNEL_NONE, STBIR_TYPE_FLOAT}; return true;
        case kTexFormatARGBFloat: out = {4, 0, STBIR_TYPE_FLOAT}; return true;
        case kTexFormatRGBAFloat: out = {4, 3, STBIR_TYPE_FLOAT}; return true;
        default: return false;
        }
    }

    // Picks the format to filter in, or 0 when there is none. The first entry of kOrder that
    // equals either side wins, but the destination's format is passed over if it would lose the
    // source's alpha. RGB24 to RGBA32 works in RGB24; ARGB32 to RGB24 works in ARGB32 and drops
    // alpha in the final blit.
    int ChooseWorkFormat(int source, int destination)
    {
        static const int kOrder[9] = {kTexFormatAlpha8, kTexFormatRGB24, kTexFormatBGR24, kTexFormatRGBA32, kTexFormatBGRA32,
                                      kTexFormatARGB32, kTexFormatRGBFloat, kTexFormatARGBFloat, kTexFormatRGBAFloat};
        const bool destinationKeepsAlpha = !HasAlphaTextureFormat(source) || HasAlphaTextureFormat(destination);
        for (int f : kOrder)
            if (f == source || (f == destination && destinationKeepsAlpha))
                return f;
        // Packed 16-bit formats cannot be filtered in place, so they are widened to 8 bits per
        // channel in the matching channel order.
        if (source == kTexFormatARGB4444 || destination == kTexFormatARGB4444)
            return kTexFormatARGB32;
        if (source == kTexFormatRGBA4444 || destination == kTexFormatRGBA4444)
            return kTexFormatRGBA32;
        if (source == kTexFormatRGB565 || destination == kTexFormatRGB565)
            return kTexFormatRGB24;
        return 0;
    }

    // Both views must have the same format, because only the source's is described to stb.
    bool Resize(const ImageView& s, const ImageView& d)
    {
        WorkFormat wf;
        if (!Describe(s.GetFormat(), wf))
            return false;
        // The filter is chosen per axis: going from 256 x 64 to 128 x 128 uses Mitchell across and
        // the cubic B-spline down. An unchanged side also takes the B-spline.
        const stbir_filter fh = d.GetWidth() < s.GetWidth() ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
        const stbir_filter fv = d.GetHeight() < s.GetHeight() ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
        // The premultiplied flag makes stb filter colours as they are, without weighting them by
        // alpha, and the linear colour space keeps it from applying an sRGB curve.
        return stbir_resize(s.GetPixels(), s.GetWidth(), s.GetHeight(), s.GetRowBytes(), d.GetPixels(), d.GetWidth(), d.GetHeight(),
                            d.GetRowBytes(), wf.type, wf.channels, wf.alpha, STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP,
                            STBIR_EDGE_CLAMP, fh, fv, STBIR_COLORSPACE_LINEAR, nullptr) != 0;
    }
}

bool ResizeImage(const ImageView& source, const ImageView& destination)
{
    if (!source.IsValid() || !destination.IsValid())
        return false;
    const int work = ChooseWorkFormat(source.GetFormat(), destination.GetFormat());
    if (work == 0)
        return false;
    const bool sourceIn = source.GetFormat() == work, destinationIn = destination.GetFormat() == work;
    if (sourceIn && destinationIn)
        return Resize(source, destination);
    if (sourceIn)
    {
        // Filtering happens in the work format at the final size, and only the result is
        // converted.
        ImageBuffer tmp(destination.GetWidth(), destination.GetHeight(), work);
        if (!tmp.IsValid() || !Resize(source, tmp))
            return false;
        BlitImage(tmp, destination, kImageBlitCopy);
        return true;
    }
    ImageBuffer from(source.GetWidth(), source.GetHeight(), work);
    if (!from.IsValid())
        return false;
    BlitImage(source, from, kImageBlitCopy);
    if (destinationIn)
        return Resize(from, destination);
    // Neither side is in the work format, as with RGB565 to RGB565 through RGB24, so a second
    // buffer takes the filtered result before it is converted.
    ImageBuffer to(destination.GetWidth(), destination.GetHeight(), work);
    if (!to.IsValid() || !Resize(from, to))
        return false;
    BlitImage(to, destination, kImageBlitCopy);
    return true;
}
