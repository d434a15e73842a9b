#pragma once
// Cell values of the game's data tables: numbers, flags, colours, word lists and
// key=value pairs. A missing or empty cell is the absence of a value and gives
// the type's default. Numbers are read in the invariant form (a point for the
// decimals, no thousands separators) whatever the device's language: a table
// reads the same everywhere.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Base/Text.h"
#include "Game/Generic/TextParse.h"
#include "ScriptApi/Color.h"

namespace Game
{
struct TextValueParser
{
    // Taken out of list and pair-list cells before they are split.
    static constexpr std::string_view kStripText = TextParse::kRemoved;
    static constexpr char kListSeparator = ';';
    static constexpr char kPairSeparator = '=';

    // The format error on bad text, the overflow error out of range (white space
    // around the number is allowed).
    static int32_t ParseInt(const NullableTextView& text);
    static double ParseDouble(const NullableTextView& text);
    static float ParseFloat(const NullableTextView& text);
    // "true"/"false" in any case; anything else the format error.
    static bool ParseBool(const NullableTextView& text);
    // Six hexadecimal digits after an optional '#', alpha 1; empty: white.
    static OrvanEngine::Color ParseColor(const NullableTextView& text);
    // Every piece between ';', empty ones too.
    static std::vector<std::string> ParseList(const NullableTextView& text);
    // "a=1;b;c=x" with default d: (a, 1), (b, d), (c, 0): a value that does not
    // parse is 0, and the default only stands for a piece without '='.
    static std::vector<std::pair<std::string, int32_t>> ParseIntPairs(const NullableTextView& text, int32_t defaultValue);
    // The pairs in order; a repeated key is the argument error of a duplicate key.
    static OrderedDict<std::string, int32_t> ParseIntMap(const NullableTextView& text, int32_t defaultValue);
    // "key=value" (no strip, default 0); missing or empty: (none, 0).
    static std::pair<NullableText, int32_t> ParseIntPair(const NullableTextView& text);
    static std::pair<NullableText, float> ParseFloatPair(const NullableTextView& text);

    // A setting that came as text in a JSON document (the configuration's values):
    // a number when the text reads as a finite one in the invariant form (a point
    // for the decimals, commas only between groups of three digits), a bool for
    // "true"/"false" in any case, else the value unchanged (a value that is no
    // text too). Whatever the device's number format.
    static JsonValue ParseSetting(const JsonValue& value);
    static bool TryParseSettingNumber(const JsonValue& value, double& result);
    static bool TryParseSettingBool(const JsonValue& value, bool& result);
    // "number 1.5", "bool true", "text abc", "other" (a list or map) or "none".
    static std::string DescribeSetting(const JsonValue& value);
    // The configuration code's trace hook; it records nothing.
    static void Trace(std::string_view) {}

    template <GameEnum E>
    static E ParseEnum(const NullableTextView& text) { return TextParse::ParseEnum<E>(text); }
    template <GameEnum E>
    static std::vector<E> ParseEnumList(const NullableTextView& text) { return TextParse::ParseEnumList<E>(text); }
    template <GameEnum E>
    static OrderedDict<E, std::string> ParseEnumMap(const NullableTextView& text) { return TextParse::ParseEnumMap<E>(text); }
};
} // namespace Game
