#pragma once
// The catalogue of every item the game knows, read at start from three item
// tables (not the player's possessions: those are ItemStacks naming an Item).
//
// Item table columns: id; name key; type; attributes ("Name=text;Name");
// sprite; resource names (';'); definition id; modifier ids (';', perk names or
// numbers); group kind; description key; visual keys ("PART=KEY;...", optional).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Base/Text.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Config/MathUtil.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Generic/KeyedRegistry.h"
#include "ScriptApi/Object.h"

namespace Game
{
class Player;

// Item kinds 1 to 3 add attack, health and skill power to the hero that wears them.
#define GAME_ITEM_TYPE(X) X(None, 0) X(Weapon, 1) X(Armour, 2) X(Charm, 3) X(Material, 4)
GAME_ENUM(ItemType, "Game.ItemType", false, GAME_ITEM_TYPE)
#define GAME_ITEM_ATTRIBUTE(X) X(None, 0) X(Rarity, 1) X(Set, 2) X(Element, 3) X(Sound, 4)
GAME_ENUM(ItemAttribute, "Game.ItemAttribute", false, GAME_ITEM_ATTRIBUTE)
// Groups share the reward types' numbers; 26 (materials) has no group and says
// nothing, 29 (limited items) is never drawn for a reward.
#define GAME_ITEM_GROUP_KIND(X) X(None, 0) X(Weapons, 1) X(Armour, 2) X(Charms, 3) X(Materials, 26) X(Limited, 29)
GAME_ENUM(ItemGroupKind, "Game.ItemGroupKind", false, GAME_ITEM_GROUP_KIND)

// An item definition record: the span of levels a copy of the item may have.
struct ItemDefinition
{
    int32_t MinLevel = 1;
    int32_t MaxLevel = 1;
};

// The item side of the configuration tables.
struct ItemTables
{
    static OrderedDict<int32_t, ItemDefinition>& Definitions();
    // The definition id whose record is the special one.
    static int32_t& SpecialDefinitionId();
    static std::vector<int32_t>& GroupKinds();
    // Modifiers per item level (index = level).
    static std::vector<int32_t>& ScoreTable();
    static std::string& DefaultTag();
    // The three kind lists the group counts walk.
    static std::vector<int32_t>& KindList(int32_t which);
    // A modifier's value when an item lists it.
    static std::function<float(int32_t)>& FloatSetting();
    // The balance's upgrade cost of an upgrade level.
    static std::function<double(int32_t)>& UpgradeCost();
    // Whether a modifier may be on an item of the type.
    static std::function<bool(int32_t itemType, int32_t modifierId)>& ModifierAllowed();
    // Everything back to the built-in defaults.
    static void Reset();
};

class Item
{
public:
    // The sheet of every item's icon sprite.
    static constexpr const char* kIconSheet = "Items";

    std::string Id;
    std::string Name;
    std::string Description;
    ItemType Type = ItemType::None;
    std::shared_ptr<OrderedDict<ItemAttribute, std::string>> Attributes = std::make_shared<OrderedDict<ItemAttribute, std::string>>();
    int32_t DefinitionId = 0;
    std::string SpriteName;
    std::shared_ptr<std::vector<std::string>> ResourceNames = std::make_shared<std::vector<std::string>>();
    std::string Extra;
    ModifierSet Modifiers;
    ItemGroupKind GroupKind = ItemGroupKind::None;
    // The pieces the item shows on a model ("Visuals/<key>"), by part: 1 the weapon, 3 and 4
    // the armour's, 5 the charm.
    std::vector<std::pair<int32_t, std::string>> VisualKeys;
    static constexpr int32_t kVisualParts = 5;

    Item() = default;
    // Modifiers copied; the attribute map and resource list shared.
    Item(const Item& other) = default;
    Item& operator=(const Item&) = default;

    // The missing-key error for an id without a record (an error of the data).
    const ItemDefinition& get_Definition() const;
    bool IsSpecial() const { return DefinitionId == ItemTables::SpecialDefinitionId() && ItemTables::Definitions().ContainsKey(DefinitionId); }
    // The rarity rank a stack of the item shows in stars: definitions 0 to 3 are the
    // rarities (3 the top); a rank past the five star images shows five.
    // The key of the part; empty where the item has none.
    std::string VisualKey(int32_t part) const;
    // The material name at the index of the item's resource names; empty past their end.
    std::string MaterialName(int32_t index) const;
    // "PART=KEY" entries split by ';'; a part outside 1..5, a repeated part or an empty key
    // is the format error.
    static std::vector<std::pair<int32_t, std::string>> ParseVisualKeys(const NullableTextView& text);
    int32_t get_StarCount() const { return std::clamp(DefinitionId, 0, 5); }
    const std::string& get_SpriteName() const { return SpriteName; }
    // By definition id; equal ids by the position of each id in the catalogue's
    // load order (the registry's inventory).
    int32_t CompareTo(const Item& other) const;
};
using ItemRef = std::shared_ptr<Item>;

struct GroupEntry
{
    std::string ItemId;
    int32_t Count = 0;
};
struct ItemGroup
{
    int32_t Count = 0;
    std::vector<GroupEntry> Entries;
};

class Inventory : public KeyedRegistry<std::string, ItemRef>
{
public:
    static constexpr const char* kTablePaths[3] = {"Config/Items1", "Config/Items2", "Config/Items3"};
    static constexpr const char* kResourceFolder = "Items/";

    Inventory() = default;
    // Reads the three item tables and sorts the item list. A cell that does not
    // parse is the format or argument error naming the table, line and cell.
    void Initialize();
    // One table from text (tests and tools); `source` names it in errors.
    void LoadText(std::string_view text, const std::string& source);

    bool Contains(const std::string& id) const { return ContainsKey(id); }
    ItemRef GetItem(const std::string& id) const;
    ItemRef FindItem(const std::string& id) const { return GetItem(id); }
    static bool ContainsItem(const std::string& id);
    int32_t IndexOfId(const std::string& id) const;
    const std::vector<std::string>& get_ItemIds() const { return m_ItemIds; }
    const std::vector<ItemRef>& get_Items() const { return m_Items; }
    // The missing-key error for a kind without a group or range.
    ItemGroup& GetTypeGroup(ItemGroupKind kind) { return m_Groups.Get(kind); }
    bool HasLevelRange(ItemGroupKind kind) const { return m_LevelRanges.ContainsKey(kind); }
    const IntRange& GetLevelRange(ItemGroupKind kind) const { return m_LevelRanges.Get(kind); }
    int32_t CountGroupEntries() const { return CountGroupEntriesIn(0) + CountGroupEntriesIn(1) + CountGroupEntriesIn(2); }
    int32_t CountGroupEntriesIn(int32_t list) const;
    // A named copy of the item's resource at the index; none past its names.
    OrvanEngine::Ref<OrvanEngine::Object> LoadItemResource(const Item& item, int32_t index) const;
    static void DestroyResource(const OrvanEngine::Ref<OrvanEngine::Object>& object);
    ItemRef PickRandomOfType(ItemType type);
    // Items whose level span holds the level, of the type (0: any), ungrouped or
    // of a kind the player may have and never of kind 29.
    ItemRef PickRandomFor(Player* player, int32_t level, ItemType type);
    // Sorts by definition id, equal ids in load order.
    void SortItems();

private:
    void Reset();
    std::vector<ItemRef> m_PickBuffer;
    std::vector<std::string> m_ItemIds;
    std::vector<ItemRef> m_Items;
    OrderedDict<ItemGroupKind, IntRange> m_LevelRanges;
    OrderedDict<ItemGroupKind, ItemGroup> m_Groups;
    bool m_Reset = false;
};

// What the item picks ask of the player record.
class IItemPlayerFacts
{
public:
    virtual ~IItemPlayerFacts() = default;
    virtual bool IsKindAvailable(Player& player, int32_t kind) = 0;
    virtual bool HasUnlockId(Player& player, int32_t unlockId) = 0;
};
struct ItemSeams
{
    static std::shared_ptr<IItemPlayerFacts>& Players();
};
} // namespace Game
