// The foundations of game code: enum tables, insertion-ordered dictionaries,
// JSON records, UTF-16 text rules and the random source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "Game/Base/Enum.h"
#include "Game/Base/GameRandom.h"
#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Base/Text.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/TestTypes.h"

namespace Game::test
{
namespace
{
// Each row is read in both directions, so a number's text must parse back to the same number.
TEST(Enums, NamesNumbersAndFlagListsRoundTrip)
{
    EXPECT_STREQ(EnumTypeName<Color>(), "Game.Test.Color");
    // A nested type hangs on its outer type with a plus sign, while the namespace parts are joined
    // with dots.
    EXPECT_STREQ(EnumTypeName<Outer::Inner>(), "Game.Test.Outer+Inner");
    struct Case
    {
        int32_t value;
        const char* text;
    };
    // Numbers that no member holds, negative ones included, are written as plain digits and read
    // back as that number.
    for (const Case& c : std::vector<Case>{{1, "Green"}, {7, "7"}, {-4, "-4"}})
    {
        EXPECT_EQ(EnumText(static_cast<Color>(c.value)), c.text);
        EXPECT_EQ(static_cast<int32_t>(ParseEnumText<Color>(c.text)), c.value);
    }
    // A combined member takes the place of its parts: 3 is "AB", not "A, B", and 7 is AB (3) plus
    // C (4). 6 lacks A's bit, so AB cannot cover it and it splits into B and C. No member covers
    // the bit of 8, so 9 is written as a bare number even though it contains A.
    for (const Case& c : std::vector<Case>{{0, "None"}, {3, "AB"}, {5, "A, C"}, {7, "AB, C"}, {6, "B, C"}, {8, "8"}, {9, "9"}})
    {
        EXPECT_EQ(EnumText(static_cast<Flags>(c.value)), c.text);
        EXPECT_EQ(static_cast<int32_t>(ParseEnumText<Flags>(c.text)), c.value) << c.text;
    }
    EXPECT_EQ(EnumText(Outer::Inner::Second), "Second");
}

TEST(Enums, ParseEnumTextRulesAndArgumentErrors)
{
    struct Case
    {
        const char* text;
        int32_t value; // when it reads
        bool reads;
    };
    // White space around the text and around each listed name is dropped, and listed names combine
    // their values: Green (1) with Blue (2) gives 3, which no Color member holds. Names are
    // case-sensitive, a list takes names but not numbers, and an empty part between or after
    // commas is an error. 4294967296 is 2^32, one past what 32 bits hold.
    for (const Case& c : std::vector<Case>{
             {"Blue", 2, true},
             {"  Blue\t", 2, true},
             {"12", 12, true},
             {" -3 ", -3, true},
             {"+5", 5, true},
             {"Red, Blue", 2, true},
             {" Green ,Blue ", 3, true},
             {"blue", 0, false},
             {"", 0, false},
             {"   ", 0, false},
             {"Purple", 0, false},
             {"4294967296", 0, false},
             {"1,2", 0, false},
             {"Red,,Blue", 0, false},
             {"Red,", 0, false},
             {"1.0", 0, false},
         })
    {
        // In the rows that must throw, the value column is a filler and is not compared.
        if (c.reads)
            EXPECT_EQ(static_cast<int32_t>(ParseEnumText<Color>(c.text)), c.value) << "'" << c.text << "'";
        else
            EXPECT_THROW(ParseEnumText<Color>(c.text), OrvanEngine::ArgumentException) << "'" << c.text << "'";
    }
    // ParseEnumText reads "12" as the number 12 above, so a caller that must accept member names
    // alone needs TryParseEnumName.
    Color out = Color::Red;
    EXPECT_FALSE(TryParseEnumName("12", out)) << "only member names";
}

TEST(Enums, ValueListsInDeclarationAndUnsignedOrder)
{
    EXPECT_EQ(EnumValuesDeclared<Shape>(), (std::vector<Shape>{Shape::Circle, Shape::Square, Shape::Last}));
    EXPECT_EQ(EnumValues<Shape>(), (std::vector<Shape>{Shape::Circle, Shape::Square, Shape::Last})) << "-1 sorts last as unsigned";
    // The order follows the numbers, so the combined AB (3) stands between B (2) and C (4).
    EXPECT_EQ(EnumValues<Flags>(), (std::vector<Flags>{Flags::None, Flags::A, Flags::B, Flags::AB, Flags::C}));
}

TEST(OrderedDicts, EnumerateInInsertionOrderAcrossRemovals)
{
    // The entries run b, a, c after the adds, then b, c after the removal, and b, c, a once "a"
    // returns.
    OrderedDict<std::string, int> d;
    d.Add("b", 1);
    d.Add("a", 2);
    d.Add("c", 3);
    d.Remove("a");
    d.Set("b", 10); // in place
    d.Add("a", 4);  // after a removal: at the end
    std::vector<std::string> keys;
    for (const auto& [k, v] : d)
        keys.push_back(k + "=" + std::to_string(v));
    EXPECT_EQ(keys, (std::vector<std::string>{"b=10", "c=3", "a=4"}));
    EXPECT_EQ(d.Get("a"), 4);
    // Positions count the entries still present: "c" moved from 2 to 1 when "a" was removed.
    EXPECT_EQ(d.EntryAt(1).first, "c");
    // A missing key, a duplicate key and a position outside the entries raise three different
    // exceptions. Three entries occupy positions 0 to 2, so 3 is the first position outside.
    EXPECT_THROW(d.Get("z"), OrvanEngine::KeyNotFoundException);
    EXPECT_THROW(d.Add("c", 0), OrvanEngine::ArgumentException);
    EXPECT_THROW(d.EntryAt(3), OrvanEngine::ArgumentOutOfRangeException);
    // Removing an absent key is reported by the return value, whereas Get throws for the same key.
    EXPECT_FALSE(d.Remove("z"));
    OrderedDict<Color, int> byEnum{{Color::Blue, 1}, {Color::Red, 2}};
    EXPECT_EQ(byEnum.Get(Color::Red), 2) << "the zero value is a key like any other";
}

// Small dictionaries are scanned, larger ones indexed: every operation must
// agree with a plain model across the size where the index is built and after
// removals shrink it again.
TEST(OrderedDicts, AgreeWithAPlainListAcrossTheSizeWhereTheIndexIsBuilt)
{
    // The threshold is taken from the class, so the sizes below stay around it if it changes: one
    // under, exactly on it, one over and well beyond.
    const int32_t edge = static_cast<int32_t>(OrderedDict<std::string, int>::kIndexFrom);
    for (const int32_t size : {edge - 1, edge, edge + 1, 3 * edge})
    {
        OrderedDict<std::string, int> d;
        // The model is a vector of pairs in insertion order. Each change to the dictionary is
        // repeated on it by hand before the next check.
        std::vector<std::pair<std::string, int>> model;
        // Compares count, order, values and find positions with the model. The count is an ASSERT
        // because the loop uses the model's positions on the dictionary; a mismatch leaves this
        // lambda, not the whole test.
        const auto check = [&](const char* when) {
            ASSERT_EQ(d.Count(), static_cast<int32_t>(model.size())) << size << " " << when;
            for (size_t i = 0; i < model.size(); ++i)
            {
                EXPECT_EQ(d.EntryAt(static_cast<int32_t>(i)).first, model[i].first) << size << " " << when;
                EXPECT_EQ(d.Get(model[i].first), model[i].second) << size << " " << when << " " << model[i].first;
                EXPECT_EQ(d.find(model[i].first) - d.begin(), static_cast<std::ptrdiff_t>(i)) << size << " " << when;
            }
            EXPECT_FALSE(d.ContainsKey("absent")) << size << " " << when;
        };
        for (int32_t i = 0; i < size; ++i)
        {
            d.Add("k" + std::to_string(i), i);
            model.emplace_back("k" + std::to_string(i), i);
        }
        check("after adding");
        // The first and the last key are both tried as duplicates, so a search that misses either
        // end of the entries is noticed.
        EXPECT_THROW(d.Add("k0", 0), OrvanEngine::ArgumentException) << size;
        EXPECT_THROW(d.Add("k" + std::to_string(size - 1), 0), OrvanEngine::ArgumentException) << size;
        // Set and operator[] on a present key change the value where it stands, so the model's
        // entries keep their places. "k1" goes from 1 to 1001.
        d.Set("k0", 100);
        d["k1"] += 1000;
        model[0].second = 100;
        model[1].second += 1000;
        check("after overwriting");
        // Remove every other key, from the front, then add new ones and old ones again.
        for (int32_t i = 0; i < size; i += 2)
            EXPECT_TRUE(d.Remove("k" + std::to_string(i))) << size << " " << i;
        // Drops the even numbers, the same keys the loop above removed; the number is the text
        // after the leading "k".
        std::erase_if(model, [](const auto& e) { return std::stoi(e.first.substr(1)) % 2 == 0; });
        EXPECT_FALSE(d.Remove("k0")) << size;
        check("after removing");
        for (int32_t i = 0; i < size; i += 2)
        {
            // On an absent key operator[] adds an entry at the end, so the model appends too. The
            // odd keys now come first, followed by the even ones.
            d["k" + std::to_string(i)] = -i;
            model.emplace_back("k" + std::to_string(i), -i);
        }
        check("after adding the removed keys again");
        // An index entry that survived Clear would show here as a refused Add, a wrong position or
        // a wrong count.
        d.Clear();
        model.clear();
        d.Add("k5", 5);
        model.emplace_back("k5", 5);
        check("after clearing");
    }
}

// Keys that share their low bits crowd one run of index slots; removing keys
// from the middle of such a run must leave every later key reachable.
TEST(OrderedDicts, CrowdedKeysStayReachableThroughRandomAddsAndRemovals)
{
    // The seed is fixed and std::mt19937 yields the same numbers on every platform, so a failure
    // at some step can be repeated.
    std::mt19937 random(45);
    // Multiples of 64 have their low six bits zero and multiples of 4096 their low twelve; spacing
    // 1 gives neighbouring keys for comparison.
    for (const int32_t spacing : {1, 64, 4096})
    {
        OrderedDict<int32_t, int32_t> d;
        std::vector<std::pair<int32_t, int32_t>> model;
        for (int32_t step = 0; step < 3000; ++step)
        {
            // With 200 possible keys and 3000 steps, keys come back many times, so adding after
            // removal and overwriting both occur.
            const int32_t key = static_cast<int32_t>(random() % 200) * spacing;
            const auto inModel = std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == key; });
            // About one step in three removes; the others add the key or overwrite it, depending
            // on whether the model holds it.
            if (random() % 3 == 0)
            {
                // The result is compared before the model's entry is erased, because erasing makes
                // inModel invalid.
                EXPECT_EQ(d.Remove(key), inModel != model.end()) << spacing << " " << step;
                if (inModel != model.end())
                    model.erase(inModel);
            }
            else if (inModel == model.end())
            {
                d.Add(key, step);
                model.emplace_back(key, step);
            }
            else
            {
                // Add would throw for a present key. Set keeps the entry's place, so the model
                // changes just the value.
                d.Set(key, step);
                inModel->second = step;
            }
        }
        ASSERT_EQ(d.Count(), static_cast<int32_t>(model.size())) << spacing;
        for (size_t i = 0; i < model.size(); ++i)
        {
            EXPECT_EQ(d.EntryAt(static_cast<int32_t>(i)).first, model[i].first) << spacing;
            // TryGet reports an absent key with a null pointer, hence the ASSERT before the value
            // is read.
            const int32_t* v = d.TryGet(model[i].first);
            ASSERT_NE(v, nullptr) << spacing << " " << model[i].first;
            EXPECT_EQ(*v, model[i].second) << spacing;
        }
        // Goes through all 200 possible keys, so a removed key that still answers is caught as
        // well as a present one that is lost.
        for (int32_t k = 0; k < 200; ++k)
        {
            const bool present = std::any_of(model.begin(), model.end(), [&](const auto& e) { return e.first == k * spacing; });
            EXPECT_EQ(d.ContainsKey(k * spacing), present) << spacing << " " << k;
        }
        // Lookups by key go through the copy itself; comparing entries by position alone would not
        // exercise its search.
        const OrderedDict<int32_t, int32_t> copy = d;
        for (const auto& [k, v] : model)
            EXPECT_EQ(copy.Get(k), v) << "a copy keeps a working index";
    }
}

// The smallest record: Describe ties a JSON member name to a C++ member, and reading and writing
// both work from that list.
struct Inner
{
    int32_t x = 0;
    static void Describe(JsonFields<Inner>& f) { f("x", &Inner::x); }
};
// A record with one member of each kind the JSON code handles. Several defaults differ from zero
// or empty, so a member that kept its default can be told from one that was reset.
struct JsonSample
{
    int32_t count = 5;
    float ratio = 0.5f;
    double big = 1.0;
    std::string name = "default";
    bool on = true;
    Color color = Color::Green;
    std::vector<int32_t> list{1};
    std::optional<int32_t> maybe;
    std::shared_ptr<Inner> ref;
    Inner inner;
    OrderedDict<std::string, int32_t> byName;
    OrderedDict<Color, double> byColor;
    JsonValue any;
    // The order of these calls is the order in which members are written; the exact text expected
    // in the round-trip test depends on it.
    static void Describe(JsonFields<JsonSample>& f)
    {
        f("count", &JsonSample::count)("ratio", &JsonSample::ratio)("big", &JsonSample::big)("name", &JsonSample::name)("on", &JsonSample::on);
        f("color", &JsonSample::color)("list", &JsonSample::list)("maybe", &JsonSample::maybe)("ref", &JsonSample::ref)("inner", &JsonSample::inner);
        f("byName", &JsonSample::byName)("byColor", &JsonSample::byColor)("any", &JsonSample::any);
    }
};

TEST(JsonRecords, MissingMembersKeepDefaultsAndEverythingRoundTrips)
{
    // The unknown member holds a nested array and object, which the reader has to step over
    // completely to reach "inner".
    JsonSample s = JsonRead<JsonSample>(R"({"name":"x","unknown":[1,{"a":2}],"inner":{"x":3}})");
    EXPECT_EQ(s.count, 5);
    EXPECT_EQ(s.name, "x");
    // An absent list keeps its default content of one element; it is not emptied.
    EXPECT_EQ(s.list, std::vector<int32_t>{1});
    EXPECT_EQ(s.inner.x, 3);

    JsonSample full;
    full.count = -7;
    // 0.1f has to come out as 0.1, the short text that reads back to the same float, not with the
    // extra digits it shows when widened to double.
    full.ratio = 0.1f;
    full.big = 1e20;
    full.name = "Ünïcode \"q\"";
    full.on = false;
    full.color = Color::Blue;
    full.list = {3, 4};
    full.maybe = 9;
    full.ref = std::make_shared<Inner>(Inner{8});
    full.byName.Add("z", 1);
    full.byName.Add("a", 2);
    // As a dictionary key the enum is written by its name, "Blue", whereas the color member is
    // written as the number 2.
    full.byColor.Add(Color::Blue, 0.25);
    full.any = JsonValue(JsonValue::Array{JsonValue(true), JsonValue("t"), JsonValue(int32_t(3))});
    const std::string text = JsonWrite(full);
    // Comparing the whole text fixes the member order, the insertion order of byName (z before a),
    // the escaped quotes, the letters outside ASCII left unescaped, and whole doubles written with
    // a point.
    EXPECT_EQ(text, "{\"count\":-7,\"ratio\":0.1,\"big\":100000000000000000000.0,\"name\":\"Ünïcode \\\"q\\\"\",\"on\":false,\"color\":2,\"list\":[3,4],"
                    "\"maybe\":9,\"ref\":{\"x\":8},\"inner\":{\"x\":0},\"byName\":{\"z\":1,\"a\":2},\"byColor\":{\"Blue\":0.25},"
                    "\"any\":[true,\"t\",3]}");
    const JsonSample back = JsonRead<JsonSample>(text);
    // JsonSample has no equality operator, so the copy is compared by writing it again.
    EXPECT_EQ(JsonWrite(back), text);
    EXPECT_EQ(back.ratio, 0.1f);
    EXPECT_EQ(back.byName.EntryAt(0).first, "z");
}

// A whole double is written in plain digits with a point, whatever its shortest text: 100000 and 1e6 would
// otherwise come out as an exponent with a point after it, which no reader (the save's own included) takes.
TEST(JsonRecords, AWholeNumberIsWrittenInPlainDigitsThatReadBackAsTheSameNumber)
{
    // The whole values run from zero and negatives up to sixteen digits at 1e15; 2.5 shows that a
    // fraction keeps its usual text.
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0.0"}, {-3.0, "-3.0"}, {100000.0, "100000.0"}, {1e6, "1000000.0"}, {-2.5e7, "-25000000.0"},
        {999999999999999.0, "999999999999999.0"}, {1e15, "1000000000000000.0"}, {2.5, "2.5"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        JsonSample sample;
        sample.big = c.value;
        const std::string text = JsonWrite(sample);
        // The comma is part of the search, so a longer number that merely starts with the expected
        // digits does not match. It is there because "name" is written after "big".
        EXPECT_NE(text.find(std::string("\"big\":") + c.text + ","), std::string::npos) << text;
        EXPECT_EQ(JsonRead<JsonSample>(text).big, c.value);
    }
}

// Saves written before that fix hold "1E+05.0": they read back as the amounts they meant, and the same letters
// inside a text stay as they are; a text broken otherwise is still refused.
TEST(JsonRecords, AnExponentWrittenWithAPointAfterItReadsBackAsItsNumber)
{
    // The texts in "name" look like the broken number but must survive unchanged. In the third row
    // an escaped quote comes before the look-alike, so a reader that took it for the end of the
    // string would alter the name. The last row has no name and keeps the default.
    const struct
    {
        const char* text;
        double big;
        const char* name;
    } cases[] = {
        {R"({"big":1E+05.0,"name":"x"})", 1e5, "x"},
        {R"({"big":-2.5e+07.0,"name":"1e+05.0"})", -2.5e7, "1e+05.0"},
        {R"({"name":"a\"1E+06.0","big":1E6.0})", 1e6, "a\"1E+06.0"},
        {R"({"list":[1,2],"big":3E-02.0})", 3e-2, "default"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const JsonSample s = JsonRead<JsonSample>(c.text);
        EXPECT_EQ(s.big, c.big);
        EXPECT_EQ(s.name, c.name);
    }
    // The tolerance covers a single ".0" after an exponent. A second ".0", other digits after the
    // point, or a doubled point without an exponent are refused, and so is an object left open
    // after an acceptable number.
    for (const char* bad : {R"({"big":1E+05.0.0})", R"({"big":1E+05.01})", R"({"big":1.0.0})", R"({"big":1E+05.0)"})
        EXPECT_THROW(JsonRead<JsonSample>(bad), OrvanEngine::FormatException) << bad;
}

TEST(JsonRecords, NullsCoercionAndErrors)
{
    // An explicit null differs from a missing member: count becomes 0 instead of its default 5,
    // the name becomes empty, and the list loses its default element.
    JsonSample s = JsonRead<JsonSample>(R"({"count":null,"maybe":null,"ref":null,"name":null,"color":"Red","big":"2.5","list":null})");
    EXPECT_EQ(s.count, 0) << "null into a value type with allow-null";
    EXPECT_FALSE(s.maybe);
    EXPECT_FALSE(s.ref);
    EXPECT_EQ(s.name, "");
    EXPECT_EQ(s.color, Color::Red) << "enums read from member names too";
    EXPECT_EQ(s.big, 2.5) << "numbers written as text";
    EXPECT_TRUE(s.list.empty());
    // With false as the second argument, null into a plain number is an error instead of 0.
    EXPECT_THROW(JsonRead<JsonSample>(R"({"count":null})", false), OrvanEngine::InvalidCastException);
    // Each kind of bad number has its own exception: text that is no number, a fraction for an
    // integer, and 3000000000, which exceeds the int32_t maximum of 2147483647.
    EXPECT_THROW(JsonRead<JsonSample>(R"({"count":"many"})"), OrvanEngine::FormatException);
    EXPECT_THROW(JsonRead<JsonSample>(R"({"count":1.5})"), OrvanEngine::InvalidCastException);
    EXPECT_THROW(JsonRead<JsonSample>(R"({"count":3000000000})"), OrvanEngine::OverflowException);
    // A value of the wrong shape is a cast error, here an object for a list and below an array for
    // a record, while text that breaks off is a format error.
    EXPECT_THROW(JsonRead<JsonSample>(R"({"list":{}})"), OrvanEngine::InvalidCastException);
    EXPECT_THROW(JsonRead<JsonSample>(R"({"count":)"), OrvanEngine::FormatException);
    EXPECT_THROW(JsonRead<JsonSample>("[1]"), OrvanEngine::InvalidCastException);
    // Offset 2 is the space before 42: leading white space is skipped and the rest of the text is
    // not examined.
    EXPECT_EQ(JsonReadAt<int32_t>(R"(xx 42 trailing)", 2), 42) << "reading stops after the value";
    // 2^63 parses as a double that the int64 range check must not let through.
    for (const char* text : {"9223372036854775808", "9.223372036854775808e18", "1e19"})
    {
        // uint64_t could hold 2^63, yet the read stops at the signed maximum for both types.
        EXPECT_THROW(JsonReadAt<int64_t>(text, 0), OrvanEngine::OverflowException) << text;
        EXPECT_THROW(JsonReadAt<uint64_t>(text, 0), OrvanEngine::OverflowException) << text;
    }
    // The range is not symmetric: -2^63 is a valid int64_t although 2^63 is not.
    EXPECT_EQ(JsonReadAt<int64_t>("-9223372036854775808", 0), INT64_MIN);
    const std::string nearMax = JsonWrite(JsonRead<JsonValue>("9223372036854775807"));
    EXPECT_NE(nearMax.front(), '-') << nearMax << ": an integer near the top must not wrap negative";
    // JsonPopulate fills an existing object, so a member absent from the text keeps the object's
    // current value.
    Inner into{7};
    JsonPopulate("{}", into);
    EXPECT_EQ(into.x, 7);
}

TEST(JsonRecords, DeepNestingIsAFormatErrorNotACrash)
{
    // At a hundred thousand levels, a reader that recursed without a limit would exhaust the
    // stack; the depth has to be refused first.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_THROW(JsonRead<JsonValue>(deep), OrvanEngine::FormatException);
    // Ordinary nesting must still be accepted, so the depth limit lies somewhere between these two
    // cases.
    const std::string fine = std::string(100, '[') + std::string(100, ']');
    EXPECT_TRUE(JsonRead<JsonValue>(fine).IsArray());
}

// The two UTF-8 cuts the screens and services share: by code points and by a byte bound.
TEST(Texts, Utf8CutsNeverSplitACharacter)
{
    const std::string smile = "\xF0\x9F\x98\x80", e = "\xC3\xA9";   // four bytes and two
    struct Case
    {
        std::string text;
        size_t limit;
        size_t byCodePoints;   // Utf8CodePointBytes (text, limit)
        size_t byBytes;        // Utf8BoundedBytes (text, limit)
    };
    // For "a" and the smile with limit 2, two code points take 1 + 4 = 5 bytes, while two bytes
    // leave room for the "a" alone. For two é with limit 3, both fit as code points (4 bytes), but
    // three bytes hold one whole é (2). With stray continuation bytes after "a", a one-byte cut
    // would part them from it, so the result is 0.
    const Case cases[] = {
        {"", 3, 0, 0},
        {"abc", 0, 0, 0},
        {"abc", 2, 2, 2},
        {"abc", 9, 3, 3},                  // shorter: the whole text
        {"a" + smile + "b", 2, 5, 1},      // the smile whole or not at all
        {"a" + smile + "b", 5, 6, 5},
        {e + e, 1, 2, 0},
        {e + e, 3, 4, 2},
        {"a\x80\x80" "b", 1, 3, 0},          // stray continuation bytes go with the character before them
        {"\x80\x80", 5, 2, 2},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Utf8CodePointBytes(c.text, c.limit), c.byCodePoints) << c.text.size() << " bytes, limit " << c.limit;
        EXPECT_EQ(Utf8BoundedBytes(c.text, c.limit), c.byBytes) << c.text.size() << " bytes, limit " << c.limit;
    }
}

TEST(Texts, FollowUtf16Rules)
{
    const std::string smile = "\xF0\x9F\x98\x80"; // one code point, two UTF-16 units
    // Lengths count UTF-16 units: one for "a" and two for the smile, though the text holds five
    // bytes.
    EXPECT_EQ(Utf16Length("a" + smile), 3);
    EXPECT_EQ(Utf16Length("é"), 1);
    // The first half of the pair, 0xD83D, is kept as the three bytes ED A0 BD, so the result is
    // not valid UTF-8.
    EXPECT_EQ(Utf16Left("a" + smile, 2), "a\xED\xA0\xBD") << "a cut may split a pair: a lone surrogate stays";
    EXPECT_EQ(Utf16Left("abc", 32), "abc");
    EXPECT_EQ(Utf16UnitSum("AB"), 65 + 66);
    // The code point 0x1F600 is summed as its two surrogate units, not as one number.
    EXPECT_EQ(Utf16UnitSum(smile), 0xD83D + 0xDE00);
    EXPECT_EQ(UpperFirst("éa"), "Éa");
    EXPECT_EQ(UpperFirst("ii"), "Ii") << "invariant casing, no Turkish dotted I";
    EXPECT_EQ(Trim("\xE3\x80\x80 x \t"), "x") << "ideographic space is white space";
    // White space includes the vertical tab, carriage return and two-byte no-break space. It is
    // removed from the ends and kept in the middle, and é must not lose a byte.
    for (const auto& [text, trimmed] : std::vector<std::pair<std::string, std::string>>{
             {"a b", "a b"}, {"a\x0B", "a"}, {"\ra", "a"}, {"x\xC2\xA0", "x"}, {"\xC2\xA0x", "x"}, {"\xC3\xA9", "\xC3\xA9"}, {"", ""}, {" ", ""}})
        EXPECT_EQ(Trim(text), trimmed) << "'" << text << "'";
    // Four separators give five parts; empty parts at the start, in the middle and at the end are
    // kept.
    EXPECT_EQ(Split(";a;;b;", ';'), (std::vector<std::string>{"", "a", "", "b", ""}));
    EXPECT_EQ(ToText(0.1), "0.1");
    // General text uses an exponent here, whereas the JSON writer puts the same 1e20 in plain
    // digits.
    EXPECT_EQ(ToText(1e20), "1E+20");
    // The float has its own shortest text; converting it to double first would show
    // 0.10000000149011612.
    EXPECT_EQ(ToText(0.1f), "0.1");
    EXPECT_EQ(ToText(std::nan("")), "NaN");
}

class Randomness : public GameWorld
{
};
TEST_F(Randomness, SeedingRepeatsAndAScopedSourceGivesFixedDraws)
{
    // Two draws are compared, so the repeat must cover the sequence after the first number too.
    GameRandom::Seed(1234);
    const int32_t a = GameRandom::RangeInt(0, 1000), b = GameRandom::RangeInt(0, 1000);
    GameRandom::Seed(1234);
    EXPECT_EQ(GameRandom::RangeInt(0, 1000), a);
    EXPECT_EQ(GameRandom::RangeInt(0, 1000), b);
    {
        // While this object lives, GameRandom takes its draws from the queued script.
        ScopedRandomSource fixed;
        // A queued integer is an offset from the minimum: 3 in the range from 10 gives 13.
        fixed.QueueInt(3);
        fixed.QueueFloat(0.25f);
        EXPECT_EQ(GameRandom::RangeInt(10, 20), 13);
        EXPECT_EQ(GameRandom::Range(0.0f, 1.0f), 0.25f);
        EXPECT_EQ(GameRandom::RangeInt(10, 20), 10) << "an empty script gives the minimum";
        // The draw answered without a queued value counts too: two integers and one float make 3.
        EXPECT_EQ(fixed.Draws(), 3);
    }
    // The script ended with its scope and this draw has no fixed value, so just its bounds are
    // checked, both ends included.
    const float v = GameRandom::Value();
    EXPECT_TRUE(v >= 0.0f && v <= 1.0f);
}
} // namespace
} // namespace Game::test
