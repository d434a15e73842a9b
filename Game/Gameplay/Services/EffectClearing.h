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
class Character;

// The effect service's ending of effects by owner, asked before a debug jump.
class IEffectEnding
{
public:
    virtual ~IEffectEnding() = default;
    // Every effect of the owner (none: of every owner) ends, at once or by its own end.
    virtual void EndEffects(Character* owner, bool atOnce) = 0;
};
} // namespace Game
