/*
 * Checks the native helper functions the game calls and the app delegate that reports a tapped
 * push notification, against the platform layer in pal. The helpers, the device profile, the
 * bundle's info dictionary and the home screen keep their state outside the tests, so the fixture
 * resets or restores it around each one. Table tests set up platform state per case, call a helper
 * and add the case's label to the failure message. The feedback test sends HTTP requests to a
 * loopback server and reads back the last one received, so its running request count has to stay
 * exact.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Classes/GameNative/NativeHelpers.h"
#include "Classes/GameNative/QVXAppDelegate.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Notifications/InfoValue.h"
#include "Platform/Shell/Application.h"
#include "Platform/Shell/HomeScreen.h"
#include "Platform/URLConnection/Tests/LoopbackServer.h"

namespace
{
// Saves the device profile and the bundle's dictionary by value, so a test may replace either one
// freely.
class GameNative : public ::testing::Test
{
protected:
    // The resets run here as well as in TearDown, so a test does not depend on what earlier code
    // in the process left behind.
    void SetUp() override
    {
        m_Device = pal::CurrentDevice();
        m_Info = pal::MainBundle().InfoDictionary();
        ResetNativeHelpers();
        pal::HomeScreen::Reset();
        gamenative::ResetMessageApiFeedbackUrlFormat();
    }
    // GoogleTest calls this after a failed ASSERT too, so a test that returns early still hands
    // the original device and bundle back.
    void TearDown() override
    {
        pal::SetCurrentDevice(m_Device);
        pal::MainBundle().SetInfoDictionary(m_Info);
        ResetNativeHelpers();
        pal::HomeScreen::Reset();
        gamenative::ResetMessageApiFeedbackUrlFormat();
    }
    // Changes one field of a copy of the current profile and installs the copy, which leaves the
    // languages and the other fields as they were.
    static void SetSystemVersion(const char* version)
    {
        pal::DeviceProfile d = pal::CurrentDevice();
        d.systemVersion = version;
        pal::SetCurrentDevice(d);
    }
    // Takes ownership of a malloc'd string from a helper and frees it. Null becomes "(null)",
    // because building a std::string from a null pointer is undefined; a failed comparison then
    // also tells null from empty text.
    static std::string Taken(char* text)
    {
        std::string out = text ? text : "(null)";
        std::free(text);
        return out;
    }

private:
    // Written in SetUp and handed back in TearDown.
    pal::DeviceProfile m_Device;
    pal::PropertyValue m_Info;
};

// Builds a dictionary value from a braced list. Calls can be nested, which is how the aps/alert
// payloads below are made.
pal::InfoValue Dictionary(std::initializer_list<std::pair<const char*, pal::InfoValue>> entries)
{
    pal::InfoValue d = pal::InfoValue::Dictionary();
    for (const auto& [key, value] : entries)
        d.Set(key, value);
    return d;
}
} // namespace

// Which local notification opened the app: the "id" entry, one match, then none.
TEST_F(GameNative, ALocalNotificationLaunchMatchesItsIdOnce)
{
    struct Case
    {
        const char* name;
        // Without a value, the case records no dictionary at all, which differs from a dictionary
        // that lacks "id".
        std::optional<pal::InfoValue> userInfo;
        int32_t asked;
        bool matches;
    };
    // The id is converted before it is compared: the text "12" matches 12, the real 7.9 matches 7,
    // and a missing id counts as 0. The 64-bit case is 1 << 40, whose low 32 bits are all zero, so
    // plain truncation would match the 0 asked for; the expected false rules that out.
    const Case cases[] = {
        {"id 5", Dictionary({{"id", pal::InfoValue::Int32(5)}}), 5, true},
        {"id 5 asked 6", Dictionary({{"id", pal::InfoValue::Int32(5)}}), 6, false},
        {"no id records 0", Dictionary({{"other", pal::InfoValue::Int32(5)}}), 0, true},
        {"id as text", Dictionary({{"id", pal::InfoValue::String("12")}}), 12, true},
        {"id beyond 32 bits", Dictionary({{"id", pal::InfoValue::Int64(int64_t(1) << 40)}}), 0, false},
        {"id as a real", Dictionary({{"id", pal::InfoValue::Double(7.9)}}), 7, true},
        {"none recorded", std::nullopt, kNoLocalNotificationId, false},
    };
    for (const Case& c : cases)
    {
        // Each case starts with a null launch, and "none recorded" stops there. Asking for
        // kNoLocalNotificationId must then give false, so the marker for no id cannot pass as a
        // real one.
        recordLocalNotificationLaunch(nullptr);
        if (c.userInfo)
            recordLocalNotificationLaunch(&*c.userInfo);
        EXPECT_EQ(wasLaunchedByLocalNotification(c.asked), c.matches) << c.name;
        // Asked again with the same id, so a launch is reported to the game once. Cases that did
        // not match must stay false here too.
        EXPECT_FALSE(wasLaunchedByLocalNotification(c.asked)) << c.name << ": a match consumes the record";
    }
}

// The remote alert that opened the app: a text alert or the alert's body.
TEST_F(GameNative, ARemoteNotificationLaunchMatchesItsAlertTextOnce)
{
    struct Case
    {
        const char* name;
        std::optional<pal::InfoValue> payload;
        const char* asked;
        bool matches;
    };
    // The alert in its dictionary form, where the text sits under "body" instead of being the
    // alert itself.
    const pal::InfoValue bodyAlert = Dictionary({{"body", pal::InfoValue::String("Your chest is ready")}});
    // The whole text has to match: "Come" does not match "Come back". An alert without a body is
    // not the same as an empty text, so asking for "" gives false, and an alert outside "aps" is
    // ignored.
    const Case cases[] = {
        {"text alert", Dictionary({{"aps", Dictionary({{"alert", pal::InfoValue::String("Come back")}})}}), "Come back", true},
        {"body of the alert", Dictionary({{"aps", Dictionary({{"alert", bodyAlert}})}}), "Your chest is ready", true},
        {"other text", Dictionary({{"aps", Dictionary({{"alert", pal::InfoValue::String("Come back")}})}}), "Come", false},
        {"alert without body", Dictionary({{"aps", Dictionary({{"alert", Dictionary({})}})}}), "", false},
        {"no aps", Dictionary({{"alert", pal::InfoValue::String("x")}}), "x", false},
        {"null text", Dictionary({{"aps", Dictionary({{"alert", pal::InfoValue::String("x")}})}}), nullptr, false},
        {"nothing recorded", std::nullopt, "x", false},
    };
    for (const Case& c : cases)
    {
        // Passes a pointer into the case's optional, or null when the case has no payload.
        recordRemoteNotificationLaunch(c.payload ? &*c.payload : nullptr);
        EXPECT_EQ(wasLaunchedByRemoteNotification(c.asked), c.matches) << c.name;
        EXPECT_FALSE(wasLaunchedByRemoteNotification(c.asked)) << c.name << ": a match consumes the record";
    }
}

// The features that depend on the system version, read as the float its text starts with.
TEST_F(GameNative, SystemVersionGatesNotificationTypesAndTheRatingPrompt)
{
    struct Case
    {
        const char* version;
        bool types, review;
    };
    // The table steps over both limits: notification types are expected from 8.0 and the review
    // prompt from 10.3, with 10.2 just below it. "10.3.1" reads as 10.3, since the number ends at
    // the second dot.
    const Case cases[] = {{"7.1", false, false}, {"8.0", true, false}, {"10.2", true, false}, {"10.3", true, true}, {"10.3.1", true, true}, {"11.0", true, true}};
    for (const Case& c : cases)
    {
        SetSystemVersion(c.version);
        // The application object is shared by the cases, so the registered types are set back to 0
        // first. Otherwise a 7 from an earlier case could stand in for a registration that did not
        // happen.
        pal::Application::Shared().RegisterUserNotificationSettings(0);
        EXPECT_EQ(registerNotificationTypes(false), c.types) << c.version;
        EXPECT_EQ(pal::Application::Shared().RegisteredNotificationTypes(), c.types ? 7 : 0) << c.version;
        EXPECT_EQ(isStoreReviewAvailable(), c.review) << c.version;
        // The prompt count runs on over the cases, so the difference around the call is compared:
        // 1 where the prompt is available, 0 where it is not.
        const int32_t before = pal::HomeScreen::StoreReviewPromptCount();
        requestStoreReview();
        EXPECT_EQ(pal::HomeScreen::StoreReviewPromptCount() - before, c.review ? 1 : 0) << c.version;
    }
}

TEST_F(GameNative, BadgeLocaleAndCollectorSettings)
{
    setIconBadgeNumber(3);
    refreshIconBadge();
    EXPECT_EQ(getIconBadgeNumber(), 3) << "a refresh leaves the number";
    // Sets the badge through the second helper and reads it from the home screen, not through
    // getIconBadgeNumber, to show that the number reaches the system.
    setApplicationBadgeNumber(8);
    EXPECT_EQ(pal::HomeScreen::IconBadgeNumber(), 8);

    pal::DeviceProfile d = pal::CurrentDevice();
    // Both helpers use the first language of the list. The locale identifier turns its hyphen into
    // an underscore, "en-GB" to "en_GB", while the preferred language keeps it.
    d.languages = {"en-GB", "tr"};
    pal::SetCurrentDevice(d);
    EXPECT_EQ(Taken(getCurrentLocaleIdentifier()), "en_GB");
    EXPECT_EQ(Taken(getPreferredLanguage()), "en-GB");
    // With no languages the result is an empty string and not null; Taken would show null as
    // "(null)".
    d.languages.clear();
    pal::SetCurrentDevice(d);
    EXPECT_EQ(Taken(getPreferredLanguage()), "");
    EXPECT_EQ(copyCString(nullptr), nullptr);

    // Read before the setter runs, because 3 is the value expected while nothing has been set.
    EXPECT_EQ(GcFreeSpaceDivisor(), 3);
    setGcFreeSpaceDivisor(16);
    EXPECT_EQ(GcFreeSpaceDivisor(), 16);
}

// The delivery id is one path segment and the device id a JSON string, whatever they hold.
TEST_F(GameNative, FeedbackIdsAreEncodedSafely)
{
    struct Case
    {
        const char* in;
        const char* segment;
    };
    // An encoded slash cannot start a new path segment, so "a/../b" stays one segment and its
    // inner dots need no change. A segment that is just "." or ".." would be resolved away as a
    // relative path step, so there the dots are encoded; the dot in "a.b" is left alone.
    const Case segments[] = {{"abc", "abc"}, {"a/../b", "a%2F..%2Fb"}, {"..", "%2E%2E"}, {".", "%2E"}, {"a.b", "a.b"}, {"a b?#", "a%20b%3F%23"}};
    for (const Case& c : segments)
        EXPECT_EQ(gamenative::EncodePathSegment(c.in), c.segment) << c.in;

    EXPECT_EQ(gamenative::FeedbackBody("d1"), R"({"action":"selected","deviceId":"d1"})");
    const std::string quoted = gamenative::FeedbackBody("d\"1");
    EXPECT_EQ(quoted, R"({"action":"selected","deviceId":"d\"1"})");
    // The body for d1 has 37 characters. The quote inside the id adds two, itself and its
    // backslash, which gives 39.
    EXPECT_EQ(quoted.size(), 39u);
    // A round trip through a JSON parser: quote, backslash, newline and control character must
    // come back unchanged. JSON does not allow raw control characters in a string, so an unescaped
    // one would break the parse.
    for (const char* id : {"d\"1", "back\\slash", "line\nbreak\x01"})
    {
        rapidjson::Document doc;
        doc.Parse(gamenative::FeedbackBody(id).c_str());
        // Stops the test here, since the lookups below need a parsed object.
        ASSERT_FALSE(doc.HasParseError()) << id;
        EXPECT_EQ(std::string(doc["deviceId"].GetString()), id);
        EXPECT_EQ(std::string(doc["action"].GetString()), "selected");
    }
}

// A tapped push notification's feedback: the live or the testing host by "IsLive",
// the exact request; a payload without its ids sends nothing.
TEST_F(GameNative, TheFeedbackPostGoesToTheHostTheBuildNames)
{
    LoopbackServer server([](const LoopbackRequest&, LoopbackConnection& c) { c.Send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"); });
    struct Case
    {
        const char* name;
        std::optional<bool> live;
        const char* target;
    };
    const Case cases[] = {
        {"live", true, "/live/games/qvxhaven/pushnotification/deliveries/abc/feedback"},
        {"testing", false, "/testing/games/qvxhaven/pushnotification/deliveries/abc/feedback"},
        {"no flag", std::nullopt, "/testing/games/qvxhaven/pushnotification/deliveries/abc/feedback"},
    };
    QVXAppDelegate app;
    // Running total of expected requests. WaitForRequests is given the total since the server
    // started, so it goes up by one just before each wait.
    size_t sent = 0;
    for (const Case& c : cases)
    {
        pal::PropertyValue info = pal::PropertyValue::Dictionary();
        // One host ends in a slash and the other does not. Both must give a target with a single
        // slash before "games".
        info.Entries()[gamenative::kMessageLiveHostKey] = (pal::PropertyValue::String(server.URL("/live/")));
        info.Entries()[gamenative::kMessageTestHostKey] = (pal::PropertyValue::String(server.URL("/testing")));
        if (c.live)
            info.Entries()["IsLive"] = (pal::PropertyValue::Bool(*c.live));
        pal::MainBundle().SetInfoDictionary(info);
        // The game reads the same flag (none: it keeps its built-in setting).
        EXPECT_EQ(bundleLiveState(), c.live ? (*c.live ? 1 : 0) : -1) << c.name;
        // The format is kept once chosen, so without this reset the second case would still post
        // to the live host.
        gamenative::ResetMessageApiFeedbackUrlFormat();
        app.SendSelectedFeedbackToMessageAPI(Dictionary({{"deliveryId", pal::InfoValue::String("abc")}, {"deviceId", pal::InfoValue::String("d1")}}));
        ASSERT_TRUE(server.WaitForRequests(++sent)) << c.name;
        const LoopbackRequest r = server.Requests().back();
        EXPECT_EQ(r.method, "POST") << c.name;
        EXPECT_EQ(r.target, c.target) << c.name;
        EXPECT_EQ(r.body, R"({"action":"selected","deviceId":"d1"})") << c.name;
        ASSERT_NE(r.Header("Content-length"), nullptr);
        // 37 is the byte length of the body checked above.
        EXPECT_EQ(*r.Header("Content-length"), "37") << c.name;
        ASSERT_NE(r.Header("Content-type"), nullptr);
        EXPECT_EQ(*r.Header("Content-type"), "application/json") << c.name;
    }
    // The format is chosen once for the run: a later bundle change does not move it.
    const std::string format = gamenative::MessageApiFeedbackUrlFormat();
    // Drops both hosts and the flag. The last case had no flag, so the kept format still points to
    // the testing host.
    pal::MainBundle().SetInfoDictionary(pal::PropertyValue::Dictionary());
    app.SendSelectedFeedbackToMessageAPI(Dictionary({{"deliveryId", pal::InfoValue::String("a/../b")}, {"deviceId", pal::InfoValue::String("d1")}}));
    ASSERT_TRUE(server.WaitForRequests(++sent));
    EXPECT_EQ(server.Requests().back().target, "/testing/games/qvxhaven/pushnotification/deliveries/a%2F..%2Fb/feedback");
    EXPECT_EQ(gamenative::MessageApiFeedbackUrlFormat(), format);

    // Missing or empty ids, or a notification while the app is not inactive: nothing goes out.
    app.SendSelectedFeedbackToMessageAPI(Dictionary({{"deliveryId", pal::InfoValue::String("abc")}}));
    app.SendSelectedFeedbackToMessageAPI(Dictionary({{"deliveryId", pal::InfoValue::String("")}, {"deviceId", pal::InfoValue::String("d1")}}));
    // A delivery id stored as a number is not taken as text, so this sends nothing either.
    app.SendSelectedFeedbackToMessageAPI(Dictionary({{"deliveryId", pal::InfoValue::Int32(4)}, {"deviceId", pal::InfoValue::String("d1")}}));
    // The delegate call below proves something only if the app is not inactive, so that state is
    // checked first.
    ASSERT_NE(pal::Application::Shared().State(), pal::kAppInactive);
    app.DidReceiveRemoteNotification(Dictionary({{"deliveryId", pal::InfoValue::String("abc")}, {"deviceId", pal::InfoValue::String("d1")}}), nullptr);
    // One more request proves the ones before it were never made (they would have come first).
    app.SendSelectedFeedbackToMessageAPI(Dictionary({{"deliveryId", pal::InfoValue::String("last")}, {"deviceId", pal::InfoValue::String("d1")}}));
    ASSERT_TRUE(server.WaitForRequests(++sent));
    EXPECT_EQ(server.Requests().back().target, "/testing/games/qvxhaven/pushnotification/deliveries/last/feedback");
    // Three cases, the id with slashes and "last" make five requests. A request from one of the
    // silent calls would push the size past the count.
    EXPECT_EQ(server.Requests().size(), sent);
}

TEST_F(GameNative, TheGamesDelegateIsTheClassTheProgramStarts)
{
    // Registration comes first, as the name is looked up after it.
    RegisterGameAppDelegateClass();
    EXPECT_STREQ(AppControllerClassName(), "QVXAppDelegate");
}
