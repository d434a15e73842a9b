#pragma once
// How often a kill splash may show: one at most every cooldown, and for each kill kind a
// chance against a roll drawn again after every kill. A configuration asset, one copy a run,
// read by the effects manager when an enemy falls.
#include <cstdint>

#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class CharacterSplashEntry : public OrvanEngine::ScriptObject
{
public:
    int32_t Kind = 0;
    // 0..1: a roll at or below it passes.
    float Chance = 0.0f;
};

class CharacterSplashSettings : public OrvanEngine::ScriptableObject
{
public:
    static constexpr const char* kResourcePath = "Config/CharacterSplashSettings";
    static constexpr float kDefaultCooldown = 10.0f;

    OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<CharacterSplashEntry>>> Entries;
    float Cooldown = kDefaultCooldown;
    float Roll = 0.0f;

    // The run's copy: looked for on first use only; none in the bundle leaves none.
    static OrvanEngine::Ref<CharacterSplashSettings>& Shared();
    // Drops the copy; the next use looks for the asset again.
    static void ForgetShared();
    // A new game's splashes as a first start's: the copy read again (its cooldown run out, its
    // roll as stored) and the rolls from the start of their stream. A restart calls it.
    static void ResetForGame();
    // How many times the asset has been looked for.
    static int32_t get_Lookups();

    // Made on first use with the cooldown and already run out, so the first splash may show.
    CountdownTimer& get_CooldownTimer();
    // The first entry of the kind decides: the current roll at or below its chance.
    // A kind without an entry never shows.
    bool ShouldShow(int32_t kind) const;
    void Reroll();
    // The cooldown as used: the stored one, or the default for a value that is not a duration.
    float CooldownSeconds() const;
    // One kill judged: allowed when the cooldown has run out and the kind passes; an allowed
    // splash restarts the cooldown. The roll is drawn again either way.
    bool Judge(int32_t kind);

private:
    bool m_HasTimer = false;
    CountdownTimer m_Timer;
};
} // namespace Game
