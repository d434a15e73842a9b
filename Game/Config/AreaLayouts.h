#pragma once
// The area layouts, the configuration's second section: the weighted tables a
// floor's content, rewards and spawns are drawn from, by content kind.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Config/ConfigEnums.h"

namespace Game
{
// Named entries with integer weights, each with an optional nested table.
class WeightedTable
{
public:
    struct Entry
    {
        std::string Name;
        int32_t Weight = 0;
        std::shared_ptr<WeightedTable> Table;
        static void Describe(JsonFields<Entry>& f) { f("Name", &Entry::Name)("Weight", &Entry::Weight)("Table", &Entry::Table); }
    };
    std::vector<Entry> Entries;
    static void Describe(JsonFields<WeightedTable>& f) { f("Entries", &WeightedTable::Entries); }

    int32_t TotalWeight() const;
    // False when no entry has the name.
    bool SetEntryWeight(const std::string& name, int32_t weight);
};
using TableRef = std::shared_ptr<WeightedTable>;

struct AreaLayouts
{
    TableRef SpecialTable1, SpecialTable2, SpecialTable3;
    std::shared_ptr<OrderedDict<int32_t, int32_t>> WeightByDefinitionValue;
    std::shared_ptr<OrderedDict<ContentKind, TableRef>> TablesByKind;
    TableRef IndexedTable1, IndexedTable2, IndexedTable3;
    TableRef Kind16Table1, Kind16Table2, Kind16Table3;
    std::shared_ptr<OrderedDict<std::string, JsonValue>> NamedSet;
    TableRef RunTable;
    TableRef ModeTable1, ModeTable2;
    std::shared_ptr<OrderedDict<std::string, TableRef>> ModeTablesByName;
    // The challenge board's pools by slot number (1-based), entries named by challenge key.
    std::shared_ptr<OrderedDict<int32_t, TableRef>> ChallengePools;
    static void Describe(JsonFields<AreaLayouts>& f);

    // Kind 16 draws from three tables, kind 18 from one, every other kind one.
    static int32_t GetCount(int32_t kind);
    TableRef GetIndexedTable(int32_t index) const;
    // Kind 7 on a mode-run floor is the kind-19 table; kind 16 by index; a listed
    // kind is built from the inventory; a kind without a table logs and raises.
    TableRef GetTable(int32_t kind, int32_t index) const;
    TableRef BuildInventoryTable(int32_t kind) const;
    // The kinds whose tables the document holds.
    std::vector<ContentKind> KindsWithTables() const;

private:
    TableRef TableOfKind(int32_t kind) const;
};
} // namespace Game
