#pragma once
// The effect service's clearing: ends every playing effect a predicate picks.
#include <cstdint>

namespace Game
{
// What a predicate sees of a playing effect.
struct PlayingEffect
{
    int32_t effectId = 0;
    // The effect belongs to a survival entry and ends with it.
    bool endsWithModeEntry = false;
};

class IEffectClearing
{
public:
    using Predicate = bool (*)(const PlayingEffect&);
    virtual ~IEffectClearing() = default;
    // The value goes with the request (0: at once).
    virtual void ClearEffects(Predicate pick, int32_t value) = 0;
};
} // namespace Game
