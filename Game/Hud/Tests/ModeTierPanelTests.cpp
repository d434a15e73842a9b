// The mode's tier panel: one row per tier record, the balance's tiers from the
// highest down with the current one lit, a tier without a record leaves the panel
// as it was with one error, and event 131 refreshes it only while it is enabled.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/MainScreen/ModeTierPanel.h"
#include "Game/Menus/StubMenus.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// SetUp wires a live panel by hand and publishes the model. A test then changes the player's
// modeState, drives the panel by Refresh, by OnEnable or by an event, and compares the rows
// through Shown.
struct ModeTierPanelWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    Ref<ModeTierPanel> panel;
    const std::vector<ModeTierRecord> records = {
        {1, "tier.a", "level_icon1"}, {2, "tier.b", "level_icon2"}, {3, "tier.c", "level_icon3"}, {4, "tier.d", "level_icon4"}};
    // The balance starts at tier 2 although there are four records, so three rows get filled and
    // the fourth stays empty, which Shown prints as "-".
    const std::vector<ModeTierRow> rows = {{2, 100, "", 0}, {3, 300, "", 0}, {4, 700, "", 0}};

    // Makes an object with a RectTransform, hangs it under the parent and hands back the added
    // component, not the object; callers that need the object ask the component for it.
    template <typename T>
    static Ref<T> Child(const char* name, const Ref<OrvanEngine::GameObject>& parent)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(parent->get_transform(), false);
        return go->AddComponent<T>();
    }
    static std::string TextOf(const Ref<OrvanEngine::UI::Text>& t) { return t && t->get_text() ? t->get_text()->ToUTF8() : std::string(); }

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        model->player = std::make_shared<Player>();
        // OnEnable takes no arguments, so the tests that call it depend on the model published
        // here, while those that call Refresh pass the player themselves.
        ServiceRegistry::set_Game(model);
        Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("Tiers");
        root->AddComponent<OrvanEngine::RectTransform>();
        panel = root->AddComponent<ModeTierPanel>();
        panel->CurrentName = Child<OrvanEngine::UI::Text>("Name", root);
        panel->PointsText = Child<OrvanEngine::UI::Text>("Points", root);
        panel->ThirdLabel = Child<OrvanEngine::UI::Text>("ListLabel", root);
        panel->CurrentIcon = Child<OrvanEngine::UI::Image>("Icon", root);
        Ref<OrvanEngine::GameObject> list = OrvanEngine::New<OrvanEngine::GameObject>("List");
        list->AddComponent<OrvanEngine::RectTransform>();
        list->get_transform()->SetParent(root->get_transform(), false);
        Ref<ModeTierPanelRow> row = Child<ModeTierPanelRow>("Row", list);
        const Ref<OrvanEngine::GameObject> go = row->get_gameObject();
        row->Highlight = Child<OrvanEngine::UI::Image>("Lit", go);
        row->Icon = Child<OrvanEngine::UI::Image>("Icon", go);
        row->NameText = Child<OrvanEngine::UI::Text>("Name", go);
        row->ThresholdText = Child<OrvanEngine::UI::Text>("Threshold", go);
        // The filled parts are the row's own icon and name, not extra objects. Shown relies on
        // this when it reads FilledA's enabled flag to tell a filled row from an empty one.
        row->FilledA = row->Icon;
        row->FilledB = row->NameText;
        panel->RowTemplate = go;
        // Build comes last because it makes the rows from RowTemplate, whose parts must be wired
        // by then. Four records give four rows, and the template itself ends up inactive.
        panel->Build(records.size());
    }
    void TearDown() override
    {
        panel = nullptr;
        // The config and the services are reached through static calls and outlive the fixture, so
        // they are emptied here or the next test would start with this one's balance and model.
        ConfigProvider::Current().Reset();
        ServiceRegistry::ClearServices();
        GameWorld::TearDown();
    }
    std::string Shown() const
    {
        std::string line;
        // Each row adds an optional "*", then name=threshold or "-", then a space, so expected
        // strings must end with a space too. With tier 3 current the line is "tier.d=700
        // *tier.c=300 tier.b=100 - ".
        for (const Ref<ModeTierPanelRow>& row : panel->get_Rows())
            line += (row->get_IsHighlighted() ? "*" : "") + (row->FilledA->get_enabled() ? row->get_Name() + "=" + row->get_Threshold() : std::string("-")) + " ";
        return line;
    }
};

TEST_F(ModeTierPanelWorld, TheTiersShowFromTheHighestDownWithTheCurrentOneLit)
{
    ASSERT_EQ(panel->get_Rows().size(), 4u);
    EXPECT_FALSE(panel->RowTemplate->get_activeSelf());
    EXPECT_EQ(TextOf(panel->ThirdLabel), "MODE.TIER.LIST");
    struct Case
    {
        int32_t tier, points;
        // The heading shows the record's name in capitals, while the rows give it as the record
        // spells it.
        const char* name;
        const char* rows;
    };
    // Tier 1 has a record but no balance row, so its name shows in the heading and no row is lit.
    const Case cases[] = {
        {1, 0, "TIER.A", "tier.d=700 tier.c=300 tier.b=100 - "},
        {3, 450, "TIER.C", "tier.d=700 *tier.c=300 tier.b=100 - "},
        {4, 700, "TIER.D", "*tier.d=700 tier.c=300 tier.b=100 - "},
    };
    for (const Case& c : cases)
    {
        ModeState& mode = model->player->modeState;
        mode.tier = c.tier;
        mode.points = c.points;
        // Set again for each case: otherwise the case with 700 points would pass on the flag
        // already cleared by the one with 450.
        mode.pointsHidden = true;
        panel->Refresh(model->player.get(), records, rows);
        EXPECT_EQ(TextOf(panel->CurrentName), c.name) << c.tier;
        EXPECT_EQ(TextOf(panel->PointsText), std::to_string(c.points)) << c.tier;
        EXPECT_EQ(Shown(), c.rows) << c.tier;
        // Points above 0 are shown from now on.
        EXPECT_EQ(mode.pointsHidden, c.points == 0) << c.tier;
    }
}

// A content is made (and so enabled once) when first asked for, which may be long after the player
// is loaded: only an enabling inside a window shows the points and so clears the hide flag.
TEST_F(ModeTierPanelWorld, AnEnablingOutsideAWindowLeavesTheHideFlagAndOneInsideClearsIt)
{
    auto config = std::make_shared<GameConfig>();
    config->Balance.ModeTiers = rows;
    ConfigProvider::Current().SetConfig(config);
    ModeState& mode = model->player->modeState;
    mode.points = 180;
    mode.pointsHidden = true;
    // The points are 180, above 0, so the missing window is the one thing that keeps the flag set
    // here.
    panel->OnEnable();
    panel->OnDisable();
    EXPECT_TRUE(mode.pointsHidden) << "enabled in no window";
    const Ref<StubWindow> window = StubWindow::Build(27, true, true);
    panel->get_transform()->SetParent(window->get_transform(), false);
    panel->OnEnable();
    panel->OnDisable();
    EXPECT_FALSE(mode.pointsHidden) << "enabled in a window";
    // The panel is taken out before the window is destroyed, so that it does not go down with its
    // parent while the fixture still holds it.
    panel->get_transform()->SetParent(nullptr, false);
    OrvanEngine::Object::DestroyImmediate(window->get_gameObject());
}

TEST_F(ModeTierPanelWorld, ATierWithoutARecordLeavesThePanelAsItWasWithOneError)
{
    ModeState& mode = model->player->modeState;
    mode.tier = 2;
    // A good refresh first gives a state worth keeping: heading TIER.B and the row of tier.b lit.
    // A panel that was cleared or half updated by a bad tier would then differ from it.
    panel->Refresh(model->player.get(), records, rows);
    const std::string before = Shown();
    // One tier above the highest record and two below the lowest, so both ends of the range are
    // covered.
    for (const int32_t tier : {9, 0, -3})
    {
        mode.tier = tier;
        // A new capture for each tier keeps the count of one error to this single call.
        ScriptLogCapture log;
        panel->Refresh(model->player.get(), records, rows);
        EXPECT_EQ(MessagesWith(log, "no tier record for tier " + std::to_string(tier)).size(), 1u) << tier;
        EXPECT_EQ(TextOf(panel->CurrentName), "TIER.B") << tier;
        EXPECT_EQ(Shown(), before) << tier;
    }
}

TEST_F(ModeTierPanelWorld, EventOneThirtyOneRefreshesThePanelOnlyWhileItIsEnabled)
{
    auto hub = std::make_shared<GameSignalHub>();
    // The hub has to be registered before OnEnable, since that is when the panel starts to listen.
    ServiceRegistry::set_Events(hub);
    auto config = std::make_shared<GameConfig>();
    config->Balance.ModeTiers = rows;
    ConfigProvider::Current().SetConfig(config);
    IGameEvents* events = ServiceRegistry::get_Events();
    ASSERT_NE(events, nullptr);
    panel->OnEnable();
    {
        // The refresh is seen by its log line, not by the rows. The capture opens after OnEnable,
        // so a message logged by the enabling itself is not counted.
        ScriptLogCapture log;
        events->RaiseModePointsAdded(model->player.get(), 5);
        EXPECT_EQ(MessagesWith(log, ModeTierPanel::kLogPrefix).size(), 1u);
    }
    panel->OnDisable();
    ScriptLogCapture log;
    events->RaiseModePointsAdded(model->player.get(), 5);
    EXPECT_TRUE(MessagesWith(log, ModeTierPanel::kLogPrefix).empty());
}
} // namespace
} // namespace Game::test
