#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/LabeledString.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Strings/Utf16String.h"

namespace
{
std::vector<std::string> SplitPartsToStd(const dynamic_array<core::string>& parts)
{
    std::vector<std::string> v;
    for (const core::string& p : parts)
        v.emplace_back(p.view());
    return v;
}

TEST(FormatString, CutsOutputAtTheBufferSize)
{
    std::string big(20000, 'x');
    core::string s = FormatString("%s!", big.c_str());
    EXPECT_EQ(s.size(), kFormatStringBufferSize - 1);
    EXPECT_EQ(s.back(), 'x');
    EXPECT_EQ(FormatString("%d-%s-%.2f", 7, "ab", 1.5), "7-ab-1.50");
}

TEST(FormatString, MalformedPatternsGiveABoundedResult)
{
    // Patterns that the C library refuses give an empty string; others print as the
    // C library prints them.
    // Not literals on purpose, so the compiler's format check stands aside.
    const char* volatile trailingPercent = "abc%";
    const char* volatile unknownConversion = "x%yz";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
    EXPECT_EQ(FormatString(trailingPercent), "");
    EXPECT_EQ(FormatString(unknownConversion), "x%yz");
    EXPECT_EQ(FormatLabeledString(trailingPercent), "");
#pragma GCC diagnostic pop
}

TEST(FormatString, NumberConversions)
{
    EXPECT_EQ(IntToString(INT32_MIN), "-2147483648");
    EXPECT_EQ(UnsignedIntToString(UINT32_MAX), "4294967295");
    EXPECT_EQ(Int64ToString(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(UInt64ToString(UINT64_MAX), "18446744073709551615");
    EXPECT_EQ(DoubleToString(0.1), "0.100000");
}

TEST(FormatBytes, UnitsChangeAt512OfTheSmallerUnit)
{
    const struct
    {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {-1, "Unknown"},        {0, "0 B"},           {511, "511 B"},         {512, "0.5 KB"},
        {524287, "512.0 KB"},   {524288, "0.5 MB"},   {600000, "0.6 MB"},     {536870911, "512.0 MB"},
        {536870912, "0.50 GB"}, {INT64_MAX, "8589934592.00 GB"},
    };
    for (const auto& c : cases)
    {
        LabeledString s = FormatBytes(c.bytes);
        EXPECT_EQ(s.view(), c.text) << c.bytes;
        EXPECT_EQ(s.label(), kMemTempAlloc);
    }
}

TEST(StringToFloat, ParsesSignDigitsAndFractionOnly)
{
    const struct
    {
        const char* text;
        float value;
        size_t consumed;
    } cases[] = {
        {"-12.5x", -12.5f, 5}, {"7.", 7.0f, 2},  {"1e3", 1.0f, 1}, {"+3", 3.0f, 2}, {"", 0.0f, 0},
        {" 4", 0.0f, 0},       {".25", 0.25f, 3}, {"abc", 0.0f, 0},
    };
    for (const auto& c : cases)
    {
        size_t consumed = 99;
        EXPECT_FLOAT_EQ(StringToFloat(c.text, &consumed), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    size_t consumed = 0;
    float negZero = StringToFloat("-", &consumed);
    EXPECT_EQ(consumed, 1u);
    EXPECT_EQ(negZero, 0.0f);
    EXPECT_TRUE(std::signbit(negZero));
}

TEST(StringToInt, FollowsTheCLibraryAndSaturates)
{
    EXPECT_EQ(StringToInt("  -42abc"), -42);
    EXPECT_EQ(StringToInt("x1"), 0);
    EXPECT_EQ(StringToInt("99999999999999999999"), INT64_MAX);
    EXPECT_EQ(StringToUInt64("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(StringToUInt64("12z"), 12u);
}

TEST(StringCompare, CaseFoldingOnlyCoversAsciiLetters)
{
    EXPECT_LT(CompareIgnoreCase("ABC", "abd"), 0);
    EXPECT_EQ(CompareIgnoreCase("HeLLo", "hello"), 0);
    EXPECT_NE(CompareIgnoreCase("[", "{"), 0);  // '[' and '{' are not a case pair
    EXPECT_NE(CompareIgnoreCase("\xC4", "\xE4"), 0);
    EXPECT_GT(CompareStrings("\xFF", "a"), 0);  // bytes compare unsigned
    EXPECT_EQ(CompareStrings("same", "same"), 0);
    EXPECT_LT(CompareStrings("ab", "abc"), 0);

    EXPECT_TRUE(BeginsWith("prefix.txt", "pre"));
    EXPECT_TRUE(BeginsWith("x", ""));
    EXPECT_FALSE(BeginsWith("pr", "pre"));
    EXPECT_TRUE(EndsWith("file.png", 8, ".png", 4));
    EXPECT_FALSE(EndsWith("png", 3, ".png", 4));
    EXPECT_TRUE(EndsWithIgnoreCase("FILE.PNG", 8, ".png", 4));
    EXPECT_FALSE(EndsWithIgnoreCase("file.pnh", 8, ".png", 4));
}

TEST(SplitString, SkipsEmptyPiecesAndKeepsDelimitersInALimitedRest)
{
    const struct
    {
        const char* text;
        int maxParts;
        std::vector<std::string> parts;
    } cases[] = {
        {"/a//b/c", 0, {"a", "b", "c"}},
        {"/a//b/c", -1, {"a", "b", "c"}},
        {"/a//b/c", 2, {"a", "/b/c"}},
        {"/a//b/c", 1, {"/a//b/c"}},
        {"/a//b/c", 3, {"a", "b", "c"}},
        {"a/b/", 0, {"a", "b"}},
        {"///", 0, {}},
        {"", 0, {}},
    };
    for (const auto& c : cases)
    {
        dynamic_array<core::string> out;
        SplitString(c.text, "/", out, c.maxParts);
        EXPECT_EQ(SplitPartsToStd(out), c.parts) << c.text << " max " << c.maxParts;
    }
    dynamic_array<core::string> out;
    SplitString("a::b", "::", out);
    SplitString("ab", "", out);  // an empty delimiter does not split
    EXPECT_EQ(SplitPartsToStd(out), (std::vector<std::string>{"a", "b", "ab"}));
}

TEST(StringBuilding, JoinTrimAndConcat)
{
    EXPECT_EQ(JoinWithSeparator("a", "/", ""), "a");
    EXPECT_EQ(JoinWithSeparator("", "/", "b"), "b");
    EXPECT_EQ(JoinWithSeparator("a", "/", "b"), "a/b");
    EXPECT_EQ(TrimChars("  \tword \n", " \t\n"), "word");
    EXPECT_EQ(TrimChars("xxxx", "x"), "");
    EXPECT_EQ(TrimChars("a b", " "), "a b");
    core::string joined = ConcatStrings("0123456789abcdef", "0123456789");
    EXPECT_EQ(joined, "0123456789abcdef0123456789");
    EXPECT_EQ(joined.capacity(), 31u);  // reserved once to the total
    EXPECT_EQ(ConcatStringAndChars(core::string("ab"), "cd"), "abcd");
}

TEST(HexText, RoundTripsAndStopsAtTheEndOfShortText)
{
    const uint8_t bytes[] = {0x00, 0xAB};
    EXPECT_EQ(BytesToHexString(bytes, 2), "00ab");
    char out[5] = "####";
    BytesToHex(bytes, 1, out);
    EXPECT_STREQ(out, "00##");

    uint8_t parsed[4] = {1, 1, 1, 1};
    HexToBytes("00abFF", 3, parsed);
    EXPECT_EQ(parsed[0], 0x00);
    EXPECT_EQ(parsed[1], 0xAB);
    EXPECT_EQ(parsed[2], 0xFF);
    EXPECT_EQ(parsed[3], 1);

    // Text shorter than 2 * count: missing digits count as 0, nothing past the NUL is read.
    uint8_t shortOut[3] = {9, 9, 9};
    HexToBytes("a", 3, shortOut);
    EXPECT_EQ(shortOut[0], 0xA0);
    EXPECT_EQ(shortOut[1], 0);
    EXPECT_EQ(shortOut[2], 0);
}

TEST(Sha1Hex, MatchesReferenceDigests)
{
    EXPECT_EQ(Sha1Hex("", 0), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Sha1Hex("abc", 3), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // Lengths around the 64-byte block and its 8-byte length field (from python3's hashlib).
    const struct
    {
        size_t length;
        const char* digest;
    } cases[] = {
        {55, "8ae2d46729cfe68ff927af5eec9c7d1b66d65ac2"},  {56, "636e2ec698dac903498e648bd2f3af641d3c88cb"},
        {63, "6d942da0c4392b123528f2905c713a3ce28364bd"},  {64, "c6138d514ffa2135bfce0ed0b8fac65669917ec7"},
        {65, "69bd728ad6e13cd76ff19751fde427b00e395746"},  {119, "41c89d06001bab4ab78736b44efe7ce18ce6ae08"},
        {120, "d3dbd653bd8597b7475321b60a36891278e6a04a"},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> data(c.length);
        for (size_t i = 0; i < c.length; ++i)
            data[i] = static_cast<uint8_t>(i % 251);
        EXPECT_EQ(Sha1Hex(data.data(), data.size()), c.digest) << c.length;
    }
}

TEST(LabeledString, AssignKeepsABufferThatFitsAndHandlesItsOwnTail)
{
    LabeledString s("hello", 5, kMemString);
    EXPECT_TRUE(s.is_inline());
    s.Assign("a longer text", 13);
    EXPECT_FALSE(s.is_inline());
    EXPECT_EQ(s.capacity(), 13u);
    const char* heap = s.c_str();
    s.Assign("short", 5);
    EXPECT_EQ(s.c_str(), heap);  // kept: the heap buffer holds it
    EXPECT_EQ(s, "short");

    LabeledString t("path/to/file", 12, kMemTempAlloc);
    t.Assign(t.c_str() + 8, 2);  // a tail of its own text: runs to the end
    EXPECT_EQ(t, "file");
    EXPECT_EQ(t.c_str()[4], '\0');

    LabeledString copy(t);
    EXPECT_EQ(copy, "file");
    LabeledString moved(std::move(copy));
    EXPECT_EQ(moved, "file");
    EXPECT_TRUE(moved.is_inline());
}

TEST(LabeledString, BorrowedCharactersAreNeverWritten)
{
    const char text[] = "borrowed text";
    LabeledString b = LabeledString::Borrow(text, 13);
    EXPECT_TRUE(b.is_borrowed());
    EXPECT_EQ(b.c_str(), text);
    b.Assign(b.c_str() + 9, 4);
    EXPECT_EQ(b, "text");
    EXPECT_FALSE(b.is_borrowed());
    EXPECT_STREQ(text, "borrowed text");

    // The characters just past a borrowed part are other text, not a tail of it.
    const char buffer[] = "abcdef";
    struct Case
    {
        size_t borrowed, offset, count;
        const char* expected;
    };
    const Case cases[] = {
        {3, 3, 3, "def"},   // one past the end
        {3, 1, 2, "bc"},    // inside: the tail up to the borrowed end
        {6, 0, 6, "abcdef"},
    };
    for (const Case& c : cases)
    {
        LabeledString part = LabeledString::Borrow(buffer, c.borrowed);
        part.Assign(buffer + c.offset, c.count);
        EXPECT_EQ(part, c.expected) << c.borrowed << " " << c.offset;
    }
}

TEST(Utf16String, ConvertsUtf8AndCopiesOwnedBuffers)
{
    Utf16String s("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");  // a, e-acute, euro, emoji
    ASSERT_EQ(s.length(), 5);
    EXPECT_TRUE(s.owns());
    const uint16_t expected[] = {0x61, 0xE9, 0x20AC, 0xD83D, 0xDE00};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.text()[i], expected[i]);

    Utf16String copy(s);
    EXPECT_NE(copy.text(), s.text());
    EXPECT_EQ(copy.length(), 5);

    Utf16String empty("");
    EXPECT_EQ(empty.text(), nullptr);
    EXPECT_FALSE(empty.owns());
    copy = empty;
    EXPECT_EQ(copy.length(), 0);
    EXPECT_FALSE(copy.owns());

    const uint16_t script[] = {0x41, 0x42};
    copy.AssignBorrowed(script, 2);
    EXPECT_EQ(copy.text(), script);
    EXPECT_FALSE(copy.owns());
    Utf16String fromBorrowed(copy);
    EXPECT_TRUE(fromBorrowed.owns());
}

TEST(Utf16String, InvalidUtf8GivesLengthZero)
{
    const char* invalid[] = {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "ok\xFF", "\x80"};
    for (const char* text : invalid)
    {
        Utf16String s(text);
        EXPECT_EQ(s.length(), 0) << text;
        EXPECT_TRUE(s.owns());
    }
}
}  // namespace
