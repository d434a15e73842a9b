/*
 * Covers how analytics state is read, kept and reported: configuration documents laid over
 * defaults, values saved as JSON, event messages, session lifetime and the settings object. The
 * session tests run against a fake environment whose clocks, preferences and posts are static, so
 * a test can move time forward and then look at what the service stored or sent. Destroying one
 * service and making another over the same fake preferences stands for a restart. The remaining
 * tests call the classes directly and compare complete text or single fields, with a temporary
 * folder where a file is needed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Analytics/ApplicationEvents.h"
#include "Runtime/Analytics/ConnectConfig.h"
#include "Runtime/Analytics/ConnectService.h"
#include "Runtime/Analytics/ConnectSettings.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/TestFolders.h"
#include "Runtime/Analytics/PersistentValues.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"

using OrvanEngine::Connect::AppRunningEvent;
using OrvanEngine::Connect::AppStartEvent;
using OrvanEngine::Connect::ConnectConfig;
using OrvanEngine::Connect::DeviceInfoEvent;
using OrvanEngine::Connect::DeviceInfoSnapshot;
using OrvanEngine::Connect::DeviceInfoValues;
using OrvanEngine::Connect::OrvanConnectService;
using OrvanEngine::Connect::PersistentValues;

// Parse answers true when "connect" or "analytics" is an object, even if the other one is
// mistyped. A member of the wrong type leaves its field alone, so one bad value does not spoil the
// rest of the document.
TEST(ConnectConfig, DocumentsAreLaidOverTheDefaultsKeyByKey)
{
    struct Case
    {
        const char* text;
        bool answer;
        bool connectEnabled, analyticsEnabled;
        uint32_t resume;
        std::vector<int32_t> retries;
        int32_t protocol;
        const char* events;
    };
    const std::vector<int32_t> defaults = {1, 2, 30, 60, 120, 300};
    // Builds a list of 25 retry delays to reach the cap: the first 20 are kept and 21 to 25 are
    // dropped. The string has to outlive the case table, which holds just its c_str() pointer.
    std::string twentyFive = "{\"connect\":{\"session\":{\"dispatch_retry_in_sec\":[";
    std::vector<int32_t> firstTwenty;
    for (int i = 1; i <= 25; ++i)
    {
        twentyFive += std::to_string(i) + (i < 25 ? "," : "]}}}");
        if (i <= 20)
            firstTwenty.push_back(i);
    }
    // Some rows look alike but test different rules. A resume timeout of 0 and an empty retry list
    // count as not given and leave 1800 and the default delays; a mistyped entry inside a list is
    // skipped, so [5,"x",7] becomes 5, 7.
    const Case cases[] = {
        {R"({"connect":{"enabled":false}})", true, false, true, 1800, defaults, -1, "E"},
        {R"({"connect":{"session":{"resume_timeout_in_sec":0}}})", true, true, true, 1800, defaults, -1, "E"},
        {R"({"connect":{"session":{"resume_timeout_in_sec":90}}})", true, true, true, 90, defaults, -1, "E"},
        {R"({"connect":{"session":{"dispatch_retry_in_sec":[]}}})", true, true, true, 1800, defaults, -1, "E"},
        {twentyFive.c_str(), true, true, true, 1800, firstTwenty, -1, "E"},
        {R"({"connect":{"session":{"dispatch_retry_in_sec":[5,"x",7]}}})", true, true, true, 1800, {5, 7}, -1, "E"},
        {R"({"connect":{"protocol_version":-1}})", true, true, true, 1800, defaults, -1, "E"},
        {R"({"connect":{"protocol_version":1,"events_end_point":7}})", true, true, true, 1800, defaults, 1, "E"},
        {R"({"connect":{"events_end_point":"http://h/v1/events"},"analytics":{"enabled":false}})", true, true, false, 1800, defaults, -1, "http://h/v1/events"},
        {R"({"analytics":"off"})", false, true, true, 1800, defaults, -1, "E"},
        {R"({"connect":5,"analytics":{"enabled":false}})", true, true, false, 1800, defaults, -1, "E"},
        {R"({"connect":[{"enabled":false}]})", false, true, true, 1800, defaults, -1, "E"},
        {R"({"other":1})", false, true, true, 1800, defaults, -1, "E"},
        {"not json", false, true, true, 1800, defaults, -1, "E"},
        {"", false, true, true, 1800, defaults, -1, "E"},
    };
    for (const Case& c : cases)
    {
        ConnectConfig config;
        // A marker in place of the default address, so a row expecting "E" proves that Parse did
        // not touch the field.
        config.eventsEndPoint = "E";
        EXPECT_EQ(config.Parse(c.text), c.answer) << c.text;
        EXPECT_EQ(config.connectEnabled, c.connectEnabled) << c.text;
        EXPECT_EQ(config.analyticsEnabled, c.analyticsEnabled) << c.text;
        EXPECT_EQ(config.resumeTimeoutInSec, c.resume) << c.text;
        EXPECT_EQ(config.dispatchRetryInSec, c.retries) << c.text;
        EXPECT_EQ(config.protocolVersion, c.protocol) << c.text;
        EXPECT_EQ(config.eventsEndPoint, c.events) << c.text;
        // No row sets the group limit, so it must still hold its default whatever else was parsed.
        EXPECT_EQ(config.maxNumInGroup, 30u) << c.text;
    }
}

// The second document has a "grouping" object too, but without the queue size. The 50 from the
// first must survive, which shows that nested objects are merged member by member and not replaced
// as a whole.
TEST(ConnectConfig, LaterDocumentsKeepWhatEarlierOnesSet)
{
    ConnectConfig config;
    ASSERT_TRUE(config.Parse(R"({"connect":{"session":{"grouping":{"max_num_in_queue":50,"max_num_in_group":-1}}}})"));
    ASSERT_TRUE(config.Parse(R"({"connect":{"session":{"grouping":{"max_timeout_in_sec":5}}},"analytics":{"events":{"custom_event":{"max_event_per_hour":0,"max_num_of_items":"9"}}}})"));
    EXPECT_EQ(config.maxNumInQueue, 50u);
    // The field is an unsigned 32-bit number, so -1 is stored as 2^32 - 1 = 4294967295 and acts as
    // a huge limit.
    EXPECT_EQ(config.maxNumInGroup, 4294967295u) << "a stored negative wraps";
    EXPECT_EQ(config.maxTimeoutInSec, 5u);
    EXPECT_EQ(config.maxEventPerHour, 0u);
    // The string "9" is not converted; the default of 10 stays. The hourly limit above shows that
    // a real 0 is accepted, unlike the resume timeout.
    EXPECT_EQ(config.maxNumOfItems, 10u);
}

// Loading changes just the members that are present with the right type, and saving writes them in
// a fixed order. The exact text matters because this is the stored form that a later run reads
// back.
TEST(PersistentValues, FreshValuesSaveExactlyAndMistypedMembersKeepTheirValues)
{
    PersistentValues v;
    std::string text;
    v.ToJsonText(text);
    EXPECT_EQ(text, R"({"config_etag":"","app_info_hash":0,"app_installed":false,"custom_event_time":0,"custom_event_count":0})");
    ASSERT_TRUE(v.FromJsonText(R"({"app_installed":true,"extra":1})"));
    EXPECT_TRUE(v.appInstalled);
    EXPECT_EQ(v.appInfoHash, 0u);
    EXPECT_EQ(v.configEtag, "");
    // A value other than the default, so that the mistyped "12" below is seen to keep 9 rather
    // than to reset it to 0.
    v.appInfoHash = 9;
    // The number 1 is not taken for a boolean either: appInstalled stays true from the earlier
    // load, not because of this member. The etag holds quotes of its own, which must survive
    // escaping in both directions.
    ASSERT_TRUE(v.FromJsonText(R"({"app_info_hash":"12","app_installed":1,"config_etag":"\"v1\"","custom_event_time":1700000000,"custom_event_count":3})"));
    EXPECT_EQ(v.appInfoHash, 9u);
    EXPECT_TRUE(v.appInstalled);
    EXPECT_EQ(v.configEtag, "\"v1\"");
    EXPECT_EQ(v.customEventTime, 1700000000);
    EXPECT_EQ(v.customEventCount, 3u);
    // Broken or empty text is refused, and the save after it shows that the earlier values are
    // still in place.
    EXPECT_FALSE(v.FromJsonText("{"));
    EXPECT_FALSE(v.FromJsonText(""));
    v.ToJsonText(text);
    EXPECT_EQ(text, R"({"config_etag":"\"v1\"","app_info_hash":9,"app_installed":true,"custom_event_time":1700000000,"custom_event_count":3})");
}

// The type comes first and the timestamp last, whatever lies between. The timestamp is set by hand
// in each maker, as the current time would make the text unpredictable.
TEST(ApplicationEvents, MessagesCarryTheirMembersInOrder)
{
    struct Case
    {
        // A plain function pointer suffices because the lambdas capture nothing; each one builds
        // its event, serializes it and returns the text.
        std::string (*make)();
        const char* expected;
    };
    const Case cases[] = {
        {[] {
             AppRunningEvent e(7, 0, 0, 0);
             e.SetTimestamp(5);
             std::string s;
             e.Serialize(s, 0, nullptr);
             return s;
         },
            R"({"type":"appRunning","duration":7,"ts":5})"},
        {[] {
             // Durations of 0 are left out one by one: the third argument is 0 and leaves no
             // member, while its neighbours 1 and 3 are written. The row above passes three zeros
             // and keeps just the duration.
             AppRunningEvent e(7, 1, 0, 3);
             e.SetTimestamp(5);
             std::string s;
             e.Serialize(s, 0, nullptr);
             return s;
         },
            R"({"type":"appRunning","duration":7,"focus_duration":1,"user_duration":3,"ts":5})"},
        {[] {
             AppStartEvent e;
             e.SetTimestamp(5);
             std::string s;
             e.Serialize(s, 0, nullptr);
             return s;
         },
            R"({"type":"appStart","ts":5})"},
        {[] {
             DeviceInfoEvent e("ads-1", false);
             e.SetTimestamp(5);
             std::string s;
             e.Serialize(s, 0, nullptr);
             return s;
         },
            R"({"type":"deviceInfo","adsid":"ads-1","ads_tracking":false,"ts":5})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.make(), c.expected);
    AppStartEvent start;
    EXPECT_EQ(start.GetPriority(), 1u);
    DeviceInfoEvent info{DeviceInfoValues{}};
    EXPECT_EQ(info.GetPriority(), 2u);
}

// The comparison returns the hash that the caller should store next. An answer equal to the stored
// hash means there is nothing new to send; a different one means the event has to go out.
TEST(ApplicationEvents, DeviceInformationIsSentAgainOnlyWhenItsHashedValuesChange)
{
    DeviceInfoValues v;
    v.osVersion = "Linux 6.1";
    v.appVersion = "0.1.0";
    v.engineVersion = "5.4.2f2";
    v.screen = "1334 x 750";
    DeviceInfoSnapshot snapshot;
    uint32_t stored = 0;

    DeviceInfoEvent first(v);
    const uint32_t h = DeviceInfoEvent::CompareWithSnapshot(snapshot, first, stored);
    EXPECT_NE(h, stored) << "a first run sends it";
    EXPECT_EQ(h, DeviceInfoEvent::ComputeHash(v));
    std::string text;
    first.Serialize(text, 0, nullptr);
    // The search takes in the start of the following member, so it checks the position of the hash
    // as well as its value.
    EXPECT_NE(text.find(R"("device_info_hash":)" + std::to_string(h) + R"(,"make":)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("gfx_api":0,"gfx_tex":0,"gf_xrt":0,"gfx_flags":0})"), std::string::npos) << text;
    stored = h;

    DeviceInfoEvent same(v);
    EXPECT_EQ(DeviceInfoEvent::CompareWithSnapshot(snapshot, same, stored), stored);
    // Screen size and language are not part of the hash, so changing both still answers the stored
    // value and causes no new message. The system version changed below is part of it.
    v.screen = "640 x 480";
    v.language = "fr";
    DeviceInfoEvent unhashed(v);
    EXPECT_EQ(DeviceInfoEvent::CompareWithSnapshot(snapshot, unhashed, stored), stored);
    v.osVersion = "Linux 6.2";
    DeviceInfoEvent updated(v);
    EXPECT_NE(DeviceInfoEvent::CompareWithSnapshot(snapshot, updated, stored), stored);

    // The snapshot lost with the last run, the stored hash current: nothing is sent.
    DeviceInfoSnapshot fresh;
    DeviceInfoEvent again(v);
    const uint32_t current = DeviceInfoEvent::ComputeHash(v);
    EXPECT_EQ(DeviceInfoEvent::CompareWithSnapshot(fresh, again, current), current);
}

namespace
{
// Replaces the clocks, preferences and network of the session service. Its members are static
// because the lambdas given to the environment capture nothing, so two of these must not be alive
// at once. Declare it before the services in a test: locals are destroyed in reverse order, so the
// fakes then outlast the services.
struct SessionWorld
{
    static inline uint64_t nowMs = 0;
    static inline int64_t nowSeconds = 0;
    static inline std::map<std::string, std::string> prefs;
    static inline bool statsEnabled = true;
    static inline std::vector<std::string> posted;
    // Not reset by the constructor, so ids keep rising from 1001 across tests and a new session
    // cannot repeat an earlier id.
    static inline uint64_t nextId = 1000;
    struct Announcement
    {
        int state;
        uint64_t id, elapsed;
    };
    static inline std::vector<Announcement> announced;

    SessionWorld()
    {
        // Both clocks start at the same moment, one in milliseconds and one in seconds.
        nowMs = 1700000000000ull;
        nowSeconds = 1700000000;
        prefs.clear();
        posted.clear();
        announced.clear();
        // Set again for every test, since one of them switches it off and the static would carry
        // that over.
        statsEnabled = true;
        auto& env = OrvanEngine::Connect::GetConnectEnvironment();
        env.timeMilliseconds = [] { return nowMs; };
        env.timeSeconds = [] { return nowSeconds; };
        // The count check keeps a read from inserting an empty entry, which operator[] would do
        // for a missing key. A missing key reads as empty text.
        env.getPreference = [](const std::string& k) { return prefs.count(k) ? prefs[k] : std::string(); };
        env.setPreference = [](const std::string& k, const std::string& v) { prefs[k] = v; };
        env.savePreferences = nullptr;
        env.hardwareStatsEnabled = [] { return statsEnabled; };
        // Records the form and returns no request object, so nothing reaches the network.
        env.postStatsUpdate = [](const std::string& form) -> WWW* {
            posted.push_back(form);
            return nullptr;
        };
        env.newSessionId = [] { return ++nextId; };
        GetEngineCallbacks().analyticsSessionStateChanged.Register(&Record);
    }
    ~SessionWorld()
    {
        // Must name the same function that was registered. A listener left behind would go on
        // filling the list during later tests.
        GetEngineCallbacks().analyticsSessionStateChanged.Unregister(&Record);
        OrvanEngine::Connect::ResetConnectEnvironment();
    }
    static void Record(int s, uint64_t id, uint64_t elapsed) { announced.push_back({s, id, elapsed}); }
    // Moves both clocks together. Session times are kept in milliseconds and the pause in seconds,
    // so moving one alone would make the two disagree about how long a break lasted.
    void Advance(uint64_t seconds)
    {
        nowMs += seconds * 1000u;
        nowSeconds += int64_t(seconds);
    }
};
}

// States as used here: 1 starts, 2 pauses, 3 resumes and 0 stops. The inner blocks destroy their
// service at the end, so the next one knows nothing but what was written to the fake preferences.
TEST(ConnectService, ASessionSurvivesShortBreaksAndRestartsButNotLongOnes)
{
    SessionWorld w;
    uint64_t firstId = 0;
    {
        OrvanConnectService s;
        s.SetSessionState(2);   // before the first start: ignored
        EXPECT_TRUE(SessionWorld::announced.empty());
        s.SetSessionState(1);
        firstId = s.GetSessionId();
        EXPECT_NE(firstId, 0u);
        w.Advance(60);
        s.SetSessionState(2);
        s.SetSessionState(2);
        ASSERT_EQ(SessionWorld::announced.size(), 2u) << "the same state twice notifies once";
        // Entry 0 is the start and entry 1 the pause, which reports the 60 s of running time as
        // 60000 ms.
        EXPECT_EQ(SessionWorld::announced[1].elapsed, 60000u);
        w.Advance(29 * 60);
        s.SetSessionState(3);
        EXPECT_EQ(s.GetSessionId(), firstId) << "within 30 minutes";
        w.Advance(10);
        s.SetSessionState(0);
        // 60 s before the pause and 10 s after it give 70000 ms; the 29 minutes between them are
        // left out.
        EXPECT_EQ(s.GetElapsedMs(), 70000u) << "only running time counts";
    }
    {
        // A restart ten minutes later continues the stored session.
        w.Advance(10 * 60);
        OrvanConnectService s;
        s.SetSessionState(1);
        EXPECT_EQ(s.GetSessionId(), firstId);
        EXPECT_EQ(s.GetElapsedMs(), 70000u);
        s.SetSessionState(0);
    }
    {
        // One minute past the default resume timeout of 1800 s. The stored id is now too old, so a
        // new one is drawn and the elapsed time starts again at 0.
        w.Advance(31 * 60);
        OrvanConnectService s;
        s.SetSessionState(1);
        EXPECT_NE(s.GetSessionId(), firstId) << "31 minutes later";
        EXPECT_EQ(s.GetElapsedMs(), 0u);
        EXPECT_EQ(SessionWorld::prefs["orvan.player_sessionid"], std::to_string(s.GetSessionId()));
    }
}

// The update is sent on a resume, and just when the pause was strictly longer than 1800 s. The two
// pauses differ by a single second to fix that boundary.
TEST(ConnectService, TheStatisticsUpdateFollowsOnlyALongPauseOfAnInteractiveRun)
{
    SessionWorld w;
    OrvanConnectService s;
    s.SetSessionState(1);
    s.SetSessionState(2);
    w.Advance(1800);
    s.SetSessionState(3);
    EXPECT_TRUE(SessionWorld::posted.empty()) << "1800 s is not more than 1800 s";
    s.SetSessionState(2);
    w.Advance(1801);
    s.SetSessionState(3);
    ASSERT_EQ(SessionWorld::posted.size(), 1u);
    // The resume clears the moment of the pause to 0. Otherwise the old pause would be measured
    // again at a later resume.
    EXPECT_EQ(s.GetPausedAtSeconds(), 0);
    EXPECT_NE(SessionWorld::posted[0].find("&orvan=5.4.2f2&os="), std::string::npos) << SessionWorld::posted[0];
    EXPECT_NE(SessionWorld::posted[0].find("&platform=8&lang="), std::string::npos);
    EXPECT_EQ(SessionWorld::posted[0].find("&idfa="), std::string::npos) << "no advertising identifier known";
    // Pause and resume with the clock standing still: a break of 0 s sends nothing, even though an
    // update went out before.
    s.SetSessionState(2);
    s.SetSessionState(3);
    EXPECT_EQ(SessionWorld::posted.size(), 1u) << "the next resume needs a new long pause";

    SessionWorld::statsEnabled = false;   // a batch-mode run
    OrvanConnectService batch;
    batch.SetSessionState(1);
    batch.SetSessionState(2);
    // Far beyond 1800 s, so the missing post can come just from the switch. The pause is cleared
    // all the same.
    w.Advance(4000);
    batch.SetSessionState(3);
    EXPECT_EQ(SessionWorld::posted.size(), 1u);
    EXPECT_EQ(batch.GetPausedAtSeconds(), 0);
}

TEST(ConnectService, TheUpdateFormEscapesItsValuesByTheReportsRule)
{
    SessionWorld w;
    OrvanConnectService s;
    // The statistics report's escaping: blanks as '+', reserved bytes as %xx, ",()~" as they are.
    const std::string form = s.BuildHardwareStatsUpdateForm("a b&c=d,(x)~\n");
    // rfind with position 0 can match at the very start alone, so this is a prefix test. The rest
    // of the form depends on the machine and is not compared. Hex digits are lower case, as in
    // %3d.
    EXPECT_EQ(form.rfind("&orvanId=a+b%26c%3dd,(x)~%0a&orvan=5.4.2f2&os=", 0), 0u) << form;
}

TEST(ConnectService, StoredSessionNumbersAreReadByTheirLeadingDigits)
{
    SessionWorld w;
    // Preferences are text and may carry trailing characters: "4242x" reads as 4242 and "5000 ms"
    // as 5000. The background time is one minute ago, well inside the timeout, so the session is
    // continued.
    SessionWorld::prefs["orvan.player_sessionid"] = "4242x";
    SessionWorld::prefs["orvan.player_session_elapsed_time"] = "5000 ms";
    SessionWorld::prefs["orvan.player_session_background_time"] = std::to_string(SessionWorld::nowMs - 60000);
    OrvanConnectService s;
    s.SetSessionState(1);
    EXPECT_EQ(s.GetSessionId(), 4242u) << "the stored session continues";
    EXPECT_EQ(s.GetElapsedMs(), 5000u);
    s.SetSessionState(0);

    // No leading digit reads as 0: a new session.
    SessionWorld::prefs["orvan.player_sessionid"] = "x4242";
    // The clock has not moved since the last stop, so the unreadable id, not a long break, is what
    // makes this session new.
    OrvanConnectService fresh;
    fresh.SetSessionState(1);
    EXPECT_NE(fresh.GetSessionId(), 4242u);
    EXPECT_EQ(fresh.GetElapsedMs(), 0u);
}

// An identifier is taken from either of two folders. An unterminated value, another key, an empty
// file and no file at all give empty text instead of an error.
TEST(ConnectSettings, AnOldValuesFileGivesItsUserIdentifier)
{
    const std::string base = NewTestFolder("legacyuser");
    struct Case
    {
        const char* project;
        const char* folder;   // under Orvan/<project>/, null for no file
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"p1", "Analytics", R"({"sessionid":1,"userid":"abc","x":"y"})", "abc"},
        {"p2", "Cloud/Analytics", R"({"userid":"def"})", "def"},
        {"p3", "Analytics", R"({"userid":"open)", ""},
        {"p4", "Analytics", R"({"user":"abc"})", ""},
        {"p5", "Analytics", "", ""},
        {"p6", nullptr, "", ""},
    };
    for (const Case& c : cases)
    {
        if (c.folder)
        {
            const std::string folder = base + "/Orvan/" + c.project + "/" + c.folder;
            std::filesystem::create_directories(folder);
            // The stream is a temporary, destroyed at the end of this statement. That closes the
            // file and flushes the text before the reader opens it.
            std::ofstream(folder + "/values", std::ios::binary) << c.text;
        }
        EXPECT_EQ(ReadLegacyCloudUserId(base, c.project), c.expected) << c.project;
    }
}

// Goes through three stages on the same fields: defaults, a round trip through the binary form,
// and a reset. The values are set away from their defaults, so a field missing from the transfer
// would come back with its default and be noticed.
TEST(ConnectSettings, StartAtTheirDefaultsResetTheirFlagsAndKeepEveryFieldThroughTheBinaryForm)
{
    auto* settings = static_cast<OrvanConnectSettings*>(CreateObjectFromCode(ClassID(OrvanConnectSettings)));
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->m_Enabled);
    EXPECT_FALSE(settings->m_TestMode);
    EXPECT_TRUE(settings->m_TestEventUrl.empty() && settings->m_TestConfigUrl.empty());
    EXPECT_TRUE(settings->m_Analytics.m_InitializeOnStartup);
    // The listeners are the settings' own members, held by address and in a fixed order.
    ASSERT_EQ(settings->m_SettingsListeners.size(), 3u);
    EXPECT_EQ(settings->m_SettingsListeners[0], &settings->m_CrashReporting);
    EXPECT_EQ(settings->m_SettingsListeners[1], &settings->m_Purchasing);
    EXPECT_EQ(settings->m_SettingsListeners[2], &settings->m_Analytics);

    settings->m_Enabled = true;
    settings->m_TestMode = true;
    settings->m_TestEventUrl = "http://127.0.0.1:9/v1/events";
    settings->m_TestConfigUrl = "http://127.0.0.1:9/config";
    settings->m_CrashReporting.m_EventUrl = "http://127.0.0.1:9/crash";
    settings->m_CrashReporting.m_Enabled = true;
    // Just one of the two purchasing flags is set, so swapping them in the transfer would be
    // caught below.
    settings->m_Purchasing.m_TestMode = true;
    settings->m_Analytics.m_Enabled = true;
    settings->m_Analytics.m_InitializeOnStartup = false;
    settings->m_Analytics.m_TestConfigUrl = "c";
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(*settings, data);
    // A second, freshly made object, so what it holds after reading can have come just from the
    // data.
    auto* read = static_cast<OrvanConnectSettings*>(CreateObjectFromCode(ClassID(OrvanConnectSettings)));
    ASSERT_TRUE(ReadObjectFromVector(*read, data));
    EXPECT_TRUE(read->m_Enabled && read->m_TestMode);
    EXPECT_EQ(read->m_TestEventUrl, "http://127.0.0.1:9/v1/events");
    EXPECT_EQ(read->m_TestConfigUrl, "http://127.0.0.1:9/config");
    EXPECT_EQ(read->m_CrashReporting.m_EventUrl, "http://127.0.0.1:9/crash");
    EXPECT_TRUE(read->m_CrashReporting.m_Enabled);
    EXPECT_FALSE(read->m_Purchasing.m_Enabled);
    EXPECT_TRUE(read->m_Purchasing.m_TestMode);
    EXPECT_TRUE(read->m_Analytics.m_Enabled);
    EXPECT_FALSE(read->m_Analytics.m_InitializeOnStartup);
    EXPECT_EQ(read->m_Analytics.m_TestConfigUrl, "c");

    // Reset: the flags back, the addresses kept.
    read->ResetToContextDefaults();
    EXPECT_FALSE(read->m_Enabled || read->m_TestMode);
    EXPECT_EQ(read->m_TestEventUrl, "http://127.0.0.1:9/v1/events");
    EXPECT_FALSE(read->m_CrashReporting.m_Enabled);
    EXPECT_FALSE(read->m_Purchasing.m_TestMode);
    EXPECT_FALSE(read->m_Analytics.m_Enabled);
    // A reset means going back to the default, not to false: this flag was read as false and
    // returns to true.
    EXPECT_TRUE(read->m_Analytics.m_InitializeOnStartup);
    EXPECT_EQ(read->m_Analytics.m_TestConfigUrl, "c");
    DestroyObject(read);
    DestroyObject(settings);
}
