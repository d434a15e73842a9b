#pragma once
// Bringing a loaded player record into play at start-up: the refresh (the data
// version stamped) and the hand-over to the game model, which spawns the
// active hero into the party and raises event 0 (the game is ready).
#include <memory>

#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Services/CoroutineService.h"

namespace Game
{
class Player;

class RefreshPlayerOperation final : public IGameOperation
{
public:
    explicit RefreshPlayerOperation(std::shared_ptr<Player> player) : m_Player(std::move(player)) {}
    OrvanEngine::Enumerator Run() override;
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
} // namespace Game
