// JsonUtility: texts and member orders of every field kind, reading rules, errors,
// callbacks, and Python's json module as an independent reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/JsonUtility.h"
#include "ScriptApi/Tests/ScriptFieldTestClasses.h"
#include "ScriptApi/Tests/ScriptWorld.h"

using namespace fieldtest;
using OrvanEngine::scripttest::RaisedMessage;

namespace
{
// Fixture for the tests below. ToJson and FromJson trade std::string with the script API, so that
// expected texts can be written as plain literals.
struct Json : OrvanEngine::scripttest::ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        RegisterFieldTestClasses();
        // The tests compare the whole log with an exact list, so entries left over from an earlier
        // test would make them fail.
        CallbackLog().clear();
    }
};

// Gives the text as UTF-8 bytes; a null object gives an empty string.
std::string ToJson(const Ref<ScriptObject>& o, bool pretty = false) { return ToUTF8(JsonUtility::ToJson(o, pretty)); }

// Takes a std::string rather than a C string, so a text with a NUL inside can be passed with its
// full length.
template <class T>
Ref<T> FromJson(const std::string& text)
{
    return JsonUtility::FromJson<T>(String::New(text));
}

// Python's reading of a text, printed back with json.dumps(indent=4).
std::string PythonPretty(const std::string& text)
{
    // A writable array, because mkstemp replaces the six X characters in place; afterwards path
    // holds the real file name.
    char path[] = "/tmp/orvan-json-XXXXXX";
    const int fd = mkstemp(path);
    // This text is not JSON, so a comparison with a document fails and shows the reason.
    if (fd < 0)
        return "<no temporary file>";
    FILE* f = fdopen(fd, "w");
    std::fwrite(text.data(), 1, text.size(), f);
    // Closing flushes the text and also closes the descriptor that fdopen took over. It has to
    // happen before Python opens the file.
    std::fclose(f);
    const std::string command = std::string("python3 -c 'import json,sys; sys.stdout.write(json.dumps(json.load(open(sys.argv[1])), indent=4, ensure_ascii=False))' ") + path;
    std::string out;
    if (FILE* p = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        // Reads until the pipe ends, as the pretty text may be longer than one buffer. If Python
        // fails, the result is empty or partial and the caller's comparison fails.
        while ((n = std::fread(buffer, 1, sizeof(buffer), p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    std::remove(path);
    return out;
}

// Builds the object shared by the form and round-trip tests. The curve stays unset on purpose: one
// test checks how a null curve is written, the other sets its own. The target must stay alive for
// as long as texts naming it are to be read back with the reference intact.
Ref<Everything> Filled(const Ref<OrvanEngine::GameObject>& target)
{
    Ref<Everything> e = New<Everything>();
    e->b = true;
    e->c = u'A';
    e->i8 = -1;
    e->u8 = 255;
    e->u32 = 4294967295u;
    // This is -(2^53 + 1), which a double cannot hold. It comes back exactly only if integers are
    // not passed through floating point; the largest 64-bit unsigned value below tests the same at
    // the top of the range.
    e->i64 = -9007199254740993LL;
    e->u64 = 18446744073709551615ull;
    e->f = 0.1f;
    e->d = 0.5;
    // A quote and a backslash, which must be escaped, and a two-byte UTF-8 character, which is
    // expected unescaped.
    e->s = String::New("q\"uote\\ \xC3\xA9");
    e->v2 = Vector2(1, 2);
    e->rect = Rect(1, 2, 3, 4);
    // One value off the diagonal shows the order of the matrix members: e03 is expected right
    // after e02 and before e10, so rows are written one after another.
    e->m.e03 = 7;
    e->m.e00 = e->m.e11 = e->m.e22 = e->m.e33 = 1;
    e->color = Color(1, 0, 0, 1);
    e->color32 = Color32(255, 0, 0, 255);
    e->mask = LayerMask(32);
    e->mood = Mood::Angry;
    e->gradient = New<OrvanEngine::Gradient>();
    e->offset = New<RectOffset>(1, 2, 3, 4);
    e->target = target;
    e->pair = {3, 1.5f};
    e->item = New<Item>();
    e->item->id = 9;
    e->flags = Array<bool>::From({true, false});
    e->names = New<List<Ref<String>>>();
    e->names->Add(String::New("a"));
    e->points = New<List<Vector3>>();
    e->points->Add(Vector3(1, 2, 3));
    // The single element is not filled in. It is expected in the text as an Item with id 0 and an
    // empty label.
    e->items = New<Array<Ref<Item>>>(1);
    e->colors = Array<Color32>::From({Color32(1, 2, 3, 4)});
    return e;
}
} // namespace

// Checks both layouts on a small class, where the whole text can be compared: members in a fixed
// order, the byte as a number, and four spaces of indent with a space after each colon in the
// pretty form.
TEST_F(Json, CompactAndPrettyTextOfAPlainClass)
{
    Ref<Basic> b = New<Basic>();
    b->flag = true;
    b->number = 7;
    b->byte = 171;
    b->text = String::New("ab");
    EXPECT_EQ(ToJson(b), "{\"flag\":true,\"number\":7,\"byte\":171,\"text\":\"ab\"}");
    EXPECT_EQ(ToJson(b, true), "{\n    \"flag\": true,\n    \"number\": 7,\n    \"byte\": 171,\n    \"text\": \"ab\"\n}");
    EXPECT_EQ(ToJson(nullptr), "");
}

TEST_F(Json, MemberFormsOfEveryKind)
{
    Ref<OrvanEngine::GameObject> go = New<OrvanEngine::GameObject>(String::New("Target"));
    Ref<Everything> e = Filled(go);
    const std::string text = ToJson(e);
    // Instance IDs are given out at run time, so the target member is checked apart from the fixed
    // texts.
    const std::string id = std::to_string(go->GetInstanceID());
    // Pieces of the text, each searched for on its own, so the long matrix and gradient bodies
    // need not be spelled out. The character 'A' appears as 65 and the enum as its number. A bool
    // field is written true, but the elements of a bool array are written 1 and 0. The float 0.1f
    // shows its widened double value, 0.10000000149011612.
    const char* const expected[] = {
        "{\"baseValue\":1,\"b\":true,\"c\":65,\"i8\":-1,\"u8\":255,",
        "\"u32\":4294967295,\"i64\":-9007199254740993,\"u64\":18446744073709551615,\"f\":0.10000000149011612,\"d\":0.5,",
        "\"s\":\"q\\\"uote\\\\ \xC3\xA9\",",
        "\"v2\":{\"x\":1.0,\"y\":2.0},",
        "\"rect\":{\"serializedVersion\":\"2\",\"x\":1.0,\"y\":2.0,\"width\":3.0,\"height\":4.0},",
        "\"m\":{\"e00\":1.0,\"e01\":0.0,\"e02\":0.0,\"e03\":7.0,\"e10\":0.0,\"e11\":1.0,",
        "\"bounds\":{\"m_Center\":{\"x\":0.0,\"y\":0.0,\"z\":0.0},\"m_Extent\":{\"x\":0.0,\"y\":0.0,\"z\":0.0}},",
        "\"color\":{\"r\":1.0,\"g\":0.0,\"b\":0.0,\"a\":1.0},\"color32\":{\"r\":255,\"g\":0,\"b\":0,\"a\":255},",
        "\"mask\":{\"serializedVersion\":\"2\",\"m_Bits\":32},\"mood\":3,\"small\":1,",
        "\"curve\":{\"serializedVersion\":\"2\",\"m_Curve\":[],\"m_PreInfinity\":2,\"m_PostInfinity\":2,\"m_RotationOrder\":4},",
        "\"gradient\":{\"key0\":{\"r\":255,\"g\":255,\"b\":255,\"a\":255},",
        "\"ctime0\":0,\"ctime1\":65535,\"ctime2\":0,",
        "\"m_NumColorKeys\":2,\"m_NumAlphaKeys\":2},",
        "\"offset\":{\"m_Left\":1,\"m_Right\":2,\"m_Top\":3,\"m_Bottom\":4},",
        "\"pair\":{\"a\":3,\"b\":1.5},\"item\":{\"id\":9,\"label\":\"\"},",
        "\"ints\":[],\"flags\":[1,0],\"names\":[\"a\"],\"points\":[{\"x\":1.0,\"y\":2.0,\"z\":3.0}],",
        "\"items\":[{\"id\":0,\"label\":\"\"}],\"colors\":[{\"r\":1,\"g\":2,\"b\":3,\"a\":4}],\"kept\":6}",
    };
    for (const char* part : expected)
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n in " << text;
    EXPECT_NE(text.find("\"target\":{\"m_FileID\":" + id + ",\"m_PathID\":0}"), std::string::npos) << text;
    // A null curve field is written as a default curve and stays null.
    EXPECT_TRUE(ReferenceEquals(e->curve, nullptr));
    // Python reads the same document and prints the same pretty text, and its text
    // (NaN and the infinities included) reads back into the same object.
    const std::string python = PythonPretty(text);
    // Equal texts mean that Python's number formatting, indent and empty arrays agree with the
    // pretty writer's, and that no member name occurs twice in one object, since Python would keep
    // only one of them.
    EXPECT_EQ(python, ToJson(e, true));
    EXPECT_EQ(ToJson(FromJson<Everything>(python)), text);
    e->f = std::numeric_limits<float>::infinity();
    // NaN does not compare equal to itself, so the check after reading back compares texts and not
    // field values.
    e->d = std::numeric_limits<double>::quiet_NaN();
    e->pair.b = -std::numeric_limits<float>::infinity();
    const std::string special = ToJson(e);
    EXPECT_NE(special.find("\"f\":Infinity,\"d\":NaN,"), std::string::npos) << special;
    const std::string pythonSpecial = PythonPretty(special);
    EXPECT_EQ(pythonSpecial, ToJson(e, true));
    EXPECT_EQ(ToJson(FromJson<Everything>(pythonSpecial)), special);
    OrvanEngine::Object::DestroyImmediate(go);
}

// Writes a filled object, reads it into a new one and writes that again. Equal texts cover every
// written member at once; the single checks after it cover what a text comparison could hide.
TEST_F(Json, RoundTripRestoresEveryKindWithCallbacksInOrder)
{
    Ref<OrvanEngine::GameObject> go = New<OrvanEngine::GameObject>(String::New("Target"));
    Ref<Everything> e = Filled(go);
    e->curve = New<OrvanEngine::AnimationCurve>();
    ::Keyframe k;
    k.time = 0.25f;
    k.value = 2;
    k.inSlope = 0;
    k.outSlope = 1;
    // The key goes straight into the native curve behind the script object, so the text has a
    // non-empty m_Curve to restore.
    static_cast<::AnimationCurve*>(e->curve->m_Ptr)->m_Curve.push_back(k);
    const std::string text = ToJson(e);
    // The outer object's callback runs before its members are written. Then the items follow in
    // member order: the item field with id 9, then the array element with id 0.
    EXPECT_EQ(CallbackLog(), (std::vector<std::string>{"before", "item before 9", "item before 0"}));
    CallbackLog().clear();

    Ref<Everything> back = FromJson<Everything>(text);
    ASSERT_TRUE(back);
    // Reading calls back the other way round: nested objects first, the outer one last, when its
    // members are already filled. The log is checked before the next ToJson, which would add
    // entries of its own.
    EXPECT_EQ(CallbackLog(), (std::vector<std::string>{"item after 9", "item after 0", "after"}));
    EXPECT_EQ(ToJson(back), text);   // every member read back as written
    EXPECT_TRUE(back->target == go);
    EXPECT_EQ(back->u64, 18446744073709551615ull);
    EXPECT_EQ(back->f, 0.1f);
    EXPECT_EQ(back->mask.m_Mask, 32);   // version 2: no conversion
    OrvanEngine::Object::DestroyImmediate(go);
    // A reference to an object that is gone, or of another class, reads as null.
    Ref<Everything> gone = FromJson<Everything>(text);
    EXPECT_TRUE(ReferenceEquals(gone->target, nullptr));
}

// Each case gives a member a value of another kind, range or shape, and checks what the object
// then holds by writing it out again.
TEST_F(Json, ReadingConvertsMembersOfOtherKinds)
{
    struct Case
    {
        const char* json;
        const char* expected;   // the member as ToJson writes it afterwards
    };
    // Numbers are cut towards zero and clamped to the field's range: -2.9 gives -2, and 300 in a
    // u8 gives 255. A string gives its leading number without an exponent, so "1.5e3" reads as
    // 1.5. Of two members with the same name the first counts. A mask without a serializedVersion
    // is converted: 32 comes back as 4294901792, which is 32 with the upper sixteen bits set.
    const Case cases[] = {
        {"{\"u8\":-1}", "\"u8\":0"},
        {"{\"i32\":-1}", "\"i32\":-1"},
        {"{\"i32\":2.9}", "\"i32\":2"},
        {"{\"i32\":-2.9}", "\"i32\":-2"},
        {"{\"i32\":3000000000}", "\"i32\":2147483647"},
        {"{\"u32\":3000000000}", "\"u32\":3000000000"},
        {"{\"u8\":300}", "\"u8\":255"},
        {"{\"i8\":300}", "\"i8\":127"},
        {"{\"i32\":\"42abc\"}", "\"i32\":42"},
        {"{\"i32\":\"abc\"}", "\"i32\":0"},
        {"{\"i32\":true}", "\"i32\":0"},
        {"{\"f\":\"1.5e3\"}", "\"f\":1.5"},
        {"{\"d\":\"0.1\"}", "\"d\":0.1"},
        {"{\"b\":\"TRUE\"}", "\"b\":true"},
        {"{\"b\":\"yes\"}", "\"b\":false"},
        {"{\"b\":2}", "\"b\":true"},
        {"{\"b\":null}", "\"b\":false"},
        {"{\"s\":12}", "\"s\":\"12\""},
        {"{\"s\":1.5}", "\"s\":\"1.500000\""},
        {"{\"s\":false}", "\"s\":\"false\""},
        {"{\"s\":{}}", "\"s\":\"\""},
        {"{\"v3\":{\"y\":5}}", "\"v3\":{\"x\":0.0,\"y\":5.0,\"z\":0.0}"},
        {"{\"v3\":7}", "\"v3\":{\"x\":0.0,\"y\":0.0,\"z\":0.0}"},
        {"{\"m\":{\"e01\":5}}", "\"m\":{\"e00\":0.0,\"e01\":5.0,"},
        {"{\"mask\":{\"m_Bits\":32}}", "\"m_Bits\":4294901792"},
        {"{\"mask\":{\"serializedVersion\":\"2\",\"m_Bits\":32}}", "\"m_Bits\":32}"},
        // Members not given read as zero: both key counts are repaired, key 1 copying key 0.
        {"{\"gradient\":{\"m_NumColorKeys\":0,\"key0\":{\"r\":1,\"g\":2,\"b\":3,\"a\":4}}}", "\"key1\":{\"r\":1,\"g\":2,\"b\":3,\"a\":4},\"key2\":{\"r\":0,\"g\":0,\"b\":0,\"a\":0},"},
        {"{\"ints\":null}", "\"ints\":[]"},
        {"{\"ints\":[1,2],\"ints\":[3]}", "\"ints\":[1,2]"},
        {"{\"f\":NaN,\"d\":-Infinity}", "\"f\":NaN,\"d\":-Infinity"},
        // A member matches by its whole name: not a prefix, a longer name, or one with a NUL.
        {"{\"i3\":1,\"i32x\":2,\"i32\\u0000\":3}", "\"i32\":0"},
        {"{\"i32\\u0000\":3,\"i32\":4}", "\"i32\":4"},
    };
    for (const Case& c : cases)
    {
        // A new object for each case, so that members absent from the text show their defaults and
        // not an earlier case's values.
        Ref<Everything> e = FromJson<Everything>(c.json);
        ASSERT_TRUE(e) << c.json;
        const std::string text = ToJson(e);
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.json << " gave " << text;
    }
    // A NUL in the script string ends the text.
    EXPECT_NE(ToJson(FromJson<Everything>(std::string("{\"i32\":7}\0 x", 12))).find("\"i32\":7"), std::string::npos);
    // An array member given an object keeps the array and says so.
    LogCapture log;
    Ref<Everything> e = FromJson<Everything>("{\"ints\":{}}");
    // The wrong kind is reported in the log and not raised, so the call still returns.
    EXPECT_TRUE(log.ExpectMessages({"Unexpected node type."}));
}

// Covers the two groups of failures: a text that cannot be read, and a type or object that
// JsonUtility refuses.
TEST_F(Json, BadInputRaisesAndMakesNoObject)
{
    struct Case
    {
        const char* json;
        const char* message;
    };
    // A valid document whose root is not an object has a message of its own; the others carry the
    // parser's message behind a common prefix. A text starting with a closing bracket, a comma or
    // a colon counts as empty, while a stray letter is an invalid value.
    const Case cases[] = {
        {"[1]", "JSON must represent an object type."},
        {"42", "JSON must represent an object type."},
        {"{", "JSON parse error: Missing a name for object member."},
        {"{\"a\":}", "JSON parse error: Invalid value."},
        {"{\"a\":1} x", "JSON parse error: The document root must not be followed by other values."},
        {"   ", "JSON parse error: The document is empty."},
        {" ]", "JSON parse error: The document is empty."},
        {"}", "JSON parse error: The document is empty."},
        {",{}", "JSON parse error: The document is empty."},
        {":", "JSON parse error: The document is empty."},
        {"x", "JSON parse error: Invalid value."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RaisedMessage<ArgumentException>([&] { FromJson<Basic>(c.json); }), c.message) << c.json;
    // An empty text gives null without raising, unlike the text of spaces above, which is a parse
    // error.
    EXPECT_TRUE(ReferenceEquals(FromJson<Basic>(""), nullptr));
    try
    {
        JsonUtility::FromJson(String::New("{}"), nullptr);
        // Reached only if nothing was raised; without it the test would pass in that case.
        ADD_FAILURE() << "a null type raised nothing";
    }
    catch (const ArgumentNullException& ex)
    {
        EXPECT_EQ(ex.Object()->GetParamName(), "type");
    }
    EXPECT_EQ(RaisedMessage<ArgumentException>([] { JsonUtility::FromJson(String::New("{}"), TypeOf<OrvanEngine::GameObject>()); }),
              "Cannot deserialize JSON to new instances of type 'GameObject.'");
    Ref<OrvanEngine::GameObject> go = New<OrvanEngine::GameObject>(String::New("Engine"));
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { JsonUtility::ToJson(go); }), "JsonUtility.ToJson does not support engine types.");
    OrvanEngine::Object::DestroyImmediate(go);
}

TEST_F(Json, ArraysWhereObjectsAreReadGiveTheirElementsInTurn)
{
    // An element given as an array: its members are taken from the array's values.
    Ref<Everything> e = FromJson<Everything>("{\"items\":[[5,\"x\",7],[]]}");
    // The values go to the members in declaration order: 5 to id, "x" to label, and 7 has no
    // member left. The empty array leaves the second item at its defaults.
    ASSERT_EQ(e->items->Length(), 2);
    EXPECT_EQ((*e->items)[0]->id, 5);
    EXPECT_EQ(ToUTF8((*e->items)[0]->label), "x");
    EXPECT_EQ((*e->items)[1]->id, 0);
    // Any number of such arrays: each keeps its own place without a search over the others.
    std::string many = "{\"items\":[";
    // With a search over the earlier arrays for each new one, 200000 elements would cost about 2 *
    // 10^10 steps.
    for (int i = 0; i < 200000; ++i)
        many += i ? ",[1]" : "[1]";
    e = FromJson<Everything>(many + "]}");
    ASSERT_EQ(e->items->Length(), 200000);
    EXPECT_EQ((*e->items)[199999]->id, 1);
}

TEST_F(Json, DeeplyNestedTextParsesWithoutRecursion)
{
    // A reader that calls itself once per bracket would run out of stack at this depth.
    std::string deep(200000, '[');
    deep = "{\"ints\":" + deep;
    Ref<Everything> e;
    // Not closed: a parse error, found without exhausting the stack.
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { e = FromJson<Everything>(deep); }).rfind("JSON parse error: ", 0), 0u);
    // Closed, in a member the class does not have: read past, at any depth.
    for (size_t depth : {1, 255, 256, 257, 100000})
    {
        SCOPED_TRACE(depth);
        // The skipped member stands before ints, so reading 4 and 5 correctly shows that the
        // reader continued at the right place after the last bracket.
        const std::string text = "{\"other\":" + std::string(depth, '[') + std::string(depth, ']') + ",\"ints\":[4,5]}";
        e = FromJson<Everything>(text);
        ASSERT_FALSE(ReferenceEquals(e, nullptr));
        ASSERT_EQ(e->ints->Length(), 2);
        EXPECT_EQ((*e->ints)[1], 5);
    }
}

// Unlike FromJson, the overwrite keeps existing objects: members absent from the text keep their
// values, and unknown members are passed over.
TEST_F(Json, OverwriteReadsIntoTheObjectInPlaceAndKeepsWhatTheTextLacks)
{
    Ref<Everything> e = New<Everything>();
    e->i32 = 5;
    e->s = String::New("kept");
    e->ints = Array<int32_t>::From({1, 2});
    e->item = New<Item>();
    e->item->id = 3;
    // The references held here and in the next line let the test compare identity later, not just
    // content.
    const Ref<Item> item = e->item;
    const Ref<Array<int32_t>> ints = e->ints;
    JsonUtility::FromJsonOverwrite(String::New("{\"i32\":7,\"item\":{\"id\":9},\"unknown\":1}"), e);
    EXPECT_EQ(e->i32, 7);
    EXPECT_EQ(ToUTF8(e->s), "kept");
    EXPECT_EQ(e->ints.Get(), ints.Get());
    EXPECT_EQ(e->item.Get(), item.Get());   // the nested object is read into, not replaced
    EXPECT_EQ(item->id, 9);
    // Only the "after" callbacks run, the nested item's before the outer object's.
    EXPECT_EQ(CallbackLog(), (std::vector<std::string>{"item after 9", "after"}));

    // A script component takes its fields from the text too.
    Ref<OrvanEngine::GameObject> go = New<OrvanEngine::GameObject>(String::New("Holder"));
    Ref<FieldBehaviour> behaviour = go->AddComponent(TypeOf<FieldBehaviour>()).As<FieldBehaviour>();
    ASSERT_TRUE(behaviour);
    // A script component is accepted here, while a GameObject is refused, as the next test shows.
    JsonUtility::FromJsonOverwrite(String::New("{\"level\":4,\"title\":\"t\"}"), behaviour);
    EXPECT_EQ(behaviour->level, 4);
    EXPECT_EQ(ToUTF8(behaviour->title), "t");
    OrvanEngine::Object::DestroyImmediate(go);
}

TEST_F(Json, OverwriteWithBadTextRaisesAndLeavesTheObjectUnchanged)
{
    struct Case
    {
        const char* json;
        const char* message;
    };
    // Each text starts with members that would change the object if it were read as it parsed.
    const Case cases[] = {
        {"{\"i32\":1,\"s\":\"x\",", "JSON parse error: Missing a name for object member."},
        {"{\"i32\":1,\"item\":{\"id\":2}} x", "JSON parse error: The document root must not be followed by other values."},
        {"{\"i32\":1,\"ints\":[1,", "JSON parse error: Invalid value."},
        {"[{\"i32\":1}]", "JSON must represent an object type."},
        {"7", "JSON must represent an object type."},
    };
    Ref<Everything> e = New<Everything>();
    e->i32 = 5;
    e->item = New<Item>();
    // The whole object as text, taken before the first failing call; a change to any written
    // member would show up as a difference.
    const std::string before = ToJson(e);
    for (const Case& c : cases)
    {
        // ToJson below logs its own callbacks in each round, so the log must start empty for the
        // exact comparison to hold.
        CallbackLog().clear();
        EXPECT_EQ(RaisedMessage<ArgumentException>([&] { JsonUtility::FromJsonOverwrite(String::New(c.json), e); }), c.message) << c.json;
        EXPECT_EQ(ToJson(e), before) << c.json;
        EXPECT_EQ(CallbackLog(), (std::vector<std::string>{"before", "item before 0"})) << c.json << ": only ToJson's own callbacks";
    }
    // A null or empty text changes nothing and raises nothing.
    CallbackLog().clear();
    JsonUtility::FromJsonOverwrite(nullptr, e);
    JsonUtility::FromJsonOverwrite(String::New(""), e);
    // Checked before the ToJson in the next line, which would fill the log.
    EXPECT_TRUE(CallbackLog().empty());
    EXPECT_EQ(ToJson(e), before);
    try
    {
        JsonUtility::FromJsonOverwrite(String::New("{}"), nullptr);
        ADD_FAILURE() << "a null object raised nothing";
    }
    catch (const ArgumentNullException& ex)
    {
        EXPECT_EQ(ex.Object()->GetParamName(), "objectToOverwrite");
    }
    Ref<OrvanEngine::GameObject> go = New<OrvanEngine::GameObject>(String::New("Engine"));
    // The text names a member that could plausibly change the object, so the unchanged name below
    // shows that the refusal comes before any reading.
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { JsonUtility::FromJsonOverwrite(String::New("{\"m_Name\":\"x\"}"), go); }),
              "JsonUtility.FromJsonOverwrite does not support engine types.");
    EXPECT_EQ(ToUTF8(go->get_name()), "Engine");
    OrvanEngine::Object::DestroyImmediate(go);
}
