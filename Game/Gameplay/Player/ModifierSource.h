#pragma once
// One place the stat queries ask for the bonuses the player owns: the product
// bonuses (or a mode run's own), the runestones and the selected upgrade card.
// The selector queries of a modifier definition are grouped by key kind, the
// way a character's own modifier list answers them.
#include <cstdint>
#include <vector>

#include "Game/Gameplay/Items/ModifierSet.h"

namespace Game
{
class Character;

class ModifierSource
{
public:
    virtual ~ModifierSource() = default;
    // The character is the one the question is about; sources that do not
    // depend on it ignore it.
    virtual int32_t CountOf(int32_t id, Character* character) = 0;
    virtual void CollectInto(int32_t id, std::vector<ModifierRecord>& list, Character* character) = 0;
    virtual float SumOfId(int32_t id, Character* character) = 0;
    virtual float SumMatching(ModifierKey kind, int32_t key, Character* character) = 0;
    virtual int32_t CountMatching(ModifierKey kind, int32_t key, Character* character) = 0;
    virtual bool AnyMatching(ModifierKey kind, int32_t key, Character* character) = 0;
};
} // namespace Game
