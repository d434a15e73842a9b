/*
 * Pins down the text that EngineString::Format and FormatFloat produce: placeholders, alignment,
 * rounding, number formats and the errors for malformed input. Most checks are tables of input and
 * exact expected text, with the format streamed into the failure message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include "Platform/ScriptRuntime/ScriptException.h"

#include "ScriptApi/EngineString.h"

using OrvanEngine::EngineString;
using OrvanEngine::FormatException;
using OrvanEngine::FormatFloat;

TEST(EngineStringFormat, PlaceholdersAlignmentAndEscapes)
{
    struct Case
    {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"{0} and {1}", "7 and text"},
        {"{1}{0}{1}", "text7text"},
        {"[{0,4}]", "[   7]"},
        {"[{0,-4}]", "[7   ]"},
        {"[{1,2}]", "[text]"},
        {"{{{0}}}", "{7}"},
        {"{0:D3}|{0:X}|{0:x4}", "007|7|0007"},
        {"{2:F2}|{2:N1}|{2:E2}", "1234.50|1,234.5|1.23E+003"},
        {"{3}|{4}", "True|"},
    };
    // Each format gets the same five arguments: index 0 is 7, index 4 a null that prints as
    // nothing. A width only pads: 4 turns 7 into "   7", -4 pads on the right, and 2 leaves the
    // longer "text" uncut.
    for (const Case& c : cases)
        EXPECT_EQ(EngineString::Format(c.format, {7, "text", 1234.5f, true, nullptr}), c.expected) << c.format;
}

TEST(EngineStringFormat, MalformedFormatsRaiseTheFormatError)
{
    // There is one argument, so "{1}" is well formed but out of range. The last entry has a valid
    // width and format and lacks just the closing brace.
    const char* bad[] = {"{", "}", "{0", "{a}", "{1}", "{0,}", "{0:Q}", "{0:F123}", "{0,5:F2"};
    for (const char* f : bad)
        EXPECT_THROW(EngineString::Format(f, {1.5f}), FormatException) << f;
    // Integral-only formats on a float, fractional ones accepted on integers.
    EXPECT_THROW(EngineString::Format("{0:D2}", {1.5f}), FormatException);
    EXPECT_EQ(EngineString::Format("{0:F1}", {3}), "3.0");
}

TEST(EngineStringFormat, FixedPointRoundsExactMidpointsAwayFromZero)
{
    struct Case
    {
        float value;
        const char* format;
        const char* expected;
    };
    // Rounding works on the stored binary value, not on the literal. 0.125 is exact, so F2 sees a
    // true midpoint and goes to 0.13. 123456789 is not representable as a float; the nearest one
    // is 123456792, which N0 prints in full.
    const Case cases[] = {
        {1.0f, "F1", "1.0"},
        {0.125f, "F2", "0.13"},     // an exact midpoint
        {-0.125f, "F2", "-0.13"},
        {2.5f, "F0", "3"},
        {0.35f, "F1", "0.3"},       // 0.3499999940...: below the midpoint, as stored
        {9.95f, "F1", "9.9"},       // 9.9499998...
        {99.5f, "F0", "100"},       // the carry adds a digit
        {-9.96875f, "F4", "-9.9688"},
        {1e-5f, "F1", "0.0"},
        {-0.0f, "F1", "-0.0"},
        {123456789.0f, "N0", "123,456,792"},
        {-1234.5f, "N2", "-1,234.50"},
        {1.1f, "", "1.1"},          // shortest text that reads back as the same float
        {1e-5f, "", "1E-05"},
        {1e20f, "G", "1E+20"},
        {0.1f, "R", "0.1"},
        {123.456f, "G4", "123.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(c.value, c.format), c.expected) << c.value << " " << c.format;
    EXPECT_EQ(FormatFloat(std::numeric_limits<float>::quiet_NaN(), "F1"), "NaN");
    EXPECT_EQ(FormatFloat(-std::numeric_limits<float>::infinity(), "F1"), "-Infinity");
    // The longest digit counts fit.
    EXPECT_EQ(FormatFloat(1.5f, "E99").size(), 106u);
    // The float nearest to 1e38 lies just below it, hence 38 digits before the point and not 39: 1
    // + 38 + 1 + 99 = 139.
    EXPECT_EQ(FormatFloat(-1e38f, "F99").size(), 139u);  // sign, 38 digits, point, 99 decimals
    EXPECT_EQ(FormatFloat(0.1f, "G99").substr(0, 12), "0.1000000014");
}

TEST(EngineStringFormat, HexOfNegativeIntegersUsesTheirWidth)
{
    EXPECT_EQ(EngineString::Format("{0:X}", {-1}), "FFFFFFFF");
    // A 64-bit argument gives 16 hex digits where the int above gives 8, so the width must survive
    // the argument list.
    EXPECT_EQ(EngineString::Format("{0:X}", {static_cast<int64_t>(-2)}), "FFFFFFFFFFFFFFFE");
    EXPECT_EQ(EngineString::Format("{0:X2}", {static_cast<uint8_t>(10)}), "0A");
    // The sign is not counted in the four digits.
    EXPECT_EQ(EngineString::Format("{0:D4}", {-12}), "-0012");
}
