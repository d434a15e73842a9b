// Colour texts and channels, the number formatters, the table line splitter,
// and the log and assertion helpers.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameRandom.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/ColorUtil.h"
#include "Game/Utilities/LogHelper.h"
#include "Game/Utilities/NumberFormatters.h"
#include "Platform/ScriptRuntime/ScriptException.h"

// A namespace of its own: its using-declarations stay out of Game::test, whose test
// types have a Color of their own when a unity blob joins the files.
namespace Game::test::texthelpers
{
namespace
{
using OrvanEngine::Color;
using OrvanEngine::Color32;

// The text gives red, green and blue only; alpha comes from the caller or, in the list form of
// floats, is 1.
TEST(ColorUtil, ParsesHexTextsAndWritesThemBack)
{
    struct Case
    {
        const char* text;
        // Alpha is 255 in each row because the loop passes 255, not because the text holds it.
        Color32 expected;
    };
    const Case cases[] = {
        {"#FF8000", Color32(255, 128, 0, 255)},
        {"FF8000", Color32(255, 128, 0, 255)},
        {"ff8000", Color32(255, 128, 0, 255)},
        {"#0a0B0cTRAILING", Color32(10, 11, 12, 255)},  // past the sixth digit nothing is read
    };
    for (const Case& c : cases)
    {
        // For the first row FF, 80 and 00 become 255, 128 and 0, whether or not the hash sign is
        // there.
        const Color32 got = ColorUtil::HexToColor32(c.text, 255);
        // Comparing whole vectors of int makes a mismatch print all four channels as numbers.
        EXPECT_EQ(std::vector<int>({got.r, got.g, got.b, got.a}), std::vector<int>({c.expected.r, c.expected.g, c.expected.b, c.expected.a})) << c.text;
    }
    EXPECT_EQ(ColorUtil::HexToColor32("102030", 7).a, 7);
    // Alpha 3 is dropped, and 10 is padded to two digits, 0A, so the text keeps its six digits.
    EXPECT_EQ(ColorUtil::ColorToHex(Color32(255, 128, 10, 3)), "FF800A");
    // 0x33 is 51, so blue is 51/255; the alpha of 0.5 is passed on without conversion.
    const Color f = ColorUtil::HexToColor("#FF0033", 0.5f);
    EXPECT_EQ(f.r, 1.0f);
    EXPECT_EQ(f.b, 51.0f / 255.0f);
    EXPECT_EQ(f.a, 0.5f);
    // Each list entry may have the hash sign or lack it, and the results keep the order of the
    // texts.
    EXPECT_EQ(ColorUtil::HexListToColor32s({"000001", "#000002"})[1].b, 2);
    EXPECT_EQ(ColorUtil::HexListToColors({"FFFFFF"})[0].a, 1.0f);

    // The two failures raise different types: too few digits is a range error, a character that is
    // no hex digit is a format error.
    EXPECT_THROW(ColorUtil::HexToColor32("#FF80", 255), OrvanEngine::ArgumentOutOfRangeException);
    EXPECT_THROW(ColorUtil::HexToColor32("GG8000", 255), OrvanEngine::FormatException);

    struct HexCase
    {
        // std::nullopt stands for a missing text, which must answer false just as the empty one
        // does.
        NullableText text;
        bool hex;
    };
    // IsHex is stricter than the colour parser about the hash sign, yet it asks for no fixed
    // length: four digits pass.
    const HexCase hexes[] = {{std::nullopt, false}, {"", false}, {"0aF9", true}, {"#0aF9", false}, {"12G4", false}};
    for (const HexCase& h : hexes)
        EXPECT_EQ(ColorUtil::IsHex(h.text), h.hex) << h.text.value_or("<none>");
}

TEST(ColorUtil, ChannelOperationsDoNotClamp)
{
    // 0.5 × 3 gives 1.5, above the usual top of 1, and alpha stays at 0.25. These numbers are
    // exact in floats, so plain equality holds.
    const Color m = ColorUtil::MultiplyRgb(Color(0.5f, 0.5f, 0.5f, 0.25f), 3.0f);
    EXPECT_EQ(std::vector<float>({m.r, m.g, m.b, m.a}), std::vector<float>({1.5f, 1.5f, 1.5f, 0.25f}));
    // Only alpha is scaled: 0.5 × 4 = 2.
    const Color a = ColorUtil::MultiplyAlpha(Color(0.1f, 0.2f, 0.3f, 0.5f), 4.0f);
    EXPECT_EQ(std::vector<float>({a.r, a.g, a.b, a.a}), std::vector<float>({0.1f, 0.2f, 0.3f, 2.0f}));
    EXPECT_EQ(ColorUtil::WithAlpha(Color(1, 1, 1, 1), 0.0f).a, 0.0f);
    // Pure red leaves just red's weight, 0.299, which is written to the colour channels while
    // alpha is kept.
    const Color g = ColorUtil::Grayscale(Color(1.0f, 0.0f, 0.0f, 0.3f));
    EXPECT_FLOAT_EQ(g.r, 0.299f);
    EXPECT_EQ(g.r, g.b);
    EXPECT_EQ(g.a, 0.3f);
}

TEST(ColorUtil, RandomColoursHaveOneOrTwoChannels)
{
    struct Case
    {
        // 1 asks for a single lit channel, 0 for two.
        int32_t one;
        // With one channel this is its index: red, green, blue. With two it picks the pair: 0 is
        // red and green, 1 green and blue, 2 red and blue.
        int32_t which;
        std::vector<float> rgb;
    };
    // Draws: a, b, then one float per random channel in the order red, green, blue.
    const Case cases[] = {
        {1, 0, {0.5f, 0, 0}}, {1, 1, {0, 0.5f, 0}}, {1, 2, {0, 0, 0.5f}},
        {0, 0, {0.5f, 0.25f, 0}}, {0, 1, {0, 0.5f, 0.25f}}, {0, 2, {0.5f, 0, 0.25f}},
    };
    for (const Case& c : cases)
    {
        // A new source for each row keeps an unused queued number from reaching the next row.
        ScopedRandomSource rolls;
        rolls.QueueInt(c.one);
        rolls.QueueInt(c.which);
        rolls.QueueFloat(0.5f);
        // Rows with one channel leave this number unread. In row 0/2 red takes 0.5 and blue takes
        // 0.25, as red is drawn first.
        rolls.QueueFloat(0.25f);
        const Color got = ColorUtil::RandomColor();
        EXPECT_EQ(std::vector<float>({got.r, got.g, got.b}), c.rgb) << c.one << "/" << c.which;
        EXPECT_EQ(got.a, 1.0f);
        // Two integers plus one float per lit channel: 3 or 4 draws. An extra draw would shift all
        // later numbers of a seeded sequence.
        EXPECT_EQ(rolls.Draws(), c.one == 1 ? 3 : 4);
    }
}

TEST(NumberFormatters, AbbreviateToThreeSignificantDigits)
{
    const AbbreviatedNumberFormatter f;
    const std::vector<std::string>& s = AbbreviatedNumberFormatter::Suffixes();
    // The index counts the groups of three digits, so the largest double, about 1.8e308, needs
    // index 102. The check must stop the test here, since the table below reads s[100].
    ASSERT_EQ(s.size(), 109u);
    struct Case
    {
        double value;
        std::string expected;
    };
    // 12345678 has two whole groups of three behind 12, so it takes s[2] and one decimal, 12.3.
    // The digits past the third are cut from view as the whole part grows.
    const Case cases[] = {
        {999, "999"},
        {1000, "1.00" + s[1]},
        {1234567, "1.23" + s[2]},
        {12345678, "12.3" + s[2]},
        {123456789, "123" + s[2]},
        {-5000, "-5000"},  // negative: the plain format
        {0, "0"},
        {1e300, "1.00" + s[100]},
        {std::numeric_limits<double>::infinity(), "Infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.Format(c.value), c.expected) << c.value;
    // The formatter hands out itself as the format object, so the address is compared and not a
    // copy.
    EXPECT_EQ(f.GetFormat(), &f);
    // The invariant form never groups thousands and always writes a point.
    EXPECT_EQ(InvariantNumberFormatter().Format(12345.678), "12345.68");
}

TEST(CsvLineSplitter, SplitsFieldsIntoOneSharedList)
{
    struct Case
    {
        const char* line;
        std::vector<std::string> fields;
    };
    // A leading or doubled comma makes an empty field, but a trailing one adds none. The outer
    // quotes go and protect commas inside, while doubled quotes within the field stay doubled.
    const Case cases[] = {
        {"", {}},
        {"a,b,c", {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,", {"a"}},
        {"\"x, y\",z", {"x, y", "z"}},
        {"\"say \"\"hi\"\"\",2", {"say \"\"hi\"\"", "2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvLineSplitter::SplitLine(c.line), c.fields) << c.line;
    // SplitLine returns a reference to one list that the next call refills. After the second call
    // the first pointer reads "3", so a caller must copy fields it wants to keep.
    const std::vector<std::string>* first = &CsvLineSplitter::SplitLine("1,2");
    const std::vector<std::string>* second = &CsvLineSplitter::SplitLine("3");
    EXPECT_EQ(first, second);
    EXPECT_EQ(*first, std::vector<std::string>({"3"}));
}

// Gives the log tests GameWorld's set-up under their own suite name and adds no state.
struct LogAndAssert : GameWorld
{
};

TEST_F(LogAndAssert, FailedChecksLogOneErrorAndReturn)
{
    // Two separate objects with the same v tell equality by operator== apart from equality of
    // pointers.
    struct Same
    {
        int v;
        bool operator==(const Same& o) const { return v == o.v; }
    };
    auto a = std::make_shared<Same>(Same{1});
    auto b = std::make_shared<Same>(Same{1});
    std::shared_ptr<Same> none;
    struct Check
    {
        const char* why;
        std::function<void()> run;
        // True when the check must log an error; a passing check must log nothing.
        bool fails;
    };
    const Check checks[] = {
        {"true passes", [] { Assert::IsTrue(true); }, false},
        {"false fails", [] { Assert::IsTrue(false); }, true},
        {"IsFalse", [] { Assert::IsFalse(true, "m"); }, true},
        {"two missing are equal", [&] { Assert::AreEqual(none, std::shared_ptr<Same>()); }, false},
        {"one missing differs", [&] { Assert::AreEqual(a, none); }, true},
        {"equal by their own equality", [&] { Assert::AreEqual(a, b); }, false},
        {"AreNotEqual of equal ones", [&] { Assert::AreNotEqual(a, b); }, true},
        {"range, lower end", [] { Assert::IsInRange(5, 5, 10); }, false},
        {"range, upper end", [] { Assert::IsInRange(10, 5, 10); }, false},
        {"range, above", [] { Assert::IsInRange(11, 5, 10); }, true},
        {"at least", [] { Assert::IsAtLeast(3, 4); }, true},
        {"at most", [] { Assert::IsAtMost(3, 4); }, false},
        {"null of a present one", [&] { Assert::IsNull(a); }, true},
        {"not null of a missing one", [&] { Assert::IsNotNull(none); }, true},
        {"fail", [] { Assert::Fail(); }, true},
    };
    for (const Check& c : checks)
    {
        // A capture per row makes the count belong to that row alone. Reaching the count at all
        // shows that a failed check returns instead of throwing.
        ScriptLogCapture log;
        c.run();
        // This must be an ASSERT: the next step reads the first record, which has to exist.
        ASSERT_EQ(log.Count(), c.fails ? 1u : 0u) << c.why;
        if (c.fails)
        {
            EXPECT_EQ(log.Records()[0].type, OrvanEngine::LogType::Error) << c.why;
        }
    }

    ScriptLogCapture log;
    Assert::IsInRange(11, 5, 10, "hp");
    Assert::IsTrue(false);
    const std::vector<std::string> m = log.Messages();
    ASSERT_EQ(m.size(), 2u);
    // Minimum, maximum, value in that order, then the caller's message.
    EXPECT_EQ(m[0].rfind("Assertion failed: Expected 5 to 10, was 11. hp\\n", 0), 0u) << m[0];
    // rfind from position 0 tests only how the message starts. With no caller's message the space
    // before the end mark remains, and the doubled backslash expects the two characters backslash
    // and n.
    EXPECT_EQ(m[1].rfind(std::string("Assertion failed: ") + Assert::kTrueText + " \\n", 0), 0u) << m[1];
}

TEST_F(LogAndAssert, ListsAndDictionariesAreOneMessageEach)
{
    // One capture spans all five calls, so the records also prove their order and that each call
    // logs once, even for an empty container.
    ScriptLogCapture log;
    LogHelper::LogList(std::vector<int>{});
    LogHelper::LogList(std::vector<std::string>{"a", "b", "c"});
    LogHelper::LogDictionary(std::map<std::string, int>{});
    // std::map walks its keys in sorted order, which fixes x before y in the expected text.
    LogHelper::LogDictionary(std::map<std::string, int>{{"x", 1}, {"y", 2}});
    LogHelper::LogErrorFormat("{0} of {1}", {3, "five"});
    EXPECT_TRUE(log.ExpectRecords({{"", OrvanEngine::LogType::Log},
                                   {"a, b, c, ", OrvanEngine::LogType::Log},
                                   {"", OrvanEngine::LogType::Log},
                                   {"x : 1\\ny : 2\\n", OrvanEngine::LogType::Log},
                                   {"3 of five", OrvanEngine::LogType::Error}}));
}
} // namespace
} // namespace Game::test::texthelpers
