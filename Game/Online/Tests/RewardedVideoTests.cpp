// The rewarded-video service against the mediation stand-in: the order of its
// checks, the identifiers of the results, and one result per operation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/AppServices/BackendSettings.h"
#include "Game/Config/AppSettings.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Online/RewardedVideoService.h"
#include "Game/Tests/CoreServicesTestDevice.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/AdMediation.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
using Online::RewardedVideoService;

struct RewardedVideoWorld : GameWorld
{
    OrvanEngine::Ref<RewardedVideoService> service;
    std::vector<OperationResult> results;
    int closes = 0;
    bool synced = true;
    std::vector<std::string> hubEvents;

    void SetUp() override
    {
        GameWorld::SetUp();
        CoreTestDevice::Reset().reachability = 2;
        admediation::Mediation::Shared().Reset();
        Core::AdReachability::Instance().Reset();
        App::ServiceRegistry::ClearAll();
        App::ServiceRegistry::Events() = std::make_shared<App::AppEventHub>();
        // Both handlers write into one list, so a test can check the order of started and finished
        // as well as their number.
        App::ServiceRegistry::Events()->VideoStarted += Delegate<void()>::Lambda([this] { hubEvents.push_back("started"); });
        App::ServiceRegistry::Events()->VideoFinished += Delegate<void()>::Lambda([this] { hubEvents.push_back("finished"); });
        service = RewardedVideoService::get_Instance();
        // Waits end at their first step.
        service->MakeWait = [](float) -> OrvanEngine::Enumerator { return []() -> OrvanEngine::Enumerator { co_return; }(); };
        // The answer is read from the fixture at the time of the call, so a test can change
        // `synced` between two shows without setting the function again.
        service->SyncedAnswer = [this] { return synced; };
        // The identifier counter is static and would otherwise carry on from earlier tests; the
        // check for ids from 0 relies on this.
        OperationResult::NextId() = 0;
    }
    void TearDown() override
    {
        // The service sits on a game object, which is destroyed at once and not at the end of a
        // frame, before the state it works with is reset.
        OrvanEngine::Object::DestroyImmediate(service->get_gameObject());
        admediation::Mediation::Shared().Reset();
        Core::AdReachability::Instance().Reset();
        App::ServiceRegistry::ClearAll();
        GameWorld::TearDown();
    }
    // Returns whether the show was accepted. Results are copied into the vector, so they can be
    // examined after the callback has returned.
    bool Show(OrvanEngine::Ref<OrvanEngine::ScriptObject> data = nullptr)
    {
        return service->ShowRewardedVideo([this](OperationResult& r) { results.push_back(r); }, [this] { ++closes; }, std::move(data));
    }
    static void Fire(admediation::Callback c, admediation::Values v = {}) { admediation::Mediation::Shared().Fire(c, v); }
};

TEST_F(RewardedVideoWorld, TheChecksGoInOrderAndErrorResultsCarryNoData)
{
    struct Case
    {
        const char* what;
        bool available, initialised, synced;
        int32_t reachability;
        int32_t code;
    };
    // The rows depend on their order, because initialisation done for one row lasts into the next:
    // the uninitialised ones must come first. Row one fails on every count and still gives 1,
    // which places the checks behind code 1 ahead of those behind code 2. The last two rows reach
    // code 2 separately, through the sync answer and through reachability 0.
    const Case cases[] = {
        {"no video, though uninitialised and offline", false, false, false, 0, 1},
        {"a video, not initialised", true, false, true, 2, 1},
        {"unsynced with the internet there", true, true, false, 2, 2},
        {"synced, internet unreachable", true, true, true, 0, 2},
    };
    const OrvanEngine::Ref<AdViewRequest> request = OrvanEngine::New<AdViewRequest>();
    int32_t id = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        admediation::Mediation::Shared().SetRewardedReady(c.available);
        if (c.initialised)
            Core::AdReachability::Instance().Initialize("key", "player-1");
        synced = c.synced;
        CoreTestDevice::Get().reachability = c.reachability;
        results.clear();
        EXPECT_FALSE(Show(request));
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].ErrorCode, c.code);
        EXPECT_EQ(results[0].Id, id++) << "ids from 0, one per result";
        EXPECT_FALSE(results[0].Success);
        EXPECT_EQ(results[0].Amount, -1);
        // A request was passed in, yet a refusal hands back none; compare the show failure in the
        // next test, which does return it.
        EXPECT_TRUE(results[0].Data == nullptr);
    }
}

TEST_F(RewardedVideoWorld, ARewardThenACloseGivesOneResultAndALateOutcomeChangesNothing)
{
    // A ready video and an initialised mediation are both preconditions here; without either one
    // Show is refused with code 1.
    admediation::Mediation::Shared().SetRewardedReady(true);
    Core::AdReachability::Instance().Initialize("key", "player-1");
    const OrvanEngine::Ref<AdViewRequest> request = OrvanEngine::New<AdViewRequest>();
    ASSERT_TRUE(Show(request));
    EXPECT_EQ(service->get_ShowState(), 2) << "the waits ended at once";
    Fire(admediation::Callback::RewardedOpened);
    EXPECT_TRUE(service->get_IsShowing());
    Fire(admediation::Callback::RewardedGranted, {{"name", "gems"}, {"amount", "5"}});
    Fire(admediation::Callback::RewardedClosed);
    // From here on the operation is settled: the repeated close, the repeated reward and the late
    // failure must add neither a result nor a second call of the close callback.
    Fire(admediation::Callback::RewardedClosed);
    Fire(admediation::Callback::RewardedGranted, {{"name", "gems"}, {"amount", "5"}});
    Fire(admediation::Callback::RewardedFailed, {{"error", "late"}});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].Success);
    EXPECT_EQ(results[0].Amount, 5);
    EXPECT_EQ(*results[0].Payload, "gems");
    EXPECT_TRUE(results[0].Data == request);
    EXPECT_EQ(results[0].Code, 1) << "the view counter's success code";
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(hubEvents, (std::vector<std::string>{"started", "finished", "finished"})) << "the late failure's own finish only";

    // A close without a reward fails that operation once; a show failure too.
    results.clear();
    ASSERT_TRUE(Show(request));
    Fire(admediation::Callback::RewardedClosed);
    // A frame runs before the count, so that a second result delivered a step late would be
    // noticed too.
    GameWorld::Frame();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].Success);
    EXPECT_EQ(*results[0].Payload, RewardedVideoService::kClosedText);
    results.clear();
    ASSERT_TRUE(Show(request));
    Fire(admediation::Callback::RewardedFailed, {{"error", "no fill"}});
    // The failure has already given the result, so this close must not add another.
    Fire(admediation::Callback::RewardedClosed);
    GameWorld::Frame();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Amount, -1);
    // A failed show has ErrorCode 0 and keeps its request, which tells it apart from a refusal by
    // the checks, with its code 1 or 2 and no data.
    EXPECT_EQ(results[0].ErrorCode, 0);
    EXPECT_TRUE(results[0].Data == request);
}

TEST_F(RewardedVideoWorld, TheServicesKeyIsTheOneTheServiceSettingsNameForTheBuild)
{
    // IsLive is static and outlives the test, so its value is kept and put back. The checks in
    // between are EXPECTs, which let the test run on to the restoring lines after a mismatch.
    const bool live = AppSettings::IsLive;
    App::BackendSettings::SetForTesting(R"({"VideoLiveKey": "live-1", "VideoTestKey": "test-1"})");
    AppSettings::IsLive = true;
    EXPECT_EQ(Core::AdRewards::GetAppKey(), "live-1");
    AppSettings::IsLive = false;
    EXPECT_EQ(Core::AdRewards::GetAppKey(), "test-1");
    App::BackendSettings::SetForTesting("{}");
    EXPECT_EQ(Core::AdRewards::GetAppKey(), Core::AdRewards::TestAppKey) << "a build naming none: the placeholder";
    AppSettings::IsLive = live;
    App::BackendSettings::SetForTesting("");
}

TEST_F(RewardedVideoWorld, RewardTextsAreANameAndAWholeAmount)
{
    struct Case
    {
        const char* text;
        bool ok;
        int32_t amount;
    };
    // The name may contain spaces but not be empty, and the amount must be digits up to the end: a
    // sign, a trailing letter or no digits at all refuse the whole text. 99999999999 is refused
    // because it exceeds the 32-bit limit of 2147483647.
    for (const Case& c : {Case{"gems 5", true, 5}, Case{"big gems 0", true, 0}, Case{"gems", false, 0}, Case{" 5", false, 0}, Case{"gems -5", false, 0},
                          Case{"gems 5x", false, 0}, Case{"gems 99999999999", false, 0}, Case{"gems ", false, 0}})
    {
        const auto reward = Online::AdMediationReceiver::ParseReward(c.text);
        EXPECT_EQ(reward.has_value(), c.ok) << c.text;
        if (reward)
        {
            EXPECT_EQ(reward->second, c.amount) << c.text;
        }
    }
}
} // namespace
} // namespace Game::test
