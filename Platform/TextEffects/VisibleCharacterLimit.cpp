/*
 * Holds the visible character count and turns it into a number of vertices to keep.
 */
#include "Platform/TextEffects/VisibleCharacterLimit.h"

#include <algorithm>

namespace texteffects
{
bool VisibleCharacterLimit::SetVisibleCount(int32_t count)
{
    // Clamping comes before the comparison, so -5 after 0 reports no change and asks for no
    // rebuild.
    if (count < 0 && count != kUnlimited)
        count = 0;
    if (count == m_Count)
        return false;
    m_Count = count;
    return true;
}

size_t VisibleCharacterLimit::KeptVertexCount(size_t vertexCount, int32_t perCharacter) const
{
    if (m_Count == kUnlimited || perCharacter <= 0)
        return vertexCount;
    const size_t whole = vertexCount - vertexCount % static_cast<size_t>(perCharacter);
    return std::min(whole, static_cast<size_t>(m_Count) * static_cast<size_t>(perCharacter));
}
} // namespace texteffects
