// Packing textures into an atlas texture: the layout of AtlasPacking.h, then the pixels.
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/AtlasPacking.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/TexturePacking.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
    // True for the formats whose mip chain ApplyPackedAtlas leaves as the copy wrote it, instead
    // of rebuilding it from level 0.
    bool KeepsBlocksAfterPacking(int format)
    {
        return (format >= 10 && format <= 12) || (format >= 28 && format <= 36) || (format >= 41 && format <= 59);
    }

    // Copies whole 4x4 blocks into the slot, one mip level at a time. Source and atlas levels lie
    // back to back in their buffers, so both pointers advance by one level's size per turn. A
    // texture without CPU pixels is reported and its slot stays zeroed.
    void CopyCompressed(Texture2D& atlas, Texture2D& texture, const AtlasRect& slot, int w, int h)
    {
        SharedTextureData* src = texture.GetSharedTextureData();
        if (!src || !src->HasData())
        {
            char message[300];
            snprintf(message, sizeof(message),
                     "Could not read texture data for texture '%s'. Make sure that Read/Write access is enabled in the texture importer "
                     "advanced settings\n",
                     texture.GetName());
            ErrorString(message);
            return;
        }
        SharedTextureData* dst = atlas.GetSharedTextureData();
        const int atlasFormat = dst->GetFormat();
        // A 4x4 block takes 8 bytes in DXT1 and 16 in the other branch; every offset below depends
        // on this.
        const size_t blockBytes = atlasFormat == kTexFormatDXT1 ? 8 : 16;
        const int mips = std::min(texture.CountMipmaps(), atlas.CountMipmaps());
        int x = (int)slot.x, y = (int)slot.y, nodeW = (int)slot.width, nodeH = (int)slot.height;
        int W = dst->GetWidth(), H = dst->GetHeight();
        const uint8_t* source = src->GetData();
        uint8_t* levelBase = dst->GetData();
        for (int level = 0; level < mips; ++level)
        {
            // Pixel position to block offset: with x = 8, y = 4, W = 64 and 16-byte blocks this is
            // (1 * 16 + 2) * 16 = 288 bytes into the level.
            uint8_t* destination = levelBase + ((size_t)(y / 4) * (W / 4) + x / 4) * blockBytes;
            if (src->GetFormat() == atlasFormat)
                CopyImageBlocks(atlasFormat, source, w, h, destination, W, (h + 3) & ~3, false);
            else if (atlasFormat == kTexFormatDXT5 && src->GetFormat() == kTexFormatDXT1)
                ConvertDXT1BlocksToDXT5(source, w, h, destination, W);
            // The next level can be written only if the halved position still falls on a block
            // edge and the halved slot holds at least one block. x = 8 halves to 4 and goes on; x
            // = 4 halves to 2 and ends the copy.
            if ((x / 2) % 4 != 0 || (y / 2) % 4 != 0 || nodeW < 8 || nodeH < 8)
                break;
            // Both steps use the sizes of the level just copied, so they must come before the
            // halving.
            source += CalculateImageSize(w, h, src->GetFormat());
            levelBase += CalculateImageSize(W, H, atlasFormat);
            x /= 2; y /= 2; nodeW /= 2; nodeH /= 2;
            // Sizes stop at 4 because a smaller level still occupies one full block.
            w = std::max(w / 2, 4); h = std::max(h / 2, 4); W = std::max(W / 2, 4); H = std::max(H / 2, 4);
        }
    }

    // Blits each level into its slot, filtered when the sizes differ. The caller passes one temp
    // buffer for all textures so that it can be reused.
    void CopyUncompressed(Texture2D& atlas, Texture2D& texture, const AtlasRect& slot, int B, int C, int padding, ImageBuffer& temp)
    {
        const int mips = std::min(texture.CountMipmaps(), atlas.CountMipmaps());
        // The padding comes off the slot, leaving at least one pixel, and the image is never
        // enlarged: a slot of 66 with padding 2 and B = 64 gives 64, while a slot of 34 gives 32
        // and scales the image down.
        int cw = std::min(B, std::max(1, (int)slot.width - padding));
        int ch = std::min(C, std::max(1, (int)slot.height - padding));
        int x = (int)slot.x, y = (int)slot.y;
        for (int level = 0; level < mips; ++level)
        {
            ImageView atlasLevel;
            if (!atlas.GetImageReference(&atlasLevel, 0, level))
                break;
            ImageView target = atlasLevel.GetSubImage(x, y, cw, ch);
            ImageView source;
            if (texture.GetImageReference(&source, 0, level))
                target.BlitImage(source, source.GetWidth() == cw && source.GetHeight() == ch ? kImageBlitCopy : kImageBlitBilinear);
            else
            {
                // Without direct access to this level's pixels, the image is first extracted to
                // RGBA32 at B by C, then blitted like any other source.
                temp.SetSize(B, C, kTexFormatRGBA32);
                texture.ExtractImage(temp, kImageBlitCopy, false, 0);
                target.BlitImage(temp, B == cw && C == ch ? kImageBlitCopy : kImageBlitBilinear);
            }
            x /= 2; y /= 2; cw /= 2; ch /= 2;
            B = std::max(B / 2, 1); C = std::max(C / 2, 1);
        }
    }
}

// Computes the layout, initializes the atlas to fit and copies the pixels. Entries of textures
// must not be null; PackTextures filters them out. rectsOut is untouched if the layout fails, but
// already filled if the atlas cannot be initialized.
bool PackAtlas(Texture2D& atlas, int maximumSize, int count, Texture2D** textures, AtlasRect* rectsOut, int padding, uint32_t extraFlags)
{
    std::vector<AtlasInput> inputs((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        inputs[i].width = textures[i]->GetGLWidth();
        inputs[i].height = textures[i]->GetGLHeight();
        inputs[i].format = textures[i]->GetCurrentFormat();
        inputs[i].hasMipMaps = textures[i]->HasMipMap();
    }
    AtlasFormatSupport support;
    // Without a device, support keeps its default values.
    if (IsGfxDevice())
    {
        support.argb4444 = GetGfxDeviceCaps().supportsTextureFormat[kTexFormatARGB4444];
        support.rgba4444 = GetGfxDeviceCaps().supportsTextureFormat[kTexFormatRGBA4444];
    }
    AtlasLayout layout;
    if (!ComputeAtlasLayout(inputs, maximumSize, padding, support, layout))
        return false;
    for (int i = 0; i < count; ++i)
        rectsOut[i] = layout.rects[i];
    if (!atlas.InitTexture(layout.width, layout.height, layout.format, (layout.mipMaps ? Texture2D::kMipmapMask : 0) | extraFlags, 1, -1))
    {
        ErrorString("Unable to init atlas texture");
        return false;
    }
    // The copies below write through raw pointers into the atlas data, so it is unshared before
    // its pointer is fetched.
    atlas.UnshareTextureData();
    SharedTextureData* data = atlas.GetSharedTextureData();
    // Gaps between slots, and the levels a compressed copy stops short of, keep these zeros.
    if (data && data->HasData())
        memset(data->GetData(), 0, data->GetDataSize());
    ImageBuffer temp;
    for (int index : layout.order)
    {
        // Sizes are stored as width and height pairs: index 3 reads entries 6 and 7.
        const int w = layout.sizes[2 * index], h = layout.sizes[2 * index + 1];
        if (layout.compressed)
            CopyCompressed(atlas, *textures[index], layout.slots[index], w, h);
        else
            CopyUncompressed(atlas, *textures[index], layout.slots[index], w, h, padding, temp);
    }
    return true;
}

// Finishes a packed atlas. Mips are rebuilt while the pixels are still readable, and
// AwakeAfterLoad comes last so that it sees the final state.
void ApplyPackedAtlas(Texture2D& atlas, bool makeNoLongerReadable)
{
    if (!KeepsBlocksAfterPacking(atlas.GetCurrentFormat()))
        atlas.RebuildMipMap();
    if (makeNoLongerReadable)
        atlas.MarkNonReadable();
    atlas.AwakeAfterLoad(0);
}

// Packs each distinct texture once and maps the results back to the inputs. On failure every entry
// of rectsOut is zero. With only null inputs nothing is packed, yet apply still takes effect and
// the result is true.
bool PackTextures(Texture2D& atlas, int maximumAtlasSize, int count, Texture2D** textures, AtlasRect* rectsOut, int padding, bool apply,
                  bool makeNoLongerReadable)
{
    const int deviceMaximum = IsGfxDevice() ? GetGfxDeviceCaps().maxTextureSize : maximumAtlasSize;
    const int maximum = std::min(maximumAtlasSize, deviceMaximum);
    std::vector<Texture2D*> distinct;
    std::vector<int> which((size_t)count, -1);
    for (int i = 0; i < count; ++i)
    {
        rectsOut[i] = {0, 0, 0, 0};
        if (!textures[i])
            continue;
        auto it = std::find(distinct.begin(), distinct.end(), textures[i]);
        // For a new texture the search ends at the current size, which is the index push_back then
        // gives it. Inputs {a, null, a, b} give which = {0, -1, 0, 1} and distinct = {a, b}.
        which[i] = (int)(it - distinct.begin());
        if (it == distinct.end())
            distinct.push_back(textures[i]);
    }
    std::vector<AtlasRect> rects(distinct.size());
    if (!distinct.empty() && !PackAtlas(atlas, maximum, (int)distinct.size(), distinct.data(), rects.data(), padding, 0))
        return false;
    for (int i = 0; i < count; ++i)
        if (which[i] >= 0)
            rectsOut[i] = rects[(size_t)which[i]];
    if (apply)
        ApplyPackedAtlas(atlas, makeNoLongerReadable);
    return true;
}
