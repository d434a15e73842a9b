/*
 * Script text is held as UTF-16 units and converted to and from UTF-8 at its edges. Both
 * converters take runs of ASCII in blocks where SSE2 is present and fall back to one character at
 * a time, so the result is the same without it. Each output buffer is sized for the worst case
 * first and cut to the written length afterwards, which is why the inner loops write without
 * bounds checks.
 */
#include "Platform/ScriptRuntime/ScriptString.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"

namespace OrvanEngine
{
String::String(std::u16string units) : m_Units(std::move(units))
{
    // New and NewUTF16 both construct through here, so a string made by either carries the core
    // string class.
    SetScriptClassInternal(GetCoreScriptClass(kCoreString));
}

Ref<String> String::New(std::string_view utf8)
{
    return Ref<String>(new String(UTF8ToUTF16(utf8)));
}

Ref<String> String::NewUTF16(std::u16string_view units)
{
    return Ref<String>(new String(std::u16string(units)));
}

char16_t String::operator[](int32_t index) const
{
    // The cast turns a negative index into a huge one (-1 becomes 4294967295), so one comparison
    // covers both ends.
    if (static_cast<uint32_t>(index) >= m_Units.size())
        RaiseOutOfRangeException("Index was outside the bounds of the array.");
    return m_Units[static_cast<size_t>(index)];
}

std::string String::ToUTF8() const
{
    return UTF16ToUTF8(m_Units);
}

bool String::Equals(std::string_view utf8) const
{
    // The argument is converted first, so an ill-formed byte in it matches a stored U+FFFD.
    return m_Units == UTF8ToUTF16(utf8);
}

size_t WriteUTF8(std::u16string_view units, char* out)
{
    char* o = out;
    const size_t n = units.size();
    const char16_t* u = units.data();
    for (size_t i = 0; i < n; ++i)
    {
#if defined(__SSE2__)
        // Runs of ASCII, eight units at a time (most texts: JSON, names, paths).
        while (i + 8 <= n)
        {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i));
            // The mask 0xFF80 keeps only bits that ASCII units lack. All 16 result bits are set
            // when all eight units are below 0x80.
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), _mm_setzero_si128())) != 0xFFFF)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
            o += 8;
            i += 8;
        }
        // The block loop may have used up the text exactly, and u[i] would then lie past the end.
        if (i >= n)
            break;
#endif
        uint32_t c = u[i];
        if (c < 0x80)
        {
            *o++ = static_cast<char>(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF)
        {
            // The units D83D DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of i
            // skips the second half of the pair.
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x800)
        {
            *o++ = static_cast<char>(0xC0 | (c >> 6));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            // A lone surrogate is encoded by its own value.
            *o++ = static_cast<char>(0xE0 | (c >> 12));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            *o++ = static_cast<char>(0xF0 | (c >> 18));
            *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return static_cast<size_t>(o - out);
}

std::string UTF16ToUTF8(std::u16string_view units)
{
    std::string out;
    out.resize(units.size() * kMaxUTF8BytesPerUnit);
    out.resize(WriteUTF8(units, out.data()));
    return out;
}

std::u16string UTF8ToUTF16(std::string_view utf8)
{
    // A byte gives at most one unit; the string is cut to the units written.
    const size_t n = utf8.size();
    std::u16string out(n, u'\0');
    char16_t* o = out.data();
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    size_t i = 0;
    while (i < n)
    {
#if defined(__SSE2__)
        // Runs of ASCII, sixteen bytes at a time, widened with zeros.
        while (i + 16 <= n)
        {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            if (_mm_movemask_epi8(v) != 0)
                break;
            // The units written do not outnumber the bytes read, so the bound on i also keeps
            // these 16 units inside out.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(v, _mm_setzero_si128()));
            o += 16;
            i += 16;
        }
        if (i >= n)
            break;
#endif
        const unsigned char b = s[i];
        // Unless a branch below accepts a whole sequence, one byte is used up and becomes U+FFFD.
        // The bytes E2 82 41 thus give U+FFFD, U+FFFD and A, as each following byte is tried as a
        // new start.
        uint32_t c = 0xFFFD;
        size_t len = 1;
        if (b < 0x80)
            c = b;
        else if (b >= 0xC2 && b <= 0xDF && i + 1 < n && (s[i + 1] & 0xC0) == 0x80)
        {
            c = ((b & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            len = 2;
        }
        else if (b >= 0xE0 && b <= 0xEF && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80)
        {
            const uint32_t v = ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            if (v >= 0x800) // encoded surrogates are kept (the lenient form reads them back)
            {
                c = v;
                len = 3;
            }
        }
        else if (b >= 0xF0 && b <= 0xF4 && i + 3 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80 && (s[i + 3] & 0xC0) == 0x80)
        {
            const uint32_t v = ((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            // Refuses values that a shorter form could hold, such as F0 80 80 80, and values past
            // the last code point, such as F4 90 80 80.
            if (v >= 0x10000 && v <= 0x10FFFF)
            {
                c = v;
                len = 4;
            }
        }
        if (c >= 0x10000)
        {
            // Splits the value into a pair: 0x1F600 leaves 0xF600, whose upper bits give D83D and
            // whose low ten give DE00.
            c -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
        else
            *o++ = static_cast<char16_t>(c);
        i += len;
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

std::string ToUTF8(const Ref<String>& s)
{
    // The null test must come before the member call; the result does not tell null from an empty
    // string.
    return s.IsNullReference() ? std::string() : s.Get()->ToUTF8();
}
} // namespace OrvanEngine
