// The game service for script code, over the in-memory service: what reaches the
// script class's answer methods, at once or one queued answer per frame.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Platform/Foundation/Device.h"
#include "Platform/GameService/FakeGameService.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectsClasses.h"
#include "Runtime/Player/GameCenter.h"
#include "Runtime/Player/ScriptBindings/PlayerBindings.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/DebugBindings.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/GameCenterPlatform.h"
#include "ScriptApi/ScriptApiClasses.h"

using namespace OrvanEngine;
using namespace OrvanEngine::SocialPlatforms::GameCenter;
using GC = GameCenterPlatform;
using SocialPlatforms::AchievementArray;
using SocialPlatforms::ScoreArray;

namespace
{
// Keeps the order of the given identifiers. An empty list gives an array of length 0, not a null
// reference, which is what the tests of requests naming no one rely on.
Ref<Array<Ref<String>>> IDs(std::initializer_list<const char*> ids)
{
    Ref<Array<Ref<String>>> a = New<Array<Ref<String>>>(static_cast<int32_t>(ids.size()));
    int32_t i = 0;
    for (const char* id : ids)
        (*a)[i++] = String::New(id);
    return a;
}

// Gives null for a null wrapper, for a wrapper without a native object and for a native object of
// another class, so one null check in a test covers all three.
Texture2D* NativeTexture(const Ref<ScriptObject>& wrapper)
{
    ::Object* o = wrapper ? wrapper->GetCachedNative() : nullptr;
    return o && o->IsDerivedFrom(ClassID(Texture2D)) ? static_cast<Texture2D*>(o) : nullptr;
}

// Each test runs against its own in-memory service, signed in by default. Answers come back
// through the callbacks stored in GC::Results(), either during the request or when Frame delivers
// a queued entry. Both the queue and the results are global, so they are reset before and after
// each test.
class GameCenter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The initializer of a static local runs once per process, so the bindings are registered
        // a single time however many tests use the fixture. The lookups skip class sets that are
        // already registered in the same process.
        static const bool s_Ready = [] {
            if (!FindClassInfo(ClassID(GameObject)))
                InitializeObjectsModuleClasses();
            if (!FindClassInfo(ClassID(Texture2D)))
                InitializeGraphicsModuleClasses();
            if (!FindClassInImage(FindScriptImage(kEngineImageName), "OrvanEngine", "GameObject"))
                RegisterOrvanEngineScriptClasses();
            InstallBindingObjectHooks();
            RegisterPlayerInternalCalls();
            RegisterDebugBindings();   // the script side logs its refusals
            return true;
        }();
        (void)s_Ready;
        // Callbacks left in the results capture locals of the test that set them by reference, so
        // the whole record is replaced before anything new can be delivered.
        ResetGameCenter();
        GC::Results() = GC::Received();
        pal::SetGameServiceForTesting(&service);
        service.authenticated = true;
    }
    void TearDown() override
    {
        ResetGameCenter();
        GC::Results() = GC::Received();
        // The service is a member of the fixture and dies with it, so the global pointer to it
        // must be cleared here.
        pal::SetGameServiceForTesting(nullptr);
    }

    // One player-loop delivery.
    static void Frame() { DeliverGameCenterCallback(); }

    pal::FakeGameService service;
};

using GameCenterUnavailable = GameCenter;
// The records alone, on the same classes and bindings (run by itself, a case has no other set-up).
using GameCenterRecords = GameCenter;
} // namespace

TEST_F(GameCenterUnavailable, AnswersAsADeviceWithoutTheService)
{
    // Takes away the service that SetUp installed, then resets so that nothing derived from it
    // remains.
    pal::SetGameServiceForTesting(nullptr);
    ResetGameCenter();
    std::vector<std::string> answers;
    GC::Results().authenticate = [&](bool ok) { answers.push_back(ok ? "auth 1" : "auth 0"); };
    GC::Results().loadFriends = [&](bool ok) { answers.push_back(ok ? "friends 1" : "friends 0"); };
    // A null array would be recorded as "users -1", so the "users 0" expected at the end proves an
    // empty array was passed.
    GC::Results().loadUsers = [&](UserProfiles u) { answers.push_back("users " + std::to_string(u ? u->Length() : -1)); };

    GC::Internal_Authenticate();
    GC::Internal_LoadFriends();
    // No frame has run yet, so both refusals were delivered inside the requests themselves.
    EXPECT_EQ(answers, std::vector<std::string>({"auth 0", "friends 0"}));
    EXPECT_FALSE(GC::Internal_Authenticated());
    EXPECT_EQ(ToUTF8(GC::Internal_UserName()), "");
    EXPECT_EQ(ToUTF8(GC::Internal_UserID()), "");
    EXPECT_FALSE(GC::Internal_Underage());
    // Without a service there is still a picture: a 76 by 76 placeholder texture, which later
    // tests also recognise by its width.
    Texture2D* placeholder = NativeTexture(GC::Internal_UserImage());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->GetDataWidth(), 76);
    EXPECT_EQ(placeholder->GetDataHeight(), 76);
    EXPECT_EQ(placeholder->GetTextureFormat(), kTexFormatARGB32);

    // Requests to the missing service deliver nothing at all...
    GC::Internal_LoadAchievements();
    GC::Internal_ReportProgress(String::New("a"), 10);
    GC::Internal_ReportScore(5, String::New("board"));
    GC::Internal_LoadScores(String::New("board"));
    GC::Internal_ShowAchievementsUI();
    GC::Internal_LoadUsers(IDs({"x"}));
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 0u);
    // ...except a users request naming no one, which still ends with its trigger:
    // the callback gets the empty list the answers start from.
    GC::Internal_LoadUsers(IDs({}));
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 1u);
    Frame();
    EXPECT_EQ(answers.back(), "users 0");
}

// Covers three ways to sign in: already signed in, a deferred handler followed by the photo, and
// the completion call used when the service has no handler. The first answers inside the request,
// the other two through the queue.
TEST_F(GameCenter, SignInAnswersAtOnceWhenSignedInElseQueuedAfterThePhoto)
{
    std::vector<bool> answers;
    GC::Results().authenticate = [&](bool ok) { answers.push_back(ok); };
    GC::Internal_Authenticate();
    EXPECT_EQ(answers, std::vector<bool>({true}));   // no frame's delay
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 0u);

    ResetGameCenter();
    service.authenticated = false;
    service.deferCompletions = true;
    // The size 4 by 3 differs from the 76 by 76 placeholder, so the checks below can tell the
    // loaded photo from it.
    service.photos[service.localPlayer.playerID] = pal::FakeGameService::MakeImage(4, 3);
    GC::Results().authenticate = [&](bool ok) { answers.push_back(ok); };
    GC::Internal_Authenticate();
    ASSERT_EQ(service.PendingCount(), 1u);   // the handler's call
    service.RunPending();
    ASSERT_EQ(service.PendingCount(), 1u);   // the photo
    // The handler has answered but the photo is still open, so the sign-in answer is not even
    // queued yet.
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 0u);
    service.RunPending();
    // The photo's completion only queues the answer; the single entry is still the one from the
    // first phase until a frame delivers the second.
    EXPECT_EQ(answers.size(), 1u);
    Frame();
    EXPECT_EQ(answers, std::vector<bool>({true, true}));
    EXPECT_EQ(ToUTF8(GC::Internal_UserName()), "Local Player");
    Texture2D* image = GameCenterStoredUserImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetDataWidth(), 4);
    EXPECT_EQ(image->GetDataHeight(), 3);
    // The script side gets a wrapper around the very texture that is stored, not a copy of it.
    EXPECT_EQ(NativeTexture(GC::Internal_UserImage()), image);

    // The older call without a handler, refused: 0, queued.
    ResetGameCenter();
    service.authenticated = false;
    // Completions now run inside the service call, so no RunPending is needed, yet the answer
    // still waits for a frame.
    service.deferCompletions = false;
    service.authenticateHandler = false;
    service.signInSucceeds = false;
    GC::Results().authenticate = [&](bool ok) { answers.push_back(ok); };
    GC::Internal_Authenticate();
    EXPECT_EQ(service.calls.back(), "AuthenticateWithCompletion");
    Frame();
    EXPECT_EQ(answers.back(), false);
}

// Traces the queue as it changes: it holds score and reset, the first frame takes score, whose
// callback appends progress behind reset, and two more frames empty it.
TEST_F(GameCenter, QueuedAnswersArriveOnePerFrameInOrderAndMayQueueMore)
{
    std::vector<std::string> order;
    GC::Results().score = [&](bool ok) {
        order.push_back(ok ? "score 1" : "score 0");
        // Without this guard any later score answer would queue another entry as well; it limits
        // the nested queueing to the first delivery.
        if (order.size() == 1)
            QueueGameCenterCallback("ProgressCallbackWrapper", 1);   // queued from inside a delivery
    };
    GC::Results().reset = [&](bool ok) { order.push_back(ok ? "reset 1" : "reset 0"); };
    GC::Results().progress = [&](bool ok) { order.push_back(ok ? "progress 1" : "progress 0"); };
    GC::Internal_ReportScore(1, String::New("b"));
    GC::Internal_ResetAllAchievements();
    // The service has already answered both requests, but their callbacks wait for frames.
    EXPECT_TRUE(order.empty());
    Frame();
    EXPECT_EQ(order, std::vector<std::string>({"score 1"}));
    Frame();
    EXPECT_EQ(order, std::vector<std::string>({"score 1", "reset 1"}));
    Frame();
    Frame();   // nothing left: nothing happens
    EXPECT_EQ(order, std::vector<std::string>({"score 1", "reset 1", "progress 1"}));
    EXPECT_EQ(service.resets, 1);
}

// A signed-in player without friends gets the empty list during the request and the trigger from
// the queue, while a player who is not signed in is refused directly.
TEST_F(GameCenter, FriendsWithoutFriendsClearThenTriggerOnALaterFrame)
{
    int triggered = 0;
    // Adding the bool counts true answers only, so a false one would leave the count at 0; the
    // refusal counter further down does the reverse.
    GC::Results().loadFriends = [&](bool ok) { triggered += ok; };
    GC::Internal_LoadFriends();
    ASSERT_TRUE(GC::Results().friends);
    EXPECT_EQ(GC::Results().friends->Length(), 0);
    EXPECT_EQ(triggered, 0);
    Frame();
    EXPECT_EQ(triggered, 1);

    service.authenticated = false;
    int refused = 0;
    GC::Results().loadFriends = [&](bool ok) { refused += !ok; };
    GC::Internal_LoadFriends();
    EXPECT_EQ(refused, 1);   // at once
}

// Follows one load through its stages: the players, the friends used to mark them, then one photo
// each. The trigger is queued when the last photo has been answered, whether that photo loaded or
// failed.
TEST_F(GameCenter, UsersArriveInOrderWithPhotosInCompletionOrderThenOneTrigger)
{
    // The third argument marks a friend and the fourth gives a photo. Only G:2 is a friend, which
    // is the i == 1 checked below.
    service.AddPlayer("G:1", "one", false, true);
    service.AddPlayer("G:2", "two", true, false);   // no photo: the placeholder
    service.AddPlayer("G:3", "three", false, true);
    service.deferCompletions = true;
    int triggers = 0;
    GC::Results().loadUsers = [&](UserProfiles) { ++triggers; };
    GC::Internal_LoadUsers(IDs({"G:1", "G:2", "G:3"}));
    service.RunPending();   // the players
    service.RunPending();   // the friends, for the is-friend test
    // The list is already in the results at this point, before any photo; later photos are written
    // into these same profile objects.
    UserProfiles users = GC::Results().users;
    ASSERT_TRUE(users);
    ASSERT_EQ(users->Length(), 3);
    const char* names[] = {"one", "two", "three"};
    for (int32_t i = 0; i < 3; ++i)
    {
        ASSERT_TRUE((*users)[i]);
        EXPECT_EQ(ToUTF8((*users)[i]->get_userName()), names[i]);
        EXPECT_EQ((*users)[i]->get_isFriend(), i == 1);
        ASSERT_NE(NativeTexture((*users)[i]->get_image()), nullptr);
        // All three start with the 76-wide placeholder, so a profile has a picture even while its
        // photo is loading.
        EXPECT_EQ(NativeTexture((*users)[i]->get_image())->GetDataWidth(), 76);
    }
    ASSERT_EQ(service.PendingCount(), 3u);   // three photos, answered last first
    // The index picks a pending completion. Taking 2, then 1, then 0 answers the photos backwards
    // without shifting those still waiting, and each must reach its own user: user 2 changes to
    // width 2 while user 0 keeps 76.
    service.RunPending(2);
    EXPECT_EQ(NativeTexture((*users)[2]->get_image())->GetDataWidth(), 2);
    EXPECT_EQ(NativeTexture((*users)[0]->get_image())->GetDataWidth(), 76);
    service.RunPending(1);
    // Two of three photos are answered, one of them a failure, and the trigger is still held back.
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 0u);
    service.RunPending(0);
    EXPECT_EQ(NativeTexture((*users)[0]->get_image())->GetDataWidth(), 2);
    EXPECT_EQ(NativeTexture((*users)[1]->get_image())->GetDataWidth(), 76);   // the failed photo
    // The last photo queued the trigger but did not call it; that takes a frame.
    EXPECT_EQ(triggers, 0);
    Frame();
    EXPECT_EQ(triggers, 1);
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 0u);

    // An empty list: the trigger alone.
    GC::Internal_LoadUsers(IDs({}));
    // Completions are still deferred here and none is run, so the trigger did not depend on any
    // answer from the service.
    Frame();
    EXPECT_EQ(triggers, 2);
}

// Each result counts its own photos: two loads in flight both end with their trigger.
TEST_F(GameCenter, OverlappingUserLoadsEachGetTheirTrigger)
{
    // Both loads include G:1, so its photo is requested twice and the answers must be credited to
    // the load that asked.
    service.AddPlayer("G:1", "one", false, true);
    service.AddPlayer("G:2", "two", false, true);
    service.friendPlayers = false;   // the older is-friend answer: no second load
    service.deferCompletions = true;
    int triggers = 0;
    GC::Results().loadUsers = [&](UserProfiles) { ++triggers; };
    GC::Internal_LoadUsers(IDs({"G:1", "G:2"}));
    GC::Internal_LoadUsers(IDs({"G:1"}));
    // These two calls answer the two player lists in the order they were requested; each answer
    // adds the photo requests of its own load.
    service.RunPending();
    service.RunPending();
    ASSERT_EQ(service.PendingCount(), 3u);   // 2 + 1 photos
    service.RunPending(2);                   // the second load's only photo
    // Index 0 is used twice because the remaining photo moves down once the first is taken.
    service.RunPending(0);
    service.RunPending(0);
    // The two triggers are separate queue entries, and a frame delivers one entry, so two frames
    // are needed.
    Frame();
    Frame();
    EXPECT_EQ(triggers, 2);
}

// The loaded achievements become the values later reports are compared with. A report goes to the
// service only if its percentage is above the known one; otherwise the caller gets a false answer
// and the service hears nothing.
TEST_F(GameCenter, AchievementsFillTheCacheAndProgressIsSentOnlyWhenItRises)
{
    auto a = std::make_shared<pal::GsAchievement>();
    a->identifier = "first";
    a->percentComplete = 60;
    // The fraction is there to show truncation: 1000000000.9 arrives as 1000000000, not rounded
    // up.
    a->lastReportedDate = 1000000000.9;
    auto done = std::make_shared<pal::GsAchievement>();
    done->identifier = "done";
    done->percentComplete = 100;
    done->completed = true;
    service.achievements = {a, done};
    AchievementArray loaded;
    GC::Results().loadAchievements = [&](AchievementArray r) { loaded = r; };
    {
        LogCapture log;
        GC::Internal_LoadAchievements();
    }
    // No frame ran in between, so the achievements were delivered during the request and not
    // through the queue.
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->Length(), 2);
    EXPECT_EQ(ToUTF8((*loaded)[0]->get_id()), "first");
    EXPECT_EQ((*loaded)[0]->get_percentCompleted(), 60.0);
    EXPECT_EQ((*loaded)[0]->get_lastReportedDate().ticks, SocialPlatforms::DateFromSecondsSince1970(1000000000).ticks);
    EXPECT_TRUE((*loaded)[1]->get_completed());

    std::vector<bool> progress;
    GC::Results().progress = [&](bool ok) { progress.push_back(ok); };
    // Sets a flag that must then appear on each report actually sent, which the loop checks
    // through showsCompletionBanner.
    GC::Internal_ShowDefaultAchievementBanner(true);
    // Starting from 60 for "first", the values 50 and 60 are not rises and 70 is. "new" is
    // unknown, so 5 is sent, and the same 5 again is not, which shows that a sent report updates
    // the cached value.
    const struct
    {
        const char* id;
        double percent;
        bool sent;
    } cases[] = {{"first", 50, false}, {"first", 60, false}, {"first", 70, true}, {"done", 100, false}, {"new", 5, true}, {"new", 5, false}};
    for (const auto& c : cases)
    {
        const size_t before = service.reportedAchievements.size();
        GC::Internal_ReportProgress(String::New(c.id), c.percent);
        // A frame is run for unsent reports too, because their false answer is also queued.
        Frame();
        EXPECT_EQ(service.reportedAchievements.size(), before + (c.sent ? 1 : 0)) << c.id << " " << c.percent;
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), c.sent) << c.id << " " << c.percent;
        if (c.sent)
        {
            EXPECT_EQ(service.reportedAchievements.back().percentComplete, c.percent);
            EXPECT_TRUE(service.reportedAchievements.back().showsCompletionBanner);
        }
    }
}

// A report made before any achievements were loaded starts that load itself. If the load fails,
// the service throws or the service returns an error, the callback still gets exactly one false.
TEST_F(GameCenter, ProgressWithoutACacheLoadsFirstAndEveryFailureAnswersZero)
{
    std::vector<bool> progress;
    GC::Results().progress = [&](bool ok) { progress.push_back(ok); };
    // The cache cannot be loaded: nothing sent, but an answer owed.
    service.failures["LoadAchievements"] = "offline";
    {
        LogCapture log;
        GC::Internal_ReportProgress(String::New("a"), 10);
    }
    Frame();
    // The load failed before a report could be made, so the false answer comes from the load.
    EXPECT_TRUE(service.reportedAchievements.empty());
    EXPECT_EQ(progress, std::vector<bool>({false}));

    // Loaded first, then sent.
    service.failures.clear();
    GC::Internal_ReportProgress(String::New("a"), 10);
    Frame();
    // The failed load did not block later attempts: this report loads again, finds no achievement
    // "a" and so sends 10.
    ASSERT_EQ(service.reportedAchievements.size(), 1u);
    EXPECT_EQ(progress.back(), true);

    // A report the service throws on is a failure.
    service.throwOnReport = true;
    // 20 is above the 10 already reported, so it is passed on to the service and not turned away
    // as no progress.
    GC::Internal_ReportProgress(String::New("a"), 20);
    Frame();
    EXPECT_EQ(progress.back(), false);
    // A report the service answers with an error.
    service.failures["ReportAchievement"] = "denied";
    // 30 is above both 10 and 20, so it counts as a rise whether or not the failed 20 was kept.
    GC::Internal_ReportProgress(String::New("a"), 30);
    Frame();
    EXPECT_EQ(progress, std::vector<bool>({false, true, false, false}));
}

// Values travel between the script side and the engine as two 32-bit halves, so the test uses one
// that does not fit in the lower half. The load afterwards returns only the top entry of the
// board.
TEST_F(GameCenter, ScoresSplitIntoHalvesAndTheTopScoreQueryAsksForOne)
{
    std::vector<bool> reported;
    GC::Results().score = [&](bool ok) { reported.push_back(ok); };
    // 1 << 40 is 256 times 2^32: its low half is 0 and its high half 256, so losing the high half
    // would report 0.
    GC::Internal_ReportScore(int64_t(1) << 40, String::New("board"));
    ASSERT_EQ(service.reportedScores.size(), 1u);
    EXPECT_EQ(service.reportedScores[0].value, int64_t(1) << 40);
    EXPECT_EQ(service.calls.back(), "ReportScores");
    // Without the batch call the report takes the single-score route, which is the one given a
    // failure here.
    service.batchScoreReport = false;
    service.failures["ReportScore"] = "full";
    GC::Internal_ReportScore(3, String::New("board"));
    // Two reports queued two answers, so two frames are needed to see both.
    Frame();
    Frame();
    EXPECT_EQ(reported, std::vector<bool>({true, false}));

    pal::GsScore top;
    top.leaderboardID = "board";
    top.value = int64_t(1) << 40;
    top.playerID = "G:9";
    top.formattedValue = "1T";
    top.rank = 1;
    top.date = 1500000000;
    pal::GsScore second = top;
    second.rank = 2;
    second.value = 7;
    // The board holds two scores, so the single score expected below comes from the query and not
    // from a short board.
    service.boards["board"] = {"The Board", {top, second}};
    ScoreArray scores;
    GC::Results().loadScores = [&](ScoreArray s) { scores = s; };
    {
        LogCapture log;
        GC::Internal_LoadScores(String::New("board"));
    }
    ASSERT_TRUE(scores);
    ASSERT_EQ(scores->Length(), 1);
    EXPECT_EQ((*scores)[0]->get_value(), int64_t(1) << 40);
    EXPECT_EQ((*scores)[0]->get_date().ticks, SocialPlatforms::DateFromSecondsSince1970(1500000000).ticks);
    EXPECT_EQ(ToUTF8((*scores)[0]->get_userID()), "G:9");
    EXPECT_EQ(ToUTF8((*scores)[0]->get_leaderboardID()), "board");
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 0u);   // direct, not queued

    // A date past 2038 is the latest the 32-bit record holds; the log line describes it whole.
    service.boards["board"].scores[0].date = 4102444800.0;   // 2100-01-01
    {
        LogCapture log;
        ::testing::internal::CaptureStderr();
        GC::Internal_LoadScores(String::New("board"));
        // The record's date stops at INT32_MAX, in January 2038, while the text is built from the
        // service's own date and still says 2100.
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find("Nr 0: G:9 - 1T - 2100-01-01 00:00:00 +0000\n"), std::string::npos) << printed;
    }
    ASSERT_TRUE(scores);
    ASSERT_EQ(scores->Length(), 1);
    EXPECT_EQ((*scores)[0]->get_date().ticks, SocialPlatforms::DateFromSecondsSince1970(INT32_MAX).ticks);

    service.failures["LoadScores"] = "offline";
    {
        LogCapture log;
        GC::Internal_LoadScores(String::New("board"));
    }
    ASSERT_TRUE(scores);
    // The variable still held the one-score array from the load before, so length 0 shows that the
    // failure delivered a new, empty array.
    EXPECT_EQ(scores->Length(), 0);
}

// A board load writes scores, the local score, the range and the title into the script record,
// then queues one answer. Loading() is true from the request until the service has answered or the
// board is disposed.
TEST_F(GameCenter, ALeaderboardReceivesItsScoresLocalScoreRangeAndTitle)
{
    pal::GsScore mine;
    mine.leaderboardID = "b";
    mine.playerID = service.localPlayer.playerID;
    mine.value = 42;
    mine.rank = 3;
    pal::GsScore other = mine;
    other.playerID = "G:x";
    // Three entries, of which the last belongs to the local player; this also gives the maximum
    // range of 3 checked below.
    service.boards["b"] = {"Bee", {other, other, mine}};
    service.deferCompletions = true;
    Ref<SocialPlatforms::Leaderboard> record = New<SocialPlatforms::Leaderboard>();
    Ref<GcLeaderboard> board = New<GcLeaderboard>(record);
    std::vector<bool> done;
    GC::Results().leaderboard = [&](bool ok) { done.push_back(ok); };
    {
        LogCapture log;
        // The range starts at rank 2 and reaches past the end of the three-entry board, so two
        // scores come back.
        board->Internal_LoadScores(String::New("b"), 2, 5, 0, 1);
        EXPECT_TRUE(board->Loading());
        service.RunAllPending();
    }
    EXPECT_FALSE(board->Loading());
    ASSERT_TRUE(record->get_scores());
    EXPECT_EQ(record->get_scores()->Length(), 2);   // ranks 2 and 3
    ASSERT_TRUE(record->get_localUserScore());
    EXPECT_EQ(record->get_localUserScore()->get_value(), 42);
    EXPECT_EQ(record->get_maxRange(), 3u);
    EXPECT_EQ(ToUTF8(record->get_title()), "Bee");
    // The record is complete before the callback hears of it, so script code reading the board in
    // its callback sees the new data.
    EXPECT_TRUE(done.empty());
    Frame();
    EXPECT_EQ(done, std::vector<bool>({true}));

    // Users: the query for the loaded players, range 1..10, player scope 0.
    service.AddPlayer("G:x", "x", false, false);
    // G:unknown is not known to the service and adds nothing. G:x has two entries on the board,
    // and the local player's is left out, hence 2 scores.
    board->Internal_LoadScoresWithUsers(String::New("b"), 2, IDs({"G:x", "G:unknown"}));
    {
        LogCapture log;
        service.RunAllPending();
    }
    ASSERT_TRUE(record->get_scores());
    EXPECT_EQ(record->get_scores()->Length(), 2);

    // A failed load sets nothing and answers 0.
    service.failures["LoadScores"] = "offline";
    // Clearing the scores first makes the check meaningful: they would be set again if the failed
    // load wrote anything, even an empty array.
    record->SetScores(nullptr);
    board->Internal_LoadScores(String::New("b"), 1, 5, 0, 1);
    {
        LogCapture log;
        service.RunAllPending();
    }
    EXPECT_FALSE(record->get_scores());
    // The load for users left its answer in the queue, so the first of these frames delivers its
    // true and the second the false of the failed load.
    Frame();
    Frame();
    EXPECT_EQ(done, std::vector<bool>({true, true, false}));

    // Disposed (and the object gone) before the scores arrive: nothing is written anywhere.
    service.failures.clear();
    board->Internal_LoadScores(String::New("b"), 1, 5, 0, 1);
    // Disposed while the request is pending: the board stops counting as loading at once, and the
    // late answer must not reach the record through it.
    board->Dispose();
    EXPECT_FALSE(board->Loading());
    board = nullptr;
    {
        LogCapture log;
        service.RunAllPending();
    }
    // The late completion still queues its answer, although the board it was for is gone.
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 1u);
}

// The descriptions arrive first without pictures, then each image is answered, and the trigger
// follows when all have been. An achievement without an image still counts toward that total, or
// the trigger would never come.
TEST_F(GameCenter, DescriptionsThenTheirImagesThenOneTrigger)
{
    auto d1 = std::make_shared<pal::GsAchievementDescription>();
    d1->identifier = "d1";
    d1->title = "First";
    d1->hidden = true;
    d1->maximumPoints = 10;
    auto d2 = std::make_shared<pal::GsAchievementDescription>();
    d2->identifier = "d2";
    service.descriptions = {d1, d2};
    service.achievementImages["d2"] = pal::FakeGameService::MakeImage(3, 3);   // d1 has none: not sent, but counted
    service.deferCompletions = true;
    int triggers = 0;
    GC::Results().loadDescriptions = [&](AchievementDescriptions) { ++triggers; };
    GC::Internal_LoadAchievementDescriptions();
    // Completes the description list alone; the image requests it starts remain pending.
    service.RunPending();
    AchievementDescriptions list = GC::Results().descriptions;
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Length(), 2);
    EXPECT_EQ(ToUTF8((*list)[0]->get_title()), "First");
    EXPECT_TRUE((*list)[0]->get_hidden());
    EXPECT_EQ((*list)[0]->get_points(), 10);
    EXPECT_FALSE((*list)[0]->m_Image);
    service.RunAllPending();
    // A missing image leaves the field null: unlike a user's photo, it gets no placeholder here.
    EXPECT_FALSE((*list)[0]->m_Image);
    ASSERT_NE(NativeTexture((*list)[1]->m_Image), nullptr);
    EXPECT_EQ(NativeTexture((*list)[1]->m_Image)->GetDataWidth(), 3);
    Frame();
    EXPECT_EQ(triggers, 1);

    // A failed load: the clear and the trigger, both queued.
    service.failures["LoadAchievementDescriptions"] = "offline";
    {
        LogCapture log;
        GC::Internal_LoadAchievementDescriptions();
        service.RunAllPending();
    }
    // Clearing the list is a queue entry of its own ahead of the trigger, so the first frame
    // empties the list and the second calls the callback.
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 2u);
    Frame();
    EXPECT_EQ(GC::Results().descriptions->Length(), 0);
    Frame();
    EXPECT_EQ(triggers, 2);
}

// Asking again for a screen that is open does nothing, but a different kind of screen opens beside
// it. The service's list keeps closed screens too, so the counts are 1 and then 3.
TEST_F(GameCenter, AScreenIsShownOnceAndReleasedWhenThePlayerClosesIt)
{
    GC::Internal_ShowAchievementsUI();
    GC::Internal_ShowAchievementsUI();
    ASSERT_EQ(service.screens.size(), 1u);
    EXPECT_EQ(service.screens[0]->viewState, 1);
    service.CloseScreen(service.screens[0]);
    GC::Internal_ShowSpecificLeaderboardUI(String::New("b"), 1);
    GC::Internal_ShowAchievementsUI();
    ASSERT_EQ(service.screens.size(), 3u);
    // The view state tells the kinds apart: 0 for the leaderboard, 1 for the achievements.
    EXPECT_EQ(service.screens[1]->viewState, 0);
    EXPECT_EQ(service.screens[2]->viewState, 1);
}

// The queue's lock is not held while a delivered callback runs: completions on
// other threads and the callback itself queue freely, and each frame still
// delivers one entry in queue order.
using GameCenterQueueThreads = GameCenter;

// Delivers a callback that itself waits for another thread to queue an entry. The test can finish
// only if that thread can take the queue's lock during the delivery.
TEST_F(GameCenterQueueThreads, ACallbackThatWaitsForAnotherThreadsQueueingGoesOn)
{
    std::vector<std::string> order;
    GC::Results().score = [&](bool ok) {
        order.push_back(ok ? "score 1" : "score 0");
        // A completion on another thread while this callback runs: with the lock
        // held across the call, the join would never return.
        std::thread completion([] { QueueGameCenterCallback("ProgressCallbackWrapper", 0); });
        // Joining before the callback queues its own entry fixes the order: progress 0 is in the
        // queue ahead of reset 1.
        completion.join();
        QueueGameCenterCallback("TriggerResetAchievementCallback", 1);   // and one from the callback
    };
    GC::Results().progress = [&](bool ok) { order.push_back(ok ? "progress 1" : "progress 0"); };
    GC::Results().reset = [&](bool ok) { order.push_back(ok ? "reset 1" : "reset 0"); };
    QueueGameCenterCallback("ScoreCallbackWrapper", 1);
    Frame();
    EXPECT_EQ(order, std::vector<std::string>({"score 1"}));
    // Both entries were added during the delivery, and neither was delivered by the same frame.
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 2u);
    Frame();
    Frame();
    EXPECT_EQ(order, std::vector<std::string>({"score 1", "progress 0", "reset 1"}));
}

// Four threads queue 60 answers each while the main thread delivers them. Order between threads is
// left open; the test checks that nothing is lost and that each thread's own order is kept.
TEST_F(GameCenterQueueThreads, CompletionsFromSeveralThreadsArriveOnePerFrameInEachThreadsOrder)
{
    // Each producer has its own answer kind and alternates 1, 0, 1, ...: a lost,
    // repeated or reordered entry of one producer breaks its alternation.
    constexpr int kPerThread = 60;
    // The position in this array must match the index each callback below writes to, because the
    // checks pair methods[t] with seen[t].
    const char* methods[] = {"ScoreCallbackWrapper", "ProgressCallbackWrapper", "TriggerResetAchievementCallback", "LeaderboardCallbackWrapper"};
    std::vector<bool> seen[4];
    GC::Results().score = [&](bool ok) { seen[0].push_back(ok); };
    GC::Results().progress = [&](bool ok) { seen[1].push_back(ok); };
    GC::Results().reset = [&](bool ok) { seen[2].push_back(ok); };
    GC::Results().leaderboard = [&](bool ok) { seen[3].push_back(ok); };
    std::vector<std::thread> producers;
    // Each thread takes its own copy of t, since the loop changes the variable while earlier
    // threads may still be reading it.
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                QueueGameCenterCallback(methods[t], i % 2 == 0 ? 1 : 0);
        });
    size_t delivered = 0;
    // Runs until all 240 answers have arrived. The callbacks run inside Frame on this thread, so
    // the vectors need no lock of their own.
    while (delivered < 4 * kPerThread)
    {
        Frame();
        size_t now = 0;
        for (const std::vector<bool>& s : seen)
            now += s.size();
        // A frame may find the queue empty because the producers are slower, so a count that has
        // not grown is allowed; a count that grows by two is not.
        ASSERT_LE(now, delivered + 1) << "more than one entry in a frame";
        const bool progressed = now > delivered;
        delivered = now;
        if (!progressed)
            std::this_thread::yield();
    }
    // All 240 entries have been delivered by now, so the producers have finished queueing and the
    // joins return promptly.
    for (std::thread& p : producers)
        p.join();
    for (int t = 0; t < 4; ++t)
    {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread)) << methods[t];
        // Even entries must be true and odd ones false: dropping one entry would flip all that
        // follow it in that thread's list.
        for (int i = 0; i < kPerThread; ++i)
            EXPECT_EQ(seen[t][i], i % 2 == 0) << methods[t] << " entry " << i;
    }
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 0u);
}

// One thread keeps asking for the system version while another keeps replacing the profile it is
// read from. The answers during the race are ignored; what counts is that each read sees a whole
// text.
TEST_F(GameCenterQueueThreads, ACompletionAsksTheSystemVersionWhileTheProfileIsReplaced)
{
    // Versions too long to sit inside the text object, so a read of a text being
    // replaced touches freed memory.
    const pal::DeviceProfile was = pal::CurrentDevice();
    pal::DeviceProfile older = was;
    pal::DeviceProfile newer = was;
    older.systemVersion = "7.1.0-with-a-long-build-suffix";
    newer.systemVersion = "9.3.0-with-a-long-build-suffix";
    // A long version is in place before the thread starts, so its first read already involves one.
    pal::SetCurrentDevice(older);
    std::atomic<bool> stop{false};
    std::atomic<int> answers{0};
    std::thread completion([&] {
        while (!stop.load())
        {
            (void)pal::SystemVersionAtLeast(8, 0);
            answers.fetch_add(1);
        }
    });
    // The loop needs both 2000 replacements and 100 answers, so a thread that starts late still
    // overlaps with the replacing instead of missing it.
    for (int i = 0; i < 2000 || answers.load() < 100; ++i)
        pal::SetCurrentDevice(i % 2 == 0 ? newer : older);
    // The thread is stopped and joined before the profile is set for the final checks, so those no
    // longer race with anything.
    stop = true;
    completion.join();
    // Sets a known version whichever text the loop ended on: 9.3 is at least 8.0 but not 9.4, so
    // the minor number counts as well.
    pal::SetCurrentDevice(newer);
    EXPECT_TRUE(pal::SystemVersionAtLeast(8, 0));
    EXPECT_FALSE(pal::SystemVersionAtLeast(9, 4));
    // The profile is global to the process, so the one found at the start is put back for the
    // tests that follow.
    pal::SetCurrentDevice(was);
}

// ---- The script side's operations and records over the same service ----------------

namespace
{
// Makes a score record as the engine hands it over, with the value split into its lower and upper
// 32 bits.
Ref<GcScoreData> ScoreData(int32_t low, int32_t high)
{
    Ref<GcScoreData> d = New<GcScoreData>();
    d->m_Category = String::New("b");
    d->m_ValueLow = low;
    d->m_ValueHigh = high;
    return d;
}
} // namespace

// Exercises the public script operations without a service. They check for a signed-in user first
// and answer refusals themselves, during the call, so neither the queue nor the results are
// involved.
TEST_F(GameCenterUnavailable, TheScriptSideSignsInToNothingAndRefusesGuardedRequestsAtOnce)
{
    pal::SetGameServiceForTesting(nullptr);
    ResetGameCenter();
    Ref<GC> platform = New<GC>();
    std::vector<std::string> answers;
    platform->Authenticate(GC::get_localUser(), [&](bool ok) { answers.push_back(ok ? "signed in" : "not signed in"); });
    EXPECT_EQ(answers, std::vector<std::string>({"not signed in"}));   // before Authenticate returned
    EXPECT_EQ(ToUTF8(GC::get_localUser()->get_userName()), "");
    EXPECT_FALSE(GC::get_localUser()->get_authenticated());

    LogCapture log;
    // Starts out null, so the array checked below must have come from the callback: a refused load
    // still hands over an empty list.
    SocialPlatforms::AchievementArray achievements;
    platform->LoadAchievements([&](SocialPlatforms::AchievementArray a) { achievements = a; });
    ASSERT_TRUE(achievements);
    EXPECT_EQ(achievements->Length(), 0);
    EXPECT_FALSE(GC::Results().loadAchievements);   // nothing stored, nothing sent
    EXPECT_EQ(log.Count(), 1u);
    // Starts as true so that the false checked below can come only from the callback.
    bool reported = true;
    platform->ReportScore(5, String::New("b"), [&](bool ok) { reported = ok; });
    EXPECT_FALSE(reported);
    EXPECT_FALSE(platform->GetLoading(platform->CreateLeaderboard().Get()));
    // A guarded request without a callback is a null-reference error.
    EXPECT_THROW(platform->LoadAchievements(nullptr), NullReferenceException);
}

// Runs the script operations against the service, first refused and then signed in, so a request
// passes through the platform object, the service, the queue and back to the caller's callback.
TEST_F(GameCenter, GuardedRequestsSendNothingUntilSignedInThenRunEndToEnd)
{
    service.authenticated = false;
    Ref<GC> platform = New<GC>();
    {
        LogCapture log;
        platform->LoadAchievements([](SocialPlatforms::AchievementArray) {});
        platform->ReportProgress(String::New("a"), 10, [](bool) {});
    }
    // The refusal happens before the service is reached, so its call log shows neither request.
    EXPECT_EQ(std::count(service.calls.begin(), service.calls.end(), "LoadAchievements"), 0);
    EXPECT_EQ(std::count(service.calls.begin(), service.calls.end(), "ReportAchievement"), 0);

    // Two sign-ins before the answer: only the second callback hears it.
    service.deferCompletions = true;
    service.signInSucceeds = true;
    std::vector<std::string> answers;
    platform->Authenticate(nullptr, [&](bool ok) { answers.push_back(ok ? "first 1" : "first 0"); });
    platform->Authenticate(nullptr, [&](bool ok) { answers.push_back(ok ? "second 1" : "second 0"); });
    service.RunAllPending();
    // Runs as many frames as there are queued answers, so the check does not depend on how many
    // entries two sign-ins produce.
    while (GameCenterQueuedCallbackCount() > 0)
        Frame();
    EXPECT_EQ(answers, std::vector<std::string>({"second 1"}));
    ASSERT_TRUE(GC::get_localUser()->get_authenticated());
    EXPECT_EQ(ToUTF8(GC::get_localUser()->get_userName()), "Local Player");
    EXPECT_EQ(ToUTF8(GC::get_localUser()->get_id()), service.localPlayer.playerID);

    // Signed in: a score report, a progress report and a leaderboard load.
    service.deferCompletions = false;
    std::vector<std::string> done;
    // 5 << 32 has a low half of 0, so it also passes through the split into halves.
    platform->ReportScore(int64_t(5) << 32, String::New("b"), [&](bool ok) { done.push_back(ok ? "score 1" : "score 0"); });
    // Each request gets its frame before the next is made, which keeps the order of the recorded
    // answers certain.
    Frame();
    platform->ReportProgress(String::New("a"), 40, [&](bool ok) { done.push_back(ok ? "progress 1" : "progress 0"); });
    Frame();
    pal::GsScore s;
    s.leaderboardID = "b";
    s.playerID = "G:x";
    s.value = 7;
    s.rank = 1;
    service.boards["b"] = {"Bee", {s}};
    Ref<SocialPlatforms::Leaderboard> board = platform->CreateLeaderboard();
    // The load uses the identifier stored in the record; it must match the service's "b" for the
    // score and the title "Bee" to be found.
    board->set_id(String::New("b"));
    {
        LogCapture log;
        platform->LoadScores(board.Get(), [&](bool ok) { done.push_back(ok ? "board 1" : "board 0"); });
    }
    Frame();
    EXPECT_EQ(done, std::vector<std::string>({"score 1", "progress 1", "board 1"}));
    ASSERT_TRUE(board->get_scores());
    ASSERT_EQ(board->get_scores()->Length(), 1);
    EXPECT_EQ((*board->get_scores())[0]->get_value(), 7);
    EXPECT_EQ(ToUTF8(board->get_title()), "Bee");
    EXPECT_FALSE(platform->GetLoading(board.Get()));
    EXPECT_EQ(GC::Results().boards.size(), 1u);
    // Another leaderboard type is refused.
    struct OtherBoard : SocialPlatforms::ILeaderboard
    {
    } other;
    EXPECT_THROW(platform->LoadScores(&other, [](bool) {}), InvalidCastException);
}

// An index outside the friends array must leave the array, the profile in it and its picture
// alone, and log the refusal.
TEST_F(GameCenter, AnOutOfRangeFriendImageIsLoggedAndChangesNothing)
{
    // Makes room for one friend, so 0 is the only valid index.
    GC::ClearFriends(1);
    Ref<GcUserProfileData> friendData = New<GcUserProfileData>();
    friendData->userName = String::New("f");
    friendData->isFriend = 1;
    GC::SetFriends(friendData, 0);
    // These references keep the old array and profile alive, so comparing addresses later cannot
    // be fooled by a new object at a reused address.
    UserProfiles before = GC::Results().friends;
    Ref<SocialPlatforms::UserProfile> kept = (*before)[0];
    Ref<ScriptObject> picture = New<GcUserProfileData>();   // any object stands for the texture
    LogCapture log;
    GC::SetFriendImage(picture, -1);
    EXPECT_EQ(log.Count(), 2u);
    EXPECT_EQ(GC::Results().friends.Get(), before.Get());
    EXPECT_EQ((*before)[0].Get(), kept.Get());
    EXPECT_TRUE(kept->get_image().IsNullReference());
    EXPECT_TRUE(kept->get_isFriend());
}

// Converts engine-side records to script objects and pins the integer flags and split values,
// using inputs where a plain cast would give another result.
TEST_F(GameCenterRecords, MarshalledRecordsConvertFieldByField)
{
    // Scores: the low word is unsigned whatever its sign bit says.
    const struct
    {
        // The value is high times 2^32 plus low read as unsigned. For 5 and 1 that is 4294967296 +
        // 5 = 4294967301; for -1 and -1 it is -4294967296 + 4294967295 = -1.
        int32_t low, high;
        int64_t value;
    } scores[] = {
        {static_cast<int32_t>(3000000000u), 0, 3000000000},   // negative as signed
        {5, 1, 4294967301},
        {-1, -1, -1},
        {0, 0, 0},
    };
    for (const auto& c : scores)
        EXPECT_EQ(ScoreData(c.low, c.high)->ToScore()->get_value(), c.value) << c.low << " " << c.high;

    Ref<GcAchievementData> a = New<GcAchievementData>();
    // 86400 seconds are one day, so the date must read as the second of January 1970.
    a->m_LastReportedDate = 86400;
    a->m_Hidden = 2;
    EXPECT_EQ(SocialPlatforms::DateText(a->ToAchievement()->get_lastReportedDate()), "1970-01-02 00:00:00");
    EXPECT_TRUE(a->ToAchievement()->get_hidden());

    // Only 1 is a friend; any nonzero hidden flag hides.
    Ref<GcUserProfileData> p = New<GcUserProfileData>();
    for (int32_t flag : {0, 1, 2, -1})
    {
        p->isFriend = flag;
        EXPECT_EQ(p->ToUserProfile()->get_isFriend(), flag == 1) << flag;
        // The state is 3 for each flag tried, so it does not follow the friend flag.
        EXPECT_EQ(p->ToUserProfile()->get_state(), 3);
    }
    Ref<GcAchievementDescriptionData> d = New<GcAchievementDescriptionData>();
    for (int32_t flag : {0, 1, 2})
    {
        d->m_Hidden = flag;
        EXPECT_EQ(d->ToAchievementDescription()->get_hidden(), flag != 0) << flag;
    }

    // AddToArray outside the array logs and keeps it.
    SocialPlatforms::UserProfileArray list = New<Array<Ref<SocialPlatforms::UserProfile>>>(1);
    // The array has one slot: index 0 fills it, while 1, the first past the end, and -1 are turned
    // away without replacing the entry.
    p->AddToArray(list, 0);
    Ref<SocialPlatforms::UserProfile> first = (*list)[0];
    ASSERT_TRUE(first);
    p->AddToArray(list, 1);
    p->AddToArray(list, -1);
    EXPECT_EQ((*list)[0].Get(), first.Get());
}

// Pins the values of freshly made records. Lists and the local score start as real, empty objects,
// so code may read their length or value before the first load.
TEST_F(GameCenterRecords, NewRecordsHoldTheirDefaults)
{
    Ref<SocialPlatforms::Leaderboard> board = New<SocialPlatforms::Leaderboard>();
    EXPECT_EQ(board->get_range().from, 1);
    EXPECT_EQ(board->get_range().count, 10);
    EXPECT_EQ(board->get_userScope(), 0);
    EXPECT_EQ(board->get_timeScope(), 2);
    ASSERT_TRUE(board->GetUserFilter());
    EXPECT_EQ(board->GetUserFilter()->Length(), 0);
    ASSERT_TRUE(board->get_scores());
    EXPECT_EQ(board->get_scores()->Length(), 0);
    EXPECT_FALSE(board->get_loading());
    EXPECT_EQ(board->get_maxRange(), 0u);
    ASSERT_TRUE(board->get_localUserScore());
    EXPECT_EQ(board->get_localUserScore()->get_value(), 0);

    Ref<SocialPlatforms::Score> score = New<SocialPlatforms::Score>(String::New("b"), 9);
    // A score made from just a board and a value has no place yet: rank -1, the default user and
    // an empty formatted text.
    EXPECT_EQ(score->get_rank(), -1);
    EXPECT_EQ(ToUTF8(score->get_userID()), SocialPlatforms::kDefaultUserID);
    EXPECT_EQ(ToUTF8(score->get_formattedValue()), "");

    Ref<SocialPlatforms::Achievement> achievement = New<SocialPlatforms::Achievement>(String::New("x"), 25.0);
    EXPECT_FALSE(achievement->get_completed());
    EXPECT_FALSE(achievement->get_hidden());
    EXPECT_EQ(achievement->get_lastReportedDate().ticks, 0);   // the earliest date

    Ref<SocialPlatforms::LocalUser> user = New<SocialPlatforms::LocalUser>();
    EXPECT_EQ(ToUTF8(user->get_id()), SocialPlatforms::kDefaultUserID);
    EXPECT_FALSE(user->get_authenticated());
    EXPECT_FALSE(user->get_isFriend());
    EXPECT_EQ(user->get_state(), 3);
    ASSERT_TRUE(user->get_friends());
    EXPECT_EQ(user->get_friends()->Length(), 0);

    // The text forms list their parts in order.
    EXPECT_EQ(New<SocialPlatforms::UserProfile>(String::New("n"), String::New("id"), true, 3, Ref<ScriptObject>())->ToString(), "id - n - True - 3");
    // The text starts with the rank, although it is the last constructor argument, and prints the
    // date as seconds counted from 1970.
    EXPECT_EQ(New<SocialPlatforms::Score>(String::New("b"), 4, String::New("p"), SocialPlatforms::DateFromSecondsSince1970(0), String::New("4"), 2)
                  ->ToString(),
              "Rank: '2' Value: '4' Category: 'b' PlayerID: 'p' Date: '1970-01-01 00:00:00'");
}

// Shows that the local user is kept after the first read, and that a board with a user filter
// first looks up its players and then loads only their scores.
TEST_F(GameCenter, TheLocalUserIsReadOnceAndAFilteredLeaderboardLoadsForItsUsers)
{
    Ref<GC> platform = New<GC>();
    Ref<SocialPlatforms::LocalUser> user = GC::get_localUser();
    EXPECT_EQ(ToUTF8(user->get_userName()), "Local Player");
    EXPECT_EQ(ToUTF8(user->get_id()), "G:local");
    // Changes the name on the service after the first read; the user object returned afterwards is
    // the same one and keeps the old name.
    service.localPlayer.alias = "Renamed";
    EXPECT_EQ(ToUTF8(GC::get_localUser()->get_userName()), "Local Player");   // not read again
    EXPECT_EQ(GC::get_localUser().Get(), user.Get());

    pal::GsScore mine;
    mine.leaderboardID = "b";
    mine.playerID = "G:x";
    mine.value = 3;
    pal::GsScore other = mine;
    other.playerID = "G:y";
    other.value = 4;
    service.boards["b"] = {"Bee", {mine, other}};
    service.AddPlayer("G:x", "x", false, false);
    Ref<SocialPlatforms::Leaderboard> board = platform->CreateLeaderboard();
    board->set_id(String::New("b"));
    // The filter names G:x alone, so of the two scores on the board the one of G:y must not come
    // back.
    board->SetUserFilter(IDs({"G:x"}));
    std::vector<bool> done;
    {
        LogCapture log;
        platform->LoadScores(board.Get(), [&](bool ok) { done.push_back(ok); });
    }
    // The filtered load looks its users up first, once; this is the sign that it did not take the
    // plain route.
    EXPECT_EQ(std::count(service.calls.begin(), service.calls.end(), "LoadPlayers"), 1);
    Frame();
    EXPECT_EQ(done, std::vector<bool>({true}));
    ASSERT_TRUE(board->get_scores());
    ASSERT_EQ(board->get_scores()->Length(), 1);   // only the filtered user's
    EXPECT_EQ(ToUTF8((*board->get_scores())[0]->get_userID()), "G:x");
    // A board never loaded is not loading.
    EXPECT_FALSE(platform->GetLoading(platform->CreateLeaderboard().Get()));
}

// Two requests that end in an answer without data: a users request with an empty list, and a
// leaderboard load that fails and leaves its record untouched.
TEST_F(GameCenter, UsersOfNoIdentifiersQueueTheirTriggerAloneAndAFailedBoardSetsNothing)
{
    int triggered = 0;
    GC::Results().loadUsers = [&](UserProfiles) { ++triggered; };
    // Compares the call log's length before and after, which catches a service call of any kind
    // and not just a player lookup.
    const size_t callsBefore = service.calls.size();
    GC::Internal_LoadUsers(IDs({}));
    EXPECT_EQ(service.calls.size(), callsBefore);   // nothing asked of the service
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 1u);
    EXPECT_EQ(triggered, 0);
    Frame();
    EXPECT_EQ(triggered, 1);

    // A failed leaderboard load: no scores set, only the answer 0.
    service.failures["LoadScores"] = "offline";
    Ref<SocialPlatforms::Leaderboard> record = New<SocialPlatforms::Leaderboard>();
    Ref<GcLeaderboard> board = New<GcLeaderboard>(record);
    std::vector<bool> done;
    GC::Results().leaderboard = [&](bool ok) { done.push_back(ok); };
    {
        LogCapture log;
        // The arguments equal a new record's defaults: from 1, ten scores, user scope 0 and time
        // scope 2.
        board->Internal_LoadScores(String::New("b"), 1, 10, 0, 2);
    }
    Frame();
    EXPECT_EQ(done, std::vector<bool>({false}));
    ASSERT_TRUE(record->get_scores());
    EXPECT_EQ(record->get_scores()->Length(), 0);   // still the new record's empty list
    // The title is still the placeholder of a new record, so the failed load did not write that
    // either.
    EXPECT_EQ(ToUTF8(record->get_title()), SocialPlatforms::kLeaderboardPlaceholder);
}
