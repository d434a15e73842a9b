#pragma once
// The companion service (the floor service of the gameplay registry): the
// companion of the player's selected card fights beside the hero. A new
// selection or a hero coming back rebuilds it: a companion of another card
// leaves the field and the selected one is brought unless it already stands
// there. A perk may bring one more at a point of the field.
#include <cstdint>

#include "Game/Gameplay/Services/GameplayServices.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Character;
class CharacterPrototype;
class Player;

class CompanionService final : public FloorService
{
public:
    void OnCompanionChanged(Player* player) override;
    // One more companion of the selected card for the hero's player, at the
    // free spot nearest the point; nothing without a selection or a field.
    void SpawnAt(Character& hero, const OrvanEngine::Vector3& point);

    // The living companion of the prototype the player's card brought onto the
    // current floor; none without a floor or such a companion.
    static Character* FindBrought(const Player& player, const CharacterPrototype& prototype);
    // The registry's service when it is this one.
    static CompanionService* Current();
};

void RegisterCompanionServiceClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
