// Custom analytics events from script code: the facade, the event data's typed
// adds and their conversions, the handler's answers and refusals.
#include <limits>
#include <string>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Analytics/AnalyticsClientPort.h"
#include "Runtime/Analytics/OrvanAnalytics.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Scripting/Bindings/AnalyticsBindings.h"
#include "ScriptApi/Analytics.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::scripttest
{
namespace
{
using Analytics::AnalyticsEvents;
using Analytics::AnalyticsStatus;
using Analytics::CustomEventData;
using Analytics::OrvanAnalyticsHandler;

Ref<String> AnS(const char* s) { return String::New(s); }

// Fixture whose tests start with an empty event queue, default limits and no analytics manager. A
// test that needs the service calls InstallManager itself, so its absence can be tested too.
struct ScriptAnalytics : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        // SetUp runs before each test, but the bindings are registered once per process.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            RegisterAnalyticsBindings();
        }
        // The client is a single object shared by the tests, so whatever an earlier test queued or
        // changed in its limits is reset here.
        OrvanEngine::Analytics::LoggedAnalyticsClient& client = OrvanEngine::Analytics::GetLoggedAnalyticsClient();
        client.logEvents = false;
        client.queued.clear();
        client.limits = {};
        client.SetCustomEventWindow(0, 0);
    }
    void TearDown() override
    {
        // The manager is an engine object, so it goes before the world it was created in is torn
        // down.
        RemoveManager();
        ScriptWorld::TearDown();
    }
    static void InstallManager()
    {
        SetManager(kOrvanAnalyticsManager, CreateObjectFromCode(ClassID(OrvanAnalyticsManager)));
    }
    static void RemoveManager()
    {
        // Does nothing when no manager was installed. Otherwise the slot is cleared before the
        // object is destroyed, so the slot does not point at a dead object.
        if (::Object* manager = GetManagerIfExists(kOrvanAnalyticsManager))
        {
            SetManager(kOrvanAnalyticsManager, nullptr);
            DestroyObject(manager);
        }
    }
    static const std::vector<std::string>& Queued() { return OrvanEngine::Analytics::GetLoggedAnalyticsClient().queued; }
    static std::string Params(size_t i)
    {
        // at() throws for an event that was not queued, which fails the test instead of reading
        // past the end.
        const std::string& line = Queued().at(i);
        const size_t at = line.find("\"custom_params\":");
        // 16 is the length of "custom_params": with its quotes and colon. The cut ends before the
        // line's last brace, which closes the event itself, so ..."custom_params":{"a":1}} yields
        // {"a":1}.
        return at == std::string::npos ? "<none>" : line.substr(at + 16, line.rfind('}') - at - 16);
    }
};
} // namespace

TEST_F(ScriptAnalytics, TheFacadeSendsByNameOrWithItsParametersConverted)
{
    InstallManager();
    // An empty name and a null name are both refused with an exception, and nothing reaches the
    // queue.
    EXPECT_FALSE(RaisedMessage<ArgumentException>([] { AnalyticsEvents::RecordCustomEvent(AnS("")); }).empty());
    EXPECT_FALSE(RaisedMessage<ArgumentException>([] { AnalyticsEvents::RecordCustomEvent(nullptr); }).empty());
    EXPECT_TRUE(Queued().empty());

    // Without a parameter table the event is still sent, but its line has no custom_params member
    // at all.
    EXPECT_EQ(AnalyticsEvents::RecordCustomEvent(AnS("bare"), nullptr), AnalyticsStatus::Ok);
    ASSERT_EQ(Queued().size(), 1u);
    EXPECT_NE(Queued()[0].find(R"("type":"custom","name":"bare")"), std::string::npos) << Queued()[0];
    EXPECT_EQ(Params(0), "<none>");

    Ref<Hashtable> p = New<Hashtable>();
    p->Add(AnS("letter"), BoxValue<char16_t>(u'A'));
    // 64-bit integers keep their bits but change sign interpretation: the unsigned 2^63 is printed
    // as -9223372036854775808 and the signed -1 as 18446744073709551615. A char arrives as its
    // code, so 'A' becomes 65.
    p->Add(AnS("big"), BoxValue<uint64_t>(9223372036854775808ull));
    p->Add(AnS("minus"), BoxValue<int64_t>(-1));
    // The float must print as 0.1, not with the extra digits it would show once widened to double.
    p->Add(AnS("tenth"), BoxValue<float>(0.1f));
    p->Add(AnS("byte"), BoxValue<uint8_t>(200));
    p->Add(AnS("flag"), BoxValue<bool>(true));
    p->Add(AnS("name"), AnS("axe"));
    p->Add(AnS("nothing"), nullptr);
    EXPECT_EQ(AnalyticsEvents::RecordCustomEvent(AnS("typed"), p), AnalyticsStatus::Ok);
    ASSERT_EQ(Queued().size(), 2u);
    // The exact text also pins the order, which is the order of adding, and shows that a null
    // value arrives as the string "null".
    EXPECT_EQ(Params(1), R"({"letter":65,"big":-9223372036854775808,"minus":18446744073709551615,"tenth":0.1,"byte":200,"flag":true,)"
                         R"("name":"axe","nothing":"null"})");

    // A list is refused after the entries before it were added; the event is not sent.
    Ref<Hashtable> bad = New<Hashtable>();
    bad->Add(AnS("first"), BoxValue<int32_t>(1));
    bad->Add(AnS("list"), New<ArrayList>());
    bad->Add(AnS("after"), BoxValue<int32_t>(2));
    EXPECT_NE(RaisedMessage<ArgumentException>([&] { AnalyticsEvents::RecordCustomEvent(AnS("bad"), bad); }).find("ArrayList"), std::string::npos);
    EXPECT_EQ(Queued().size(), 2u);
    // Adding the same table to event data directly makes the partial result visible: "first"
    // stays, while "list" raises and "after" is not reached.
    Ref<CustomEventData> partial = New<CustomEventData>(AnS("partial"));
    EXPECT_FALSE(RaisedMessage<ArgumentException>([&] { partial->AddParameters(bad); }).empty());
    EXPECT_EQ(AnalyticsEvents::GetHandler()->RecordCustomEvent(partial), AnalyticsStatus::Ok);
    EXPECT_EQ(Params(2), R"({"first":1})");
    partial->Dispose();
}

TEST_F(ScriptAnalytics, EventDataAddsKeepTheFirstValueAndCountTowardsTheLimits)
{
    InstallManager();
    Ref<OrvanAnalyticsHandler> handler = New<OrvanAnalyticsHandler>();
    ASSERT_NE(handler->m_Ptr, 0);
    Ref<CustomEventData> data = New<CustomEventData>(AnS("limits"));
    // Fills the data with ten parameters, p0 to p9, which is still accepted. The repeated p0
    // answers false without raising and does not count as an eleventh.
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_TRUE(data->AddParameter(AnS(("p" + std::to_string(i)).c_str()), i));
    EXPECT_FALSE(data->AddParameter(AnS("p0"), AnS("again")));
    EXPECT_EQ(handler->RecordCustomEvent(data), AnalyticsStatus::Ok);
    EXPECT_EQ(handler->RecordCustomEvent(data), AnalyticsStatus::Ok);   // the data stays usable
    // The data itself accepts an eleventh parameter; the limit is applied when the event is sent.
    EXPECT_TRUE(data->AddParameter(AnS("p10"), 10.5));
    EXPECT_EQ(handler->RecordCustomEvent(data), AnalyticsStatus::TooManyItems);
    // Only the two accepted sends are in the queue; the TooManyItems one left nothing behind.
    EXPECT_EQ(Queued().size(), 2u);

    Ref<CustomEventData> large = New<CustomEventData>(AnS("large"));
    // One parameter is far below the item limit, so the 500 characters are what trips the size
    // check.
    large->AddParameter(AnS("k"), String::New(std::string(500, 'v')));
    EXPECT_EQ(handler->RecordCustomEvent(large), AnalyticsStatus::ItemsTooLarge);

    OrvanEngine::Analytics::GetLoggedAnalyticsClient().limits.analyticsEnabled = false;
    EXPECT_EQ(handler->RecordCustomEvent(AnS("off")), AnalyticsStatus::Disabled);

    // The second Dispose must be harmless. Afterwards adding and sending both raise, each with its
    // own message.
    data->Dispose();
    data->Dispose();
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { data->AddParameter(AnS("k"), true); }), "UserCustomEvent has already been destroyed");
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { handler->RecordCustomEvent(data); }), "UserCustomEvent is null");
    large->Dispose();
    handler->Dispose();
    EXPECT_EQ(handler->m_Ptr, 0);
}

TEST_F(ScriptAnalytics, WithoutTheManagerEverySendAnswersNoHandler)
{
    // The handler can be made without the manager but holds no native pointer, and its sends
    // report that as a status, not an exception.
    Ref<OrvanAnalyticsHandler> handler = New<OrvanAnalyticsHandler>();
    EXPECT_EQ(handler->m_Ptr, 0);
    EXPECT_EQ(handler->RecordCustomEvent(AnS("x")), AnalyticsStatus::NoHandler);
    Ref<CustomEventData> data = New<CustomEventData>(AnS("x"));
    EXPECT_EQ(handler->RecordCustomEvent(data), AnalyticsStatus::NoHandler);
    // The null checks come first, service or not.
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { handler->RecordCustomEvent(Ref<String>()); }), "customEventName is null");
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { handler->RecordCustomEvent(Ref<CustomEventData>()); }), "UserCustomEvent is null");
    EXPECT_TRUE(Queued().empty());
    data->Dispose();
}

TEST_F(ScriptAnalytics, AFloatThatNoDecimalHoldsOverflows)
{
    Ref<CustomEventData> data = New<CustomEventData>(AnS("f"));
    // Floats go through the script runtime's decimal, whose largest value is about 7.9e28.
    // Infinity and 1e29 are therefore out of range, while 2.5 fits. No manager is needed just to
    // add parameters.
    EXPECT_FALSE(RaisedMessage<OverflowException>([&] { data->AddParameter(AnS("inf"), std::numeric_limits<float>::infinity()); }).empty());
    EXPECT_FALSE(RaisedMessage<OverflowException>([&] { data->AddParameter(AnS("big"), 1e29f); }).empty());
    EXPECT_TRUE(data->AddParameter(AnS("ok"), 2.5f));
    data->Dispose();
}
namespace
{
// The gap between 0 and 2 makes sure that names are found by value: Bow is the second member but
// not number 1.
enum class AnalyticsTestWeapon : int32_t
{
    Axe = 0,
    Bow = 2,
};
// Registered below without any member fields, so there is no name to find for its value.
enum class AnalyticsTestUnlisted : int32_t
{
    Some = 5,
};
// Registration takes the addresses of these two, so they need static storage.
AnalyticsTestWeapon s_AnalyticsTestAxe = AnalyticsTestWeapon::Axe;
AnalyticsTestWeapon s_AnalyticsTestBow = AnalyticsTestWeapon::Bow;
} // namespace

TEST_F(ScriptAnalytics, AnEnumerationArrivesByItsMemberNameWhenItsClassListsThem)
{
    // The image is process-wide, so a repeated run of this test must not register it again.
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        ScriptImageBuilder img = RegisterScriptImage("Test.dll");
        img.ValueType<AnalyticsTestWeapon>("Test", "AnalyticsWeapon")
            .StaticField("Axe", &s_AnalyticsTestAxe)
            .StaticField("Bow", &s_AnalyticsTestBow);
        img.ValueType<AnalyticsTestUnlisted>("Test", "AnalyticsUnlisted");
    }
    InstallManager();
    Ref<Hashtable> p = New<Hashtable>();
    p->Add(AnS("weapon"), BoxValue(AnalyticsTestWeapon::Bow));
    p->Add(AnS("first"), BoxValue(AnalyticsTestWeapon::Axe));
    p->Add(AnS("unlisted"), BoxValue(AnalyticsTestUnlisted::Some));
    EXPECT_EQ(AnalyticsEvents::RecordCustomEvent(AnS("armed"), p), AnalyticsStatus::Ok);
    ASSERT_EQ(Queued().size(), 1u);
    // Bow and Axe are found among the static fields; the unlisted 5 falls back to its digits, sent
    // as a string and not as a number.
    EXPECT_EQ(Params(0), R"({"weapon":"Bow","first":"Axe","unlisted":"5"})");
}
} // namespace OrvanEngine::scripttest
