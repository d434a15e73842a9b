/*
 * Holds the modifier definitions and answers counts, sums and searches over a set's entries. The
 * definitions live in an ordered dictionary, with an array of pointers into it that the header's
 * inline Find reads directly. Every change to the dictionary therefore has to refresh the pointers
 * and publish the array again before the next lookup.
 */
#include "Game/Gameplay/Items/ModifierSet.h"

#include "Game/Base/Errors.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Gameplay/Items/ModifierClassFlags.h"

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
        // The length is kept and every slot nulled first, so an id that is gone reads as undefined
        // and not through a stale pointer.
        dense.assign(dense.size(), nullptr);
        for (const auto& [id, d] : byId)
            Point(id, &d);
    }
    void Point(int32_t id, const ModifierDefinition* d)
    {
        if (id < 0 || id >= 4096)
            return;
        // The array grows just far enough: id 19 in an empty one makes 20 slots, with 0 to 18
        // null.
        if (static_cast<size_t>(id) >= dense.size())
            dense.resize(static_cast<size_t>(id) + 1, nullptr);
        dense[static_cast<size_t>(id)] = d;
    }
    const ModifierDefinition* First() const { return byId.empty() ? nullptr : &byId.begin()->second; }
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
    DefinitionTable& t = Definitions();
    // The first entry's address, taken before the insertion, shows afterwards whether the entries
    // moved. An empty table has none and takes the full reindex.
    const ModifierDefinition* first = t.First();
    t.byId.Set(id, definition);
    // Only a move of the entries invalidates the other pointers: a table of
    // many lines is not reindexed once per line.
    if (first && first == t.First())
        t.Point(id, t.byId.TryGet(id));
    else
        t.Reindex();
    // Point may have reallocated or lengthened the array, so the address and count that Find uses
    // must be replaced each time.
    PublishDense(t.dense.data(), t.dense.size());
}
void ModifierDefinitions::Clear()
{
    DefinitionTable& t = Definitions();
    t.byId.Clear();
    t.Reindex();
    PublishDense(t.dense.data(), t.dense.size());
    ModifierClassFlags::Clear();
}
// Find comes here for ids past the array's end and for negative ones, which its unsigned cast
// makes large. An id from 0 to 4095 has no definition then, as Set would have grown the array:
// with 20 slots, id 300 gives null at once, while 5000 and -1 are looked up.
const ModifierDefinition* ModifierDefinitions::FindOutsideDense(int32_t id)
{
    if (id >= 0 && id < 4096)
        return nullptr;
    return Definitions().byId.TryGet(id);
}
void ModifierDefinitions::MissingDefinition(int32_t id) { ThrowNullReference("Modifier " + std::to_string(id) + " has no definition."); }
// An entry answers only for its own id; for another it gives 0 without needing a definition.
float IdValuePair::GetParameter1(int32_t askedId) const { return askedId == id ? ModifierDefinitions::Require(id).Duration : 0.0f; }

float IdValuePair::GetParameter2(int32_t askedId) const { return askedId == id ? ModifierDefinitions::Require(id).GrowthPeriod : 0.0f; }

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
// Stops at the first match, so later entries are not checked for a definition, unlike in the sum
// and the count.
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
            list.push_back({e, source, &e, &e});
}
} // namespace Game
