#pragma once
// An item the player owns: it names an Item of the inventory and adds its own
// counts, level, upgrade level and rolled modifiers. Characters carry stacks in
// equipment slots and in a second collection.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ModifierSet.h"

namespace Game
{
class Player;

#define GAME_EQUIPMENT_SLOT_KIND(X) X(Weapon, 0) X(Armour, 1) X(Charm, 2)
GAME_ENUM(EquipmentSlotKind, "Game.EquipmentSlotKind", false, GAME_EQUIPMENT_SLOT_KIND)

class ItemStack
{
public:
    static constexpr const char* kPlaceholderId = "placeholder";
    static constexpr const char* kPlaceholderSprite = "item_placeholder";
    static constexpr const char* kPlaceholderName = "item.placeholder";

    int32_t UpgradeLevel = 0;
    std::string ItemId;
    int32_t Count = 0;
    int32_t BonusCount = 0;
    int32_t FloorLevel = 0;
    bool Equipped = false;
    ModifierSet RolledModifiers;
    bool Flag2 = false;
    std::string Tag;
    int32_t Value = 0;
    int32_t ItemLevel = 0;

    ItemStack() : m_Item(std::make_shared<Item>()) {}
    // A stack of a catalogue item (an id the inventory lacks: the null-reference
    // error); a level outside the item's span is clamped into it, with an error logged.
    ItemStack(const std::string& itemId, int32_t count, int32_t bonusCount, int32_t floorLevel, Player* player, std::optional<int32_t> level = std::nullopt);
    // Rolled modifiers copied; the item shared.
    ItemStack(const ItemStack& other) = default;
    ItemStack& operator=(const ItemStack&) = default;
    void CopyFrom(const ItemStack& other) { *this = other; }
    // One copy of the item for the player: a negative bonus count is drawn
    // around the active hero's best stack of the item's type, the floor level
    // around the player's floor (ItemRollRanges).
    static std::shared_ptr<ItemStack> Create(const Item& item, Player& player, std::optional<int32_t> level, int32_t bonusCount);

    const ItemRef& get_Item() const { return m_Item; }
    void set_Item(ItemRef item) { m_Item = std::move(item); }
    int32_t get_TotalCount() const { return Count + BonusCount; }
    bool IsPlaceholder() const { return ItemId == kPlaceholderId; }
    bool IsSpecial() const { return Deref(m_Item.get()).IsSpecial(); }
    // The placeholder's built-in item, else the inventory's (none: an error logged).
    void ResolveItem();

    // The rolled modifiers cut or filled to the count the item level allows; each
    // one not allowed for the type or not unlocked for the player rolled again,
    // the others clamped into their definition's value range.
    void ValidateModifiers(Player* player);
    // What the bonus copies hold beyond the upgrades paid for (at least 0), the
    // next upgrade's cost, and their fraction (1 when the next costs nothing).
    int32_t GetUpgradeProgress() const;
    double GetNextUpgradeCost() const { return ItemTables::UpgradeCost()(UpgradeLevel + 1); }
    float GetUpgradeFraction() const;
    // By count; equal counts by their items.
    int32_t CompareTo(const ItemStack& other) const;

    // level x the modifier's per-level value.
    static float GetLevelBonus(int32_t modifierId, int32_t level);
    float GetLevelBonus(int32_t modifierId) const { return GetLevelBonus(modifierId, UpgradeLevel); }

    // Rolled modifiers first, then the item's; sums add the level bonus of every
    // entry that contributes.
    int32_t CountModifier(int32_t id) const;
    float SumModifier(int32_t id) const;
    int32_t CountMatching(ModifierKey kind, int32_t key) const;
    float SumMatching(ModifierKey kind, int32_t key) const;
    bool HasModifier(ModifierKey kind, int32_t key) const;
    void CollectModifiers(int32_t id, std::vector<ModifierRecord>& list) const;

    // The configuration's modifier roll for an item type; unset: nothing is rolled.
    static std::function<std::optional<IdValuePair>(ItemType, const ModifierSet&, Player*)>& RollModifier();

private:
    ItemRef m_Item;
};
using ItemStackRef = std::shared_ptr<ItemStack>;

class ItemCollection
{
public:
    OrderedDict<std::string, bool> Marks;
    std::vector<ItemStackRef> Stacks;
    int32_t Values[5] = {};

    ItemCollection() = default;
    // Each stack copied.
    ItemCollection(const ItemCollection& other);
    ItemCollection& operator=(const ItemCollection& other);
    // Drops stacks that are none or have no id (order kept), resolves the rest.
    void Restore();
};

class EquipmentSlot
{
public:
    EquipmentSlotKind Slot = EquipmentSlotKind::Weapon;
    ItemStackRef Stack;

    EquipmentSlot() = default;
    explicit EquipmentSlot(EquipmentSlotKind slot) : Slot(slot) {}
    EquipmentSlot(const EquipmentSlot& other) : Slot(other.Slot), Stack(other.Stack ? std::make_shared<ItemStack>(*other.Stack) : nullptr) {}
    void Restore()
    {
        if (Stack)
            Stack->ResolveItem();
    }
};
using EquipmentSlotRef = std::shared_ptr<EquipmentSlot>;
} // namespace Game
