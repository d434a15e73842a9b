// The game's start-up as the first scene runs it: the app bootstrap registers
// the core hub, creates the gameplay and menu-side bootstraps one after the
// other, and the hubs and the goal keeper are live when the start-up is over.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameBootstrap.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/PromotionEvents.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/CoreServices/AppBootstrap.h"
#include "Game/CoreServices/CoreEvents.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/Goals.h"
#include "Game/Events/UiEvents.h"
#include "Game/Generic/MenuSeams.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Tests/AppFolderStandIns.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/TestResourceFile.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
// The menu side as the back key sees it; notes what the back key did.
struct FakeNavigation final : IMenuNavigation
{
    bool busy = false;
    int32_t top = 0;
    bool input = true;
    std::vector<std::string> done;
    bool IsBusy() override { return busy; }
    int32_t GetTopMenuId() override { return top; }
    void CloseMenu(bool flag) override { done.push_back(flag ? "close top" : "close"); }
    bool InputEnabled() override { return input; }
    void ShowQuitConfirmation() override { done.push_back("quit?"); }
};

struct GameStartup : GameWorld
{
    // The data the start reads: the built-in configuration and the kind and skill tables.
    void SetUp() override
    {
        GameWorld::SetUp();
        AppFolderStandIns::Install();
        AppFolderStandIns::persistent = std::string(::testing::TempDir()) + "gamestartup-home";
        ConfigProvider::Current().Reset();
        m_Data.AddText(1, "GameConfig9", R"({"Version":3,"Balance":{"SeriesStepsPerUnit":10,"SeriesGrowth":1.15}})");
        m_Data.AddText(2, "Kinds", "Coins\tCurrency\tCoins\nChest\tReward\tChest\nRune\tGear\tRune\n");
        m_Data.AddText(3, "Skills", "Whirl\t0\t6\nCleave\t0\t4\n");
        m_Data.AddPath("config/gameconfig9", 1);
        m_Data.AddPath("config/kinds", 2);
        m_Data.AddText(4, "Perks", "Damage\t0.1\t0.2\t0\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\ttrue\n");
        m_Data.AddText(5, "Runestones", "Ember\tBlade\t1\t1\t\t\tDamage\ttrue\n");
        m_Data.AddPath("config/skills", 3);
        m_Data.AddPath("config/perks", 4);
        m_Data.AddPath("config/runestones", 5);
        // The gameplay set-up's item, character and companion tables.
        m_Data.AddText(20, "Items1", "sword\titem.sword\tWeapon\t\t\t\t1\tDamage\tWeapons\n");
        m_Data.AddText(21, "Items2", "");
        m_Data.AddText(22, "Items3", "");
        m_Data.AddText(23, "Characters", "rat\tname.rat\t\tBeast\tFighter\t1\n");
        m_Data.AddText(24, "Companions", "");
        m_Data.AddPath("config/items1", 20);
        m_Data.AddPath("config/items2", 21);
        m_Data.AddPath("config/items3", 22);
        m_Data.AddPath("config/characters", 23);
        m_Data.AddPath("config/companions", 24);
        ASSERT_TRUE(m_Data.Open("gamestartup"));
    }
    void TearDown() override
    {
        ConfigProvider::Current().Reset();
        TuningConfig::Definitions() = nullptr;
        PerkCatalog::SetDefinitions(nullptr);
        RunestoneCatalog::SetDefinitions(nullptr);
        m_Data.Close();
        for (auto& o : objects)
            if (o)
                OrvanEngine::Object::DestroyImmediate(o);
        ServiceRegistry::ClearEvents();
        ServiceRegistry::ClearServices();
        Ui::ServiceRegistry::set_Events(nullptr);
        Core::ServiceRegistry::set_Events(nullptr);
        Core::ServiceRegistry::ClearAppBootstrap();
        MenuServices::Navigation() = nullptr;
        GameWorld::TearDown();
    }
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> objects;
    OrvanEngine::scripttest::TestResourceFile m_Data{"gamestartup.assets"};
};
} // namespace

TEST_F(GameStartup, TheFirstScenesBootstrapLeavesEveryHubAndTheGoalKeeperLive)
{
    using OrvanEngine::New;
    using OrvanEngine::Ref;
    using OrvanEngine::ToUTF8;
    using EngineObject = OrvanEngine::GameObject;
    ScriptLogCapture log;
    Ref<EngineObject> app = New<EngineObject>("App");
    objects.push_back(app);
    Ref<Core::AppBootstrap> bootstrap = app->AddComponent<Core::AppBootstrap>();
    EXPECT_EQ(ServiceRegistry::get_Events(), nullptr) << "nothing before the start";
    // The gameplay set-up takes ten frames, the menu side's one.
    for (int frame = 0; frame < 16; ++frame)
        Frame();

    ASSERT_EQ(bootstrap->CreatedHosts().size(), 2u) << ::testing::PrintToString(MessagesWith(log, ""));
    // The start read the tables and chose the configuration.
    ASSERT_TRUE(BalanceConfig::Catalog());
    EXPECT_EQ(BalanceConfig::Catalog()->Count(), 3);
    EXPECT_TRUE(BalanceConfig::IsListedType(static_cast<int32_t>(ContentKind::Rune))) << "gear is a listed kind";
    EXPECT_FALSE(BalanceConfig::IsListedType(static_cast<int32_t>(ContentKind::Coins)));
    ASSERT_TRUE(TuningConfig::Definitions());
    EXPECT_EQ(TuningConfig::Definitions()->Count(), 2);
    ASSERT_TRUE(ConfigProvider::Current().get_Config());
    EXPECT_EQ(ConfigProvider::Current().get_Config()->Version, 3);
    EXPECT_EQ(Core::ServiceRegistry::get_Balance().SeriesStepsPerUnit, 10);
    EXPECT_EQ(PerkCatalog::Definitions().Get(PerkType::Damage).SourceName, "Ember") << "the runestone names its perk";
    EXPECT_EQ(PerkCatalog::ItemPools()[1], std::vector<PerkType>{PerkType::Damage});
    Ref<EngineObject> gameplay = bootstrap->CreatedHosts()[0]->get_gameObject();
    objects.push_back(gameplay);
    objects.push_back(bootstrap->CreatedHosts()[1]->get_gameObject());
    EXPECT_EQ(ToUTF8(gameplay->get_name()), "Game.GameBootstrap");
    EXPECT_EQ(ToUTF8(bootstrap->CreatedHosts()[1]->get_gameObject()->get_name()), "Ui.UiBootstrap");
    EXPECT_FALSE(gameplay->get_transform()->get_parent()) << "at the scene root";
    EXPECT_EQ(Core::ServiceRegistry::get_AppBootstrap(), static_cast<Core::IAppBootstrap*>(bootstrap.Get()));

    // The gameplay hub is a component under the gameplay bootstrap.
    IGameEvents* events = ServiceRegistry::get_Events();
    ASSERT_NE(events, nullptr);
    Ref<GameEventHub> hub = gameplay->GetComponentInChildren<GameEventHub>();
    ASSERT_TRUE(hub);
    EXPECT_EQ(static_cast<IGameEvents*>(hub.Get()), events);
    EXPECT_EQ(ToUTF8(hub->get_gameObject()->get_name()), "Game.GameEventHub");
    EXPECT_EQ(hub->get_transform()->get_parent(), gameplay->get_transform());

    // The goal keeper, made in a later set-up step, is subscribed.
    GoalList list(2);
    auto goal = std::make_shared<Goal>();
    goal->set_Owner(&list);
    events->RaiseGoalCompleted(nullptr, goal.get(), true);
    EXPECT_EQ(list.CompletedCount, 1);

    // The core back request reaches the menu side's back key through the app
    // bootstrap, once, and the back key closes the top menu.
    ASSERT_NE(Ui::ServiceRegistry::get_Events(), nullptr);
    ASSERT_NE(Core::ServiceRegistry::get_Events(), nullptr);
    auto navigation = std::make_shared<FakeNavigation>();
    MenuServices::Navigation() = navigation;
    navigation->top = 33;
    int backPressed = 0;
    Ui::ServiceRegistry::get_Events()->add_BackPressed(UiEvent017Handler::Lambda([&] { ++backPressed; }));
    bootstrap->OnStartupComplete();   // again: still one subscription each
    Core::ServiceRegistry::get_Events()->RaiseBackRequested();
    EXPECT_EQ(backPressed, 1);
    EXPECT_EQ(navigation->done, std::vector<std::string>{"close top"});

    EXPECT_EQ(MessagesWith(log, "Game start-up:"),
              std::vector<std::string>{"Game start-up: gameplay, menu-side and core event hubs registered, 2 bootstraps set up"});

    // The gameplay teardown keeps the hub and its chains.
    gameplay->GetComponent<GameBootstrap>()->TeardownServices();
    EXPECT_EQ(ServiceRegistry::get_Events(), events);
    EXPECT_FALSE(ServiceRegistry::get_Bootstrap());
    events->RaiseGoalCompleted(nullptr, goal.get(), true);
    EXPECT_EQ(list.CompletedCount, 1) << "the goal keeper went with the teardown";
}

TEST_F(GameStartup, TheBackKeyClosesTheTopMenuOrAsksToQuit)
{
    Ui::ServiceRegistry::set_Events(std::make_shared<UiEventHub>());
    Core::ServiceRegistry::set_Events(std::make_shared<CoreEventHub>());
    OrvanEngine::Ref<OrvanEngine::GameObject> app = OrvanEngine::New<OrvanEngine::GameObject>("App");
    objects.push_back(app);
    app->AddComponent<Core::AppBootstrap>()->OnStartupComplete();
    auto navigation = std::make_shared<FakeNavigation>();
    MenuServices::Navigation() = navigation;
    struct Case
    {
        bool busy;
        int32_t top;
        bool input;
        const char* done;   // empty: nothing
    };
    const Case cases[] = {{false, 34, true, "close top"}, {true, 34, true, ""}, {false, 0, true, "quit?"}, {false, 20, false, "quit?"}};
    for (const Case& c : cases)
    {
        navigation->done.clear();
        navigation->busy = c.busy;
        navigation->top = c.top;
        navigation->input = c.input;
        Ui::ServiceRegistry::get_Events()->RaiseBackPressed();
        EXPECT_EQ(navigation->done, *c.done ? std::vector<std::string>{c.done} : std::vector<std::string>{}) << c.top;
    }
    // Through the core hub's back request, the same.
    navigation->done.clear();
    navigation->busy = false;
    navigation->top = 0;
    Core::ServiceRegistry::get_Events()->RaiseBackRequested();
    EXPECT_EQ(navigation->done, std::vector<std::string>{"quit?"});
    // Without a menu side the back key fails with the null-reference error.
    MenuServices::Navigation() = nullptr;
    EXPECT_THROW(Ui::ServiceRegistry::get_Events()->RaiseBackPressed(), OrvanEngine::NullReferenceException);
}
} // namespace Game::test

namespace Game::test
{
TEST_F(GameStartup, ALiveBuildStartsOnlyWithItsConfigurationAndNoTestEvent)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> app = OrvanEngine::New<OrvanEngine::GameObject>("App");
    objects.push_back(app);
    OrvanEngine::Ref<Core::AppBootstrap> bootstrap = app->AddComponent<Core::AppBootstrap>();
    EXPECT_TRUE(bootstrap->CheckLiveBuild());
    struct Case
    {
        const char* what;
        int32_t version;
        bool inject;
        bool bundles;
        const char* message;
    };
    const Case cases[] = {
        {"no built-in configuration", 8, false, false, "Game start-up: the built-in game configuration of version 8 is missing"},
        {"the test event", 9, true, false, "Game start-up: a live build does not inject the test event"},
        {"asset bundles", 9, false, true, "Game start-up: a live build needs its services, encrypted local files and no asset bundles"},
    };
    for (const Case& c : cases)
    {
        AppSettings::ConfigVersion = c.version;
        PromotionEventDefaults::InjectTestEvent = c.inject;
        AppSettings::UseAssetBundles = c.bundles;
        ScriptLogCapture log;
        EXPECT_FALSE(bootstrap->CheckLiveBuild()) << c.what;
        EXPECT_EQ(MessagesWith(log, "Game start-up:"), std::vector<std::string>{c.message}) << c.what;
    }
    AppSettings::ConfigVersion = 9;
    PromotionEventDefaults::InjectTestEvent = false;
    AppSettings::UseAssetBundles = false;
}
} // namespace Game::test
