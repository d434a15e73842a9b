#pragma once
// Window 23: the active hero's equipment and bag, one item type a tab (tabs 0, 1
// and 2 list the stacks of types 1, 2 and 3, worn ones first). The rows come
// from the item cell pool once and are kept; the game's events only set a flag,
// and the next frame rebuilds or refreshes once however many came. A tap
// outside the panel closes it. Tab 3 shows the hero's counters instead: four
// cells cloned once from a template, their counts set every frame it shows.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Game/Events/GameEventList.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Heroes/CharacterCounterCell.h"
#include "Game/Heroes/InventoryItemCell.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/TabbedMenu.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Character;
class Player;

class TabbedOverviewMenu : public CanvasMenuBase, public ITabbedMenu
{
public:
    static constexpr int32_t kMenuId = 23;
    static constexpr int32_t kTabCount = 4;
    static constexpr int32_t kInitialRows = 32;
    // A row's height in the list, in the canvas's reference units.
    static constexpr float kRowHeight = 150.0f;
    static constexpr float kCounterRowHeight = 210.0f;
    static constexpr int32_t kCounterTab = 3;
    // The counter cells' kinds, in list order (kind 2 has none).
    static constexpr int32_t kCounterKinds[4] = {3, 1, 4, 0};

    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        std::optional<int32_t> OverrideOpenTabIndex;
    };

    OrvanEngine::Ref<OrvanEngine::RectTransform> Content;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Title;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CloseButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> TabA;
    OrvanEngine::Ref<OrvanEngine::UI::Button> TabB;
    OrvanEngine::Ref<OrvanEngine::UI::Button> TabC;
    OrvanEngine::Ref<OrvanEngine::UI::Button> TabD;
    // The screen behind the panel: a tap there closes the window.
    OrvanEngine::Ref<OrvanEngine::UI::Button> Backdrop;
    OrvanEngine::Ref<OrvanEngine::UI::Button> SortButton;
    // Per item tab: a worn stack can be upgraded now; a stack is still to be unlocked.
    OrvanEngine::Ref<OrvanEngine::GameObject> UpgradeBadgeA;
    OrvanEngine::Ref<OrvanEngine::GameObject> UpgradeBadgeB;
    OrvanEngine::Ref<OrvanEngine::GameObject> UpgradeBadgeC;
    OrvanEngine::Ref<OrvanEngine::GameObject> NewBadgeA;
    OrvanEngine::Ref<OrvanEngine::GameObject> NewBadgeB;
    OrvanEngine::Ref<OrvanEngine::GameObject> NewBadgeC;
    // The counters tab: counters gained and not yet looked at.
    OrvanEngine::Ref<OrvanEngine::GameObject> NewBadgeD;
    // Cloned for each counter cell; deactivated at set-up.
    OrvanEngine::Ref<OrvanEngine::GameObject> CounterTemplate;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool immediate) override;
    void OnUpdate(float) override;

    void SelectTab(int32_t tab);
    void OnTabClicked(int32_t tab);
    void Rebuild();
    void RefreshRows();
    void OnClosePressed();
    // A tap outside the panel: closes the window when it is on top and no menu is moving.
    void OnBackdropTapped();
    // The other row order; the choice lives in the player record and is saved.
    void ToggleSortMode();
    void RefreshBadges();
    // Something in the window asks for a look: a worn stack that can be upgraded now or one still to
    // be unlocked on an item tab, or counters not yet looked at (what its badges show, read from the
    // player whether the window is open or not). No player or hero: nothing.
    static bool ShouldPrompt();
    void OnTabA() { OnTabClicked(0); }
    void OnTabB() { OnTabClicked(1); }
    void OnTabC() { OnTabClicked(2); }
    void OnTabD() { OnTabClicked(3); }

    // The item type a tab lists (tab 3, the counters, and any other: 0).
    static int32_t TabItemType(int32_t tab) { return tab >= 0 && tab < 3 ? tab + 1 : 0; }
    // Worn stacks first, then the bag, each in its own order.
    static std::vector<ItemStackRef> CollectStacks(Character& hero, int32_t itemType);
    // The two row orders (below 0: a first). Both put the worn stack first. New
    // first: stacks not yet looked at, by rarity; then the others by count,
    // rarity and id. By rarity: rarity, count, id.
    static int32_t CompareNewFirst(Character& hero, const ItemStack& a, const ItemStack& b);
    static int32_t CompareByRarity(Character& hero, const ItemStack& a, const ItemStack& b);
    // Sort mode 0 is new first, 1 by rarity; a stored value other than 1 reads as 0.
    static constexpr const char* kSortModeKey = "equipment.sort";
    static int32_t SortMode(Player& player);
    static void SortStacks(Character& hero, int32_t mode, std::vector<ItemStackRef>& stacks);
    // Stacks of the type the hero has not unlocked yet (worn or in the bag); type 0 counts none.
    static int32_t CountUnlockPending(Character& hero, int32_t itemType);
    // A counter kind's place in the counter cells: 3, 1, 4, 0 are 0-3; any other -1.
    static int32_t CounterCellIndex(int32_t kind);
    // Whether the counters' spending waits: outside a floor's fight, in a
    // tutorial, while gameplay is busy, or without the player's counter flag.
    static bool IsCounterActionLocked();
    // Sets the counter cells from the active hero's counters and what may be spent now.
    void UpdateCounterCells();
    // Leaving or closing the counters tab marks the counters seen.
    void MarkCountersSeen();
    const std::vector<OrvanEngine::Ref<CharacterCounterCell>>& get_CounterCells() const { return m_CounterCells; }
    int32_t get_CurrentTab() const { return m_CurrentTab; }
    int32_t GetCurrentTab() const override { return m_CurrentTab; }
    OrvanEngine::Ref<OrvanEngine::Transform> GetTabButton(int32_t tab) const override;
    const std::vector<OrvanEngine::Ref<InventoryItemCell>>& get_Cells() const { return m_Cells; }
    int32_t get_ShownCount() const { return m_Shown; }
    int32_t get_RebuildCount() const { return m_RebuildCount; }

private:
    void AddCell();
    void AddCounterCell(int32_t kind);
    void OnCounterChanged(Character*, CounterKind kind, int32_t amount);
    void PlaceCell(int32_t index);
    void Subscribe(bool on);
    void OnItemChanged(Character*, ItemStack* stack, ItemStack* previous);
    void OnItemAdded(Character*, ItemStack*, OrvanEngine::ScriptObject*) { m_RebuildRequested = true; }
    void OnItemSold(Character*, ItemStack* stack, double paid, OrvanEngine::ScriptObject*);
    void OnItemUpgraded(Character*, ItemStack* stack, int32_t, bool);
    void OnCurrencyChanged(Player* player, CurrencyKind kind, double, bool, const std::string&, CurrencyContext, double applied);

    std::vector<OrvanEngine::Ref<InventoryItemCell>> m_Cells;
    std::vector<OrvanEngine::Ref<CharacterCounterCell>> m_CounterCells;
    int32_t m_CurrentTab = -1;
    int32_t m_Shown = 0;
    int32_t m_RebuildCount = 0;
    bool m_RebuildRequested = false;
    bool m_RefreshRequested = false;
    bool m_Subscribed = false;
    // The badges' last logged state: a line only when it changes.
    std::string m_BadgeLine;
};
} // namespace Game
