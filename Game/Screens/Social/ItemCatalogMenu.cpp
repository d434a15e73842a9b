/*
 * Shows a tabbed catalogue of items, one row per catalogue key, with items the player has not seen
 * dimmed. ItemCatalogTable reads the tabs, layouts and required floors from JSON on first use and
 * shares them through one static slot. Rebuild takes pooled row views for the shown tab and pairs
 * each with an ItemCatalogRow, which resolves its items and fills its cells. UpdateRows then
 * applies the player's progress, so Rebuild has to run before OnRefresh whenever the set of rows
 * changes. An ItemCatalogSeen made from the player decides which items count as seen.
 */
#include "Game/Screens/Social/ItemCatalogMenu.h"

#include <algorithm>
#include <optional>
#include <set>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Json.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Heroes/ItemTooltipMenu.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Windows/StackedContentWindow.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
// Keys and floors are read as 64-bit numbers so that Parse can refuse values that do not fit 32
// bits instead of cutting them down.
struct CatalogLayoutRow
{
    int64_t key = 0;
    std::string title;
    std::vector<std::string> items;
    static void Describe(JsonFields<CatalogLayoutRow>& f) { f("key", &CatalogLayoutRow::key)("title", &CatalogLayoutRow::title)("items", &CatalogLayoutRow::items); }
};
struct CatalogFloorRow
{
    int64_t key = 0;
    int64_t floor = 0;
    static void Describe(JsonFields<CatalogFloorRow>& f) { f("key", &CatalogFloorRow::key)("floor", &CatalogFloorRow::floor); }
};
struct CatalogFile
{
    std::vector<std::vector<int64_t>> tabs;
    std::vector<CatalogLayoutRow> layouts;
    std::vector<CatalogFloorRow> requiredFloors;
    static void Describe(JsonFields<CatalogFile>& f)
    {
        f("tabs", &CatalogFile::tabs)("layouts", &CatalogFile::layouts)("requiredFloors", &CatalogFile::requiredFloors);
    }
};

// An empty optional means the table has not been loaded yet; a loaded table without rows is a
// different state and is not loaded again.
std::optional<ItemCatalogTable>& CatalogTableSlot()
{
    static std::optional<ItemCatalogTable> s_Table;
    return s_Table;
}

Player* CatalogPlayer()
{
    IGameModel* game = ServiceRegistry::get_Game();
    return game ? game->get_Player() : nullptr;
}

void CatalogSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

void CatalogTint(const OrvanEngine::Ref<OrvanEngine::UI::Image>& image, float factor)
{
    if (image)
        image->set_color(OrvanEngine::Color(factor, factor, factor, 1.0f));
}
} // namespace

// Turns the JSON text into a checked table, or throws with the path of the bad entry, such as
// "layouts[2].title: empty". The table is returned only after every check has passed, so callers
// do not see a half-filled one.
ItemCatalogTable ItemCatalogTable::Parse(const std::string& json)
{
    const std::string source = std::string(kResourcePath) + ": ";
    CatalogFile file;
    try
    {
        file = JsonRead<CatalogFile>(json, false);
    }
    catch (const std::exception& e)
    {
        ThrowArgument(source + ErrorMessage(e));
    }
    // The range is tested before the cast: 4294967297 would otherwise become key 1 and pass for a
    // valid entry.
    const auto key32 = [&](int64_t key, const std::string& at) {
        if (key < 0 || key > INT32_MAX)
            ThrowArgument(at + std::to_string(key) + " is no key");
        return static_cast<int32_t>(key);
    };
    ItemCatalogTable table;
    for (size_t i = 0; i < file.layouts.size(); ++i)
    {
        const CatalogLayoutRow& row = file.layouts[i];
        const std::string at = source + "layouts[" + std::to_string(i) + "].";
        const int32_t key = key32(row.key, at + "key: ");
        if (row.title.empty())
            ThrowArgument(at + "title: empty");
        if (row.items.size() > kMaxItems)
            ThrowArgument(at + "items: " + std::to_string(row.items.size()) + " items, more than " + std::to_string(kMaxItems));
        // emplace leaves an existing entry alone and reports false, which is how a repeated key is
        // found.
        if (!table.Layouts.emplace(key, Layout{row.title, row.items}).second)
            ThrowArgument(at + "key: " + std::to_string(key) + " is listed twice");
    }
    if (file.tabs.size() != 3)
        ThrowArgument(source + "tabs: " + std::to_string(file.tabs.size()) + " lists, not 3");
    // Layouts are read before the tabs because each key in a tab must already have one. The order
    // of keys within a tab is kept, as it becomes the order of the rows.
    for (size_t t = 0; t < file.tabs.size(); ++t)
    {
        if (file.tabs[t].size() > kMaxKeys)
            ThrowArgument(source + "tabs[" + std::to_string(t) + "]: more than " + std::to_string(kMaxKeys) + " keys");
        std::vector<int32_t>& keys = table.Tabs.emplace_back();
        for (size_t i = 0; i < file.tabs[t].size(); ++i)
        {
            const std::string at = source + "tabs[" + std::to_string(t) + "][" + std::to_string(i) + "]: ";
            const int32_t key = key32(file.tabs[t][i], at);
            if (!table.Layouts.count(key))
                ThrowArgument(at + "key " + std::to_string(key) + " has no layout");
            keys.push_back(key);
        }
    }
    for (size_t i = 0; i < file.requiredFloors.size(); ++i)
    {
        const CatalogFloorRow& row = file.requiredFloors[i];
        const std::string at = source + "requiredFloors[" + std::to_string(i) + "].";
        const int32_t key = key32(row.key, at + "key: ");
        if (row.floor < 1 || row.floor > INT32_MAX)
            ThrowArgument(at + "floor: " + std::to_string(row.floor) + " is no floor number");
        // Unlike layouts, a key listed twice here is accepted and the last floor wins. The key is
        // not checked against the layouts either.
        table.RequiredFloors[key] = static_cast<int32_t>(row.floor);
    }
    return table;
}

// Loads the table on first use. The returned reference points into the shared slot, so it must not
// be kept across ItemCatalogTable::Clear, which destroys the table.
const ItemCatalogTable& ItemCatalogTable::Current()
{
    std::optional<ItemCatalogTable>& slot = CatalogTableSlot();
    if (!slot)
    {
        // A table with three empty tabs goes in before loading. If the asset is missing or Parse
        // throws, it stays, so the menu shows no rows and the error is logged once rather than on
        // each call.
        slot.emplace();
        slot->Tabs.resize(3);
        const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(kResourcePath);
        if (!asset)
            LogError(std::string(ItemCatalogMenu::kLogPrefix) + "the catalogue table is missing: " + kResourcePath);
        else
            try
            {
                *slot = Parse(ToUTF8(asset->get_text()));
            }
            catch (const std::exception& e)
            {
                LogError(std::string(ItemCatalogMenu::kLogPrefix) + ErrorMessage(e));
            }
    }
    return *slot;
}

// Replaces whatever is in the slot, so Current returns this table without reading the asset. It
// skips the checks in Parse, and the number of tabs may differ from three.
void ItemCatalogTable::SetForTesting(ItemCatalogTable table) { CatalogTableSlot() = std::move(table); }
void ItemCatalogTable::Clear() { CatalogTableSlot().reset(); }

// Higher DefinitionId first, then lower Type. Items (5, type 2), (9, type 1) and (5, type 0) end
// up as 9, then 5 with type 0, then 5 with type 2. Both references must be non-null.
bool ItemCatalogOrder::operator()(const ItemRef& a, const ItemRef& b) const
{
    if (a->DefinitionId != b->DefinitionId)
        return a->DefinitionId > b->DefinitionId;
    return static_cast<int32_t>(a->Type) < static_cast<int32_t>(b->Type);
}

void ItemCatalogCell::Awake()
{
    // TakeCells calls Awake directly, and the engine may call it too; the flag keeps the click
    // from being added twice.
    if (Button && !m_Listening)
    {
        Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ItemCatalogCell::OnClicked));
        m_Listening = true;
    }
}

void ItemCatalogCell::SetState(bool, bool, bool dimmed, bool seen, bool)
{
    m_Dimmed = dimmed;
    m_Seen = seen;
    // The factor is written in both cases, because a reused cell may still be dark from the item
    // it showed before.
    const float factor = dimmed ? kDimFactor : 1.0f;
    CatalogTint(Icon, factor);
    CatalogTint(Frame, factor);
}

void ItemCatalogCell::OnClicked()
{
    // The key cell at the end of a row has no Item, so a click on it opens nothing.
    if (Item)
        ItemTooltipMenu::OpenFor(Item, get_transform());
}

// When a function is set here, TakeCells gets new cells from it instead of from the prefab.
std::function<OrvanEngine::Ref<ItemCatalogCell>()>& ItemCatalogRowView::CellMaker()
{
    static std::function<OrvanEngine::Ref<ItemCatalogCell>()> maker;
    return maker;
}

// Returns the first count cells, creating only those the view lacks. A view that has five cells
// and is asked for three keeps all five, hides the last two and returns three. If a cell cannot be
// created, the result is shorter than count, and callers must allow for that.
std::vector<OrvanEngine::Ref<ItemCatalogCell>> ItemCatalogRowView::TakeCells(size_t count)
{
    const OrvanEngine::Ref<OrvanEngine::Transform> parent = Cells ? OrvanEngine::Ref<OrvanEngine::Transform>(Cells) : get_transform();
    while (m_Cells.size() < count)
    {
        OrvanEngine::Ref<ItemCatalogCell> cell;
        if (CellMaker())
            cell = CellMaker()();
        else if (const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(kCellPrefabPath))
            if (const OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::Object::Instantiate(prefab).As<OrvanEngine::GameObject>())
                cell = go->GetComponent<ItemCatalogCell>();
        if (!cell)
        {
            LogError(std::string(ItemCatalogMenu::kLogPrefix) + "the cell prefab " + kCellPrefabPath + " has no catalogue cell");
            break;
        }
        cell->get_transform()->SetParent(parent, false);
        cell->Awake();
        m_Cells.push_back(cell);
    }
    for (size_t i = 0; i < m_Cells.size(); ++i)
        m_Cells[i]->get_gameObject()->SetActive(i < count);
    // The smaller of the two sizes keeps the end iterator inside m_Cells when creation stopped
    // early.
    return std::vector<OrvanEngine::Ref<ItemCatalogCell>>(m_Cells.begin(), m_Cells.begin() + static_cast<std::ptrdiff_t>(std::min(count, m_Cells.size())));
}

// Build runs in the base constructor, when the object is not yet a LimitedItemCatalogRow, so
// nothing overridden there can take part in it.
ItemCatalogRow::ItemCatalogRow(OrvanEngine::Ref<ItemCatalogRowView> view, int32_t key) : m_View(std::move(view)), m_Key(key) { Build(); }

// Ids the inventory does not know are logged and left out, so a row can hold fewer items than its
// layout lists.
std::vector<ItemRef> ItemCatalogRow::GetItems(const ItemCatalogTable::Layout& layout)
{
    std::vector<ItemRef> items;
    Inventory* inventory = ServiceRegistry::get_Inventory();
    for (const std::string& id : layout.Items)
    {
        if (inventory && inventory->Contains(id))
            items.push_back(inventory->FindItem(id));
        else
            LogError(std::string(kUnknownItemError) + id);
    }
    std::stable_sort(items.begin(), items.end(), ItemCatalogOrder());
    return items;
}

void ItemCatalogRow::Build()
{
    const ItemCatalogTable& table = ItemCatalogTable::Current();
    const auto layout = table.Layouts.find(m_Key);
    // A key without a layout gives no items and an empty title instead of failing.
    m_Items = layout == table.Layouts.end() ? std::vector<ItemRef>() : GetItems(layout->second);
    // The items are resolved before this test, so a row without a view still has them and can
    // answer IsUnlocked.
    if (!m_View)
        return;
    // One cell more than there are items: the last is the key cell. Three items take four cells,
    // and index 3 is the key cell.
    m_Cells = m_View->TakeCells(m_Items.size() + 1);
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    // The sheet has to be loaded before the loop, since GetLoadedSprite is asked for sprites from
    // it.
    if (cache && !cache->IsSheetLoaded(Item::kIconSheet))
        cache->LoadSheet(Item::kIconSheet);
    for (size_t i = 0; i < m_Cells.size(); ++i)
    {
        const OrvanEngine::Ref<ItemCatalogCell>& cell = m_Cells[i];
        // Each field is set for both kinds of cell, because a reused view may turn what was a key
        // cell into an item cell, or the reverse.
        const bool keyCell = i == m_Items.size();
        cell->Item = keyCell ? nullptr : m_Items[i];
        cell->Key = m_Key;
        if (cell->Icon)
        {
            cell->Icon->set_sprite(!keyCell && cache ? cache->GetLoadedSprite(Item::kIconSheet, m_Items[i]->SpriteName) : nullptr);
            cell->Icon->set_enabled(!keyCell);
        }
        CatalogSetText(cell->Label, keyCell ? TextUtils::ToUpper(LocalizedText::Get(kKeyLabelKey)) : std::string());
        if (cell->Button)
            cell->Button->set_interactable(!keyCell);
    }
    CatalogSetText(m_View->TitleLabel, layout == table.Layouts.end() ? std::string() : TextUtils::ToUpper(LocalizedText::Get(layout->second.TitleKey)));
}

// Applies the player's progress to the cells Build prepared and returns how many of the row's
// items have been seen. The count runs over m_Items, so it stays right when there are fewer cells
// than items or no view at all.
int32_t ItemCatalogRow::UpdateCells(const Player* player, const ItemCatalogSeen& seen)
{
    int32_t met = 0;
    for (const ItemRef& item : m_Items)
        met += seen.Has(item->Id) ? 1 : 0;
    // Every item cell, the last one included; the key cell after them.
    for (size_t i = 0; i < m_Cells.size() && i < m_Items.size(); ++i)
    {
        const bool known = seen.Has(m_Items[i]->Id);
        m_Cells[i]->SetState(false, false, !known, known, false);
    }
    if (m_View && m_View->LockLabel)
    {
        const bool shows = ShowsLockText(player);
        m_View->LockLabel->set_enabled(shows);
        if (shows)
            CatalogSetText(m_View->LockLabel, GetLockText(player));
    }
    // The key cell exists only if TakeCells delivered all the cells asked for. It is dimmed while
    // the row is locked.
    if (m_Cells.size() > m_Items.size())
        m_Cells[m_Items.size()]->SetState(false, false, !IsUnlocked(player, seen), false, false);
    return met;
}

int32_t ItemCatalogRow::GetRequiredFloor() const
{
    const ItemCatalogTable& table = ItemCatalogTable::Current();
    const auto floor = table.RequiredFloors.find(m_Key);
    // -1 stands for no requirement. Parse refuses floors below 1, so it cannot be mistaken for a
    // floor from the file.
    return floor == table.RequiredFloors.end() ? -1 : floor->second;
}

bool ItemCatalogRow::IsUnlocked(const Player* player, const ItemCatalogSeen&) const { return IsFloorReached(player); }

bool ItemCatalogRow::IsFloorReached(const Player* player) const
{
    const int32_t required = GetRequiredFloor();
    // Without a requirement the row is open even when there is no player. With a required floor of
    // 12, floor 11 is not enough and 12 is.
    return required < 0 || (player && player->GetFloorNumber(true) >= required);
}

std::string ItemCatalogRow::GetLockText(const Player* player) const
{
    if (IsFloorReached(player))
        return {};
    TextContext context;
    context.Set("floor", std::to_string(GetRequiredFloor()));
    return MenuHelper::Colorize(LocalizedText::Get(kLockKey, context));
}

// This kind of row ignores the floor and opens with the first of its items seen. Without items it
// stays locked.
bool LimitedItemCatalogRow::IsUnlocked(const Player*, const ItemCatalogSeen& seen) const
{
    return std::any_of(m_Items.begin(), m_Items.end(), [&](const ItemRef& item) { return seen.Has(item->Id); });
}

std::string ItemCatalogMenu::GetTabTitle(int32_t tab)
{
    // Tab 2 has no title while none of its keys is available to the player.
    if (tab == 2 && CountAvailableCatalogKeys(CatalogPlayer()) <= 0)
        return {};
    if (tab < 0 || tab > 2)
        return {};
    return TextUtils::ToUpper(LocalizedText::Get(kTabKeys[tab]));
}

std::vector<int32_t> ItemCatalogMenu::GetTabKeys(int32_t tab)
{
    const ItemCatalogTable& table = ItemCatalogTable::Current();
    // Both limits are needed: a table from SetForTesting may have fewer or more than three tabs.
    if (tab < 0 || tab >= static_cast<int32_t>(table.Tabs.size()) || tab > 2)
        return {};
    // Works on a copy, so removing the limited key does not change the shared table.
    std::vector<int32_t> keys = table.Tabs[static_cast<size_t>(tab)];
    if (tab == 1)
        keys.erase(std::remove(keys.begin(), keys.end(), kLimitedKey), keys.end());
    return keys;
}

std::unique_ptr<ItemCatalogRow> ItemCatalogMenu::CreateRow(OrvanEngine::Ref<ItemCatalogRowView> view, int32_t key)
{
    if (key == kLimitedKey)
        return std::make_unique<LimitedItemCatalogRow>(std::move(view), key);
    return std::make_unique<ItemCatalogRow>(std::move(view), key);
}

// Joins the ids in the player's level record with those of the active character. Without a player
// the set is empty, and with an active index outside the characters only the level record counts.
ItemCatalogSeen::ItemCatalogSeen(const Player* player)
{
    if (!player)
        return;
    m_Ids.insert(player->levelRecord.ItemIds.begin(), player->levelRecord.ItemIds.end());
    const int32_t active = player->activeCharacterIndex;
    if (active < 0 || active >= static_cast<int32_t>(player->characters.size()))
        return;
    if (const Character* hero = player->characters[static_cast<size_t>(active)].get())
        m_Ids.insert(hero->Stats.ItemIds.begin(), hero->Stats.ItemIds.end());
}

// Builds the whole set for one question; code that checks many items should make one
// ItemCatalogSeen and reuse it, as Rebuild and UpdateRows do.
bool ItemCatalogMenu::HasSeenItem(const Player* player, const std::string& id) { return ItemCatalogSeen(player).Has(id); }

bool ItemCatalogMenu::IsCatalogKeyAvailable(const ItemCatalogSeen& seen, int32_t key)
{
    const ItemCatalogTable& table = ItemCatalogTable::Current();
    const auto layout = table.Layouts.find(key);
    if (layout == table.Layouts.end())
        return false;
    if (key != kLimitedKey)
        return true;
    // The limited key is left out completely until one of its items has been seen, whereas other
    // keys get a row even while locked.
    return std::any_of(layout->second.Items.begin(), layout->second.Items.end(), [&](const std::string& id) { return seen.Has(id); });
}

int32_t ItemCatalogMenu::CountAvailableCatalogKeys(const Player* player)
{
    const ItemCatalogSeen seen(player);
    int32_t count = 0;
    for (int32_t key : GetTabKeys(2))
        count += IsCatalogKeyAvailable(seen, key) ? 1 : 0;
    return count;
}

int32_t ItemCatalogMenu::ShownTab() const
{
    // Opened by anything but the tabbed window the catalogue shows tab 0.
    const OrvanEngine::Ref<StackedContentWindow> window = Opener.As<StackedContentWindow>();
    const int32_t tab = window && window->Host ? window->Host->get_SelectedTab() : 0;
    return tab >= 0 && tab <= 2 ? tab : 0;
}

OrvanEngine::Ref<ItemCatalogRowView> ItemCatalogMenu::TakeView()
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::DebugOptionPool);
    if (pool)
    {
        go = pool->Get();
        // The pool can hand out an object without a row view. That one goes back to the pool and a
        // new row is made from the prefab instead.
        if (go && !go->GetComponent<ItemCatalogRowView>())
        {
            pool->Release(go);
            go = nullptr;
        }
    }
    if (!go)
        if (const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(ItemCatalogRowView::kPrefabPath))
            go = OrvanEngine::Object::Instantiate(prefab).As<OrvanEngine::GameObject>();
    const OrvanEngine::Ref<ItemCatalogRowView> view = go ? go->GetComponent<ItemCatalogRowView>() : nullptr;
    if (!view)
        LogError(std::string(kLogPrefix) + "the row prefab " + ItemCatalogRowView::kPrefabPath + " has no catalogue row");
    return view;
}

void ItemCatalogMenu::Rebuild()
{
    if (ScrollView)
        ScrollView->set_verticalNormalizedPosition(1.0f);
    // The old views go back to the pool before new ones are taken, so the same objects can be used
    // again for the new tab.
    Clear();
    const Player* player = CatalogPlayer();
    const int32_t tab = ShownTab();
    const ItemCatalogSeen seen(player);
    for (int32_t key : GetTabKeys(tab))
    {
        if (!IsCatalogKeyAvailable(seen, key))
            continue;
        const OrvanEngine::Ref<ItemCatalogRowView> view = TakeView();
        // A key without a view is skipped before either list grows, which keeps m_Views and m_Rows
        // at matching indexes.
        if (!view)
            continue;
        view->get_transform()->SetParent(RowsParent ? OrvanEngine::Ref<OrvanEngine::Transform>(RowsParent) : get_transform(), false);
        // A pooled view may already sit among the parent's children, so it is moved to the end to
        // make the rows follow the order of the keys.
        view->get_transform()->SetAsLastSibling();
        view->get_gameObject()->SetActive(true);
        m_Views.push_back(view);
        m_Rows.push_back(CreateRow(view, key));
    }
}

void ItemCatalogMenu::Clear()
{
    // The rows hold references to the views and their cells, so they are dropped before the views
    // are released.
    m_Rows.clear();
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::DebugOptionPool);
    for (const OrvanEngine::Ref<ItemCatalogRowView>& view : m_Views)
    {
        if (!view)
            continue;
        if (pool)
            pool->Release(view->get_gameObject());
        else
            OrvanEngine::Object::Destroy(view->get_gameObject());
    }
    m_Views.clear();
}

void ItemCatalogMenu::UpdateRows()
{
    const Player* player = CatalogPlayer();
    // The seen ids are collected once and shared by all rows in this pass.
    const ItemCatalogSeen known(player);
    std::string line;
    for (const std::unique_ptr<ItemCatalogRow>& row : m_Rows)
    {
        const int32_t seen = row->UpdateCells(player, known);
        // Adds one entry per row to the log line: a row with key 4, two of six items seen and its
        // condition met gives "key 4 2/6 open".
        line += (line.empty() ? "" : ", ") + std::string("key ") + std::to_string(row->get_Key()) + " " + std::to_string(seen) + "/" +
                std::to_string(row->get_Items().size()) + (row->IsUnlocked(player, known) ? " open" : " locked");
    }
    Log(std::string(kLogPrefix) + "tab " + std::to_string(ShownTab()) + ": " + (line.empty() ? std::string("no rows") : line));
}

// The argument is not used: Rebuild asks ShownTab, which reads the tab from the window's host. The
// host must therefore hold the new selection before this is called.
void ItemCatalogMenu::OnTabSelected(int32_t)
{
    Rebuild();
    OnRefresh();
}

OrvanEngine::Enumerator ItemCatalogMenu::OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    Rebuild();
    OnRefresh();
    co_return;
}

// Only updates the rows that exist. A change of tab or of the available keys needs Rebuild first.
void ItemCatalogMenu::OnRefresh()
{
    if (const OrvanEngine::Ref<CanvasMenuBase> window = Opener.As<CanvasMenuBase>())
        window->SetTitle(TextUtils::ToUpper(LocalizedText::Get(kTitleKey)), std::string(), std::string());
    UpdateRows();
}
} // namespace Game
