// Script code over the notification store and the local-notification service.
#include "ScriptApi/iOSNotifications.h"
#include "ScriptApi/Tests/ScriptWorld.h"

#include <cstdlib>
#include <ctime>
#include <optional>

#include "Platform/Foundation/Device.h"
#include "Platform/Notifications/NotificationStore.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/Shell/Application.h"
#include "Runtime/Scripting/Bindings/AppStateBindings.h"

namespace OrvanEngine
{
namespace
{
using namespace iOS;

// The store and the service are shared by the whole process, so they are emptied both before and
// after each test: before, against leftovers from elsewhere, and after, so later tests find
// nothing from here. The application object and the device profile are not reset here, so a test
// that changes those has to put them back itself.
class ScriptNotifications : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scripttest::EnsureScriptWorld();
        RegisterNotificationBindings();
        pal::NotificationStore::Shared().Reset();
        pal::LocalNotificationService::Shared().Reset();
    }
    void TearDown() override
    {
        pal::NotificationStore::Shared().Reset();
        pal::LocalNotificationService::Shared().Reset();
    }
};

// Turns a script exception into its message so it can be compared like a value. When nothing is
// raised the fixed text comes back, which makes the comparison fail with a readable reason.
// Exceptions of another type pass through to the test framework.
template <class F>
std::string Raised(F f)
{
    try
    {
        f();
    }
    catch (const ScriptException& e)
    {
        return e.Object()->GetMessage();
    }
    return "(nothing raised)";
}

// The class must match exactly: an int64 box read as int32_t fails the check, though the value
// might fit. This is how the tests see that a number kept its width. The reference must not be
// null, as it is used at once.
template <class T>
T Unboxed(const Ref<ScriptObject>& o)
{
    EXPECT_EQ(o->GetScriptClass(), ScriptTypeOf<T>()->GetClass());
    return *static_cast<T*>(Unbox(o.Get()));
}

Ref<String> S(const char* text) { return String::New(text); }
Ref<ScriptObject> Key(const char* text) { return String::New(text); }

// Puts the C library in another zone for one scope, then back as it was.
class ZoneForTest
{
public:
    explicit ZoneForTest(const char* tz)
    {
        // The text is copied before setenv runs, because the pointer from getenv may no longer be
        // valid once the variable changes.
        if (const char* was = std::getenv("TZ"))
            m_Was = was;
        setenv("TZ", tz, 1);
        // The C library keeps the zone it has already read. tzset makes it read TZ again, so the
        // change takes effect at once.
        tzset();
    }
    ~ZoneForTest()
    {
        // An unset TZ and an empty one can mean different zones, so the optional remembers which
        // it was and an unset variable is removed again.
        if (m_Was)
            setenv("TZ", m_Was->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A copy would restore the zone a second time, at the end of its own scope.
    ZoneForTest(const ZoneForTest&) = delete;
    ZoneForTest& operator=(const ZoneForTest&) = delete;

private:
    std::optional<std::string> m_Was;
};

// Reads the number the platform gets, in seconds from the reference date, while get_fireDate gives
// ticks. Comparing both shows on which side of the conversion a fault lies.
double SentFireDate(const LocalNotification* n)
{
    static InternalCall<double(const LocalNotification*)> sent{"OrvanEngine.iOS.LocalNotification::GetFireDate()"};
    return sent(n);
}

// A tick is 100 ns, so 3,600 s times 10,000,000 ticks a second.
constexpr int64_t kTicksPerHour = 36000000000;

// Keeps the device's profile for one scope with another system version.
class SystemVersionForTest
{
public:
    // The old profile is copied before anything changes, and the new one starts from that copy, so
    // the version is the only field that differs.
    explicit SystemVersionForTest(const char* version) : m_Was(pal::CurrentDevice())
    {
        pal::DeviceProfile d = m_Was;
        d.systemVersion = version;
        pal::SetCurrentDevice(d);
    }
    ~SystemVersionForTest() { pal::SetCurrentDevice(m_Was); }

private:
    pal::DeviceProfile m_Was;
};
} // namespace

TEST_F(ScriptNotifications, ALocalNotificationKeepsWhatScriptCodeSets)
{
    Ref<LocalNotification> n = New<LocalNotification>();
    // The values of a new notification: no alert text (null, not an empty string) and the action
    // shown.
    EXPECT_EQ(n->get_alertBody(), nullptr);
    EXPECT_TRUE(n->get_hasAction());
    EXPECT_EQ(n->get_repeatCalendar(), CalendarIdentifier::GregorianCalendar);   // the current calendar
    n->set_alertBody(S("dinner"));
    n->set_alertAction(S("eat"));
    n->set_soundName(S("bell.caf"));
    n->set_hasAction(false);
    n->set_applicationIconBadgeNumber(4);
    n->set_repeatInterval(CalendarUnit::Day);
    n->set_repeatCalendar(CalendarIdentifier::PersianCalendar);
    n->set_repeatCalendar(static_cast<CalendarIdentifier>(11));   // outside the table: ignored
    n->set_timeZone(S("Europe/Oslo"));
    n->set_fireDate(DateTime{DateTime::kTicksAt2001 + 600000000});   // 60 s after the reference date
    EXPECT_EQ(ToUTF8(n->get_alertBody()), "dinner");
    EXPECT_EQ(ToUTF8(n->get_alertAction()), "eat");
    EXPECT_EQ(ToUTF8(n->get_soundName()), "bell.caf");
    EXPECT_FALSE(n->get_hasAction());
    EXPECT_EQ(n->get_applicationIconBadgeNumber(), 4);
    EXPECT_EQ(n->get_repeatInterval(), CalendarUnit::Day);
    EXPECT_EQ(n->get_repeatCalendar(), CalendarIdentifier::PersianCalendar);
    EXPECT_EQ(ToUTF8(n->get_timeZone()), "Europe/Oslo");
    EXPECT_EQ(n->get_fireDate().ticks, DateTime::kTicksAt2001 + 600000000);
    // A null string clears the field, and it reads back as null.
    n->set_timeZone(Ref<String>());
    n->set_alertBody(Ref<String>());
    EXPECT_EQ(n->get_timeZone(), nullptr);
    EXPECT_EQ(n->get_alertBody(), nullptr);
    EXPECT_EQ(ToUTF8(LocalNotification::get_defaultSoundName()), pal::DefaultLocalNotificationSoundName());
}

// Every kind of value that script code may store goes through the platform's form and back. The
// middle of the test looks at the platform's form itself, since two wrong conversions could cancel
// each other out in a round trip.
TEST_F(ScriptNotifications, UserInformationConvertsBothWaysWithTheReferenceDatesTicks)
{
    Ref<Hashtable> info = New<Hashtable>();
    info->Add(Key("name"), S("ann"));
    info->Add(Key("level"), BoxValue<int32_t>(7));
    // 2 to the power of 40 does not fit in 32 bits, so a narrowed number would not read back
    // equal.
    info->Add(Key("score"), BoxValue<int64_t>(int64_t{1} << 40));
    // 0.5 and the 0.25 below have exact binary forms, so both can be compared without a tolerance.
    info->Add(Key("ratio"), BoxValue<float>(0.5f));
    info->Add(Key("exact"), BoxValue<double>(0.25));
    info->Add(Key("done"), BoxValue<bool>(true));
    info->Add(Key("when"), BoxValue(DateTime{DateTime::kTicksAt2001 + 20000000}));
    Ref<List<uint8_t>> bytes = New<List<uint8_t>>();
    bytes->Add(1);
    // 255 is the highest byte value, and it would come back as -1 if the bytes were taken as
    // signed.
    bytes->Add(255);
    info->Add(Key("blob"), bytes);
    Ref<ArrayList> items = New<ArrayList>();
    items->Add(S("a"));
    items->Add(BoxValue<int32_t>(2));
    info->Add(Key("items"), items);
    Ref<Hashtable> inner = New<Hashtable>();
    inner->Add(Key("deep"), S("yes"));
    info->Add(Key("inner"), inner);
    info->Add(Key("nothing"), Ref<ScriptObject>());   // a missing value is left out

    Ref<LocalNotification> n = New<LocalNotification>();
    n->set_userInfo(info);
    // What the platform holds: a date 2 s after the reference date, numbers with their codes.
    n->set_fireDate(DateTime{DateTime::kTicksAt2001 + 10000000});
    NotificationServices::ScheduleLocalNotification(n);
    ASSERT_EQ(pal::LocalNotificationService::Shared().Scheduled().size(), 1u);
    // A copy of the scheduled entry, so the pointers that Find returns below point into this local
    // and do not depend on the service's list.
    const pal::LocalNotification scheduled = pal::LocalNotificationService::Shared().Scheduled()[0];
    const pal::LocalNotification* platform = &scheduled;
    ASSERT_NE(platform->userInfo.Find("when"), nullptr);
    EXPECT_EQ(platform->userInfo.Find("when")->GetKind(), pal::InfoValue::kDate);
    EXPECT_EQ(platform->userInfo.Find("when")->AsReal(), 2.0);
    // The code keeps the width: 'i' for the 32-bit number and 'q' for the 64-bit one. Without it
    // the reading side could not choose between the int32_t and int64_t boxes expected below.
    EXPECT_EQ(platform->userInfo.Find("level")->TypeCode(), 'i');
    EXPECT_EQ(platform->userInfo.Find("score")->TypeCode(), 'q');
    EXPECT_EQ(platform->userInfo.Find("blob")->GetKind(), pal::InfoValue::kData);
    EXPECT_EQ(platform->userInfo.Find("nothing"), nullptr);

    Ref<Hashtable> back = n->get_userInfo();
    ASSERT_TRUE(back);
    // Eleven keys were added, and "nothing" was dropped for its null value, which leaves ten.
    EXPECT_EQ(back->get_Count(), 10);
    EXPECT_EQ(ToUTF8(Ref<String>(static_cast<String*>(back->get_Item(Key("name")).Get()))), "ann");
    EXPECT_EQ(Unboxed<int32_t>(back->get_Item(Key("level"))), 7);
    EXPECT_EQ(Unboxed<int64_t>(back->get_Item(Key("score"))), int64_t{1} << 40);
    EXPECT_EQ(Unboxed<float>(back->get_Item(Key("ratio"))), 0.5f);
    EXPECT_EQ(Unboxed<double>(back->get_Item(Key("exact"))), 0.25);
    EXPECT_TRUE(Unboxed<bool>(back->get_Item(Key("done"))));
    EXPECT_EQ(Unboxed<DateTime>(back->get_Item(Key("when"))).ticks, DateTime::kTicksAt2001 + 20000000);
    // A data block reads back as a list of bytes, which goes back as a data block.
    Ref<ScriptObject> blob = back->get_Item(Key("blob"));
    ASSERT_TRUE(dynamic_cast<ArrayList*>(blob.Get()));
    const ArrayList& blobBytes = static_cast<const ArrayList&>(*blob);
    ASSERT_EQ(blobBytes.get_Count(), 2);
    EXPECT_EQ(Unboxed<uint8_t>(blobBytes.get_Item(1)), 255);
    // Second trip: the list that was read back is itself accepted as user information, and its two
    // bytes survive again.
    Ref<LocalNotification> again = New<LocalNotification>();
    Ref<Hashtable> blobOnly = New<Hashtable>();
    blobOnly->Add(Key("blob"), blob);
    again->set_userInfo(blobOnly);
    Ref<ScriptObject> blobAgain = again->get_userInfo()->get_Item(Key("blob"));
    ASSERT_TRUE(dynamic_cast<ArrayList*>(blobAgain.Get()));
    EXPECT_EQ(static_cast<const ArrayList&>(*blobAgain).get_Count(), 2);
    ArrayList* list = dynamic_cast<ArrayList*>(back->get_Item(Key("items")).Get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->get_Count(), 2);
    Hashtable* deep = dynamic_cast<Hashtable*>(back->get_Item(Key("inner")).Get());
    ASSERT_NE(deep, nullptr);
    EXPECT_TRUE(deep->ContainsKey(Key("deep")));

    // A key that is no string is refused, and the old information stays.
    Ref<Hashtable> bad = New<Hashtable>();
    bad->Add(BoxValue<int32_t>(1), S("one"));
    EXPECT_EQ(Raised([&] { n->set_userInfo(bad); }), "Invalid key/value type.");
    // Still ten entries, so the new dictionary is converted in full before it replaces the old
    // one.
    EXPECT_EQ(n->get_userInfo()->get_Count(), 10);
}

TEST_F(ScriptNotifications, DatesKeepEveryTickBothWays)
{
    // Ticks that are no multiple of 128 or of a whole second: neither a sum in floating
    // point nor a truncated product keeps them.
    for (const int64_t offset : {int64_t{1}, int64_t{21}, int64_t{-7}, int64_t{123456789}})
    {
        SCOPED_TRACE(offset);
        const DateTime when{DateTime::kTicksAt2001 + offset};
        Ref<LocalNotification> n = New<LocalNotification>();
        n->set_fireDate(when);
        EXPECT_EQ(n->get_fireDate().ticks, when.ticks);
        Ref<Hashtable> info = New<Hashtable>();
        info->Add(Key("when"), BoxValue(when));
        n->set_userInfo(info);
        EXPECT_EQ(Unboxed<DateTime>(n->get_userInfo()->get_Item(Key("when"))).ticks, when.ticks);
    }
}

// A list of int32_t is typed, but it comes back as an untyped ArrayList: the platform array keeps
// the kind of each number, not the type of the list.
TEST_F(ScriptNotifications, AListOfNumbersBecomesAnArrayOfNumbers)
{
    Ref<List<int32_t>> levels = New<List<int32_t>>();
    levels->Add(4);
    levels->Add(5);
    Ref<Hashtable> info = New<Hashtable>();
    info->Add(Key("levels"), levels);
    Ref<LocalNotification> n = New<LocalNotification>();
    n->set_userInfo(info);
    n->set_fireDate(DateTime{DateTime::kTicksAt2001 + 10000000});
    NotificationServices::ScheduleLocalNotification(n);
    ASSERT_EQ(pal::LocalNotificationService::Shared().Scheduled().size(), 1u);
    const pal::LocalNotification scheduled = pal::LocalNotificationService::Shared().Scheduled()[0];
    const pal::InfoValue* platform = scheduled.userInfo.Find("levels");
    ASSERT_NE(platform, nullptr);
    ASSERT_EQ(platform->GetKind(), pal::InfoValue::kArray);
    ASSERT_EQ(platform->Items().size(), 2u);
    EXPECT_EQ(platform->Items()[1].TypeCode(), 'i');
    EXPECT_EQ(platform->Items()[1].AsInteger(), 5);
    Ref<ScriptObject> back = n->get_userInfo()->get_Item(Key("levels"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetScriptClass(), ScriptClassOf<ArrayList>());
    EXPECT_EQ(Unboxed<int32_t>(static_cast<ArrayList*>(back.Get())->get_Item(0)), 4);

    // A number of a kind the platform has no code for is refused.
    Ref<List<int16_t>> shorts = New<List<int16_t>>();
    shorts->Add(1);
    // Puts the new list under the same key, so the int16_t elements are the one thing that differs
    // from the dictionary accepted above.
    info->set_Item(Key("levels"), shorts);
    EXPECT_EQ(Raised([&] { n->set_userInfo(info); }), "Invalid key/value type.");
}

// The dictionary is built on the platform's side, so it can hold kinds that script code could not
// have put there. Number kinds without a script form are dropped quietly, while an object of an
// unknown kind makes the whole read fail.
TEST_F(ScriptNotifications, PlatformValuesWithoutAScriptFormAreDroppedOrRefused)
{
    pal::LocalNotification received = pal::LocalNotification::Make();
    received.userInfo = pal::InfoValue::Dictionary();
    received.userInfo.Set("short", pal::InfoValue::Integer('s', 3));
    received.userInfo.Set("unsigned", pal::InfoValue::Integer('Q', 3));
    received.userInfo.Set("kept", pal::InfoValue::Int32(1));
    received.userInfo.Set("far", pal::InfoValue::Date(1e300));   // past the script date's range: its last tick
    pal::NotificationStore::Shared().localNotifications.push_back(received);
    Ref<Hashtable> info = NotificationServices::GetLocalNotification(0)->get_userInfo();
    // Four entries went in. "short" and "unsigned" are dropped by their codes 's' and 'Q', though
    // the value 3 would fit in any script number.
    EXPECT_EQ(info->get_Count(), 2);
    EXPECT_TRUE(info->ContainsKey(Key("kept")));
    // The last tick of the year 9999. The date has to be limited before it becomes an integer,
    // because in C++ converting a double that is too large for int64_t is undefined.
    EXPECT_EQ(Unboxed<DateTime>(info->get_Item(Key("far"))).ticks, 3155378975999999999);

    received.userInfo.Set("object", pal::InfoValue::Other("a view"));
    pal::NotificationStore::Shared().localNotifications.push_back(received);
    // Fetching the notification succeeds. The conversion happens in get_userInfo, so that is the
    // call that raises.
    Ref<LocalNotification> second = NotificationServices::GetLocalNotification(1);
    EXPECT_EQ(Raised([&] { second->get_userInfo(); }), "Invalid key/value type.");
}

TEST_F(ScriptNotifications, ServicesReadTheStoreAndScheduleThroughThePlatform)
{
    pal::NotificationStore& store = pal::NotificationStore::Shared();
    pal::LocalNotification received = pal::LocalNotification::Make();
    received.alertBody = "arrived";
    store.localNotifications.push_back(received);
    pal::RemoteNotificationRecord pushed;
    pushed.alertBody = "pushed";
    pushed.hasAction = false;
    pushed.applicationIconBadgeNumber = 9;
    pushed.userInfo = pal::InfoValue::Dictionary();
    pushed.userInfo.Set("room", pal::InfoValue::String("12"));
    store.remoteNotifications.push_back(pushed);

    ASSERT_EQ(NotificationServices::get_localNotificationCount(), 1);
    EXPECT_EQ(ToUTF8(NotificationServices::GetLocalNotification(0)->get_alertBody()), "arrived");
    // With one entry the only valid index is 0, so 1 is the first past the end and -1 checks the
    // lower bound.
    EXPECT_EQ(Raised([] { NotificationServices::GetLocalNotification(1); }), "Index out of bounds.");
    EXPECT_EQ(Raised([] { NotificationServices::GetLocalNotification(-1); }), "Index out of bounds.");
    ASSERT_EQ(NotificationServices::get_remoteNotificationCount(), 1);
    Ref<RemoteNotification> remote = NotificationServices::GetRemoteNotification(0);
    EXPECT_EQ(ToUTF8(remote->get_alertBody()), "pushed");
    EXPECT_FALSE(remote->get_hasAction());
    EXPECT_EQ(remote->get_applicationIconBadgeNumber(), 9);
    EXPECT_EQ(ToUTF8(remote->get_soundName()), "");
    EXPECT_TRUE(remote->get_userInfo()->ContainsKey(Key("room")));
    EXPECT_EQ(Raised([] { NotificationServices::GetRemoteNotification(1); }), "Index out of bounds.");
    NotificationServices::ClearLocalNotifications();
    NotificationServices::ClearRemoteNotifications();
    EXPECT_EQ(NotificationServices::get_localNotificationCount(), 0);
    EXPECT_EQ(NotificationServices::get_remoteNotificationCount(), 0);
    // The wrapper holds a copy: it outlives the cleared entry.
    EXPECT_EQ(ToUTF8(remote->get_alertBody()), "pushed");

    Ref<LocalNotification> later = New<LocalNotification>();
    later->set_alertBody(S("later"));
    // The int64_t factor makes the product 64-bit: 10,000,000 times 1,000,000 is 10 to the power
    // of 13, far beyond an int. The date is a million seconds after the reference date.
    later->set_fireDate(DateTime{DateTime::kTicksAt2001 + 10000000 * int64_t{1000000}});
    NotificationServices::ScheduleLocalNotification(later);
    Ref<Array<Ref<LocalNotification>>> scheduled = NotificationServices::get_scheduledLocalNotifications();
    ASSERT_EQ(scheduled->Length(), 1);
    EXPECT_EQ(ToUTF8((*scheduled)[0]->get_alertBody()), "later");
    NotificationServices::CancelLocalNotification((*scheduled)[0]);   // a copy cancels the original
    EXPECT_EQ(NotificationServices::get_scheduledLocalNotifications()->Length(), 0);
    // The same script object can be scheduled again after its entry was cancelled.
    NotificationServices::ScheduleLocalNotification(later);
    NotificationServices::CancelAllLocalNotifications();
    EXPECT_TRUE(pal::LocalNotificationService::Shared().Scheduled().empty());
    // A null notification raises a script exception whose message is the text "(null)".
    EXPECT_EQ(Raised([] { NotificationServices::ScheduleLocalNotification(Ref<LocalNotification>()); }), "(null)");

    // With nothing stored, both read as null, so script code can tell "no answer yet" from an
    // empty token or text.
    EXPECT_EQ(NotificationServices::get_deviceToken(), nullptr);
    EXPECT_EQ(NotificationServices::get_registrationError(), nullptr);
    // The length is given because a token is raw bytes, which could include a zero that would end
    // a C string early.
    store.deviceToken = std::string("\x0a\xff", 2);
    store.registrationError = "old";
    Ref<Array<uint8_t>> token = NotificationServices::get_deviceToken();
    ASSERT_EQ(token->Length(), 2);
    EXPECT_EQ((*token)[1], 0xff);
    NotificationServices::RegisterForNotifications(NotificationType::Alert, false);
    EXPECT_EQ(pal::Application::Shared().RegisteredNotificationTypes(), 4);
    EXPECT_TRUE(store.deviceToken.has_value());   // without the remote flag nothing is cleared
    // Unregistering clears the token and the old error together, so neither reads as current
    // afterwards.
    NotificationServices::UnregisterForRemoteNotifications();
    EXPECT_EQ(NotificationServices::get_deviceToken(), nullptr);
    EXPECT_EQ(NotificationServices::get_registrationError(), nullptr);
}
TEST_F(ScriptNotifications, TheReferenceDateSendsZeroAndEveryListReadIsNew)
{
    Ref<LocalNotification> n = New<LocalNotification>();
    n->set_fireDate(DateTime{DateTime::kTicksAt2001});
    static InternalCall<double(const LocalNotification*)> sent{"OrvanEngine.iOS.LocalNotification::GetFireDate()"};
    // 0.0 is a real date here and not a sign for "no date": the reference date sends zero and
    // still reads back as itself.
    EXPECT_EQ(sent(n.Get()), 0.0);
    EXPECT_EQ(n->get_fireDate().ticks, DateTime::kTicksAt2001);

    Ref<Array<Ref<LocalNotification>>> none = NotificationServices::get_localNotifications();
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Length(), 0);
    // The first array is still held by none, so its address cannot have been used again, and a
    // different pointer does prove a new array.
    EXPECT_NE(NotificationServices::get_localNotifications().Get(), none.Get());
    pal::LocalNotification received = pal::LocalNotification::Make();
    received.alertBody = "arrived";
    pal::NotificationStore::Shared().localNotifications.push_back(received);
    Ref<Array<Ref<LocalNotification>>> first = NotificationServices::get_localNotifications();
    Ref<Array<Ref<LocalNotification>>> second = NotificationServices::get_localNotifications();
    ASSERT_EQ(first->Length(), 1);
    ASSERT_EQ(second->Length(), 1);
    // The elements are new as well: two reads give two script objects for the one stored
    // notification.
    EXPECT_NE((*first)[0].Get(), (*second)[0].Get());
    EXPECT_EQ(ToUTF8((*second)[0]->get_alertBody()), "arrived");

    // An integer key refuses the whole dictionary: what was there stays.
    Ref<Hashtable> kept = New<Hashtable>();
    kept->Add(Key("room"), S("12"));
    n->set_userInfo(kept);
    Ref<Hashtable> bad = New<Hashtable>();
    bad->Add(Key("fine"), S("yes"));
    bad->Add(BoxValue<int32_t>(3), S("three"));
    // "fine" is a valid entry, yet it is not taken over either: one bad key refuses the whole
    // dictionary.
    EXPECT_EQ(Raised([&] { n->set_userInfo(bad); }), "Invalid key/value type.");
    EXPECT_EQ(n->get_userInfo()->get_Count(), 1);
    EXPECT_TRUE(n->get_userInfo()->ContainsKey(Key("room")));

    // A push whose alert is plain text: its body, with the action shown.
    pal::InfoValue aps = pal::InfoValue::Dictionary();
    // The "alert" value is a plain string here, not a dictionary, so there are no further fields
    // to say whether the action is shown and it defaults to true.
    aps.Set("alert", pal::InfoValue::String("your chest is ready"));
    pal::InfoValue payload = pal::InfoValue::Dictionary();
    payload.Set("aps", aps);
    pal::NotificationStore::Shared().remoteNotifications.push_back(pal::ParseRemoteNotification(payload));
    Ref<Array<Ref<RemoteNotification>>> pushed = NotificationServices::get_remoteNotifications();
    ASSERT_EQ(pushed->Length(), 1);
    EXPECT_EQ(ToUTF8((*pushed)[0]->get_alertBody()), "your chest is ready");
    EXPECT_TRUE((*pushed)[0]->get_hasAction());
}
TEST_F(ScriptNotifications, AFireDateIsSentAsTheInstantItNamesInTheProcessZone)
{
    // Two hours east of UTC, no summer time.
    ZoneForTest zone("TST-2");
    Ref<LocalNotification> n = New<LocalNotification>();
    struct Case
    {
        const char* what;
        DateTime date;
        double sent;
    };
    // Only a Local date is shifted: 00:00 local is 22:00 UTC on the day before, hence -7200, while
    // Utc and no-zone dates go out as they are. The last row lies before 1970 with a half second:
    // -978307200 from 2001 to 1970, less 0.5, less the 7200 of the zone, gives -978314400.5.
    const Case cases[] = {
        {"02:00 local", DateTime{DateTime::kTicksAt2001 + 2 * kTicksPerHour, DateTimeKind::Local}, 0.0},
        {"00:00 UTC", DateTime{DateTime::kTicksAt2001, DateTimeKind::Utc}, 0.0},
        {"00:00 of no zone, read as UTC", DateTime{DateTime::kTicksAt2001}, 0.0},
        {"00:00 local", DateTime{DateTime::kTicksAt2001, DateTimeKind::Local}, -7200.0},
        {"a tick past 02:00 local", DateTime{DateTime::kTicksAt2001 + 2 * kTicksPerHour + 1, DateTimeKind::Local}, 1e-7},
        {"1969-12-31 23:59:59.5 local", DateTime{621355968000000000 - 5000000, DateTimeKind::Local}, -978314400.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        n->set_fireDate(c.date);
        EXPECT_DOUBLE_EQ(SentFireDate(n.Get()), c.sent);
    }
    // Read back: the instant, of no stated zone.
    n->set_fireDate(cases[0].date);
    // 02:00 local went in and 00:00 comes back, because the instant is kept and the wall-clock
    // time is not. Code that sets a local date must not expect the same ticks on reading.
    EXPECT_EQ(n->get_fireDate().ticks, DateTime::kTicksAt2001);
    EXPECT_EQ(n->get_fireDate().kind, DateTimeKind::NoZone);

    // A local date in the user information is stored as its instant too.
    Ref<Hashtable> info = New<Hashtable>();
    info->Add(Key("when"), BoxValue(cases[0].date));
    n->set_userInfo(info);
    EXPECT_EQ(Unboxed<DateTime>(n->get_userInfo()->get_Item(Key("when"))).ticks, DateTime::kTicksAt2001);
}

// The zone is one hour ahead of UTC in winter and two in summer, so the offset has to be looked up
// for the date being converted and not for the day the test runs.
TEST_F(ScriptNotifications, LocalDatesFollowTheZonesSummerTime)
{
    // Summer time runs from the last Sunday of March to the last Sunday of October, given as
    // month, week and weekday, where week 5 means the last one.
    ZoneForTest zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const int64_t jan1Noon = DateTime::kTicksAt2001 + 12 * kTicksPerHour;
    // 181 is the number of days from January to June in a year that is not a leap year: 31 + 28 +
    // 31 + 30 + 31 + 30. Noon keeps both dates well away from the hours when the clock changes.
    const int64_t jul1Noon = jan1Noon + 181 * 24 * kTicksPerHour;   // 2001-07-01
    EXPECT_EQ(DateTime({jan1Noon, DateTimeKind::Local}).ToUniversalTime().ticks, jan1Noon - kTicksPerHour);
    EXPECT_EQ(DateTime({jul1Noon, DateTimeKind::Local}).ToUniversalTime().ticks, jul1Noon - 2 * kTicksPerHour);
    const DateTime utc{jul1Noon, DateTimeKind::Utc};
    // The other direction: 12:00 UTC in July is 14:00 local, and converting that back gives the
    // same ticks marked as Utc.
    const DateTime local = utc.ToLocalTime();
    EXPECT_EQ(local.kind, DateTimeKind::Local);
    EXPECT_EQ(local.ticks, jul1Noon + 2 * kTicksPerHour);
    EXPECT_EQ(local.ToUniversalTime().ticks, utc.ticks);
    EXPECT_EQ(local.ToUniversalTime().kind, DateTimeKind::Utc);
}

// Whether a calendar exists is decided by the system version at the time it is set. One that is
// missing, or a number outside the table on either side, is ignored without an exception.
TEST_F(ScriptNotifications, TheNewerCalendarsNeedSystemFour)
{
    struct Case
    {
        const char* version;
        CalendarIdentifier set;
        CalendarIdentifier reads;
    };
    const Case cases[] = {
        {"3.2", CalendarIdentifier::PersianCalendar, CalendarIdentifier::BuddhistCalendar},   // missing there: unchanged
        {"3.2", CalendarIdentifier::ISO8601Calendar, CalendarIdentifier::BuddhistCalendar},
        {"3.2", CalendarIdentifier::JapaneseCalendar, CalendarIdentifier::JapaneseCalendar},
        {"4.0", CalendarIdentifier::PersianCalendar, CalendarIdentifier::PersianCalendar},
        {"4.0", CalendarIdentifier::RepublicOfChinaCalendar, CalendarIdentifier::RepublicOfChinaCalendar},
        {"4.0", static_cast<CalendarIdentifier>(11), CalendarIdentifier::BuddhistCalendar},
        {"4.0", static_cast<CalendarIdentifier>(-1), CalendarIdentifier::BuddhistCalendar},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.version) + " " + std::to_string(static_cast<int>(c.set)));
        // Set before the notification is made and undone at the end of each pass, so the next row
        // starts from the real profile.
        SystemVersionForTest system(c.version);
        Ref<LocalNotification> n = New<LocalNotification>();
        // A calendar that both versions have, and not the default. If the next call is ignored
        // this one must still be there, which tells "unchanged" apart from "reset to the default".
        n->set_repeatCalendar(CalendarIdentifier::BuddhistCalendar);
        n->set_repeatCalendar(c.set);
        EXPECT_EQ(n->get_repeatCalendar(), c.reads);
    }
}
TEST_F(ScriptNotifications, OnlyAZoneTheSystemKnowsIsKept)
{
    Ref<LocalNotification> n = New<LocalNotification>();
    for (const char* known : {"Europe/Oslo", "UTC", "America/Argentina/Buenos_Aires"})
    {
        n->set_timeZone(S(known));
        EXPECT_EQ(ToUTF8(n->get_timeZone()), known);
    }
    // "Europe" is a folder of zones and not a zone, and the last three are paths that lead to or
    // past a real one. Finding something on disk under the given text is therefore not enough to
    // accept a name.
    for (const char* unknown : {"Atlantis/Capital", "", "Europe", "../zoneinfo/UTC", "/usr/share/zoneinfo/UTC", "Europe/Oslo/"})
    {
        SCOPED_TRACE(unknown);
        // A known zone is set first, so reading null shows that an unknown name clears the old
        // zone. The repeat calendar behaves differently: there a bad value leaves the old one in
        // place.
        n->set_timeZone(S("UTC"));
        n->set_timeZone(S(unknown));
        EXPECT_EQ(n->get_timeZone(), nullptr);
    }
}

TEST_F(ScriptNotifications, ArraysAndTypedListsConvertByTheirFirstElement)
{
    Ref<LocalNotification> n = New<LocalNotification>();
    Ref<Array<uint8_t>> bytes = New<Array<uint8_t>>(2);
    (*bytes)[0] = 7;
    (*bytes)[1] = 200;
    Ref<Array<int32_t>> numbers = New<Array<int32_t>>(2);
    (*numbers)[0] = 3;
    (*numbers)[1] = -4;
    // An empty list has no first element to decide its kind, and it must still come back as an
    // empty list and not be dropped.
    Ref<List<uint8_t>> noBytes = New<List<uint8_t>>();
    // The declared element type allows anything. The byte that comes first is what commits the
    // list to being a data block, and the string after it cannot follow.
    Ref<List<Ref<ScriptObject>>> mixed = New<List<Ref<ScriptObject>>>();
    mixed->Add(BoxValue<uint8_t>(1));
    mixed->Add(S("not a byte"));
    Ref<Hashtable> info = New<Hashtable>();
    info->Add(Key("bytes"), bytes);
    info->Add(Key("numbers"), numbers);
    info->Add(Key("none"), noBytes);
    n->set_userInfo(info);
    Ref<Hashtable> back = n->get_userInfo();
    // A data block reads back as a list of bytes; numbers as an array of numbers.
    Ref<ScriptObject> readBytes = back->get_Item(Key("bytes"));
    ASSERT_TRUE(dynamic_cast<ArrayList*>(readBytes.Get()));
    const ArrayList& byteList = static_cast<const ArrayList&>(*readBytes);
    ASSERT_EQ(byteList.get_Count(), 2);
    EXPECT_EQ(Unboxed<uint8_t>(byteList.get_Item(1)), 200);
    Ref<ScriptObject> readNumbers = back->get_Item(Key("numbers"));
    ASSERT_TRUE(dynamic_cast<ArrayList*>(readNumbers.Get()));
    // The array's numbers keep their sign and their 32-bit width.
    EXPECT_EQ(Unboxed<int32_t>(static_cast<const ArrayList&>(*readNumbers).get_Item(1)), -4);
    Ref<ScriptObject> readNone = back->get_Item(Key("none"));
    ASSERT_TRUE(dynamic_cast<ArrayList*>(readNone.Get()));
    EXPECT_EQ(static_cast<const ArrayList&>(*readNone).get_Count(), 0);

    // A byte first makes every element a byte, or the whole dictionary is refused.
    Ref<Hashtable> bad = New<Hashtable>();
    bad->Add(Key("mixed"), mixed);
    EXPECT_EQ(Raised([&] { n->set_userInfo(bad); }), "Invalid key/value type.");
    // The three entries "bytes", "numbers" and "none" from the accepted dictionary are still
    // there.
    EXPECT_EQ(n->get_userInfo()->get_Count(), 3);

    // No user information reads as an empty dictionary.
    Ref<LocalNotification> plain = New<LocalNotification>();
    ASSERT_TRUE(plain->get_userInfo());
    EXPECT_EQ(plain->get_userInfo()->get_Count(), 0);
}
// The conversion walks into nested values, so without a guard a cycle would recurse until the
// stack ran out. A refusal has to arrive as the usual script exception and leave the earlier user
// information as it was.
TEST_F(ScriptNotifications, UserInformationThatHoldsItselfOrNestsWithoutEndIsRefused)
{
    Ref<LocalNotification> n = New<LocalNotification>();
    Ref<Hashtable> kept = New<Hashtable>();
    kept->Add(Key("room"), S("12"));
    n->set_userInfo(kept);

    // A dictionary inside itself, and a list inside itself one dictionary down.
    Ref<Hashtable> selfish = New<Hashtable>();
    selfish->Add(Key("me"), selfish);
    Ref<ArrayList> loop = New<ArrayList>();
    loop->Add(S("first"));
    loop->Add(loop);
    Ref<Hashtable> holdsLoop = New<Hashtable>();
    holdsLoop->Add(Key("list"), loop);
    // A chain far deeper than any real user information.
    Ref<Hashtable> deep = New<Hashtable>();
    // Each pass wraps the chain in one more dictionary, so it ends 201 deep. No cycle is involved,
    // so this is refused for its depth alone. The exact limit is not fixed here: three levels pass
    // below and 201 do not.
    for (int i = 0; i < 200; ++i)
    {
        Ref<Hashtable> outer = New<Hashtable>();
        outer->Add(Key("in"), deep);
        deep = outer;
    }
    // The same notification is used for all three, so "room" must survive each refusal in turn.
    for (const Ref<Hashtable>& bad : {selfish, holdsLoop, deep})
    {
        EXPECT_EQ(Raised([&] { n->set_userInfo(bad); }), "Invalid key/value type.");
        ASSERT_EQ(n->get_userInfo()->get_Count(), 1);
        EXPECT_TRUE(n->get_userInfo()->ContainsKey(Key("room")));
    }
    // The same list twice side by side is no cycle, and a few levels are fine.
    Ref<ArrayList> shared = New<ArrayList>();
    shared->Add(S("x"));
    Ref<Hashtable> twice = New<Hashtable>();
    twice->Add(Key("a"), shared);
    twice->Add(Key("b"), shared);
    Ref<Hashtable> nested = New<Hashtable>();
    nested->Add(Key("in"), twice);
    n->set_userInfo(nested);
    Ref<ScriptObject> inner = n->get_userInfo()->get_Item(Key("in"));
    ASSERT_TRUE(dynamic_cast<Hashtable*>(inner.Get()));
    // Both keys are kept, so the shared list is written out once for each of them.
    EXPECT_EQ(static_cast<const Hashtable&>(*inner).get_Count(), 2);

    // The cycles are broken so the test frees what it made.
    selfish->Clear();
    loop->Clear();
}

// From system 8 the alert types are registered on their own, while before that they can only go
// along with a request for push. The cases cross both versions with and without that request.
TEST_F(ScriptNotifications, BeforeSystemEightTheTypesTravelWithThePushRequest)
{
    pal::Application& app = pal::Application::Shared();
    struct Case
    {
        const char* version;
        bool remote;
        int registered;
        bool requested;
    };
    // The 3 is the types value passed in below. On 7.1 it reaches the application only with push,
    // so the first row stays at 0, while on 8.0 it is registered either way.
    const Case cases[] = {
        {"7.1", false, 0, false},   // no per-type settings there
        {"7.1", true, 3, true},
        {"8.0", false, 3, false},
        {"8.0", true, 3, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.version) + (c.remote ? " with push" : " alone"));
        SystemVersionForTest system(c.version);
        // The application object is shared, so each pass starts with no types and no push
        // registration. Otherwise the 3 from one row could make the next one pass.
        app.RegisterUserNotificationSettings(0);
        app.UnregisterForRemoteNotifications();
        // A leftover error shows whether the call clears it.
        pal::NotificationStore::Shared().registrationError = "old";
        NotificationServices::RegisterForNotifications(static_cast<NotificationType>(3), c.remote);
        EXPECT_EQ(app.RegisteredNotificationTypes(), c.registered);
        EXPECT_EQ(app.IsRegisteredForRemoteNotifications(), c.requested);
        // Asking for push starts a new registration, so the old error must be gone exactly when
        // remote is true. Without push it stays readable.
        EXPECT_EQ(NotificationServices::get_registrationError() == nullptr, c.remote);
    }
    // The fixture's TearDown does not touch the application object, so its registrations are
    // undone here by hand.
    app.RegisterUserNotificationSettings(0);
    app.UnregisterForRemoteNotifications();
}
} // namespace OrvanEngine
