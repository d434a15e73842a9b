#pragma once
// The root of the running game's state: the player record, the floor being
// played and the characters on the field. A plain object the gameplay
// bootstrap makes empty at every set-up; the rest of the game fills and reads it.
#include <memory>
#include <vector>

#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/Character.h"

namespace Game
{
class GameModel final : public IGameModel
{
public:
    std::shared_ptr<Player> player;
    std::shared_ptr<FloorState> currentFloor;
    // Made by the constructor and never replaced.
    std::vector<CharacterRef> characters;

    Player* get_Player() override { return player.get(); }
    FloorState* get_CurrentFloor() override { return currentFloor.get(); }
    // The null-reference error without a current floor or floor facts.
    bool IsStandardFloor() override;
    // Takes a character off the field; one that is not on it leaves the list as it is.
    bool RemoveCharacter(const Character* character);
};
} // namespace Game
