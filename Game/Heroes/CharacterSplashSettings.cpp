#include "Game/Heroes/CharacterSplashSettings.h"

#include <cmath>
#include <random>

#include "Game/Generic/ResourceUtil.h"

namespace Game
{
namespace
{
struct SharedSlot
{
    OrvanEngine::Ref<CharacterSplashSettings> settings;
    bool looked = false;
    int32_t lookups = 0;
};
SharedSlot& Slot()
{
    static auto* slot = new SharedSlot();
    return *slot;
}

// A stream of its own: a draw from the game's shared one at every kill would move every
// later draw of the fight, and a seeded run would no longer meet the same fight.
constexpr std::minstd_rand::result_type kSplashRollSeed = 20261231u;
std::minstd_rand& SplashRolls()
{
    static auto* rolls = new std::minstd_rand(kSplashRollSeed);
    return *rolls;
}
} // namespace

OrvanEngine::Ref<CharacterSplashSettings>& CharacterSplashSettings::Shared()
{
    // Looked for once: a bundle without the asset would otherwise load the path again on
    // every kill and every frame.
    SharedSlot& slot = Slot();
    if (!slot.looked)
    {
        slot.looked = true;
        ++slot.lookups;
        if (ResourceUtil::Exists(kResourcePath))
            slot.settings = ResourceUtil::LoadCopy<CharacterSplashSettings>(kResourcePath);
    }
    return slot.settings;
}

void CharacterSplashSettings::ForgetShared()
{
    SharedSlot& slot = Slot();
    slot.settings = nullptr;
    slot.looked = false;
}

void CharacterSplashSettings::ResetForGame()
{
    ForgetShared();
    SplashRolls().seed(kSplashRollSeed);
}

int32_t CharacterSplashSettings::get_Lookups() { return Slot().lookups; }

CountdownTimer& CharacterSplashSettings::get_CooldownTimer()
{
    if (!m_HasTimer)
    {
        m_Timer = CountdownTimer(CooldownSeconds());
        m_Timer.Finish();
        m_HasTimer = true;
    }
    return m_Timer;
}

bool CharacterSplashSettings::ShouldShow(int32_t kind) const
{
    if (!Entries)
        return false;
    for (int32_t i = 0; i < Entries->Count(); ++i)
        if (const OrvanEngine::Ref<CharacterSplashEntry>& entry = (*Entries)[i]; entry && entry->Kind == kind)
            return Roll <= entry->Chance;
    return false;
}

float CharacterSplashSettings::CooldownSeconds() const
{
    // A stored value the builder would refuse (not a number, below zero) keeps the splashes rare.
    return std::isfinite(Cooldown) && Cooldown >= 0.0f ? Cooldown : kDefaultCooldown;
}

void CharacterSplashSettings::Reroll()
{
    std::minstd_rand& rolls = SplashRolls();
    Roll = static_cast<float>(rolls() - std::minstd_rand::min()) / static_cast<float>(std::minstd_rand::max() - std::minstd_rand::min());
}

bool CharacterSplashSettings::Judge(int32_t kind)
{
    CountdownTimer& timer = get_CooldownTimer();
    const bool allowed = timer.get_IsFinished() && ShouldShow(kind);
    if (allowed)
        timer.Restart(CooldownSeconds());
    Reroll();
    return allowed;
}
} // namespace Game
