/*
 * Checks how logged exceptions become posted reports. Messages enter through the engine's log
 * callbacks; the reporter posts the first occurrence of an exception at once, counts repeats and
 * posts their number when it is flushed. Session states start, pause and end the reporter. Posts
 * go to a recording function instead of the network, and the project id comes from player settings
 * installed for each test.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "Runtime/Analytics/ConnectSettings.h"
#include "Runtime/Analytics/ExceptionReporter.h"
#include "Runtime/Analytics/Tests/AnalyticsTestEnvironment.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"

namespace
{
using OrvanEngine::Connect::ExceptionReportingSession;
using OrvanEngine::Connect::ExceptionReporter;

struct ReportPost
{
    std::string url, body;
    WWWHeaderMap headers;
};
// Points to the running fixture's vector. The poster is a plain function and has no other way to
// reach it.
std::vector<ReportPost>* s_ReportPosts = nullptr;
WWW* RecordReport(const std::string& url, const std::string& body, const WWWHeaderMap& headers)
{
    s_ReportPosts->push_back({url, body, headers});
    return nullptr;
}

// Holds the session object under test next to the address and switch passed with each state
// change, so a test can alter either one before the next state.
class ExceptionReports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_ReportPosts = &posts;
        OrvanEngine::Connect::SetExceptionReportPoster(&RecordReport);
        analytics_test::InstallPlayerSettings("proj-7");
    }
    void TearDown() override
    {
        // Shut down first, while the recorder and its vector are still in place, so a report
        // posted at this point would still land in the fixture.
        settings.Shutdown();
        OrvanEngine::Connect::SetExceptionReportPoster(nullptr);
        s_ReportPosts = nullptr;
        analytics_test::RemovePlayerSettings();
    }
    void Session(int state) { settings.OnSessionStateChanged(state, eventUrl, enabled); }
    ExceptionReporter& Started()
    {
        // State 1 creates the reporter. The reference returned below stays valid until the session
        // drops the reporter, as state 0 does.
        Session(1);
        EXPECT_NE(settings.GetReporter(), nullptr);
        return *settings.GetReporter();
    }
    // Through the engine's log list, as the logging thread passes it.
    static void Log(const char* message, const char* stack, int type) { GetEngineCallbacks().logMessage.Invoke(message, stack, type, true); }
    unsigned Counter(size_t post) const
    {
        rapidjson::Document d;
        d.Parse(posts.at(post).body.c_str());
        // 9999 stands for a missing or unreadable counter, so that it cannot be mistaken for a
        // count the tests expect.
        return d.IsObject() && d.HasMember("counter") ? d["counter"].GetUint() : 9999u;
    }
    std::string Member(size_t post, const char* name) const
    {
        rapidjson::Document d;
        d.Parse(posts.at(post).body.c_str());
        return d.IsObject() && d.HasMember(name) && d[name].IsString() ? d[name].GetString() : "<absent>";
    }

    ExceptionReportingSession settings;
    std::string eventUrl = "http://127.0.0.1:9/crash";
    bool enabled = true;
    std::vector<ReportPost> posts;
};
} // namespace

// The counter tells how many occurrences a post stands for. The first post has 1, and a later
// flush sends just the repeats since then, so the sum of the counters is the true number.
TEST_F(ExceptionReports, PostsTheFirstOccurrenceAndCountsRepeatsUntilThePause)
{
    ExceptionReporter& reporter = Started();
    EXPECT_EQ(reporter.GetUrl(), "http://127.0.0.1:9/crash/proj-7");
    // Plain logs, warnings and errors are ignored; the exception type alone is reported.
    Log("a warning", "w()", kLogTypeWarning);
    Log("an error", "e()", kLogTypeError);
    Log("a log", "l()", kLogTypeLog);
    EXPECT_TRUE(posts.empty());

    // Three equal exceptions: one is posted at once with counter 1, and two stay pending until the
    // pause.
    for (int i = 0; i < 3; ++i)
        Log("NullReferenceException: boom", "Game.Update()", kLogTypeException);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].url, "http://127.0.0.1:9/crash/proj-7");
    EXPECT_EQ(posts[0].headers, (WWWHeaderMap{{"Content-Type", "application/json"}}));
    EXPECT_EQ(posts[0].body.rfind("{\"project_id\":\"proj-7\",\"message\":\"NullReferenceException: boom\",\"stack_trace\":\"Game.Update()\","
                                  "\"version\":\"2.5.1\",\"os\":",
                                  0),
              0u)
        << posts[0].body;
    EXPECT_EQ(Counter(0), 1u);

    Session(2);   // pause: the two repeats
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(Counter(1), 2u);
    Session(2);   // nothing pending
    EXPECT_EQ(posts.size(), 2u);
    Session(3);
    // After the flush the same exception is still known, so this may be either posted or held
    // back; the expected third post shows that the flushed entry starts over with a counter of 1.
    Log("NullReferenceException: boom", "Game.Update()", kLogTypeException);
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(Counter(2), 1u);
    // Quit: the reporter goes, and with it the log listener.
    Session(0);
    EXPECT_EQ(settings.GetReporter(), nullptr);
    Log("NullReferenceException: boom", "Game.Update()", kLogTypeException);
    EXPECT_EQ(posts.size(), 3u);
}

// Messages are cut to 255 bytes, so the added A and B fall away. Stacks are compared by their
// first 4096 bytes but posted whole: 5000 + 1 characters arrive, although the last one plays no
// part in the comparison.
TEST_F(ExceptionReports, CountsMessagesEqualInTheirFirstBytesAsOne)
{
    ExceptionReporter& reporter = Started();
    const std::string message(300, 'm');
    const std::string stack(5000, 's');
    Log((message + "A").c_str(), (stack + "1").c_str(), kLogTypeException);
    Log((message + "B").c_str(), (stack + "2").c_str(), kLogTypeException);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(Member(0, "message"), std::string(255, 'm'));
    EXPECT_EQ(Member(0, "stack_trace").size(), 5001u);
    EXPECT_EQ(reporter.GetReportCount(), 1u);
    // A difference inside the first 4096 bytes of the stack is another report.
    std::string other = stack;
    // Index 4095 is the last byte compared, so this is the latest place where a difference still
    // makes another report.
    other[4095] = 'x';
    Log(message.c_str(), other.c_str(), kLogTypeException);
    EXPECT_EQ(posts.size(), 2u);
    // Flush answers the number of reports it posted.
    EXPECT_EQ(reporter.Flush(), 1);   // only the first has a pending repeat
}

// The reporter holds 100 distinct exceptions. One more is still posted, but then pending repeats
// are flushed and the reporter turns itself off.
TEST_F(ExceptionReports, The101stDistinctExceptionFlushesAndEndsReporting)
{
    ExceptionReporter& reporter = Started();
    Log("exception 0", "", kLogTypeException);
    Log("exception 0", "", kLogTypeException);   // one pending repeat
    for (int i = 1; i < 100; ++i)
        Log(("exception " + std::to_string(i)).c_str(), "", kLogTypeException);
    // Exceptions 0 to 99 give 100 posts; the repeat of the first is counted, not posted.
    EXPECT_EQ(posts.size(), 100u);
    EXPECT_TRUE(reporter.IsActive());
    Log("exception 100", "", kLogTypeException);
    // The 101st is posted, then the pending count of the first.
    ASSERT_EQ(posts.size(), 102u);
    EXPECT_EQ(Member(100, "message"), "exception 100");
    EXPECT_EQ(Member(101, "message"), "exception 0");
    EXPECT_EQ(Counter(101), 1u);
    EXPECT_FALSE(reporter.IsActive());
    Log("exception 200", "", kLogTypeException);
    EXPECT_EQ(posts.size(), 102u);
    // The next session start keeps the inactive reporter.
    Session(1);
    // Keeping the same reporter is what makes the limit last: a new one would begin again with an
    // empty list.
    EXPECT_EQ(settings.GetReporter(), &reporter);
}

// Three reasons to stay off, one at a time: an empty project id, the switch, and no player
// settings at all. The others are put right before each check.
TEST_F(ExceptionReports, StaysOffWithoutAProjectOrWhenDisabled)
{
    analytics_test::InstallPlayerSettings("");
    Session(1);
    EXPECT_EQ(settings.GetReporter(), nullptr);
    analytics_test::InstallPlayerSettings("proj-7");
    enabled = false;
    Session(1);
    EXPECT_EQ(settings.GetReporter(), nullptr);
    analytics_test::RemovePlayerSettings();
    enabled = true;
    Session(1);
    EXPECT_EQ(settings.GetReporter(), nullptr);
    Log("NullReferenceException", "", kLogTypeException);
    EXPECT_TRUE(posts.empty());
}

// Here the states arrive through the engine's callback list, as state, session id and elapsed
// time, instead of by direct calls. SetOwner subscribes the settings, even with a null owner, and
// Shutdown ends it.
TEST_F(ExceptionReports, TheCrashReportingSettingsFollowTheSessionStatesOnceOwned)
{
    OrvanEngine::Connect::CrashReportingSettings crash;
    crash.m_EventUrl = "http://127.0.0.1:9/events";
    crash.m_Enabled = true;
    CallbackArray<int, uint64_t, uint64_t>& states = GetEngineCallbacks().analyticsSessionStateChanged;
    states.Invoke(1, 7, 0);
    EXPECT_EQ(crash.m_Reporting.GetReporter(), nullptr);   // not owned yet
    crash.SetOwner(nullptr);
    states.Invoke(1, 7, 0);
    ASSERT_NE(crash.m_Reporting.GetReporter(), nullptr);
    EXPECT_EQ(crash.m_Reporting.GetReporter()->GetUrl(), "http://127.0.0.1:9/events/proj-7");
    Log("IndexOutOfRangeException", "List.get_Item()", kLogTypeException);
    Log("IndexOutOfRangeException", "List.get_Item()", kLogTypeException);
    // The pause flushes the one repeat, which gives the second post with a counter of 1.
    states.Invoke(2, 7, 10);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(Counter(1), 1u);
    states.Invoke(0, 7, 20);
    EXPECT_EQ(crash.m_Reporting.GetReporter(), nullptr);
    crash.Shutdown();
    // A start after Shutdown must not bring the reporter back.
    states.Invoke(1, 8, 0);
    EXPECT_EQ(crash.m_Reporting.GetReporter(), nullptr);
}
