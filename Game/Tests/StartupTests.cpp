// The game's start-up as the first scene runs it: the app bootstrap's checks of
// a live build, the hosts it creates one after another with the loading
// progress frame by frame, the launch completed by the app services' event, a
// restart of the same hosts, pause and resume against the background limit, the
// frame rates by tier, and the back key.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/LogCapture.h"
#include "Game/AppServices/Messages/LinkTracker.h"
#include "Game/AppServices/NotificationBridge.h"
#include "Game/AppServices/PlayerSync.h"
#include "Game/AppServices/TextFitApplier.h"
#include "Game/AppServices/Promotions/TriggerDirectory.h"
#include "Game/Online/AnalyticsController.h"
#include "Game/Online/AnalyticsTracker.h"
#include "Game/AppServices/Promotions/OnlineContent.h"
#include "Game/AppServices/Content/CompetitionCatalog.h"
#include "Game/AppServices/Social/RankingService.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/GameBootstrap.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Rewards/LevelMilestone.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/PromotionEvents.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/CoreServices/AdRewards.h"
#include "Game/CoreServices/AppBootstrap.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/BuildInfo.h"
#include "Game/CoreServices/CoreEvents.h"
#include "Game/CoreServices/GameCenterService.h"
#include "Game/CoreServices/LoadingView.h"
#include "Game/CoreServices/NotificationManager.h"
#include "Game/CoreServices/NotificationSetupTrigger.h"
#include "Game/CoreServices/StartupHosts.h"
#include "Game/CoreServices/StartupSeams.h"
#include "Game/CoreServices/TamperProofClock.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/Goals.h"
#include "Game/Events/UiEvents.h"
#include "Game/Utilities/SmallComponents.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/RewardParts.h"
#include "Game/Generic/MenuSeams.h"
#include "Game/Gameplay/Floors/FloorSceneLoading.h"
#include "Game/Tests/CoreServicesTestDevice.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/PublishedSeams.h"
#include "Game/Heroes/ItemViews.h"
#include "Game/Hud/Hud/BuffIconCell.h"
#include "Game/Rewards/HudBadge.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "Game/Utilities/Tests/AppFolderStandIns.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/SceneManager.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/TypedLookups.h"
#include "ScriptApi/Tests/TestResourceFile.h"
#include "ScriptApi/Tests/TestSceneFiles.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Controls/Slider.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game::test
{
// The frames the menu side's set-up adds to a start-up (one per step after the first).
constexpr int kUiSetupFrames = Ui::UiBootstrap::kStepCount - 1;
// And to a restart, whose menu-side set-up makes no pools.
constexpr int kUiRestartFrames = Ui::UiBootstrap::kRestartStepCount - 1;

namespace
{
using OrvanEngine::Ref;
using EngineObject = OrvanEngine::GameObject;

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

// The later subsystems' start-up steps as a test sets them: a floor state, a
// player whose choice may be open, counted steps.
struct FakeOperations final : Core::IStartupOperations
{
    struct Player final : Core::IStartupPlayer
    {
        NullableText chosen = std::string("local");
        NullableText language;
        int pending = 0;
        void ApplyPendingState() override { ++pending; }
        NullableText GetStoredLanguage() const override { return language; }
        NullableText GetChosenIdentifier() const override { return chosen; }
        void SetChosenIdentifier(const std::string& id) override { chosen = id; }
    };
    std::shared_ptr<Player> player = std::make_shared<Player>();
    std::optional<int32_t> floor;
    int loads = 0, preparations = 0, installations = 0, scalings = 0;
    std::vector<Core::ChoiceEntry> entries;
    // Set: the player's load fails, as a damaged table's read does.
    std::string loadFailure;
    std::shared_ptr<Core::IStartupPlayer> LoadOrCreatePlayer() override
    {
        ++loads;
        if (!loadFailure.empty())
            ThrowFormat(loadFailure);
        return player;
    }
    OrvanEngine::Enumerator RunPreparation(const std::shared_ptr<Core::IStartupPlayer>&) override
    {
        ++preparations;
        co_return;
    }
    OrvanEngine::Enumerator RunInstallation(const std::shared_ptr<Core::IStartupPlayer>&) override
    {
        ++installations;
        co_return;
    }
    void InstallStatScaling(const std::shared_ptr<Core::IStartupPlayer>&) override { ++scalings; }
    std::optional<int32_t> CurrentFloorState() override { return floor; }
    std::vector<Core::ChoiceEntry> ChoiceEntries() override { return entries; }
    bool PlayerHasFlag(const std::string&) override { return false; }
};

// A host a test adds to the created ones: notes its registrations, teardowns and set-ups.
class RecordingHost : public Core::CoroutineHost
{
public:
    std::vector<std::string>* journal = nullptr;
    std::string label;
    OrvanEngine::Enumerator SetupRoutine(bool firstStart) override
    {
        journal->push_back(label + (firstStart ? " set up (first)" : " set up (again)"));
        co_return;
    }
    void OnTeardown() override { journal->push_back(label + " torn down"); }
};
struct JournalRegistration final : Core::IRegistration
{
    std::vector<std::string>* journal;
    std::string label;
    JournalRegistration(std::vector<std::string>* j, std::string l) : journal(j), label(std::move(l)) {}
    void Dispose() override { journal->push_back(label + " disposed"); }
};

struct GameStartup : GameWorld
{
    // The data the start reads: the built-in configuration, the kind, skill, perk
    // and runestone tables, the build information and the loading view's prefab.
    void SetUp() override
    {
        GameWorld::SetUp();
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("StartupTests.dll");
            img.Class<RecordingHost>("Test", "RecordingHost").Base<Core::CoroutineHost>();
        }
        CoreTestDevice::Reset();
        // Nor with the online services an earlier start left: each start makes and records its own.
        App::OnlineContent::ClearAll();
        App::RankingService::ClearAll();
        App::CompetitionCatalog::ClearAll();
        time = std::make_unique<OrvanEngine::scripttest::ScopedTestTimeManager>();
        AppFolderStandIns::Install();
        // A folder of this case's own: CI runs the shards of this program side by side.
        AppFolderStandIns::persistent = std::string(::testing::TempDir()) + "gamestartup-home-" + std::to_string(std::random_device{}());
        ConfigProvider::Current().Reset();
        Core::StartupSeams::Operations() = operations;
        m_Data.AddText(1, "GameConfig9", R"({"Version":3,"Balance":{"SeriesStepsPerUnit":10,"SeriesGrowth":1.15,"SeriesSecondGrowth":1,"KindAmount1":1,"KindAmount2":1,)"
                                       R"("ExponentialBase":15,"BackgroundRestartSeconds":600}})");
        m_Data.AddText(2, "Kinds", "Coins\tCurrency\tCoins\nChest\tReward\tChest\nRune\tGear\tRune\n");
        m_Data.AddText(3, "Skills", "Whirl\t0\t6\nCleave\t0\t4\n");
        m_Data.AddPath("config/gameconfig9", 1);
        m_Data.AddPath("config/kinds", 2);
        m_Data.AddText(4, "Perks", "Damage\t0.1\t0.2\t0\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\ttrue\n");
        m_Data.AddText(5, "Runestones", "Ember\tBlade\t1\t1\t\t\tDamage\ttrue\n");
        m_Data.AddPath("config/skills", 3);
        m_Data.AddPath("config/perks", 4);
        m_Data.AddPath("config/runestones", 5);
        m_Data.AddText(6, "BuildInfo", R"({"revision":"0123456789abcdef0123456789abcdef01234567","branch":"main"})");
        m_Data.AddPath("buildinfo", 6);
        // One language table beside the device's, for the stored-language switch.
        m_Data.AddText(7, "fr", R"({"Common.Ok":"D'accord"})");
        m_Data.AddPath("localization/fr", 7);
        m_Data.AddPrefab(10, "LoadingView");
        m_Data.AddPath("ui/loadingview", 10);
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
        // The loading view's prefab, made in code: the view, its fader and its bar.
        Ref<EngineObject> prefab = OrvanEngine::Resources::Load<EngineObject>(Core::AppBootstrap::kLoadingViewPath);
        ASSERT_TRUE(prefab);
        Ref<Core::LoadingView> view = prefab->AddComponent<Core::LoadingView>();
        prefab->AddComponent<OrvanEngine::RectTransform>();
        view->Fader = prefab->AddComponent<CanvasFader>();
        view->Fader->Group = prefab->AddComponent<OrvanEngine::CanvasGroup>();
        prefab->AddComponent<OrvanEngine::UI::Slider>();
        view->ProgressBar = prefab->AddComponent<AnimatedSlider>();
        m_LoadingPrefab = prefab;
    }
    void TearDown() override
    {
        ConfigProvider::Current().Reset();
        TuningConfig::Definitions() = nullptr;
        PerkCatalog::SetDefinitions(nullptr);
        RunestoneCatalog::SetDefinitions(nullptr);
        // What the start made at the scene root, and the roots of the registry.
        if (bootstrap)
            for (const Ref<Core::CoroutineHost>& host : bootstrap->CreatedHosts)
                if (host)
                    objects.push_back(host->get_gameObject());
        for (Ref<OrvanEngine::Transform> root : {Core::ServiceRegistry::get_PersistentRoot(), Core::ServiceRegistry::get_TransientRoot()})
            if (root)
                objects.push_back(root->get_gameObject());
        for (auto& o : objects)
            if (o)
                OrvanEngine::Object::DestroyImmediate(o);
        // Closing the data frees the prefab's own objects only: the components added
        // here would stay, pointing at a freed game object, for the next case's searches.
        if (m_LoadingPrefab)
            OrvanEngine::Object::DestroyImmediate(m_LoadingPrefab, true);
        m_LoadingPrefab = nullptr;
        m_Data.Close();
        ServiceRegistry::ClearEvents();
        ServiceRegistry::ClearServices();
        // The UI set-up's registrations and the level milestone are global: a runner left running
        // there would refuse a later case's taps, a milestone would add its badge to a later board,
        // and a later case of this process would take a pool whose cells went with this case's roots
        // (the set-up makes the screens' own pools only where none is left).
        for (int32_t s = 0; s < static_cast<int32_t>(Ui::UiService::Count); ++s)
        {
            Ui::ServiceRegistry::SetObject(static_cast<Ui::UiService>(s), nullptr);
            Ui::ServiceRegistry::SetShared(static_cast<Ui::UiService>(s), nullptr);
        }
        HudBadgePool::Current() = nullptr;
        Hud::BuffIconPools::Current() = nullptr;
        ItemViewPools::Rows() = nullptr;
        ItemViewPools::Cards() = nullptr;
        Ui::ServiceRegistry::set_Tutorial(nullptr);
        LevelMilestone::Clear();
        Ui::ServiceRegistry::set_Events(nullptr);
        Ui::ServiceRegistry::set_Input(nullptr);
        Core::ServiceRegistry::ClearAll();
        App::ServiceRegistry::ClearAll();
        Core::StartupSeams::Operations() = nullptr;
        // The gameplay set-up published these; a later case's currency gain would level up through them.
        CurrencyOps::LevelUpStep() = nullptr;
        Player::RewardGrant() = nullptr;
        MenuServices::Navigation() = nullptr;
        AppSettings::IsLive = true;
        AppSettings::EnableOptionalService = true;
        AppSettings::TierOverride = 0;
        std::error_code ec;
        std::filesystem::remove_all(AppFolderStandIns::persistent, ec);
        seams.Restore();
        time.reset();
        GameWorld::TearDown();
    }
    Ref<Core::AppBootstrap> StartApp()
    {
        Ref<EngineObject> app = OrvanEngine::New<EngineObject>("App");
        objects.push_back(app);
        bootstrap = app->AddComponent<Core::AppBootstrap>();
        return bootstrap;
    }
    // Frames until the launch completed (at most `limit`), each frame's new lines noted.
    void RunFrames(int limit, ScriptLogCapture& log)
    {
        for (int i = 0; i < limit; ++i)
        {
            const size_t before = log.Messages().size();
            Frame();
            ++frame;
            const std::vector<std::string> all = log.Messages();
            for (size_t k = before; k < all.size(); ++k)
                seen.emplace_back(frame, all[k]);
        }
    }
    Ref<Core::AppBootstrap> bootstrap;
    int frame = 0;
    std::vector<std::pair<int, std::string>> seen;
    std::shared_ptr<FakeOperations> operations = std::make_shared<FakeOperations>();
    // The frame rates set the fixed and maximum steps of a time manager.
    std::unique_ptr<OrvanEngine::scripttest::ScopedTestTimeManager> time;
    std::vector<Ref<EngineObject>> objects;
    OrvanEngine::scripttest::TestResourceFile m_Data{"gamestartup.assets"};
    Ref<EngineObject> m_LoadingPrefab;
    PublishedSeams seams;
};

// The start-up's lines frame by frame: "<frame>: <line>", frames counted from
// the one that showed the first progress.
std::vector<std::string> StartupLines(const std::vector<std::pair<int, std::string>>& seen)
{
    std::vector<std::string> lines;
    int first = -1;
    for (const auto& [frame, line] : seen)
    {
        if (line.rfind("Game start-up: ", 0) != 0 || line.find("waiting") != std::string::npos)
            continue;
        if (first < 0)
            first = frame;
        lines.push_back(std::to_string(frame - first) + ": " + line.substr(15));
    }
    return lines;
}
// The restart's own lines and the gameplay set-up's steps, "<frame>: <line>" with
// the frames counted from the one after the restart was asked for.
std::vector<std::string> RestartLines(const std::vector<std::pair<int, std::string>>& seen)
{
    std::vector<std::string> lines;
    for (const auto& [frame, line] : seen)
        if (line.rfind("Gameplay set-up step ", 0) == 0)
            lines.push_back(std::to_string(frame) + ": " + line.substr(0, line.find(':')));
        else if (line.rfind("Game start-up: ", 0) == 0)
            lines.push_back(std::to_string(frame) + ": " + line.substr(15));
    return lines;
}
} // namespace

// A live build makes five hosts, any other six.
void CheckStartup(GameStartup& t, bool live)
{
    auto& operations = t.operations;
    // Frame 0 is the gameplay bootstrap's (its set-up takes frames of its own).
    // The services and the menu side come in one frame; after the mode bootstrap
    // the app bootstrap's own set-up, then the player's steps, each routine the
    // start-up waits for ending a frame later; 1.0 only with the services' event,
    // the frame after the start-up ended.
    // The menu side's set-up takes a frame per step.
    auto at = [](int frame, const char* line) { return std::to_string(frame + kUiSetupFrames) + line; };
    const std::vector<std::string> tail = {"0: loading progress 0.2",      "0: created App.ServicesBootstrap", "0: created Ui.UiBootstrap",
                                           at(1, ": loading progress 0.3"), at(1, ": created Ai.AiBootstrap"),  at(2, ": created Mode.ModeBootstrap"),
                                           at(4, ": loading progress 0.4"), at(5, ": loading progress 0.5"),    at(5, ": loading progress 0.618"),
                                           at(7, ": loading progress 0.764"), at(8, ": loading progress 1"),    at(8, ": the launch is complete")};
    {
        AppSettings::IsLive = live;
        ScriptLogCapture log;
        Ref<Core::AppBootstrap> app = t.StartApp();
        t.RunFrames(30 + kUiSetupFrames, log);
        std::vector<std::string> lines = StartupLines(t.seen);
        ASSERT_GE(lines.size(), 2u) << ::testing::PrintToString(log.Messages());
        EXPECT_EQ(lines[0], "0: loading progress 0.1");
        EXPECT_EQ(lines[1], "0: created Game.GameBootstrap");
        // From the first line after the gameplay bootstrap's set-up, relative frames.
        size_t next = live ? 2 : 3;
        ASSERT_GT(lines.size(), next);
        if (!live)
        {
            EXPECT_EQ(lines[2].substr(lines[2].find(':')), ": created Game.DevBootstrap");
        }
        const int base = std::stoi(lines[next]);
        std::vector<std::string> rest;
        for (size_t i = next; i < lines.size(); ++i)
            rest.push_back(std::to_string(std::stoi(lines[i]) - base) + lines[i].substr(lines[i].find(':')));
        EXPECT_EQ(rest, tail);
        EXPECT_TRUE(MessagesWith(log, "Exception").empty()) << ::testing::PrintToString(MessagesWith(log, "Exception"));
        if (!live)
        {
            EXPECT_EQ(std::stoi(lines[2]) + 1, base) << "the development bootstrap, then one frame";
        }

        ASSERT_EQ(app->CreatedHosts.size(), live ? 5u : 6u);
        std::vector<std::string> names;
        for (const Ref<Core::CoroutineHost>& host : app->CreatedHosts)
        {
            names.push_back(host->get_gameObject()->get_name()->ToUTF8());
            EXPECT_FALSE(host->get_transform()->get_parent()) << "at the scene root";
        }
        std::vector<std::string> expected = {"Game.GameBootstrap", "App.ServicesBootstrap", "Ui.UiBootstrap", "Ai.AiBootstrap", "Mode.ModeBootstrap"};
        if (!live)
            expected.insert(expected.begin() + 1, "Game.DevBootstrap");
        EXPECT_EQ(names, expected);
        // The player's steps ran once, the timing was reported, the set-up trigger made.
        EXPECT_EQ(operations->loads, 1);
        EXPECT_EQ(operations->player->pending, 1);
        EXPECT_EQ(operations->preparations, 1);
        EXPECT_EQ(operations->installations, 1);
        EXPECT_EQ(operations->scalings, 1);
        EXPECT_EQ(App::ServiceRegistry::Online()->ReportedLabels, std::vector<std::string>{"startup"});
        const EventEntryBatch& report = App::ServiceRegistry::Online()->TimingReport;
        ASSERT_EQ(report.entries.size(), 1u);
        EXPECT_EQ(report.entries[0].kind, App::OnlineController::kTimingEntryKind);
        EXPECT_EQ(report.entries[0].get_Name(), "startup");
        ASSERT_EQ(report.entries[0].parameters.Count(), 1);
        EXPECT_EQ(report.entries[0].parameters.EntryAt(0).first, App::OnlineController::kTimingParameter);
        EXPECT_EQ(App::ServiceRegistry::Online()->ResumeCalls, 1);
        // The services' event sink is set up and listens until the next restart.
        const Ref<App::ServicesBootstrap> services = app->CreatedHosts[live ? 1 : 2].As<App::ServicesBootstrap>();
        ASSERT_TRUE(services && services->get_EventSink());
        EXPECT_TRUE(services->get_EventSink()->get_Relay());
        EXPECT_EQ(services->Registrations.size(), 1u);
        EXPECT_TRUE(Core::ServiceRegistry::get_NotificationSetup());
        EXPECT_EQ(CoreTestDevice::Get().sleepTimeout, -2) << "the system's sleep once launched";
        // The registry as the start left it.
        EXPECT_EQ(Core::ServiceRegistry::get_AppBootstrap(), static_cast<Core::IAppBootstrap*>(app.Get()));
        ASSERT_TRUE(Core::ServiceRegistry::get_BuildInfo());
        EXPECT_EQ(Core::ServiceRegistry::get_BuildInfo()->GetShortRevision(), "r01234567");
        EXPECT_TRUE(Core::ServiceRegistry::get_PersistentRoot());
        EXPECT_TRUE(Core::ServiceRegistry::get_TransientRoot());
        EXPECT_NE(Core::ServiceRegistry::get_Events(), nullptr);
        EXPECT_NE(Core::ServiceRegistry::get_Localizer(), nullptr);
        ASSERT_NE(Core::ServiceRegistry::get_AssetLoader(), nullptr);
        EXPECT_TRUE(Core::ServiceRegistry::get_AssetLoader()->get_IsReady());
        EXPECT_TRUE(Core::ServiceRegistry::get_DeviceClock());
        EXPECT_TRUE(Core::ServiceRegistry::get_OptionalService()) << "enabled in this build";
        ASSERT_NE(Core::ServiceRegistry::get_GameCenter(), nullptr);
        EXPECT_EQ(Core::ServiceRegistry::get_GameCenter()->get_State(), Core::IGameCenterService::kNotSignedIn) << "no GameReady without a player";
        ASSERT_TRUE(ConfigProvider::Current().get_Config()) << "made current by the services bootstrap";
        EXPECT_EQ(Core::ServiceRegistry::get_Balance().SeriesStepsPerUnit, 10);
        // Goals add to rewards and ceremonies pick their frames through the reward record.
        EXPECT_TRUE(std::dynamic_pointer_cast<RewardPartsSeam>(GameplaySeams::Rewards()));
        EXPECT_TRUE(std::dynamic_pointer_cast<RewardFrameFactsSeam>(PresentationSeams::RewardFrames()));
        // The loading view under the bootstrap, visible, its bar on its way to 1.
        Ref<Core::LoadingView> view = app->get_LoadingView();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->get_transform()->get_parent(), app->get_transform());
        EXPECT_TRUE(view->get_IsVisible());
        EXPECT_FLOAT_EQ(view->ProgressBar->get_TargetValue(), 1.0f);
    }
}

TEST_F(GameStartup, ALiveBuildCreatesFiveHostsInOrderWithTheProgressFrameByFrame) { CheckStartup(*this, true); }
TEST_F(GameStartup, ABuildThatIsNotLiveCreatesSixHostsTheDevelopmentOneSecond) { CheckStartup(*this, false); }

TEST_F(GameStartup, AStartUpThatCannotCompleteQuitsWithItsStatusAndTheReasonInsteadOfWaiting)
{
    operations->loadFailure = "Config/Characters: line 2, cell 3: 'many' is not a number";
    ScriptLogCapture log;
    StartApp();
    // The menus' set-up takes a frame a step before the gameplay set-up reads its tables.
    RunFrames(90, log);
    EXPECT_EQ(TestDevice::QuitStatus(), Core::AppBootstrap::kStartupFailedStatus);
    EXPECT_EQ(MessagesWith(log, "Game start-up: the start-up cannot complete, so the game quits: Config/Characters: line 2, cell 3").size(), 1u)
        << ::testing::PrintToString(log.Messages());
    EXPECT_TRUE(MessagesWith(log, "the launch is complete").empty());
}

TEST_F(GameStartup, TheAppServicesAreMadeInTheRegistrysOrderAndTornDownInItsOrderOnce)
{
    ScriptLogCapture log;
    Ref<Core::AppBootstrap> app = StartApp();
    RunFrames(30 + kUiSetupFrames, log);
    ASSERT_EQ(app->CreatedHosts.size(), 5u) << ::testing::PrintToString(log.Messages());
    // The registry's fields as they were made: its own (there from the start), the creation routine's, then the
    // first set-up's, each once. The text fitter, the transient child and the spare are other code's.
    const std::vector<std::string> order = {"ServerClock", "Log", "Promotions", "Notices", "FirstChild", "Bootstrap", "Environment",
                                            "Coroutines", "Events", "ApiContext", "Config", "Commands", "Analytics", "OnlinePoller",
                                            "Session", "TriggerDirectory", "Social", "SpareChild", "Rankings", "PromotionFeed",
                                            "Achievements", "RecordStore", "WordFilter", "GameServer", "SessionInfo", "OnlineOperations",
                                            "PlayerSync", "ReportChild", "ContentCatalog", "NotificationBridge", "LateChild"};
    EXPECT_EQ(App::Registry::MadeRecord(), order);
    EXPECT_EQ(MessagesWith(log, "App services: made ").size(), 1u);
    // Each field holds its service once the set-up ran; the fields of other code are empty.
    struct Field
    {
        const char* name;
        std::function<bool()> held;
    };
    const Field fields[] = {
        {"Bootstrap", [] { return App::ServiceRegistry::get_Bootstrap() != nullptr; }},
        {"Environment", [] { return App::Registry::Environment() != nullptr; }},
        {"Coroutines", [] { return App::Registry::Coroutines() != nullptr; }},
        {"Analytics", [] { return App::Registry::Analytics() != nullptr; }},
        {"OnlineOperations", [] { return Online::OnlineRegistry::Controller() != nullptr; }},
        {"Commands", [] { return App::OnlineContent::Commands() != nullptr; }},
        {"PlayerSync", [] { return App::Registry::PlayerSync() != nullptr; }},
        {"Events", [] { return App::ServiceRegistry::Events() != nullptr; }},
        {"ApiContext", [] { return App::Registry::Api() != nullptr; }},
        {"TriggerDirectory", [] { return App::Registry::TriggerDirectory() && App::Registry::TriggerDirectory()->IsStarted(); }},
        {"OnlinePoller", [] { return Online::OnlineRegistry::Tracker() != nullptr; }},
        {"Config", [] { return static_cast<bool>(ConfigProvider::Current().get_Config()); }},
        {"Session", [] { return App::Registry::Session() != nullptr; }},
        {"FirstChild", [] { return App::Registry::FirstChild() != nullptr; }},
        {"ReportChild", [] { return App::Registry::ReportChild() != nullptr; }},
        {"NotificationBridge", [] { return App::Registry::NotificationBridge() != nullptr; }},
        {"Social", [] { return App::Registry::Social() != nullptr; }},
        {"Rankings", [] { return App::RankingService::Current() != nullptr; }},
        {"PromotionFeed", [] { return App::OnlineContent::Feed() != nullptr; }},
        {"SpareChild", [] { return App::Registry::SpareChild() != nullptr; }},
        {"Achievements", [] { return App::Registry::Achievements() != nullptr; }},
        {"RecordStore", [] { return App::Registry::RecordStore() != nullptr; }},
        {"ContentCatalog", [] { return App::CompetitionCatalog::Current() != nullptr; }},
        {"Promotions", [] { return App::OnlineContent::Promotions() != nullptr; }},
        {"GameServer", [] { return App::Registry::GameServer() != nullptr; }},
        {"LateChild", [] { return App::Registry::LateChild() != nullptr; }},
        {"SessionInfo", [] { return App::Registry::SessionInfo() != nullptr; }},
    };
    for (const Field& field : fields)
        EXPECT_TRUE(field.held()) << field.name;
    EXPECT_FALSE(App::Registry::TransientChild());
    EXPECT_FALSE(App::Registry::Spare());
    EXPECT_FALSE(App::Registry::TextFitApplier()) << "a left-to-right language";
    // The bootstrap going away stops the routines and takes the listeners off, in order and once.
    const Ref<App::ServicesBootstrap> services = app->CreatedHosts[1].As<App::ServicesBootstrap>();
    ASSERT_TRUE(services);
    ASSERT_TRUE(App::OnlineContent::Promotions() && App::OnlineContent::Feed());
    OrvanEngine::Object::DestroyImmediate(services->get_gameObject());
    const std::vector<std::string> steps = {"Log", "Coroutines", "TriggerDirectory", "Promotions", "PromotionFeed", "Notices", "SessionInfo", "LinkTracker"};
    EXPECT_EQ(App::Registry::TeardownRecord(), steps);
    EXPECT_EQ(MessagesWith(log, "App services: torn down: ").size(), 1u);
    EXPECT_FALSE(App::Registry::SessionInfo());
}

// The core restart destroys the hosts' children: the set-up makes the services' children again, records
// them after the first start's fields and logs only those; the plain services stay as they were.
TEST_F(GameStartup, ARestartMakesTheServicesChildrenAgainAndKeepsThePlainServices)
{
    ScriptLogCapture log;
    Ref<Core::AppBootstrap> app = StartApp();
    RunFrames(30 + kUiSetupFrames, log);
    ASSERT_EQ(app->CreatedHosts.size(), 5u) << ::testing::PrintToString(log.Messages());
    const size_t first = App::Registry::MadeRecord().size();
    const std::shared_ptr<App::LinkTrackerAccess> access = App::Registry::SessionInfo();
    const std::shared_ptr<App::ContentRecordStore> store = App::Registry::RecordStore();
    const Ref<Core::CoroutineRunnerComponent> coroutines = App::Registry::Coroutines();
    log.Clear();
    app->Restart(nullptr);
    RunFrames(30 + kUiSetupFrames, log);
    const std::vector<std::string>& record = App::Registry::MadeRecord();
    EXPECT_EQ(std::vector<std::string>(record.begin() + static_cast<std::ptrdiff_t>(first), record.end()),
              (std::vector<std::string>{"FirstChild", "Coroutines", "OnlinePoller", "Session", "SpareChild", "OnlineOperations", "PlayerSync",
                                        "ReportChild", "NotificationBridge", "LateChild"}));
    EXPECT_EQ(MessagesWith(log, "App services: made again: FirstChild, Coroutines, OnlinePoller, Session, SpareChild, OnlineOperations, "
                                "PlayerSync, ReportChild, NotificationBridge, LateChild")
                  .size(),
              1u);
    EXPECT_EQ(MessagesWith(log, "App services: made ").size(), 1u) << "only the fields made again";
    EXPECT_FALSE(coroutines) << "the restart destroyed it";
    EXPECT_TRUE(App::Registry::Coroutines());
    EXPECT_EQ(App::Registry::SessionInfo(), access);
    EXPECT_EQ(App::Registry::RecordStore(), store);
}

// The teardown's steps by what other code left in the registry: a routine host placed as the transient
// child goes with its object, anything else there is let go (not ours to destroy) with a warning.
enum class PlacedChild
{
    Nothing,
    RoutineHost,
    OtherComponent
};
struct TeardownCase
{
    const char* name;
    PlacedChild placed;
    bool destroyed;
    std::vector<std::string> between;
};
std::ostream& operator<<(std::ostream& os, const TeardownCase& c) { return os << c.name; }

struct GameStartupTeardown : GameStartup, ::testing::WithParamInterface<TeardownCase>
{
};

TEST_P(GameStartupTeardown, DestroysOnlyATransientRoutineHostAndRunsItsStepsInOrder)
{
    const TeardownCase& c = GetParam();
    ScriptLogCapture log;
    Ref<Core::AppBootstrap> app = StartApp();
    RunFrames(30 + kUiSetupFrames, log);
    ASSERT_EQ(app->CreatedHosts.size(), 5u) << ::testing::PrintToString(log.Messages());
    Ref<EngineObject> object;
    if (c.placed != PlacedChild::Nothing)
    {
        object = OrvanEngine::New<EngineObject>("Placed child");
        objects.push_back(object);
        App::Registry::TransientChild() = c.placed == PlacedChild::RoutineHost
                                              ? Ref<OrvanEngine::Component>(object->AddComponent<Core::CoroutineRunnerComponent>().Get())
                                              : Ref<OrvanEngine::Component>(object->AddComponent<OrvanEngine::RectTransform>().Get());
    }
    OrvanEngine::Object::DestroyImmediate(app->CreatedHosts[1]->get_gameObject());
    RunFrames(1, log);
    std::vector<std::string> steps = {"Log", "Coroutines", "TriggerDirectory", "Promotions", "PromotionFeed", "Notices"};
    steps.insert(steps.end(), c.between.begin(), c.between.end());
    steps.insert(steps.end(), {"SessionInfo", "LinkTracker"});
    EXPECT_EQ(App::Registry::TeardownRecord(), steps);
    EXPECT_FALSE(App::Registry::TransientChild()) << "the field is cleared";
    if (c.placed != PlacedChild::Nothing)
    {
        EXPECT_EQ(!object, c.destroyed);
    }
    EXPECT_EQ(MessagesWith(log, "the transient child is no routine host").size(), c.placed == PlacedChild::OtherComponent ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Placed, GameStartupTeardown,
                         ::testing::Values(TeardownCase{"nothing", PlacedChild::Nothing, false, {}},
                                           TeardownCase{"routine_host", PlacedChild::RoutineHost, true, {"TransientChild"}},
                                           TeardownCase{"other_component", PlacedChild::OtherComponent, false, {}}),
                         [](const ::testing::TestParamInfo<TeardownCase>& info) { return std::string(info.param.name); });

// The restart word's hook runs once the hosts are set up again, right before the player's load, and
// may roll from the first start's load again; a hook that fails ends the start-up, so the game quits
// instead of playing the old save as the new one.
TEST_F(GameStartup, ARestartsHookRunsJustBeforeTheLoadAndItsFailureQuits)
{
    ScriptLogCapture log;
    Ref<Core::AppBootstrap> app = StartApp();
    RunFrames(30 + kUiSetupFrames, log);
    ASSERT_EQ(operations->loads, 1);
    ASSERT_TRUE(app->FirstLoadRolls());
    const OrvanEngine::Random::State first = *app->FirstLoadRolls();
    std::vector<int> loadsAtHook;
    app->Restart(nullptr, [&] {
        loadsAtHook.push_back(operations->loads);
        EXPECT_TRUE(ServiceRegistry::get_Events()) << "the services are set up again";
        OrvanEngine::Random::set_state(first);
    });
    RunFrames(30 + kUiSetupFrames, log);
    EXPECT_EQ(loadsAtHook, std::vector<int>{1});
    EXPECT_EQ(operations->loads, 2);
    const OrvanEngine::Random::State again = *app->FirstLoadRolls();
    EXPECT_EQ(std::make_tuple(again.s0, again.s1, again.s2, again.s3), std::make_tuple(first.s0, first.s1, first.s2, first.s3))
        << "a restart keeps the first start's rolls";
    EXPECT_FALSE(CoroutineHelper::IsRunning(app->RestartHandle));

    TestDevice::QuitStatus() = -1;
    app->Restart(nullptr, [] { ThrowInvalidOperation("Game restart 2: the save could not be written"); });
    RunFrames(30 + kUiSetupFrames, log);
    EXPECT_EQ(operations->loads, 2) << "no player is loaded";
    EXPECT_EQ(TestDevice::QuitStatus(), Core::AppBootstrap::kStartupFailedStatus);
    EXPECT_EQ(MessagesWith(log, "the start-up cannot complete, so the game quits: Game restart 2: the save could not be written").size(), 1u);
}

TEST_F(GameStartup, ARestartTearsDownInReverseAndSetsUpTheSameHostsAgain)
{
    ScriptLogCapture log;
    Ref<Core::AppBootstrap> app = StartApp();
    RunFrames(30 + kUiSetupFrames, log);
    ASSERT_EQ(app->CreatedHosts.size(), 5u) << ::testing::PrintToString(log.Messages());
    // Two hosts of the test's after the created ones, to watch the order.
    std::vector<std::string> journal;
    for (const char* label : {"A", "B"})
    {
        Ref<EngineObject> o = OrvanEngine::New<EngineObject>(label);
        objects.push_back(o);
        Ref<RecordingHost> host = o->AddComponent<RecordingHost>();
        host->journal = &journal;
        host->label = label;
        host->Registrations.push_back(std::make_shared<JournalRegistration>(&journal, label));
        OrvanEngine::New<EngineObject>(std::string(label) + " child")->get_transform()->SetParent(host->get_transform());
        app->CreatedHosts.push_back(Ref<Core::CoroutineHost>(host.Get()));
    }
    Ref<EngineObject> transientChild = OrvanEngine::New<EngineObject>("Transient child");
    transientChild->get_transform()->SetParent(Core::ServiceRegistry::get_TransientRoot());
    const size_t hosts = app->CreatedHosts.size();
    // The hosts' children before the restart: its teardown destroys them.
    std::vector<Ref<EngineObject>> oldChildren;
    for (const Ref<Core::CoroutineHost>& host : app->CreatedHosts)
        for (int32_t i = 0; i < host->get_transform()->get_childCount(); ++i)
            oldChildren.push_back(host->get_transform()->GetChild(i)->get_gameObject());
    ASSERT_FALSE(oldChildren.empty());
    int restarted = 0;
    std::vector<bool> activeDuring;
    ASSERT_TRUE(App::ServiceRegistry::Events());
    App::ServiceRegistry::Events()->ConfigLoaded += Delegate<void()>::Lambda([&] { ++restarted; });
    log.Clear();
    seen.clear();

    app->Restart(nullptr);
    EXPECT_TRUE(CoroutineHelper::IsRunning(app->RestartHandle));
    EXPECT_TRUE(App::ServiceRegistry::Restart()->Restarting);
    RunFrames(1, log);
    EXPECT_EQ(journal, (std::vector<std::string>{"A disposed", "B disposed", "B torn down", "A torn down"}));
    EXPECT_FALSE(transientChild) << "the transient root's children go";
    for (const Ref<EngineObject>& child : oldChildren)
        EXPECT_FALSE(child) << "destroyed with the teardown";
    RunFrames(30 + kUiSetupFrames, log);
    EXPECT_EQ(app->CreatedHosts.size(), hosts) << "none created";
    EXPECT_EQ(std::vector<std::string>(journal.begin() + 4, journal.end()), (std::vector<std::string>{"A set up (again)", "B set up (again)"}));
    for (const Ref<Core::CoroutineHost>& host : app->CreatedHosts)
        EXPECT_TRUE(host->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(CoroutineHelper::IsRunning(app->RestartHandle));
    EXPECT_EQ(restarted, 1) << "the launch completes again";
    EXPECT_EQ(operations->loads, 2);
    EXPECT_TRUE(MessagesWith(log, "created").empty());
    EXPECT_TRUE(MessagesWith(log, "loading progress 0.1").empty()) << "a restart sets no host progress";

    // A restart asked for while one runs: the assertion's message, and it replaces the running one.
    app->Restart(nullptr);
    log.Clear();
    app->Restart(nullptr);
    EXPECT_EQ(MessagesWith(log, "A restart was asked for while one runs").size(), 1u);
    RunFrames(30 + kUiSetupFrames, log);
    EXPECT_FALSE(CoroutineHelper::IsRunning(app->RestartHandle));
    EXPECT_EQ(app->CreatedHosts.size(), hosts);
    EXPECT_TRUE(MessagesWith(log, "Exception").empty()) << ::testing::PrintToString(MessagesWith(log, "Exception"));
}

// The advertisement bridge the bootstrap's own set-up makes hears the hubs of each
// start once; the gameplay side's readiness is the bootstrap's, asked at each use,
// and its pools keep their objects under the core services' persistent root.
TEST_F(GameStartup, TheAdvertisementBridgeHearsEachStartsHubsOnceReadinessFollowsTheFloorAndPoolsUseThePersistentRoot)
{
    ScriptLogCapture log;
    Ref<Core::AppBootstrap> app = StartApp();
    RunFrames(30 + kUiSetupFrames, log);
    ASSERT_EQ(app->CreatedHosts.size(), 5u);
    ASSERT_EQ(OrvanEngine::Object::FindObjectsOfType<Core::AdRewards>().Length(), 1);
    const std::function<bool()>& ready = GameplayHostSeams::IsGameReady();
    ASSERT_TRUE(ready);
    EXPECT_FALSE(ready()) << "no floor";
    operations->floor = 1;
    EXPECT_TRUE(ready());
    // The gameplay pools' objects hang under the persistent root.
    const CharacterRef pooled = Deref(ServiceRegistry::get_CharacterPool()).Get();
    ASSERT_TRUE(pooled && pooled->Mover);
    EXPECT_EQ(pooled->Mover->get_transform()->get_parent(), Core::ServiceRegistry::get_PersistentRoot());
    Deref(ServiceRegistry::get_CharacterPool()).Release(pooled);

    auto* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    ASSERT_TRUE(model);
    model->player = std::make_shared<Player>();
    // The goal keeper hears the rewound clock too.
    PlayerGoalState::Publish();
    Ref<AdViewRequest> request = OrvanEngine::New<AdViewRequest>();
    request->Kind = 1;
    OperationResult viewed;
    viewed.Code = 1;
    viewed.ExtraData = request;
    auto hearsOnce = [&](const char* when) {
        SCOPED_TRACE(when);
        Player& player = *model->player;
        player.adViewsKind1 = 0;
        Deref(Ui::ServiceRegistry::get_Events()).RaiseOperationCompleted(&viewed);
        EXPECT_EQ(player.adViewsKind1, 1) << "one subscription on the menu-side hub";
        player.adDayStart = 0;
        Deref(ServiceRegistry::get_Events()).RaiseClockRewound(int64_t{-500});
        EXPECT_EQ(player.adViewsKind1, 0) << "the day is over";
        EXPECT_EQ(player.adDayStart % 86400, 0);
        EXPECT_GT(player.adDayStart, 0);
    };
    hearsOnce("first start");
    app->Restart(nullptr);
    EXPECT_FALSE(ready()) << "while a restart runs";
    RunFrames(30 + kUiSetupFrames, log);
    ASSERT_FALSE(CoroutineHelper::IsRunning(app->RestartHandle));
    EXPECT_EQ(OrvanEngine::Object::FindObjectsOfType<Core::AdRewards>().Length(), 1) << "none made again";
    model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    ASSERT_TRUE(model);
    if (!model->player)
        model->player = std::make_shared<Player>();
    hearsOnce("after a restart");
    EXPECT_TRUE(MessagesWith(log, "Exception").empty()) << ::testing::PrintToString(MessagesWith(log, "Exception"));
    // This world's floor table has no intro level: the new player's start leaves the floor to the main screen.
    EXPECT_FALSE(MessagesWith(log, "the intro level floor_intro is not in the floor table").empty());
}

TEST_F(GameStartup, ResumingRestartsOnlyAfterMoreThanTheBackgroundLimitAndOnlyWhenSettled)
{
    ScriptLogCapture log;
    Ref<Core::AppBootstrap> app = StartApp();
    RunFrames(30 + kUiSetupFrames, log);
    App::ServerClock& clock = App::ServiceRegistry::Clock();
    int resumed = 0;
    App::ServiceRegistry::Resume()->Resumed += Delegate<void()>::Lambda([&] { ++resumed; });

    // No floor state: a pause records nothing, a resume neither restarts nor hides.
    const int64_t before = app->BackgroundTime;
    clock.Offset += 50;
    app->OnApplicationPause(true);
    EXPECT_EQ(app->BackgroundTime, before);
    clock.Offset += 10000;
    app->OnApplicationPause(false);
    EXPECT_FALSE(CoroutineHelper::IsRunning(app->RestartHandle));
    EXPECT_TRUE(app->get_LoadingView()->get_IsVisible());
    EXPECT_EQ(resumed, 0);

    // Settled on a floor: exactly the limit (600 s) hides the view; one second more restarts.
    operations->floor = 4;
    ASSERT_TRUE(app->IsRestartable());
    app->OnApplicationPause(true);
    EXPECT_EQ(app->BackgroundTime, clock.GetUnixTime());
    clock.Offset += 600;
    app->OnApplicationPause(false);
    EXPECT_FALSE(CoroutineHelper::IsRunning(app->RestartHandle));
    EXPECT_FALSE(app->get_LoadingView()->get_IsVisible());
    EXPECT_EQ(resumed, 1);
    app->OnApplicationPause(true);
    clock.Offset += 601;
    app->OnApplicationPause(false);
    EXPECT_TRUE(CoroutineHelper::IsRunning(app->RestartHandle));
    EXPECT_FALSE(app->IsRestartable()) << "not while a restart runs";
    RunFrames(30 + kUiSetupFrames, log);
    EXPECT_FALSE(CoroutineHelper::IsRunning(app->RestartHandle));
    // Floor state 0, a busy activity guard or a waiting set-up: not restartable.
    operations->floor = 0;
    EXPECT_FALSE(app->IsRestartable());
    operations->floor = 4;
    App::ServiceRegistry::Activity()->Busy = true;
    EXPECT_FALSE(app->IsRestartable());
    App::ServiceRegistry::Activity()->Busy = false;
    Core::ServiceRegistry::get_NotificationSetup()->Waiting = true;
    EXPECT_FALSE(app->IsRestartable());
}

TEST_F(GameStartup, FrameRatesFollowTheTierOrTheForcedLowTierAndApplyOnlyOnAChange)
{
    Ref<Core::AppBootstrap> app = StartApp();
    struct Case
    {
        int32_t tier;
        bool forced;
        int32_t rate;
        float step;
        float maximum;
    };
    const Case cases[] = {{1, false, 30, 0.04f, 0.3f}, {2, false, 60, 0.02f, 0.2f}, {3, false, 60, 0.02f, 0.2f}, {3, true, 30, 0.04f, 0.3f}};
    for (const Case& c : cases)
    {
        AppSettings::TierOverride = c.tier;
        app->AppliedTier = 0;
        app->SetLowTierForced(c.forced);
        EXPECT_EQ(Core::AppBootstrap::IsLowTierForced(), c.forced);
        EXPECT_EQ(CoreTestDevice::Get().targetFrameRate, c.rate) << c.tier;
        EXPECT_FLOAT_EQ(OrvanEngine::Time::get_fixedDeltaTime(), c.step) << c.tier;
        EXPECT_FLOAT_EQ(OrvanEngine::Time::get_maximumDeltaTime(), c.maximum) << c.tier;
        EXPECT_EQ(app->AppliedTier, c.forced ? 1 : c.tier);
        // The same tier again changes nothing.
        const int32_t calls = CoreTestDevice::Get().frameRateCalls;
        app->ApplyFrameRateSettings();
        EXPECT_EQ(CoreTestDevice::Get().frameRateCalls, calls);
    }
    app->SetLowTierForced(false);
}

TEST_F(GameStartup, ALiveBuildWhoseCheckFailsLogsItsMessageAndStartsNothing)
{
    Ref<Core::AppBootstrap> bootstrap = StartApp();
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
    // Through the start: nothing registered, no view, no host.
    AppSettings::UseAssetBundles = true;
    ScriptLogCapture log;
    RunFrames(5, log);
    EXPECT_EQ(MessagesWith(log, "Game start-up:").size(), 1u);
    EXPECT_EQ(Core::ServiceRegistry::get_Events(), nullptr);
    EXPECT_FALSE(bootstrap->get_LoadingView());
    EXPECT_TRUE(bootstrap->CreatedHosts.empty());
    AppSettings::ConfigVersion = 9;
    PromotionEventDefaults::InjectTestEvent = false;
    AppSettings::UseAssetBundles = false;
}

TEST_F(GameStartup, RepeatedStartupCompletionLeavesOneSubscriptionAndTheBackKeyClosesTheTopMenuOrAsksToQuit)
{
    ScriptLogCapture log;
    Ref<Core::AppBootstrap> app = StartApp();
    RunFrames(30 + kUiSetupFrames, log);
    auto navigation = std::make_shared<FakeNavigation>();
    MenuServices::Navigation() = navigation;
    int backPressed = 0;
    Ui::ServiceRegistry::get_Events()->add_BackPressed(UiEvent017Handler::Lambda([&] { ++backPressed; }));
    app->NotifyStartupComplete();
    app->NotifyStartupComplete();
    log.Clear();
    Core::ServiceRegistry::get_Events()->RaiseBackRequested();
    EXPECT_EQ(backPressed, 1);
    App::ServiceRegistry::Events()->ConfigLoaded.Raise();
    EXPECT_EQ(MessagesWith(log, "the launch is complete").size(), 1u);
    // What a floor entry refreshes: the registered inventory is rebuilt from its tables.
    auto inventory = std::make_shared<Inventory>();
    ServiceRegistry::set_Inventory(inventory);
    app->RefreshTables(nullptr);
    EXPECT_TRUE(inventory->Contains("sword"));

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
}
} // namespace Game::test

namespace Game::test
{
TEST_F(GameStartup, ARestartRunsFrameByFrameFromTheTeardownToTheLaunch)
{
    ScriptLogCapture log;
    Ref<Core::AppBootstrap> app = StartApp();
    RunFrames(30 + kUiSetupFrames, log);
    ASSERT_EQ(app->CreatedHosts.size(), 5u);
    std::vector<std::string> journal;
    Ref<EngineObject> o = OrvanEngine::New<EngineObject>("Last");
    objects.push_back(o);
    Ref<RecordingHost> last = o->AddComponent<RecordingHost>();
    last->journal = &journal;
    last->label = "Last";
    app->CreatedHosts.push_back(Ref<Core::CoroutineHost>(last.Get()));
    std::vector<int> journalFrames;
    log.Clear();
    seen.clear();
    frame = 0;

    app->Restart(nullptr);
    EXPECT_TRUE(app->get_LoadingView()->get_IsVisible()) << "shown at once";
    EXPECT_TRUE(journal.empty()) << "the teardown waits for the next frame";
    for (int i = 0; i < 14 + kUiRestartFrames; ++i)
    {
        const size_t before = journal.size();
        RunFrames(1, log);
        for (size_t k = before; k < journal.size(); ++k)
            journalFrames.push_back(frame);
    }
    // Frame 1 tears down and starts the set-up again: the gameplay bootstrap's steps
    // 0 and 4 to 9 one a frame (the pools of steps 1 to 3 are the first start's),
    // then the other hosts in the frame of step 9. The player's preparation, the
    // services' post-start and the installation each end a frame later; the
    // services' launch event comes the frame after the start-up ended.
    // The menu side's set-up then takes a frame per step.
    auto at = [](int frame, const char* line) { return std::to_string(frame + kUiRestartFrames) + line; };
    EXPECT_EQ(RestartLines(seen), (std::vector<std::string>{"1: Gameplay set-up step 0", "2: Gameplay set-up step 4", "3: Gameplay set-up step 5",
                                                             "4: Gameplay set-up step 6", "5: Gameplay set-up step 7", "6: Gameplay set-up step 8",
                                                             "7: Gameplay set-up step 9", at(8, ": loading progress 0.5"), at(8, ": loading progress 0.618"),
                                                             at(10, ": loading progress 0.764"), at(10, ": 6 bootstraps set up, waiting for the launch"),
                                                             at(11, ": loading progress 1"), at(11, ": the launch is complete")}));
    EXPECT_EQ(journal, (std::vector<std::string>{"Last torn down", "Last set up (again)"}));
    EXPECT_EQ(journalFrames, (std::vector<int>{1, 7 + kUiRestartFrames}));
    EXPECT_FALSE(CoroutineHelper::IsRunning(app->RestartHandle));
    EXPECT_TRUE(MessagesWith(log, "Exception").empty()) << ::testing::PrintToString(MessagesWith(log, "Exception"));
}

// A floor's scene replaces the boot scene (a single load): what the scene held
// goes, the bootstrap and its loading view stay, and a restart after it still
// shows the view and reaches its launch.
TEST_F(GameStartup, ARestartAfterAFloorSceneReplacedTheBootSceneReachesItsLaunch)
{
    OrvanEngine::scripttest::TestSceneFiles scenes;
    ASSERT_TRUE(scenes.Install({{"Boot", {}}, {"Floor1", {"Floor root"}}}));
    ScriptLogCapture log;
    Ref<Core::AppBootstrap> app = StartApp();
    Ref<EngineObject> bootOnly = OrvanEngine::New<EngineObject>("Boot scene object");
    RunFrames(30 + kUiSetupFrames, log);
    ASSERT_EQ(MessagesWith(log, "the launch is complete").size(), 1u) << ::testing::PrintToString(log.Messages());
    const Ref<Core::LoadingView> view = app->get_LoadingView();
    ASSERT_TRUE(view);

    const Ref<OrvanEngine::ScriptObject> load = Deref(IFloorSceneServices::Current()).LoadScene("Floor1");
    ASSERT_TRUE(load);
    auto* operation = dynamic_cast<OrvanEngine::AsyncOperation*>(load.Get());
    ASSERT_TRUE(operation);
    ASSERT_TRUE(OrvanEngine::scripttest::TestResourceFile::LoadFramesUntil([&] { return operation->get_isDone(); }));
    RunFrames(1, log);
    std::vector<std::string> roots;
    for (const Ref<EngineObject>& root : OrvanEngine::SceneManagement::SceneManager::GetActiveScene().GetRootGameObjects())
        roots.push_back(root->get_name()->ToUTF8());
    EXPECT_EQ(roots, std::vector<std::string>{"Floor root"}) << "the floor's scene replaced the boot scene";
    EXPECT_FALSE(bootOnly) << "the boot scene's own objects go with it";
    EXPECT_TRUE(app) << "the bootstrap is kept across scene loads";

    log.Clear();
    app->Restart(nullptr);
    RunFrames(30 + kUiSetupFrames, log);
    EXPECT_TRUE(MessagesWith(log, "Exception").empty()) << ::testing::PrintToString(log.Messages());
    EXPECT_EQ(MessagesWith(log, "the launch is complete").size(), 1u) << ::testing::PrintToString(log.Messages());
    EXPECT_FALSE(CoroutineHelper::IsRunning(app->RestartHandle));
    EXPECT_EQ(app->get_LoadingView(), view) << "the same view, kept under the bootstrap";

    // Should the view still be destroyed, the next restart makes a new one under the bootstrap.
    OrvanEngine::Object::DestroyImmediate(view->get_gameObject());
    ASSERT_FALSE(app->get_LoadingView());
    log.Clear();
    app->Restart(nullptr);
    RunFrames(30 + kUiSetupFrames, log);
    EXPECT_TRUE(MessagesWith(log, "Exception").empty()) << ::testing::PrintToString(log.Messages());
    EXPECT_EQ(MessagesWith(log, "the launch is complete").size(), 1u);
    const Ref<Core::LoadingView> remade = app->get_LoadingView();
    ASSERT_TRUE(remade);
    EXPECT_TRUE(remade->get_transform()->IsChildOf(app->get_transform()));
    EXPECT_TRUE(remade->get_IsVisible()) << "the launch leaves it to the screens that follow";
}

TEST_F(GameStartup, ARestartAskedForInTheMiddleOfTheGameplaySetUpStillEndsInALaunch)
{
    ScriptLogCapture log;
    Ref<Core::AppBootstrap> app = StartApp();
    RunFrames(30 + kUiSetupFrames, log);
    app->Restart(nullptr);
    RunFrames(4, log);
    ASSERT_EQ(MessagesWith(log, "Gameplay set-up step 6").size(), 2u) << "the restart's set-up is half way";
    log.Clear();
    seen.clear();
    frame = 0;

    // The gameplay bootstrap's set-up stops after step 6: its teardown misses the
    // relays of step 9 and raises. That is logged; the restart goes on.
    app->Restart(nullptr);
    RunFrames(30 + kUiSetupFrames, log);
    EXPECT_EQ(MessagesWith(log, "A restart was asked for while one runs").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "NullReferenceException").size(), 1u) << ::testing::PrintToString(log.Messages());
    const std::vector<std::string> lines = RestartLines(seen);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "1: Gameplay set-up step 0");
    EXPECT_EQ(lines.back(), std::to_string(11 + kUiRestartFrames) + ": the launch is complete");
    EXPECT_FALSE(CoroutineHelper::IsRunning(app->RestartHandle));
    EXPECT_EQ(app->CreatedHosts.size(), 5u);
    for (const Ref<Core::CoroutineHost>& host : app->CreatedHosts)
        EXPECT_TRUE(host->get_gameObject()->get_activeSelf());
    EXPECT_EQ(MessagesWith(log, "Gameplay set-up step 9").size(), 1u);

    // Set up in full again, the next restart tears down without an error.
    log.Clear();
    app->Restart(nullptr);
    RunFrames(30 + kUiSetupFrames, log);
    EXPECT_TRUE(MessagesWith(log, "Exception").empty()) << ::testing::PrintToString(MessagesWith(log, "Exception"));
    EXPECT_EQ(MessagesWith(log, "the launch is complete").size(), 1u);
}
// The restart soak: ten restarts one after another, each reported once the floor
// is in play again; the same hosts and pooled objects after every one.
TEST_F(GameStartup, TheRestartSoakRestartsTenTimesAndReportsTheSameHostsAfterEach)
{
    ScriptLogCapture log;
    Ref<Core::AppBootstrap> app = StartApp();
    RunFrames(30 + kUiSetupFrames, log);
    ASSERT_EQ(app->CreatedHosts.size(), 5u);
    const int32_t hostsBefore = OrvanEngine::Object::FindObjectsOfType<Core::CoroutineHost>().Length();
    operations->floor = 0;
    log.Clear();
    app->StartRestartSoakTest();
    RunFrames(40 + kUiSetupFrames, log);
    EXPECT_TRUE(app->SoakReports().empty()) << "it waits for a floor in play";
    EXPECT_EQ(operations->loads, 2) << "one restart so far";
    operations->floor = 1;
    for (int i = 0; i < 40 && app->SoakReports().size() < 10; ++i)
        RunFrames(10, log);
    const std::vector<std::string>& reports = app->SoakReports();
    ASSERT_EQ(reports.size(), 10u);
    EXPECT_EQ(MessagesWith(log, "Restart soak: ").size(), 10u);
    EXPECT_EQ(operations->loads, 11) << "ten restarts after the start";
    const std::string hosts = "hosts: " + std::to_string(hostsBefore) + ", ";
    EXPECT_EQ(reports[0].rfind(hosts, 0), 0u) << "as many hosts as before the soak: " << reports[0];
    for (const std::string& report : reports)
        EXPECT_EQ(report.substr(0, report.find(", heap")), reports[0].substr(0, reports[0].find(", heap"))) << report;
    EXPECT_FALSE(CoroutineHelper::IsRunning(app->RestartHandle));
    EXPECT_EQ(app->CreatedHosts.size(), 5u);
    EXPECT_TRUE(MessagesWith(log, "Exception").empty()) << ::testing::PrintToString(MessagesWith(log, "Exception"));
    EXPECT_TRUE(MessagesWith(log, "A restart was asked for while one runs").empty());
}
} // namespace Game::test

namespace Game::test
{
// A build that is not live asks for the start-up choice while the player has
// none, and follows the language the player stored: one it has a table for
// restarts the game side in it, also when found during a restart; one it cannot
// load, or a name that is no language, is logged and the start goes on.
TEST_F(GameStartup, ABuildThatIsNotLiveWaitsForTheChoiceAndFollowsTheStoredLanguage)
{
    AppSettings::IsLive = false;
    // Not live, the start also runs without the optional service.
    AppSettings::EnableOptionalService = false;
    operations->player->chosen.reset();
    operations->player->language = std::string("Klingon");
    operations->entries = {{"s1", "One", "Server one", "12 ms"}, {"s2", "Two", "Server two", "40 ms"}};
    ScriptLogCapture log;
    Ref<Core::AppBootstrap> app = StartApp();
    RunFrames(1, log);
    // The view's choice panel as its prefab holds it: a row template and the list.
    Ref<Core::LoadingView> view = app->get_LoadingView();
    ASSERT_TRUE(view);
    Ref<EngineObject> panel = OrvanEngine::New<EngineObject>("ChoicePanel");
    panel->get_transform()->SetParent(view->get_transform());
    view->ChoicePanel = panel;
    Ref<EngineObject> rowObject = OrvanEngine::New<EngineObject>("Row");
    rowObject->get_transform()->SetParent(panel->get_transform());
    Ref<Core::ChoiceListRow> row = rowObject->AddComponent<Core::ChoiceListRow>();
    row->Background = rowObject->AddComponent<OrvanEngine::UI::Image>();
    for (Ref<OrvanEngine::UI::Text>* text : {&row->Text1, &row->Text2, &row->Text3})
    {
        // One graphic an object: each text on a child of the row.
        Ref<EngineObject> child = OrvanEngine::New<EngineObject>("Text");
        child->get_transform()->SetParent(rowObject->get_transform());
        *text = child->AddComponent<OrvanEngine::UI::Text>();
    }
    Ref<EngineObject> listObject = OrvanEngine::New<EngineObject>("List");
    listObject->SetActive(false);
    listObject->get_transform()->SetParent(panel->get_transform());
    view->Choices = listObject->AddComponent<Core::ChoiceList>();
    view->Choices->RowTemplate = rowObject;
    view->Choices->RowParent = panel->get_transform();
    listObject->SetActive(true);
    panel->SetActive(false);

    // The start holds at 0.5 with the two entries shown until one is picked.
    RunFrames(40 + kUiSetupFrames, log);
    EXPECT_EQ(MessagesWith(log, "Requested value 'Klingon' was not found").size(), 1u) << ::testing::PrintToString(log.Messages());
    EXPECT_EQ(operations->loads, 1) << "no restart for a name that is no language";
    EXPECT_EQ(MessagesWith(log, "loading progress 0.5").size(), 1u);
    EXPECT_TRUE(MessagesWith(log, "loading progress 0.618").empty()) << "waiting for the choice";
    EXPECT_TRUE(panel->get_activeSelf());
    ASSERT_EQ(view->Choices->Rows.size(), 10u);
    EXPECT_TRUE(view->Choices->Rows[1]->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(view->Choices->Rows[2]->get_gameObject()->get_activeSelf());
    view->Choices->Rows[1]->OnClick();
    RunFrames(30 + kUiSetupFrames, log);
    EXPECT_EQ(operations->player->chosen, std::optional<std::string>("s2"));
    EXPECT_FALSE(panel->get_activeSelf());
    ASSERT_EQ(MessagesWith(log, "the launch is complete").size(), 1u) << ::testing::PrintToString(log.Messages());
    EXPECT_FALSE(Core::ServiceRegistry::get_OptionalService());
    EXPECT_NE(Core::ServiceRegistry::get_GameCenter(), nullptr);

    TextLocalizer& localizer = Deref(Core::ServiceRegistry::get_Localizer());
    ASSERT_NE(TextLocalizer::LanguageName(localizer.get_Language()), "French");
    // A stored language found by a restart: it switches and restarts once more, and
    // that second restart is the one that runs to the launch and is tracked to its end.
    operations->player->language = std::string("French");
    log.Clear();
    app->Restart(nullptr);
    bool trackedAfterSwitch = true;
    for (int i = 0; i < 40 + 2 * kUiRestartFrames; ++i)
    {
        RunFrames(1, log);
        if (!MessagesWith(log, "switching").empty() && MessagesWith(log, "waiting for the launch").empty() &&
            !CoroutineHelper::IsRunning(app->RestartHandle))
            trackedAfterSwitch = false;
    }
    EXPECT_EQ(TextLocalizer::LanguageName(localizer.get_Language()), "French");
    EXPECT_EQ(MessagesWith(log, "switching").size(), 1u) << ::testing::PrintToString(log.Messages());
    EXPECT_EQ(MessagesWith(log, "the launch is complete").size(), 1u) << ::testing::PrintToString(log.Messages());
    EXPECT_TRUE(trackedAfterSwitch) << "the restart that followed the switch kept its handle";
    EXPECT_FALSE(CoroutineHelper::IsRunning(app->RestartHandle));
    EXPECT_EQ(operations->loads, 3);

    // A stored language without a table leaves the localiser in its fallback: the
    // start goes on in it rather than restarting for ever.
    operations->player->language = std::string("Afrikaans");
    log.Clear();
    app->Restart(nullptr);
    RunFrames(40 + kUiSetupFrames, log);
    EXPECT_EQ(MessagesWith(log, "the launch is complete").size(), 1u) << ::testing::PrintToString(log.Messages());
    EXPECT_FALSE(CoroutineHelper::IsRunning(app->RestartHandle));
    EXPECT_EQ(operations->loads, 4);
    EXPECT_NE(TextLocalizer::LanguageName(localizer.get_Language()), "Afrikaans");
    EXPECT_EQ(app->CreatedHosts.size(), 6u);
}
} // namespace Game::test

namespace Game::test
{
// The notification set-up made by the first start hears the set-up flag on the
// gameplay hub of whichever start-up runs: a restart makes that hub anew.
TEST_F(GameStartup, TheNotificationSetUpHearsItsFlagAfterARestart)
{
    ScriptLogCapture log;
    Ref<Core::AppBootstrap> app = StartApp();
    RunFrames(30 + kUiSetupFrames, log);
    Core::NotificationSetupTrigger* const trigger = Core::ServiceRegistry::get_NotificationSetup();
    ASSERT_TRUE(trigger);
    EXPECT_FALSE(trigger->Done);
    app->Restart(nullptr);
    RunFrames(30 + kUiSetupFrames, log);
    ASSERT_FALSE(CoroutineHelper::IsRunning(app->RestartHandle));
    EXPECT_EQ(Core::ServiceRegistry::get_NotificationSetup(), trigger) << "made by the first start only";
    // The set-up's calls go to the manager's record, not the platform.
    Core::NotificationManager& manager = Core::NotificationManager::Instance();
    manager.UsePlatform = false;
    manager.SetupCalls.clear();
    Deref(ServiceRegistry::get_Events()).RaiseTutorialCompleted(nullptr, Core::NotificationSetupTrigger::kSetupFlag);
    EXPECT_TRUE(trigger->Done);
    EXPECT_EQ(manager.SetupCalls.size(), 3u) << "once, on the current hub only";
    manager.UsePlatform = true;
    EXPECT_TRUE(MessagesWith(log, "Exception").empty()) << ::testing::PrintToString(MessagesWith(log, "Exception"));
}
} // namespace Game::test
