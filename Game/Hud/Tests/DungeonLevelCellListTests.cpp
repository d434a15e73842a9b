// The floor map's level cells: which cells are available from the gates passed,
// which cell is the target and whether its reveal plays, the stored selection
// (hostile values counting as none), the scroll positions and the cells' looks.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/FloorMap/DungeonLevelCellList.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/KeyedFloors.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Sprite.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

class CellSheet final : public Ui::ISpriteCache
{
public:
    std::map<std::string, Ref<OrvanEngine::Sprite>> sprites;
    bool IsSheetLoaded(const std::string&) override { return true; }
    void LoadSheet(const std::string&) override {}
    void UnloadSheet(const std::string&, bool) override {}
    Ref<OrvanEngine::Sprite> GetLoadedSprite(const std::string& sheet, const std::string& name) override
    {
        if (sheet != DungeonLevelCell::kSheet)
            return nullptr;
        Ref<OrvanEngine::Sprite>& sprite = sprites[name];
        if (!sprite)
            sprite = OrvanEngine::scripttest::MakeTestSprite({});
        return sprite;
    }
};

// The cell visual as the prefab builds it: a button with an icon, a hidden mark and a label.
class VisualLoader : public OrvanEngine::MonoBehaviour, public Core::IAssetLoader
{
public:
    std::vector<std::string> asked;
    bool get_IsReady() const override { return true; }
    bool get_UseBundles() const override { return false; }
    void set_UseBundles(bool) override {}
    int32_t PrefabCount() const override { return 0; }
    Ref<OrvanEngine::GameObject> Instantiate(std::string_view name) override
    {
        asked.emplace_back(name);
        if (name != DungeonLevelCell::kVisualPath)
            return nullptr;
        Ref<OrvanEngine::GameObject> visual = OrvanEngine::New<OrvanEngine::GameObject>("Visual");
        visual->AddComponent<OrvanEngine::RectTransform>()->set_sizeDelta(OrvanEngine::Vector2(160, 120));
        visual->AddComponent<OrvanEngine::UI::Image>();
        visual->AddComponent<OrvanEngine::UI::Button>();
        for (const char* part : {DungeonLevelCell::kIconName, DungeonLevelCell::kHiddenName, DungeonLevelCell::kLabelName})
        {
            Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(part);
            go->AddComponent<OrvanEngine::RectTransform>();
            go->get_transform()->SetParent(visual->get_transform(), false);
            if (std::string_view(part) == DungeonLevelCell::kLabelName)
                go->AddComponent<OrvanEngine::UI::Text>();
            else
                go->AddComponent<OrvanEngine::UI::Image>();
        }
        return visual;
    }
    Ref<OrvanEngine::GameObject> GetPrefab(std::string_view) override { return nullptr; }
};

struct DungeonLevelCellListWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<CellSheet> sheet = std::make_shared<CellSheet>();
    Ref<VisualLoader> loader;
    Ref<DungeonLevelCellList> list;
    Ref<OrvanEngine::RectTransform> content;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        static const bool registered = [] {
            OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameLevelCellTest.dll");
            img.Class<VisualLoader>("Game.Test", "CellVisualLoader").Base<OrvanEngine::MonoBehaviour>();
            return true;
        }();
        (void)registered;
        model->player = std::make_shared<Player>();
        ServiceRegistry::set_Game(model);
        Ui::ServiceRegistry::set_SpriteCache(sheet);
        loader = OrvanEngine::New<OrvanEngine::GameObject>("Loader")->AddComponent<VisualLoader>();
        Core::ServiceRegistry::set_AssetLoader(loader);
        auto levels = std::make_shared<DungeonLevelRegistry>();
        AddKeyedFloors(*levels, 3);
        ServiceRegistry::set_DungeonLevels(levels);
    }
    void TearDown() override
    {
        list = nullptr;
        content = nullptr;
        Core::ServiceRegistry::set_AssetLoader<VisualLoader>(nullptr);
        loader = nullptr;
        Ui::ServiceRegistry::set_SpriteCache(nullptr);
        ServiceRegistry::ClearServices();
        GameWorld::TearDown();
    }
    Player& player() { return *model->player; }
    // The list's cells from their names: "floor_1" a level cell, "#gate_1" a gate, "=name" a cell named so without keys.
    void Build(const std::vector<std::string>& names)
    {
        Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("List");
        root->SetActive(false);
        root->AddComponent<OrvanEngine::RectTransform>();
        list = root->AddComponent<DungeonLevelCellList>();
        list->ScrollView = root->AddComponent<OrvanEngine::UI::ScrollRect>();
        Ref<OrvanEngine::GameObject> cells = OrvanEngine::New<OrvanEngine::GameObject>(DungeonLevelCellList::kContainerName);
        content = cells->AddComponent<OrvanEngine::RectTransform>();
        content->set_sizeDelta(OrvanEngine::Vector2(200, 1000));
        cells->get_transform()->SetParent(root->get_transform(), false);
        float y = 400;
        for (const std::string& name : names)
        {
            const bool gate = name[0] == '#', bare = name[0] == '=';
            Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(bare || gate ? name.substr(1) : name);
            go->AddComponent<OrvanEngine::RectTransform>()->set_anchoredPosition(OrvanEngine::Vector2(0, y));
            y -= 200;
            go->AddComponent<OrvanEngine::UI::Image>();
            go->get_transform()->SetParent(cells->get_transform(), false);
            Ref<DungeonLevelCell> cell = go->AddComponent<DungeonLevelCell>();
            if (!bare)
                cell->SetKeys(gate ? std::string() : name, gate ? name.substr(1) : std::string());
        }
        root->SetActive(true);
    }
    // One letter a cell: L an available level, l an unavailable one, G a gate shown interactable, g one not, p a passed gate.
    std::string Looks() const
    {
        std::string out;
        for (const Ref<DungeonLevelCell>& cell : list->get_Cells())
        {
            if (cell->HasLevelKey())
                out += cell->get_Available() ? 'L' : 'l';
            else if (player().HasClaimedKey(cell->Gate()))
                out += 'p';
            else
                out += cell->get_Interactable() ? 'G' : 'g';
        }
        return out;
    }
    const Player& player() const { return *model->player; }
    Ref<OrvanEngine::Sprite> Sprite(const char* name) { return sheet->GetLoadedSprite(DungeonLevelCell::kSheet, name); }
    void Frames(int32_t n, float dt)
    {
        TestDevice::UnscaledDeltaTime() = dt;
        for (int32_t i = 0; i < n; ++i)
            GameWorld::Frame();
    }
};

TEST_F(DungeonLevelCellListWorld, ALevelCellIsAvailableFirstOrBehindAPassedGateAndTheFirstGateNotPassedIsTheTarget)
{
    struct Case
    {
        std::vector<std::string> cells;
        std::vector<std::string> passed;
        int32_t selected;   // stored selection; INT_MIN: none stored
        int32_t target;
        const char* looks;
    };
    const std::vector<std::string> chain = {"floor_1", "#gate_1", "floor_2", "#gate_2", "floor_3"};
    const Case cases[] = {
        // A new player: the first gate is the target and its reveal pending, so it is not available yet.
        {chain, {}, INT_MIN, 1, "Lglgl"},
        // Its reveal done: the gate can be tapped, the level behind it still waits.
        {chain, {}, 1, 1, "LGlgl"},
        {chain, {"gate_1"}, 1, 3, "LpLgl"},   // passed: the next gate is the target, its reveal pending
        {chain, {"gate_1"}, 3, 3, "LpLGl"},
        // All passed: the target is the first cell, whose reveal plays once for a new selection.
        {chain, {"gate_1", "gate_2"}, 3, 0, "lpLpL"},
        {chain, {"gate_1", "gate_2"}, 0, 0, "LpLpL"},
        // Two level cells in a row: the second is never available.
        {{"floor_1", "floor_2", "floor_3"}, {}, 0, 0, "Lll"},
        // A gate passed out of order opens only the level just behind it.
        {chain, {"gate_2"}, 1, 1, "LGlpL"},
    };
    for (const Case& c : cases)
    {
        Build(c.cells);
        player().claimedKeys = c.passed;
        player().storedInts.Clear();
        if (c.selected != INT_MIN)
            DungeonLevelCellList::SetSelectedIndex(player(), c.selected);
        list->RefreshCells();
        EXPECT_EQ(list->FindTargetIndex(), c.target) << c.looks;
        EXPECT_EQ(Looks(), c.looks) << c.target;
        const Ref<DungeonLevelCell>& target = list->get_Cells()[static_cast<size_t>(c.target)];
        EXPECT_EQ(list->IsPendingReveal(target.Get()), c.selected != c.target) << c.looks;
        list->get_gameObject()->SetActive(false);
    }
}

TEST_F(DungeonLevelCellListWorld, ARevealScrollsOverASecondOfRealTimeThenStoresTheSelectionOnce)
{
    Build({"floor_1", "floor_2", "floor_3"});
    player().claimedKeys.clear();
    ScriptLogCapture log;
    list->Show();
    ASSERT_TRUE(list->get_IsRevealing());
    EXPECT_EQ(Looks(), "lll") << "cell 0's reveal is pending";
    Frames(3, 0.25f);
    EXPECT_TRUE(list->get_IsRevealing()) << "three quarters of a second";
    EXPECT_EQ(list->SelectedIndex(), -1);
    Frames(3, 0.25f);
    EXPECT_FALSE(list->get_IsRevealing());
    EXPECT_EQ(list->SelectedIndex(), 0);
    EXPECT_EQ(Looks(), "Lll");
    // The next opening sees the selection and plays nothing.
    list->Show();
    EXPECT_FALSE(list->get_IsRevealing());
    EXPECT_EQ(MessagesWith(log, "reveal of cell").size(), 1u);
}

TEST_F(DungeonLevelCellListWorld, AGateStopsBeingTappableDuringItsRevealAndAnInterruptedRevealLeavesTheSelection)
{
    Build({"floor_1", "#gate_1", "floor_2"});
    player().claimedKeys.clear();
    list->Show();
    Frames(6, 0.25f);
    // The scroll is over; the gate waits its 1.2 s before its reward, not tappable meanwhile.
    const Ref<DungeonLevelCell>& gate = list->get_Cells()[1];
    EXPECT_TRUE(list->get_IsRevealing());
    EXPECT_FALSE(gate->get_Interactable());
    EXPECT_EQ(gate->get_IconSprite(), Sprite(DungeonLevelCell::kGateSprite));
    EXPECT_FLOAT_EQ(gate->get_VisualSize().x, 160 * DungeonLevelCell::kGateScale);
    EXPECT_FLOAT_EQ(gate->get_VisualSize().y, 120 * DungeonLevelCell::kGateScale);
    list->StopReveal();
    EXPECT_FALSE(list->get_IsRevealing());
    EXPECT_EQ(list->SelectedIndex(), -1) << "closed mid-reveal: it plays again next time";
    // Passed, the gate hides its icon and takes its built size; the level behind it shows available.
    player().claimedKeys = {"gate_1"};
    DungeonLevelCellList::SetSelectedIndex(player(), 0);
    list->RefreshCells();
    EXPECT_FALSE(gate->get_IconSprite());
    EXPECT_FLOAT_EQ(gate->get_VisualSize().x, 160);
    EXPECT_EQ(list->get_Cells()[2]->get_IconSprite(), Sprite(DungeonLevelCell::kAvailableSprite));
    EXPECT_EQ(list->get_Cells()[0]->get_IconSprite(), Sprite(DungeonLevelCell::kAvailableSprite));
    EXPECT_EQ(list->get_Cells()[2]->get_Label(), "floor_2");
    EXPECT_EQ(gate->get_Label(), "");
    // Refreshes never stack click actions.
    for (int i = 0; i < 3; ++i)
        list->RefreshCells();
    for (const Ref<DungeonLevelCell>& cell : list->get_Cells())
        EXPECT_EQ(cell->get_ClickListeners(), 1) << cell->Key();
    EXPECT_EQ(loader->asked.size(), 3u) << "one visual a cell, built once";
}

TEST_F(DungeonLevelCellListWorld, AHostileStoredSelectionCountsAsNoneWithOneWarning)
{
    Build({"floor_1", "#gate_1", "floor_2"});
    for (const int32_t stored : {3, INT_MAX, -2, INT_MIN})
    {
        ScriptLogCapture log;
        list->get_gameObject()->SetActive(false);
        Build({"floor_1", "#gate_1", "floor_2"});
        DungeonLevelCellList::SetSelectedIndex(player(), stored);
        EXPECT_EQ(list->SelectedIndex(), -1) << stored;
        list->RefreshCells();
        list->RefreshCells();
        EXPECT_EQ(MessagesWith(log, "stored selection").size(), 1u) << stored;
        EXPECT_EQ(list->FindTargetIndex(), 1) << stored;
        // The stored value is kept as it was until a reveal stores a new one.
        EXPECT_EQ(player().storedInts.Get(DungeonLevelCellList::kSelectedKey), stored);
    }
}

TEST_F(DungeonLevelCellListWorld, CellsWithoutKeysAreLevelsNamedByTheirObjectsAndScrollPositionsStayWithinTheView)
{
    Build({"=floor_2", "#gate_9", "=nowhere"});
    ASSERT_EQ(list->get_Cells().size(), 3u);
    EXPECT_EQ(list->get_Cells()[0]->Key(), "floor_2");
    EXPECT_EQ(list->get_Cells()[1]->Key(), "");
    EXPECT_EQ(list->get_Cells()[1]->Gate(), "gate_9");
    EXPECT_EQ(list->get_Cells()[2]->Key(), "nowhere");
    struct Case
    {
        float height, y, position;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1000, 0, 0.5f},
        {1000, 200, 0.736f},
        {1000, 500, 1},       // clamped
        {1000, -500, 0},      // clamped
        {0, 100, 0},          // no content to scroll
        {1000, nan, 0},
        {-5, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(DungeonLevelCellList::ScrollPositionFor(c.height, c.y), c.position, 1e-5f) << c.height << " " << c.y;
    // A pending scroll is applied again on the next frame, then dropped.
    list->SetScrollPosition(0.25f);
    list->ApplyPendingScroll();
    list->ApplyPendingScroll();
}
} // namespace
} // namespace Game::test
