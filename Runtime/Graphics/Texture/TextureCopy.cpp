/*
 * Copies a rectangle of texels from one level of one texture element to another, on the device
 * and, where both textures keep pixels in memory, in those CPU copies too. CopyTexture first
 * checks the arguments against the device sizes, logging an error and returning false at the first
 * that fails, so nothing is changed by a rejected call. FindCPUPixels then resolves each side to
 * its top-level pixels, and the blit steps to the requested levels from there. The device copy
 * comes last and does not depend on whether the CPU copy took place.
 */
#include "Runtime/Graphics/Texture/TextureCopy.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/VolumeTextures.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace
{
    // Formats into a fixed buffer, so text beyond 399 characters is cut off rather than
    // overrunning it. The caller keeps ownership of args and must call va_end itself.
    void CopyMessage(bool warning, int instanceID, const char* format, va_list args)
    {
        char message[400];
        vsnprintf(message, sizeof(message), format, args);
        if (warning)
            WarningStringObject(message, instanceID);
        else
            ErrorStringObject(message, instanceID);
    }
    // The attribute lets the compiler check the arguments against the format string: parameter 2
    // is the format and the variable arguments start at 3. Both numbers must change if a parameter
    // is added in front.
    void CopyError(int instanceID, const char* format, ...) __attribute__((format(printf, 2, 3)));
    void CopyError(int instanceID, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        CopyMessage(false, instanceID, format, args);
        va_end(args);
    }
    void CopyWarning(int instanceID, const char* format, ...) __attribute__((format(printf, 2, 3)));
    void CopyWarning(int instanceID, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        CopyMessage(true, instanceID, format, args);
        va_end(args);
    }

    // A null data pointer means there are no CPU pixels to use. Width and height are those of the
    // top level, not of the requested level.
    struct CPUPixels
    {
        uint8_t* data = nullptr;
        int format = 0, width = 0, height = 0;
    };

    // The CPU pixels of one element of a texture (a volume's are its buffer start for every element).
    // A 2D texture's device chain can be a level longer than the levels its block stores.
    CPUPixels FindCPUPixels(Texture& t, int element, int mip)
    {
        CPUPixels p;
        if (Texture2D* t2 = dynamic_cast<Texture2D*>(&t))
        {
            // The block is copy-on-write, so it is unshared before its pointer is taken; otherwise
            // writing through the pointer would change other holders of the block. The block has
            // to be fetched after this call, not before.
            t2->UnshareTextureData();
            SharedTextureData* data = t2->GetSharedTextureData();
            // The level is tested against both the stored count and the longest chain the block's
            // size allows: an 8 x 8 image has at most 4 levels (8, 4, 2, 1), so level 4 yields no
            // CPU pixels.
            if (data && data->HasData() && element < data->GetImageCount() &&
                mip < std::min(data->GetMipCount(), CalculateMipMapCount(data->GetWidth(), data->GetHeight(), 1)))
                p = CPUPixels{data->GetImageData(element, 0), t2->GetTextureFormat(), t2->GetDataWidth(), t2->GetDataHeight()};
        }
        else if (Texture2DArray* a = dynamic_cast<Texture2DArray*>(&t))
        {
            if (a->GetPixelData())
                p = CPUPixels{a->GetPixelData() + (size_t)element * a->GetLayerSize(), a->GetFormat(), a->GetDataWidth(), a->GetDataHeight()};
        }
        else if (Texture3D* v = dynamic_cast<Texture3D*>(&t))
        {
            if (v->GetPixelData())
                p = CPUPixels{v->GetPixelData(), v->GetFormat(), v->GetDataWidth(), v->GetDataHeight()};
        }
        return p;
    }
}

// True means the arguments were accepted, even if the CPU pixels were left alone. A region of zero
// width or height is accepted.
bool CopyTexture(Texture* src, int srcElement, int srcMip, int srcX, int srcY, int srcWidth, int srcHeight, Texture* dst, int dstElement, int dstMip,
                 int dstX, int dstY)
{
    if (!src)
    {
        ErrorString("Graphics.CopyTexture called with null source texture");
        return false;
    }
    if (!dst)
    {
        ErrorString("Graphics.CopyTexture called with null destination texture");
        return false;
    }
    const int sid = src->GetInstanceID(), did = dst->GetInstanceID();
    // Both level checks must precede the size computations below, which shift by the level.
    if (srcMip < 0 || srcMip >= src->CountMipmaps())
    {
        CopyError(sid, "Graphics.CopyTexture called with invalid source mip level (got %i, have %i mips)", srcMip, src->CountMipmaps());
        return false;
    }
    if (dstMip < 0 || dstMip >= dst->CountMipmaps())
    {
        CopyError(did, "Graphics.CopyTexture called with invalid destination mip level (got %i, have %i mips)", dstMip, dst->CountMipmaps());
        return false;
    }
    if (srcElement < 0 || srcElement >= src->GetElementCount())
    {
        CopyError(sid, "Graphics.CopyTexture called with invalid source element index (got %i, have %i elements/layers)", srcElement,
                  src->GetElementCount());
        return false;
    }
    if (dstElement < 0 || dstElement >= dst->GetElementCount())
    {
        CopyError(did, "Graphics.CopyTexture called with invalid destination element index (got %i, have %i elements/layers)", dstElement,
                  dst->GetElementCount());
        return false;
    }
    // Within one texture, copying between different levels or elements is allowed; the same level
    // of the same element is refused even when the two rectangles would not overlap.
    if (src->GetTextureID() == dst->GetTextureID() && srcElement == dstElement && srcMip == dstMip)
    {
        CopyError(sid, "Graphics.CopyTexture called with identical source and destination element (srcElement %i, srcMip %i, dstElement %i, dstMip %i).",
                  srcElement, srcMip, dstElement, dstMip);
        return false;
    }
    if (srcX < 0 || srcY < 0 || srcWidth < 0 || srcHeight < 0 || dstX < 0 || dstY < 0)
    {
        CopyError(sid,
                  "Graphics.CopyTexture called with negative region coordinate or size (srcX %i, srcY %i, srcWidth %i, srcHeight %i, dstX %i, dstY %i)",
                  srcX, srcY, srcWidth, srcHeight, dstX, dstY);
        return false;
    }
    // Each level halves the side, and the clamp keeps it at 1: a 256 x 4 texture at level 3 is 32
    // x 1, since 4 >> 3 gives 0.
    const int sw = std::max(src->GetGLWidth() >> srcMip, 1), sh = std::max(src->GetGLHeight() >> srcMip, 1);
    // The sum is made in 64 bits because a large offset plus a size could overflow int and slip
    // past the test.
    if ((int64_t)srcX + srcWidth > sw || (int64_t)srcY + srcHeight > sh)
    {
        CopyError(sid, "Graphics.CopyTexture called with region not fitting in source element (srcX %i, srcY %i, srcWidth %i, srcHeight %i, srcMip %i)",
                  srcX, srcY, srcWidth, srcHeight, srcMip);
        return false;
    }
    const int dw = std::max(dst->GetGLWidth() >> dstMip, 1), dh = std::max(dst->GetGLHeight() >> dstMip, 1);
    // The copy never scales, so the source width and height also measure the destination
    // rectangle.
    if ((int64_t)dstX + srcWidth > dw || (int64_t)dstY + srcHeight > dh)
    {
        CopyError(sid,
                  "Graphics.CopyTexture called with region not fitting in destination element (dstX %i, dstY %i, srcWidth %i, srcHeight %i, dstMip %i)",
                  dstX, dstY, srcWidth, srcHeight, dstMip);
        return false;
    }

    const CPUPixels from = FindCPUPixels(*src, srcElement, srcMip), to = FindCPUPixels(*dst, dstElement, dstMip);
    // With pixels on one side only, the CPU part is skipped without a message.
    if (from.data && to.data)
    {
        // Compressed formats only draw a warning here; the device copy below still runs, so
        // afterwards the destination's CPU pixels do not reflect it.
        if (IsAnyCompressedTextureFormat(from.format))
            CopyWarning(sid, "Graphics.CopyTexture with a region will not copy readable texture data for compressed formats (source texture format %i)",
                        from.format);
        else if (IsAnyCompressedTextureFormat(to.format))
            CopyWarning(did,
                        "Graphics.CopyTexture with a region will not copy readable texture data for compressed formats (destination texture format %i)",
                        to.format);
        else
        {
            // These level sizes come from the CPU data, unlike the device sizes checked above.
            const int fw = std::max(from.width >> srcMip, 1), fh = std::max(from.height >> srcMip, 1);
            const int tw = std::max(to.width >> dstMip, 1), th = std::max(to.height >> dstMip, 1);
            const ImageView source(fw, fh, GetRowBytesFromWidthAndFormat(fw, from.format), from.format,
                                   from.data + CalculateMipMapOffset(from.width, from.height, from.format, srcMip));
            const ImageView destination(tw, th, GetRowBytesFromWidthAndFormat(tw, to.format), to.format,
                                        to.data + CalculateMipMapOffset(to.width, to.height, to.format, dstMip));
            // Only the part that lies inside both CPU levels (the data size may be below the device size).
            const int w = std::min({srcWidth, fw - srcX, tw - dstX}), h = std::min({srcHeight, fh - srcY, th - dstY});
            // With data 100 wide and a device width of 128, srcX 90 and srcWidth 20 pass the
            // device check, but w becomes 10. At srcX 105 it would be -5, and nothing is blitted.
            if (w > 0 && h > 0)
                BlitImageAt(source.GetSubImage(srcX, srcY, w, h), destination, dstX, dstY);
        }
    }
    // The device receives the full region, not the clipped one. Without a device the CPU copy is
    // the whole result.
    if (IsGfxDevice())
        GetGfxDevice().CopyTextureRegion(src->GetTextureID(), srcElement, srcMip, srcX, srcY, srcWidth, srcHeight, dst->GetTextureID(), dstElement,
                                         dstMip, dstX, dstY);
    return true;
}
