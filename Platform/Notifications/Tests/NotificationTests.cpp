/*
 * Checks payload parsing, the local-notification service and the way the application passes both
 * on to its delegate. The first tests call the parser and the service directly with made-up dates.
 * The last two launch the shared Application in a temporary home, and a delegate writes its
 * callbacks into a log that is compared as a whole, so order counts as well as content. The
 * service and the application are shared objects, so tests that change them reset them before they
 * end.
 */
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Folders.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Notifications/NotificationStore.h"
#include "Platform/Shell/Application.h"
#include "Platform/Shell/RunLoop.h"
#include "Platform/Tests/TempFolder.h"

#include <gtest/gtest.h>

using namespace pal;

namespace
{
    // Expected and actual values both come through FromProperty, so their numbers carry the same
    // type codes. This matters because equality compares the codes: an Int32(7) would not equal
    // the 7 read here.
    InfoValue Json(const char* text)
    {
        PropertyValue p;
        EXPECT_TRUE(ParseJSON(text, p));
        return InfoValue::FromProperty(p);
    }
}

TEST(RemoteNotificationRecords, ReadTheApsEntryAndKeepTheOtherKeys)
{
    struct Case
    {
        const char* payload;
        const char* alert;
        bool hasAction;
        int badge;
        const char* sound;
        const char* userInfo;   // JSON, or null for none
    };
    // The rows cover a plain alert with all fields, an alert dictionary, a dictionary without a
    // body, an alert of the wrong kind, and a payload with no "aps" at all. In the last three the
    // alert text stays empty and hasAction stays true.
    const Case cases[] = {
        {R"({"aps": {"alert": "plain text", "badge": 3, "sound": "ding.caf"}})", "plain text", true, 3, "ding.caf", nullptr},
        {R"({"aps": {"alert": {"body": "from dict", "show-view": false}}, "level": 7, "who": {"a": [1, "x"]}})", "from dict", false, 0, "",
         R"({"level": 7, "who": {"a": [1, "x"]}})"},
        {R"({"aps": {"alert": {"show-view": true}}})", "", true, 0, "", nullptr},
        {R"({"aps": {"alert": 12}, "k": "v"})", "", true, 0, "", R"({"k": "v"})"},
        {R"({"only": "data"})", "", true, 0, "", R"({"only": "data"})"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.payload);
        const RemoteNotificationRecord r = ParseRemoteNotification(Json(k.payload));
        EXPECT_EQ(r.alertBody, k.alert);
        EXPECT_EQ(r.hasAction, k.hasAction);
        EXPECT_EQ(r.applicationIconBadgeNumber, k.badge);
        EXPECT_EQ(r.soundName, k.sound);
        // Null stands for user info of kind none; an empty dictionary would fail the check below.
        if (k.userInfo)
            EXPECT_EQ(r.userInfo, Json(k.userInfo));
        else
            EXPECT_TRUE(r.userInfo.IsNone());
    }
}

TEST(LocalNotificationService, FiresDueNotificationsInDateOrderAndRepeats)
{
    LocalNotificationService& s = LocalNotificationService::Shared();
    // The service is shared by the whole process, so leftovers of another test are cleared before
    // the handler is set.
    s.Reset();
    std::vector<std::string> fired;
    // The handler refers to the local `fired`, and the Reset at the end lets go of it before the
    // vector is destroyed. The date in the text shows which occurrence was delivered.
    s.SetDeliveryHandler([&](const LocalNotification& n) { fired.push_back(*n.alertBody + "@" + std::to_string(static_cast<int>(*n.fireDate))); });

    auto make = [](const char* body, double date, int64_t repeat = 0) {
        LocalNotification n = LocalNotification::Make();
        n.alertBody = body;
        n.fireDate = date;
        n.repeatInterval = repeat;
        return n;
    };
    const LocalNotification later = make("later", 300);
    s.Schedule(later);
    s.Schedule(make("first", 100));
    s.Schedule(make("minutely", 150, kCalendarUnitMinute));
    LocalNotification copy = later;   // a copy names the same notification
    ASSERT_EQ(s.Scheduled().size(), 3u);
    // "later" was scheduled first, so this shows that the list is ordered by date and not by
    // insertion.
    EXPECT_EQ(*s.Scheduled().front().alertBody, "first");

    // One second before the earliest date, so nothing may fire yet.
    s.FireDue(99);
    EXPECT_TRUE(fired.empty());
    s.FireDue(160);
    EXPECT_EQ(fired, (std::vector<std::string>{"first@100", "minutely@150"}));
    // The repeating one is due again a minute after its date.
    ASSERT_EQ(s.Scheduled().size(), 2u);
    // 150 plus one 60-second step is 210, the first one after 160. "later" at 300 is the other
    // entry left.
    EXPECT_EQ(*s.Scheduled().front().fireDate, 210);

    // Removes "later" through its copy, so the jump far ahead below finds the repeating
    // notification alone.
    s.Cancel(copy);
    fired.clear();
    // Far past its date: it fires once and comes round after now.
    s.FireDue(1000000);
    EXPECT_EQ(fired, (std::vector<std::string>{"minutely@210"}));
    ASSERT_EQ(s.Scheduled().size(), 1u);
    // From 210 to 1000000 are 999790 seconds, or 16663 whole minutes. One more step gives 210 +
    // 16664 * 60 = 1000050.
    EXPECT_EQ(*s.Scheduled().front().fireDate, 1000050);

    fired.clear();
    LocalNotification now = LocalNotification::Make();
    now.alertBody = "now";
    now.fireDate = 5;
    s.PresentNow(now);
    EXPECT_TRUE(fired.empty());   // at the next firing point, not inside the call
    // Delivered although its date, 5, is later than 0: PresentNow bypasses the date check. The
    // repeating one at 1000050 stays scheduled until CancelAll.
    s.FireDue(0);
    EXPECT_EQ(fired, (std::vector<std::string>{"now@5"}));
    s.CancelAll();
    EXPECT_TRUE(s.Scheduled().empty());
    s.Reset();
}

TEST(LocalNotificationService, RepeatDatesFollowTheCalendarUnit)
{
    // 2001-01-15 00:00 UTC, then monthly and yearly in whole calendar steps.
    const double jan15 = 14 * 86400.0;
    // January has 31 days, so the step lands on 15 February.
    EXPECT_EQ(*NextRepeatDate(jan15, kCalendarUnitMonth, jan15), jan15 + 31 * 86400.0);
    // 2001 is not a leap year, hence 365 days.
    EXPECT_EQ(*NextRepeatDate(jan15, kCalendarUnitYear, jan15), jan15 + 365 * 86400.0);
    // With two units set the smaller one wins, so the next date is a day away and not a month.
    EXPECT_EQ(*NextRepeatDate(jan15, kCalendarUnitDay | kCalendarUnitMonth, jan15 + 10), jan15 + 86400.0);
    // Ten years on: still a 15th.
    const double tenYears = *NextRepeatDate(jan15, kCalendarUnitMonth, jan15 + 3650 * 86400.0);
    EXPECT_GT(tenYears, jan15 + 3650 * 86400.0);
    // The exact answer is 15 January 2011, 3652 days after the start because 2004 and 2008 are
    // leap years. The bounds leave a window of 31 days, the longest a month can be.
    EXPECT_LT(tenYears, jan15 + 3681 * 86400.0);
    EXPECT_FALSE(NextRepeatDate(jan15, 0, jan15).has_value());
    EXPECT_FALSE(NextRepeatDate(jan15, kCalendarUnitEra, jan15).has_value());
    // 1e300 is a finite number, so it passes the isfinite check and is stopped by the limit on the
    // gap, before the month loop starts.
    EXPECT_FALSE(NextRepeatDate(jan15, kCalendarUnitMonth, 1e300).has_value());
}

TEST(LocalNotificationService, CalendarIdentifiersRoundTrip)
{
    // Fixes the table size, so that 10 is the last valid value and 11 the first that gives null in
    // the checks below.
    ASSERT_EQ(CalendarIdentifierCount(), 11);
    for (int i = 0; i < CalendarIdentifierCount(); ++i)
        EXPECT_EQ(CalendarIdentifierValue(CalendarIdentifierName(i)), i);
    EXPECT_STREQ(CalendarIdentifierName(10), "iso8601");
    EXPECT_EQ(CalendarIdentifierName(11), nullptr);
    EXPECT_EQ(CalendarIdentifierValue("mayan"), -1);
}

namespace
{
    // The application creates the delegate through the registered factory, so a test cannot hand
    // it a vector. The log is therefore a static pointer, which has to be set before Launch.
    struct NotifiedDelegate : ApplicationDelegate
    {
        static std::vector<std::string>* log;
        bool DidFinishLaunching(const LaunchOptions& o) override
        {
            // Logs the number of top-level entries of the remote payload, with 0 when there is
            // none.
            log->push_back("launch local=" + std::string(o.localNotification ? *o.localNotification->alertBody : "-") +
                           " remote=" + std::to_string(o.remoteNotification ? o.remoteNotification->Entries().size() : 0));
            return true;
        }
        void DidReceiveLocalNotification(const LocalNotification& n) override { log->push_back("local " + n.alertBody.value_or("")); }
        void DidRegisterForRemoteNotifications(const std::string& token) override { log->push_back("token " + token); }
        // A null description is logged as "-", which keeps a failure without a reason apart from
        // one with an empty text.
        void DidFailToRegisterForRemoteNotifications(const std::string* d) override { log->push_back("failed " + (d ? *d : std::string("-"))); }
        bool OpenURL(const std::string& url, const std::string& source, const InfoValue&) override
        {
            log->push_back("url " + url + " from " + source);
            return true;
        }
    };
    std::vector<std::string>* NotifiedDelegate::log = nullptr;
}

TEST(ApplicationNotifications, LaunchOptionsComeFirstAndTheClockFiresScheduledOnes)
{
    TempFolder home;
    setenv("ORVAN_HOME", home.Path().c_str(), 1);
    ResetFolderCache();
    std::vector<std::string> log;
    NotifiedDelegate::log = &log;
    RegisterDelegateClass("NotifiedDelegate", [] { return std::make_unique<NotifiedDelegate>(); });
    WriteText(home / "launch.json", R"({"localNotification": {"alertBody": "wake up", "userInfo": {"k": 1}},
        "remoteNotification": {"aps": {"alert": "hi"}, "x": 2}, "url": "game://level/2", "sourceApplication": "com.example.mail"})");
    LaunchOptions launch;
    ASSERT_TRUE(LoadLaunchOptions(home / "launch.json", launch));
    ShellOptions o;
    o.bundle = home.Path();
    Application& app = Application::Shared();
    ASSERT_TRUE(app.Launch("NotifiedDelegate", o, launch));
    // remote=2 counts "aps" and "x". The launch callback has to come before the URL is opened.
    EXPECT_EQ(log, (std::vector<std::string>{"launch local=wake up remote=2", "url game://level/2 from com.example.mail"}));

    // Headless, a display refresh is 1/60 s of date.
    SetDateNow(5000);
    LocalNotification n = LocalNotification::Make();
    n.alertBody = "tea is ready";
    // Half a second is 30 refreshes of 1/60 s. The first 20 bring the date to about 5000.33 and
    // nothing fires; 20 more bring it to about 5000.67, past the date.
    n.fireDate = 5000.5;
    LocalNotificationService::Shared().Schedule(n);
    log.clear();
    app.AdvanceDisplayFrames(20);
    EXPECT_TRUE(log.empty());
    app.AdvanceDisplayFrames(20);
    EXPECT_EQ(log, (std::vector<std::string>{"local tea is ready"}));

    // Push registration: no push service fails, a token answers.
    log.clear();
    app.RegisterForRemoteNotifications();
    // The answer is looked for after the main queue has run, for the failure as well as for the
    // token.
    app.PumpMainQueue();
    app.SetPushServiceToken(std::string("\x01\x02", 2));
    app.RegisterForRemoteNotifications();
    app.PumpMainQueue();
    // Length 8 is the six characters of "token " and the two token bytes.
    EXPECT_EQ(log, (std::vector<std::string>{"failed no push service is available on this device", std::string("token \x01\x02", 8)}));

    app.Reset();
    unsetenv("ORVAN_HOME");
    ResetFolderCache();
}

TEST(ApplicationNotifications, AScenarioDeliversNotificationsTokensAndURLs)
{
    TempFolder home;
    setenv("ORVAN_HOME", home.Path().c_str(), 1);
    ResetFolderCache();
    std::vector<std::string> log;
    NotifiedDelegate::log = &log;
    RegisterDelegateClass("NotifiedDelegate", [] { return std::make_unique<NotifiedDelegate>(); });
    // Frame 2 holds two events, which are expected in the order they are written. The first
    // registrationFailed has no "error" and reaches the delegate as null, logged as "-".
    WriteText(home / "scenario.json", R"({"events": [
        {"frame": 1, "do": "localNotification", "alertBody": "hello"},
        {"frame": 2, "do": "deviceToken", "token": "abc"},
        {"frame": 2, "do": "registrationFailed"},
        {"frame": 3, "do": "registrationFailed", "error": "offline"},
        {"frame": 4, "do": "openURL", "url": "game://x", "sourceApplication": "shell"},
        {"frame": 5, "do": "remoteNotification", "payload": {"aps": {"alert": "p"}}, "fetch": true}]})");
    ShellOptions o;
    o.bundle = home.Path();
    o.scenario = home / "scenario.json";
    // Eight frames leave room after the last event, which is on frame 5.
    o.frames = 8;
    Application& app = Application::Shared();
    ASSERT_TRUE(app.Launch("NotifiedDelegate", o));
    EXPECT_EQ(app.Run(), 0);
    // The remote notification adds no line, as NotifiedDelegate does not override a callback for
    // it; its effect is checked through LastFetchResult instead.
    EXPECT_EQ(log, (std::vector<std::string>{"launch local=- remote=0", "local hello", "token abc", "failed -", "failed offline", "url game://x from shell"}));
    EXPECT_EQ(app.LastFetchResult(), 1);   // the default answer: no new data
    app.Reset();
    unsetenv("ORVAN_HOME");
    ResetFolderCache();
}
