#pragma once
// Enum values, lists and maps from the game's table texts, compact key-value
// texts read through JSON, and the value lists of an enum.
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Base/Text.h"
#include "Game/Generic/JsonHelper.h"

namespace Game
{
struct TextParse
{
    // Removed from list and map texts before they are split (table cells keep
    // the carriage return of their line).
    static constexpr std::string_view kRemoved = "\r";

    // Missing or empty: 0; else ParseEnumText (the argument error on failure).
    template <GameEnum E>
    static E ParseEnum(const NullableTextView& text)
    {
        if (!text || text->empty())
            return E(0);
        return ParseEnumText<E>(*text);
    }
    // "A;B;A": every piece must parse (an empty piece fails).
    template <GameEnum E>
    static std::vector<E> ParseEnumList(const NullableTextView& text)
    {
        std::vector<E> out;
        if (!text || text->empty())
            return out;
        for (const std::string& piece : Split(ReplaceAll(*text, kRemoved, ""), ';'))
            out.push_back(ParseEnumText<E>(piece));
        return out;
    }
    // "A=text;B": a piece without "=" maps to the empty text; parts after the
    // second are ignored; a repeated key replaces the earlier text.
    template <GameEnum E>
    static OrderedDict<E, std::string> ParseEnumMap(const NullableTextView& text)
    {
        OrderedDict<E, std::string> out;
        if (!text || text->empty())
            return out;
        for (const std::string& piece : Split(ReplaceAll(*text, kRemoved, ""), ';'))
        {
            const std::vector<std::string> parts = Split(piece, '=');
            out.Set(ParseEnumText<E>(parts[0]), parts.size() >= 2 ? parts[1] : std::string());
        }
        return out;
    }
    // "key=value;list=[a+b]" read as JSON into a T; none for a missing or empty
    // text. Pieces that do not split into two parts are skipped with a warning.
    // An empty value fails with the index error, a lone "[" with the argument error.
    // Texts go into the JSON as strings (quotes and backslashes escaped).
    template <class T>
    static std::optional<T> FromKeyValueText(const NullableTextView& text)
    {
        if (!text || text->empty())
            return std::nullopt;
        return JsonHelper::Deserialize<T>(KeyValueJson(*text), true);
    }
    static std::string KeyValueJson(std::string_view text);
};

struct EnumUtil
{
    template <GameEnum E>
    static std::vector<E> AllValues() { return EnumValues<E>(); }
    template <GameEnum E>
    static std::vector<E> AllValuesExcept(E excluded)
    {
        std::vector<E> out;
        for (E v : EnumValues<E>())
            if (v != excluded)
                out.push_back(v);
        return out;
    }
};
} // namespace Game
