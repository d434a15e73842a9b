#pragma once
// Resizes a readable texture in place by point or bilinear sampling, the target
// rows split into one slice per processor (at most one per row), each slice on a
// thread of its own and the last on the caller's; a resize returns once every
// slice is done. The promotion windows' pictures shrink to 35 % through it on the lowest tier.
#include <cstdint>
#include <vector>

#include "ScriptApi/Color.h"
#include "ScriptApi/Texture.h"

namespace Game
{
class TextureRescaler
{
public:
    struct RowSlice
    {
        int32_t start = 0;
        int32_t end = 0;   // exclusive
        bool operator==(const RowSlice&) const = default;
    };

    // The slices of rows for that many processors: rows / slices each, the last with the remainder.
    static std::vector<RowSlice> Slices(int32_t rows, int32_t processors);
    // The source (width x height, row by row) into the target (newWidth x newHeight). A size not
    // above 0 is refused with the argument error; a source one pixel wide or high reads its
    // one column or row for the missing neighbour.
    static void Scale(const OrvanEngine::Color* source, int32_t width, int32_t height, OrvanEngine::Color* target, int32_t newWidth,
                      int32_t newHeight, bool bilinear, int32_t processors);
    static std::vector<OrvanEngine::Color> Scale(const std::vector<OrvanEngine::Color>& source, int32_t width, int32_t height, int32_t newWidth,
                                                 int32_t newHeight, bool bilinear, int32_t processors);
    // The texture's level 0 resized and uploaded.
    static void Point(const OrvanEngine::Ref<OrvanEngine::Texture2D>& texture, int32_t newWidth, int32_t newHeight);
    static void Bilinear(const OrvanEngine::Ref<OrvanEngine::Texture2D>& texture, int32_t newWidth, int32_t newHeight);

    static OrvanEngine::Color LerpColorUnclamped(const OrvanEngine::Color& a, const OrvanEngine::Color& b, float t)
    {
        return OrvanEngine::Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
    }

private:
    static void ThreadedScale(const OrvanEngine::Ref<OrvanEngine::Texture2D>& texture, int32_t newWidth, int32_t newHeight, bool bilinear);
};
} // namespace Game
