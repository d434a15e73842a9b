#pragma once
// Bringing a loaded player record into play at start-up: the refresh (the data
// version stamped) and the hand-over to the game model, which spawns the
// active hero into the party and raises event 0 (the game is ready). Also the
// start of a new day, renaming and the switch of the player's touch input.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Operations/CollectionOps.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Services/CoroutineService.h"

namespace Game
{
class Player;

class RefreshPlayerOperation final : public IGameOperation
{
public:
    explicit RefreshPlayerOperation(std::shared_ptr<Player> player) : m_Player(std::move(player)) {}
    OrvanEngine::Enumerator Run() override;
    // The data version stamped; every ability slot the player's level has reached
    // is unlocked (unless it is still pending), and each character gains a level-1
    // ability for every unlocked slot it lacks.
    static void Refresh(Player& player);

private:
    std::shared_ptr<Player> m_Player;
};

class SetPlayerOperation final : public IGameOperation
{
public:
    explicit SetPlayerOperation(std::shared_ptr<Player> player) : m_Player(std::move(player)) {}
    OrvanEngine::Enumerator Run() override;
    // The hero spawned for the active character (none until the routine ran, or
    // when the app bootstrap skips service calls).
    const CharacterRef& get_SpawnedHero() const { return m_Spawned; }

private:
    std::shared_ptr<Player> m_Player;
    CharacterRef m_Spawned;
};

struct DayOps
{
    // 00:00 of the day the Unix time falls in.
    static int64_t StartOfDay(int64_t unixSeconds);
};

struct InputOps
{
    // The gameplay input's enabled state reversed.
    static void Toggle();
};

void StartNewDayNow(std::shared_ptr<Player> player);
void RenameNow(std::shared_ptr<Player> player, std::string name);
using RenamePlayerOperation = ImmediateOperation<&RenameNow, std::shared_ptr<Player>, std::string>;
using StartNewDayOperation = ImmediateOperation<&StartNewDayNow, std::shared_ptr<Player>>;
using ToggleInputOperation = ImmediateOperation<&InputOps::Toggle>;
} // namespace Game
