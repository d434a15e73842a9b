/*
 * Turns table cells and setting values into numbers, flags, colours, lists and pairs. An absent
 * cell, missing or empty, gives a fixed result instead of an error, such as zero, false, white or
 * an empty list. Bad text is treated differently by each reader: ParseBool raises an error, while
 * the pair readers put 0 in place of an unreadable number. Settings take a separate path through
 * ParseSetting, which tries a number, then a bool, and otherwise hands the value back unchanged.
 */
#include "Game/Generic/TextValueParser.h"

#include <cfloat>
#include <charconv>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Utilities/ColorUtil.h"

namespace Game
{
namespace
{
bool IsAbsent(const NullableTextView& text) { return !text || text->empty(); }
std::vector<std::string> SplitStripped(std::string_view text, char separator)
{
    // Stripping comes before splitting, so no piece still holds the stripped text.
    return Split(ReplaceAll(text, TextValueParser::kStripText, ""), separator);
}
bool TryParseFloatCell(std::string_view text, float& out)
{
    double v = 0;
    // A finite double beyond FLT_MAX, such as 1e39, counts as a failure because it has no float
    // value. Infinity and NaN are let through if the double parser yields them.
    if (!TryParseDouble(text, v) || (std::isfinite(v) && std::fabs(v) > FLT_MAX))
    {
        out = 0;
        return false;
    }
    out = static_cast<float>(v);
    return true;
}
// "12,345.6" without its group commas; false where a comma is not between groups of three digits.
bool DropSettingGroupCommas(std::string_view text, std::string& out)
{
    out.clear();
    size_t digitsBefore = 0;
    bool grouped = false, inFraction = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        // A leading minus comes before the groups: "-1,234" is grouped as "1,234" is.
        if (i == 0 && c == '-')
        {
            out += c;
            continue;
        }
        if (c == ',')
        {
            // The first group may have one to three digits and each later one exactly three.
            // "1234,567" fails at its comma with four digits counted, "1,23,456" at its second
            // comma with two.
            if (inFraction || digitsBefore == 0 || (grouped ? digitsBefore != 3 : digitsBefore > 3))
                return false;
            grouped = true;
            digitsBefore = 0;
            continue;
        }
        if (c >= '0' && c <= '9')
            ++digitsBefore;
        else
        {
            // The first character that is neither digit nor comma closes the last group, so
            // "1,23.5" fails here with two digits counted.
            if (grouped && !inFraction && digitsBefore != 3)
                return false;
            // Set by a point, an exponent letter or anything else that is not a digit. Later
            // commas are then refused; odd characters are copied and left to the caller to reject.
            inFraction = true;
        }
        out += c;
    }
    // The last group has no comma after it, so its length is checked here: "12,345" passes, "1,23"
    // does not.
    return !grouped || inFraction || digitsBefore == 3;
}
} // namespace

bool TextValueParser::TryParseSettingNumber(const JsonValue& value, double& result)
{
    if (!value.IsString())
        return false;
    std::string_view t = Trim(value.AsString());
    // from_chars does not accept a leading plus.
    if (!t.empty() && t[0] == '+')
        t.remove_prefix(1);
    std::string plain;
    if (t.empty() || !DropSettingGroupCommas(t, plain))
        return false;
    // Only digits, signs, the point and an exponent: from_chars would also take "inf" and "nan".
    if (plain.find_first_not_of("0123456789.-eE+") != std::string::npos)
        return false;
    double v = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
    // from_chars stops at the first character it cannot use, so "1.5-2" would read as 1.5 without
    // the end check. The result is written only after every check has passed.
    if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(v))
        return false;
    result = v;
    return true;
}

bool TextValueParser::TryParseSettingBool(const JsonValue& value, bool& result)
{
    if (!value.IsString() || value.AsString().empty())
        return false;
    // Case is ignored but spaces are not trimmed, unlike in ParseBool.
    const std::string t = ToLowerInvariant(value.AsString());
    if (t != "true" && t != "false")
        return false;
    result = t == "true";
    return true;
}

JsonValue TextValueParser::ParseSetting(const JsonValue& value)
{
    double number = 0;
    // Both attempts accept only JSON strings, so a value that is already a number or bool falls
    // through to the last return.
    if (TryParseSettingNumber(value, number))
        return JsonValue(number);
    bool flag = false;
    if (TryParseSettingBool(value, flag))
        return JsonValue(flag);
    return value;
}

std::string TextValueParser::DescribeSetting(const JsonValue& value)
{
    if (value.IsNull())
        return "none";
    if (value.IsBool())
        return std::string("bool ") + (value.AsBool() ? "true" : "false");
    if (value.IsNumber())
    {
        char text[32];
        // to_chars writes the shortest text that reads back as the same double, which fits in 32
        // characters. It adds no terminator, so the string is built up to the end pointer.
        const auto [end, error] = std::to_chars(text, text + sizeof text, value.AsNumber());
        return "number " + (error == std::errc() ? std::string(text, end) : std::string("?"));
    }
    if (value.IsString())
        return "text " + value.AsString();
    return "other";
}

int32_t TextValueParser::ParseInt(const NullableTextView& text) { return IsAbsent(text) ? 0 : ParseInt32(*text); }

double TextValueParser::ParseDouble(const NullableTextView& text) { return IsAbsent(text) ? 0.0 : Game::ParseDouble(*text); }

float TextValueParser::ParseFloat(const NullableTextView& text)
{
    if (IsAbsent(text))
        return 0.0f;
    const double v = Game::ParseDouble(*text);
    // The range is checked on the double before narrowing, so 1e39 raises an overflow error
    // instead of being cast.
    if (std::isfinite(v) && std::fabs(v) > FLT_MAX)
        ThrowOverflow("Value was either too large or too small for a Single.");
    return static_cast<float>(v);
}

bool TextValueParser::ParseBool(const NullableTextView& text)
{
    if (IsAbsent(text))
        return false;
    const std::string t = ToLowerInvariant(std::string(Trim(*text)));
    if (t == "true")
        return true;
    if (t == "false")
        return false;
    // Quotes the text as it was given, before trimming and lowercasing.
    ThrowFormat("String '" + std::string(*text) + "' was not recognized as a valid Boolean.");
}

OrvanEngine::Color TextValueParser::ParseColor(const NullableTextView& text)
{
    if (IsAbsent(text))
        return OrvanEngine::Color(1, 1, 1, 1);
    return ColorUtil::HexToColor(*text, 1.0f);
}

std::vector<std::string> TextValueParser::ParseList(const NullableTextView& text)
{
    if (IsAbsent(text))
        return {};
    return SplitStripped(*text, kListSeparator);
}

std::vector<std::pair<std::string, int32_t>> TextValueParser::ParseIntPairs(const NullableTextView& text, int32_t defaultValue)
{
    std::vector<std::pair<std::string, int32_t>> out;
    if (IsAbsent(text))
        return out;
    for (const std::string& piece : SplitStripped(*text, kListSeparator))
    {
        const std::vector<std::string> parts = Split(piece, kPairSeparator);
        // The default is only for a piece with no second part. With a default of 5, a bare name
        // gets 5, while a name with an unreadable number gets 0.
        int32_t value = defaultValue;
        if (parts.size() >= 2 && !TryParseInt32(parts[1], value))
            value = 0;
        out.emplace_back(parts[0], value);
    }
    return out;
}

OrderedDict<std::string, int32_t> TextValueParser::ParseIntMap(const NullableTextView& text, int32_t defaultValue)
{
    OrderedDict<std::string, int32_t> out;
    // Pairs arrive in text order, with the default and the 0 already filled in.
    for (auto& [key, value] : ParseIntPairs(text, defaultValue))
        out.Add(key, value);
    return out;
}

std::pair<NullableText, int32_t> TextValueParser::ParseIntPair(const NullableTextView& text)
{
    if (IsAbsent(text))
        return {std::nullopt, 0};
    // Splits the text as it stands, without the stripping the list readers do. Parts after the
    // second are ignored.
    const std::vector<std::string> parts = Split(*text, kPairSeparator);
    int32_t value = 0;
    if (parts.size() >= 2 && !TryParseInt32(parts[1], value))
        value = 0;
    return {parts[0], value};
}

std::pair<NullableText, float> TextValueParser::ParseFloatPair(const NullableTextView& text)
{
    if (IsAbsent(text))
        return {std::nullopt, 0.0f};
    const std::vector<std::string> parts = Split(*text, kPairSeparator);
    float value = 0;
    if (parts.size() >= 2)
        TryParseFloatCell(parts[1], value);
    return {parts[0], value};
}
} // namespace Game
