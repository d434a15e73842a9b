#pragma once
// A modifier list written as texts "Name=value" (the name a perk's member name or
// its number). A value that is 0, missing or not a number takes the modifier's
// configured default.
#include <string>
#include <vector>

#include "Game/Gameplay/Items/ModifierSet.h"

namespace Game
{
struct ModifierListText
{
    // The argument error for a name that is no modifier; an empty text is id 0.
    static ModifierSet FromStrings(const std::vector<std::string>& items);
};
} // namespace Game
