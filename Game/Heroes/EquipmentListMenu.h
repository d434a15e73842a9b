#pragma once
// Contents 36 and 37, the two tabs of window 32: every stack of one item type the active hero
// owns, the bag's then the worn ones, in the stacks' own order, one pooled item row
// each, and the hero's keys. Content 37 also reports an upgrade badge. The lists
// change nothing: the rows call the item operations, and the events those raise
// refresh the rows (a salvage rebuilds them, keeping the rows it still needs).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Events/GameEventList.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Heroes/InventoryItemCell.h"
#include "Game/Menus/MenuBase.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Character;
class Player;

class EquipmentListMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 36;
    static constexpr int32_t kWindow = 32;
    // Each item type's tab icon, in the icon sheet (types 1 to 3).
    static constexpr const char* kTabIcons[3] = {"tab_weapons", "tab_armour", "tab_charms"};
    static constexpr float kTabIconSize = 85.0f;
    static constexpr const char* kTitleSuffixKey = "equipment.list.suffix";
    // A row's height in the list, in the canvas's reference units.
    static constexpr float kRowHeight = 150.0f;

    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        int32_t ItemType = 0;
    };

    OrvanEngine::Ref<OrvanEngine::RectTransform> ListContent;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CurrencyText;

    int32_t MenuId() const override { return kMenuId; }
    // The tab: the item type's icon, the unlock badge and (content 37) the upgrade marker.
    TabSpriteParameters TabSprite() const override;
    bool ShowsTabBadge() const override { return HasNewBadge(); }
    bool ShowsTabMarker() const override { return HasUpgradeBadge(); }
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnClosed() override;

    // Keeps the parameters' item type; a parameter object of another type is refused.
    void SetParameters(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters);
    bool HasNewBadge() const;
    virtual bool HasUpgradeBadge() const { return false; }
    void Rebuild();

    // The bag's stacks of the type (not the worn ones), then each slot's, sorted in the stacks' own order.
    static std::vector<ItemStackRef> CollectStacks(Character& hero, int32_t itemType);
    int32_t get_ItemType() const { return m_ItemType; }
    const std::vector<OrvanEngine::Ref<InventoryItemCell>>& get_Cells() const { return m_Cells; }
    // Opens window 32 with both lists of an item type as its tabs, on content 36 (or 37).
    static void OpenFor(int32_t itemType, bool upgradeList);

protected:
    // The item type of this content's own parameter type; nothing for a missing object.
    virtual std::optional<int32_t> UnboxItemType(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) const;
    virtual const char* LogName() const { return "Equipment list"; }

private:
    void ReleaseCells();
    void ReleaseLastCell(const std::shared_ptr<Ui::CellPool>& pool);
    OrvanEngine::Ref<InventoryItemCell> TakeCell(const std::shared_ptr<Ui::CellPool>& pool, const OrvanEngine::Ref<OrvanEngine::Transform>& parent);
    void Subscribe(bool on);
    void OnViewed(Character*, ItemStack*) { RefreshNow(); }
    void OnStackMarked(ItemStack*) { RefreshNow(); }
    void OnEquipped(Character*, ItemStack* stack, ItemStack* previous);
    void OnSold(Character*, ItemStack* stack, double paid, OrvanEngine::ScriptObject*);
    void OnUpgraded(Character*, ItemStack*, int32_t, bool) { RefreshNow(); }
    void OnCurrency(Player*, CurrencyKind, double, bool, const std::string&, CurrencyContext, double) { RefreshNow(); }
    void RefreshNow();

    std::vector<OrvanEngine::Ref<InventoryItemCell>> m_Cells;
    int32_t m_ItemType = 0;
    bool m_Subscribed = false;
};

class EquipmentUpgradeListMenu final : public EquipmentListMenu
{
public:
    static constexpr int32_t kMenuId = 37;

    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        int32_t ItemType = 0;
    };

    int32_t MenuId() const override { return kMenuId; }
    bool HasUpgradeBadge() const override;

protected:
    std::optional<int32_t> UnboxItemType(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) const override;
    const char* LogName() const override { return "Equipment upgrade list"; }
};
} // namespace Game
