/*
 * Asks the floor facts whether the current floor is a standard one, and removes characters by
 * object identity, so a different character with equal data stays.
 */
#include "Game/Gameplay/GameModel.h"

#include <algorithm>

#include "Game/Base/Errors.h"

namespace Game
{
bool GameModel::IsStandardFloor() { return Deref(CharacterSeams::Floors().get()).IsStandardFloor(Deref(currentFloor.get())); }

bool GameModel::RemoveCharacter(const Character* character)
{
    auto it = std::find_if(characters.begin(), characters.end(), [character](const CharacterRef& c) { return c.get() == character; });
    if (it == characters.end())
        return false;
    characters.erase(it);
    return true;
}
} // namespace Game
