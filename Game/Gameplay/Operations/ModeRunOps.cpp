/*
 * Reads two text tables of starting items into one process-wide pair of maps, and builds new mode
 * runs from them. LoadText fills both maps together, and Find, KindsOf, Check and AddRun all read
 * that shared state, so loading has to come before the first run is added. A run added while the
 * tables are empty is still made, only without starting items and without an error. Check returns
 * its findings as text and changes nothing.
 */
#include "Game/Gameplay/Operations/ModeRunOps.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Config/TextTable.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Operations/ChallengeBoardOps.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Generic/TableCells.h"
#include "Game/Generic/TextValueParser.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
struct StartingItemTables
{
    OrderedDict<int32_t, StartingItems::Entry> items;
    OrderedDict<std::string, std::vector<int32_t>> runs;
};
StartingItemTables& StartTables()
{
    // Allocated once and never deleted, so the tables outlive the destructors of other statics.
    // Find and KindsOf hand out pointers into them; don't keep one across LoadText or Clear, which
    // replace the contents.
    static auto* tables = new StartingItemTables();
    return *tables;
}

std::string LoadStartText(const char* path)
{
    OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(path);
    if (!asset)
    {
        // A missing table counts as empty text, so Initialize still goes on to load and replaces
        // both maps.
        LogError(std::string("The starting-item table is missing: ") + path);
        return std::string();
    }
    return ToUTF8(asset->get_text());
}
} // namespace

const StartingItems::Entry* StartingItems::Find(int32_t kind) { return StartTables().items.TryGet(kind); }
const std::vector<int32_t>* StartingItems::KindsOf(const std::string& nameKey) { return StartTables().runs.TryGet(nameKey); }
void StartingItems::Clear() { StartTables() = StartingItemTables(); }

void StartingItems::LoadText(std::string_view items, std::string_view runs, const std::string& source)
{
    // Both tables are read into this local first. A bad cell in either one throws before the
    // assignment at the end, which leaves the tables in use as they were.
    StartingItemTables read;
    const TextTable::Grid itemGrid = TextTable::Parse(items);
    const TableCells itemCells(itemGrid, source + " (items)");
    for (int32_t line = 0; line < itemCells.Lines(); ++line)
    {
        // A line without a first cell is skipped before its other cells are read, so they can't
        // raise an error.
        if (!itemCells.At(0, line))
            continue;
        const int32_t kind = itemCells.Read(0, line, [](NullableTextView c) { return TextValueParser::ParseInt(c); });
        Entry e;
        e.ItemKey = itemCells.Text(1, line);
        e.SlotKind = itemCells.Read(2, line, [](NullableTextView c) {
            EquipmentSlotKind slot{};
            if (!c || !TryParseEnumName<EquipmentSlotKind>(std::string(*c), slot))
                ThrowArgument("No equipment slot kind is named " + (c ? std::string(*c) : std::string()) + ".");
            return slot;
        });
        e.Count = itemCells.Read(3, line, [](NullableTextView c) { return TextValueParser::ParseInt(c); });
        // A kind listed twice keeps the entry of its later line.
        read.items.Set(kind, std::move(e));
    }
    const TextTable::Grid runGrid = TextTable::Parse(runs);
    const TableCells runCells(runGrid, source + " (runs)");
    for (int32_t line = 0; line < runCells.Lines(); ++line)
    {
        if (!runCells.At(0, line))
            continue;
        std::vector<int32_t> kinds;
        // Empty pieces are dropped, so "30; 32;" gives the kinds 30 and 32. The reader passed to
        // Read ignores the whole cell and parses just the current piece.
        for (const std::string& piece : Split(runCells.Text(1, line), ';'))
            if (!Trim(piece).empty())
                kinds.push_back(runCells.Read(1, line, [&piece](NullableTextView) { return ParseInt32(Trim(piece)); }));
        read.runs.Set(runCells.Text(0, line), std::move(kinds));
    }
    StartTables() = std::move(read);
}

void StartingItems::Initialize()
{
    const std::string items = LoadStartText(kItemsPath);
    const std::string runs = LoadStartText(kRunsPath);
    LoadText(items, runs, "Config/StartingItems");
}

std::vector<std::string> StartingItems::Check(const Inventory& inventory)
{
    std::vector<std::string> problems;
    // Walks the fixed range instead of the table, because a kind that is absent could not be found
    // by walking the entries.
    for (int32_t kind = kFirstKind; kind <= kLastKind; ++kind)
    {
        const Entry* e = Find(kind);
        if (!e)
            problems.push_back("Starting items: kind " + std::to_string(kind) + " has no entry");
        else if (!inventory.Contains(e->ItemKey) || e->Count < 1)
            problems.push_back("Starting items: kind " + std::to_string(kind) + " names " + e->ItemKey + " x" + std::to_string(e->Count) +
                               ", which the inventory cannot give");
    }
    for (const auto& [name, kinds] : StartTables().runs)
        for (int32_t kind : kinds)
            if (!Find(kind))
                problems.push_back("Starting items: the run " + name + " starts with kind " + std::to_string(kind) + ", which has no entry");
    return problems;
}

std::shared_ptr<ModeRunRecord> ModeOps::AddRun(Player* player, const ContentInfo& definition)
{
    Player& p = Deref(player);
    ModeState& mode = p.modeState;
    const std::string& id = definition.get_Data();
    // Refused before anything is changed: the stored run, the kept tier and the challenge board
    // stay as they are, and the caller gets null.
    if (mode.runs.ContainsKey(id))
    {
        LogError("Mode runs: the mode state holds the run " + id + " already");
        return nullptr;
    }
    auto run = std::make_shared<ModeRunRecord>();
    run->id = id;
    run->Initialize(player);
    if (const std::vector<int32_t>* kinds = StartingItems::KindsOf(definition.get_NameKey()))
        for (int32_t kind : *kinds)
        {
            // A kind outside 30 to 35 is skipped even if the table has a line for it; 36, for
            // example, never reaches Find.
            const StartingItems::Entry* entry = kind >= StartingItems::kFirstKind && kind <= StartingItems::kLastKind ? StartingItems::Find(kind) : nullptr;
            if (!entry)
                continue;
            // There is no break, so each slot of the matching kind gets a stack of its own. If two
            // listed kinds share a slot kind, the later one replaces the earlier one's stack.
            for (const EquipmentSlotRef& slot : run->equipment)
                if (slot && slot->Slot == entry->SlotKind)
                {
                    // The entry's count is passed less one: a count of 1 becomes 0, a count of 3
                    // becomes 2.
                    auto stack = std::make_shared<ItemStack>(entry->ItemKey, 1, entry->Count - 1, p.GetFloorNumber(true), player);
                    // Neither new nor unexamined: the run hands it out itself.
                    stack->Equipped = true;
                    stack->Flag2 = true;
                    slot->Stack = std::move(stack);
                }
        }
    mode.tierAtRunStart = mode.tier;
    // Stored only once its slots are filled, so an error thrown above leaves no half-made run in
    // the map. The map and the caller share the same record.
    mode.runs.Set(id, run);
    mode.rankingPlace = -1;
    p.modeChangeTime = App::ServiceRegistry::Clock().GetUnixTime();
    // Runs last, when the new run, its starting tier and the change time are already in the player
    // record.
    ChallengeBoardOps::Refresh(player, true);
    return run;
}

// The result is dropped here, so a refused duplicate shows only in the log.
void AddModeRunNow(std::shared_ptr<Player> player, ContentInfo definition) { ModeOps::AddRun(player.get(), definition); }
} // namespace Game
