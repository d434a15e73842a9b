#pragma once
// Upper- and lower-casing of display texts. With the localiser's language
// Turkish, the text goes through the localiser's replacement pairs and then the
// casing of the fixed culture (dotted and dotless i come out right); otherwise
// the current culture's casing. UTF-8 in and out.
#include <string>
#include <string_view>
#include <vector>

namespace Game
{
struct TextPair;

struct TextUtils
{
    // The culture Turkish texts are cased with.
    static constexpr const char* kFixedCulture = "tr";

    static std::string ToUpper(std::string_view text);
    static std::string ToLower(std::string_view text);
    // Every occurrence of each pair's find text, pair by pair, left to right.
    static std::string ApplyPairs(std::string text, const std::vector<TextPair>* pairs);
};

} // namespace Game
