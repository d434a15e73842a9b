/*
 * Checks version parsing and comparison with tables of cases. A parsed version is flattened into
 * one string of five numbers, so a case fits on a line. Each parse runs under its own log capture:
 * a bad text must log its one error and a good text nothing. The comparison test parses both sides
 * first, so it relies on parsing being right.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Utilities/EngineVersion.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
    std::string Fields(const EngineVersion& v)
    {
        return std::to_string(v.major) + " " + std::to_string(v.minor) + " " + std::to_string(v.revision) + " " +
               std::to_string(v.releaseType) + " " + std::to_string(v.releaseNumber);
    }
}

TEST(ParseVersion, ReadsFiveFieldsAndLogsSyntaxErrors)
{
    struct Case { const char* text; const char* fields; const char* message; };
    // The fourth number is the release type: a 0, b 1, f 2, p 3, x 4. Text that merely ends early
    // gets type 2, while a syntax error leaves 0 there and keeps the fields read before it. After
    // x the number stays 0 even when digits follow.
    const Case cases[] = {
        {"5.4.2f2", "5 4 2 2 2", nullptr},
        {"5.4.2", "5 4 2 2 0", nullptr},
        {"5", "5 0 0 2 0", nullptr},
        {"", "0 0 0 2 0", nullptr},
        {"5.", "5 0 0 2 0", nullptr},
        {"5.4.2B10", "5 4 2 1 10", nullptr},
        {"5.4.2a3", "5 4 2 0 3", nullptr},
        {"5.4.2p1", "5 4 2 3 1", nullptr},
        {"5.4.2x7", "5 4 2 4 0", nullptr},
        {"5.4.2f2-rc", "5 4 2 2 2", nullptr},
        {"5..4", "5 0 0 0 0", "Invalid version provided - number digit(0 - 9) or end of string expected, got ."},
        {"5,4", "5 0 0 0 0", "Invalid version provided - separator (.) or end of string expected, got ,"},
        {"5.4.2q1", "5 4 2 0 0", "Invalid version provided - release type(a|b|f|p|x) or end of string expected, got q"},
        {"5.4.2Q1", "5 4 2 0 0", "Invalid version provided - release type(a|b|f|p|x) or end of string expected, got Q"},
        {"v5", "0 0 0 0 0", "Invalid version provided - number digit(0 - 9) or end of string expected, got v"},
        // Overlong numbers saturate instead of overflowing.
        {"99999999999.1", "2147483647 1 0 2 0", nullptr},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        EXPECT_EQ(Fields(ParseVersion(c.text)), c.fields) << c.text;
        if (c.message)
            EXPECT_TRUE(capture.ExpectRecords({{c.message, kLogTypeError}})) << c.text;
        else
            EXPECT_TRUE(capture.ExpectNothing()) << c.text;
    }
}

TEST(VersionLess, ComparesFieldByField)
{
    struct Case { const char* a; const char* b; bool less; };
    // Compared as text, 5.10 would sort before 5.9. In the last case the major number decides,
    // although the other four fields of 4.9.9f9 are greater.
    const Case cases[] = {
        {"5.4.2f2", "5.4.2p1", true},
        {"5.4.2p1", "5.4.2f2", false},
        {"5.4.2f2", "5.4.2f2", false},
        {"5.10.0f1", "5.9.0f1", false},
        {"5.9.0f1", "5.10.0f1", true},
        {"5.4.2f1", "5.4.2f2", true},
        {"4.9.9f9", "5.0.0a1", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionLess(ParseVersion(c.a), ParseVersion(c.b)), c.less) << c.a << " < " << c.b;
}
