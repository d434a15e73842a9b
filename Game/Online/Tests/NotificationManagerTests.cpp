// The local notification manager over the platform's notification side: the
// repeat units, parking while off and the dates they come back at, the badge,
// and the per-frame update's token and received notifications.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Game/Online/NotificationManager.h"
#include "Game/Tests/CoreServicesTestDevice.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Tests/NotificationFacingDevice.h"

namespace Game::test
{
namespace
{
using Online::IosNotificationManager;
using Online::NotificationManager;
using Online::NotificationSettings;
using Online::NotificationUserData;
using Online::ReceivedNotification;
using OrvanEngine::scripttest::NotificationFacingDevice;

// Checks the local notification manager against a fake device instead of a real one. The tests on
// the first fixture call static functions with plain numbers and JSON; those on the second drive
// one live manager and read the outcome from the fake device, the preferences, the icon badge and
// the file of parked records. Much of that state is process-wide, so the second fixture resets it
// around each test. The manager takes its time from a hook that returns a field of the fixture, so
// dates are compared exactly and nothing waits.
struct NotificationRules : GameWorld
{
};

TEST_F(NotificationRules, EachIntervalRepeatsByItsUnitAndThreeYearsByEra)
{
    // The pairs sit on both sides of each threshold, so an off-by-one shows at once: 179 still
    // gives 64 and 180 gives 32. The smaller thresholds are three of a kind: 3 s, 3 minutes (180),
    // 3 hours (10800), 3 days (259200) and 3 weeks (1814400). The larger ones are 62, 183 and 1095
    // days.
    const std::vector<std::pair<int64_t, int32_t>> cases = {
        {0, 128},          {2, 128},       {3, 64},        {179, 64},       {180, 32},       {10799, 32},      {10800, 16},
        {259199, 16},      {259200, 256},  {1814399, 256}, {1814400, 8},    {5356799, 8},    {5356800, 2048},  {15811199, 2048},
        {15811200, 4},     {94607999, 4},  {94608000, 2},
    };
    ScriptLogCapture log;
    for (const auto& [seconds, unit] : cases)
        EXPECT_EQ(NotificationManager::RepeatUnitFor(seconds), unit) << seconds;
    // The capture spans the whole table, so a count of one also proves that the sixteen shorter
    // intervals stay silent.
    EXPECT_EQ(MessagesWith(log, "repeats by era").size(), 1u) << "the warning once, for three years";
}

TEST_F(NotificationRules, TheNextOccurrenceCountsFromNowAndAnUnknownUnitGivesTheLargestDate)
{
    // This moment is 20 s past a full minute, so the exact results below show that a minute is
    // added to now; the next full minute would be only 40 s away.
    const int64_t now = 1'700'000'000;
    EXPECT_EQ(NotificationManager::NextOccurrence(NotificationManager::kSecond, now), now + 1);
    EXPECT_EQ(NotificationManager::NextOccurrence(NotificationManager::kMinute, now), now + 60);
    EXPECT_EQ(NotificationManager::NextOccurrence(NotificationManager::kHour, now), now + 3600);
    // Days and weeks go by the local calendar: 23 to 25 hours a day around a clock change.
    const int64_t week = NotificationManager::NextOccurrence(NotificationManager::kWeek, now) - now;
    EXPECT_GE(week, 7 * 86400 - 3600);
    EXPECT_LE(week, 7 * 86400 + 3600);
    const int64_t quarter = NotificationManager::NextOccurrence(NotificationManager::kQuarter, now) - now;
    // Three calendar months in a row last from 89 days (28 + 31 + 30) to 92 (31 + 31 + 30), and
    // the hour on either side allows for a clock change.
    EXPECT_GE(quarter, 89 * 86400 - 3600);
    EXPECT_LE(quarter, 92 * 86400 + 3600);
    ScriptLogCapture log;
    // Unit 0 and the era share one fallback, and each logs its own warning, hence two messages
    // below. The largest date stands in for "no date" and is still a value a caller can schedule
    // with.
    EXPECT_EQ(NotificationManager::NextOccurrence(0, now), NotificationManager::kLargestDate);
    EXPECT_EQ(NotificationManager::NextOccurrence(NotificationManager::kEra, now), NotificationManager::kLargestDate);
    EXPECT_EQ(MessagesWith(log, "no next occurrence").size(), 2u);
}

TEST_F(NotificationRules, ATokenEncodingOtherThanZeroOrOneIsHexWithOneWarning)
{
    ScriptLogCapture log;
    EXPECT_EQ(NotificationSettings::FromJson(R"({"PushTokenEncoding": 0})").PushTokenEncoding, 0);
    EXPECT_EQ(NotificationSettings::FromJson(R"({"PushTokenEncoding": 1})").PushTokenEncoding, 1);
    // Checked before the odd value is parsed, because that one warns into the same capture.
    EXPECT_TRUE(log.ExpectNothing());
    // Only the bad field is replaced: 7 becomes 1, while the push switch next to it keeps its
    // value.
    const NotificationSettings odd = NotificationSettings::FromJson(R"({"PushTokenEncoding": 7, "PushNotificationsAllowed": true})");
    EXPECT_EQ(odd.PushTokenEncoding, 1);
    EXPECT_TRUE(odd.PushNotificationsAllowed);
    EXPECT_EQ(MessagesWith(log, "token encoding 7").size(), 1u);
    // Without settings: no push, hex; the profiles start with the default one, once.
    NotificationSettings none = NotificationSettings::FromJson("{}");
    EXPECT_FALSE(none.PushNotificationsAllowed);
    EXPECT_EQ(none.PushTokenEncoding, 1);
    // The list is assigned without the default profile, so the getter has to put it in front: one
    // entry becomes two. The second call must find it there already, or the list would grow to
    // three.
    none.Profiles = {{"loud", "bell", {}, {}, {}, {}}};
    ASSERT_EQ(none.get_Profiles().size(), 2u);
    EXPECT_EQ(none.get_Profiles()[0].Name, NotificationSettings::kDefaultProfile);
    EXPECT_EQ(none.get_Profiles().size(), 2u);
}

// Fixture for a live manager. The manager belongs to a game object, so a test that destroys that
// object to play a new run must fetch the instance again and set ParkedPath before Initialize.
struct NotificationManagerWorld : GameWorld
{
    // The random suffix keeps two test processes running at the same time from sharing a parked
    // file.
    std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / ("notify-" + std::to_string(std::random_device{}()));
    int64_t now = 1'700'000'000;
    NotificationManager* manager = nullptr;

    void SetUp() override
    {
        GameWorld::SetUp();
        CoreTestDevice::Reset();
        NotificationFacingDevice::Reset();
        NotificationSettings::Reset();
        // Both calls return references to state that outlives a test, so a badge or launch
        // identifier left by an earlier one would otherwise show up here.
        Online::NativeNotifications::IconBadge() = 0;
        Online::NativeNotifications::LaunchLocalId().reset();
        std::filesystem::create_directories(folder);
        // The lambda reads the field at each call, so a test moves the manager's clock just by
        // changing now.
        NotificationManager::NowSeconds() = [this] { return now; };
        manager = NotificationManager::get_Instance();
        manager->ParkedPath = (folder / Online::StoredNotificationFile::kFileName).string();
    }
    void TearDown() override
    {
        // The hook holds this fixture's address and must go before the fixture does; a later call
        // would read a destroyed object.
        NotificationManager::NowSeconds() = nullptr;
        NotificationSettings::Reset();
        NotificationFacingDevice::Reset();
        std::error_code ignored;
        // The overload with an error code does not throw when the folder cannot be removed, so the
        // base TearDown still runs.
        std::filesystem::remove_all(folder, ignored);
        GameWorld::TearDown();
    }
    bool FileThere() const { return std::filesystem::exists(manager->ParkedPath); }
    // Gives the text of the "id" pair in the user info, or an empty text when there is none, which
    // matches no identifier the tests ask for.
    static std::string Id(const NotificationFacingDevice::Scheduled& s)
    {
        for (const auto& [k, v] : s.userInfo)
            if (k == "id")
                return v;
        return std::string();
    }
    // Seconds from now of the scheduled notification with the identifier, -1 when none.
    int64_t ScheduledIn(const std::string& id) const
    {
        for (const NotificationFacingDevice::Scheduled& s : NotificationFacingDevice::GetScheduled())
            if (Id(s) == id)
                return static_cast<int64_t>(s.fireDate + 978307200.0) - now;
        return -1;
    }
};

TEST_F(NotificationManagerWorld, BeforeInitialiseNothingIsScheduledAndTheSwitchOnlyWritesThePreference)
{
    ScriptLogCapture log;
    manager->ScheduleNotification(60, "T", "x", 1, nullptr, "", -1);
    EXPECT_TRUE(NotificationFacingDevice::GetScheduled().empty());
    EXPECT_EQ(MessagesWith(log, "not initialised").size(), 1u);
    EXPECT_EQ(manager->GetBadge(), 0);
    // The choice exists only as a stored 0 at this point. Initialize has to read it and not turn
    // notifications back on, or the player's setting would be lost at the next start.
    manager->SetNotificationsEnabled(false);
    EXPECT_FALSE(manager->get_NotificationsEnabled()) << "the preference answers before initialising";
    EXPECT_EQ(CoreTestDevice::Get().intPrefs[NotificationManager::kEnabledKey], 0);
    EXPECT_TRUE(manager->Initialize(true, 0, false));
    EXPECT_FALSE(manager->get_NotificationsEnabled()) << "the preference holds at the start";
}

TEST_F(NotificationManagerWorld, OffTheRemindersAreParkedAndOnTheyComeBackAtTheirDates)
{
    ASSERT_TRUE(manager->Initialize(true, 0, false));
    const NotificationUserData data = {{"key", "daily"}};
    manager->ScheduleNotification(3600, "Soon", "an hour", 1, &data, "", 2);
    // The same identifier again replaces the first entry, so the body checked below is the second
    // one's.
    manager->ScheduleNotification(3600, "Soon", "replaced", 1, &data, "", 2);
    auto scheduled = NotificationFacingDevice::GetScheduled();
    ASSERT_EQ(scheduled.size(), 1u) << "one identifier is never scheduled twice";
    // Title and message travel as one body joined by a newline, and the update splits them there
    // again. The identifier follows the caller's own data as an "id" pair.
    EXPECT_EQ(scheduled[0].alertBody, "Soon\nreplaced");
    EXPECT_EQ(scheduled[0].userInfo, (NotificationFacingDevice::Info{{"key", "daily"}, {"id", "1"}}));
    EXPECT_EQ(scheduled[0].badge, 2);
    EXPECT_EQ(ScheduledIn("1"), 3600);

    manager->SetNotificationsEnabled(false);
    EXPECT_TRUE(NotificationFacingDevice::GetScheduled().empty());
    ASSERT_EQ(manager->ParkedCount(), 1);
    // The record keeps the absolute date and not the seconds left, so time that passes while
    // notifications are off still counts.
    EXPECT_EQ(manager->get_Parked()->at(0).FireUnixTime, now + 3600);
    EXPECT_TRUE(FileThere());
    // Scheduled while off: parked with what it would have been.
    manager->ScheduleNotificationRepeating(10, 86400, "Daily", "again", 2, nullptr, "bell", -1);
    manager->ScheduleNotification(600, "Title", "", 3, nullptr, "", -1);
    // Due already: no date; the repeating one comes back at its unit's next occurrence, the other at the largest date.
    manager->ScheduleNotificationRepeating(0, 60, "Minute", "m", 4, nullptr, "", -1);
    manager->ScheduleNotification(0, "Never", "n", 5, nullptr, "", -1);
    ASSERT_EQ(manager->ParkedCount(), 5);
    // The interval is turned into its unit before it is parked: 86400 lies between 10800 and
    // 259200, the range of the daily unit.
    EXPECT_EQ(manager->get_Parked()->at(1).RepeatInterval, NotificationManager::kDay);
    EXPECT_EQ(manager->get_Parked()->at(1).SoundName, std::string(NotificationManager::kSoundPrefix) + "bell");
    EXPECT_EQ(manager->get_Parked()->at(2).AlertBody, "Title\n") << "a title with an empty text";
    EXPECT_FALSE(manager->get_Parked()->at(3).FireUnixTime.has_value());

    // A second run reads the file; two hours later the first two dates have passed.
    OrvanEngine::Object::DestroyImmediate(manager->get_gameObject());
    manager = NotificationManager::get_Instance();
    manager->ParkedPath = (folder / Online::StoredNotificationFile::kFileName).string();
    now += 7200;
    ASSERT_TRUE(manager->Initialize(true, 0, false));
    // The stored switch is still off after the restart, so Initialize reads the five records and
    // leaves them parked.
    EXPECT_EQ(manager->ParkedCount(), 5);
    ScriptLogCapture log;
    manager->SetNotificationsEnabled(true);
    EXPECT_EQ(manager->ParkedCount(), 0);
    EXPECT_FALSE(FileThere()) << "the file goes once they are scheduled";
    // The first three dates were 3600, 10 and 600 s after the old now. The clock has moved by
    // 7200, so each of them lies in the past and is set 2 s ahead.
    EXPECT_EQ(ScheduledIn("1"), 2) << "a date that passed: 2 s from now";
    EXPECT_EQ(ScheduledIn("2"), 2);
    EXPECT_EQ(ScheduledIn("3"), 2);
    EXPECT_EQ(ScheduledIn("4"), 60) << "no date: the next minute";
    // This one has neither a date nor a repeat unit, so it gets the fallback date and causes the
    // single warning counted below.
    EXPECT_EQ(ScheduledIn("5"), NotificationManager::kLargestDate - now);
    EXPECT_EQ(MessagesWith(log, "no next occurrence").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "Local notifications: scheduled again ").size(), 5u);
    for (const NotificationFacingDevice::Scheduled& s : NotificationFacingDevice::GetScheduled())
        if (Id(s) == "2")
        {
            EXPECT_EQ(s.repeatInterval, NotificationManager::kDay);
        }

    // Cancelling an identifier that is only parked removes every record with it.
    manager->SetNotificationsEnabled(false);
    ASSERT_EQ(manager->ParkedCount(), 5);
    manager->CancelNotification(4);
    EXPECT_EQ(manager->ParkedCount(), 4);
    manager->CancelAllNotifications();
    EXPECT_EQ(manager->ParkedCount(), 0);
    EXPECT_FALSE(FileThere());
}

TEST_F(NotificationManagerWorld, TheBadgeNeverAnswersLessThanThePreferenceAndOffItsIconIsZero)
{
    ASSERT_TRUE(manager->Initialize(true, 0, false));
    CoreTestDevice::Get().intPrefs[NotificationManager::kBadgeKey] = 5;
    Online::NativeNotifications::IconBadge() = 2;
    // The answer is the larger of preference and icon: 5 against 2 gives 5, then 5 against 12
    // gives 12. SetBadge writes both, which is how the badge can go down to 3.
    EXPECT_EQ(manager->GetBadge(), 5);
    Online::NativeNotifications::IconBadge() = 12;
    EXPECT_EQ(manager->GetBadge(), 12);
    manager->SetBadge(3);
    EXPECT_EQ(Online::NativeNotifications::IconBadge(), 3);
    EXPECT_EQ(CoreTestDevice::Get().intPrefs[NotificationManager::kBadgeKey], 3);
    manager->SetNotificationsEnabled(false);
    EXPECT_EQ(Online::NativeNotifications::IconBadge(), 0);
    manager->SetBadge(7);
    EXPECT_EQ(Online::NativeNotifications::IconBadge(), 0) << "off, only the preference moves";
    EXPECT_EQ(manager->GetBadge(), 7);
}

TEST_F(NotificationManagerWorld, TheUpdateRaisesTheTokenAndWhatWasReceivedAndARemoteIdThatIsNoNumberTakesTheNextOne)
{
    struct Case
    {
        int32_t encoding;
        const char* token;
    };
    std::vector<std::string> tokens;
    // Both rounds send the same four bytes, 01 ab ff 10. Encoding 1 gives lower-case hex and
    // encoding 0 gives Base64, padded with two signs because four bytes are one more than a
    // multiple of three.
    for (const Case& c : {Case{1, "01abff10"}, Case{0, "Aav/EA=="}})
    {
        tokens.clear();
        NotificationFacingDevice::Reset();
        NotificationSettings::get_Instance() = NotificationSettings::FromJson(R"({"PushNotificationsAllowed": true, "PushTokenEncoding": )" +
                                                                              std::to_string(c.encoding) + "}");
        // A new manager for each encoding starts with no token raised and without the previous
        // round's handler. The settings are replaced first, so they are in place when it
        // initialises.
        OrvanEngine::Object::DestroyImmediate(manager->get_gameObject());
        manager = NotificationManager::get_Instance();
        manager->ParkedPath = (folder / Online::StoredNotificationFile::kFileName).string();
        // The 7 is the first identifier for remote notifications that bring no usable one; the
        // received list below relies on it.
        ASSERT_TRUE(manager->Initialize(true, 7, true));
        auto* ios = dynamic_cast<IosNotificationManager*>(manager);
        ASSERT_NE(ios, nullptr);
        manager->PushTokenReceived += Delegate<void(const std::string&, const std::string&)>::Lambda(
            [&](const std::string& provider, const std::string& token) { tokens.push_back(provider + " " + token); });
        ios->Update();
        EXPECT_TRUE(tokens.empty()) << "no token yet";
        NotificationFacingDevice::SetDeviceToken(std::string("\x01\xab\xff\x10", 4));
        ios->Update();
        ios->Update();
        EXPECT_EQ(tokens, std::vector<std::string>{std::string("apns ") + c.token}) << "once, encoded as the settings say";
    }
    {
        // A failed registration is logged once; a token the platform gives later is still raised.
        manager->SetNotificationsEnabled(false);
        // Reset while the switch is off, so the old token is gone when switching on registers
        // again. Encoding 0 from the last round still holds, which is why the byte 0f arrives as
        // "Dw==".
        NotificationFacingDevice::Reset();
        manager->SetNotificationsEnabled(true);
        auto* ios = dynamic_cast<IosNotificationManager*>(manager);
        tokens.clear();
        NotificationFacingDevice::SetRegistrationError("no service");
        ScriptLogCapture log;
        ios->Update();
        ios->Update();
        EXPECT_EQ(MessagesWith(log, "the push registration failed: no service").size(), 1u);
        NotificationFacingDevice::SetDeviceToken("\x0f");
        ios->Update();
        ios->Update();
        EXPECT_EQ(tokens, std::vector<std::string>{"apns Dw=="}) << "the late token, once";
    }
    auto* ios = dynamic_cast<IosNotificationManager*>(manager);
    std::vector<ReceivedNotification> received;
    std::vector<int32_t> clicked;
    manager->NotificationsReceived += Delegate<void(const std::vector<ReceivedNotification>&)>::Lambda(
        [&](const std::vector<ReceivedNotification>& list) { received.insert(received.end(), list.begin(), list.end()); });
    manager->NotificationClicked += Delegate<void(const ReceivedNotification&)>::Lambda([&](const ReceivedNotification& n) { clicked.push_back(n.Id); });
    // The three bodies cover the split: a title with nothing after the newline, a text without a
    // newline, which is all message, and a title with a body.
    NotificationFacingDevice::DeliverLocal("Title\n", {{"id", "3"}, {"k", "v"}});
    NotificationFacingDevice::DeliverRemote("just text", {{"id", "abc"}});
    NotificationFacingDevice::DeliverRemote("Pushed\nbody", {});
    Online::NativeNotifications::LaunchLocalId() = 3;
    ScriptLogCapture log;
    ios->Update();
    EXPECT_EQ(clicked, std::vector<int32_t>{3}) << "the one that launched the app, once";
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].Title, "Title");
    EXPECT_EQ(received[0].Message, "");
    EXPECT_EQ(received[0].Id, 3);
    // The "id" pair is taken out of the user data, so handlers see only what the sender put there.
    EXPECT_EQ(received[0].UserData, (NotificationUserData{{"k", "v"}}));
    EXPECT_EQ(received[1].Title, "");
    EXPECT_EQ(received[1].Message, "just text");
    EXPECT_EQ(received[1].Id, 7) << "an id that is no number takes the next remote one";
    EXPECT_EQ(received[2].Title, "Pushed");
    EXPECT_EQ(received[2].Id, 8);
    // Only "abc" warns. The notification without an id takes the next number, 8, in silence.
    EXPECT_EQ(MessagesWith(log, "is not a number").size(), 1u);
    EXPECT_EQ(NotificationFacingDevice::DeliveredLocalCount(), 0) << "what was reported is hidden";
    received.clear();
    ios->Update();
    EXPECT_TRUE(received.empty()) << "nothing twice";
    EXPECT_EQ(clicked.size(), 1u);
}
} // namespace
} // namespace Game::test
