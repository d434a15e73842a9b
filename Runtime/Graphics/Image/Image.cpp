/*
 * Provides views over pixel memory, a buffer that owns its pixels, and routines that fill mip
 * chains, unpack normal maps and pad edges. View methods check validity and then pass the work to
 * free functions of the same or a similar name. ImageBuffer builds on the view and adds ownership,
 * replacing the view's pixel pointer whenever it allocates or frees. The mip chain routine wraps
 * each level in temporary views and shrinks it with the same blit.
 */
#include "Runtime/Graphics/Image/Image.h"

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Graphics/Image/PixelConversion.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The gate for direct pixel work: for other formats a view takes no pixel pointer and a buffer
// allocates nothing.
bool HasPixelAccess(int format)
{
    return (format >= 1 && format <= 8) || (format >= 13 && format <= 21) || format == 23 || format == kTexFormatABGR32;
}

ImageView::ImageView(int width, int height, int rowBytes, int format, void* pixels)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    // Size and format are recorded even when the pointer is refused, so an image without pixels
    // can still report them.
    if (width > 0 && height > 0 && HasPixelAccess(format))
        m_Pixels = static_cast<uint8_t*>(pixels);
}

void ImageView::BlitImage(const ImageView& source, int mode)
{
    if (!IsValid() || !source.IsValid())
        return;
    // The leading :: reaches the free function, which the member of the same name hides. A mode
    // outside the known ones leaves the target unchanged.
    if (mode >= kImageBlitCopy && mode <= kImageBlitBilinear)
        ::BlitImage(source, *this, mode);
    else if (mode == kImageBlitHighQuality)
        ResizeImage(source, *this);
}

void ImageView::ClearImage(const ColorRGBA32& color, int mask)
{
    if (IsValid())
        ::ClearImage(*this, color, mask);
}

void ImageView::FlipImageY()
{
    if (IsValid())
        ::FlipImageY(*this);
}

// The result shares this view's memory and row stride, so writing to it changes this image and it
// must not outlive the pixels.
ImageView ImageView::GetSubImage(int x, int y, int width, int height) const
{
    ImageView result;
    result.m_Format = m_Format;
    if (!IsValid())
        return result;
    const int x0 = x < 0 ? 0 : std::min(x, m_Width);
    const int y0 = y < 0 ? 0 : std::min(y, m_Height);
    // Summed in 64 bits so that a huge width cannot overflow. In an image 100 wide, x = 90 with
    // width 20 leaves 10, and x = 100 leaves 0, which gives a view without pixels.
    const int w = std::max(0, (int)std::min<int64_t>((int64_t)x0 + width, m_Width) - x0);
    const int h = std::max(0, (int)std::min<int64_t>((int64_t)y0 + height, m_Height) - y0);
    return ImageView(w, h, m_RowBytes, m_Format, m_Pixels + (int64_t)y0 * m_RowBytes + (int64_t)x0 * GetBytesFromTextureFormat(m_Format));
}

// --- ImageBuffer ---

uint8_t* ImageBuffer::Allocate(int rowBytes, int height)
{
    const size_t bytes = (size_t)rowBytes * (size_t)height;
    // Sixteen zeroed bytes follow the pixels, so a wide read that runs slightly past the last one
    // stays inside the block. The allocation may fail, and callers have to handle null.
    uint8_t* p = static_cast<uint8_t*>(AllocateMemory(bytes + 16, 16, kMemNewDelete, kAllocateOptionMayFail, "", __LINE__));
    if (p)
        memset(p + bytes, 0, 16);
    return p;
}

ImageBuffer::ImageBuffer(int width, int height, int format)
{
    SetSize(width, height, format, true);
}

ImageBuffer::~ImageBuffer()
{
    Free();
}

// Clears the pointer and the recorded size, so a second call does nothing. Width, height and
// format stay as they were.
void ImageBuffer::Free()
{
    if (m_Pixels)
        FreeMemory(m_Pixels, kMemNewDelete);
    m_Pixels = nullptr;
    m_AllocatedSize = 0;
}

void ImageBuffer::SetSize(int width, int height, int format, bool exact)
{
    const int bytes = GetBytesFromTextureFormat(format);
    const int64_t rowBytes64 = (int64_t)std::max(width, 0) * bytes;
    // A row too long for an int becomes 0, which marks the size as unusable below.
    const int rowBytes = rowBytes64 > INT32_MAX ? 0 : (int)rowBytes64;
    const int64_t newSize = (int64_t)std::max(height, 0) * rowBytes + bytes;
    const bool usable = width > 0 && height > 0 && HasPixelAccess(format) && rowBytes > 0;
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = rowBytes;
    // Memory is reused, with its old contents, when the size matches or, if not exact, when it
    // fits. A 64 x 64 image of 4-byte pixels records 16388, so 32 x 32 (4100) fits; the recorded
    // size stays 16388, so growing back needs no allocation.
    if (m_Pixels && usable && (exact ? newSize == m_AllocatedSize : newSize <= m_AllocatedSize))
        return;
    uint8_t* old = m_Pixels;
    m_Pixels = nullptr;
    // The old pixels go before the new block is requested, which keeps peak memory down but loses
    // the contents. If the request fails, the buffer has its new size and format but no pixels.
    if (old)
        FreeMemory(old, kMemNewDelete);
    m_AllocatedSize = 0;
    if (!usable)
        return;
    m_Pixels = Allocate(rowBytes, height);
    if (m_Pixels)
        m_AllocatedSize = newSize;
}

void ImageBuffer::Assign(const ImageView& source, bool exact)
{
    // SetSize could free the very pixels that are about to be copied.
    if (&source == this)
        return;
    SetSize(source.GetWidth(), source.GetHeight(), source.GetFormat(), exact);
    ImageView::BlitImage(source, kImageBlitCopy);
}

void ImageBuffer::ConvertFrom(const ImageView& source, int width, int height, int format, int mode)
{
    const int rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    // The result is built in a new block while the old pixels still exist, because Convert passes
    // this buffer as its own source. Free must therefore come after the blit.
    uint8_t* pixels = (width > 0 && height > 0 && HasPixelAccess(format)) ? Allocate(rowBytes, height) : nullptr;
    ImageView target(width, height, rowBytes, format, pixels);
    target.BlitImage(source, mode);
    Free();
    // Copies only the view part; the owned size is set separately, with the formula SetSize uses,
    // so that later reuse checks compare like with like.
    static_cast<ImageView&>(*this) = target;
    m_Pixels = pixels;
    m_AllocatedSize = pixels ? (int64_t)height * rowBytes + GetBytesFromTextureFormat(format) : 0;
}

void ImageBuffer::Convert(int width, int height, int format, int mode)
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    ConvertFrom(*this, width, height, format, mode);
}

// --- mip chain, normal maps, edge padding ---

void CreateMipMap(uint8_t* pixels, int width, int height, int depth, int format)
{
    const int levels = CalculateMipMapCount(width, height, depth);
    if (levels < 2 || !pixels)
        return;
    const int bpp = GetBytesFromTextureFormat(format);
    uint8_t* slice = nullptr;
    uint8_t* level = pixels;
    int w = width, h = height, d = depth;
    // Levels lie one after another without gaps, and the caller provides room for them all. A 4 x
    // 4 image with 4-byte pixels has its levels at bytes 0, 64 and 80.
    for (int k = 0; k + 1 < levels; ++k)
    {
        // Sizes round down but stop at 1, so 5 becomes 2 and 8 x 2 goes to 4 x 1 and then 2 x 1.
        const int w2 = std::max(w / 2, 1), h2 = std::max(h / 2, 1), d2 = std::max(d / 2, 1);
        const size_t levelBytes = (size_t)w * h * d * bpp;
        uint8_t* next = level + levelBytes;
        if (d < 2)
        {
            ImageView(w2, h2, w2 * bpp, format, next).BlitImage(ImageView(w, h, w * bpp, format, level), kImageBlitBilinear);
        }
        else
        {
            // Allocated at the first level with depth; later levels are no larger, so they share
            // it.
            if (!slice)
                slice = static_cast<uint8_t*>(ORVAN_MALLOC(kMemTempAlloc, (size_t)w2 * h2 * bpp + bpp));
            const size_t inSlice = (size_t)w * h * bpp, outSlice = (size_t)w2 * h2 * bpp;
            const uint8_t* in = level;
            // Each output slice is the average of two shrunken input slices. With an odd depth
            // such as 5, slices 0 to 3 give two outputs and the last one is not read.
            for (int s = 0; s < d2; ++s, in += 2 * inSlice)
            {
                uint8_t* out = next + s * outSlice;
                ImageView(w2, h2, w2 * bpp, format, out).BlitImage(ImageView(w, h, w * bpp, format, const_cast<uint8_t*>(in)), kImageBlitBilinear);
                ImageView(w2, h2, w2 * bpp, format, slice).BlitImage(ImageView(w, h, w * bpp, format, const_cast<uint8_t*>(in + inSlice)), kImageBlitBilinear);
                if (IsHalfFormat(format))
                {
                    // Half values are averaged as floats, since the mean of two bit patterns is
                    // not the mean of their values.
                    for (size_t i = 0; i < outSlice / 2; ++i)
                    {
                        uint16_t a, b;
                        memcpy(&a, out + 2 * i, 2);
                        memcpy(&b, slice + 2 * i, 2);
                        const uint16_t r = halfconv::FloatToHalf((halfconv::HalfToFloat(a) + halfconv::HalfToFloat(b)) * 0.5f);
                        memcpy(out + 2 * i, &r, 2);
                    }
                }
                else if (IsFloatFormat(format))
                {
                    for (size_t i = 0; i < outSlice / 4; ++i)
                    {
                        float a, b;
                        memcpy(&a, out + 4 * i, 4);
                        memcpy(&b, slice + 4 * i, 4);
                        const float r = (a + b) * 0.5f;
                        memcpy(out + 4 * i, &r, 4);
                    }
                }
                else
                {
                    // The sum is an int, so 255 + 255 does not wrap; halves are dropped, and 10
                    // and 13 give 11.
                    for (size_t i = 0; i < outSlice; ++i)
                        out[i] = (uint8_t)((out[i] + slice[i]) >> 1);
                }
            }
        }
        level = next;
        w = w2;
        h = h2;
        d = d2;
    }
    if (slice)
        ORVAN_FREE(kMemTempAlloc, slice);
}

void UnpackNormalMap(const ImageView& image)
{
    if (!image.IsValid() || GetBytesFromTextureFormat(image.GetFormat()) != 4)
        return;
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        uint8_t* p = image.GetRow(y);
        for (int x = 0; x < image.GetWidth(); ++x, p += 4)
        {
            const float nx = p[3] / 255.0f * 2.0f - 1.0f;
            const float ny = p[1] / 255.0f * 2.0f - 1.0f;
            // Bytes 255 and 255 give a squared length of 2, for which the root would be NaN, so z
            // becomes 0 whenever the length passes 1.
            const float len = nx * nx + ny * ny;
            const float z = len > 1.0f ? 0.0f : std::sqrt(1.0f - len) * 255.0f;
            // Byte 3 holds x and must be copied before it is overwritten with 255.
            p[0] = p[3];
            p[2] = (uint8_t)std::min(255.0f, z);
            p[3] = 255;
        }
    }
}

void PadImageByEdgeReplication(const ImageView& image, int validWidth, int validHeight)
{
    if (!image.IsValid() || validWidth < 1 || validHeight < 1)
        return;
    const int bpp = GetBytesFromTextureFormat(image.GetFormat());
    const int width = image.GetWidth(), height = image.GetHeight();
    validWidth = std::min(validWidth, width);
    validHeight = std::min(validHeight, height);
    // Columns are padded before rows, so the copied last row already has its right edge filled.
    // With 3 x 3 valid texels in a 4 x 4 image, the corner (3, 3) ends up with the value of (2,
    // 2).
    for (int y = 0; y < validHeight; ++y)
    {
        uint8_t* row = image.GetRow(y);
        for (int x = validWidth; x < width; ++x)
            memcpy(row + (size_t)x * bpp, row + (size_t)(validWidth - 1) * bpp, bpp);
    }
    const uint8_t* last = image.GetRow(validHeight - 1);
    for (int y = validHeight; y < height; ++y)
        memcpy(image.GetRow(y), last, (size_t)width * bpp);
}
