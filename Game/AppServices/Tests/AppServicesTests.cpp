// The app services' spine against a stand-in server: the hub's sync state, the
// server clock, the environment choice, the backend session's back-off, the
// account log-in's answers, the player sync's answers and the configuration
// refresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <tuple>
#include <filesystem>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include "Game/AppServices/AccountLogin.h"
#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/BackendSettings.h"
#include "Game/AppServices/ConfigRefresh.h"
#include "Game/AppServices/LogCapture.h"
#include "Game/AppServices/Messages/ServerMessages.h"
#include "Game/AppServices/NotificationBridge.h"
#include "Game/AppServices/Content/CompetitionCatalog.h"
#include "Game/Online/NotificationManager.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "Game/AppServices/PlayerSync.h"
#include "Game/AppServices/RichTextGuard.h"
#include "Game/AppServices/ServerNotices.h"
#include "Game/Menus/StubMenus.h"
#include "Game/AppServices/WordFilter.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/AppServices/ServicesCommands.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Generic/ServerRequest.h"
#include "Game/AppServices/Promotions/OnlineContent.h"
#include "Game/Online/StartParams.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/ServerTestServices.h"
#include "Game/Utilities/Tests/AppFolderStandIns.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
using App::AccountLogin;
using App::BackendSession;
using App::PlayerSync;

// Steps the app services by hand against a server whose answers each test queues in advance.
// Requests reach it through ServerServices::Current(), take one queued answer each, and their
// lines and bodies are kept for comparison. The services find one another through static
// registries, so SetUp empties and refills these and TearDown destroys the components made and
// clears them again. Clocks and waits are replaced by lambdas where timing matters, so a routine
// advances only when the test calls MoveNext or runs a frame, and back-offs of many seconds take
// no real time.
constexpr const char* kAppTestSettings = R"({
  "LiveApiUrl": "https://live.test.invalid/", "LiveEnvironment": {"Name": "live", "Label": "Live"}, "ApiSuffix": "v1/",
  "DefaultEnvironment": {"Name": "dev", "ApiUrl": "https://dev.test.invalid/"},
  "Environments": [{"Name": "qa1", "ApiUrl": "https://qa1.test.invalid/"}, {"Name": "qa2", "ApiUrl": "https://qa2.test.invalid/"}]
})";

// Answers each request with the next scripted answer (or a failure when none
// is left) and keeps the method, path and body of each.
struct ScriptedServer : ServerTestServices
{
    // A failing answer may still carry a body, which is how a test delivers an error code along
    // with the failed call.
    struct Answer
    {
        std::string body;
        bool fails = false;
    };
    std::deque<Answer> answers;
    int64_t clock = 0;
    void Answer200(const std::string& body) { answers.push_back({body, false}); }
    void Fail(const std::string& body = "") { answers.push_back({body, true}); }
    // Takes the front answer whatever the address is, so a test must queue its answers in the
    // order the code asks. With the queue empty the download fails with an error and no body, like
    // a server that cannot be reached.
    std::shared_ptr<IWebDownload> Respond(const std::string&) override
    {
        auto d = std::make_shared<ServerTestDownload>();
        if (answers.empty())
            d->error = std::string("unreachable");
        else
        {
            d->body = answers.front().body;
            if (answers.front().fails)
                d->error = std::string("400 Bad Request");
            answers.pop_front();
        }
        // Every download carries the same time header, the failed ones too.
        d->headers.emplace().Add("X-Server-Time", "1800000000");
        return d;
    }
    void RaiseServerReachable(bool reachable) override
    {
        // The hub is looked up at each call, so a test that replaces the registry's hub is served
        // by the new one.
        if (const std::shared_ptr<App::AppEventHub>& hub = App::ServiceRegistry::Events())
            hub->set_SyncState(reachable);
    }
    void SyncServerClock(int64_t seconds) override { clock = seconds; }
};

// Puts a scripted server, a model with a fresh player and a new event hub in place. A session or a
// player sync exists only when a test makes one, since several tests check what happens without
// them.
struct AppServicesWorld : GameWorld
{
    std::shared_ptr<ScriptedServer> server = std::make_shared<ScriptedServer>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    // The players handed to the restart hook, in order. Nothing restarts in these tests, so the
    // model's player stays the same after a restart was asked for.
    std::vector<std::shared_ptr<Player>> restarts;
    std::vector<std::string> appLog;
    // Read when the fixture is constructed, before a test can change the static flag, and written
    // back in TearDown.
    bool wasLive = AppSettings::IsLive;

    void SetUp() override
    {
        GameWorld::SetUp();
        App::BackendSettings::SetForTesting(kAppTestSettings);
        App::ServiceRegistry::ClearAll();
        App::Registry::ClearAll();
        // A start-up case run before this one may have left the promotion feed the sync downloads after an upload.
        App::OnlineContent::ClearAll();
        App::ServiceRegistry::Events() = std::make_shared<App::AppEventHub>();
        ServerServices::Current() = server;
        model->player = std::make_shared<Player>();
        Game::ServiceRegistry::set_Game(model);
        AccountLogin::RestartHook() = [this](std::shared_ptr<Player> p) { restarts.push_back(std::move(p)); };
        App::AppLog::Sink() = [this](const std::string& line) { appLog.push_back(line); };
    }
    void TearDown() override
    {
        // The components are destroyed while the registry still refers to them, because after
        // ClearAll they could no longer be found from here. A test that made neither leaves both
        // references null.
        for (OrvanEngine::Ref<OrvanEngine::MonoBehaviour> b :
             {OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(App::Registry::Session().Get()), OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(App::Registry::PlayerSync().Get())})
            if (b)
                OrvanEngine::Object::DestroyImmediate(b->get_gameObject());
        App::Registry::ClearAll();
        App::ServiceRegistry::ClearAll();
        App::OnlineContent::ClearAll();
        // Both hooks capture this fixture, so they have to be gone before it is.
        AccountLogin::RestartHook() = nullptr;
        App::AppLog::Sink() = nullptr;
        ServerServices::Current() = nullptr;
        Game::ServiceRegistry::set_Game(nullptr);
        App::BackendSettings::SetForTesting("");
        AppSettings::IsLive = wasLive;
        ConfigProvider::Current().Reset();
        GameWorld::TearDown();
    }
    OrvanEngine::Ref<BackendSession> MakeSession()
    {
        // The registry entry is what makes the session visible to the clock, the sync and the
        // console lines. A session that is only constructed would change nothing for them.
        App::Registry::Session() = OrvanEngine::New<OrvanEngine::GameObject>("session")->AddComponent<BackendSession>();
        return App::Registry::Session();
    }
    OrvanEngine::Ref<PlayerSync> MakeSync()
    {
        App::Registry::PlayerSync() = OrvanEngine::New<OrvanEngine::GameObject>("sync")->AddComponent<PlayerSync>();
        return App::Registry::PlayerSync();
    }
    // Steps a routine to its end (at most a bound of steps); the number taken.
    static int Drain(OrvanEngine::Enumerator routine, int bound = 1000)
    {
        int steps = 0;
        // The bound ends the loop for a routine that never finishes, so a fault shows as a failed
        // check and not as a hanging run.
        while (steps < bound && routine->MoveNext())
            ++steps;
        return steps;
    }
};

// The first set always raises, whatever the value. After that a set raises only when it differs
// from the state held, so true, true, false, true is heard as three events.
TEST_F(AppServicesWorld, TheSyncStateRaisesOnlyOnAChange)
{
    App::AppEventHub hub;
    std::vector<bool> seen;
    hub.SyncStateChanged += Delegate<void(bool)>::Lambda([&](bool v) { seen.push_back(v); });
    hub.set_SyncState(true);
    hub.set_SyncState(true);
    EXPECT_EQ(seen, (std::vector<bool>{true}));
    hub.set_SyncState(false);
    hub.set_SyncState(true);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    App::AppEventHub fresh;
    fresh.set_SyncState(false);
    EXPECT_TRUE(fresh.HasSyncState()) << "the first set raises even for false";
}

// Pins the interface's slot table and proves that no raise leaks into another event's list.
TEST_F(AppServicesWorld, TheHubsInterfaceKeepsItsSlotOrderAndEachRaiseReachesOnlyItsOwnEvent)
{
    const std::vector<int32_t> slots(std::begin(App::IAppEvents::kSlotEvents), std::end(App::IAppEvents::kSlotEvents));
    // The slots do not simply follow the event numbers: 12 comes before 11, then 16 and 17 before
    // 15, and 25 before 23 and 24.
    EXPECT_EQ(slots, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11, 13, 14, 16, 17, 15, 18, 19, 20, 21, 22, 25, 23, 24}));

    // Every event through the interface, with a handler added through it: each raise is heard by its
    // own handler only, with its arguments; removed, it is heard no more.
    App::AppEventHub hub;
    App::IAppEvents& events = hub;
    std::vector<int32_t> heard;
// Expands once per entry of the event list. Each handler records its own event number, and the
// tuple merely uses the arguments so that none is reported as unused.
#define APP_HUB_TEST_ADD(n, Field, RaiseName, Params, Args) \
    events.add_##Field(MulticastDelegate<void Params>(Delegate<void Params>::Lambda([&heard] Params {             \
        (void)std::forward_as_tuple Args;                                                           \
        heard.push_back(n);                                                                         \
    })));
    APP_HUB_EVENTS(APP_HUB_TEST_ADD)
#undef APP_HUB_TEST_ADD
    const App::ServerCommand command;
    const std::vector<int32_t> codes = {1, 3};
    const JsonValue delivered;
    struct Raise
    {
        int32_t event;
        std::function<void()> raise;
    };
    // Event 0 has no raise method of its own here and is triggered by setting the sync state. The
    // hub is new, so that first set counts as a change.
    const std::vector<Raise> raises = {
        {0, [&] { events.set_SyncState(true); }},       {1, [&] { events.RaiseSessionStarted(); }},
        {9, [&] { events.RaiseConfigReplaced(); }},      {8, [&] { events.RaiseCommandsReceived(command); }},
        {13, [&] { events.RaisePromotionReported("p1", "seen"); }},
        {15, [&] { events.RaiseStartParametersReceived(); }},
        {18, [&] { events.RaiseServerInstructionsReceived(codes); }},
        {20, [&] { events.RaiseNameChecked(false, std::string("no")); }},
        {22, [&] { events.RaiseExchangeDelivered(delivered); }},
        {25, [&] { events.RaiseCatalogChanged(); }},    {24, [&] { events.RaiseCompetitionRewardReceived("c1"); }},
    };
    for (const Raise& r : raises)
    {
        heard.clear();
        r.raise();
        // The whole list is compared, not just searched, so a second event heard by mistake fails
        // the row as well.
        EXPECT_EQ(heard, std::vector<int32_t>{r.event}) << "event " << r.event;
    }
    // The fields are the interface's lists: a field's raise is heard by the handler added through it.
    heard.clear();
    hub.AppEvent23.Raise();
    hub.HandleStartParameters();
    EXPECT_EQ(heard, (std::vector<int32_t>{23, 15})) << "the start parameters raise event 15";
    // Another configuration made current raises event 9 of the registry's hub.
    int32_t replaced = 0;
    // This handler goes on the registry's hub and not on the local one above, since that is where
    // a replaced configuration is announced.
    App::ServiceRegistry::Events()->ConfigReplaced += Delegate<void()>::Lambda([&replaced] { ++replaced; });
    ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
    EXPECT_EQ(replaced, 1);
}

// The offset counts in GetUnixTime only with the switch on, a live session registered and that
// session synced. GetServerUnixTime applies it regardless.
TEST_F(AppServicesWorld, TheServerClockAppliesItsOffsetOnlyWhenSwitchedOnAndSynced)
{
    App::ServerClock& clock = App::ServiceRegistry::Clock();
    EXPECT_EQ(clock.GetServerUnixTime(), clock.GetDeviceUnixTime()) << "0 - 0 before any sync";
    // A server time 100000 s ahead of the device gives an offset of 100000.
    clock.SetServerTime(clock.GetDeviceUnixTime() + 100000);
    EXPECT_EQ(clock.GetServerOffset(), 100000);
    EXPECT_NEAR(static_cast<double>(clock.GetUnixTime()), static_cast<double>(clock.GetDeviceUnixTime()), 1.0) << "the shipped switch is off";
    // The two clock reads can fall on either side of a second's change, so the comparison allows
    // one second.
    EXPECT_NEAR(static_cast<double>(clock.GetServerUnixTime() - clock.GetDeviceUnixTime()), 100000.0, 1.0);

    App::BackendSettings::SetForTesting(R"({"UseServerTime": true})");
    EXPECT_NEAR(static_cast<double>(clock.GetUnixTime() - clock.GetDeviceUnixTime()), 0.0, 1.0) << "no session";
    OrvanEngine::Ref<BackendSession> session = MakeSession();
    EXPECT_NEAR(static_cast<double>(clock.GetUnixTime() - clock.GetDeviceUnixTime()), 0.0, 1.0) << "not synced";
    session->SetSynced(true);
    EXPECT_NEAR(static_cast<double>(clock.GetUnixTime() - clock.GetDeviceUnixTime()), 100000.0, 1.0);
    // The session is destroyed but the registry entry is not cleared, so the clock has to notice
    // for itself that the object behind the reference is gone.
    OrvanEngine::Object::DestroyImmediate(session->get_gameObject());
    EXPECT_NEAR(static_cast<double>(clock.GetUnixTime() - clock.GetDeviceUnixTime()), 0.0, 1.0) << "a destroyed session counts as none";
}

// A live build takes the live environment and ignores the stored name. A test build looks the name
// up, goes back to the default for an unknown one and selects nothing for an empty one.
TEST_F(AppServicesWorld, TheEnvironmentFollowsTheBuildAndThePlayersStoredName)
{
    struct Case
    {
        bool live;
        const char* stored;
        const char* selected; // nullptr: none
        bool isDefault;
        const char* logged;   // a line the selection logs
    };
    // In the first row the player has qa1 stored and the build still selects live. The row with
    // the name gone ends at dev, the default, and so counts as default selected.
    const Case cases[] = {
        {true, "qa1", "live", false, "Backend: environment live at https://live.test.invalid/"},
        {false, "dev", "dev", true, "Backend: environment dev at https://dev.test.invalid/"},
        {false, "qa2", "qa2", false, "Backend: environment qa2 at https://qa2.test.invalid/"},
        // A name the server stored that the table lacks once made every request raise.
        {false, "gone", "dev", true, "Backend: no environment named 'gone'"},
        {false, "", nullptr, false, "Backend: no environment is selected"},
    };
    for (const Case& c : cases)
    {
        AppSettings::IsLive = c.live;
        Player player;
        player.serverSettings.environment = c.stored;
        App::EnvironmentSelector selector;
        ScriptLogCapture log;
        selector.Select(player);
        const std::string row = std::string(c.live ? "live " : "test ") + c.stored;
        // Only rows that expect a selection may require one. The comparison below turns an absent
        // environment into an empty name, which covers the last row.
        if (c.selected)
        {
            ASSERT_TRUE(selector.Current) << row;
        }
        EXPECT_EQ(selector.Current ? selector.Current->Name : std::string(), c.selected ? c.selected : "") << row;
        EXPECT_EQ(selector.IsDefaultSelected(), c.isDefault) << row;
        const std::vector<std::string> lines = log.Messages();
        // The expected text must equal a whole logged line, since the search compares complete
        // messages.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.logged), lines.end()) << row;
    }
}

TEST_F(AppServicesWorld, TheApiBasePrefersTheConfigurationsAddress)
{
    AppSettings::IsLive = false;
    App::Registry::Environment() = std::make_shared<App::EnvironmentSelector>();
    App::ApiContext api;
    // A selector that has selected nothing has no address to give, and asking for one throws.
    EXPECT_THROW(api.GetEnvironmentUrl(), OrvanEngine::NullReferenceException);
    App::Registry::Environment()->ResetToDefault();
    auto config = std::make_shared<GameConfig>();
    ConfigProvider::Current().SetConfig(config);
    // Without an address in the configuration the base is the environment's address followed by
    // the suffix v1/ from the settings.
    EXPECT_EQ(api.GetApiBaseUrl(), "https://dev.test.invalid/v1/");
    config->Balance.ApiUrl = "http://127.0.0.1:9/api/";
    // The configuration's address is used exactly as written: no v1/ is added to it.
    EXPECT_EQ(api.GetApiBaseUrl(), "http://127.0.0.1:9/api/");
}

// A player started on a local stand-in server (-local-services) sends the live services and the message
// service there, whatever the bundle names; the environments stay the bundle's. Without it, the bundle's.
TEST_F(AppServicesWorld, ALocalServerTakesTheLiveAndMessageServicesAndLeavesTheEnvironments)
{
    {
        const OrvanEngine::scripttest::ScopedStandIn local(
            "OrvanEngine.Application::get_localServicesAddress", +[]() { return OrvanEngine::String::New("127.0.0.1:4100"); });
        App::BackendSettings::SetForTesting(kAppTestSettings);
        const App::ServiceSettingsData& data = App::BackendSettings::Data();
        // The bare host and port are completed with the http scheme and a closing slash.
        EXPECT_EQ(data.LiveApiUrl, "http://127.0.0.1:4100/");
        EXPECT_EQ(data.MessageHosts, (std::vector<std::string>{"http://127.0.0.1:4100/live", "http://127.0.0.1:4100/testing"}));
        EXPECT_EQ(data.GameServer.LiveBaseUrl, "http://127.0.0.1:4100/msg/live/");
        EXPECT_EQ(data.GameServer.TestBaseUrl, "http://127.0.0.1:4100/msg/testing/");
        EXPECT_EQ(App::BackendSettings::DefaultEnvironment()->ApiUrl, "https://dev.test.invalid/");
        ASSERT_EQ(App::BackendSettings::Environments().size(), 2u);
        EXPECT_EQ(App::BackendSettings::Environments()[0]->ApiUrl, "https://qa1.test.invalid/");
    }
    App::BackendSettings::SetForTesting(kAppTestSettings);
    EXPECT_EQ(App::BackendSettings::Data().LiveApiUrl, "https://live.test.invalid/");
    // The test settings name no game-server address, so without the local server this field is
    // empty again.
    EXPECT_TRUE(App::BackendSettings::Data().GameServer.LiveBaseUrl.empty());
}

// A session made while the hub already reads synced (the app started again in the same process): its
// first answered sync makes it synced, with one request, not one every frame.
TEST_F(AppServicesWorld, ASessionMadeAfterTheHubWasSyncedIsSyncedByItsFirstAnswer)
{
    // The hub raises its sync event only on a change, and it already holds true. The session made
    // next therefore cannot count on hearing about its first success from there.
    App::ServiceRegistry::Events()->set_SyncState(true);
    OrvanEngine::Ref<BackendSession> session = MakeSession();
    session->Subscribe();
    // The wait is a wrapper around no routine at all, so the loop can run through its waits
    // without time passing.
    session->MakeWait = [](float) -> OrvanEngine::Enumerator { return App::StartWithCallback(nullptr, [](const std::exception&) { return true; }); };
    session->RealTime = [] { return 0.0f; };
    server->Answer200("{}");
    OrvanEngine::Enumerator loop = session->SyncLoop();
    // Fifty steps are far more than one round needs. If the session stayed unsynced it would ask
    // again in that time, and the attempt count below would exceed 1.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(loop->MoveNext());
    EXPECT_TRUE(session->IsSynced());
    EXPECT_EQ(session->SyncAttempts, 1);
    EXPECT_EQ(std::count_if(server->requests.begin(), server->requests.end(), [](const std::string& r) { return r.find("sync") != std::string::npos; }), 1);
}

// Follows one session through a long outage, a recovery, a pause, a new failure and the failure of
// an unrelated request. The later steps build on the state the earlier ones leave, so their order
// matters.
TEST_F(AppServicesWorld, AFailingServerIsAskedAgainAfterGrowingWaits)
{
    OrvanEngine::Ref<BackendSession> session = MakeSession();
    std::vector<float> waits;
    // Each wait asked for is written down with its length and then passes at once, so the back-off
    // is checked by the seconds requested.
    session->MakeWait = [&](float seconds) -> OrvanEngine::Enumerator {
        waits.push_back(seconds);
        return App::StartWithCallback(nullptr, [](const std::exception&) { return true; });
    };
    float now = 0;
    session->RealTime = [&] { return now; };
    OrvanEngine::Enumerator loop = session->SyncLoop();
    // No answers are queued, so each try finds the server unreachable. The step limit keeps a loop
    // that stops trying from running forever.
    for (int i = 0; i < 400 && session->SyncAttempts < 8; ++i)
        ASSERT_TRUE(loop->MoveNext());
    // The first wait belongs to the start. The back-off begins at 2 s and grows by the factor 1.9:
    // 2, 3.8, 7.22, 13.718, 26.0642. The next would be about 49.5 and is held at 30.
    const std::vector<float> expected = {0.1f, 2.0f, 3.8f, 7.22f, 13.718f, 26.0642f, 30.0f, 30.0f};
    ASSERT_GE(waits.size(), expected.size() - 1);
    for (size_t i = 0; i + 1 < expected.size(); ++i)
        EXPECT_NEAR(waits[i], expected[i], 1e-3) << "wait " << i;
    EXPECT_FALSE(session->IsSynced());
    // The console's sync line reads the waits after each failed try (the first wait is the start's, not a back-off).
    EXPECT_EQ(App::ServicesCommands::SyncLine(), "Services: sync tries 8 waits 2 3.8 7.22 13.718 26.0642 30 30");
    // A server gone for long: the session keeps only its latest waits.
    for (int i = 0; i < 2000 && session->SyncAttempts < 40; ++i)
        ASSERT_TRUE(loop->MoveNext());
    ASSERT_EQ(session->SyncAttempts, 40);
    // Forty tries make more waits than the session keeps. The test's own vector has them all,
    // while BackoffWaits stays at its limit.
    EXPECT_EQ(session->BackoffWaits.size(), BackendSession::kKeptBackoffWaits);
    EXPECT_NEAR(session->BackoffWaits.back(), 30.0f, 1e-6);

    // An answer at last: synced, and the waits start again from 2 s.
    session->Subscribe();
    server->Answer200("{}");
    for (int i = 0; i < 20 && !session->IsSynced(); ++i)
        loop->MoveNext();
    EXPECT_TRUE(session->IsSynced());
    // The number of waits so far is also the index of the next one, so waits[before] is the first
    // wait asked for after the coming failure.
    const size_t before = waits.size();
    EXPECT_TRUE(App::ServiceRegistry::Events()->get_SyncState());
    // Paused while synced: the hub hears false, and the session reads not synced.
    session->SetPaused(true);
    EXPECT_FALSE(session->IsSynced());
    session->SetPaused(false);
    server->Fail();
    for (int i = 0; i < 20 && waits.size() == before; ++i)
        loop->MoveNext();
    ASSERT_GT(waits.size(), before);
    // The first back-off after a success is 2 s again and not the 30 s that the long outage had
    // reached.
    EXPECT_NEAR(waits[before], 2.0f, 1e-6);

    // Synced, then another endpoint fails with no answer to read (a catalogue's 404): the request
    // reports the server unreachable, so the session reads not synced; its next round asks the
    // sync path at once, with no wait, and is synced again.
    server->Answer200("{}");
    for (int i = 0; i < 20 && !session->IsSynced(); ++i)
        loop->MoveNext();
    ASSERT_TRUE(session->IsSynced());
    const size_t waitsSynced = waits.size();
    // Counted just before the other request fails, so that the recovery can be shown to take
    // exactly one more sync try and no wait.
    const int32_t attempts = session->SyncAttempts;
    server->requests.clear();
    server->Fail();
    std::shared_ptr<ServerRequest<std::string>> other = ServerRequest<std::string>::GetFrom("catalogue");
    // The request's routine is stepped here directly, because no coroutine host is there to run
    // it. The loop's body is empty since MoveNext does the work.
    auto* step = dynamic_cast<OrvanEngine::IEnumerator*>(other->Routine.Get());
    ASSERT_NE(step, nullptr);
    for (int i = 0; i < 10 && step->MoveNext(); ++i)
    {
    }
    EXPECT_FALSE(other->IsSuccess());
    // The session loses its synced state through a request it did not make: the failed call
    // reports the server unreachable to the hub, and the session listens there.
    EXPECT_FALSE(session->IsSynced());
    server->Answer200("{}");
    for (int i = 0; i < 20 && !session->IsSynced(); ++i)
        loop->MoveNext();
    EXPECT_TRUE(session->IsSynced());
    EXPECT_EQ(session->SyncAttempts, attempts + 1);
    EXPECT_EQ(waits.size(), waitsSynced);
    // The list was emptied before the failing call, so it shows that the next request after the
    // catalogue was the sync itself.
    EXPECT_EQ(server->requests, (std::vector<std::string>{"GET /catalogue", "GET /sync"}));
    // The handlers come off the hub before the test ends, matching the Subscribe above.
    session->Unsubscribe();
}

// Each row: the first answer's code, the player's answer to the question it
// raises, and what follows.
TEST_F(AppServicesWorld, LogInAnswersAreAppliedByTheirCode)
{
    // The player that the restore and download calls deliver. Level 7 tells it apart from a fresh
    // player.
    const std::string restoredPlayer = R"({"version": 9, "level": 7, "characters": [{"prototype": "hero"}]})";
    struct Case
    {
        const char* name;
        int code;
        int answer;            // -1: no question
        const char* followUp;  // the second answer's body, "" none, "fail" a failing call
        std::vector<std::string> paths;
        bool loggedIn;
        int restarts;
        int restartedLevel;    // the restarted player's level, 0: a fresh one
        int sessionStarted;
        int identified;
    };
    // The second answer of the rows marked ok. It brings a token and has no answer field, and two
    // checks at the end of the loop rest on these two differences from the first answer.
    const std::string ok = R"({"code":0,"name":"N","id":"id9","token":"t9","settings":{"logLevel":2,"environment":"qa1"},"instructions":[1,3]})";
    // Codes 3, 4 and 5 raise a question, the others do not. In the row 4 yes without a player the
    // restore returns an empty object, so the log-in is sent again. No answer is queued for that
    // third request, it fails, and the player stays logged out. The three rows answered with ok
    // expect neither event, although that second answer has code 0.
    const Case cases[] = {
        {"code 0", 0, -1, "", {"POST /login"}, true, 0, 0, 1, 0},
        {"code 2", 2, -1, "", {"POST /login"}, true, 0, 0, 0, 1},
        {"other code", 7, -1, "ok", {"POST /login", "POST /login"}, true, 0, 0, 0, 0},
        {"3 yes", 3, 1, "", {"POST /login"}, false, 1, 0, 0, 0},
        {"3 no", 3, 0, "ok", {"POST /login", "POST /login/new"}, true, 0, 0, 0, 0},
        {"4 yes with a player", 4, 1, "restored", {"POST /login", "POST /restore"}, false, 1, 7, 0, 0},
        {"4 yes without a player", 4, 1, "{}", {"POST /login", "POST /restore", "POST /login"}, false, 0, 0, 0, 0},
        {"4 no", 4, 0, "ok", {"POST /login", "POST /login/new"}, true, 0, 0, 0, 0},
        {"5 yes", 5, 1, "restored", {"POST /login", "GET /download"}, true, 1, 7, 0, 0},
        {"5 no", 5, 0, "", {"POST /login"}, true, 0, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        // Queue, request list and restarts start empty for each row, so an answer left over from
        // one row cannot be taken by the next.
        server->answers.clear();
        server->requests.clear();
        restarts.clear();
        model->player = std::make_shared<Player>();
        model->player->accountToken = std::string("kept");
        // The handlers added below capture locals of this pass by reference. A new hub for each
        // row drops them before they could outlive those locals.
        App::ServiceRegistry::Events() = std::make_shared<App::AppEventHub>();
        int started = 0, identified = 0;
        std::vector<int32_t> instructions;
        App::ServiceRegistry::Events()->SessionStarted += Delegate<void()>::Lambda([&] { ++started; });
        App::ServiceRegistry::Events()->PlayerIdentified += Delegate<void()>::Lambda([&] { ++identified; });
        App::ServiceRegistry::Events()->ServerInstructionsReceived +=
            Delegate<void(const std::vector<int32_t>&)>::Lambda([&](const std::vector<int32_t>& v) { instructions = v; });
        // The first answer has no token, and its answer field is 4. Every row therefore starts
        // with the stored token in force.
        server->Answer200(R"({"code":)" + std::to_string(c.code) + R"(,"name":"N","id":"id9","settings":{"logLevel":2},"answer":4,"instructions":[1,3]})");
        const std::string followUp = c.followUp;
        if (followUp == "ok")
            server->Answer200(ok);
        else if (followUp == "restored")
            server->Answer200(restoredPlayer);
        else if (!followUp.empty())
            server->Answer200(followUp);
        int calls = 0;
        auto login = std::make_shared<AccountLogin>([&] { ++calls; });
        OrvanEngine::Enumerator routine = login->CreateLoginRoutine();
        // The routine keeps yielding while it waits for the player, so the reply is given between
        // two steps. Checking the question's number there also catches a question raised by a row
        // that should have none.
        for (int i = 0; i < 50 && routine->MoveNext(); ++i)
            if (login->AwaitingAnswer)
            {
                EXPECT_EQ(login->Question, c.code) << c.name;
                login->SetAnswer(c.answer == 1);
            }
        EXPECT_EQ(server->requests, c.paths) << c.name;
        EXPECT_EQ(login->get_LoggedIn(), c.loggedIn) << c.name;
        // The callback given to the log-in runs once when it succeeds and not at all when the row
        // ends logged out.
        EXPECT_EQ(calls, c.loggedIn ? 1 : 0) << c.name;
        ASSERT_EQ(static_cast<int>(restarts.size()), c.restarts) << c.name;
        // A restored or downloaded player must arrive with its level 7. For a restart with a fresh
        // player the hook receives null.
        if (c.restarts && c.restartedLevel)
        {
            EXPECT_EQ(restarts[0] ? restarts[0]->level : 0, c.restartedLevel) << c.name;
        }
        if (c.restarts && !c.restartedLevel)
        {
            EXPECT_FALSE(restarts[0]) << c.name << ": a new default player";
        }
        EXPECT_EQ(started, c.sessionStarted) << c.name;
        EXPECT_EQ(identified, c.identified) << c.name;
        // The instructions are announced for every code, also in the rows that end in a restart or
        // without a log-in.
        EXPECT_EQ(instructions, (std::vector<int32_t>{1, 3})) << c.name;
        if (c.loggedIn)
        {
            EXPECT_EQ(ToText(model->player->accountId), "id9") << c.name;
            EXPECT_EQ(model->player->serverSettings.logLevel, 2) << c.name;
            // Only the fresh log-in's answer brings a token; the first keeps the stored one.
            EXPECT_EQ(ToText(model->player->accountToken), followUp == "ok" ? "t9" : "kept") << c.name;
        }
        // The number follows the latest answer read: the ok answer has no such field, which gives
        // 0, while the others leave the first answer's 4.
        EXPECT_EQ(login->GetAnswerNumber(), followUp == "ok" ? 0 : 4) << c.name;
    }
}

// When the call itself fails, its body still decides what happens to the stored account: code 3
// removes both id and token, and the codes 2 and 9 leave both in place.
TEST_F(AppServicesWorld, AFailedLogInCallForgetsOrKeepsTheAccountByItsCode)
{
    struct Case
    {
        int code;
        bool forgotten;
    };
    for (const Case c : {Case{3, true}, Case{2, false}, Case{9, false}})
    {
        model->player = std::make_shared<Player>();
        model->player->accountId = std::string("id1");
        model->player->accountToken = std::string("t1");
        server->Fail(R"({"code":)" + std::to_string(c.code) + R"(,"title":"x","message":"y","detail":"z"})");
        // The log-in accepts an empty callback. None is needed here, as no row succeeds.
        auto login = std::make_shared<AccountLogin>(nullptr);
        Drain(login->CreateLoginRoutine());
        EXPECT_FALSE(login->get_LoggedIn()) << c.code;
        EXPECT_EQ(model->player->accountId.has_value(), !c.forgotten) << c.code;
        EXPECT_EQ(model->player->accountToken.has_value(), !c.forgotten) << c.code;
    }
}

// One sync routine is taken through its whole cycle: idle until the session is synced, then
// log-in, configuration and upload, then the interval, then an expired session.
TEST_F(AppServicesWorld, ThePlayerSyncLogsInRefreshesAndUploadsOnceSynced)
{
    OrvanEngine::Ref<BackendSession> session = MakeSession();
    OrvanEngine::Ref<PlayerSync> sync = MakeSync();
    float gameTime = 0;
    // Both clocks read the same variable, so time stands still until the test moves it.
    sync->GameTime = [&] { return gameTime; };
    sync->RealTime = [&] { return gameTime; };
    auto config = std::make_shared<GameConfig>();
    // The current configuration's version is the last part of the refresh request, which is why
    // the path checked below ends in 3.
    config->Version = 3;
    ConfigProvider::Current().SetConfig(config);
    OrvanEngine::Enumerator loop = sync->SyncRoutine();
    for (int i = 0; i < 5; ++i)
        loop->MoveNext();
    EXPECT_TRUE(server->requests.empty()) << "nothing before the session is synced";
    session->SetSynced(true);
    // The queue follows the order of the requests: log-in, configuration, player upload.
    server->Answer200(R"({"code":0,"name":"N","id":"id9","token":"t9"})");
    server->Answer200(R"({"Status":0})");
    server->Answer200(R"({"status":0,"data":"d1","commands":[{"kind":4,"payload":{"a":1}}]})");
    std::vector<int32_t> kinds;
    App::ServiceRegistry::Events()->CommandsReceived += Delegate<void(const App::ServerCommand&)>::Lambda([&](const App::ServerCommand& c) { kinds.push_back(c.kind); });
    for (int i = 0; i < 30 && sync->Uploads == 0; ++i)
        loop->MoveNext();
    EXPECT_EQ(server->requests, (std::vector<std::string>{"POST /login", "GET /config/Balance/9/3", "POST /player"}));
    EXPECT_TRUE(sync->get_IsActive());
    // The upload's data text is kept on the player, the marker is set, and the answer's command is
    // raised on the hub with its kind 4.
    EXPECT_EQ(model->player->serverData, "d1");
    EXPECT_TRUE(model->player->uploadMarker);
    EXPECT_EQ(kinds, (std::vector<int32_t>{4}));
    // The third body is the upload's. It already carries the id that the log-in of the same round
    // has just brought.
    EXPECT_NE(server->bodies[2].find("\"accountId\":\"id9\""), std::string::npos);

    // The next upload waits for the interval; an expired session logs in again.
    server->Fail(R"({"code":2,"title":"expired"})");
    for (int i = 0; i < 10; ++i)
        loop->MoveNext();
    EXPECT_EQ(server->requests.size(), 3u) << "the interval has not passed";
    // The clock jumps past the interval, and the next round makes a single request, the upload.
    // Log-in and configuration are not repeated while the sync is active.
    gameTime += 61;
    for (int i = 0; i < 10 && sync->get_IsActive(); ++i)
        loop->MoveNext();
    EXPECT_EQ(server->requests.size(), 4u);
    EXPECT_EQ(server->requests.back(), "POST /player");
    EXPECT_FALSE(sync->get_IsActive()) << "status 2: log in at the next cycle";

    // SyncSoon twice keeps the sync 3 s after the last call.
    sync->SyncSoon();
    gameTime += 2;
    sync->SyncSoon();
    EXPECT_FLOAT_EQ(sync->NextSyncTime, gameTime + 3);
}

// A sync asked for while a round runs (a command of the upload's answer, a notification) is kept:
// the round's end takes the sooner time, not the interval's.
TEST_F(AppServicesWorld, ASyncAskedForDuringARoundIsNotLost)
{
    OrvanEngine::Ref<BackendSession> session = MakeSession();
    OrvanEngine::Ref<PlayerSync> sync = MakeSync();
    float gameTime = 0;
    sync->GameTime = [&] { return gameTime; };
    sync->RealTime = [&] { return gameTime; };
    auto config = std::make_shared<GameConfig>();
    config->Version = 3;
    ConfigProvider::Current().SetConfig(config);
    session->SetSynced(true);
    server->Answer200(R"({"code":0,"name":"N","id":"id9","token":"t9"})");
    server->Answer200(R"({"Status":0})");
    server->Answer200(R"({"status":0,"data":"d1","commands":[{"kind":4,"payload":{"a":1}}]})");
    // Lets the same handler hurry the sync in the first round and stay quiet in the second.
    bool askSoon = true;
    // The command is raised while the upload's answer is being handled, so SyncSoon is called from
    // inside the running round.
    App::ServiceRegistry::Events()->CommandsReceived += Delegate<void(const App::ServerCommand&)>::Lambda([&](const App::ServerCommand&) {
        if (askSoon)
            sync->SyncSoon();
    });
    OrvanEngine::Enumerator loop = sync->SyncRoutine();
    for (int i = 0; i < 40 && sync->Uploads == 0; ++i)
        loop->MoveNext();
    // Uploads is already raised while the round still has work left. A few more steps let it reach
    // its end, where the next time is settled.
    for (int i = 0; i < 3; ++i)
        loop->MoveNext();
    ASSERT_EQ(sync->Uploads, 1);
    // The clock still reads 0, so the next sync stands at 3 s. Had the round's end overwritten it,
    // the balance's interval would be here.
    EXPECT_FLOAT_EQ(sync->NextSyncTime, gameTime + PlayerSync::kSoonSeconds);
    // The next round goes 3 s on; one that nobody hurried waits the interval.
    askSoon = false;
    server->Answer200(R"({"status":0,"data":"d2","commands":[{"kind":4,"payload":{"a":1}}]})");
    // 3.5 s is just past the requested 3 s, so the second round is due.
    gameTime += 3.5f;
    for (int i = 0; i < 40 && sync->Uploads == 1; ++i)
        loop->MoveNext();
    for (int i = 0; i < 3; ++i)
        loop->MoveNext();
    ASSERT_EQ(sync->Uploads, 2);
    EXPECT_FLOAT_EQ(sync->NextSyncTime, gameTime + Core::ServiceRegistry::get_Balance().SyncInterval);
}

// Apply returns an empty text when the configuration was taken and otherwise the reason for
// refusing it. The test repairs one fault after another, so each expected reason is the next one
// in the way.
TEST_F(AppServicesWorld, AFetchedConfigurationPassesTheStoredCopysChecks)
{
    AppFolderStandIns::Install();
    // A random part in the folder's name keeps runs on the same machine from sharing a stored
    // copy.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("appservices-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root);
    AppFolderStandIns::persistent = root.string();
    auto current = std::make_shared<GameConfig>();
    current->Version = 9;
    ConfigProvider::Current().SetConfig(current);
    App::ConfigResponse response;
    response.Status = 1;
    response.Config = std::make_shared<GameConfig>();
    response.Config->Version = 10;
    // The members' defaults are degenerate: refused, neither current nor stored.
    ScriptLogCapture log;
    // The counter is static and may already stand above zero, so only its change is compared.
    const int32_t appliedBefore = App::ConfigRefresh::Applied();
    EXPECT_NE(App::ConfigRefresh::Apply(response), "");
    EXPECT_EQ(ConfigProvider::Current().get_Config()->Version, 9);
    EXPECT_EQ(App::ConfigRefresh::Applied(), appliedBefore);
    BalanceConfig& b = response.Config->Balance;
    // Gives the other checked members usable values, so that the interval of 0 is the only thing
    // left to refuse.
    b.SeriesStepsPerUnit = 10;
    b.SeriesGrowth = 1.15;
    b.SeriesSecondGrowth = 1;
    b.KindAmount1 = b.KindAmount2 = 1;
    b.ExponentialBase = 15;
    b.SyncInterval = 0;
    EXPECT_EQ(App::ConfigRefresh::Apply(response), "balance: SyncInterval is not above 0");
    b.SyncInterval = 60;
    // The stored copy's other checks too: a copy the next start-up would refuse is not taken now.
    response.Config->Values.Add("Motd", JsonValue(std::string("hi")));
    // The text value Motd is acceptable. The array under Tiers is not, and the message names only
    // that entry.
    response.Config->Values.Add("Tiers", JsonValue(JsonValue::Array()));
    EXPECT_EQ(App::ConfigRefresh::Apply(response), "values: Tiers is not a text, finite number or flag");
    response.Config->Values.Remove("Tiers");
    // An empty factor map differs from none: the empty one fails the item check, while the null
    // pointer set further down passes it.
    b.ItemFactorByName = std::make_shared<TextDoubleMap>();
    const std::vector<std::string> factors = ConfigValidation::CheckItemFactors(b);
    ASSERT_FALSE(factors.empty()) << "the test world's catalogue has coin contents";
    // Only the beginning is compared, so further reasons may follow the first one in the returned
    // text.
    EXPECT_EQ(App::ConfigRefresh::Apply(response).substr(0, factors[0].size()), factors[0]);
    EXPECT_EQ(ConfigProvider::Current().get_Config()->Version, 9);
    // After all the refusals nothing may have been written, since a stored copy would be read at
    // the next start.
    EXPECT_FALSE(std::filesystem::exists(root / ConfigProvider::kStoredCopyName));
    b.ItemFactorByName = nullptr;
    EXPECT_EQ(App::ConfigRefresh::Apply(response), "");
    EXPECT_EQ(ConfigProvider::Current().get_Config()->Version, 10);
    EXPECT_TRUE(std::filesystem::exists(root / ConfigProvider::kStoredCopyName));
    std::error_code ec;
    std::filesystem::remove_all(root, ec);

    // Status 2: the notice text, the default one when the message is empty.
    OrvanEngine::Ref<PlayerSync> sync = MakeSync();
    App::ConfigResponse notice;
    notice.Status = 2;
    App::ConfigRefresh::Apply(notice);
    EXPECT_EQ(sync->StatusText, App::ConfigRefresh::kDefaultNotice);
    notice.Message = std::string("Maintenance at noon");
    App::ConfigRefresh::Apply(notice);
    EXPECT_EQ(sync->StatusText, "Maintenance at noon");
}

// Only the text after the marker params= counts. It ends at the next question mark, and empty
// parts between two bars are kept.
TEST_F(AppServicesWorld, StartParametersAreTheMarkedQuerySplitAtBarsUpToASecondQuestionMark)
{
    struct Case
    {
        const char* link;
        std::vector<std::string> parts;
    };
    // In x?y| the second question mark cuts off everything behind x, including the bar, so one
    // part remains. A query without the marker gives none.
    const Case cases[] = {
        {"orvan://open?params=a|b", {"a", "b"}},
        {"orvan://open?params=one", {"one"}},
        {"orvan://open?params=a||b", {"a", "", "b"}},
        {"orvan://open?params=x?y|", {"x"}},
        {"orvan://open?a|b", {}},
        {"orvan://open", {}},
        {"orvan://open?", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(App::StartupParams::FromLink(c.link), c.parts) << c.link;
    EXPECT_TRUE(App::StartupParams::Read().empty()) << "no native entry in the test world";
    // Join is not the exact reverse of the split: a, an empty part and b become a||b|, with a bar
    // after the last one too.
    EXPECT_EQ(Online::StartParams::Join({"a", "", "b"}), "a||b|") << "each one ends with the separator";
}

// The line has to work with no session, no sync and no environment selected, and it prints no,
// none and a log level of -1 for what is absent.
TEST_F(AppServicesWorld, TheStateLineSaysWhereTheServicesStand)
{
    AppSettings::IsLive = false;
    App::Registry::Environment() = std::make_shared<App::EnvironmentSelector>();
    EXPECT_EQ(App::ServicesCommands::StateLine(), "Services: synced no active no env none offset 0 config 0 notice no start none log -1");
    App::Registry::Environment()->ResetToDefault();
    MakeSession()->SetSynced(true);
    MakeSync()->OnLoggedIn();
    model->player->serverSettings.logLevel = 0;
    // The two times are set directly: 1500 minus 1000 gives the offset 500, without depending on
    // the real clock.
    App::ServiceRegistry::Clock().serverTimeAtSync = 1500;
    App::ServiceRegistry::Clock().deviceTimeAtSync = 1000;
    EXPECT_EQ(App::ServicesCommands::StateLine(), "Services: synced yes active yes env dev offset 500 config 0 notice no start none log 0");
}

// Code 2 puts the environment back to the default and code 1 asks for the notice. Code 3 alone
// shows neither effect. Codes sent together take effect together.
TEST_F(AppServicesWorld, InstructionCodesResetTheEnvironmentAskForTheNoticeAndQuitAfterIt)
{
    struct Case
    {
        std::vector<int32_t> codes;
        bool reset;
        bool notice;
        bool quitsAfterClose;
    };
    const Case cases[] = {
        {{2}, true, false, false},
        {{3}, false, false, false},
        {{1}, false, true, false},
        {{1, 3}, false, true, true},
        {{1, 2, 3}, true, true, true},
    };
    // The host runs the routines that the handler starts, and each Frame call moves them on.
    App::Registry::Coroutines() = OrvanEngine::New<OrvanEngine::GameObject>("host")->AddComponent<Core::CoroutineRunnerComponent>();
    const OrvanEngine::Ref<StubWindow> entry = OrvanEngine::New<OrvanEngine::GameObject>("Window28")->AddComponent<StubWindow>();
    // This window carries the same id as the notice's menu. The handler must not mistake its
    // closing for the notice being closed.
    entry->Id = App::ServerNoticeHandler::kNoticeMenu;
    for (const Case& c : cases)
    {
        App::ServerNoticeHandler handler;
        int quits = 0;
        // Counts the quits instead of ending the test process. It refers to a local of this pass,
        // is set anew for each row and is cleared after the loop.
        App::ServerNoticeHandler::QuitHook() = [&] { ++quits; };
        // A new selector has nothing selected, so a current environment after the instructions can
        // only come from the reset.
        App::Registry::Environment() = std::make_shared<App::EnvironmentSelector>();
        handler.OnInstructions(c.codes);
        Frame();
        EXPECT_EQ(App::Registry::Environment()->Current != nullptr, c.reset) << c.codes.size();
        EXPECT_EQ(handler.NoticePending, c.notice) << c.codes.size();
        // Another menu closing quits nothing, nor does window 28 closing before the notice came on top (the level entry in it).
        handler.OnMenuClosed(nullptr, nullptr);
        handler.OnMenuClosed(entry.Get(), nullptr);
        Frame();
        EXPECT_EQ(quits, 0);
        EXPECT_FALSE(handler.QuitAllowed());
    }
    OrvanEngine::Object::DestroyImmediate(entry->get_gameObject());
    App::ServerNoticeHandler::QuitHook() = nullptr;
    OrvanEngine::Object::DestroyImmediate(App::Registry::Coroutines()->get_gameObject());
}

// An offered address is kept until it is taken once. A refused one leaves the pending address
// empty and logs one warning.
TEST_F(AppServicesWorld, ALogInsLinkIsKeptForTheMainScreenOnlyWhenItIsABoundedWebAddress)
{
    struct Case
    {
        std::string address;
        bool kept;
    };
    // The scheme may be written in capitals, a host is required, and blanks or line breaks are
    // refused. The last row is longer than the limit because its host part comes on top of
    // kMaxAddress letters.
    const Case cases[] = {
        {"https://keep.invalid/news?from=login", true},
        {"HTTP://keep.invalid/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://keep.invalid/a b", false},
        {"https://keep.invalid/\nx", false},
        {"https://keep.invalid/" + std::string(App::ServerNoticeHandler::kMaxAddress, 'a'), false},
    };
    for (const Case& c : cases)
    {
        App::ServerNoticeHandler handler;
        ScriptLogCapture log;
        EXPECT_EQ(handler.OfferAddress(c.address), c.kept) << c.address.substr(0, 40);
        EXPECT_EQ(handler.get_PendingAddress(), c.kept ? c.address : std::string());
        EXPECT_EQ(MessagesWith(log, "is not a web address").size(), c.kept ? 0u : 1u);
        // The path and query may carry the account's token: only the host is logged.
        EXPECT_TRUE(MessagesWith(log, "keep.invalid/").empty()) << c.address.substr(0, 40);
        EXPECT_EQ(MessagesWith(log, "to keep.invalid").size(), c.kept ? 1u : 0u);
        // Taken once: the main screen opens it, and it is not offered again.
        EXPECT_EQ(handler.TakePendingAddress(), c.kept ? c.address : std::string());
        EXPECT_TRUE(handler.get_PendingAddress().empty());
    }
    // The log-in answer carries it as its link; most answers carry none.
    EXPECT_EQ(JsonRead<App::LoginAnswer>(R"({"code": 0, "link": "https://keep.invalid/"})").link, NullableText("https://keep.invalid/"));
    EXPECT_FALSE(JsonRead<App::LoginAnswer>(R"({"code": 0})").link);
}

// A name is refused when it contains a listed word anywhere, whatever the case. An empty entry
// would be contained in every name, so empty lines must never become words.
TEST_F(AppServicesWorld, TheWordFilterSkipsEmptyLinesAndLineEndReturns)
{
    App::WordFilter filter;
    // An empty line, CR line ends and a trailing LF once rejected every name.
    filter.SetWords("Villain\r\n\r\nrogue\n\nscoundrel\n");
    EXPECT_EQ(filter.Words(), (std::vector<std::string>{"Villain", "rogue", "scoundrel"}));
    struct Case
    {
        const char* name;
        const char* found;
    };
    // The answer is the word as the list spells it: THEVILLAINOUS returns Villain. Scound is only
    // the beginning of a listed word and passes.
    for (const Case c : {Case{"Hero", ""}, Case{"THEVILLAINOUS", "Villain"}, Case{"RoGuE one", "rogue"}, Case{"Scound", ""}, Case{"", ""}})
        EXPECT_EQ(filter.FindWord(c.name), c.found) << c.name;

    std::vector<std::pair<bool, NullableText>> answers;
    App::ServiceRegistry::Events()->NameChecked +=
        Delegate<void(bool, const NullableText&)>::Lambda([&](bool ok, const NullableText& text) { answers.emplace_back(ok, text); });
    // The result comes back through the hub: an accepted name brings true and no text, a refused
    // one brings false and a text to show.
    filter.OnCheckName("Arthur");
    filter.OnCheckName("a scoundrel");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0].first);
    EXPECT_FALSE(answers[0].second);
    EXPECT_FALSE(answers[1].first);
    EXPECT_TRUE(answers[1].second);
}

// Protect takes the tags out so that wrapping sees only the visible text, and Restore puts them
// back by looking for the inner text. One guard serves all the steps here, so spans left behind
// would show in the next one.
TEST_F(AppServicesWorld, TheRichTextGuardKeepsSpansWholeAcrossAWrap)
{
    App::RichTextGuard guard;
    std::string plain = "no markup here";
    guard.Protect(plain);
    guard.Restore(plain);
    EXPECT_EQ(plain, "no markup here");
    EXPECT_EQ(guard.Spans().Count(), 0);

    std::string text = "take <color=#ff0000>the red key</color> and <b>run</b>";
    guard.Protect(text);
    EXPECT_EQ(text, "take the red key and run");
    guard.Restore(text);
    EXPECT_EQ(text, "take <color=#ff0000>the red key</color> and <b>run</b>");
    // Restore empties the list of spans. The checks on the count guard this, since a span that
    // stayed would be applied to the next text.
    EXPECT_EQ(guard.Spans().Count(), 0);

    // Text for text: the inner text elsewhere gets the span too.
    std::string twice = "<i>run</i>, run";
    // Restoring works by text and not by position, so the second, plain run is wrapped as well.
    guard.Protect(twice);
    guard.Restore(twice);
    EXPECT_EQ(twice, "<i>run</i>, <i>run</i>");

    // A span the wrap broke apart is lost to its own text only, not put into the next.
    std::string cut = "<color=#f00>two words</color> here";
    guard.Protect(cut);
    // Stands in for the wrap: with the line break inside it, the text two words is no longer
    // found, and the span has nowhere to go.
    cut = "two\nwords here";
    guard.Restore(cut);
    EXPECT_EQ(cut, "two\nwords here");
    // This text contains the lost span's words. It must come out unchanged, which proves that the
    // failed Restore dropped the span.
    std::string later = "say two words";
    guard.Protect(later);
    guard.Restore(later);
    EXPECT_EQ(later, "say two words");
    EXPECT_EQ(guard.Spans().Count(), 0);
}

// Goes through the level filter, the limit of ten lines, the removal of the account token and the
// return of a failed batch.
TEST_F(AppServicesWorld, LogCaptureKeepsTenLinesByLevelWithoutTheToken)
{
    OrvanEngine::Ref<App::LogCapture> capture = OrvanEngine::New<OrvanEngine::GameObject>("log")->AddComponent<App::LogCapture>();
    // A fixed platform number makes the line's layout comparable wherever the test runs.
    capture->PlatformNumber = [] { return 8; };
    model->player->accountToken = std::string("tok-secret");
    // The default threshold 2: errors (0), asserts (1) and exceptions (4) stay; warnings and logs go.
    for (int32_t type : {3, 2, 0, 1, 4, 9})
        capture->OnLogMessage("type " + std::to_string(type), "", type);
    // Of the six types 3 and 2 are dropped. 0, 1 and 4 pass the threshold, and 9 is kept because
    // it lies outside the level table.
    ASSERT_EQ(capture->lines.size(), 4u);
    // Time, build, platform, type, stack, message.
    EXPECT_NE(capture->lines[0].find(" | 1.0 | 8 | 0 |  | type 0"), std::string::npos) << capture->lines[0];
    // The player's level 5 keeps only types outside the table; 0 keeps everything.
    model->player->serverSettings.logLevel = 5;
    capture->OnLogMessage("kept?", "", 4);
    EXPECT_EQ(capture->lines.size(), 4u);
    model->player->serverSettings.logLevel = 0;
    for (int i = 0; i < 12; ++i)
        capture->OnLogMessage("line " + std::to_string(i) + " with tok-secret inside", "", 3);
    ASSERT_EQ(capture->lines.size(), App::LogCapture::kMaxLines);
    EXPECT_NE(capture->lines.front().find("line 2 "), std::string::npos) << "the oldest went";
    for (const std::string& line : capture->lines)
        EXPECT_EQ(line.find("tok-secret"), std::string::npos) << line;

    // A failed batch of 8 with 5 new lines keeps the 5 new behind the newest 5 of the batch.
    capture->lines.clear();
    std::vector<std::string> batch;
    for (int i = 0; i < 8; ++i)
        batch.push_back("b" + std::to_string(i));
    for (int i = 0; i < 5; ++i)
        capture->lines.push_back("n" + std::to_string(i));
    // Eight returned and five new lines make thirteen, three too many. They are taken from the
    // front of the batch, because newer lines count more than older ones.
    capture->Requeue(batch);
    EXPECT_EQ(std::vector<std::string>(capture->lines.begin(), capture->lines.end()),
              (std::vector<std::string>{"b3", "b4", "b5", "b6", "b7", "n0", "n1", "n2", "n3", "n4"}));
    OrvanEngine::Object::DestroyImmediate(capture->get_gameObject());
}

// Follows the upload decision through its conditions in turn: lines to send, a synced and
// logged-in player, then either five lines or enough time since the last send.
TEST_F(AppServicesWorld, LogUploadsWaitFiveSecondsAfterAFailure)
{
    OrvanEngine::Ref<App::LogCapture> capture = OrvanEngine::New<OrvanEngine::GameObject>("log")->AddComponent<App::LogCapture>();
    // The routine would otherwise wait for the end of a frame, which never comes while Drain steps
    // it by hand.
    capture->SkipFrameEnd = true;
    float now = 100;
    capture->UnscaledTime = [&] { return now; };
    App::Registry::Api() = std::make_shared<App::ApiContext>();
    EXPECT_FALSE(capture->ShouldUpload(now)) << "nothing to send";
    capture->lines.assign(4, "x");
    EXPECT_FALSE(capture->ShouldUpload(now)) << "offline";
    // Synced session and active sync are both set up here, which ends the offline state checked
    // just before.
    MakeSession()->SetSynced(true);
    MakeSync()->OnLoggedIn();
    // One second since the last send is too little for four lines. The fifth, added next, lifts
    // that wait.
    capture->lastSendTime = now - 1;
    EXPECT_FALSE(capture->ShouldUpload(now)) << "four lines wait 5 s after the last success";
    capture->lines.push_back("fifth");
    EXPECT_TRUE(capture->ShouldUpload(now)) << "the fifth goes at once";

    server->Fail();
    Drain(capture->UploadRoutine());
    EXPECT_EQ(server->requests, (std::vector<std::string>{"POST /logs"}));
    // The failed batch is back, so five lines are waiting again. Five lines do not override the
    // wait after a failure.
    EXPECT_EQ(capture->lines.size(), 5u) << "the batch back in the buffer";
    // Once a new attempt every frame; now 5 s after the last.
    EXPECT_FALSE(capture->ShouldUpload(now));
    // 4.9 s after the failure is still too early, and another 0.2 s makes 5.1 s and lets the
    // upload go.
    now += 4.9f;
    EXPECT_FALSE(capture->ShouldUpload(now));
    now += 0.2f;
    EXPECT_TRUE(capture->ShouldUpload(now));
    server->Answer200(R"({"accepted":true})");
    Drain(capture->UploadRoutine());
    // Only an accepted upload empties the buffer and raises the counter. The failed try left
    // Uploads alone.
    EXPECT_TRUE(capture->lines.empty());
    EXPECT_EQ(capture->Uploads, 1);
    EXPECT_NE(server->bodies.back().find("\"lines\":[\"x\""), std::string::npos) << server->bodies.back();
    OrvanEngine::Object::DestroyImmediate(capture->get_gameObject());
}
// The bridge keeps the device's push registration in the player record and tells the game
// server through the game-server client, the account id one path segment; a refused
// registration is logged where the app services' diagnostics go. Without the client it tells nobody.
TEST_F(AppServicesWorld, ThePushRegistrationIsKeptInThePlayerAndReportedToTheServer)
{
    struct Case
    {
        const char* provider;
        bool accepted;
        int32_t value;
        const char* accountId;
        const char* request;
        const char* platform;
        bool client = true;
    };
    // The slash and the question mark of acc/7?x are percent-encoded, and so are the two dots,
    // since .. as a plain segment would mean the parent path. The value is 1 for apns and 0 for
    // the other provider. The last row has no client and expects no request.
    const Case cases[] = {
        {"apns", true, 1, "acc-7", "POST /messages/devices/acc-7", "ios"},
        {"apns", false, 1, "acc/7?x", "POST /messages/devices/acc%2F7%3Fx", "ios"},
        {"other", true, 0, "..", "POST /messages/devices/%2E%2E", "android"},
        {"apns", true, 1, "acc-7", nullptr, nullptr, false},
    };
    // Gives the request body a known device id, which is compared further down.
    const OrvanEngine::scripttest::ScopedStandIn device("OrvanEngine.SystemInfo::get_deviceUniqueIdentifier",
                                                        +[]() -> OrvanEngine::Ref<OrvanEngine::String> { return OrvanEngine::String::New("device-9"); });
    App::Registry::Coroutines() = OrvanEngine::New<OrvanEngine::GameObject>("host")->AddComponent<Core::CoroutineRunnerComponent>();
    const OrvanEngine::Ref<App::NotificationBridge> bridge = OrvanEngine::New<OrvanEngine::GameObject>("bridge")->AddComponent<App::NotificationBridge>();
    for (const Case& c : cases)
    {
        // Set anew for each row, as the bridge is one object for the whole loop and has to read
        // the registry at each registration.
        App::Registry::GameServer() = c.client ? std::make_shared<App::GameServerApi>() : nullptr;
        model->player = std::make_shared<Player>();
        model->player->accountId = std::string(c.accountId);
        server->requests.clear();
        server->bodies.clear();
        appLog.clear();
        if (c.accepted)
            server->Answer200(R"({"accepted":true})");
        else
            server->Fail();
        bridge->OnPushRegistered(c.provider, "0a1b2c");
        // The player's record is checked before any frame has run: it is filled at once and does
        // not depend on the server's answer.
        const PushRegistration& r = model->player->pushRegistration;
        EXPECT_TRUE(r.registered) << c.provider;
        EXPECT_EQ(r.token, "0a1b2c");
        EXPECT_EQ(r.value, c.value) << c.provider;
        // The report to the server runs as a routine on the host, and a few frames bring it to its
        // end.
        for (int i = 0; i < 4; ++i)
            Frame();
        if (!c.request)
        {
            EXPECT_TRUE(server->requests.empty()) << "without the game-server client";
            continue;
        }
        ASSERT_EQ(server->requests, (std::vector<std::string>{c.request})) << c.provider;
        const App::DeviceRegistrationBody body = JsonRead<App::DeviceRegistrationBody>(server->bodies[0]);
        EXPECT_EQ(body.accountId, c.accountId);
        EXPECT_EQ(body.pushToken, "0a1b2c");
        EXPECT_EQ(body.provider, c.provider);
        EXPECT_EQ(body.value, c.value);
        EXPECT_EQ(body.platform, c.platform);
        EXPECT_TRUE(body.enabled);
        EXPECT_EQ(body.deviceId, "device-9");
        // The app log was emptied at the start of the row, so a failure line found here belongs to
        // this registration.
        const bool failedLine = std::any_of(appLog.begin(), appLog.end(), [](const std::string& l) { return l.find("device registration failed") != std::string::npos; });
        EXPECT_EQ(failedLine, !c.accepted) << c.provider;
    }
    // The registration survives the save.
    const std::shared_ptr<Player> again = std::make_shared<Player>();
    // The model still holds the last row's player, whose registration was kept although no server
    // was told about it.
    PlayerJson::Read(PlayerJson::Write(*model->player), *again);
    EXPECT_EQ(again->pushRegistration.token, "0a1b2c");
    EXPECT_TRUE(again->pushRegistration.registered);
    // An older save without it reads an empty one.
    const std::shared_ptr<Player> older = std::make_shared<Player>();
    PlayerJson::Read(R"({"version":9})", *older);
    EXPECT_FALSE(older->pushRegistration.registered);
    EXPECT_TRUE(older->pushRegistration.token.empty());
    OrvanEngine::Object::DestroyImmediate(bridge->get_gameObject());
    OrvanEngine::Object::DestroyImmediate(App::Registry::Coroutines()->get_gameObject());
}

// A received notification's action brings the next sync 3 s forward (and the competitions'
// exchange for its second action); one without an action or with another changes nothing.
// An opened notification's link waits while no floor is in play or a restart holds it, and
// is followed once when play begins; one without a link clears the kept one.
TEST_F(AppServicesWorld, ReceivedActionsBringTheSyncForwardAndOpenedLinksWaitForPlay)
{
    struct Case
    {
        Online::NotificationUserData info;
        float nextSync;
        bool exchange;
    };
    // The clock stands at 100 and the sync at 500. Both known actions move it to 103, and the
    // unknown or absent one leaves 500.
    const Case cases[] = {
        {{{"action", "sync"}}, 103.0f, false},
        {{{"id", "4"}, {"action", "exchange"}}, 103.0f, true},
        {{{"action", "dance"}}, 500.0f, false},
        {{}, 500.0f, false},
    };
    const OrvanEngine::Ref<PlayerSync> sync = MakeSync();
    float now = 100.0f;
    sync->GameTime = [&] { return now; };
    // The current catalogue is process-wide, so it is set aside here and put back at the end.
    const std::shared_ptr<App::CompetitionCatalog> kept = App::CompetitionCatalog::Current();
    App::CompetitionCatalog::Current() = std::make_shared<App::CompetitionCatalog>();
    const OrvanEngine::Ref<App::NotificationBridge> bridge = OrvanEngine::New<OrvanEngine::GameObject>("bridge")->AddComponent<App::NotificationBridge>();
    for (const Case& c : cases)
    {
        sync->NextSyncTime = 500.0f;
        // A value other than 0, so that the exchange action, which sets the time to 0, can be told
        // from no change.
        App::CompetitionCatalog::Current()->NextExchangeTime = 50.0f;
        Online::ReceivedNotification n;
        n.UserData = c.info;
        bridge->OnNotificationsReceived({n});
        EXPECT_FLOAT_EQ(sync->NextSyncTime, c.nextSync) << c.info.size();
        EXPECT_EQ(App::CompetitionCatalog::Current()->NextExchangeTime == 0.0f, c.exchange) << c.info.size();
    }

    static std::vector<std::string> opened;
    opened.clear();
    OrvanEngine::scripttest::ScopedStandIn openUrl("OrvanEngine.Application::OpenURL",
                                                   +[](const OrvanEngine::String* url) { opened.push_back(url ? url->ToUTF8() : std::string()); });
    Online::ReceivedNotification tapped;
    tapped.UserData = {{"link", "https://example.invalid/chest?player=7"}};
    bridge->OnNotificationOpened(tapped);
    EXPECT_TRUE(opened.empty()) << "no floor in play";
    // The link is kept although it could not be opened, and it stays until play begins.
    EXPECT_EQ(App::NotificationBridge::PendingLink().value_or(""), "https://example.invalid/chest?player=7");
    // With the hold in place even a direct call to follow the link opens nothing.
    bridge->Hold();
    bridge->FollowPendingLink();
    EXPECT_TRUE(opened.empty()) << "held by a restart";
    bridge->OnGameStarted(nullptr);
    // The first start releases the hold and opens the link. The second finds none pending, so the
    // address must not appear twice.
    bridge->OnGameStarted(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.invalid/chest?player=7"})) << "followed once when play begins";
    EXPECT_FALSE(App::NotificationBridge::PendingLink().has_value());
    EXPECT_NE(App::NotificationBridge::StateLine().find("pending none held no"), std::string::npos) << App::NotificationBridge::StateLine();
    // Only web addresses are opened; a notification without a link clears the kept one.
    tapped.UserData = {{"link", "file:///etc/passwd"}};
    // The file address is not opened, and the notification without a link that follows leaves
    // nothing pending. The next start therefore opens nothing, and the list stays at one entry.
    bridge->OnNotificationOpened(tapped);
    bridge->OnNotificationOpened(Online::ReceivedNotification());
    EXPECT_FALSE(App::NotificationBridge::PendingLink().has_value());
    bridge->OnGameStarted(nullptr);
    EXPECT_EQ(opened.size(), 1u);
    // The pending link is static, so it is emptied for the tests that follow.
    App::NotificationBridge::PendingLink().reset();
    OrvanEngine::Object::DestroyImmediate(bridge->get_gameObject());
    App::CompetitionCatalog::Current() = kept;
}
} // namespace
} // namespace Game::test
