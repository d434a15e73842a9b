// The HUD's statistics panel: its three texts from the damage meter's rates, and
// when it shows (the balance's offer and the player's switch) and what it reads.
#include <gtest/gtest.h>

#include <memory>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Statistics/LevelRecordTracker.h"
#include "Game/Hud/Hud/HudStatsPanel.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// The first three rates add up to the total and the fourth is the coin rate, which stays out of
// the sum: {5, 20, 4, 6} gives 5 + 20 + 4 = 29, then the three parts in order, then 6 by itself.
TEST(HudStatsTexts, SumTheDamagesSourcesListThemAndShowTheCoins)
{
    const struct
    {
        const char* name;
        SampleRates rates;
        Hud::StatsTexts texts;
    } cases[] = {
        {"nothing yet", {}, {"0", "0 / 0 / 0", "0"}},
        {"every source", {5, 20, 4, 6}, {"29", "5 / 20 / 4", "6"}},
        {"hits alone", {12, 0, 0, 0}, {"12", "12 / 0 / 0", "0"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hud::HudStatsPanel::TextsFor(c.rates), c.texts) << c.name;
}

// The panel sits on "Stats" and switches its child "Root", which holds the three labels. Hiding
// the child leaves the panel's own object active. The tracker has an object of its own and is
// reached through the service registry, so a test can take it away.
struct StatsWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    Ref<OrvanEngine::GameObject> go, trackerObject, root;
    Ref<LevelRecordTracker> tracker;
    Ref<Hud::HudStatsPanel> panel;
    Ref<OrvanEngine::UI::Text> total, parts, coins;

    void SetUp() override
    {
        GameWorld::SetUp();
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        model->player = std::make_shared<Player>();
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        trackerObject = OrvanEngine::New<OrvanEngine::GameObject>("tracker");
        tracker = trackerObject->AddComponent<LevelRecordTracker>();
        ServiceRegistry::SetComponent(GameService::LevelRecordTracker, Ref<OrvanEngine::MonoBehaviour>(tracker.Get()));
        go = OrvanEngine::New<OrvanEngine::GameObject>("Stats");
        root = OrvanEngine::New<OrvanEngine::GameObject>("Root");
        root->get_transform()->SetParent(go->get_transform(), false);
        panel = go->AddComponent<Hud::HudStatsPanel>();
        panel->Root = root;
        // Loops over the addresses of the three members, so each pass fills the member itself and
        // not a copy of it.
        for (auto* text : {&total, &parts, &coins})
        {
            const Ref<OrvanEngine::GameObject> label = OrvanEngine::New<OrvanEngine::GameObject>("Text");
            label->get_transform()->SetParent(root->get_transform(), false);
            *text = label->AddComponent<OrvanEngine::UI::Text>();
        }
        // The fields are filled before Awake is called by hand, so Awake already finds its labels.
        panel->Total = total;
        panel->Parts = parts;
        panel->Coins = coins;
        panel->Awake();
    }
    // The scene objects go first, while the tracker, the game and the events are still registered;
    // the base fixture is torn down last.
    void TearDown() override
    {
        ConfigProvider::Current().Reset();
        OrvanEngine::Object::DestroyImmediate(go);
        OrvanEngine::Object::DestroyImmediate(trackerObject);
        ServiceRegistry::SetComponent(GameService::LevelRecordTracker, nullptr);
        ServiceRegistry::set_Game(nullptr);
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
    // A label whose text is null reads as an empty string, so a comparison fails cleanly instead
    // of dereferencing null.
    static std::string Of(const Ref<OrvanEngine::UI::Text>& text) { return text->get_text() ? text->get_text()->ToUTF8() : std::string(); }
};

TEST_F(StatsWorld, ShowsOnlyWhileOfferedAndSwitchedOnAndReadsTheTrackersMeter)
{
    ScriptLogCapture log;
    RollingSampleWindow& meter = tracker->get_DamageSampler();
    // Over the 2 s of the Tick the sums become rates: 10 / 2 = 5, 30 / 2 = 15 and, for index 4,
    // the coins, 8 / 2 = 4. Index 3 gets no sample and shows as 0.
    meter.Add(1, 10);
    meter.Add(2, 30);
    meter.Add(4, 8);
    meter.Tick(2.0f);
    // The order of the rows matters: the third is the one that shows the panel and the fourth
    // hides it again, hence one log line for each change. The texts checked after the loop were
    // read in the third row and outlast the hiding.
    const struct
    {
        bool offered, switchedOn, shown;
    } cases[] = {{true, false, false}, {false, true, false}, {true, true, true}, {false, false, false}};
    for (const auto& c : cases)
    {
        Core::ServiceRegistry::get_Balance().HudPanelFeature = c.offered;
        model->player->ShowHudPanel = c.switchedOn;
        panel->Update();
        EXPECT_EQ(root->get_activeSelf(), c.shown) << c.offered << " " << c.switchedOn;
    }
    EXPECT_EQ(MessagesWith(log, "HUD: statistics panel shown").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "HUD: statistics panel hidden").size(), 1u);
    EXPECT_EQ(Of(total), "20");
    EXPECT_EQ(Of(parts), "5 / 15 / 0");
    EXPECT_EQ(Of(coins), "4");

    // Shown again it reads at once; then again only 2 s of real time later (the test clock stands still).
    Core::ServiceRegistry::get_Balance().HudPanelFeature = true;
    model->player->ShowHudPanel = true;
    // Index 1 now holds 10 + 30 = 40, a rate of 20, and with the other 15 the total is 35.
    meter.Add(1, 30);
    panel->Update();
    EXPECT_EQ(Of(total), "35");
    // The sum grows to 70, a rate of 35, yet Update keeps the old 35 in total because its wait is
    // not over.
    meter.Add(1, 30);
    panel->Update();
    EXPECT_EQ(Of(total), "35");
    // Refresh reads without the wait: 35 + 15 = 50.
    panel->Refresh();
    EXPECT_EQ(Of(total), "50");
    // The three lines belong to the totals 20, 35 and 50; the Refresh that follows finds the same
    // values and adds none.
    EXPECT_EQ(MessagesWith(log, "HUD: statistics panel reads").size(), 3u) << "a line a change";
    panel->Refresh();
    EXPECT_EQ(MessagesWith(log, "HUD: statistics panel reads").size(), 3u);

    // Without the tracker the panel reads nothing, rather than failing.
    ServiceRegistry::SetComponent(GameService::LevelRecordTracker, nullptr);
    panel->Refresh();
    EXPECT_EQ(Of(total), "0");
}
} // namespace
} // namespace Game::test
