#pragma once
// Arabic text prepared for a renderer that draws left to right: the letters take
// their joining forms (isolated, initial, medial, final; lam-alef ligatures), then
// each line (lines end at '\n') is put into drawing order by the bidirectional
// algorithm. Diacritic marks are kept and digits stay European; brackets and the
// other mirrored characters are mirrored inside right-to-left runs only, as the
// bidirectional algorithm says (a bracket in a left-to-right run inside an Arabic
// line keeps its shape). Text in and out
// is UTF-8; invalid sequences come out as U+FFFD. Any thread.
#include <string>
#include <string_view>

namespace textshaping
{
std::string ShapeArabicForDisplay(std::string_view utf8);
} // namespace textshaping
