#pragma once
// Text in game code: UTF-8 std::string storage, with the UTF-16 rules the game's
// texts follow made explicit. A "character" of the game's rules (lengths, cuts,
// the first letter, character sums, indexes) is one UTF-16 code unit, as in the
// script runtime's String; a cut may split a surrogate pair, which the lenient
// conversion keeps as a lone surrogate and reads back the same.
//
// Where a rule tells a null text from an empty one, the text is an
// std::optional<std::string> (Game::NullableText).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Game
{
using NullableText = std::optional<std::string>;
using NullableTextView = std::optional<std::string_view>;

// White space as the runtime's trimming knows it (the Unicode white-space
// characters, among them tab, line breaks, no-break and ideographic spaces).
bool IsWhiteSpace(char32_t c);
std::string_view Trim(std::string_view text);
std::string_view TrimStart(std::string_view text);
std::string_view TrimEnd(std::string_view text);
bool IsNullOrEmpty(const NullableText& text);
bool IsBlank(std::string_view text); // empty or white space only

// UTF-16 measures.
int32_t Utf16Length(std::string_view text);
char16_t Utf16UnitAt(std::string_view text, int32_t index); // index error outside
std::string Utf16Substring(std::string_view text, int32_t start, int32_t length);
// The first `units` UTF-16 units (the whole text when shorter).
std::string Utf16Left(std::string_view text, int32_t units);
// Sum of the text's UTF-16 units.
int64_t Utf16UnitSum(std::string_view text);

// UTF-8 cuts that never split a character (a cut sequence shows as garbage). Each answers a byte
// count for a substr or resize. A stray continuation byte counts with the character before it.
// The bytes of the first `count` code points (the whole text when shorter).
size_t Utf8CodePointBytes(std::string_view text, size_t count);
// The longest start of at most `bound` bytes that ends on a character boundary.
size_t Utf8BoundedBytes(std::string_view text, size_t bound);

// Upper- and lower-casing of UTF-16 units by the invariant culture (locale-free:
// a device's language never changes machine texts).
char16_t ToUpperInvariant(char16_t unit);
char16_t ToLowerInvariant(char16_t unit);
std::string ToUpperInvariant(std::string_view text);
std::string ToLowerInvariant(std::string_view text);
// The first unit upper-cased, the rest unchanged.
std::string UpperFirst(std::string_view text);

// Splits at every occurrence of the separator; empty pieces stay.
std::vector<std::string> Split(std::string_view text, std::string_view separator);
std::vector<std::string> Split(std::string_view text, char separator);
std::string Join(const std::vector<std::string>& pieces, std::string_view separator);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
inline bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Number texts in the invariant culture. A double is its shortest text that
// reads back to the same value ("1.5", "0.1", "1E+20", "NaN", "Infinity").
std::string ToText(int64_t value);
std::string ToText(double value);
std::string ToText(float value);
inline std::string ToText(int32_t value) { return ToText(static_cast<int64_t>(value)); }
inline std::string ToText(bool value) { return value ? "True" : "False"; }
inline std::string ToText(std::string_view value) { return std::string(value); }
inline std::string ToText(const std::string& value) { return value; }
inline std::string ToText(const char* value) { return value ? value : ""; }
inline std::string ToText(const NullableText& value) { return value ? *value : std::string(); }

// A stable 32-bit hash of a text's UTF-16 units (0 for null), for value hashes.
int32_t TextHash(const NullableText& text);
int32_t TextHash(std::string_view text);
} // namespace Game
