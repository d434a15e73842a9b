/*
 * Copies, resizes, edits and measures textures by reading their top level as an array of colours
 * and writing such an array back. Functions that change a texture in place first bring it to a
 * writable format through MakeWritable, while those that return a new one pick its format at
 * creation. Both resizing paths share ResamplePixels. New pixels take effect through SetPixels
 * followed by Apply, in that order.
 */
#include "Game/Visuals/Lod/TextureUtil.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Mathf.h"

namespace Game
{
using OrvanEngine::Color;
using OrvanEngine::Mathf;
using OrvanEngine::TextureFormat;

namespace
{
const TextureUtil::Texture& TextureRequired(const TextureUtil::Texture& texture)
{
    if (texture.IsNullReference() || texture == nullptr)
        ThrowNullReference();
    return texture;
}

int32_t TextureFormatCode(const TextureUtil::Texture& texture) { return int32_t(texture->get_format()); }

// The array has to fit width times height, as it fills level 0 of the new texture. The mipmap flag
// goes to Apply as well, so that the smaller levels follow the new pixels.
TextureUtil::Texture TextureMade(int32_t width, int32_t height, int32_t format, bool mipmap, const TextureUtil::Pixels& pixels)
{
    TextureUtil::Texture t = OrvanEngine::New<OrvanEngine::Texture2D>(width, height, TextureFormat(format), mipmap);
    t->SetPixels(pixels, 0);
    t->Apply(mipmap, false);
    return t;
}

// The format is used as given, without GetWritableFormat, so callers must pass a code that accepts
// SetPixels. The result is a new texture of the same size.
TextureUtil::Texture TextureMapped(const TextureUtil::Texture& texture, int32_t format, Color (*map)(Color))
{
    TextureUtil::Pixels p = TextureRequired(texture)->GetPixels(0);
    for (Color& c : *p)
        c = map(c);
    return TextureMade(texture->get_width(), texture->get_height(), format, TextureUtil::MipFlag(texture), p);
}
} // namespace

// Goes through CopyRegion, so the copy can have another format than its source.
TextureUtil::Texture TextureUtil::Copy(const Texture& texture)
{
    return CopyRegion(texture, 0, 0, TextureRequired(texture)->get_width(), texture->get_height(), MipFlag(texture));
}

TextureUtil::Texture TextureUtil::CopyRegion(const Texture& texture, int32_t x, int32_t y, int32_t width, int32_t height)
{
    return CopyRegion(texture, x, y, width, height, MipFlag(TextureRequired(texture)));
}

TextureUtil::Texture TextureUtil::CopyRegion(const Texture& texture, int32_t x, int32_t y, int32_t width, int32_t height, bool mipmap)
{
    const Pixels block = TextureRequired(texture)->GetPixels(x, y, width, height, 0);
    return TextureMade(width, height, GetWritableFormat(TextureFormatCode(texture)), mipmap, block);
}

TextureUtil::Texture TextureUtil::ResizedCopy(const Texture& texture, int32_t width, int32_t height, bool mipmap)
{
    TextureRequired(texture);
    // A size that is not positive gives a null result, which callers have to expect.
    if (width <= 0 || height <= 0)
        return nullptr;
    // Equal sizes need no filtering, but the caller still gets a new texture.
    if (width == texture->get_width() && height == texture->get_height())
        return CopyRegion(texture, 0, 0, width, height, mipmap);
    const Pixels p = ResamplePixels(texture->GetPixels(0), texture->get_width(), texture->get_height(), width, height);
    return TextureMade(width, height, GetWritableFormat(TextureFormatCode(texture)), mipmap, p);
}

// Keeps the texture object, so existing references to it see the new size. Sizes that are not
// positive, or equal to the present one, change nothing.
void TextureUtil::Resize(const Texture& texture, int32_t width, int32_t height)
{
    TextureRequired(texture);
    if (width <= 0 || height <= 0 || (width == texture->get_width() && height == texture->get_height()))
        return;
    MakeWritable(texture);
    // The new pixels are worked out before the texture is resized, because resizing gives up the
    // old content.
    const Pixels p = ResamplePixels(texture->GetPixels(0), texture->get_width(), texture->get_height(), width, height);
    const bool mips = MipFlag(texture);
    if (!texture->Resize(width, height, texture->get_format(), mips))
        return;
    texture->SetPixels(p, 0);
    texture->Apply(mips, false);
}

// Copies a block between textures and may change the target's format on the way, even if a range
// check throws afterwards.
void TextureUtil::Paste(const Texture& target, const Texture& source, int32_t targetX, int32_t targetY, int32_t sourceX, int32_t sourceY,
                        int32_t width, int32_t height)
{
    MakeWritable(TextureRequired(target));
    TextureRequired(source);
    const int64_t w = target->get_width();
    const Pixels t = target->GetPixels(0);
    const Pixels b = source->GetPixels(sourceX, sourceY, width, height, 0);
    // Guards the reads from b in the loop; a negative width or height counts as zero.
    if (int64_t(b->Length()) < int64_t(std::max(width, 0)) * std::max(height, 0))
        ThrowIndexOutOfRange();
    // Position of the block's first pixel in the row-by-row array, in 64 bits so the product
    // cannot overflow. Target width 8 with x = 2 and y = 3 starts at 26, and the next row at 34.
    int64_t i = int64_t(targetX) + int64_t(targetY) * w;
    for (int32_t r = 0; r < height; ++r, i += w)
        for (int32_t c = 0; c < width; ++c)
        {
            if (i + c < 0 || i + c >= t->Length())
                ThrowIndexOutOfRange();
            (*t)[int32_t(i + c)] = (*b)[r * width + c];
        }
    target->SetPixels(t, 0);
    target->Apply(MipFlag(target), false);
}

void TextureUtil::MakeWritable(const Texture& texture)
{
    const int32_t f = GetWritableFormat(TextureFormatCode(TextureRequired(texture)));
    if (f == TextureFormatCode(texture))
        return;
    // Pixels and mipmap flag are saved first, since Resize is used here to change the format at
    // the same size and the content must be put back.
    const Pixels p = texture->GetPixels(0);
    const bool mips = MipFlag(texture);
    texture->Resize(texture->get_width(), texture->get_height(), TextureFormat(f), mips);
    texture->SetPixels(p, 0);
    texture->Apply(mips, false);
}

// The result is one of 1, 3, 4 or 5, and these map to themselves, so a second MakeWritable on the
// same texture returns at once.
int32_t TextureUtil::GetWritableFormat(int32_t format)
{
    switch (format)
    {
    case 1:
    case 3:
    case 4:
    case 5:
        return format;
    case 10:
    case 30:
    case 32:
    case 34:
    case 35:
    case 36:
    case 45:
    case 48:
    case 49:
    case 50:
    case 52:
    case 53:
        return 3;
    // Any code not listed above ends up here, new ones included.
    default:
        return 4;
    }
}

// Bilinear filter: each target pixel mixes up to four source pixels, weighted by how near they
// are.
TextureUtil::Pixels TextureUtil::ResamplePixels(const Pixels& p, int32_t sw, int32_t sh, int32_t dw, int32_t dh)
{
    // Hands back the very array it was given, not a copy, and does so before the null check.
    if (dw <= 0 || dh <= 0 || (dw == sw && dh == sh))
        return p;
    if (p.IsNullReference() || p == nullptr)
        ThrowNullReference();
    // The sizes are checked against the pixels before any is read.
    if (sw <= 0 || sh <= 0 || int64_t(p->Length()) < int64_t(sw) * sh)
        ThrowArgument("the pixels are fewer than the source size says");
    // Keeps dw * dh, which is computed in 32 bits below, well inside its range.
    if (int64_t(dw) * dh > int64_t(1) << 28)
        ThrowArgumentOutOfRange("the target size is too large");
    Pixels q = OrvanEngine::New<OrvanEngine::Array<Color>>(dw * dh);
    const float sy = float(dh) / float(sh), sx = float(dw) / float(sw);
    for (int32_t y = 0; y < dh; ++y)
    {
        // Position in source rows. Going from 2 to 4 rows, y = 1 lands on 0.5, so y0 = 0, y1 = 1
        // and both weigh 0.5.
        const float fy = float(y) / sy;
        const int32_t y0 = Mathf::FloorToInt(fy), y1 = Mathf::CeilToInt(fy);
        const float wy0 = 1.0f - (fy - float(y0)), wy1 = 1.0f - (float(y1) - fy);
        // On a whole position y0 equals y1 and the row must not be added twice; the second test
        // keeps the read inside the source.
        const bool upper = y0 < y1 && y1 < sh;
        for (int32_t x = 0; x < dw; ++x)
        {
            const float fx = float(x) / sx;
            const int32_t x0 = Mathf::FloorToInt(fx), x1 = Mathf::CeilToInt(fx);
            const float wx0 = 1.0f - (fx - float(x0)), wx1 = 1.0f - (float(x1) - fx);
            // Without the x1 test the read would run on into the next row.
            const bool right = x0 < x1 && x1 < sw;
            Color c = (*p)[y0 * sw + x0] * wy0 * wx0;
            if (right)
                c = c + (*p)[y0 * sw + x1] * wy0 * wx1;
            if (upper)
                c = c + (*p)[y1 * sw + x0] * wy1 * wx0;
            if (right && upper)
                c = c + (*p)[y1 * sw + x1] * wy1 * wx1;
            (*q)[y * dw + x] = c;
        }
    }
    return q;
}

// Mean colour weighted by alpha, returned opaque. Red at alpha 1 and blue at alpha 0.5 sum to 1
// and 0.5 over a total of 1.5, giving about (0.67, 0, 0.33).
Color TextureUtil::AverageColor(const Texture& texture)
{
    Color s(0, 0, 0, 0);
    float total = 0.0f;
    const Pixels p = TextureRequired(texture)->GetPixels(0); // held: the loop must not outlive the array
    for (const Color& c : *p)
    {
        s = s + c * c.a;
        total += c.a;
    }
    // A fully transparent texture has a total of 0 and so yields black instead of a division by
    // zero.
    const float m = std::max(total, 1.0f);
    return Color(s.r / m, s.g / m, s.b / m, 1.0f);
}

// Lays every pixel over the background first and then takes the plain mean, so a transparent pixel
// counts as background where AverageColor would ignore it.
Color TextureUtil::AverageColorOver(const Texture& texture, Color background)
{
    Color s(0, 0, 0, 0);
    float n = 0.0f;
    const Pixels p = TextureRequired(texture)->GetPixels(0);
    for (const Color& c : *p)
    {
        s = s + c * c.a + background * (1.0f - c.a);
        n += 1.0f;
    }
    const float m = std::max(n, 1.0f);
    return Color(s.r / m, s.g / m, s.b / m, 1.0f);
}

bool TextureUtil::IsReadable(const Texture& texture)
{
    // Outside the try, so a null texture throws and is not reported as unreadable.
    TextureRequired(texture);
    try
    {
        // Reading one pixel is a cheap probe; the exception it may raise is the answer.
        texture->GetPixels(0, 0, 1, 1, 0);
        return true;
    }
    catch (const OrvanEngine::OrvanException&)
    {
        return false;
    }
}

bool TextureUtil::HasTransparency(const Texture& texture)
{
    TextureRequired(texture);
    Pixels p;
    try
    {
        p = texture->GetPixels(0);
    }
    catch (const OrvanEngine::OrvanException& e)
    {
        // Pixels that cannot be read are logged and the texture is reported as having no
        // transparency.
        OrvanEngine::Debug::LogError(e.what());
        return false;
    }
    for (const Color& c : *p)
        if (c.a < 1.0f)
            return true;
    return false;
}

// Green goes to all three colour channels and red to alpha; blue is dropped. (0.5, 0.7, 1) becomes
// (0.7, 0.7, 0.7, 0.5).
TextureUtil::Texture TextureUtil::ToPackedNormalMap(const Texture& texture)
{
    return TextureMapped(texture, 5, [](Color c) { return Color(c.g, c.g, c.g, c.r); });
}

// Takes red from alpha and green from red, undoing the packing for those two: (0.7, 0.7, 0.7, 0.5)
// gives (0.5, 0.7, 1, 0). Blue and alpha are constants.
TextureUtil::Texture TextureUtil::FromPackedNormalMap(const Texture& texture)
{
    return TextureMapped(texture, 3, [](Color c) { return Color(c.a, c.r, 1.0f, 0.0f); });
}

void TextureUtil::Fill(const Texture& texture, Color color)
{
    // Has to come before the pixels are read, as it may change the texture's format.
    MakeWritable(TextureRequired(texture));
    Pixels p = texture->GetPixels(0);
    std::fill(p->begin(), p->end(), color);
    texture->SetPixels(p, 0);
    texture->Apply(MipFlag(texture), false);
}
} // namespace Game
