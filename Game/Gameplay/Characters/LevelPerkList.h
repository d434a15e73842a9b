#pragma once
// An ordered list of perks, each unlocked from a level on; companions carry one
// (their level modifiers) and the queries count or sum what is unlocked at a level.
#include <cstdint>
#include <vector>

#include "Game/Gameplay/Items/ModifierSet.h"

namespace Game
{
struct LevelModifier
{
    int32_t UnlockLevel = 0;
    IdValuePair Perk;
};

class LevelPerkList
{
public:
    std::vector<LevelModifier> Entries;

    int32_t get_Count() const { return static_cast<int32_t>(Entries.size()); }
    void Add(int32_t unlockLevel, IdValuePair perk) { Entries.push_back({unlockLevel, perk}); }
    // The index error outside the list.
    const IdValuePair& GetPerk(int32_t index) const;
    bool IsUnlocked(int32_t level, int32_t index) const;
    bool IsUnlockedById(int32_t level, int32_t id) const;
    bool ContainsId(int32_t id) const;
    // Over the entries unlocked at the level, those whose definition matches the key.
    int32_t CountUnlockedWith(int32_t level, ModifierKey kind, int32_t key) const;
    float SumUnlocked(int32_t level, ModifierKey kind, int32_t key) const;
    float SumUnlockedById(int32_t level, int32_t id) const;
    void CollectUnlocked(int32_t level, int32_t id, std::vector<ModifierRecord>& list, const void* source) const;
};
} // namespace Game
