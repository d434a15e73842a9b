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

    // The list's answers by the selectors of the modifier definitions. Only the
    // stat, ability and flag selectors compare the key 0 like any other; for the
    // others a key of 0 asks for nothing and every entry contributes 0. The
    // cooldown selector also matches every key for a definition that applies to
    // all cooldowns. An id without a definition is the null-reference error.
    static bool KeyZeroCounts(ModifierKey selector);
    static bool Contains(const ModifierSet& list, int32_t id);
    static float ValueIfId(const IdValuePair& entry, int32_t id) { return entry.id == id ? entry.value : 0.0f; }
    static float SumBySelector(const ModifierSet& list, ModifierKey selector, int32_t key);
    static int32_t CountBySelector(const ModifierSet& list, ModifierKey selector, int32_t key);
    static bool AnyBySelector(const ModifierSet& list, ModifierKey selector, int32_t key);
};
} // namespace Game
