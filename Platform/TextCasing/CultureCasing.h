#pragma once
// Case mapping of UTF-8 text by culture: the process's current culture (ICU's
// default locale, which follows the environment), the invariant culture (the
// root locale's rules) or one named culture ("tr": dotted and dotless i).
// Invalid sequences come out as U+FFFD; a failure gives the text unchanged.
// Any thread.
#include <string>
#include <string_view>

namespace textcasing
{
enum class Culture
{
    Current,
    Invariant,
    Named,
};

// `name` is read for Culture::Named only (a locale id such as "tr").
std::string ToUpper(std::string_view utf8, Culture culture, std::string_view name = {});
std::string ToLower(std::string_view utf8, Culture culture, std::string_view name = {});
} // namespace textcasing
