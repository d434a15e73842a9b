#include "Game/Gameplay/Items/ModifierSet.h"

#include "Game/Base/Errors.h"
#include "Game/Config/PerkCatalog.h"

namespace Game
{
namespace
{
struct DefinitionTable
{
    OrderedDict<int32_t, ModifierDefinition> byId;
    // Ids 0 to 4095 point into byId's entries; others are looked up.
    std::vector<const ModifierDefinition*> dense;
    void Reindex()
    {
        dense.assign(dense.size(), nullptr);
        for (const auto& [id, d] : byId)
            if (id >= 0 && id < 4096)
            {
                if (static_cast<size_t>(id) >= dense.size())
                    dense.resize(static_cast<size_t>(id) + 1, nullptr);
                dense[static_cast<size_t>(id)] = &d;
            }
    }
};
DefinitionTable& Definitions()
{
    static auto* t = new DefinitionTable();
    return *t;
}
} // namespace

const OrderedDict<int32_t, ModifierDefinition>& ModifierDefinitions::All() { return Definitions().byId; }
void ModifierDefinitions::Set(int32_t id, const ModifierDefinition& definition)
{
    Definitions().byId.Set(id, definition);
    Definitions().Reindex();
}
void ModifierDefinitions::Clear()
{
    Definitions().byId.Clear();
    Definitions().Reindex();
}
const ModifierDefinition* ModifierDefinitions::Find(int32_t id)
{
    const DefinitionTable& t = Definitions();
    if (id >= 0 && id < 4096)
        return static_cast<size_t>(id) < t.dense.size() ? t.dense[static_cast<size_t>(id)] : nullptr;
    return t.byId.TryGet(id);
}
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
            list.push_back({e, source, &e});
}
} // namespace Game
