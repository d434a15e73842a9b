#pragma once
// Shortcuts into the running scene: the player's characters placed on the
// current floor, and forwards to the scene's level selector and camera rig.
// The scene components are found by what they implement, at each use: a call
// into the game (a spawn raises events) may have destroyed the one found before.
#include <cstdint>
#include <memory>

#include "Game/Gameplay/Characters/Character.h"

namespace Game
{
class FloorState;

// The scene's level-selection component.
class ILevelSelector
{
public:
    virtual ~ILevelSelector() = default;
    virtual bool SelectAuto() = 0;
    // Index -1 keeps the current index.
    virtual bool Select(const std::shared_ptr<void>& record, int32_t index) = 0;
};

// The scene's camera rig.
class ICameraRig
{
public:
    virtual ~ICameraRig() = default;
    virtual bool IsBusy() const = 0;
    virtual void Follow(Character* character) = 0;
};

// The scene's gameplay controller: it takes every newly placed player character.
class IGameplayController
{
public:
    virtual ~IGameplayController() = default;
    virtual void RegisterCharacter(Character* character) = 0;
};

// The in-game HUD.
class IHudController
{
public:
    virtual ~IHudController() = default;
    virtual void Refresh(FloorState* floor) = 0;
};

struct GameplayShortcuts
{
    // The active character when it is already in the scene; else every character
    // of the player's list spawned in its place, put on the current floor and
    // handed to the scene's components; returns the last one (none: no model,
    // no player or an empty list). Without a current floor a spawned character
    // ends in the null-reference error.
    static CharacterRef SpawnPlayerCharacters();
    static bool SelectAuto();
    static bool Select(const std::shared_ptr<void>& record, int32_t index);
    static void FollowCharacter(Character* character);
};
} // namespace Game
