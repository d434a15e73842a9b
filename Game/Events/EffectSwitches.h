#pragma once
// What the floor's end and clearing, and the hero selection, ask of the effect
// service beside its effect operation. A service without effects to switch
// implements none of it: for it the switch is done at once.
#include <cstdint>
#include <memory>

#include "Game/Events/GameplaySeams.h"

namespace Game
{
class IEffectSwitches
{
public:
    virtual ~IEffectSwitches() = default;
    // The floor's effects switched for a floor's end (false, false) and its clearing (true, true).
    virtual void SwitchEffects(bool first, bool second) = 0;
    virtual bool IsSwitchDone() = 0;
    // Ends an effect started for a selected hero card (its companion link).
    virtual void EndEffect(const std::shared_ptr<void>& handle, int32_t a, int32_t b, int32_t c, int32_t d) = 0;

    static IEffectSwitches* Of(IEffectService& service) { return dynamic_cast<IEffectSwitches*>(&service); }
};
} // namespace Game
