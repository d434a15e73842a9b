// The game service for script code, over the in-memory service: what reaches the
// script class's answer methods, at once or one queued answer per frame.
#include <gtest/gtest.h>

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
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/GameCenterPlatform.h"
#include "ScriptApi/ScriptApiClasses.h"

using namespace OrvanEngine;
using namespace OrvanEngine::SocialPlatforms::GameCenter;
using GC = GameCenterPlatform;

namespace
{
Ref<Array<Ref<String>>> IDs(std::initializer_list<const char*> ids)
{
    Ref<Array<Ref<String>>> a = New<Array<Ref<String>>>(static_cast<int32_t>(ids.size()));
    int32_t i = 0;
    for (const char* id : ids)
        (*a)[i++] = String::New(id);
    return a;
}

Texture2D* NativeTexture(const Ref<ScriptObject>& wrapper)
{
    ::Object* o = wrapper ? wrapper->GetCachedNative() : nullptr;
    return o && o->IsDerivedFrom(ClassID(Texture2D)) ? static_cast<Texture2D*>(o) : nullptr;
}

class GameCenter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool s_Ready = [] {
            if (!FindClassInfo(ClassID(GameObject)))
                InitializeObjectsModuleClasses();
            if (!FindClassInfo(ClassID(Texture2D)))
                InitializeGraphicsModuleClasses();
            if (!FindClassInImage(FindScriptImage(kEngineImageName), "OrvanEngine", "GameObject"))
                RegisterOrvanEngineScriptClasses();
            InstallBindingObjectHooks();
            RegisterPlayerInternalCalls();
            return true;
        }();
        (void)s_Ready;
        ResetGameCenter();
        GC::Results() = GC::Received();
        pal::SetGameServiceForTesting(&service);
        service.authenticated = true;
    }
    void TearDown() override
    {
        ResetGameCenter();
        GC::Results() = GC::Received();
        pal::SetGameServiceForTesting(nullptr);
    }

    // One player-loop delivery.
    static void Frame() { DeliverGameCenterCallback(); }

    pal::FakeGameService service;
};

using GameCenterUnavailable = GameCenter;
} // namespace

TEST_F(GameCenterUnavailable, AnswersAsADeviceWithoutTheService)
{
    pal::SetGameServiceForTesting(nullptr);
    ResetGameCenter();
    std::vector<std::string> answers;
    GC::Results().authenticate = [&](bool ok) { answers.push_back(ok ? "auth 1" : "auth 0"); };
    GC::Results().loadFriends = [&](bool ok) { answers.push_back(ok ? "friends 1" : "friends 0"); };
    GC::Results().loadUsers = [&](UserProfiles u) { answers.push_back("users " + std::to_string(u ? u->Length() : -1)); };

    GC::Internal_Authenticate();
    GC::Internal_LoadFriends();
    EXPECT_EQ(answers, std::vector<std::string>({"auth 0", "friends 0"}));
    EXPECT_FALSE(GC::Internal_Authenticated());
    EXPECT_EQ(ToUTF8(GC::Internal_UserName()), "");
    EXPECT_EQ(ToUTF8(GC::Internal_UserID()), "");
    EXPECT_FALSE(GC::Internal_Underage());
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
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 0u);
    // ...except a users request, which still ends with its (empty) trigger.
    GC::Internal_LoadUsers(IDs({"x"}));
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 1u);
    Frame();
    EXPECT_EQ(answers.back(), "users -1");
}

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
    service.photos[service.localPlayer.playerID] = pal::FakeGameService::MakeImage(4, 3);
    GC::Results().authenticate = [&](bool ok) { answers.push_back(ok); };
    GC::Internal_Authenticate();
    ASSERT_EQ(service.PendingCount(), 1u);   // the handler's call
    service.RunPending();
    ASSERT_EQ(service.PendingCount(), 1u);   // the photo
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 0u);
    service.RunPending();
    EXPECT_EQ(answers.size(), 1u);
    Frame();
    EXPECT_EQ(answers, std::vector<bool>({true, true}));
    EXPECT_EQ(ToUTF8(GC::Internal_UserName()), "Local Player");
    Texture2D* image = GameCenterStoredUserImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetDataWidth(), 4);
    EXPECT_EQ(image->GetDataHeight(), 3);
    EXPECT_EQ(NativeTexture(GC::Internal_UserImage()), image);

    // The older call without a handler, refused: 0, queued.
    ResetGameCenter();
    service.authenticated = false;
    service.deferCompletions = false;
    service.authenticateHandler = false;
    service.signInSucceeds = false;
    GC::Results().authenticate = [&](bool ok) { answers.push_back(ok); };
    GC::Internal_Authenticate();
    EXPECT_EQ(service.calls.back(), "AuthenticateWithCompletion");
    Frame();
    EXPECT_EQ(answers.back(), false);
}

TEST_F(GameCenter, QueuedAnswersArriveOnePerFrameInOrderAndMayQueueMore)
{
    std::vector<std::string> order;
    GC::Results().score = [&](bool ok) {
        order.push_back(ok ? "score 1" : "score 0");
        if (order.size() == 1)
            QueueGameCenterCallback("ProgressCallbackWrapper", 1);   // queued from inside a delivery
    };
    GC::Results().reset = [&](bool ok) { order.push_back(ok ? "reset 1" : "reset 0"); };
    GC::Results().progress = [&](bool ok) { order.push_back(ok ? "progress 1" : "progress 0"); };
    GC::Internal_ReportScore(1, String::New("b"));
    GC::Internal_ResetAllAchievements();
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

TEST_F(GameCenter, FriendsWithoutFriendsClearThenTriggerOnALaterFrame)
{
    int triggered = 0;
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

TEST_F(GameCenter, UsersArriveInOrderWithPhotosInCompletionOrderThenOneTrigger)
{
    service.AddPlayer("G:1", "one", false, true);
    service.AddPlayer("G:2", "two", true, false);   // no photo: the placeholder
    service.AddPlayer("G:3", "three", false, true);
    service.deferCompletions = true;
    int triggers = 0;
    GC::Results().loadUsers = [&](UserProfiles) { ++triggers; };
    GC::Internal_LoadUsers(IDs({"G:1", "G:2", "G:3"}));
    service.RunPending();   // the players
    service.RunPending();   // the friends, for the is-friend test
    UserProfiles users = GC::Results().users;
    ASSERT_TRUE(users);
    ASSERT_EQ(users->Length(), 3);
    const char* names[] = {"one", "two", "three"};
    for (int32_t i = 0; i < 3; ++i)
    {
        ASSERT_TRUE((*users)[i]);
        EXPECT_EQ(ToUTF8((*users)[i]->userName), names[i]);
        EXPECT_EQ((*users)[i]->isFriend, i == 1 ? 1 : 0);
        ASSERT_NE(NativeTexture((*users)[i]->image), nullptr);
        EXPECT_EQ(NativeTexture((*users)[i]->image)->GetDataWidth(), 76);
    }
    ASSERT_EQ(service.PendingCount(), 3u);   // three photos, answered last first
    service.RunPending(2);
    EXPECT_EQ(NativeTexture((*users)[2]->image)->GetDataWidth(), 2);
    EXPECT_EQ(NativeTexture((*users)[0]->image)->GetDataWidth(), 76);
    service.RunPending(1);
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 0u);
    service.RunPending(0);
    EXPECT_EQ(NativeTexture((*users)[0]->image)->GetDataWidth(), 2);
    EXPECT_EQ(NativeTexture((*users)[1]->image)->GetDataWidth(), 76);   // the failed photo
    EXPECT_EQ(triggers, 0);
    Frame();
    EXPECT_EQ(triggers, 1);
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 0u);

    // An empty list: the trigger alone.
    GC::Internal_LoadUsers(IDs({}));
    Frame();
    EXPECT_EQ(triggers, 2);
}

// Each result counts its own photos: two loads in flight both end with their trigger.
TEST_F(GameCenter, OverlappingUserLoadsEachGetTheirTrigger)
{
    service.AddPlayer("G:1", "one", false, true);
    service.AddPlayer("G:2", "two", false, true);
    service.friendPlayers = false;   // the older is-friend answer: no second load
    service.deferCompletions = true;
    int triggers = 0;
    GC::Results().loadUsers = [&](UserProfiles) { ++triggers; };
    GC::Internal_LoadUsers(IDs({"G:1", "G:2"}));
    GC::Internal_LoadUsers(IDs({"G:1"}));
    service.RunPending();
    service.RunPending();
    ASSERT_EQ(service.PendingCount(), 3u);   // 2 + 1 photos
    service.RunPending(2);                   // the second load's only photo
    service.RunPending(0);
    service.RunPending(0);
    Frame();
    Frame();
    EXPECT_EQ(triggers, 2);
}

TEST_F(GameCenter, AchievementsFillTheCacheAndProgressIsSentOnlyWhenItRises)
{
    auto a = std::make_shared<pal::GsAchievement>();
    a->identifier = "first";
    a->percentComplete = 60;
    a->lastReportedDate = 1000000000.9;
    auto done = std::make_shared<pal::GsAchievement>();
    done->identifier = "done";
    done->percentComplete = 100;
    done->completed = true;
    service.achievements = {a, done};
    Achievements loaded;
    GC::Results().loadAchievements = [&](Achievements r) { loaded = r; };
    {
        LogCapture log;
        GC::Internal_LoadAchievements();
    }
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->Length(), 2);
    EXPECT_EQ(ToUTF8((*loaded)[0]->m_Identifier), "first");
    EXPECT_EQ((*loaded)[0]->m_PercentCompleted, 60.0);
    EXPECT_EQ((*loaded)[0]->m_LastReportedDate, 1000000000);
    EXPECT_EQ((*loaded)[1]->m_Completed, 1);

    std::vector<bool> progress;
    GC::Results().progress = [&](bool ok) { progress.push_back(ok); };
    GC::Internal_ShowDefaultAchievementBanner(true);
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
    EXPECT_TRUE(service.reportedAchievements.empty());
    EXPECT_EQ(progress, std::vector<bool>({false}));

    // Loaded first, then sent.
    service.failures.clear();
    GC::Internal_ReportProgress(String::New("a"), 10);
    Frame();
    ASSERT_EQ(service.reportedAchievements.size(), 1u);
    EXPECT_EQ(progress.back(), true);

    // A report the service throws on is a failure.
    service.throwOnReport = true;
    GC::Internal_ReportProgress(String::New("a"), 20);
    Frame();
    EXPECT_EQ(progress.back(), false);
    // A report the service answers with an error.
    service.failures["ReportAchievement"] = "denied";
    GC::Internal_ReportProgress(String::New("a"), 30);
    Frame();
    EXPECT_EQ(progress, std::vector<bool>({false, true, false, false}));
}

TEST_F(GameCenter, ScoresSplitIntoHalvesAndTheTopScoreQueryAsksForOne)
{
    std::vector<bool> reported;
    GC::Results().score = [&](bool ok) { reported.push_back(ok); };
    GC::Internal_ReportScore(int64_t(1) << 40, String::New("board"));
    ASSERT_EQ(service.reportedScores.size(), 1u);
    EXPECT_EQ(service.reportedScores[0].value, int64_t(1) << 40);
    EXPECT_EQ(service.calls.back(), "ReportScores");
    service.batchScoreReport = false;
    service.failures["ReportScore"] = "full";
    GC::Internal_ReportScore(3, String::New("board"));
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
    service.boards["board"] = {"The Board", {top, second}};
    Scores scores;
    GC::Results().loadScores = [&](Scores s) { scores = s; };
    {
        LogCapture log;
        GC::Internal_LoadScores(String::New("board"));
    }
    ASSERT_TRUE(scores);
    ASSERT_EQ(scores->Length(), 1);
    EXPECT_EQ((*scores)[0]->m_ValueLow, 0);
    EXPECT_EQ((*scores)[0]->m_ValueHigh, 256);
    EXPECT_EQ((*scores)[0]->Value(), int64_t(1) << 40);
    EXPECT_EQ((*scores)[0]->m_Date, 1500000000);
    EXPECT_EQ(ToUTF8((*scores)[0]->m_PlayerID), "G:9");
    EXPECT_EQ(ToUTF8((*scores)[0]->m_Category), "board");
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 0u);   // direct, not queued

    // A date past 2038 is the latest the 32-bit record holds; the log line describes it whole.
    service.boards["board"].scores[0].date = 4102444800.0;   // 2100-01-01
    {
        LogCapture log;
        ::testing::internal::CaptureStderr();
        GC::Internal_LoadScores(String::New("board"));
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find("Nr 0: G:9 - 1T - 2100-01-01 00:00:00 +0000\n"), std::string::npos) << printed;
    }
    ASSERT_TRUE(scores);
    ASSERT_EQ(scores->Length(), 1);
    EXPECT_EQ((*scores)[0]->m_Date, INT32_MAX);

    service.failures["LoadScores"] = "offline";
    {
        LogCapture log;
        GC::Internal_LoadScores(String::New("board"));
    }
    ASSERT_TRUE(scores);
    EXPECT_EQ(scores->Length(), 0);
}

TEST_F(GameCenter, ALeaderboardReceivesItsScoresLocalScoreRangeAndTitle)
{
    pal::GsScore mine;
    mine.leaderboardID = "b";
    mine.playerID = service.localPlayer.playerID;
    mine.value = 42;
    mine.rank = 3;
    pal::GsScore other = mine;
    other.playerID = "G:x";
    service.boards["b"] = {"Bee", {other, other, mine}};
    service.deferCompletions = true;
    Ref<GcLeaderboard> board = New<GcLeaderboard>();
    std::vector<bool> done;
    GC::Results().leaderboard = [&](bool ok) { done.push_back(ok); };
    {
        LogCapture log;
        board->Internal_LoadScores(String::New("b"), 2, 5, 0, 1);
        EXPECT_TRUE(board->Loading());
        service.RunAllPending();
    }
    EXPECT_FALSE(board->Loading());
    ASSERT_TRUE(board->m_Scores);
    EXPECT_EQ(board->m_Scores->Length(), 2);   // ranks 2 and 3
    ASSERT_TRUE(board->m_LocalScore);
    EXPECT_EQ(board->m_LocalScore->m_ValueLow, 42);
    EXPECT_EQ(board->m_MaxRange, 3u);
    EXPECT_EQ(ToUTF8(board->m_Title), "Bee");
    EXPECT_TRUE(done.empty());
    Frame();
    EXPECT_EQ(done, std::vector<bool>({true}));

    // Users: the query for the loaded players, range 1..10, player scope 0.
    service.AddPlayer("G:x", "x", false, false);
    board->Internal_LoadScoresWithUsers(String::New("b"), 2, IDs({"G:x", "G:unknown"}));
    {
        LogCapture log;
        service.RunAllPending();
    }
    ASSERT_TRUE(board->m_Scores);
    EXPECT_EQ(board->m_Scores->Length(), 2);

    // A failed load sets nothing and answers 0.
    service.failures["LoadScores"] = "offline";
    board->m_Scores = nullptr;
    board->Internal_LoadScores(String::New("b"), 1, 5, 0, 1);
    {
        LogCapture log;
        service.RunAllPending();
    }
    EXPECT_FALSE(board->m_Scores);
    Frame();
    Frame();
    EXPECT_EQ(done, std::vector<bool>({true, true, false}));

    // Disposed (and the object gone) before the scores arrive: nothing is written anywhere.
    service.failures.clear();
    board->Internal_LoadScores(String::New("b"), 1, 5, 0, 1);
    board->Dispose();
    EXPECT_FALSE(board->Loading());
    board = nullptr;
    {
        LogCapture log;
        service.RunAllPending();
    }
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 1u);
}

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
    service.RunPending();
    AchievementDescriptions list = GC::Results().descriptions;
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Length(), 2);
    EXPECT_EQ(ToUTF8((*list)[0]->m_Title), "First");
    EXPECT_EQ((*list)[0]->m_Hidden, 1);
    EXPECT_EQ((*list)[0]->m_Points, 10);
    EXPECT_FALSE((*list)[0]->m_Image);
    service.RunAllPending();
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
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 2u);
    Frame();
    EXPECT_EQ(GC::Results().descriptions->Length(), 0);
    Frame();
    EXPECT_EQ(triggers, 2);
}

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
    EXPECT_EQ(service.screens[1]->viewState, 0);
    EXPECT_EQ(service.screens[2]->viewState, 1);
}
