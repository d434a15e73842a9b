#include "Game/Gameplay/Items/ModifierSet.h"

#include "Game/Base/Errors.h"
#include "Game/Config/PerkCatalog.h"

namespace Game
{
OrderedDict<int32_t, ModifierDefinition>& ModifierDefinitions::All()
{
    static auto* all = new OrderedDict<int32_t, ModifierDefinition>();
    return *all;
}
const ModifierDefinition* ModifierDefinitions::Find(int32_t id) { return All().TryGet(id); }
const ModifierDefinition& ModifierDefinitions::Require(int32_t id)
{
    const ModifierDefinition* d = Find(id);
    if (!d)
        ThrowNullReference("Modifier " + std::to_string(id) + " has no definition.");
    return *d;
}
float ModifierDefinitions::GetFloatSetting(int32_t id)
{
    if (!PerkCatalog::Definitions().ContainsKey(static_cast<PerkType>(id)))
        return 0.0f;
    return PerkCatalog::GetFloatSetting(static_cast<PerkType>(id));
}

int32_t ModifierSet::CountById(int32_t id) const
{
    int32_t n = 0;
    for (const IdValuePair& e : Entries)
        n += e.id == id ? 1 : 0;
    return n;
}
float ModifierSet::SumById(int32_t id) const
{
    float sum = 0;
    for (const IdValuePair& e : Entries)
        if (e.id == id)
            sum += e.value;
    return sum;
}
bool ModifierSet::Matches(const IdValuePair& entry, ModifierKey kind, int32_t key)
{
    const ModifierDefinition& d = ModifierDefinitions::Require(entry.id);
    switch (kind)
    {
    case ModifierKey::Stat: return d.TargetStat == key;
    case ModifierKey::Cooldown: return d.AllCooldowns || d.CooldownKind == key;
    case ModifierKey::TargetCategory: return d.TargetCategory == key;
    case ModifierKey::Flag: return d.FlagKind == key;
    case ModifierKey::KeyA: return key != 0 && d.KeyA == key;
    case ModifierKey::Ability: return d.AbilityKind == key;
    case ModifierKey::AttackCategory: return d.AttackCategory == key;
    case ModifierKey::DefenceCategory: return d.DefenceCategory == key;
    case ModifierKey::KeyE: return d.KeyE == key;
    }
    return false;
}
float ModifierSet::SumMatching(ModifierKey kind, int32_t key) const
{
    float sum = 0;
    for (const IdValuePair& e : Entries)
        if (Matches(e, kind, key))
            sum += e.value;
    return sum;
}
int32_t ModifierSet::CountMatching(ModifierKey kind, int32_t key) const
{
    int32_t n = 0;
    for (const IdValuePair& e : Entries)
        n += Matches(e, kind, key) ? 1 : 0;
    return n;
}
bool ModifierSet::AnyMatching(ModifierKey kind, int32_t key) const
{
    for (const IdValuePair& e : Entries)
        if (Matches(e, kind, key))
            return true;
    return false;
}
void ModifierSet::CollectById(int32_t id, std::vector<ModifierRecord>& list, const void* source) const
{
    for (const IdValuePair& e : Entries)
        if (e.id == id)
            list.push_back({e, source});
}
} // namespace Game
