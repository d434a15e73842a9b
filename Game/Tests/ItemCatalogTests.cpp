// The item catalogue: its table checked where it enters, the tabs' keys and
// titles, the items' order, the lock rule by floor and the limited row, and
// the cells' seen state (the last item included) after a rebuild.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Screens/Social/ItemCatalogMenu.h"
#include "Game/Screens/Windows/ContentPanelHost.h"
#include "Game/Screens/Windows/StackedContentWindow.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/SavedTextTable.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// Key 29 is listed under tab 1 as well as tab 2, to show that tab 1 drops it. The item "missing"
// is not in the inventory, and only key 2 has a required floor.
constexpr const char* kCatalogTable = R"({
  "tabs": [[1, 2], [26, 29], [29]],
  "layouts": [{"key": 1, "title": "catalog.key.weapons", "items": ["low_weapon", "high_weapon", "low_armour", "missing"]},
              {"key": 2, "title": "catalog.key.armour", "items": ["low_armour"]},
              {"key": 26, "title": "catalog.key.materials", "items": ["ore"]},
              {"key": 29, "title": "catalog.key.limited", "items": ["rare"]}],
  "requiredFloors": [{"key": 2, "floor": 4}]})";

// Makes an object with a RectTransform and, if a parent is given, hangs it below. The false keeps
// the local placement instead of the world one.
Ref<OrvanEngine::GameObject> CatalogObject(const char* name, const Ref<OrvanEngine::Transform>& parent)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    go->AddComponent<OrvanEngine::RectTransform>();
    if (parent)
        go->get_transform()->SetParent(parent, false);
    return go;
}

// Builds by hand the cell that the game would otherwise get ready-made: the frame on the cell's
// own object, the icon and label on children. It is installed as the rows' cell maker.
Ref<ItemCatalogCell> MakeCatalogCell()
{
    const Ref<OrvanEngine::GameObject> go = CatalogObject("Cell", nullptr);
    Ref<ItemCatalogCell> cell = go->AddComponent<ItemCatalogCell>();
    cell->Frame = go->AddComponent<OrvanEngine::UI::Image>();
    cell->Icon = CatalogObject("Icon", go->get_transform())->AddComponent<OrvanEngine::UI::Image>();
    cell->Label = CatalogObject("Label", go->get_transform())->AddComponent<OrvanEngine::UI::Text>();
    return cell;
}

// Sets the two labels that the tests read. The cells are not made here; the view gets them from
// the cell maker.
Ref<ItemCatalogRowView> MakeRowView()
{
    const Ref<OrvanEngine::GameObject> go = CatalogObject("Row", nullptr);
    Ref<ItemCatalogRowView> view = go->AddComponent<ItemCatalogRowView>();
    view->TitleLabel = CatalogObject("Title", go->get_transform())->AddComponent<OrvanEngine::UI::Text>();
    view->LockLabel = CatalogObject("Lock", go->get_transform())->AddComponent<OrvanEngine::UI::Text>();
    return view;
}

// A small inventory, one player with one hero, and the catalogue table above. Tables, texts and
// the cell maker are static, so TearDown has to put them back.
struct ItemCatalogWorld : GameWorld
{
    // Keeps the text table that SetUp replaces, for TearDown to restore.
    SavedTextTable saved;
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    // A shortcut into the model, which owns the player. It is set in SetUp and is valid as long as
    // the model keeps that player.
    Player* player = nullptr;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        // The classes must be registered before the helpers add images and texts to objects.
        OrvanEngine::UI::RegisterUIScriptClasses();
        ItemTables::Reset();
        // These ids match the numbers in the last column of the inventory text below, so each item
        // finds its definition.
        for (int32_t id : {1, 2, 3})
            ItemTables::Definitions().Set(id, {1, 10});
        auto inventory = std::make_shared<Inventory>();
        // One item per line with tab-separated columns. The last column is the definition number
        // that the row's order uses: 3 for high_weapon, 2 for rare and 1 for the others.
        inventory->LoadText("low_weapon\titem.a\tWeapon\t\ts1\t\t1\nhigh_weapon\titem.b\tWeapon\t\ts2\t\t3\nlow_armour\titem.c\tArmour\t\ts3\t\t1\n"
                            "ore\titem.d\tMaterial\t\ts4\t\t1\nrare\titem.e\tWeapon\t\ts5\t\t2\n",
                            "Config/Items1");
        ServiceRegistry::set_Inventory(inventory);
        model->player = std::make_shared<Player>();
        model->player->characters.push_back(std::make_shared<Character>());
        player = model->player.get();
        ServiceRegistry::set_Game(model);
        // Goes through the real parser, so the test table has to pass the same checks as a shipped
        // one.
        ItemCatalogTable::SetForTesting(ItemCatalogTable::Parse(kCatalogTable));
        // Must be installed before a row is created, since rows get their cells from it.
        ItemCatalogRowView::CellMaker() = MakeCatalogCell;
        auto texts = std::make_shared<LocalizedTextTable::Texts>();
        // Only the texts that the tests read are given. The titles of keys 2, 26 and 29 have no
        // entry here.
        for (const auto& [key, text] : {std::pair<const char*, const char*>{"catalog.key.weapons", "Weapons"}, {"catalog.locked", "Opens on floor $floor$"},
                                        {"catalog.tab.gear", "Gear"}, {"catalog.tab.materials", "Materials"}, {"catalog.tab.limited", "Limited"}})
            texts->Add(key, text);
        LocalizedText::SetTable(LocalizedTextTable(texts, false));
    }
    void TearDown() override
    {
        // Cleared so that no later test builds its rows from this file's cells.
        ItemCatalogRowView::CellMaker() = nullptr;
        ItemCatalogTable::Clear();
        ServiceRegistry::Clear(GameService::Inventory);
        ServiceRegistry::set_Game(nullptr);
        ItemTables::Reset();
        // Puts the earlier texts back before the base world is torn down.
        saved.Restore();
        GameWorld::TearDown();
    }
};

TEST_F(ItemCatalogWorld, TheTableIsRefusedByFieldWhereItEnters)
{
    struct Case
    {
        const char* table;
        const char* error;
    };
    // Each error names the path to the offending field, with its indexes, and then the reason. The
    // value 4294967296 is 2 to the power of 32: cut to 32 bits it would turn into 0, so the
    // message must show the number as written.
    const Case cases[] = {
        {R"({"tabs": [[1], [], []], "layouts": []})", "tabs[0][0]: key 1 has no layout"},
        {R"({"tabs": [[], []], "layouts": []})", "tabs: 2 lists, not 3"},
        {R"({"tabs": [[], [], []], "layouts": [{"key": -1, "title": "t", "items": []}]})", "layouts[0].key: -1 is no key"},
        {R"({"tabs": [[], [], []], "layouts": [{"key": 1, "title": "", "items": []}]})", "layouts[0].title: empty"},
        {R"({"tabs": [[], [], []], "layouts": [{"key": 1, "title": "t", "items": []}, {"key": 1, "title": "t", "items": []}]})",
         "layouts[1].key: 1 is listed twice"},
        {R"({"tabs": [[], [], []], "layouts": [], "requiredFloors": [{"key": 1, "floor": 0}]})", "requiredFloors[0].floor: 0 is no floor number"},
        {R"({"tabs": [[], [], []], "layouts": [], "requiredFloors": [{"key": 1, "floor": 4294967296}]})",
         "requiredFloors[0].floor: 4294967296 is no floor number"},
    };
    for (const Case& c : cases)
    {
        try
        {
            ItemCatalogTable::Parse(c.table);
            // Reached only if Parse accepted the table. It names the table and lets the remaining
            // cases run.
            ADD_FAILURE() << c.table;
        }
        catch (const std::exception& e)
        {
            EXPECT_EQ(ErrorMessage(e), std::string("Config/ItemCatalog: ") + c.error) << c.table;
        }
    }
    std::string many = R"({"tabs": [[], [], []], "layouts": [{"key": 1, "title": "t", "items": [)";
    // The loop includes kMaxItems itself and so writes kMaxItems + 1 entries, one more than
    // allowed.
    for (size_t i = 0; i <= ItemCatalogTable::kMaxItems; ++i)
        many += std::string(i ? "," : "") + "\"x\"";
    // The closing brackets are added here to make the text valid JSON, so the refusal comes from
    // the item count and not from the syntax.
    EXPECT_THROW(ItemCatalogTable::Parse(many + "]}]}"), std::exception) << "a layout beyond its bound";
}

TEST_F(ItemCatalogWorld, TabsListTheirKeysWithoutTheLimitedOneInTabOneAndTabTwoOnlyOnceItCounts)
{
    EXPECT_EQ(ItemCatalogMenu::GetTabKeys(0), (std::vector<int32_t>{1, 2}));
    // The table lists 26 and 29 for this tab, so the missing 29 is taken out by the menu.
    EXPECT_EQ(ItemCatalogMenu::GetTabKeys(1), (std::vector<int32_t>{26})) << "tab 1 never lists key 29";
    EXPECT_EQ(ItemCatalogMenu::GetTabKeys(2), (std::vector<int32_t>{29}));
    // A tab outside 0 to 2 gives an empty list instead of an error, on either side.
    EXPECT_TRUE(ItemCatalogMenu::GetTabKeys(3).empty());
    EXPECT_TRUE(ItemCatalogMenu::GetTabKeys(-1).empty());
    // The stored text is "Gear"; the menu turns titles to upper case.
    EXPECT_EQ(ItemCatalogMenu::GetTabTitle(0), "GEAR");
    EXPECT_EQ(ItemCatalogMenu::CountAvailableCatalogKeys(player), 0);
    // The title stays empty although its text exists, because the count of limited items is still
    // 0.
    EXPECT_EQ(ItemCatalogMenu::GetTabTitle(2), "") << "no limited item met yet";
    EXPECT_EQ(ItemCatalogMenu::GetTabTitle(3), "");
    // Met by the active hero.
    player->characters[0]->Stats.ItemIds.push_back("rare");
    EXPECT_EQ(ItemCatalogMenu::CountAvailableCatalogKeys(player), 1);
    EXPECT_EQ(ItemCatalogMenu::GetTabTitle(2), "LIMITED");
    // An active index past the heroes reads the player's own record only.
    player->activeCharacterIndex = 5;
    // The player has one hero, so index 5 names none. "rare" is in that hero's statistics only,
    // and the player's own record is empty.
    EXPECT_FALSE(ItemCatalogMenu::HasSeenItem(player, "rare"));
}

TEST_F(ItemCatalogWorld, ARowSortsItsItemsSkipsUnknownOnesAndMarksEachCellSeenOrNot)
{
    // Has to exist before the row is created, because the unknown item is logged during creation.
    OrvanEngine::scripttest::ScriptLogCapture log;
    const Ref<ItemCatalogRowView> view = MakeRowView();
    std::unique_ptr<ItemCatalogRow> row = ItemCatalogMenu::CreateRow(view, 1);
    // The higher definition first, then by kind: weapons (1) before armour (2).
    std::vector<std::string> ids;
    for (const ItemRef& item : row->get_Items())
        ids.push_back(item->Id);
    // high_weapon has definition 3 and comes first. The other two share definition 1, so their
    // kind decides. "missing" leaves no gap.
    EXPECT_EQ(ids, (std::vector<std::string>{"high_weapon", "low_weapon", "low_armour"}));
    bool logged = false;
    for (const std::string& m : log.Messages())
        logged |= m == std::string(ItemCatalogRow::kUnknownItemError) + "missing";
    EXPECT_TRUE(logged) << "the unknown id is logged";
    EXPECT_EQ(ToUTF8(view->TitleLabel->get_text()), "WEAPONS");
    // The last item is the one met: every item cell shows its state, the last included.
    player->levelRecord.ItemIds = {"low_armour"};
    // Met by the active hero counts too; the menu's log line shows the count the cells were set from.
    player->characters[0]->Stats.ItemIds = {"low_armour", "rare"};
    // Returns the number of items met in this row. low_armour is in both records but counts once,
    // and "rare" belongs to another key.
    EXPECT_EQ(row->UpdateCells(player, ItemCatalogSeen(player)), 1);
    // Three item cells and, after them, the cell for the key itself.
    const auto cells = view->TakeCells(4);
    ASSERT_EQ(cells.size(), 4u);
    // The first two items have not been met and are dimmed. This dimming is separate from the
    // lock, as the row is open.
    EXPECT_TRUE(cells[0]->get_Dimmed());
    EXPECT_TRUE(cells[1]->get_Dimmed());
    EXPECT_FALSE(cells[2]->get_Dimmed());
    EXPECT_TRUE(cells[2]->get_Seen());
    // Dimming scales the icon's colour, so its red value drops from 1.0 to the factor itself.
    EXPECT_FLOAT_EQ(cells[0]->Icon->get_color().r, ItemCatalogCell::kDimFactor);
    EXPECT_FLOAT_EQ(cells[2]->Icon->get_color().r, 1.0f);
    EXPECT_FALSE(cells[3]->get_Dimmed()) << "a key without a floor is open";
    // Key 1 has no required floor, so there is no lock text to show.
    EXPECT_FALSE(view->LockLabel->get_enabled());
}

TEST_F(ItemCatalogWorld, AKeyIsLockedBelowItsFloorAndTheLimitedRowOpensOnceMet)
{
    const Ref<ItemCatalogRowView> view = MakeRowView();
    // Key 2 has a single item, low_armour, and opens at floor 4.
    std::unique_ptr<ItemCatalogRow> row = ItemCatalogMenu::CreateRow(view, 2);
    EXPECT_EQ(row->GetRequiredFloor(), 4);
    struct Case
    {
        int32_t floor;
        bool unlocked;
    };
    // Floors 3 and 4 lie on either side of the limit, which is inclusive: the row opens on floor 4
    // itself.
    for (const Case c : {Case{1, false}, Case{3, false}, Case{4, true}, Case{9, true}})
    {
        // The player's index counts from 0 while the table's floors count from 1, so floor 4 is
        // index 3.
        player->floorIndex = c.floor - 1;
        // The label and the cells change only on an update, so it must come before the checks
        // below.
        row->UpdateCells(player);
        EXPECT_EQ(row->IsUnlocked(player), c.unlocked) << c.floor;
        EXPECT_EQ(view->LockLabel->get_enabled(), !c.unlocked) << c.floor;
        // Cell 0 is the one item and cell 1 is the key cell, which is dimmed by the lock and not
        // by what was met.
        EXPECT_EQ(view->TakeCells(2)[1]->get_Dimmed(), !c.unlocked) << "the key cell at floor " << c.floor;
        // The number is put in place of $floor$ in the text; an open row must not contain the
        // sentence at all.
        EXPECT_EQ(row->GetLockText(player).find("Opens on floor 4") != std::string::npos, !c.unlocked) << c.floor;
    }
    // -1 means that the table sets no floor for the key.
    EXPECT_EQ(ItemCatalogMenu::CreateRow(MakeRowView(), 26)->GetRequiredFloor(), -1);
    std::unique_ptr<ItemCatalogRow> limited = ItemCatalogMenu::CreateRow(MakeRowView(), ItemCatalogMenu::kLimitedKey);
    EXPECT_FALSE(limited->IsUnlocked(player));
    // No floor would open this row, so it is closed without showing a lock text.
    EXPECT_FALSE(limited->ShowsLockText(player));
    // The player's own record is enough to open the row; the hero's statistics stay empty here.
    player->levelRecord.ItemIds.push_back("rare");
    EXPECT_TRUE(limited->IsUnlocked(player));
}

// Only the tabbed window's host names a tab; any other opener, or a tab out of range, shows tab 0.
TEST_F(ItemCatalogWorld, OpenedOutsideTheTabbedWindowTheCatalogueShowsTabZero)
{
    const Ref<OrvanEngine::GameObject> go = CatalogObject("Catalogue", nullptr);
    const Ref<ItemCatalogMenu> menu = go->AddComponent<ItemCatalogMenu>();
    EXPECT_EQ(menu->ShownTab(), 0) << "no opener";
    const Ref<OrvanEngine::GameObject> other = CatalogObject("Other", nullptr);
    // A component that is not a tabbed window must be recognised as such and lead to tab 0.
    menu->Opener = other->AddComponent<OrvanEngine::UI::Text>();
    EXPECT_EQ(menu->ShownTab(), 0) << "an opener of another kind";
    const Ref<OrvanEngine::GameObject> frame = CatalogObject("Window9", nullptr);
    const Ref<StackedContentWindow> window = frame->AddComponent<StackedContentWindow>();
    // The opener now has the right type, but its Host is still unset, which must be handled before
    // a tab is read.
    menu->Opener = window;
    EXPECT_EQ(menu->ShownTab(), 0) << "a window without its tab host";
    window->Host = frame->AddComponent<ContentPanelHost>();
    // Pairs of the host's tab and the tab shown. 1 and 2 pass through; 5 and -1 are outside the
    // three tabs and fall back to 0.
    for (const auto& [selected, shown] : {std::pair{2, 2}, std::pair{1, 1}, std::pair{5, 0}, std::pair{-1, 0}})
    {
        // The menu is not told of the change, so ShownTab has to read the host's selection at each
        // call.
        window->Host->SelectTab(selected);
        EXPECT_EQ(menu->ShownTab(), shown) << "host tab " << selected;
    }
}
} // namespace
} // namespace Game::test
