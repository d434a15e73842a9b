#pragma once
// The item catalogue (content 45, in window 9): three tabs, each a fixed list
// of catalogue keys (item groups). Each key gets a pooled row of one cell per
// item of its layout, sorted by definition id (higher first) then kind, and a
// trailing key cell. Items the player has not met yet show dark; a key shows
// its lock text and a locked key cell until its required floor. A tap on an
// item cell opens its tooltip (window 20 on content 71).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Menus/MenuBase.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/ScrollRect.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Player;

// Config/ItemCatalog.json, read once and checked where it enters: the three
// tabs' key lists, each key's layout (title key and item ids) and the floor
// that unlocks a key.
struct ItemCatalogTable
{
    static constexpr const char* kResourcePath = "Config/ItemCatalog";
    // A tab holds at most this many keys, a layout this many items.
    static constexpr size_t kMaxKeys = 16, kMaxItems = 64;
    struct Layout
    {
        std::string TitleKey;
        std::vector<std::string> Items;
    };
    std::vector<std::vector<int32_t>> Tabs;
    std::map<int32_t, Layout> Layouts;
    std::map<int32_t, int32_t> RequiredFloors;

    // Throws the argument error naming the field.
    static ItemCatalogTable Parse(const std::string& json);
    static const ItemCatalogTable& Current();
    static void SetForTesting(ItemCatalogTable table);
    static void Clear();
};

// Higher definition ids first, then the lower kind.
struct ItemCatalogOrder
{
    bool operator()(const ItemRef& a, const ItemRef& b) const;
};

class ItemCatalogCell : public OrvanEngine::MonoBehaviour
{
public:
    // An item not met yet, and a locked key, are drawn at this share of their colours.
    static constexpr float kDimFactor = 0.15f;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Frame;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;

    void Awake();
    // The cell's look: its fields are the shared cell state (selected, highlighted, dimmed, seen, marked).
    void SetState(bool selected, bool highlighted, bool dimmed, bool seen, bool marked);
    void OnClicked();
    ItemRef Item;
    int32_t Key = 0;
    bool get_Dimmed() const { return m_Dimmed; }
    bool get_Seen() const { return m_Seen; }

private:
    bool m_Dimmed = false;
    bool m_Seen = false;
    bool m_Listening = false;
};

class ItemCatalogRowView : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Menus/Social/ItemCatalogRow";
    static constexpr const char* kCellPrefabPath = "Menus/Social/ItemCatalogCell";
    OrvanEngine::Ref<OrvanEngine::UI::Text> TitleLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LockLabel;
    OrvanEngine::Ref<OrvanEngine::RectTransform> Cells;

    // The first `count` cells, made as needed (by the cell prefab unless a maker is set); the rest hidden.
    std::vector<OrvanEngine::Ref<ItemCatalogCell>> TakeCells(size_t count);
    static std::function<OrvanEngine::Ref<ItemCatalogCell>()>& CellMaker();

private:
    std::vector<OrvanEngine::Ref<ItemCatalogCell>> m_Cells;
};

// The ids in the player's and the active hero's records of items met, gathered once per
// refresh: a late save has met every item, and each cell asks. Views into the player's
// records; the set lives only while they stay unchanged.
class ItemCatalogSeen
{
public:
    explicit ItemCatalogSeen(const Player* player);
    bool Has(std::string_view id) const { return m_Ids.count(id) != 0; }

private:
    std::unordered_set<std::string_view> m_Ids;
};

class ItemCatalogRow
{
public:
    static constexpr const char* kLockKey = "catalog.locked";
    static constexpr const char* kKeyLabelKey = "catalog.key";
    static constexpr const char* kUnknownItemError = "Item catalogue: the layout names an item the inventory lacks: ";
    ItemCatalogRow(OrvanEngine::Ref<ItemCatalogRowView> view, int32_t key);
    virtual ~ItemCatalogRow() = default;

    int32_t get_Key() const { return m_Key; }
    void Build();
    void UpdateCells(const Player* player) { UpdateCells(player, ItemCatalogSeen(player)); }
    // How many of the row's items were met.
    int32_t UpdateCells(const Player* player, const ItemCatalogSeen& seen);
    // The sorted items of a layout; an id the inventory lacks is left out with an error.
    static std::vector<ItemRef> GetItems(const ItemCatalogTable::Layout& layout);
    int32_t GetRequiredFloor() const;
    bool IsUnlocked(const Player* player) const { return IsUnlocked(player, ItemCatalogSeen(player)); }
    virtual bool IsUnlocked(const Player* player, const ItemCatalogSeen& seen) const;
    // The floor's part of the lock, which needs no look at the items met.
    bool IsFloorReached(const Player* player) const;
    virtual bool ShowsLockText(const Player* player) const { return !IsFloorReached(player); }
    // Empty when unlocked.
    virtual std::string GetLockText(const Player* player) const;
    const std::vector<ItemRef>& get_Items() const { return m_Items; }
    const OrvanEngine::Ref<ItemCatalogRowView>& get_View() const { return m_View; }

protected:
    OrvanEngine::Ref<ItemCatalogRowView> m_View;
    int32_t m_Key = 0;
    std::vector<ItemRef> m_Items;
    std::vector<OrvanEngine::Ref<ItemCatalogCell>> m_Cells;
};

// The limited items' row: no floor opens it; its key cell opens once one of them was met.
class LimitedItemCatalogRow final : public ItemCatalogRow
{
public:
    using ItemCatalogRow::ItemCatalogRow;
    using ItemCatalogRow::IsUnlocked;
    bool IsUnlocked(const Player* player, const ItemCatalogSeen& seen) const override;
    bool ShowsLockText(const Player*) const override { return false; }
    std::string GetLockText(const Player*) const override { return {}; }
};

class ItemCatalogMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 45;
    static constexpr int32_t kWindowId = 9;
    static constexpr int32_t kLimitedKey = 29;
    static constexpr const char* kTitleKey = "catalog.title";
    static constexpr const char* kTabKeys[3] = {"catalog.tab.gear", "catalog.tab.materials", "catalog.tab.limited"};
    static constexpr const char* kLogPrefix = "Item catalogue: ";

    OrvanEngine::Ref<OrvanEngine::UI::ScrollRect> ScrollView;
    OrvanEngine::Ref<OrvanEngine::RectTransform> RowsParent;

    int32_t MenuId() const override { return kMenuId; }
    bool UsesTabs() const override { return true; }
    std::string TabTitle(int32_t tab) const override { return GetTabTitle(tab); }
    void OnTabSelected(int32_t) override;
    OrvanEngine::Enumerator OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    void OnRefresh() override;
    void OnClosed() override { Clear(); }

    // Tab 2's title only while one of its keys is available; other tabs none.
    static std::string GetTabTitle(int32_t tab);
    // Tab 1 never lists the limited key.
    static std::vector<int32_t> GetTabKeys(int32_t tab);
    static std::unique_ptr<ItemCatalogRow> CreateRow(OrvanEngine::Ref<ItemCatalogRowView> view, int32_t key);
    // A key with a layout; the limited key only once one of its items was met.
    static bool IsCatalogKeyAvailable(const Player* player, int32_t key) { return IsCatalogKeyAvailable(ItemCatalogSeen(player), key); }
    static bool IsCatalogKeyAvailable(const ItemCatalogSeen& seen, int32_t key);
    static int32_t CountAvailableCatalogKeys(const Player* player);
    // In the player's or the active hero's record of items met.
    static bool HasSeenItem(const Player* player, const std::string& id);

    void Rebuild();
    void Clear();
    void UpdateRows();
    int32_t ShownTab() const;
    const std::vector<std::unique_ptr<ItemCatalogRow>>& get_Rows() const { return m_Rows; }

private:
    OrvanEngine::Ref<ItemCatalogRowView> TakeView();
    std::vector<OrvanEngine::Ref<ItemCatalogRowView>> m_Views;
    std::vector<std::unique_ptr<ItemCatalogRow>> m_Rows;
};
} // namespace Game
