// The analytics transport and controller against a scripted server: the
// bounded queue and its summary, the upload loop's outcomes, the saved file,
// the pause around a video; the controller's streaks, milestones and averages;
// the nested routine runner.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Game/AppServices/Analytics/AnalyticsDispatcher.h"
#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/Content/CompetitionCatalog.h"
#include "Game/AppServices/Content/Competitions.h"
#include "Game/AppServices/Social/SocialManager.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/AppServices/BackendSettings.h"
#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Generic/ServerRequest.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/Goals.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"
#include "Game/Online/AnalyticsController.h"
#include "Game/Online/AnalyticsTracker.h"
#include "Game/Online/NestedRoutineRunner.h"
#include "Game/Tests/CoreServicesTestDevice.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/ServerTestServices.h"
#include "Game/Utilities/Storage/FileStore.h"
#include "Game/Utilities/Tests/AppFolderStandIns.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
using Online::AnalyticsEvent;
using Online::AnalyticsTracker;

// Answers the posts in order: true is 200, false is a 500 with an error record.
struct OnlineScriptedServer : ServerTestServices
{
    // An empty list counts as false: a case that lines up no answer gets the 500 for each post.
    std::deque<bool> answers;
    // The cases count the posts alone, each kept in bodies as "url body"; a get is answered empty.
    std::shared_ptr<IWebDownload> Respond(const std::string&) override { return std::make_shared<ServerTestDownload>(); }
    std::shared_ptr<IWebDownload> StartGet(const std::string& url) override { return Respond(url); }
    std::shared_ptr<IWebDownload> StartPost(const std::string& url, const std::vector<uint8_t>& body) override
    {
        // The post is recorded before its answer is chosen, so a refused one counts as well. The
        // first space ends the address, which LastBatch relies on.
        bodies.emplace_back(url + " " + std::string(body.begin(), body.end()));
        auto d = std::make_shared<ServerTestDownload>();
        const bool ok = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.pop_front();
        // A failure carries both an error record in the body and an error text on the download, so
        // code that looks at either one sees it.
        d->body = ok ? R"({"accepted":true})" : R"({"code":500,"title":"busy"})";
        if (!ok)
            d->error = std::string("500 Internal Server Error");
        return d;
    }
};

// A wait that the test ends: it yields until the test counts its seconds.
struct AnalyticsWorld : GameWorld
{
    std::shared_ptr<OnlineScriptedServer> server = std::make_shared<OnlineScriptedServer>();
    std::filesystem::path home;
    // The scripted clock in Unix seconds. It moves only when a wait made by MakeTracker runs or a
    // case sets it, so the times a case expects are exact.
    double now = 1800000000.0;
    // This flag and the next are read through the tracker's lambdas at each question, so a case
    // may change them after the tracker was made.
    bool synced = true;
    bool reporting = true;
    // The seconds of each wait asked for, in order. RunPasses measures the loop's progress by the
    // length of this list.
    std::vector<float> waits;

    void SetUp() override
    {
        GameWorld::SetUp();
        AppFolderStandIns::Install();
        // The random number gives each case a folder of its own, so a queue file left by another
        // run can't be loaded here.
        home = std::filesystem::path(::testing::TempDir()) / ("analytics-home-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(home);
        AppFolderStandIns::persistent = home.string();
        App::ServiceRegistry::ClearAll();
        // A fresh hub for each case: the tracker is paused and resumed through its video events,
        // and listeners of an earlier case must not hear them.
        App::ServiceRegistry::Events() = std::make_shared<App::AppEventHub>();
        // The route shows up in the address of each post as "/events".
        App::BackendSettings::SetForTesting(R"({"EventsRoute": "events"})");
        ServerServices::Current() = server;
    }
    void TearDown() override
    {
        // The registries, the current server and the settings outlive the fixture, so each is put
        // back; otherwise the next case would meet this one's objects. The folder is removed with
        // an error code, so a file that can't be deleted does not throw out of the teardown.
        Online::OnlineRegistry::ClearAll();
        App::ServiceRegistry::ClearAll();
        ServerServices::Current() = nullptr;
        App::BackendSettings::SetForTesting("");
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
        GameWorld::TearDown();
    }
    // Makes a tracker whose clock, waits and two yes-or-no answers come from this fixture. The
    // lambdas hold the fixture's address, so a tracker must not be driven after the case has
    // ended.
    OrvanEngine::Ref<AnalyticsTracker> MakeTracker()
    {
        OrvanEngine::Ref<AnalyticsTracker> t = OrvanEngine::New<OrvanEngine::GameObject>("tracker")->AddComponent<AnalyticsTracker>();
        t->NowSeconds = [this] { return now; };
        // Each wait is one step that moves the clock on by its seconds.
        t->MakeWait = [this](float seconds) -> OrvanEngine::Enumerator {
            waits.push_back(seconds);
            // The inner lambda takes the clock and the seconds as parameters and captures nothing.
            // A coroutine copies its parameters into its frame, while captures stay in the lambda
            // object, which is a temporary here and gone before the routine is resumed.
            return [](double* clock, float s) -> OrvanEngine::Enumerator {
                *clock += s;
                co_yield nullptr;
            }(&now, seconds);
        };
        t->SyncedAnswer = [this] { return synced; };
        t->ReportingAnswer = [this] { return reporting; };
        return t;
    }
    // Names are the prefix and a number from 0, so three events are "e0", "e1" and "e2" and a case
    // can tell from a name which ones were dropped.
    static void TrackNamed(AnalyticsTracker& t, int count, const std::string& prefix = "e")
    {
        for (int i = 0; i < count; ++i)
            t.Track(AnalyticsEvent(prefix + std::to_string(i)));
    }
    // Steps the loop until it has taken `count` more waits of the check interval.
    void RunPasses(OrvanEngine::Enumerator& loop, size_t passes)
    {
        // The target is relative to the waits already taken. The first delay counts as a wait too,
        // so two passes from the start mean that delay and one real pass. On return the loop
        // stands in the last wait, which has been asked for but may not have moved the clock. The
        // limit of 1000 steps ends a loop that never waits, and the assertion fails if the loop
        // finishes.
        const size_t target = waits.size() + passes;
        for (int guard = 0; guard < 1000 && waits.size() < target; ++guard)
            ASSERT_TRUE(loop->MoveNext());
    }
    JsonValue LastBatch() const
    {
        // Needs at least one post, since back() on an empty list is undefined.
        const std::string& body = server->bodies.back();
        return JsonRead<JsonValue>(std::string_view(body).substr(body.find(' ') + 1));
    }
};

// Reads the name from a sent event's JSON, where it lies under "Header"; events still in the queue
// are read through their own Header instead.
std::string AnalyticsNameOf(const JsonValue& e) { return e.AsObject().Get("Header").AsObject().Get(AnalyticsEvent::kNameKey).AsString(); }

TEST_F(AnalyticsWorld, AFullQueueKeepsTheNewestAndTheBatchStartsWithTheSummary)
{
    OrvanEngine::Ref<AnalyticsTracker> t = MakeTracker();
    // The queue holds 100, so the 101 events e0 to e100 push out e0 and leave a dropped count of
    // 1. The batch is then 101 long again: the summary and the 100 events kept.
    TrackNamed(*t, 101);
    ASSERT_EQ(t->get_Queue().size(), 100u);
    EXPECT_EQ(t->get_DroppedCount(), 1);
    EXPECT_EQ(t->get_Queue().front()->Header.Get(AnalyticsEvent::kNameKey).AsString(), "e1") << "the oldest went first";
    const auto batch = t->BuildBatch();
    ASSERT_EQ(batch.size(), 101u);
    EXPECT_EQ(batch[0]->Header.Get(AnalyticsEvent::kNameKey).AsString(), AnalyticsTracker::kSummaryName);
    EXPECT_EQ(batch[0]->Params.Get(AnalyticsTracker::kDroppedKey).AsNumber(), 1);
    EXPECT_FALSE(batch[0]->Params.ContainsKey(AnalyticsTracker::kTimestampKey)) << "the summary carries no time";
    // The clock is in seconds and the stamp in milliseconds: 1800000000 becomes 1800000000000.
    EXPECT_EQ(batch[1]->Params.Get(AnalyticsTracker::kTimestampKey).AsNumber(), now * 1000.0);

    // A properties record is stamped and queued like a named event; a preset client stays.
    Online::AnalyticsPropertiesEvent props;
    props.SetProperty("lang", JsonValue("en"));
    props.SetClient("own-id", "own-tag");
    t->Track(props);
    EXPECT_TRUE(t->get_Queue().back()->Params.ContainsKey(AnalyticsTracker::kTimestampKey));
    EXPECT_EQ(*t->BuildBatch().back()->ClientId, "own-id");
    // The queue was still full after BuildBatch, which takes nothing out, so the properties record
    // pushed out e1 and the count went from 1 to 2.
    EXPECT_EQ(t->get_DroppedCount(), 2);
}

TEST_F(AnalyticsWorld, AnEventNamesAndPairsAreReadAsBuilt)
{
    // The list reads as the pairs a = 1, null = 2 and b = null, with "tail" left over. That leaves
    // two parameters, a and b.
    const AnalyticsEvent e("hit", {JsonValue("a"), JsonValue(1), JsonValue(), JsonValue(2), JsonValue("b"), JsonValue(), JsonValue("tail")});
    EXPECT_EQ(*e.GetName(), "hit");
    EXPECT_TRUE(e.IsValid());
    EXPECT_EQ(e.get_Data()->Params.Count(), 2) << "a null key skips its pair; a trailing element is ignored";
    EXPECT_EQ(e.get_Data()->Params.Get("b").AsString(), "") << "a null value is the empty text";
    AnalyticsEvent unnamed;
    // Marking the data as a named event without giving it a name is what makes it invalid.
    unnamed.get_Data()->Kind = Online::AnalyticsEventData::kNamedKind;
    EXPECT_FALSE(unnamed.IsValid());
    Online::AnalyticsPropertiesEvent props;
    EXPECT_FALSE(props.HasAny());
    EXPECT_THROW(props.GetProperty("x"), std::exception);
}

TEST_F(AnalyticsWorld, OnlyTheSentEventsLeaveTheQueueAndAFailureRetriesAtTheNextPass)
{
    OrvanEngine::Ref<AnalyticsTracker> t = MakeTracker();
    TrackNamed(*t, 3);
    // The first post is refused and the second accepted, so the same three events must be sent
    // twice.
    server->answers = {false, true};
    // The upload routine yields further routines for its waits and requests. The runner flattens
    // them, so one MoveNext is one step of the innermost routine.
    OrvanEngine::Enumerator loop = Online::NestedRoutineRunner::Run(t->UploadRoutine(), nullptr);
    RunPasses(loop, 2); // the first delay and the failed pass
    ASSERT_EQ(server->bodies.size(), 1u);
    EXPECT_EQ(waits, (std::vector<float>{30, 3})) << "a failure waits the check interval";
    EXPECT_EQ(t->get_Queue().size(), 3u) << "a 500 keeps the queue";
    // The next pass sends; an event tracked while the answer is under way stays.
    ASSERT_TRUE(loop->MoveNext());
    ASSERT_EQ(server->bodies.size(), 2u);
    t->Track(AnalyticsEvent("late"));
    RunPasses(loop, 1);
    ASSERT_EQ(t->get_Queue().size(), 1u);
    EXPECT_EQ(t->get_Queue().front()->Header.Get(AnalyticsEvent::kNameKey).AsString(), "late");
    const JsonValue batch = LastBatch();
    // Three elements with e0 first: when nothing was dropped, no summary leads the batch.
    ASSERT_EQ(batch.AsArray().size(), 3u);
    EXPECT_EQ(AnalyticsNameOf(batch.AsArray()[0]), "e0");
    // rfind with position 0 looks only at the start, so this checks that the text begins with the
    // configured route.
    EXPECT_EQ(server->bodies.back().rfind("/events ", 0), 0u) << server->bodies.back();
    // The late one goes with the next batch.
    server->answers = {true};
    RunPasses(loop, 1);
    EXPECT_TRUE(t->get_Queue().empty());
    ASSERT_EQ(LastBatch().AsArray().size(), 1u);
    EXPECT_EQ(AnalyticsNameOf(LastBatch().AsArray()[0]), "late");
}

TEST_F(AnalyticsWorld, UnsyncedOrPausedTheLoopSendsNothingAndSavesAtMostEveryThirtySeconds)
{
    struct Case
    {
        const char* what;
        bool synced, reporting, paused;
        bool pendingGrows;
    };
    // Each row closes one gate. The first two also expect the unsent time to grow and the queue to
    // be saved; the pause expects neither.
    for (const Case& c : {Case{"unsynced", false, true, false, true}, Case{"reporting off", true, false, false, true}, Case{"paused", true, true, true, false}})
    {
        SCOPED_TRACE(c.what);
        // An earlier row has saved its queue under this name. Left there, it would be loaded by
        // this row's tracker and would spoil the check that a paused one saves nothing.
        std::filesystem::remove(home / AnalyticsTracker::kFileName);
        synced = c.synced;
        reporting = c.reporting;
        OrvanEngine::Ref<AnalyticsTracker> t = MakeTracker();
        t->Load();
        t->Initialize();
        // The pause is raised through the event hub, as a starting video would do it, and not set
        // on the tracker.
        if (c.paused)
            App::ServiceRegistry::Events()->VideoStarted.Raise();
        TrackNamed(*t, 2);
        OrvanEngine::Enumerator loop = Online::NestedRoutineRunner::Run(t->UploadRoutine(), nullptr);
        waits.clear();
        RunPasses(loop, 1 + 5); // the first delay, then five passes 3 s apart
        EXPECT_TRUE(server->bodies.empty());
        if (c.pendingGrows)
        {
            // Five passes have four gaps of 3 s between them: 12 s, or 0.2 minutes. The first
            // delay of 30 s is not part of the sum.
            EXPECT_NEAR(t->get_PendingMinutes(), 12.0 / 60.0, 1e-9) << "the time between the passes";
            EXPECT_TRUE(std::filesystem::exists(home / AnalyticsTracker::kFileName)) << "saved once 30 s had passed";
        }
        else
        {
            EXPECT_EQ(t->get_PendingMinutes(), 0);
            EXPECT_FALSE(std::filesystem::exists(home / AnalyticsTracker::kFileName)) << "paused: nothing saved";
            App::ServiceRegistry::Events()->VideoFinished.Raise();
            EXPECT_FALSE(t->get_IsPaused());
            server->answers = {true};
            // The loop was never stopped by the pause. It went on waiting and passing, so one more
            // pass after the video is enough to send.
            RunPasses(loop, 1);
            EXPECT_EQ(server->bodies.size(), 1u) << "the pass after the video sends";
            server->bodies.clear();
        }
        // The tracker goes before the next row makes its own, so two of them don't share the hub
        // and the saved file.
        OrvanEngine::Object::DestroyImmediate(t->get_gameObject());
    }
}

TEST_F(AnalyticsWorld, TheSavedQueueComesBackInTheNextRunAndABadFileIsLogged)
{
    {
        OrvanEngine::Ref<AnalyticsTracker> t = MakeTracker();
        // The first run saves e1 to e100, as e0 has already been dropped from the full queue.
        TrackNamed(*t, 101);
        t->Save();
        EXPECT_FALSE(t->get_IsDirty());
    }
    OrvanEngine::Ref<AnalyticsTracker> next = MakeTracker();
    // An event tracked before the load must end up behind the saved ones. The 100 saved and this
    // one make 101, so the oldest saved event, e1, goes and the queue runs from e2 to
    // "before-load".
    next->Track(AnalyticsEvent("before-load"));
    next->Load();
    ASSERT_EQ(next->get_Queue().size(), 100u);
    EXPECT_EQ(next->get_DroppedCount(), 1);
    EXPECT_EQ(next->get_Queue().back()->Header.Get(AnalyticsEvent::kNameKey).AsString(), "before-load");
    EXPECT_EQ(next->get_Queue().front()->Header.Get(AnalyticsEvent::kNameKey).AsString(), "e2");

    // The text is cut off in the middle of its array, so it can't be parsed. Load must come back
    // without throwing and leave the queue empty.
    ASSERT_TRUE(FileStore::WriteText("{\"Events\": [1, 2", AnalyticsTracker::kFileName, false, true));
    OrvanEngine::Ref<AnalyticsTracker> broken = MakeTracker();
    broken->Load();
    EXPECT_TRUE(broken->get_Queue().empty());
}

TEST_F(AnalyticsWorld, TheNestedRunnerGoesDepthFirstAndAnswersErrorsByTheCallback)
{
    // The three routines write down where they are, so the order in the trace proves that an inner
    // routine runs to its end before the outer one goes on. They may capture by reference because
    // the lambdas and the trace are locals that outlive each run.
    std::vector<std::string> trace;
    auto leaf = [&trace]() -> OrvanEngine::Enumerator {
        trace.push_back("leaf");
        co_yield nullptr;
        trace.push_back("leaf end");
    };
    auto middle = [&trace, &leaf](bool fails) -> OrvanEngine::Enumerator {
        trace.push_back("middle");
        co_yield leaf();
        // The error comes after the leaf has finished and while the outer routine waits for the
        // middle one, so it has to cross one level of nesting.
        if (fails)
            ThrowInvalidOperation("middle broke");
        trace.push_back("middle end");
    };
    auto outer = [&trace, &middle](bool fails) -> OrvanEngine::Enumerator {
        trace.push_back("outer");
        co_yield middle(fails);
        trace.push_back("outer end");
    };
    struct Case
    {
        bool fails;
        // With a callback, 1 makes it answer true and 0 false. True, or no callback at all, lets
        // the outer routine go on after the failed one; false ends the whole run, so "outer end"
        // is missing from the trace.
        int answer; // -1: no callback
        std::vector<std::string> trace;
        int reported;
    };
    const std::vector<std::string> whole{"outer", "middle", "leaf", "leaf end", "middle end", "outer end"};
    // Without "middle end": a routine that threw is not resumed, only the one that yielded it.
    const std::vector<std::string> resumed{"outer", "middle", "leaf", "leaf end", "outer end"};
    for (const Case& c : {Case{false, -1, whole, 0}, Case{true, -1, resumed, 0}, Case{true, 1, resumed, 1},
                          Case{true, 0, {"outer", "middle", "leaf", "leaf end"}, 1}})
    {
        trace.clear();
        int reported = 0;
        Online::NestedRoutineRunner::ErrorCallback cb;
        if (c.answer >= 0)
            cb = [&reported, &c](const std::exception&) {
                ++reported;
                return c.answer == 1;
            };
        OrvanEngine::Enumerator run = Online::NestedRoutineRunner::Run(outer(c.fails), cb);
        int steps = 0;
        // The limit keeps a runner that never ends from hanging the test. The one step counted is
        // the leaf's own yield; going down into a routine and coming back up take no step of their
        // own.
        while (steps < 20 && run->MoveNext())
            ++steps;
        EXPECT_EQ(trace, c.trace);
        EXPECT_EQ(steps, 1) << "only the leaf's frame reaches the engine";
        EXPECT_EQ(reported, c.reported);
    }
}

struct AnalyticsControllerWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    // Filled together with events by the sink, so the same index in both means the same report. A
    // case that clears one must clear the other.
    std::vector<std::string> names;
    std::vector<AnalyticsEvent> events;
    OrvanEngine::Ref<Online::AnalyticsController> controller;
    // One floor state, shared by the model and, as a plain pointer, by the battlefield. Changing
    // its number or phase is seen through both.
    std::shared_ptr<FloorState> floor = std::make_shared<FloorState>();
    Battlefield field;

    void SetUp() override
    {
        GameWorld::SetUp();
        CoreTestDevice::Reset();
        model->player = std::make_shared<Player>();
        // The 5 gems come back as the "gems" value among the common parameters, which the reward
        // case checks.
        model->player->SetCurrency(CurrencyKind::Gems, 5);
        model->player->SetCurrency(CurrencyKind::Keys, 1);
        model->currentFloor = floor;
        // The model is registered before the controller is made, so the controller finds a player
        // and a floor from its first call on.
        Game::ServiceRegistry::set_Game(model);
        controller = OrvanEngine::New<OrvanEngine::GameObject>("analytics")->AddComponent<Online::AnalyticsController>();
        // The sink takes the reports in place of the upload, so no tracker or server is needed
        // here. It reads the name without a test, so a report without one must not reach it.
        controller->Sink = [this](const AnalyticsEvent& e) {
            names.push_back(*e.GetName());
            events.push_back(e);
        };
        field.floorState = floor.get();
    }
    void TearDown() override
    {
        // The controller is destroyed while the model is still registered, in the reverse order of
        // the setup.
        OrvanEngine::Object::DestroyImmediate(controller->get_gameObject());
        Game::ServiceRegistry::set_Game(nullptr);
        GameWorld::TearDown();
    }
    // Plays one lost floor: outcome 1 is a loss and 0 a win, and the mark tells a boss fight from
    // another. The boss key follows the level, so another level also means another boss.
    void Lose(bool boss, int32_t level)
    {
        field.activeMark = boss;
        field.outcome = 1;
        floor->floorNumber = level;
        floor->bossKey = "boss-" + std::to_string(level);
        controller->OnFloorResult(&field);
    }
    int Count(const std::string& name) const { return static_cast<int>(std::count(names.begin(), names.end(), name)); }
};

TEST_F(AnalyticsControllerWorld, BossLossesMakeAStreakOnOneLevelAndAMilestoneAtTheFifth)
{
    using C = Online::AnalyticsController;
    struct Step
    {
        bool boss;
        int32_t level;
        int streakEvents;
        int32_t streak;
        int milestones;
    };
    // Three on one level: one streak event at the third; another level restarts
    // at 1; a loss outside a boss fight leaves the streak; the fifth boss loss
    // over the play is the milestone, once.
    const Step steps[] = {{true, 3, 0, 1, 0}, {true, 3, 0, 2, 0}, {false, 3, 0, 2, 0}, {true, 3, 1, 3, 0},
                          {true, 3, 1, 4, 0}, {true, 4, 1, 1, 1}, {true, 4, 1, 2, 1}};
    int i = 0;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(i++);
        Lose(s.boss, s.level);
        EXPECT_EQ(Count(C::kLossStreak), s.streakEvents);
        EXPECT_EQ(controller->get_Stats().lossStreak, s.streak);
        EXPECT_EQ(Count(C::kLossMilestone), s.milestones);
    }
    // Of the seven losses above six were boss fights.
    EXPECT_EQ(controller->get_Stats().bossLossCount, 6);
    EXPECT_EQ(controller->get_Stats().nonBossLossCount, 1);
    // A win reports the run summary and clears the counted fields only.
    field.outcome = 0;
    controller->OnFloorResult(&field);
    EXPECT_EQ(names.back(), C::kRunSummary);
    // The summary still holds the 6 although the count is back at 0 afterwards, so the report has
    // to be built before the fields are cleared. The lifetime count is not touched.
    EXPECT_EQ(events.back().get_Data()->Params.Get("boss_losses").AsNumber(), 6);
    EXPECT_EQ(controller->get_Stats().bossLossCount, 0);
    EXPECT_EQ(controller->get_Stats().lifetimeBossLossCount, 6);
}

TEST_F(AnalyticsControllerWorld, TheFirstGainOfAnItemKindIsTrackedOnceAndTheTotalsRestartAfterASummary)
{
    using C = Online::AnalyticsController;
    Character hero;
    hero.Owner = model->player.get();
    auto stackOf = [](ItemType type) {
        auto stack = std::make_shared<ItemStack>();
        stack->get_Item()->Type = type;
        return stack;
    };
    // Material is the kind that belongs to none of the three counted ones, so its row must change
    // nothing.
    const auto weapon = stackOf(ItemType::Weapon), armour = stackOf(ItemType::Armour), charm = stackOf(ItemType::Charm),
               material = stackOf(ItemType::Material);
    struct Step
    {
        ItemStack* stack;
        int32_t amount;
        bool skip;
        std::vector<int> firsts; // weapon, armour, charm events so far
        std::vector<int32_t> totals;
    };
    // The skipped armour in the third row is neither counted nor used up as the first one: the
    // armour gained in the fifth row still makes the first-of-kind event, and its total is 4 and
    // not 5.
    const Step steps[] = {
        {weapon.get(), 2, false, {1, 0, 0}, {2, 0, 0}},   {weapon.get(), 1, false, {1, 0, 0}, {3, 0, 0}},
        {armour.get(), 1, true, {1, 0, 0}, {3, 0, 0}},    {material.get(), 5, false, {1, 0, 0}, {3, 0, 0}},
        {armour.get(), 4, false, {1, 1, 0}, {3, 4, 0}},   {charm.get(), 1, false, {1, 1, 1}, {3, 4, 1}},
    };
    int i = 0;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(i++);
        controller->OnItemUpgraded(&hero, s.stack, s.amount, s.skip);
        // The name table and the three totals must stand in the same order as the columns: weapon,
        // armour, charm.
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(Count(C::kFirstKindNames[k]), s.firsts[k]) << k;
        const Online::PlayStats& st = controller->get_Stats();
        EXPECT_EQ((std::vector<int32_t>{st.itemKind1Total, st.itemKind2Total, st.itemKind3Total}), s.totals);
    }
    controller->TrackRunSummary(model->player.get());
    // Index 1 is the armour, whose 4 is read from the report because the totals are already
    // cleared by then.
    EXPECT_EQ(events.back().get_Data()->Params.Get(C::kItemCountKeys[1]).AsNumber(), 4);
    EXPECT_EQ(controller->get_Stats().itemKind1Total, 0) << "the totals restart";
    controller->OnItemUpgraded(&hero, weapon.get(), 1, false);
    EXPECT_EQ(Count(C::kFirstKindNames[0]), 1) << "the first-of-kind event does not repeat";
    EXPECT_EQ(controller->get_Stats().itemKind1Total, 1);
}

TEST_F(AnalyticsControllerWorld, TheBoostEndNeedsItsStartAndTheFrameRateNeedsFiveSeconds)
{
    using C = Online::AnalyticsController;
    controller->OnBoostEnded();
    EXPECT_TRUE(names.empty()) << "event 92 without 91";
    floor->floorNumber = 7;
    controller->OnBoostStarted();
    // The first end uses up the start, so the second one reports nothing and the count stays at 1.
    controller->OnBoostEnded();
    controller->OnBoostEnded();
    EXPECT_EQ(Count(C::kBoostReport), 1);
    EXPECT_EQ(events.back().get_Data()->Params.Get("level").AsNumber(), 7);

    struct Case
    {
        int frames;
        float seconds;
        double rate;
    };
    float dt = 0;
    controller->FrameSeconds = [&dt] { return dt; };
    // A fight of 4.5 s is too short for a rate, and 4 frames in 10 s also give 0. 60 frames in 5.5
    // s must give 12, which is 60 / 5 and not 60 / 5.5 = 10.9; 300 frames in 10 s give 30. The
    // rows share one controller, so what one fight measured must not run into the next.
    for (const Case& c : {Case{4, 10.0f, 0.0}, Case{10, 4.5f, 0.0}, Case{60, 5.5f, 12.0}, Case{300, 10.0f, 30.0}})
    {
        floor->phase = static_cast<int32_t>(FloorPhase::Fight);
        // Each frame gets an equal part of the time, so the frames of a row add up to its seconds.
        dt = c.seconds / static_cast<float>(c.frames);
        for (int f = 0; f < c.frames; ++f)
            controller->Update();
        // One update outside the fight lets the controller see that it is over before the summary
        // asks for the rate.
        floor->phase = static_cast<int32_t>(FloorPhase::Reward);
        controller->Update();
        controller->TrackRunSummary(model->player.get());
        EXPECT_NEAR(events.back().get_Data()->Params.Get(C::kFrameRateKey).AsNumber(), c.rate, 1e-3) << c.frames << " frames";
    }
    // The rebirth's floor-end event reports the floor reached.
    controller->OnReborn(model->player.get(), 12, 1);
    EXPECT_EQ(names.back(), C::kFloorEnd);
    EXPECT_EQ(events.back().get_Data()->Params.Get(C::kFloorKey).AsNumber(), 12);
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
TEST_F(AnalyticsControllerWorld, AReportedRewardIsNamedByWhatItHoldsAndAnUnknownOrEmptyOneIsNotReported)
{
    using C = Online::AnalyticsController;
    struct Case
    {
        const char* kind;
        std::function<void(Reward&)> fill;
        const char* form;   // null: nothing reported
        const char* detail;
    };
    // The rows also fix which content wins when there are several: items before shares, with the
    // first item's id as the detail, and keys before the first character value. An empty grant is
    // not reported, but an empty message is, with an empty detail. An unknown kind stays silent
    // even when the reward holds something.
    const Case cases[] = {
        {C::kGrantKind, [](Reward& r) { r.itemIds = {"sword-2", "shield-1"}; r.kind2Shares = {3}; }, "item", "sword-2"},
        {C::kGrantKind, [](Reward& r) { r.kind4Shares = {1}; r.characterValue0 = 2; }, "keys", ""},
        {C::kGrantKind, [](Reward& r) { r.characterValue3 = 7; }, "hero_extra", ""},
        {C::kGrantKind, [](Reward&) {}, nullptr, nullptr},
        {C::kMessageKind, [](Reward& r) { r.displayText = "Welcome back"; }, "message", "Welcome back"},
        {C::kMessageKind, [](Reward&) {}, "message", ""},
        {"coupon", [](Reward& r) { r.kind2Shares = {3}; }, nullptr, nullptr},
    };
    int i = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(i++);
        Reward reward;
        c.fill(reward);
        // The events pile up over the rows, so each row is measured against the count before it.
        const size_t before = events.size();
        controller->TrackReward(model->player.get(), &reward, c.kind, "claim");
        if (!c.form)
        {
            EXPECT_EQ(events.size(), before);
            continue;
        }
        ASSERT_EQ(events.size(), before + 1);
        const auto& params = events.back().get_Data()->Params;
        EXPECT_EQ(*events.back().GetName(), C::kReward);
        EXPECT_EQ(params.Get("form").AsString(), c.form);
        EXPECT_EQ(params.Get(C::kDetailKey).AsString(), c.detail);
        EXPECT_EQ(params.Get(C::kCategoryKey).AsString(), "claim");
        EXPECT_EQ(params.Get("gems").AsNumber(), 5) << "with the common parameters";
    }
}

TEST_F(AnalyticsControllerWorld, PurchasesAndGainsAreReportedOnlyInTheirCurrencyAndAboveNothing)
{
    using C = Online::AnalyticsController;
    Player* player = model->player.get();
    ItemStack stack;
    stack.ItemId = "sword-2";
    // A level bought with gems: the spend and its own event; with nothing paid only its own event.
    controller->OnItemLevelBought(player, &stack, 40);
    // The order matters: the spend comes first, then the event for the level itself.
    ASSERT_EQ(names, (std::vector<std::string>{C::kSpend, C::kItemLevelBought}));
    EXPECT_EQ(events[0].get_Data()->Params.Get(C::kIdKey).AsString(), "sword-2");
    EXPECT_EQ(events[0].get_Data()->Params.Get("amount").AsNumber(), 40);
    // A price of 0 makes no spend, so that count stays at 1, while the catch-up is still reported.
    controller->OnItemCaughtUp(&stack, 0);
    EXPECT_EQ(Count(C::kSpend), 1);
    EXPECT_EQ(Count(C::kItemCaughtUp), 1);
    // Keys gained by a product: another kind, nothing or NaN is not reported.
    const std::pair<CurrencyKind, double> gains[] = {{CurrencyKind::Keys, 3}, {CurrencyKind::Gems, 3}, {CurrencyKind::Keys, 0},
                                                     {CurrencyKind::Keys, std::nan("")}};
    for (const auto& [kind, amount] : gains)
        controller->OnAugmentBought(player, "augment-1", kind, amount);
    ASSERT_EQ(Count(C::kKind4Gain), 1);
    EXPECT_EQ(events.back().get_Data()->Params.Get("amount").AsNumber(), 3);
    // The reward's item lines, numbered from 1; a reward without any reports nothing.
    Reward reward;
    // This reward has no item lines yet, so the call must add nothing to the count checked below.
    controller->OnRewardGranted(player, &reward);
    reward.itemLines = {std::make_shared<ItemAmount>("sword-2", 2), std::make_shared<ItemAmount>("ring-1", 1)};
    controller->OnRewardGranted(player, &reward);
    EXPECT_EQ(Count(C::kRewardItems), 1);
    // The report for a single line has a name of its own, and two lines must not produce it as
    // well.
    EXPECT_EQ(Count(C::kRewardItem), 0) << "two lines are reported as lines";
    EXPECT_EQ(events.back().get_Data()->Params.Get("item2").AsString(), "ring-1");
    EXPECT_EQ(events.back().get_Data()->Params.Get("count1").AsNumber(), 2);
}

TEST_F(AnalyticsControllerWorld, AGoalIsReportedByItsObjectiveAndRewardAndAMissingOneIsANullReference)
{
    using C = Online::AnalyticsController;
    // The goal's objective key becomes the report's id and its reward the amount.
    Goal goal;
    goal.ObjectiveKey = "kills";
    goal.RewardAmount = 40;
    Player* player = model->player.get();
    controller->OnGoalAssigned(player, &goal);
    ASSERT_EQ(Count(C::kGoalAssigned), 1);
    EXPECT_EQ(events.back().get_Data()->Params.Get(C::kIdKey).AsString(), "kills");
    EXPECT_EQ(events.back().get_Data()->Params.Get("amount").AsNumber(), 40);
    controller->OnGoalCompleted(player, &goal, true);
    EXPECT_EQ(Count(C::kGoalCompleted), 1);
    const size_t before = events.size();
    // A missing goal must throw before anything is reported, which the unchanged event count
    // shows.
    EXPECT_THROW(controller->OnGoalAssigned(player, nullptr), OrvanEngine::ScriptException);
    EXPECT_THROW(controller->OnGoalCompleted(player, nullptr, false), OrvanEngine::ScriptException);
    EXPECT_EQ(events.size(), before);
}

TEST_F(AnalyticsControllerWorld, TheMenuHubsRewardClaimsAndValuesAreHeardOnceItExistsAndNoLongerOnceDisabled)
{
    using C = Online::AnalyticsController;
    auto hub = std::make_shared<UiEventHub>();
    Ui::ServiceRegistry::set_Events(hub);
    Reward reward;
    // The reward needs some content, because an empty one would not be reported and the counts
    // below would stay at 0.
    reward.kind2Shares = {5};
    // The hub came after the enable: the next frame joins it.
    controller->Update();
    hub->RaiseRewardClaimShown(&reward);
    hub->RaiseRewardClaimConfirmed(&reward);
    ASSERT_EQ(Count(C::kReward), 2);
    EXPECT_EQ(events.back().get_Data()->Params.Get(C::kCategoryKey).AsString(), "claim_confirmed");
    // A second update with the same hub must not subscribe again; if it did, the next claim would
    // be reported twice and the count would be 4.
    controller->Update();
    hub->RaiseRewardClaimShown(&reward);
    EXPECT_EQ(Count(C::kReward), 3) << "joined once";
    // A menu's value: under the category, its text under the detail only when there is one.
    hub->RaiseStringPairEvent("music", "off");
    hub->RaiseStringPairEvent("music", "");
    ASSERT_EQ(Count(C::kValueReport), 2);
    // The second entry from the end is the report with "off"; the last one had an empty text.
    const auto& switched = events[events.size() - 2].get_Data()->Params;
    EXPECT_EQ(switched.Get(C::kCategoryKey).AsString(), "music");
    EXPECT_EQ(switched.Get(C::kDetailKey).AsString(), "off");
    EXPECT_TRUE(switched.ContainsKey(C::kFloorKey)) << "the common parameters";
    EXPECT_FALSE(events.back().get_Data()->Params.ContainsKey(C::kDetailKey));
    // Called directly, with the object still alive, so the silence afterwards comes from leaving
    // the hub and not from the controller being gone.
    controller->OnDisable();
    hub->RaiseRewardClaimShown(&reward);
    hub->RaiseStringPairEvent("music", "on");
    EXPECT_EQ(Count(C::kReward), 3);
    EXPECT_EQ(Count(C::kValueReport), 2);
    // The registry would otherwise hand this hub on to the next case.
    Ui::ServiceRegistry::set_Events(nullptr);
}
// Menu event 29 (an entry the main screen offered) is a content report of the entry; menu event 30
// (a reward handed over from outside the play) a reward report of its kind. Neither is heard once
// disabled, and a missing entry or reward reports nothing.
TEST_F(AnalyticsControllerWorld, AnOfferedEntryIsAContentReportAndAHandedOverRewardAReward)
{
    using C = Online::AnalyticsController;
    auto hub = std::make_shared<UiEventHub>();
    Ui::ServiceRegistry::set_Events(hub);
    // The hub was set after the controller was enabled, so it takes an update to join it.
    controller->Update();
    Player& p = *model->player;
    ModeContentEntry entry;
    entry.Definition.Id = "cup-summer";
    entry.Definition.NameKey = "competition.summer";
    // The number of participants is what the report gives as its count.
    entry.Participants.resize(3);
    Reward gems;
    gems.kind2Shares = {5};
    hub->RaiseContentOffered(&p, &entry);
    // The calls with null stand between the valid ones: two reports out of four calls show that a
    // missing entry or reward is passed over without stopping the next.
    hub->RaiseContentOffered(&p, nullptr);
    hub->RaiseRewardHandedOver(C::kGrantKind, &gems);
    hub->RaiseRewardHandedOver(C::kGrantKind, nullptr);
    ASSERT_EQ(events.size(), 2u) << ::testing::PrintToString(names);
    const auto& offered = events[0].get_Data()->Params;
    EXPECT_EQ(*events[0].GetName(), C::kContent);
    EXPECT_EQ(offered.Get(C::kIdKey).AsString(), "cup-summer");
    EXPECT_EQ(offered.Get("name").AsString(), "competition.summer");
    EXPECT_EQ(offered.Get("count").AsNumber(), 3);
    EXPECT_EQ(offered.Get(C::kCategoryKey).AsString(), C::kContentOffered);
    // An offer has no value of its own, which is written as -1 and not left out.
    EXPECT_EQ(offered.Get("value").AsNumber(), -1);
    const auto& handed = events[1].get_Data()->Params;
    EXPECT_EQ(*events[1].GetName(), C::kReward);
    EXPECT_EQ(handed.Get(C::kCategoryKey).AsString(), C::kHandedOverLabel);
    EXPECT_EQ(handed.Get("form").AsString(), "gems");
    EXPECT_TRUE(handed.ContainsKey(C::kFloorKey)) << "the common parameters";
    controller->OnDisable();
    hub->RaiseContentOffered(&p, &entry);
    hub->RaiseRewardHandedOver(C::kGrantKind, &gems);
    EXPECT_EQ(events.size(), 2u);
    Ui::ServiceRegistry::set_Events(nullptr);
}

// A tracker that keeps only the milestones, each as its name and value. The other calls are empty
// because the interface asks for them.
struct MilestoneRecorder final : App::IAnalyticsTracker
{
    std::vector<std::string> seen;
    void Purchase(const App::PurchaseRecord&) override {}
    void SetUserId(const std::string&) override {}
    void Notice() override {}
    void StartNotice() override {}
    void Milestone(App::MilestoneKind kind, const App::MilestoneValue& value) override
    {
        // A milestone without a value is kept as "none", so the cases can tell it from one with an
        // empty text.
        seen.push_back(std::string(App::MilestoneName(kind)) + " " + value.value_or("none"));
    }
    void AddRequestFields(App::RequestFields&) override {}
    // The user properties list the trackers by this text, and the last case looks for it.
    std::string Describe() const override { return "recorder"; }
};

TEST_F(AnalyticsControllerWorld, ModeAndCompetitionReportsNameTheRunsCatalogEntryOrNoneAndNeedAnActiveRun)
{
    using C = Online::AnalyticsController;
    Player& p = *model->player;
    auto run = std::make_shared<ModeRunRecord>();
    run->id = "cup-spring";
    // The index counts from 0, so the entry report below reads "floor 3".
    run->floorIndex = 2;
    run->purchasedUnits = 3;
    // The run is known but not yet active, which is why the first three calls below must stay
    // silent. The catalog entry has the same id, and through it the reports get their name and
    // count.
    p.modeState.runs.Add("cup-spring", run);
    auto catalog = std::make_shared<App::CompetitionCatalog>();
    auto entry = std::make_shared<ModeContentEntry>();
    entry->Definition.Id = "cup-spring";
    entry->Definition.NameKey = "competition.spring";
    entry->Participants.resize(2);
    catalog->Entries.Add("cup-spring", entry);
    catalog->Initialised = true;
    App::CompetitionCatalog::Current() = catalog;
    // Outside a run the run's reports say nothing; the catalog's own does.
    const OrvanEngine::Ref<OrvanEngine::String> crypt = OrvanEngine::String::New("Crypt"), caves = OrvanEngine::String::New("Caves");
    controller->OnModeModifierAdded(&p, "Fury", true, 2);
    controller->OnModeEntryBought(&p, run.get(), 1, 40);
    controller->OnAreaLoadReported(&p, crypt.Get(), caves.Get(), "start", 0);
    EXPECT_EQ(Count(C::kContent), 0);
    // The same two reports are made again, now with an active run. The price is 12.5 this time, to
    // show that its fraction reaches the text.
    p.modeState.SetActiveRun(std::string("cup-spring"));
    controller->OnModeModifierAdded(&p, "Fury", true, 2);
    controller->OnModeEntryBought(&p, run.get(), 1, 12.5);
    controller->OnModeContentUpdated(&p, entry.get());
    // An area's load: its milliseconds as the value, never beyond the value's range; no area reads empty.
    controller->OnAreaLoadReported(&p, crypt.Get(), caves.Get(), "end", 1234);
    // The largest 64-bit time must come out as INT32_MAX instead of wrapping round. The missing
    // first area leaves an empty text, so the extra begins with a space: " to Caves end".
    controller->OnAreaLoadReported(&p, nullptr, caves.Get(), "end", INT64_MAX);
    // A run with no catalog entry: the empty name and -1.
    auto other = std::make_shared<ModeRunRecord>();
    other->id = "survival";
    p.modeState.runs.Add("survival", other);
    p.modeState.SetActiveRun(std::string("survival"));
    controller->OnModeModifierAdded(&p, "Guard", false, 0);
    // One row for each report, in the order of the calls; the silent calls have no row. The flag
    // of a modifier reads "upgraded" for true and "base" for false.
    const struct
    {
        const char* id;
        const char* name;
        int32_t count;
        const char* category;
        int32_t value;
        const char* extra;
    } want[] = {
        {"cup-spring", "competition.spring", 2, C::kModifierAdded, 2, "Fury upgraded"},
        {"cup-spring", "competition.spring", 2, C::kEntryBought, 1, "floor 3 units 3 price 12.5"},
        {"cup-spring", "competition.spring", 2, C::kContentUpdated, -1, ""},
        {"cup-spring", "competition.spring", 2, C::kAreaLoad, 1234, "Crypt to Caves end"},
        {"cup-spring", "competition.spring", 2, C::kAreaLoad, INT32_MAX, " to Caves end"},
        {"survival", "", -1, C::kModifierAdded, 0, "Guard base"},
    };
    // An assertion, because the loop reads events by the index of the table.
    ASSERT_EQ(events.size(), std::size(want)) << ::testing::PrintToString(names);
    for (size_t i = 0; i < std::size(want); ++i)
    {
        const auto& params = events[i].get_Data()->Params;
        EXPECT_EQ(*events[i].GetName(), C::kContent);
        EXPECT_EQ(params.Get(C::kIdKey).AsString(), want[i].id) << i;
        EXPECT_EQ(params.Get("name").AsString(), want[i].name) << i;
        EXPECT_EQ(params.Get("count").AsNumber(), want[i].count) << i;
        EXPECT_EQ(params.Get(C::kCategoryKey).AsString(), want[i].category) << i;
        EXPECT_EQ(params.Get("value").AsNumber(), want[i].value) << i;
        EXPECT_EQ(params.Get("extra").AsString(), want[i].extra) << i;
        EXPECT_TRUE(params.ContainsKey(C::kFloorKey)) << "the common parameters, " << i;
    }
    App::CompetitionCatalog::Current() = nullptr;
}

// A mode chosen reaches the controller from the gameplay hub: the catalog's entry names it, "unlisted"
// without one. A tutorial's report is an unlock event of its text and the item counts only; the one
// unlock that is also the marketing side's match notifies it, with no value; each id once per record.
TEST_F(AnalyticsControllerWorld, AChosenModeIsHeardFromTheHubAndATutorialsReportIsAnUnlockOncePerRecord)
{
    using C = Online::AnalyticsController;
    Player& p = *model->player;
    auto hub = std::make_shared<GameSignalHub>();
    Game::ServiceRegistry::set_Events(hub);
    // The controller was enabled in the setup, before this hub existed. Disabling and enabling it
    // again makes it join the gameplay events.
    controller->OnDisable();
    controller->OnEnable();
    auto catalog = std::make_shared<App::CompetitionCatalog>();
    auto entry = std::make_shared<ModeContentEntry>();
    entry->Definition.Id = "cup-spring";
    entry->Definition.NameKey = "competition.spring";
    entry->Participants.resize(3);
    catalog->Entries.Add("cup-spring", entry);
    App::CompetitionCatalog::Current() = catalog;
    hub->RaiseModeSelected(&p, "cup-spring");   // before the catalog's first exchange: not looked up
    catalog->Initialised = true;
    hub->RaiseModeSelected(&p, "cup-spring");
    hub->RaiseModeSelected(&p, "hunt_autumn");
    const struct
    {
        const char* id;
        const char* name;
        // -1 means that no catalog entry was found. The first row has it although the entry is in
        // the catalog, because the catalog was not yet initialised when that mode was chosen.
        int32_t count;
    } chosen[] = {{"cup-spring", C::kUnlistedName, -1}, {"cup-spring", "competition.spring", 3}, {"hunt_autumn", C::kUnlistedName, -1}};
    ASSERT_EQ(events.size(), std::size(chosen)) << ::testing::PrintToString(names);
    for (size_t i = 0; i < std::size(chosen); ++i)
    {
        const auto& params = events[i].get_Data()->Params;
        EXPECT_EQ(*events[i].GetName(), C::kContent);
        EXPECT_EQ(params.Get(C::kCategoryKey).AsString(), C::kModeSelected) << i;
        EXPECT_EQ(params.Get(C::kIdKey).AsString(), chosen[i].id) << i;
        EXPECT_EQ(params.Get("name").AsString(), chosen[i].name) << i;
        EXPECT_EQ(params.Get("count").AsNumber(), chosen[i].count) << i;
        EXPECT_EQ(params.Get("value").AsNumber(), -1) << i;
        EXPECT_TRUE(params.ContainsKey(C::kFloorKey)) << "the common parameters, " << i;
    }
    // Both lists are emptied together, so that the indexes below start at the first unlock.
    events.clear();
    names.clear();

    auto analytics = std::make_shared<App::AnalyticsDispatcher>();
    auto recorder = std::make_shared<MilestoneRecorder>();
    analytics->AddTracker(recorder);
    App::Registry::Analytics() = analytics;
    // The task is given only an id and has to find the controller through the registry.
    Online::OnlineRegistry::Controller() = controller;
    controller->get_Stats().itemKind2Total = 4;
    // Each id runs twice with a new task. The second run must find the id in the player's record
    // and report nothing, so four runs give two ids and two unlock events.
    for (const char* id : {C::kMatchUnlock, "tutorial.shop", C::kMatchUnlock, "tutorial.shop"})
    {
        ReportOnceTask task{std::string(id)};
        OrvanEngine::Enumerator run = task.Execute();
        // Runs the task to its end; the limit stops one that never finishes.
        for (int guard = 0; guard < 10 && run->MoveNext(); ++guard)
        {
        }
    }
    EXPECT_EQ(p.reportedIds, (std::vector<std::string>{C::kMatchUnlock, "tutorial.shop"}));
    ASSERT_EQ(names, (std::vector<std::string>{C::kUnlock, C::kUnlock}));
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& params = events[i].get_Data()->Params;
        EXPECT_EQ(params.Get("text").AsString(), p.reportedIds[i]);
        EXPECT_EQ(params.Get(C::kItemCountKeys[1]).AsNumber(), 4);
        EXPECT_FALSE(params.ContainsKey(C::kFloorKey)) << "no common parameters";
    }
    // Only the match unlock reaches the marketing side, and only once. The shop's id makes an
    // unlock event but no milestone.
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{std::string(App::MilestoneName(App::MilestoneKind::MatchPlayed)) + " none"}));

    controller->OnDisable();
    hub->RaiseModeSelected(&p, "cup-spring");
    EXPECT_EQ(events.size(), 2u) << "left at the disable";
    Online::OnlineRegistry::Controller() = nullptr;
    App::Registry::Analytics() = nullptr;
    App::CompetitionCatalog::Current() = nullptr;
    Game::ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
}

// A friend the player passed is ahead again (event 103 of list 0): one event over the play, the flag kept past a summary.
TEST_F(AnalyticsControllerWorld, AFriendsClimbIsReportedOnceOverThePlay)
{
    using C = Online::AnalyticsController;
    auto hub = std::make_shared<GameSignalHub>();
    Game::ServiceRegistry::set_Events(hub);
    // Enabled again so that it joins the hub set just above.
    controller->OnDisable();
    controller->OnEnable();
    hub->RaiseUnlocksAvailable(static_cast<UnlockListKind>(1));
    EXPECT_EQ(Count(C::kFriendClimbed), 0) << "another list";
    hub->RaiseUnlocksAvailable(static_cast<UnlockListKind>(0));
    // The summary clears the counted fields between the two climbs. The second climb makes no
    // event, so the flag must be one of the fields that a summary keeps.
    controller->TrackRunSummary(model->player.get());
    hub->RaiseUnlocksAvailable(static_cast<UnlockListKind>(0));
    ASSERT_EQ(Count(C::kFriendClimbed), 1);
    EXPECT_TRUE(controller->get_Stats().onceFlag);
    // Names and events run in step, so the place of the name is the place of its event. The count
    // of 1 above makes sure that find does not return the end.
    const auto climbed = std::find(names.begin(), names.end(), C::kFriendClimbed) - names.begin();
    EXPECT_TRUE(events[static_cast<size_t>(climbed)].get_Data()->Params.ContainsKey(C::kFloorKey)) << "the common parameters";
    Game::ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
}

TEST_F(AnalyticsControllerWorld, ALevelUpIsAMilestoneAndTheSocialLogInAndAnOperationsStartAreEvents)
{
    using C = Online::AnalyticsController;
    auto analytics = std::make_shared<App::AnalyticsDispatcher>();
    auto recorder = std::make_shared<MilestoneRecorder>();
    analytics->AddTracker(recorder);
    App::Registry::Analytics() = analytics;
    model->player->level = 7;
    controller->OnPlayerLevelledUp(model->player.get(), false);
    // The milestone's value is the player's new level, 7, as text.
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{std::string(App::MilestoneName(App::MilestoneKind::FirstSession)) + " 7"}));
    EXPECT_TRUE(events.empty()) << "a level-up makes no event of its own";
    // The social network's answer reaches the controller through the manager's event.
    SocialManager::ReportLoginResult(false);
    ASSERT_EQ(Count(C::kSocial), 1);
    EXPECT_EQ(events.back().get_Data()->Params.Get(C::kDetailKey).AsString(), "refused");
    const OrvanEngine::Ref<OrvanEngine::String> context = OrvanEngine::String::New("shop.video");
    controller->OnOperationStarted(context.Get(), nullptr);
    // An operation without a context is still reported, with an empty category.
    controller->OnOperationStarted(nullptr, nullptr);
    ASSERT_EQ(Count(C::kOperationStarted), 2);
    EXPECT_EQ(events[events.size() - 2].get_Data()->Params.Get(C::kCategoryKey).AsString(), "shop.video");
    EXPECT_EQ(events.back().get_Data()->Params.Get(C::kCategoryKey).AsString(), "");
    // Only a floor's clear counts an added item.
    const OrvanEngine::Ref<OrvanEngine::String> clear = OrvanEngine::String::New(C::kSourceC);
    const OrvanEngine::Ref<OrvanEngine::String> shop = OrvanEngine::String::New("shop");
    Character hero;
    hero.Owner = model->player.get();
    // One of the three sources counts: another text and a missing source leave the count at 1. The
    // missing item does not matter here.
    controller->OnItemAdded(&hero, nullptr, clear.Get());
    controller->OnItemAdded(&hero, nullptr, shop.Get());
    controller->OnItemAdded(&hero, nullptr, nullptr);
    EXPECT_EQ(controller->get_Stats().sourceCCount, 1u);
    controller->OnDisable();
    SocialManager::ReportLoginResult(true);
    EXPECT_EQ(Count(C::kSocial), 1) << "left at the disable";
    App::Registry::Analytics() = nullptr;
}
TEST_F(AnalyticsControllerWorld, TheUserPropertiesAreOneEventWithoutTheCommonParametersAndNoneWithoutAny)
{
    using C = Online::AnalyticsController;
    // Called before a dispatcher is registered, so there is no property to send and no event is
    // made.
    controller->TrackProperties();
    EXPECT_EQ(Count(C::kProperties), 0) << "no dispatcher and no environment: nothing to report";
    auto analytics = std::make_shared<App::AnalyticsDispatcher>();
    // The one tracker supplies the "trackers" text through its Describe, "recorder".
    analytics->AddTracker(std::make_shared<MilestoneRecorder>());
    App::Registry::Analytics() = analytics;
    controller->TrackProperties();
    // The second call must send the same single tracker again; a property list that grew from call
    // to call would show in the last event.
    controller->TrackProperties();
    ASSERT_EQ(Count(C::kProperties), 2) << "refilled, not added to, each time";
    const auto& params = events.back().get_Data()->Params;
    EXPECT_EQ(params.Get("trackers").AsString(), "recorder");
    EXPECT_EQ(params.Get("kit_debug").AsString(), "false");
    EXPECT_FALSE(params.ContainsKey(C::kFloorKey)) << "no common parameters";
    EXPECT_FALSE(params.ContainsKey("environment"));
    App::Registry::Analytics() = nullptr;
}
} // namespace
} // namespace Game::test
