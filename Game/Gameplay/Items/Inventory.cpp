/*
 * Turns the item tables into a keyed catalogue and answers lookups, group counts and random picks
 * from it. Initialize clears the old state, passes each table through LoadText and sorts once at
 * the end. A loaded item goes into the keyed registry, the id list that keeps load order and the
 * item list that gets sorted; if its kind has a group, it also joins that group and widens the
 * kind's level range. Definitions, group kinds and hooks come from one process-wide state behind
 * ItemTables, so overrides of them belong before loading. The random picks share one scratch
 * buffer and must not run at the same time.
 */
#include "Game/Gameplay/Items/Inventory.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Config/TextTable.h"
#include "Game/Generic/CollectionUtil.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Generic/TableCells.h"
#include "Game/Generic/TextValueParser.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
// Kept as one value so that ItemTables::Reset can restore every table and hook with a single
// assignment.
struct ItemTableState
{
    OrderedDict<int32_t, ItemDefinition> definitions;
    int32_t special = 0;
    std::vector<int32_t> groupKinds;
    std::vector<int32_t> scoreTable;
    std::string defaultTag;
    std::vector<int32_t> kindLists[3];
    std::function<float(int32_t)> floatSetting;
    std::function<double(int32_t)> upgradeCost;
    std::function<bool(int32_t, int32_t)> modifierAllowed;
};
ItemTableState DefaultItemTables()
{
    ItemTableState s;
    // Definition 0 is the placeholder's; 9 the special record.
    s.definitions.Set(0, {1, 1});
    s.definitions.Set(1, {1, 10});
    s.definitions.Set(2, {3, 10});
    s.definitions.Set(3, {5, 20});
    s.definitions.Set(9, {1, 1});
    s.special = 9;
    s.groupKinds = {1, 2, 3, 29};
    // Indexed by item level, 0 to 20: level 6 gives 2, level 7 gives 3, level 20 gives 5.
    s.scoreTable = {0, 0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5};
    s.defaultTag = "default";
    // Kind 29 has a group but stands in none of the three lists, so by default CountGroupEntries
    // leaves it out.
    s.kindLists[0] = {1};
    s.kindLists[1] = {2};
    s.kindLists[2] = {3};
    s.floatSetting = [](int32_t id) { return ModifierDefinitions::GetFloatSetting(id); };
    // Each level costs one more copy than the one before.
    s.upgradeCost = [](int32_t level) { return static_cast<double>(level); };
    // The default ignores the item type and allows a modifier on every type as long as it is
    // defined.
    s.modifierAllowed = [](int32_t, int32_t id) { return ModifierDefinitions::Find(id) != nullptr; };
    return s;
}
ItemTableState& Tables()
{
    // Built on first use and never destroyed, so the references handed out by ItemTables stay
    // usable during static teardown.
    static auto* s = new ItemTableState(DefaultItemTables());
    return *s;
}
} // namespace

OrderedDict<int32_t, ItemDefinition>& ItemTables::Definitions() { return Tables().definitions; }
int32_t& ItemTables::SpecialDefinitionId() { return Tables().special; }
std::vector<int32_t>& ItemTables::GroupKinds() { return Tables().groupKinds; }
std::vector<int32_t>& ItemTables::ScoreTable() { return Tables().scoreTable; }
std::string& ItemTables::DefaultTag() { return Tables().defaultTag; }
// An index out of range is clamped, not refused: -1 reads list 0 and 7 reads list 2.
std::vector<int32_t>& ItemTables::KindList(int32_t which) { return Tables().kindLists[std::clamp(which, 0, 2)]; }
std::function<float(int32_t)>& ItemTables::FloatSetting() { return Tables().floatSetting; }
std::function<double(int32_t)>& ItemTables::UpgradeCost() { return Tables().upgradeCost; }
std::function<bool(int32_t, int32_t)>& ItemTables::ModifierAllowed() { return Tables().modifierAllowed; }
// Assigns into the existing object, so references to the tables themselves stay valid, while
// references to their old elements do not.
void ItemTables::Reset() { Tables() = DefaultItemTables(); }

const ItemDefinition& Item::get_Definition() const { return ItemTables::Definitions().Get(DefinitionId); }

int32_t Item::CompareTo(const Item& other) const
{
    // Different definition ids settle the order without touching the registry, so only equal ones
    // need an inventory to be registered.
    if (DefinitionId != other.DefinitionId)
        return DefinitionId < other.DefinitionId ? -1 : 1;
    const Inventory& inventory = Deref(ServiceRegistry::get_Inventory());
    // An id the inventory does not know gets -1 and sorts before every known one; two unknown ids
    // compare equal. Each lookup walks the id list, which makes this costly as a sort predicate
    // over many items.
    const int32_t a = inventory.IndexOfId(Id), b = inventory.IndexOfId(other.Id);
    return a < b ? -1 : a > b ? 1 : 0;
}

OrvanEngine::Ref<OrvanEngine::Object> Inventory::LoadItemResource(const Item& item, int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= item.ResourceNames->size())
        return nullptr;
    return ResourceUtil::LoadCopy<OrvanEngine::Object>(std::string(kResourceFolder) + (*item.ResourceNames)[static_cast<size_t>(index)]);
}

void Inventory::DestroyResource(const OrvanEngine::Ref<OrvanEngine::Object>& object) { OrvanEngine::Object::Destroy(object); }

// The holder starts empty. It has to be filled before PickRandomFor reaches an item whose kind is
// neither None nor Limited.
std::shared_ptr<IItemPlayerFacts>& ItemSeams::Players()
{
    static auto* p = new std::shared_ptr<IItemPlayerFacts>();
    return *p;
}

std::string Item::VisualKey(int32_t part) const
{
    // ParseVisualKeys refuses a repeated part, so for parsed keys the first match is the only one.
    for (const auto& [p, key] : VisualKeys)
        if (p == part)
            return key;
    return std::string();
}

std::string Item::MaterialName(int32_t index) const
{
    return ResourceNames && index >= 0 && static_cast<size_t>(index) < ResourceNames->size() ? (*ResourceNames)[static_cast<size_t>(index)] : std::string();
}

std::vector<std::pair<int32_t, std::string>> Item::ParseVisualKeys(const NullableTextView& text)
{
    std::vector<std::pair<int32_t, std::string>> keys;
    for (const std::string& entry : TextValueParser::ParseList(text))
    {
        // Splits at the first '=' only, so "3=a=b" is part 3 with the key "a=b".
        const size_t eq = entry.find('=');
        const std::string key = eq == std::string::npos ? std::string() : entry.substr(eq + 1);
        // An entry without '=' gets part 0, which the range check below refuses, so it ends in the
        // same error as "6=x" or "3=".
        const int32_t part = eq == std::string::npos ? 0 : TextValueParser::ParseInt(std::string_view(entry).substr(0, eq));
        if (part < 1 || part > kVisualParts || key.empty())
            ThrowFormat("a visual key is PART=KEY with a part from 1 to " + std::to_string(kVisualParts) + ", not '" + entry + "'");
        for (const auto& [p, k] : keys)
            if (p == part)
                ThrowFormat("part " + std::to_string(part) + " has two visual keys");
        keys.emplace_back(part, key);
    }
    return keys;
}

void Inventory::Reset()
{
    Items().Clear();
    m_Items.clear();
    m_Items.reserve(128);
    m_PickBuffer.clear();
    m_PickBuffer.reserve(128);
    m_ItemIds.clear();
    m_LevelRanges.Clear();
    m_Groups.Clear();
    // Groups are created here from the kinds listed at this moment; a later change to GroupKinds
    // has no effect until the next reset. LoadText adds entries to these groups but never creates
    // one.
    for (int32_t kind : ItemTables::GroupKinds())
        m_Groups.Add(static_cast<ItemGroupKind>(kind), ItemGroup{});
    m_Reset = true;
}

void Inventory::Initialize()
{
    // Done explicitly because LoadText resets only an inventory that was never reset; without it a
    // second Initialize would append to the first one's items.
    Reset();
    for (const char* path : kTablePaths)
    {
        OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::Load<OrvanEngine::TextAsset>(path, false);
        LoadText(ToUTF8(Deref(asset).get_text()), path);
    }
    // Sorted once, after all tables are in. LoadText alone leaves the list in load order.
    SortItems();
}

void Inventory::LoadText(std::string_view text, const std::string& source)
{
    // Only the first load on a fresh inventory clears and creates the groups; later calls add to
    // what is already there.
    if (!m_Reset)
        Reset();
    const TextTable::Grid grid = TextTable::Parse(text);
    const TableCells cells(grid, source);
    for (int32_t line = 0; line < cells.Lines(); ++line)
    {
        // A line with a null id cell is skipped before its other cells are parsed, so they cannot
        // raise an error.
        if (!cells.At(0, line))
            continue;
        auto item = std::make_shared<Item>();
        item->Id = cells.Text(0, line);
        item->Name = LocalizedText::Get(cells.Text(1, line));
        item->Type = cells.Read(2, line, [](NullableTextView c) { return TextValueParser::ParseEnum<ItemType>(c); });
        *item->Attributes = cells.Read(3, line, [](NullableTextView c) { return TextValueParser::ParseEnumMap<ItemAttribute>(c); });
        item->SpriteName = cells.Text(4, line);
        *item->ResourceNames = TextValueParser::ParseList(cells.At(5, line));
        item->DefinitionId = cells.Read(6, line, [](NullableTextView c) { return TextValueParser::ParseInt(c); });
        const std::vector<PerkType> ids = cells.Read(7, line, [](NullableTextView c) { return TextValueParser::ParseEnumList<PerkType>(c); });
        // The value is fixed at load time: replacing the FloatSetting hook afterwards does not
        // change items already loaded.
        for (PerkType id : ids)
            item->Modifiers.Add(static_cast<int32_t>(id), ItemTables::FloatSetting()(static_cast<int32_t>(id)));
        item->GroupKind = cells.Read(8, line, [](NullableTextView c) { return TextValueParser::ParseEnum<ItemGroupKind>(c); });
        item->Description = LocalizedText::Get(cells.Text(9, line));
        item->VisualKeys = cells.Read(10, line, [](NullableTextView c) { return Item::ParseVisualKeys(c); });

        Set(item->Id, item);
        // This list must stay in load order, since IndexOfId and through it CompareTo rely on the
        // position. Only m_Items is sorted.
        m_ItemIds.push_back(item->Id);
        m_Items.push_back(item);

        // The item is already in the catalogue at this point; leaving early only keeps it out of
        // the groups and level ranges.
        if (item->GroupKind == ItemGroupKind::None)
            continue;
        ItemGroup* group = m_Groups.TryGet(item->GroupKind);
        if (!group)
        {
            if (item->GroupKind != ItemGroupKind::Materials)
                LogWarning("An item's group kind has no group: " + EnumText(item->GroupKind));
            continue;
        }
        group->Entries.push_back({item->Id, 0});
        // The definition lookup runs through the cell reader so that an unknown definition id is
        // reported against its cell, as a parse failure is.
        const ItemDefinition& d = cells.Read(6, line, [&](NullableTextView) -> const ItemDefinition& { return item->get_Definition(); });
        if (IntRange* range = m_LevelRanges.TryGet(item->GroupKind))
        {
            // The range grows to cover every definition seen for the kind: records 3 to 10 and 5
            // to 20 together give 3 to 20.
            range->Min = std::min(range->Min, d.MinLevel);
            range->Max = std::max(range->Max, d.MaxLevel);
        }
        else
            m_LevelRanges.Add(item->GroupKind, IntRange(d.MinLevel, d.MaxLevel));
    }
}

void Inventory::SortItems()
{
    // Stable: equal definition ids keep their load order, which is what the
    // position in the id list compares.
    std::stable_sort(m_Items.begin(), m_Items.end(), [](const ItemRef& a, const ItemRef& b) { return a->DefinitionId < b->DefinitionId; });
}

ItemRef Inventory::GetItem(const std::string& id) const
{
    // An unknown id gives null, not an error. A found pointer shares the catalogue's own item, so
    // a change made through it is seen by every holder.
    const ItemRef* item = Items().TryGet(id);
    return item ? *item : nullptr;
}

// Static, so it asks the registered inventory, which need not be the one the caller has at hand.
bool Inventory::ContainsItem(const std::string& id) { return Deref(ServiceRegistry::get_Inventory()).Contains(id); }

int32_t Inventory::IndexOfId(const std::string& id) const
{
    auto it = std::find(m_ItemIds.begin(), m_ItemIds.end(), id);
    return it == m_ItemIds.end() ? -1 : static_cast<int32_t>(it - m_ItemIds.begin());
}

int32_t Inventory::CountGroupEntriesIn(int32_t list) const
{
    int32_t n = 0;
    // A listed kind without a group is the missing-key error, so the kind lists must stay within
    // GroupKinds.
    for (int32_t kind : ItemTables::KindList(list))
        n += static_cast<int32_t>(m_Groups.Get(static_cast<ItemGroupKind>(kind)).Entries.size());
    return n;
}

ItemRef Inventory::PickRandomOfType(ItemType type)
{
    // The buffer is a member so that repeated picks reuse its storage; it keeps its item
    // references until the next pick or reset.
    m_PickBuffer.clear();
    for (const ItemRef& item : m_Items)
        if (type == ItemType::None || item->Type == type)
            m_PickBuffer.push_back(item);
    if (m_PickBuffer.empty())
        return nullptr;
    return CollectionUtil::PickRandom(m_PickBuffer);
}

ItemRef Inventory::PickRandomFor(Player* player, int32_t level, ItemType type)
{
    m_PickBuffer.clear();
    for (const ItemRef& item : m_Items)
    {
        const ItemDefinition& d = item->get_Definition();
        // Both ends are included: a definition of 5 to 20 admits levels 5 and 20 but not 4.
        if (level < d.MinLevel || level > d.MaxLevel)
            continue;
        if (type != ItemType::None && item->Type != type)
            continue;
        // Ungrouped items pass without asking the player facts, and Limited is refused before they
        // are asked. The player is therefore dereferenced only for other grouped items that
        // already match level and type.
        if (item->GroupKind != ItemGroupKind::None &&
            (item->GroupKind == ItemGroupKind::Limited ||
             !Deref(ItemSeams::Players().get()).IsKindAvailable(Deref(player), static_cast<int32_t>(item->GroupKind))))
            continue;
        m_PickBuffer.push_back(item);
    }
    if (m_PickBuffer.empty())
        return nullptr;
    return CollectionUtil::PickRandom(m_PickBuffer);
}
} // namespace Game
