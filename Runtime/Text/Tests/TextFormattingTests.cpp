/*
 * Checks how ParseFormatChanges turns markup into a list of opening and closing changes with
 * positions, lengths, flags and values. The tests go through Parse, which widens the text and can
 * also report whether the markup was well nested.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Text/TextFormatting.h"

using namespace TextRendering;

namespace
{
// Returns the changes whatever the parser reports. The nesting result is written only when the
// caller passes a pointer.
std::vector<TextFormatChange> Parse(const std::string& text, bool* nested = nullptr)
{
    const std::vector<uint16_t> chars(text.begin(), text.end());
    std::vector<TextFormatChange> changes;
    const bool ok = ParseFormatChanges(chars.data(), static_cast<int>(chars.size()), changes);
    if (nested)
        *nested = ok;
    return changes;
}
} // namespace

// Positions count from the start of the text, tags included: the opening tag takes 3 characters
// and the word 4, so the closing tag begins at 7.
TEST(TextFormatting, BoldRangeGivesAnOpeningAndAClosingChange)
{
    const std::vector<TextFormatChange> changes = Parse("<b>bold</b>");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].position, 0);
    EXPECT_EQ(changes[0].length, 3);
    EXPECT_EQ(changes[0].flags, uint32_t(kFormatBold));
    EXPECT_EQ(changes[1].position, 7);
    EXPECT_EQ(changes[1].length, 4);
    EXPECT_EQ(changes[1].flags, uint32_t(kFormatBold | kFormatClosing));
}

TEST(TextFormatting, ColourValuesParseAsTheEngineColours)
{
    struct Case
    {
        const char* text;
        ColorRGBA32 color;
        const char* why;
    };
    // #F00 becomes FF, 00, 00, and the alpha digits 80 are 128. An unknown colour name still gives
    // a pair of changes, only with white.
    const Case kCases[] = {
        {"<COLOR=#F00>x</color>", ColorRGBA32(255, 0, 0, 255), "tags match in any case; three digits are doubled"},
        {"<color=\"blue\">x</color>", ColorRGBA32(0, 0, 255, 255), "quotes around a value are dropped"},
        {"<color=bluish>x</color>", ColorRGBA32(255, 255, 255, 255), "no colour gives white"},
        {"<color=#00ff0080>x</color>", ColorRGBA32(0, 255, 0, 128), "eight digits carry alpha"},
    };
    for (const Case& c : kCases)
    {
        const std::vector<TextFormatChange> changes = Parse(c.text);
        ASSERT_EQ(changes.size(), 2u) << c.why;
        EXPECT_EQ(changes[0].flags, uint32_t(kFormatColor)) << c.why;
        EXPECT_TRUE(changes[0].color == c.color) << c.why;
    }
}

// The tag is 56 characters long. The closing change sits at the same position with length 0, as a
// quad encloses no text. Material and size each set a flag, while the rectangle values do not.
TEST(TextFormatting, QuadReadsItsAttributesAndClosesAtOnce)
{
    const std::vector<TextFormatChange> changes = Parse("a<quad material=1 size=20 x=0.5 y=0 width=0.5 height=0.5>b");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].position, 1);
    EXPECT_EQ(changes[0].flags, uint32_t(kFormatQuad | kFormatMaterial | kFormatSize));
    EXPECT_EQ(changes[0].material, 1);
    EXPECT_EQ(changes[0].size, 20);
    EXPECT_EQ(changes[0].x, 0.5f);
    EXPECT_EQ(changes[0].y, 0.0f);
    EXPECT_EQ(changes[0].width, 0.5f);
    EXPECT_EQ(changes[0].height, 0.5f);
    EXPECT_EQ(changes[0].length, 56);
    EXPECT_EQ(changes[1].flags, changes[0].flags | kFormatClosing);
    EXPECT_EQ(changes[1].length, 0);
    EXPECT_EQ(changes[1].position, 1);
}

TEST(TextFormatting, BadNestingVoidsAllMarkup)
{
    struct Case
    {
        const char* text;
        bool nested;
        size_t count;
        const char* why;
    };
    // A count of 0 has two meanings: with nested false the changes already found are dropped, and
    // with nested true the text held no tags to begin with.
    const Case kCases[] = {
        {"<b><i>x</b></i>", false, 0, "crossed ranges"},
        {"<b>x</b> and <x>", false, 0, "an x tag can never nest"},
        {"<b>x", false, 0, "a range left open"},
        {"< b>x", true, 0, "a '<' and a space start no tag"},
        {"<bold>x</bold>", true, 0, "unknown names are text"},
        {"<size=+12>x</size>", true, 2, "a size reads as atol does"},
        {"<material=9>x</material>", true, 2, "the index limit is the layout's"},
    };
    for (const Case& c : kCases)
    {
        bool nested = false;
        const std::vector<TextFormatChange> changes = Parse(c.text, &nested);
        EXPECT_EQ(nested, c.nested) << c.why;
        EXPECT_EQ(changes.size(), c.count) << c.why;
    }
    EXPECT_EQ(Parse("<size=+12>x</size>")[0].size, 12);
}
