/*
 * Checks the platform value and name, then samples the language table, where 40 and -1 give an
 * empty string.
 */
#include <gtest/gtest.h>

#include "Runtime/Player/PlayerHelpers.h"

TEST(PlayerHelpers, PlatformIdentityAndLanguageCodes)
{
    EXPECT_EQ(GetPlatformValue(), 8);
    EXPECT_STREQ(GetPlatformName(), "iPhonePlayer");
    const struct { int value; const char* code; } kCases[] = {{0, "af"}, {6, "zh"}, {10, "en"}, {26, "no"}, {39, "vi"}, {40, ""}, {-1, ""}};
    for (const auto& c : kCases)
        EXPECT_STREQ(SystemLanguageCode(c.value), c.code) << c.value;
}
