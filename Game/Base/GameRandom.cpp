#include "Game/Base/GameRandom.h"

#include <algorithm>

#include "ScriptApi/Random.h"

namespace Game
{
namespace
{
RandomSource* g_Source = nullptr;
constexpr uint32_t kUiSeed = 0x2545F491u;
uint32_t g_UiState = kUiSeed;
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

float UiRandom::Range(float min, float max)
{
    uint32_t x = g_UiState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    g_UiState = x;
    const float u = static_cast<float>(x >> 8) / static_cast<float>((1u << 24) - 1u);
    return min + (max - min) * u;
}
void UiRandom::Seed(uint32_t seed) { g_UiState = seed != 0 ? seed : kUiSeed; }

ScopedRandomSource::ScopedRandomSource() : m_Previous(g_Source) { g_Source = this; }
ScopedRandomSource::~ScopedRandomSource() { g_Source = m_Previous; }
int32_t ScopedRandomSource::RangeInt(int32_t min, int32_t max)
{
    ++m_Draws;
    int32_t offset = 0;
    if (!m_Ints.empty())
    {
        offset = m_Ints.front();
        m_Ints.pop_front();
    }
    if (max <= min)
        return min;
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
    return std::clamp(v, std::min(min, max), std::max(min, max));
}
} // namespace Game
