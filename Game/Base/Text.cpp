/*
 * Trims, measures, cuts, splits, case-maps, formats and hashes UTF-8 text. Trimming decodes code
 * points in place and returns views into the caller's bytes, so a trimmed result lives no longer
 * than the argument's storage. Functions that count or index in UTF-16 units convert the whole
 * text on each call, so calling them once per index in a loop costs quadratic time. Case mapping
 * shares one locale, created on first use; nothing else here keeps state between calls.
 */
#include "Game/Base/Text.h"

#include <charconv>
#include <cmath>
#include <cwctype>
#include <locale.h>

#include "Game/Base/Errors.h"
#include "ScriptApi/System.h"

namespace Game
{
// Takes a decoded code point, not a byte. The zero-width space 0x200B lies just past the range in
// the default branch and does not count.
bool IsWhiteSpace(char32_t c)
{
    switch (c)
    {
    case 0x20: case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

namespace
{
// The code point starting at i and its length in bytes (a bad byte counts as itself).
char32_t DecodeAt(std::string_view s, size_t i, size_t& len)
{
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80)
    {
        len = 1;
        return b;
    }
    int n = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    // The last byte needed is at i + n, so a sequence cut off by the end of the text falls back to
    // one byte instead of reading past it.
    if (n == 0 || i + n >= s.size())
    {
        len = 1;
        return b;
    }
    // The shift leaves only the lead byte's payload bits: C2 A0 has n = 1, mask 0x1F, giving 2,
    // then (2 << 6) | 0x20 = 0xA0.
    char32_t c = b & (0x3F >> n);
    for (int k = 1; k <= n; ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    len = static_cast<size_t>(n) + 1;
    return c;
}
// Steps back over continuation bytes (10xxxxxx) to the byte that begins the last code point;
// yields 0 for an empty text.
size_t LastCodePointStart(std::string_view s)
{
    size_t i = s.size();
    while (i > 0)
    {
        --i;
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            break;
    }
    return i;
}
} // namespace

std::string_view TrimStart(std::string_view text)
{
    size_t i = 0;
    while (i < text.size())
    {
        size_t len = 1;
        if (!IsWhiteSpace(DecodeAt(text, i, len)))
            break;
        i += len;
    }
    return text.substr(i);
}
std::string_view TrimEnd(std::string_view text)
{
    while (!text.empty())
    {
        const size_t start = LastCodePointStart(text);
        size_t len = 1;
        if (!IsWhiteSpace(DecodeAt(text, start, len)))
            break;
        text = text.substr(0, start);
    }
    return text;
}
std::string_view Trim(std::string_view text)
{
    // Most table cells start and end with a plain character: nothing to decode.
    const auto plain = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        // Must agree with IsWhiteSpace below 0x80. Bytes from 0x80 up are never plain, since they
        // may belong to a multi-byte space such as C2 A0.
        return b < 0x80 && b != 0x20 && (b < 0x09 || b > 0x0D);
    };
    if (!text.empty() && plain(text.front()) && plain(text.back()))
        return text;
    return TrimEnd(TrimStart(text));
}
// Null is tested first because the second test needs a value. A text of spaces is not empty here,
// but IsBlank accepts it.
bool IsNullOrEmpty(const NullableText& text) { return !text || text->empty(); }
bool IsBlank(std::string_view text) { return Trim(text).empty(); }

int32_t Utf16Length(std::string_view text) { return static_cast<int32_t>(OrvanEngine::UTF8ToUTF16(text).size()); }
char16_t Utf16UnitAt(std::string_view text, int32_t index)
{
    const std::u16string u = OrvanEngine::UTF8ToUTF16(text);
    if (index < 0 || static_cast<size_t>(index) >= u.size())
        ThrowIndexOutOfRange();
    return u[static_cast<size_t>(index)];
}
std::string Utf16Substring(std::string_view text, int32_t start, int32_t length)
{
    const std::u16string u = OrvanEngine::UTF8ToUTF16(text);
    // Negatives are refused before the casts would turn them into huge sizes, and adding as size_t
    // keeps start + length from overflowing int32_t. A start equal to the size with length 0 is
    // valid and gives an empty text.
    if (start < 0 || length < 0 || static_cast<size_t>(start) + static_cast<size_t>(length) > u.size())
        ThrowArgumentOutOfRange("Index and length must refer to a location within the string.");
    return OrvanEngine::UTF16ToUTF8(std::u16string_view(u).substr(static_cast<size_t>(start), static_cast<size_t>(length)));
}
// Clamps where Utf16Substring raises: a negative count gives an empty text, a count past the end
// the text unchanged.
std::string Utf16Left(std::string_view text, int32_t units)
{
    const std::u16string u = OrvanEngine::UTF8ToUTF16(text);
    if (units < 0)
        units = 0;
    if (static_cast<size_t>(units) >= u.size())
        return std::string(text);
    return OrvanEngine::UTF16ToUTF8(std::u16string_view(u).substr(0, static_cast<size_t>(units)));
}
// Byte length of the first count code points, or of the whole text if it has fewer. For "é1" and a
// count of 1 the result is 2.
size_t Utf8CodePointBytes(std::string_view text, size_t count)
{
    size_t at = 0;
    for (size_t seen = 0; at < text.size() && seen < count; ++seen)
    {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return at;
}
size_t Utf8BoundedBytes(std::string_view text, size_t bound)
{
    if (text.size() <= bound)
        return text.size();
    // The text is longer than the bound here, so text[bound] exists. If that byte continues a code
    // point, the cut backs up to its lead: "aé" with bound 2 gives 1.
    size_t at = bound;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}
int64_t Utf16UnitSum(std::string_view text)
{
    int64_t sum = 0;
    for (char16_t c : OrvanEngine::UTF8ToUTF16(text))
        sum += c;
    return sum;
}

namespace
{
locale_t InvariantLocale()
{
    // Created once and kept for the whole run, so case mapping does not follow the process locale.
    // Plain "C" stands in where "C.UTF-8" is not available.
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }();
    return loc;
}
// Maps one unit to one unit, so the UTF-16 length never changes, though the UTF-8 byte length may.
std::string MapUnits(std::string_view text, char16_t (*f)(char16_t))
{
    std::u16string u = OrvanEngine::UTF8ToUTF16(text);
    for (char16_t& c : u)
        c = f(c);
    return OrvanEngine::UTF16ToUTF8(u);
}
} // namespace

char16_t ToUpperInvariant(char16_t unit)
{
    if (unit < 0x80)
        return unit >= 'a' && unit <= 'z' ? static_cast<char16_t>(unit - 32) : unit;
    // Half of a surrogate pair has no case of its own; passing it through keeps the pair intact.
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return unit;
    const wint_t r = towupper_l(static_cast<wint_t>(unit), InvariantLocale());
    return r <= 0xFFFF ? static_cast<char16_t>(r) : unit;
}
char16_t ToLowerInvariant(char16_t unit)
{
    if (unit < 0x80)
        return unit >= 'A' && unit <= 'Z' ? static_cast<char16_t>(unit + 32) : unit;
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return unit;
    const wint_t r = towlower_l(static_cast<wint_t>(unit), InvariantLocale());
    return r <= 0xFFFF ? static_cast<char16_t>(r) : unit;
}
std::string ToUpperInvariant(std::string_view text) { return MapUnits(text, [](char16_t c) { return ToUpperInvariant(c); }); }
std::string ToLowerInvariant(std::string_view text) { return MapUnits(text, [](char16_t c) { return ToLowerInvariant(c); }); }
std::string UpperFirst(std::string_view text)
{
    std::u16string u = OrvanEngine::UTF8ToUTF16(text);
    if (!u.empty())
        u[0] = ToUpperInvariant(u[0]);
    return OrvanEngine::UTF16ToUTF8(u);
}

std::vector<std::string> Split(std::string_view text, std::string_view separator)
{
    std::vector<std::string> out;
    // An empty separator would match at start forever without advancing, so the text comes back as
    // one piece.
    if (separator.empty())
    {
        out.emplace_back(text);
        return out;
    }
    size_t start = 0;
    for (;;)
    {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos)
        {
            // The remainder is added even when empty: "a," gives "a" and "", and an empty text
            // gives one empty piece.
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}
std::vector<std::string> Split(std::string_view text, char separator) { return Split(text, std::string_view(&separator, 1)); }
std::string Join(const std::vector<std::string>& pieces, std::string_view separator)
{
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        // Tests the index rather than whether out is empty, so an empty first piece still gets its
        // separator.
        if (i)
            out += separator;
        out += pieces[i];
    }
    return out;
}
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return std::string(text);
    std::string out;
    size_t start = 0;
    for (;;)
    {
        const size_t at = text.find(from, start);
        if (at == std::string_view::npos)
            break;
        out.append(text.substr(start, at - start));
        out.append(to);
        // Resumes after the match in the source, so inserted text is never searched again: "aaa"
        // with "aa" to "b" gives "ba".
        start = at + from.size();
    }
    out.append(text.substr(start));
    return out;
}

std::string ToText(int64_t value) { return std::to_string(value); }
namespace
{
// Kept generic so a float is formatted with its own shortest round-trip digits: 0.1f gives "0.1",
// not the longer digits of the widened double.
template <class F>
std::string FloatText(F value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    std::string s(buf, end);
    // The exponent form of the runtime: "1E+20", "1E-07".
    const size_t e = s.find('e');
    if (e != std::string::npos)
    {
        // For "1.5e+300" the mantissa is "1.5", the sign '+' and the digits "300", rejoined as
        // "1.5E+300".
        std::string mantissa = s.substr(0, e);
        std::string exp = s.substr(e + 1);
        char sign = '+';
        if (!exp.empty() && (exp[0] == '-' || exp[0] == '+'))
        {
            sign = exp[0];
            exp.erase(0, 1);
        }
        while (exp.size() < 2)
            exp.insert(0, "0");
        s = mantissa + "E" + sign + exp;
    }
    return s;
}
} // namespace
std::string ToText(double value) { return FloatText(value); }
std::string ToText(float value) { return FloatText(value); }

// FNV-1a over the UTF-16 units, low byte before high byte. The arithmetic is unsigned so that it
// wraps; the final cast can give a negative result.
int32_t TextHash(std::string_view text)
{
    uint32_t h = 2166136261u;
    for (char16_t c : OrvanEngine::UTF8ToUTF16(text))
    {
        h = (h ^ (c & 0xFF)) * 16777619u;
        h = (h ^ (c >> 8)) * 16777619u;
    }
    return static_cast<int32_t>(h);
}
// Null hashes to 0, while an empty text hashes to the nonzero starting value. The explicit view
// selects the overload above.
int32_t TextHash(const NullableText& text) { return text ? TextHash(std::string_view(*text)) : 0; }
} // namespace Game
