/*
 * Chooses the weighted table that a draw for a content kind uses. GetTable is the way in: it tests
 * the mode-run case, then kind 16, then the kinds BalanceConfig lists, and leaves the rest to the
 * kind map. Tables are handed out as shared pointers, so changing a weight in one changes it for
 * every holder. Kind 7 and the listed kinds also need the floor and inventory seams of
 * GameplaySeams.
 */
#include "Game/Config/AreaLayouts.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Events/GameplaySeams.h"

namespace Game
{
int32_t WeightedTable::TotalWeight() const
{
    int32_t total = 0;
    // Nested tables add nothing here: entries of weight 3, 0 and 2 total 5 whatever their own
    // tables hold.
    for (const Entry& e : Entries)
        total += e.Weight;
    return total;
}

bool WeightedTable::SetEntryWeight(const std::string& name, int32_t weight)
{
    // Names may repeat; the first match is changed and a later duplicate keeps its weight.
    for (Entry& e : Entries)
        if (e.Name == name)
        {
            e.Weight = weight;
            return true;
        }
    return false;
}

void AreaLayouts::Describe(JsonFields<AreaLayouts>& f)
{
    // The quoted names are the document's keys, so they must stay as they are even if a member is
    // renamed.
    f("SpecialTable1", &AreaLayouts::SpecialTable1)("SpecialTable2", &AreaLayouts::SpecialTable2)("SpecialTable3", &AreaLayouts::SpecialTable3)(
        "WeightByDefinitionValue", &AreaLayouts::WeightByDefinitionValue)("TablesByKind", &AreaLayouts::TablesByKind)(
        "IndexedTable1", &AreaLayouts::IndexedTable1)("IndexedTable2", &AreaLayouts::IndexedTable2)("IndexedTable3", &AreaLayouts::IndexedTable3)(
        "Kind16Table1", &AreaLayouts::Kind16Table1)("Kind16Table2", &AreaLayouts::Kind16Table2)("Kind16Table3", &AreaLayouts::Kind16Table3)(
        "NamedSet", &AreaLayouts::NamedSet)("RunTable", &AreaLayouts::RunTable)("ModeTable1", &AreaLayouts::ModeTable1)(
        "ModeTable2", &AreaLayouts::ModeTable2)("ModeTablesByName", &AreaLayouts::ModeTablesByName)(
        "ChallengePools", &AreaLayouts::ChallengePools);
}

int32_t AreaLayouts::GetCount(int32_t kind)
{
    if (kind == 16)
        return 3;
    if (kind == 18)
        return 1;
    return 1;
}

TableRef AreaLayouts::GetIndexedTable(int32_t index) const
{
    // Counts from 1, unlike the index of GetTable; outside 1 to 3 the caller gets null and must
    // test for it.
    switch (index)
    {
    case 1: return IndexedTable1;
    case 2: return IndexedTable2;
    case 3: return IndexedTable3;
    default: return nullptr;
    }
}

TableRef AreaLayouts::TableOfKind(int32_t kind) const
{
    const OrderedDict<ContentKind, TableRef>& tables = Deref(TablesByKind);
    // Logged before Get raises, so that the failing kind's number is on record.
    if (!tables.ContainsKey(static_cast<ContentKind>(kind)))
        LogError("The area layouts have no table for content kind " + std::to_string(kind) + ".");
    return tables.Get(static_cast<ContentKind>(kind));
}

TableRef AreaLayouts::GetTable(int32_t kind, int32_t index) const
{
    if (kind == 7 && Deref(GameplaySeams::FloorLevels()).CurrentFloorIsModeRun())
        return TableOfKind(19);
    // The index counts from 0 here, and one outside 0 to 2 falls back to the first table.
    if (kind == 16)
        return index == 1 ? Kind16Table2 : index == 2 ? Kind16Table3 : Kind16Table1;
    if (BalanceConfig::IsListedType(kind))
        return BuildInventoryTable(kind);
    return TableOfKind(kind);
}

TableRef AreaLayouts::BuildInventoryTable(int32_t kind) const
{
    IInventoryTables& inventory = Deref(GameplaySeams::Inventory());
    TableRef table = inventory.GetTypeGroup(kind);
    // The weights are written into the table the inventory handed over, not into a copy made here.
    // A definition value without a weight raises the missing-key error.
    for (WeightedTable::Entry& e : Deref(table).Entries)
        e.Weight = Deref(WeightByDefinitionValue).Get(inventory.GetDefinitionValue(e.Name));
    return table;
}

std::vector<ContentKind> AreaLayouts::KindsWithTables() const
{
    std::vector<ContentKind> kinds;
    // Without a map the list is empty, whereas TableOfKind raises.
    if (TablesByKind)
        for (const auto& [kind, table] : *TablesByKind)
            kinds.push_back(kind);
    return kinds;
}
} // namespace Game
