/*
 * Sends each draw to the source in g_Source, or to the engine generator when there is none. A
 * ScopedRandomSource installs itself on construction and puts the previous source back on
 * destruction, so nested ones must end in reverse order.
 */
#include "Game/Base/GameRandom.h"

#include <algorithm>

#include "ScriptApi/Random.h"

namespace Game
{
namespace
{
RandomSource* g_Source = nullptr;
}

int32_t GameRandom::RangeInt(int32_t min, int32_t max)
{
    return g_Source ? g_Source->RangeInt(min, max) : OrvanEngine::Random::RangeInt(min, max);
}
float GameRandom::Range(float min, float max)
{
    return g_Source ? g_Source->Range(min, max) : OrvanEngine::Random::Range(min, max);
}
void GameRandom::Seed(int32_t seed) { OrvanEngine::Random::InitState(seed); }

ScopedRandomSource::ScopedRandomSource() : m_Previous(g_Source) { g_Source = this; }
ScopedRandomSource::~ScopedRandomSource() { g_Source = m_Previous; }
int32_t ScopedRandomSource::RangeInt(int32_t min, int32_t max)
{
    ++m_Draws;
    int32_t offset = 0;
    if (!m_Ints.empty())
    {
        // A queued value is used up even when the range turns out empty.
        offset = m_Ints.front();
        m_Ints.pop_front();
    }
    if (max <= min)
        return min;
    // For min 5, max 8 and offset 9, the offset is clamped to 2 and the draw is 7.
    return min + std::clamp(offset, 0, max - min - 1);
}
float ScopedRandomSource::Range(float min, float max)
{
    ++m_Draws;
    float v = min;
    if (!m_Floats.empty())
    {
        v = m_Floats.front();
        m_Floats.pop_front();
    }
    // std::clamp needs its low bound first, so swapped ends are put in order.
    return std::clamp(v, std::min(min, max), std::max(min, max));
}
} // namespace Game
