#pragma once
// Texture copies, resampling, pasting, format conversion to a writable format, fills,
// averages and the packed normal-map layout, through the engine's pixel API. Main thread.
#include <cstdint>

#include "ScriptApi/Color.h"
#include "ScriptApi/Texture.h"

namespace Game
{
class TextureUtil
{
public:
    using Pixels = OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Color>>;
    using Texture = OrvanEngine::Ref<OrvanEngine::Texture2D>;

    static bool MipFlag(const Texture& texture) { return texture->get_mipmapCount() > 1; }
    static Texture Copy(const Texture& texture);
    static Texture CopyRegion(const Texture& texture, int32_t x, int32_t y, int32_t width, int32_t height);
    static Texture CopyRegion(const Texture& texture, int32_t x, int32_t y, int32_t width, int32_t height, bool mipmap);
    // None for a size of 0 or less; a plain copy at the same size.
    static Texture ResizedCopy(const Texture& texture, int32_t width, int32_t height, bool mipmap);
    static void Resize(const Texture& texture, int32_t width, int32_t height);
    // The block goes in row by row without clipping: past the right edge it runs on into the next row.
    static void Paste(const Texture& target, const Texture& source, int32_t targetX, int32_t targetY, int32_t sourceX, int32_t sourceY,
                      int32_t width, int32_t height);
    static void MakeWritable(const Texture& texture);
    static int32_t GetWritableFormat(int32_t format);
    // Bilinear; the very array given when the size stays. The last column and row lose
    // the weight of their missing neighbour.
    static Pixels ResamplePixels(const Pixels& pixels, int32_t sourceWidth, int32_t sourceHeight, int32_t width, int32_t height);
    static OrvanEngine::Color AverageColor(const Texture& texture); // alpha-weighted, alpha 1
    static OrvanEngine::Color AverageColorOver(const Texture& texture, OrvanEngine::Color background);
    static bool IsReadable(const Texture& texture);
    static bool HasTransparency(const Texture& texture);
    static Texture ToPackedNormalMap(const Texture& texture);   // (r, g, b, a) to (g, g, g, r)
    static Texture FromPackedNormalMap(const Texture& texture); // (r, g, b, a) to (a, r, 1, 0)
    static void Fill(const Texture& texture, OrvanEngine::Color color);
};
} // namespace Game
