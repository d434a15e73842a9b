/*
 * Answers what an ordered perk list grants at a given level, by index, by id or by modifier key.
 * The queries that take a level share one inclusive test, so a perk with unlock level 3 counts
 * from level 3 on.
 */
#include "Game/Gameplay/Characters/LevelPerkList.h"

#include "Game/Base/Errors.h"

namespace Game
{
const IdValuePair& LevelPerkList::GetPerk(int32_t index) const { return ElementAt(Entries, index).Perk; }
bool LevelPerkList::IsUnlocked(int32_t level, int32_t index) const { return ElementAt(Entries, index).UnlockLevel <= level; }
// An id may occur more than once; one unlocked entry is enough.
bool LevelPerkList::IsUnlockedById(int32_t level, int32_t id) const
{
    for (const LevelModifier& e : Entries)
        if (e.Perk.id == id && e.UnlockLevel <= level)
            return true;
    return false;
}
// Ignores levels: a perk that is still locked is found too.
bool LevelPerkList::ContainsId(int32_t id) const
{
    for (const LevelModifier& e : Entries)
        if (e.Perk.id == id)
            return true;
    return false;
}
int32_t LevelPerkList::CountUnlockedWith(int32_t level, ModifierKey kind, int32_t key) const
{
    int32_t n = 0;
    for (const LevelModifier& e : Entries)
        if (e.UnlockLevel <= level && ModifierSet::Matches(e.Perk, kind, key))
            ++n;
    return n;
}
float LevelPerkList::SumUnlocked(int32_t level, ModifierKey kind, int32_t key) const
{
    float sum = 0;
    for (const LevelModifier& e : Entries)
        if (e.UnlockLevel <= level && ModifierSet::Matches(e.Perk, kind, key))
            sum += e.Perk.value;
    return sum;
}
// Repeated ids add up: 0.1 from level 2 and 0.2 from level 4 give 0.1 at level 3 and 0.3 at level
// 4.
float LevelPerkList::SumUnlockedById(int32_t level, int32_t id) const
{
    float sum = 0;
    for (const LevelModifier& e : Entries)
        if (e.UnlockLevel <= level && e.Perk.id == id)
            sum += e.Perk.value;
    return sum;
}
// Appends without clearing the list. Each record points at the perk inside Entries, so the entries
// must not be changed while the records are in use.
void LevelPerkList::CollectUnlocked(int32_t level, int32_t id, std::vector<ModifierRecord>& list, const void* source) const
{
    for (const LevelModifier& e : Entries)
        if (e.UnlockLevel <= level && e.Perk.id == id)
            list.push_back({e.Perk, source, nullptr, &e.Perk});
}
} // namespace Game
