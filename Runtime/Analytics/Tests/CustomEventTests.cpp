/*
 * Checks custom events from building their parameters to the line queued on the client, and the
 * service that reports loaded scenes. A logged client with a settable clock takes the place of the
 * real one: events go through the analytics object, which applies the limits, and accepted ones
 * end up in the client's queue as JSON. The scene tests use the engine's global managers and
 * callback lists, so they compare against the counts found at the start and put the managers back.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>

#include "Runtime/Analytics/AnalyticsClientPort.h"
#include "Runtime/Analytics/OrvanAnalytics.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"

using OrvanEngine::Analytics::AnalyticsResult;
using OrvanEngine::Analytics::BaseOrvanAnalytics;
using OrvanEngine::Analytics::kAnalyticsResultAnalyticsDisabled;
using OrvanEngine::Analytics::kAnalyticsResultOk;
using OrvanEngine::Analytics::kAnalyticsResultSizeLimitReached;
using OrvanEngine::Analytics::kAnalyticsResultTooManyItems;
using OrvanEngine::Analytics::kAnalyticsResultTooManyRequests;
using OrvanEngine::Analytics::LoggedAnalyticsClient;
using OrvanEngine::Analytics::OrvanAnalytics;
using OrvanEngine::Analytics::UserCustomEvent;

namespace
{
// Global because the client takes its clock as a plain function pointer, which cannot carry a
// fixture along. SetUp gives it the same start for each test.
uint64_t s_CustomEventNow = 0;
uint64_t CustomEventClock() { return s_CustomEventNow; }

class CustomEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        client.clock = &CustomEventClock;
        client.logEvents = false;
        s_CustomEventNow = 10'000'000;
    }
    // The queued line read back as JSON.
    rapidjson::Document Line(size_t i) const
    {
        // Parsed afresh on each call and returned by value. The use of at() makes a missing line
        // throw instead of reading past the end of the queue.
        rapidjson::Document d;
        d.Parse(client.queued.at(i).c_str());
        return d;
    }
    // Declared before the analytics object, which is built with its address; members are
    // constructed in this order and destroyed in reverse.
    LoggedAnalyticsClient client;
    BaseOrvanAnalytics analytics{&client, "analytics"};
};
} // namespace

// The size counter adds the length of a name and the size of its value, 4 bytes for an int32. The
// name of the event itself is not counted: "shop" does not appear in 5 + 4 = 9.
TEST_F(CustomEvents, ChargesNamesAndValuesAndKeepsTheFirstValueOfAName)
{
    UserCustomEvent event("shop");
    EXPECT_TRUE(event.AddInt32("coins", 7));
    EXPECT_EQ(event.GetSizeCounter(), 9u);   // 5 + 4
    EXPECT_TRUE(event.AddString("item", "axe"));
    EXPECT_EQ(event.GetSizeCounter(), 16u);   // + 4 + 3
    // A repeated name is refused and "axe" stays, yet its 4 + 3 bytes are added, so repeated
    // attempts can use up the size limit.
    EXPECT_FALSE(event.AddString("item", "bow"));
    EXPECT_EQ(event.GetSizeCounter(), 23u);   // charged anyway
    // The extremes of both 64-bit types must be written digit for digit. A detour through double
    // would round them.
    EXPECT_TRUE(event.AddUInt64("big", static_cast<uint64_t>(-1)));
    EXPECT_TRUE(event.AddInt64("neg", INT64_MIN));
    EXPECT_TRUE(event.AddBool("ok", true));
    EXPECT_TRUE(event.AddDouble("ratio", 0.1));
    // Seven calls, six parameters: the refused second "item" is not counted here, although its
    // size was.
    EXPECT_EQ(event.GetParameterCount(), 6u);
    EXPECT_EQ(analytics.SendCustomEvent(event), kAnalyticsResultOk);
    ASSERT_EQ(client.queued.size(), 1u);
    EXPECT_NE(client.queued[0].find(R"("custom_params":{"coins":7,"item":"axe","big":18446744073709551615,"neg":-9223372036854775808,"ok":true,"ratio":0.1})"),
              std::string::npos)
        << client.queued[0];
    const rapidjson::Document d = Line(0);
    EXPECT_STREQ(d["type"].GetString(), "custom");
    EXPECT_STREQ(d["name"].GetString(), "shop");
    EXPECT_EQ(d["ts"].GetUint64(), 10'000'000u);
    // The event stays whole: a second send carries the same parameters.
    EXPECT_EQ(analytics.SendCustomEvent(event), kAnalyticsResultOk);
    ASSERT_EQ(client.queued.size(), 2u);
    EXPECT_TRUE(Line(1)["custom_params"].HasMember("ratio"));
    // No parameters, no "custom_params".
    EXPECT_EQ(analytics.SendCustomEventName("plain"), kAnalyticsResultOk);
    EXPECT_FALSE(Line(2).HasMember("custom_params"));
    EXPECT_STREQ(Line(2)["name"].GetString(), "plain");
}

// Both limits are inclusive: ten items pass and eleven do not, 500 bytes pass and 501 do not. The
// name "s" takes one byte, so a string of 499 reaches exactly 500.
TEST_F(CustomEvents, AppliesTheItemAndSizeLimitsBeforeTheHourlyCount)
{
    struct Case
    {
        const char* name;
        int parameters;
        size_t stringBytes;   // one more string parameter "s" of this many bytes, 0 for none
        AnalyticsResult expected;
    };
    const Case cases[] = {
        {"ten parameters", 10, 0, kAnalyticsResultOk},
        {"eleven parameters", 11, 0, kAnalyticsResultTooManyItems},
        {"key and value of 500 bytes", 0, 499, kAnalyticsResultOk},
        {"key and value of 501 bytes", 0, 500, kAnalyticsResultSizeLimitReached},
    };
    for (const Case& c : cases)
    {
        UserCustomEvent event("limits");
        // Eleven such parameters need 10 * 6 + 7 = 67 bytes, far below the size limit, so the
        // refusal can come just from their number.
        for (int i = 0; i < c.parameters; ++i)
            event.AddInt32(("p" + std::to_string(i)).c_str(), i);
        if (c.stringBytes)
            event.AddString("s", std::string(c.stringBytes, 'v').c_str());
        EXPECT_EQ(analytics.SendCustomEvent(event), c.expected) << c.name;
    }
    // Only the two accepted events counted against the hour.
    uint64_t start = 0;
    uint32_t count = 0;
    client.GetCustomEventWindow(start, count);
    // A refused event must not use up any of the hourly allowance, hence two and not four.
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(client.queued.size(), 2u);
}

// The window is fixed, not sliding. It opens with the first event at 10,001,000 and does not move
// with the 99 that follow.
TEST_F(CustomEvents, CountsAFixedHourlyWindowFromItsFirstEvent)
{
    for (int i = 0; i < 100; ++i)
    {
        s_CustomEventNow += 1000;
        ASSERT_EQ(analytics.SendCustomEventName("e"), kAnalyticsResultOk) << i;
    }
    // The 101st event is still inside the window opened by the first, and a refused event is not
    // queued.
    EXPECT_EQ(analytics.SendCustomEventName("e"), kAnalyticsResultTooManyRequests);
    EXPECT_EQ(client.queued.size(), 100u);
    // The window began with the first event: 3,600,000 ms after it a new one opens with count 1.
    s_CustomEventNow = 10'000'000 + 1000 + 3'600'000;
    // At 13,601,000 exactly 3,600,000 ms have passed since the start, which is already enough.
    // Counting from the last accepted event at 10,100,000 would still refuse here.
    EXPECT_EQ(analytics.SendCustomEventName("e"), kAnalyticsResultOk);
    uint64_t start = 0;
    uint32_t count = 0;
    client.GetCustomEventWindow(start, count);
    EXPECT_EQ(start, s_CustomEventNow);
    EXPECT_EQ(count, 1u);

    // "max_event_per_hour" 0: the first event of each window passes, then none.
    client.limits.maxEventPerHour = 0;
    s_CustomEventNow += 3'600'000;
    EXPECT_EQ(analytics.SendCustomEventName("e"), kAnalyticsResultOk);
    EXPECT_EQ(analytics.SendCustomEventName("e"), kAnalyticsResultTooManyRequests);
}

// The switch applies to both ways of sending, by name alone and with parameters. The window stays
// unopened, so these calls cost nothing once analytics is switched on again.
TEST_F(CustomEvents, SwitchedOffRemotelyAnswersTwoAndCountsNothing)
{
    client.limits.analyticsEnabled = false;
    UserCustomEvent event("off");
    event.AddInt32("a", 1);
    EXPECT_EQ(analytics.SendCustomEventName("off"), kAnalyticsResultAnalyticsDisabled);
    EXPECT_EQ(analytics.SendCustomEvent(event), kAnalyticsResultAnalyticsDisabled);
    uint64_t start = 0;
    uint32_t count = 0;
    client.GetCustomEventWindow(start, count);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(client.queued.empty());
}

TEST(OrvanAnalyticsService, RegistersItsSceneCallbackOnceAndGoesWithItsLastReference)
{
    LoggedAnalyticsClient client;
    client.logEvents = false;
    // Other code may have listeners of its own in this list, so the test compares with the count
    // found here instead of with fixed numbers.
    const int before = GetEngineCallbacks().sceneLoaded.GetNumRegistered();
    // Placed in memory taken from the engine's allocator because the last Release gives the object
    // back. It must not be deleted by hand.
    auto* analytics = new (::AllocateMemory(sizeof(OrvanAnalytics), 16, kMemCloudService, 0, "", __LINE__)) OrvanAnalytics(&client);
    analytics->RegisterSceneLoadCallback();
    analytics->RegisterSceneLoadCallback();
    EXPECT_EQ(GetEngineCallbacks().sceneLoaded.GetNumRegistered(), before + 1);
    // No such scene: nothing queued.
    analytics->OnSceneLoaded(987654);
    EXPECT_TRUE(client.queued.empty());
    // Two references now; the first Release leaves one and the callback stays registered. The
    // second ends the object and removes the callback, so the pointer must not be used after it.
    analytics->AddRef();
    analytics->Release();
    EXPECT_EQ(GetEngineCallbacks().sceneLoaded.GetNumRegistered(), before + 1);
    analytics->Release();
    EXPECT_EQ(GetEngineCallbacks().sceneLoaded.GetNumRegistered(), before);
}

TEST(OrvanAnalyticsService, ALoadedSceneQueuesItsNameIndexAndTheBuildsSceneCount)
{
    LoggedAnalyticsClient client;
    client.logEvents = false;
    auto* build = static_cast<BuildSettings*>(CreateObjectFromCode(ClassID(BuildSettings)));
    // The scene's index 3 is the place of "Forest" in this list counted from 0, while total_levels
    // is the length of the list, 5.
    build->scenes = {"Start", "Town", "Cave", "Forest", "Keep"};
    SetManager(kBuildSettings, build);
    GetRuntimeSceneManager().CreateAndActivateEmptyScene();
    RuntimeScene* scene = GetRuntimeSceneManager().GetActiveScene();
    ASSERT_NE(scene, nullptr);
    scene->name = "Forest";
    scene->buildIndex = 3;

    // The callback is not registered here; the test hands the scene's handle over itself, so
    // exactly one event is expected.
    OrvanAnalytics analytics(&client);
    analytics.OnSceneLoaded(scene->handle);
    ASSERT_EQ(client.queued.size(), 1u);
    rapidjson::Document d;
    d.Parse(client.queued[0].c_str());
    EXPECT_STREQ(d["type"].GetString(), "custom");
    EXPECT_STREQ(d["name"].GetString(), "orvan.sceneLoad");
    EXPECT_NE(client.queued[0].find(R"("custom_params":{"level_name":"Forest","level_num":3,"total_levels":5})"), std::string::npos)
        << client.queued[0];

    // Switched off remotely, or a scene without a name: nothing.
    client.limits.analyticsEnabled = false;
    analytics.OnSceneLoaded(scene->handle);
    client.limits.analyticsEnabled = true;
    // Analytics is switched on again before the name is cleared, so each of the two conditions is
    // tested alone.
    scene->name.clear();
    analytics.OnSceneLoaded(scene->handle);
    EXPECT_EQ(client.queued.size(), 1u);
    // Not counted against the custom events' hour.
    uint64_t start = 0;
    uint32_t count = 0;
    client.GetCustomEventWindow(start, count);
    EXPECT_EQ(count, 0u);

    DestroyRuntimeSceneManager();
    // The slot is emptied before the object is destroyed, so the global table does not keep a
    // pointer to freed memory.
    SetManager(kBuildSettings, nullptr);
    DestroyObject(build);
}

// The manager makes the service on first request and holds one reference to it. Asking again
// returns the same object and registers no second callback.
TEST(OrvanAnalyticsService, TheManagerMakesOneServiceAndFreesItWithItself)
{
    const int before = GetEngineCallbacks().sceneLoaded.GetNumRegistered();
    auto* manager = static_cast<OrvanAnalyticsManager*>(CreateObjectFromCode(ClassID(OrvanAnalyticsManager)));
    EXPECT_EQ(manager->GetAnalyticsIfCreated(), nullptr) << "nothing until asked";
    OrvanAnalytics* analytics = manager->GetOrCreateAnalytics();
    ASSERT_NE(analytics, nullptr);
    EXPECT_EQ(manager->GetOrCreateAnalytics(), analytics);
    EXPECT_EQ(GetEngineCallbacks().sceneLoaded.GetNumRegistered(), before + 1);
    // A script reference taken and dropped leaves the manager's own.
    analytics->AddRef();
    analytics->Release();
    EXPECT_EQ(analytics->GetReferenceCount(), 1);
    // Destroying the manager drops the last reference, which also takes the scene callback out of
    // the list.
    DestroyObject(manager);
    EXPECT_EQ(GetEngineCallbacks().sceneLoaded.GetNumRegistered(), before);
}
