// The configuration's setting values: texts read as numbers in the invariant
// form, as bools, or left as they came.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "Game/Base/Json.h"
#include "Game/Config/GameConfig.h"
#include "Game/Generic/TextValueParser.h"

namespace Game::test
{
namespace
{
// The device's number format must not matter: a comma locale where the machine has one.
struct CommaLocale
{
    std::string before = std::setlocale(LC_ALL, nullptr);
    CommaLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"})
            if (std::setlocale(LC_ALL, name))
                break;
    }
    ~CommaLocale() { std::setlocale(LC_ALL, before.c_str()); }
};

TEST(SettingValues, TextsBecomeFiniteInvariantNumbersOrBoolsAndEverythingElseStaysAsItCame)
{
    CommaLocale locale;
    const struct
    {
        JsonValue value;
        const char* kind;
        std::string text;
    } cases[] = {
        {JsonValue("1.5"), "number", "1.5"},
        {JsonValue(" -2.5e3 "), "number", "-2500"},
        {JsonValue("+4"), "number", "4"},
        {JsonValue("1,000.25"), "number", "1000.25"},
        {JsonValue("12,345,678"), "number", "12345678"},
        // The sign is no part of the groups.
        {JsonValue("-1,234.5"), "number", "-1234.5"},
        {JsonValue("+12,345"), "number", "12345"},
        {JsonValue("-,123"), "text", "-,123"},
        {JsonValue("--1,234"), "text", "--1,234"},
        // A comma that is no thousands group is no number here.
        {JsonValue("1,5"), "text", "1,5"},
        {JsonValue("1,0000"), "text", "1,0000"},
        {JsonValue(",100"), "text", ",100"},
        {JsonValue("1e999"), "text", "1e999"},
        {JsonValue("nan"), "text", "nan"},
        {JsonValue("inf"), "text", "inf"},
        {JsonValue("-Infinity"), "text", "-Infinity"},
        {JsonValue("0x10"), "text", "0x10"},
        {JsonValue("TRUE"), "bool", "true"},
        {JsonValue("False"), "bool", "false"},
        {JsonValue(" true"), "text", " true"},
        {JsonValue("   "), "text", "   "},
        {JsonValue(""), "text", ""},
        {JsonValue(int32_t{7}), "number", "7"},
        {JsonValue(true), "bool", "true"},
        {JsonValue(), "none", ""},
    };
    for (const auto& c : cases)
    {
        const JsonValue parsed = TextValueParser::ParseSetting(c.value);
        EXPECT_EQ(TextValueParser::DescribeSetting(parsed), std::string(c.kind) + (c.text.empty() && std::string(c.kind) != "text" ? "" : " " + c.text))
            << (c.value.IsString() ? c.value.AsString() : "(no text)");
    }
    // A value that is no text comes back as it was: an integer stays an integer.
    EXPECT_TRUE(TextValueParser::ParseSetting(JsonValue(int32_t{7})).IsInteger());
    double number = 3;
    EXPECT_FALSE(TextValueParser::TryParseSettingNumber(JsonValue(int32_t{7}), number));
    bool flag = true;
    EXPECT_FALSE(TextValueParser::TryParseSettingBool(JsonValue("yes"), flag));
}

TEST(SettingValues, TheConfigurationKeepsItsValuesThroughItsJsonAndAnswersThemTyped)
{
    GameConfig config = JsonRead<GameConfig>(R"({"Version":10,"Values":{"EventScale":"1.5","ShowNews":"TRUE","Motd":"Hello","Tiers":[1,2]}})");
    EXPECT_EQ(TextValueParser::DescribeSetting(config.GetSetting("EventScale")), "number 1.5");
    EXPECT_EQ(TextValueParser::DescribeSetting(config.GetSetting("ShowNews")), "bool true");
    EXPECT_EQ(TextValueParser::DescribeSetting(config.GetSetting("Motd")), "text Hello");
    EXPECT_EQ(TextValueParser::DescribeSetting(config.GetSetting("Tiers")), "other");
    EXPECT_EQ(TextValueParser::DescribeSetting(config.GetSetting("Missing")), "none");
    // Written back as it was read: the texts stay texts.
    const GameConfig again = JsonRead<GameConfig>(JsonWrite(config));
    ASSERT_NE(again.Values.TryGet("EventScale"), nullptr);
    EXPECT_EQ(again.Values.Get("EventScale").AsString(), "1.5");
    // An older document without values reads as none.
    EXPECT_TRUE(JsonRead<GameConfig>(R"({"Version":9})").Values.empty());
}
} // namespace
} // namespace Game::test
