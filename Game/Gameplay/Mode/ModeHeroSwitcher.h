#pragma once
// A survival run is fought with a preset hero: entering puts a fresh copy of it
// (read from its text resource) at the end of the player's character list and
// makes it active, storing the live hero away; leaving makes the player's own
// hero active again and only then removes the preset one.
#include <cstdint>
#include <memory>

#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Operations/CharacterSpawner.h"

namespace Game
{
class IGameEvents;
class Player;

class ModeHeroSwitcher
{
public:
    static constexpr const char* kPresetHeroPath = "Config/ModeHero";
    static constexpr const char* kPresetHeroId = "hero_warden";
    static constexpr const char* kStandardHeroId = "hero_knight";
    static constexpr const char* kLogPrefix = "Mode hero: ";

    ModeHeroSwitcher(Player* player, IGameEvents* events) : m_Player(player), m_Events(events) {}
    virtual ~ModeHeroSwitcher() = default;

    void EnterModeHero();
    void RestoreHero();
    void ReloadPresetHero();
    void RemovePresetHero();
    // The resource's one character (missing: the null-reference error).
    static CharacterRef ReadPresetHero();
    void SwitchTo(int32_t index);
    void StoreActive();
    void RebuildActive();
    // Spawned and fighting (on the field or in the party), not a stored copy.
    static bool IsInScene(const Character& character);

protected:
    virtual CharacterRef Spawn(const SpawningData& data) { return CharacterSpawner::Spawn(data); }

private:
    Player* m_Player;
    IGameEvents* m_Events;
};
} // namespace Game
