#pragma once
// Arabic text prepared for a renderer that draws left to right: the letters take
// their joining forms (isolated, initial, medial, final; lam-alef ligatures), then
// each line (lines end at '\n') is put into drawing order by the bidirectional
// algorithm. Diacritic marks are kept and digits stay European; brackets are not
// mirrored, because the game swaps its own before it calls this. Text in and out
// is UTF-8; invalid sequences come out as U+FFFD. Any thread.
#include <string>
#include <string_view>

namespace textshaping
{
std::string ShapeArabicForDisplay(std::string_view utf8);
} // namespace textshaping
