#pragma once
// What a player's name may hold, decided per character by its Unicode general
// category (ICU): surrogates, other symbols (emoji, pictographs) and unassigned
// characters are refused; letters of every script, digits, spaces and
// punctuation are kept. A character outside the basic plane reaches the field
// as two surrogate halves and is refused as they would be.
#include <cstdint>
#include <string>
#include <string_view>

namespace Game
{
struct PlayerNameRules
{
    // The field's per-character check: the character, or 0 to refuse it.
    static char16_t FilterCharacter(char16_t c);
    static bool IsAllowed(int32_t codePoint);
    // The UTF-8 text with every refused character (and any malformed byte) dropped.
    static std::string Filter(std::string_view utf8);
    // A name that may be stored: not blank after trimming and not the localised
    // default name in any letter case.
    static bool IsValidName(const std::string& name);
    // The text's code points in reverse order (a right-to-left name as typed).
    static std::string Reverse(std::string_view utf8);
    static bool ContainsArabic(std::string_view utf8);
};
} // namespace Game
