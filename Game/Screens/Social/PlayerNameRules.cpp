/*
 * Walks a name's UTF-8 text one code point at a time and keeps, reverses or tests what it finds.
 * The shared walk hands a visitor the code point and its bytes, so Filter and Reverse copy the
 * original bytes and need not encode again; malformed input arrives as a negative code point,
 * which the visitors leave out.
 */
#include "Game/Screens/Social/PlayerNameRules.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <vector>

#include "Game/Config/RankingTables.h"

namespace Game
{
namespace
{
template <class Visit>
void NameRulesEachCodePoint(std::string_view utf8, Visit visit)
{
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const int32_t length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < length)
    {
        const int32_t start = i;
        UChar32 c = 0;
        // Moves i past the bytes it reads, also for a malformed sequence, so the loop ends.
        U8_NEXT(s, i, length, c);
        visit(c, utf8.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    }
}
} // namespace

bool PlayerNameRules::IsAllowed(int32_t codePoint)
{
    // Outside the basic plane the field sees surrogate halves, which are refused.
    if (codePoint < 0 || codePoint > 0xFFFF)
        return false;
    // Other kinds of symbol pass: '+' is a math symbol and is kept, U+00A9 is an other symbol and
    // is refused.
    switch (u_charType(codePoint))
    {
    case U_SURROGATE:
    case U_OTHER_SYMBOL:
    case U_UNASSIGNED:
        return false;
    default:
        return true;
    }
}

char16_t PlayerNameRules::FilterCharacter(char16_t c) { return IsAllowed(static_cast<int32_t>(c)) ? c : u'\0'; }

std::string PlayerNameRules::Filter(std::string_view utf8)
{
    std::string kept;
    kept.reserve(utf8.size());
    NameRulesEachCodePoint(utf8, [&](UChar32 c, std::string_view bytes) {
        if (c >= 0 && IsAllowed(c))
            kept.append(bytes);
    });
    return kept;
}

bool PlayerNameRules::IsValidName(const std::string& name) { return RankingDefaults::IsCustomName(NullableText(name)); }

std::string PlayerNameRules::Reverse(std::string_view utf8)
{
    std::vector<std::string_view> points;
    NameRulesEachCodePoint(utf8, [&](UChar32 c, std::string_view bytes) {
        if (c >= 0)
            points.push_back(bytes);
    });
    std::string reversed;
    reversed.reserve(utf8.size());
    // Bytes inside a code point keep their order; for well-formed text a second Reverse gives the
    // first text back.
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        reversed.append(*it);
    return reversed;
}

bool PlayerNameRules::ContainsArabic(std::string_view utf8)
{
    bool found = false;
    NameRulesEachCodePoint(utf8, [&](UChar32 c, std::string_view) {
        // Matches the basic Arabic block alone, U+0600 to U+06FF.
        if (c >= 0 && ublock_getCode(c) == UBLOCK_ARABIC)
            found = true;
    });
    return found;
}
} // namespace Game
