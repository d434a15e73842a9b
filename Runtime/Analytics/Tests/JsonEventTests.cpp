/*
 * Checks the JSON text that analytics events, session headers and batch bodies are made of, mostly
 * by comparing it character for character. The JsonValueRef tests fix the rules the rest builds
 * on: the first value of a name wins, objects are moved in, and readers fall back to a default. An
 * event collects its members in Message(), gets a timestamp and is serialized to one line of text;
 * a DataBlock then joins such texts behind a header in one of two framings. The last test runs
 * that whole path and lets Python read the result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>
#include <string>

#include "Runtime/Analytics/CloudServiceEvent.h"
#include "Runtime/Analytics/DataBlock.h"
#include "Runtime/Analytics/JsonValueRef.h"
#include "Runtime/Analytics/Tests/AnalyticsTestSupport.h"

using OrvanEngine::CloudWebService::CloudServiceEvent;
using OrvanEngine::CloudWebService::DataBlock;
using OrvanEngine::CloudWebService::EventEntry;
using OrvanEngine::CloudWebService::JsonDocument;
using OrvanEngine::CloudWebService::JsonValueRef;
using OrvanEngine::CloudWebService::SessionHeader;

namespace
{
// ToString writes to an out parameter; this returns the text so that it can stand inside an
// expectation. Documents can be passed as well as references.
std::string JsonTextOf(const JsonValueRef& r)
{
    std::string s;
    r.ToString(s);
    return s;
}

// An event that adds its own fields late, through the AppendFields hook. The hook can run more
// than once, so it must add by name and rely on a repeated name being refused.
struct CustomLikeEvent : CloudServiceEvent
{
    CustomLikeEvent() : CloudServiceEvent("custom", 0) {}
    void AppendFields() override
    {
        ++appended;
        JsonDocument params;
        params.AddStringMember("k", "v");
        // Moves params into the message. On a repeated call the name is taken, the add is refused
        // and params is simply dropped.
        Message().AddObjectMember("custom_params", params);
    }
    int appended = 0;
};
}

// The result tells whether the member was added. The name alone decides, whatever the type: "i"
// holds -5, so adding an unsigned 7 under it is refused and -5 stays.
TEST(JsonValueRef, FirstValueOfANameWinsForEveryTypedAdd)
{
    JsonDocument d;
    EXPECT_TRUE(d.AddStringMember("s", "first"));
    EXPECT_FALSE(d.AddStringMember("s", "second"));
    EXPECT_TRUE(d.AddIntMember("i", -5));
    EXPECT_FALSE(d.AddUIntMember("i", 7));
    // The largest 64-bit value shows that the number does not pass through a signed type or a
    // double, either of which would change its digits.
    EXPECT_TRUE(d.AddUInt64Member("u", UINT64_MAX));
    EXPECT_FALSE(d.AddBoolMember("u", true));
    EXPECT_TRUE(d.AddBoolMember("b", false));
    EXPECT_TRUE(d.AddDoubleMember("d", 0.1));
    EXPECT_FALSE(d.AddDoubleMember("d", 2.0));
    // Copied up to the first NUL byte.
    const char withNul[] = {'a', 'b', '\0', 'c', '\0'};
    EXPECT_TRUE(d.AddStringMember("n", withNul));
    // Members appear in the order they were added, and the refused ones leave no trace.
    EXPECT_EQ(JsonTextOf(d), R"({"s":"first","i":-5,"u":18446744073709551615,"b":false,"d":0.1,"n":"ab"})");

    JsonDocument source;
    source.AddIntMember("x", 1);
    EXPECT_FALSE(d.AddObjectMember("s", source));
    EXPECT_EQ(JsonTextOf(source), R"({"x":1})") << "a refused source is untouched";
    // The same source can be used again because the refused add left it whole. This time the value
    // is moved and the source becomes null, so it cannot serve for a second add.
    EXPECT_TRUE(d.AddObjectMember("o", source));
    EXPECT_TRUE(source.GetValue()->IsNull()) << "the value moved in";
    EXPECT_NE(JsonTextOf(d).find(R"("o":{"x":1})"), std::string::npos);
}

// Only an object can take members, so a document whose root is an array refuses them.
TEST(JsonValueRef, AddsToAnythingButAnObjectAreRefused)
{
    JsonDocument d;
    ASSERT_TRUE(d.Parse("[1,2]"));
    EXPECT_FALSE(d.AddIntMember("a", 1));
    EXPECT_FALSE(d.AddDoubleMember("a", 1.0));
    JsonDocument o;
    EXPECT_FALSE(o.AddDoubleMember("nan", std::numeric_limits<double>::quiet_NaN())) << "JSON cannot spell it";
    // A new document is an empty object, and the refused NaN has not left even its name behind.
    EXPECT_EQ(JsonTextOf(o), "{}");
}

// MemberCount is for objects and Size for arrays, and each gives 0 for the other kind.
// {"a":1,"b":[]} has 2 members, size 0 and is not empty.
TEST(JsonValueRef, StructuralQueriesFollowTheValueKind)
{
    struct Case
    {
        const char* text;
        uint32_t members, size;
        bool empty, index1;
    };
    const Case cases[] = {
        {"{}", 0, 0, true, false},
        {R"({"a":1,"b":[]})", 2, 0, false, false},
        {"[]", 0, 0, true, false},
        {"[1,2]", 0, 2, false, true},
        {"0", 0, 0, true, false},
        {R"("text")", 0, 0, true, false},
        {"null", 0, 0, true, false},
        {"true", 0, 0, true, false},
    };
    for (const Case& c : cases)
    {
        JsonDocument d;
        ASSERT_TRUE(d.Parse(c.text)) << c.text;
        EXPECT_EQ(d.MemberCount(), c.members) << c.text;
        EXPECT_EQ(d.Size(), c.size) << c.text;
        // Scalars count as empty whatever their value, so "text" and true are empty here just as
        // null is.
        EXPECT_EQ(d.IsEmpty(), c.empty) << c.text;
        EXPECT_EQ(d.IsValidIndex(1), c.index1) << c.text;
        // For [1,2] this is the first index past the end, which must already be refused.
        EXPECT_FALSE(d.IsValidIndex(2)) << c.text;
    }
}

TEST(JsonValueRef, TakeMemberMovesTheValueAndKeepsTheMember)
{
    JsonDocument d;
    ASSERT_TRUE(d.Parse(R"({"config":{"a":[1,2]},"b":2})"));
    JsonDocument dest;
    // Shows what happens to the old content: it survives a failed take and is replaced as a whole
    // by a successful one, not merged.
    dest.AddIntMember("kept", 1);
    EXPECT_FALSE(d.TakeMember("missing", dest.Doc()));
    EXPECT_EQ(JsonTextOf(dest), R"({"kept":1})");
    EXPECT_TRUE(d.TakeMember("config", dest.Doc()));
    EXPECT_EQ(JsonTextOf(dest), R"({"a":[1,2]})");
    // The member stays with the value null, so "config" keeps its place and the member count does
    // not change.
    EXPECT_EQ(JsonTextOf(d), R"({"config":null,"b":2})");
}

// Each reader returns whether it found a usable value and writes its out parameter in both cases,
// so a caller may ignore the result if the default will do.
TEST(JsonValueRef, ReadersKeepTheDefaultForMissingOrMistypedMembers)
{
    JsonDocument d;
    ASSERT_TRUE(d.Parse(R"({"b":true,"n":-1,"big":4294967297,"f":2.9,"huge":1e300,"s":"t","sn":"5","arr":[3,"x",7.5]})"));
    bool b = false;
    EXPECT_TRUE(d.GetBool("b", false, b));
    EXPECT_TRUE(b);
    // b was true before this call, so the false below is the default being written and not an old
    // value left in place.
    EXPECT_FALSE(d.GetBool("n", false, b));
    EXPECT_FALSE(b);

    int32_t i = 0;
    uint32_t u = 0;
    int64_t l = 0;
    // The stored -1 becomes 2^32 - 1.
    EXPECT_TRUE(d.GetUInt("n", 9, u));
    EXPECT_EQ(u, 4294967295u) << "a stored negative wraps";
    // 4294967297 is 2^32 + 1 and the low 32 bits are kept, which gives 1. A true result therefore
    // does not mean that the number fitted.
    EXPECT_TRUE(d.GetInt("big", 9, i));
    EXPECT_EQ(i, 1);
    // The fraction is dropped, not rounded: 2.9 gives 2.
    EXPECT_TRUE(d.GetInt("f", 9, i));
    EXPECT_EQ(i, 2);
    EXPECT_FALSE(d.GetInt64("huge", 9, l)) << "out of range is not a usable number";
    EXPECT_EQ(l, 9);
    // The string "5" is not converted to a number.
    EXPECT_FALSE(d.GetInt("sn", 9, i));
    EXPECT_EQ(i, 9);
    EXPECT_FALSE(d.GetUInt("missing", 11, u));
    EXPECT_EQ(u, 11u);

    std::string s;
    EXPECT_TRUE(d.GetString("s", "def", s));
    EXPECT_EQ(s, "t");
    EXPECT_FALSE(d.GetString("n", "def", s));
    EXPECT_EQ(s, "def");

    // Elements follow the same rules as members: 7.5 reads as 7, while a string or an index past
    // the end gives the default. The defaults differ from the value read before, so a stale i
    // would show.
    const JsonValueRef arr = d.Child("arr");
    EXPECT_TRUE(arr.GetIntAt(0, -1, i));
    EXPECT_EQ(i, 3);
    EXPECT_FALSE(arr.GetIntAt(1, -1, i));
    EXPECT_EQ(i, -1);
    EXPECT_TRUE(arr.GetIntAt(2, -1, i));
    EXPECT_EQ(i, 7);
    EXPECT_FALSE(arr.GetIntAt(3, -2, i));
    EXPECT_EQ(i, -2);
    EXPECT_FALSE(d.Child("s").GetIntAt(0, -3, i)) << "not an array";
}

// A failed parse leaves an object and not null or half a tree, so members can still be added
// afterwards. Empty text counts as a failure too.
TEST(JsonValueRef, ADocumentThatDoesNotParseIsAnEmptyObject)
{
    JsonDocument d;
    EXPECT_FALSE(d.Parse(R"({"a":)"));
    EXPECT_EQ(JsonTextOf(d), "{}");
    EXPECT_FALSE(d.Parse(std::string()));
    EXPECT_TRUE(d.IsObject());
}

// Protocol 0 writes the message alone and ignores the prefix. Later protocols wrap it in "msg"
// under a type made of prefix, event type and protocol number: "analytics", "appStart" and 2 give
// "analytics.appStart.v2". A null prefix drops its dot as well.
TEST(CloudServiceEvent, SerializesBareUnderProtocolZeroAndInAnEnvelopeLater)
{
    struct Case
    {
        uint32_t protocol;
        const char* prefix;
        const char* expected;
    };
    const Case cases[] = {
        {0, "analytics", R"({"type":"appStart","ts":1700000000123})"},
        {2, "analytics", R"({"type":"analytics.appStart.v2","msg":{"type":"appStart","ts":1700000000123}})"},
        {1, nullptr, R"({"type":"appStart.v1","msg":{"type":"appStart","ts":1700000000123}})"},
    };
    for (const Case& c : cases)
    {
        CloudServiceEvent e("appStart", 1);
        e.SetTimestamp(1700000000123ull);
        e.SetTimestamp(5);   // the first stamp stays
        std::string out;
        e.Serialize(out, c.protocol, c.prefix);
        EXPECT_EQ(out, c.expected) << c.protocol;
        EXPECT_EQ(e.GetPriority(), 1u);
    }
}

TEST(CloudServiceEvent, LateFieldsComeAfterTheStampAndAreAddedOnce)
{
    CustomLikeEvent e;
    // Added before the stamp, so "name" comes ahead of "ts", and the fields from AppendFields
    // follow both.
    e.Message().AddStringMember("name", "line\n\"quoted\"");
    e.SetTimestamp(42);
    std::string out;
    e.Serialize(out, 1, "analytics");
    // The hook has run twice by now, yet custom_params stands once in the text, because the second
    // add of that name is refused.
    EXPECT_EQ(e.appended, 2);
    EXPECT_EQ(out, R"({"type":"analytics.custom.v1","msg":{"type":"custom","name":"line\n\"quoted\"","ts":42,"custom_params":{"k":"v"}}})");
    // Line framing puts one event on each line, so a raw line break inside an event would split it
    // in two.
    EXPECT_EQ(out.find('\n'), std::string::npos) << "one line";
}

TEST(SessionHeader, WritesTheReleaseMembersInOrderAndLeavesEmptyOnesOut)
{
    SessionHeader h;
    h.appid = "app";
    h.userid = "user";
    // The largest 64-bit value has to appear with all its digits.
    h.sessionid = 18446744073709551615ull;
    h.platform = "iPhonePlayer";
    h.sdkVersion = "u5.4.2f2";
    h.localprojectid = "0123456789abcdef0123456789abcdef";
    h.deviceid = "dev";
    // debug_device and license_hash are missing here: the first is written only when true, the
    // second only when not empty.
    EXPECT_EQ(SessionHeader::ToJsonText(h),
        R"({"appid":"app","userid":"user","sessionid":18446744073709551615,"platform":"iPhonePlayer","sdk_ver":"u5.4.2f2","localprojectid":"0123456789abcdef0123456789abcdef","deviceid":"dev"})");
    h.debugDevice = true;
    h.localprojectid.clear();
    h.licenseHash = "lh";
    EXPECT_EQ(SessionHeader::ToJsonText(h),
        R"({"appid":"app","userid":"user","sessionid":18446744073709551615,"platform":"iPhonePlayer","sdk_ver":"u5.4.2f2","debug_device":true,"deviceid":"dev","license_hash":"lh"})");
}

namespace
{
// A block with a shortcut for filling it. After Add the block holds the only reference: Create
// gives one to the caller, Append takes another and Release returns the caller's.
struct AnalyticsBlockFixture
{
    DataBlock block;
    void Add(const char* text)
    {
        EventEntry* e = EventEntry::Create(text, 0);
        block.Append(e);
        e->Release();
    }
};
}

// Object framing gives one JSON object with an events array; line framing ends the header and each
// event with a newline. Without a header its member or line is left out, so an empty block gives
// {"events":[]} or no text at all.
TEST(DataBlock, BatchBodiesInBothFramings)
{
    struct Case
    {
        const char* header;
        std::vector<const char*> events;
        // A limit on the entries looked at, not on those written. In the third case, 3 covers a,
        // the empty entry and c, so two events are written and d stays out.
        size_t n;
        const char* objectFramed;
        const char* lineFramed;
    };
    const Case cases[] = {
        {"", {"{\"a\":1}", "{\"b\":2}"}, 10, R"({"events":[{"a":1},{"b":2}]})", "{\"a\":1}\n{\"b\":2}\n"},
        {"{\"h\":1}", {"", ""}, 10, R"({"header":{"h":1},"events":[]})", "{\"header\":{\"h\":1}}\n"},
        {"{\"h\":1}", {"{\"a\":1}", "", "{\"c\":3}", "{\"d\":4}"}, 3, R"({"header":{"h":1},"events":[{"a":1},{"c":3}]})",
            "{\"header\":{\"h\":1}}\n{\"a\":1}\n{\"c\":3}\n"},
        {"", {}, 5, R"({"events":[]})", ""},
    };
    for (const Case& c : cases)
    {
        AnalyticsBlockFixture f;
        f.block.header = c.header;
        for (const char* e : c.events)
            f.Add(e);
        std::string object, lines;
        // Both writers run on the same block, so writing must not use up the events.
        f.block.WriteObjectFramed(object, c.n, "header", "events");
        f.block.WriteLineFramed(lines, c.n, "header");
        EXPECT_EQ(object, c.objectFramed);
        EXPECT_EQ(lines, c.lineFramed);
    }
}

TEST(DataBlock, RemoveFirstReleasesThePostedEvents)
{
    AnalyticsBlockFixture f;
    // Not released after Append, unlike in Add, so this entry outlives its removal and its
    // reference count can still be read.
    EventEntry* kept = EventEntry::Create("{\"k\":1}", 0);
    f.Add("{\"a\":1}");
    f.Add("{\"b\":2}");
    f.block.Append(kept);
    // Cleared so that the 1 below must come from RemoveFirst.
    f.block.dirty = 0;
    f.block.RemoveFirst(2);
    ASSERT_EQ(f.block.events.size(), 1u);
    EXPECT_EQ(f.block.events[0], kept);
    EXPECT_EQ(f.block.dirty, 1);
    // Asks for more than the one entry left; the count is cut to what is there.
    f.block.RemoveFirst(5);
    EXPECT_TRUE(f.block.events.empty());
    EXPECT_EQ(kept->referenceCount.load(), 1u) << "only the creator's reference is left";
    kept->Release();
}

TEST(DataBlock, DeleteFailedReportEscapesItsPaths)
{
    DataBlock b;
    // The header is already JSON text and is inserted as it stands, while folder and name are
    // plain text and are escaped.
    b.header = R"({"appid":"a"})";
    b.folder = "/home/x \"y\"/ArchivedEvents";
    b.name = "17000000001";
    // The two values land in different entries: eventsDeleted is the result of file "e",
    // headerLocked the locked value of file "s". The other two numbers stay 0.
    b.deletion.eventsDeleted = 1;
    b.deletion.headerLocked = 1;
    std::string out;
    b.WriteDeleteFailedEvent(out, "header", "events");
    EXPECT_EQ(out, R"({"header":{"appid":"a"},"events":[{"type":"error","name":"delete_failed","custom_params":{"path":"/home/x \"y\"/ArchivedEvents","folder":"17000000001","files":[{"name":"e","result":1,"locked":0},{"name":"s","result":0,"locked":1}]}}]})");
}

// An independent reader agrees: every body and event the writers make parses, and Python
// sees the values and member order the writers meant.
TEST(AnalyticsJsonPython, PythonReadsEventsHeadersAndBodiesBack)
{
    SessionHeader h;
    h.appid = "app\u00e9";
    h.userid = "u\t1";
    h.sessionid = 18446744073709551615ull;
    h.platform = "iPhonePlayer";
    h.sdkVersion = "u5.4.2f2";
    h.deviceid = "d";
    CustomLikeEvent custom;
    // A quote, a backslash, a line break and a control character each need escaping, or the text
    // would not parse as JSON.
    custom.Message().AddStringMember("name", "quote\" back\\ nl\n ctrl\x01");
    custom.Message().AddDoubleMember("f", 0.1);
    // The lowest 64-bit value, whose magnitude has no positive counterpart in the signed type.
    custom.Message().AddInt64Member("neg", INT64_MIN);
    custom.SetTimestamp(1);
    CloudServiceEvent start("appStart", 1);
    start.SetTimestamp(2);
    std::string e1, e2;
    custom.Serialize(e1, 2, "analytics");
    start.Serialize(e2, 2, "analytics");

    AnalyticsBlockFixture f;
    f.block.header = SessionHeader::ToJsonText(h);
    f.Add(e1.c_str());
    f.Add(e2.c_str());
    f.block.folder = "p\\q";
    f.block.name = "n";
    std::string lines, object, report;
    // The key of the header is the caller's choice: "common" here and "header" below. The limit of
    // 30 is far above the two events, so both are written.
    f.block.WriteLineFramed(lines, 30, "common");
    f.block.WriteObjectFramed(object, 30, "header", "events");
    f.block.WriteDeleteFailedEvent(report, "header", "events");
    // The line-framed body already ends in a newline; the other two texts get theirs here. That
    // makes five lines, docs[0] to docs[4] in the script: header, custom event, appStart, object
    // body and failure report.
    const std::string all = lines + object + "\n" + report + "\n";

    // A raw string, so the backslashes in the script reach Python unchanged and are read there as
    // Python escapes.
    const char* script = R"PY(
import json, sys
docs = [json.loads(l) for l in open(sys.argv[1], encoding='utf-8').read().split('\n') if l]
h = docs[0]['common']
print(list(h.keys()))
print(h['appid'] == 'app\u00e9', h['userid'] == 'u\t1', h['sessionid'] == 2**64 - 1)
m = docs[1]['msg']
print(docs[1]['type'], list(m.keys()), m['name'] == 'quote" back\\ nl\n ctrl\x01', m['f'] == 0.1, m['neg'] == -2**63)
print(docs[2]['type'], docs[2]['msg'])
print(docs[3]['header'] == h, [e['type'] for e in docs[3]['events']])
print(docs[4]['events'][0]['custom_params']['path'], docs[4]['events'][0]['custom_params']['files'])
)PY";
    std::string python;
    // Without a Python to run, the test is skipped and not failed.
    if (!analytics_test::RunPython(all, script, python))
        GTEST_SKIP() << "python3 is not available";
    // The zeros in the last line are there because this block's deletion values were not set.
    EXPECT_EQ(python,
        "['appid', 'userid', 'sessionid', 'platform', 'sdk_ver', 'deviceid']\n"
        "True True True\n"
        "analytics.custom.v2 ['type', 'name', 'f', 'neg', 'ts', 'custom_params'] True True True\n"
        "analytics.appStart.v2 {'type': 'appStart', 'ts': 2}\n"
        "True ['analytics.custom.v2', 'analytics.appStart.v2']\n"
        "p\\q [{'name': 'e', 'result': 0, 'locked': 0}, {'name': 's', 'result': 0, 'locked': 0}]\n");
}
