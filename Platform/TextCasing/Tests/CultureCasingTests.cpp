#include "Platform/TextCasing/CultureCasing.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using textcasing::Culture;

struct CasingCase
{
    const char* text;
    Culture culture;
    const char* name;
    bool upper;
    const char* expected;
};

TEST(CultureCasing, MapsByTheCultureAsked)
{
    const CasingCase cases[] = {
        // The dotted and dotless i of Turkish both ways.
        {"istanbul \xC4\xB1l\xC4\xB1k", Culture::Named, "tr", true, "\xC4\xB0STANBUL ILIK"},
        {"\xC4\xB0STANBUL ILIK", Culture::Named, "tr", false, "istanbul \xC4\xB1l\xC4\xB1k"},
        // The invariant rules keep i to I and I to i.
        {"istanbul", Culture::Invariant, "", true, "ISTANBUL"},
        {"ILIK", Culture::Invariant, "", false, "ilik"},
        // A sharp s grows to two letters, so the length may change.
        {"stra\xC3\x9F" "e", Culture::Invariant, "", true, "STRASSE"},
        {"", Culture::Named, "tr", true, ""},
        // A broken sequence becomes the replacement character, not a cut text.
        {"a\xFF" "b", Culture::Invariant, "", true, "A\xEF\xBF\xBD" "B"},
    };
    for (const CasingCase& c : cases)
    {
        const std::string got = c.upper ? textcasing::ToUpper(c.text, c.culture, c.name) : textcasing::ToLower(c.text, c.culture, c.name);
        EXPECT_EQ(got, c.expected) << c.text;
    }
}
} // namespace
