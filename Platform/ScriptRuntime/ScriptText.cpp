/*
 * Converts text between UTF-16 code units and bytes, and exposes that to script code as
 * System.Text.Encoding. The kind stored in an encoding object decides the conversion: Decode and
 * Encode switch on it, while GetString and GetBytes wrap them with script strings and arrays.
 * Names go through one table that Find scans, and GetEncoding turns a miss into an exception.
 * Input that cannot be converted raises nothing; the loops write a substitute and carry on.
 */
#include "Platform/ScriptRuntime/ScriptText.h"

#include <cstring>
#include <strings.h>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace OrvanEngine
{
namespace
{
struct EncodingName
{
    const char* name;
    Encoding::Kind kind;
};
// Web names first, then the aliases the registry lists for them.
const EncodingName kEncodingNames[] = {
    {"utf-8", Encoding::kUTF8},       {"utf8", Encoding::kUTF8},
    {"us-ascii", Encoding::kASCII},   {"ascii", Encoding::kASCII},       {"ansi_x3.4-1968", Encoding::kASCII},
    {"iso-8859-1", Encoding::kLatin1}, {"iso8859-1", Encoding::kLatin1}, {"latin1", Encoding::kLatin1},
    {"l1", Encoding::kLatin1},        {"iso_8859-1", Encoding::kLatin1},
    {"utf-16", Encoding::kUTF16LE},   {"utf-16le", Encoding::kUTF16LE},  {"unicode", Encoding::kUTF16LE},
    {"utf-16be", Encoding::kUTF16BE}, {"unicodefffe", Encoding::kUTF16BE},
    {"utf-32", Encoding::kUTF32LE},   {"utf-32le", Encoding::kUTF32LE},
};

// Gives the one name reported for a kind. Each name returned here is also in the table once case
// is ignored, so passing it to Find gives the same kind back.
const char* WebName(Encoding::Kind kind)
{
    switch (kind)
    {
        case Encoding::kUTF8: return "utf-8";
        case Encoding::kASCII: return "us-ascii";
        case Encoding::kLatin1: return "iso-8859-1";
        case Encoding::kUTF16LE: return "utf-16";
        case Encoding::kUTF16BE: return "utf-16BE";
        case Encoding::kUTF32LE: return "utf-32";
    }
    return "utf-8";
}

// Encodings hold nothing but their kind: a new one each time, so none outlives the class table.
Ref<Encoding> Shared(Encoding::Kind kind)
{
    return New<Encoding>(kind);
}

// Appends one code point as one or two UTF-16 units. U+1F600 less 0x10000 is 0xF600; its upper
// bits give 0xD800 + 0x3D and its low ten bits 0xDC00 + 0x200, so D83D DE00 is written. Callers
// must keep cp at or below 0x10FFFF, or the first unit would leave the high surrogate range.
void AppendCodePoint(std::u16string& out, uint32_t cp)
{
    if (cp >= 0x10000)
    {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
    else
        out.push_back(static_cast<char16_t>(cp));
}

// Strict UTF-8: overlong forms, surrogates and values past U+10FFFF are ill-formed.
std::u16string DecodeUTF8(const uint8_t* p, size_t n)
{
    std::u16string out;
    out.reserve(n);
    size_t i = 0;
    while (i < n)
    {
        const uint8_t b = p[i];
        if (b < 0x80)
        {
            out.push_back(b);
            ++i;
            continue;
        }
        // extra is the number of continuation bytes, cp starts with the lead byte's payload bits,
        // and min is the smallest value that needs this length. The pair C0 80 decodes to 0, below
        // 0x80, and is refused as overlong.
        int extra = 0;
        uint32_t cp = 0, min = 0;
        if ((b & 0xE0) == 0xC0) { extra = 1; cp = b & 0x1F; min = 0x80; }
        else if ((b & 0xF0) == 0xE0) { extra = 2; cp = b & 0x0F; min = 0x800; }
        else if ((b & 0xF8) == 0xF0) { extra = 3; cp = b & 0x07; min = 0x10000; }
        else
        {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // j counts the bytes taken, lead included, and stops at the end of input or at the first
        // byte that is no continuation. For E2 82 41 it stops at 2: one U+FFFD is written and 41
        // is then read afresh as the letter A.
        size_t j = 1;
        for (; j <= size_t(extra) && i + j < n && (p[i + j] & 0xC0) == 0x80; ++j)
            cp = (cp << 6) | (p[i + j] & 0x3F);
        if (j != size_t(extra) + 1 || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        {
            out.push_back(0xFFFD);
            i += j;
            continue;
        }
        AppendCodePoint(out, cp);
        i += j;
    }
    return out;
}
} // namespace

Ref<Encoding> Encoding::get_UTF8() { return Shared(kUTF8); }
Ref<Encoding> Encoding::get_ASCII() { return Shared(kASCII); }
Ref<Encoding> Encoding::get_Unicode() { return Shared(kUTF16LE); }
Ref<Encoding> Encoding::get_BigEndianUnicode() { return Shared(kUTF16BE); }
Ref<Encoding> Encoding::get_UTF32() { return Shared(kUTF32LE); }

// The length test comes first because strncasecmp compares just name.size() characters: without it
// utf would match utf-8. The view needs no terminating zero.
Ref<Encoding> Encoding::Find(std::string_view name)
{
    for (const EncodingName& e : kEncodingNames)
        if (name.size() == std::strlen(e.name) && strncasecmp(name.data(), e.name, name.size()) == 0)
            return Shared(e.kind);
    return nullptr;
}

Ref<Encoding> Encoding::GetEncoding(const Ref<String>& name)
{
    if (name.IsNullReference())
        RaiseArgumentNullException("name");
    const std::string text = name->ToUTF8();
    Ref<Encoding> e = Find(text);
    if (e.IsNullReference())
        RaiseArgumentException("'%s' is not a supported encoding name.", text.c_str());
    return e;
}

// Only the UTF-8 case drops a byte-order mark: FF FE read as little-endian UTF-16 stays in the
// text as U+FEFF. A count of zero gives empty text.
std::u16string Encoding::Decode(const uint8_t* p, size_t n) const
{
    std::u16string out;
    switch (m_Kind)
    {
        case kUTF8:
            // A byte-order mark is not part of the text.
            if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
                return DecodeUTF8(p + 3, n - 3);
            return DecodeUTF8(p, n);
        case kASCII:
            out.reserve(n);
            for (size_t i = 0; i < n; ++i)
                out.push_back(p[i] < 0x80 ? char16_t(p[i]) : char16_t('?'));
            return out;
        case kLatin1:
            out.reserve(n);
            for (size_t i = 0; i < n; ++i)
                out.push_back(char16_t(p[i]));
            return out;
        case kUTF16LE:
        case kUTF16BE:
        {
            const bool big = m_Kind == kUTF16BE;
            out.reserve(n / 2 + 1);
            // The bound i + 1 < n avoids the wrap-around that n - 1 would have at zero. The bytes
            // 41 00 become 0x0041 or, in big-endian order, 0x4100. Surrogates are copied
            // unchecked.
            for (size_t i = 0; i + 1 < n; i += 2)
                out.push_back(big ? char16_t((p[i] << 8) | p[i + 1]) : char16_t(p[i] | (p[i + 1] << 8)));
            if (n % 2)
                out.push_back(0xFFFD);
            return out;
        }
        case kUTF32LE:
            for (size_t i = 0; i + 3 < n; i += 4)
            {
                // The casts come before the shifts because a byte from 0x80 up, shifted by 24 as a
                // signed int, would not fit.
                const uint32_t cp = uint32_t(p[i]) | uint32_t(p[i + 1]) << 8 | uint32_t(p[i + 2]) << 16 | uint32_t(p[i + 3]) << 24;
                AppendCodePoint(out, cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? 0xFFFD : cp);
            }
            if (n % 4)
                out.push_back(0xFFFD);
            return out;
    }
    return out;
}

// The bytes travel in a std::string that may hold zeros, so callers must go by its size. The
// UTF-16 and UTF-32 cases write no byte-order mark.
std::string Encoding::Encode(std::u16string_view units) const
{
    std::string out;
    switch (m_Kind)
    {
        case kUTF8:
        {
            // Lone surrogates cannot be written as UTF-8: they become U+FFFD.
            std::u16string clean;
            clean.reserve(units.size());
            for (size_t i = 0; i < units.size(); ++i)
            {
                const char16_t u = units[i];
                if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
                {
                    clean.push_back(u);
                    clean.push_back(units[++i]);
                }
                else
                    clean.push_back(u >= 0xD800 && u <= 0xDFFF ? char16_t(0xFFFD) : u);
            }
            return UTF16ToUTF8(clean);
        }
        case kASCII:
        case kLatin1:
        {
            const char16_t top = m_Kind == kASCII ? 0x7F : 0xFF;
            out.reserve(units.size());
            for (size_t i = 0; i < units.size(); ++i)
            {
                const char16_t u = units[i];
                // A surrogate pair is one character: one '?'.
                if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
                    ++i;
                // For a pair, u is still the high surrogate, which lies above either limit and so
                // gives the question mark. 0xE9 passes as one byte in Latin-1 but not in ASCII.
                out.push_back(u <= top ? char(u) : '?');
            }
            return out;
        }
        case kUTF16LE:
        case kUTF16BE:
            out.reserve(units.size() * 2);
            for (char16_t u : units)
            {
                const char lo = char(u & 0xFF), hi = char(u >> 8);
                out.push_back(m_Kind == kUTF16BE ? hi : lo);
                out.push_back(m_Kind == kUTF16BE ? lo : hi);
            }
            return out;
        case kUTF32LE:
            for (size_t i = 0; i < units.size(); ++i)
            {
                // A pair is joined into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200,
                // or U+1F600, stored below as 00 F6 01 00.
                uint32_t cp = units[i];
                if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
                else if (cp >= 0xD800 && cp <= 0xDFFF)
                    cp = 0xFFFD;
                for (int s = 0; s < 32; s += 8)
                    out.push_back(char((cp >> s) & 0xFF));
            }
            return out;
    }
    return out;
}

Ref<Array<uint8_t>> Encoding::GetBytes(const Ref<String>& text) const
{
    if (text.IsNullReference())
        RaiseArgumentNullException("s");
    const std::string bytes = Encode(text->Units());
    Ref<Array<uint8_t>> out = New<Array<uint8_t>>(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(out->begin(), bytes.data(), bytes.size());
    return out;
}

Ref<String> Encoding::GetString(const Ref<Array<uint8_t>>& bytes) const
{
    if (bytes.IsNullReference())
        RaiseArgumentNullException("bytes");
    return GetString(bytes->begin(), size_t(bytes->Length()));
}

// Makes no null check of its own; the caller must supply count readable bytes.
Ref<String> Encoding::GetString(const uint8_t* bytes, size_t count) const
{
    return String::NewUTF16(Decode(bytes, count));
}

Ref<String> Encoding::get_WebName() const
{
    return String::New(WebName(m_Kind));
}

void RegisterCoreTextClasses(ScriptImageBuilder& img)
{
    // The cast picks the array overload, as the bare name GetString is ambiguous. The pointer
    // overload, Find, Decode and Encode are not registered here and stay on the C++ side.
    img.Class<Encoding>("System.Text", "Encoding")
        .StaticMethod("get_UTF8", &Encoding::get_UTF8)
        .StaticMethod("get_ASCII", &Encoding::get_ASCII)
        .StaticMethod("get_Unicode", &Encoding::get_Unicode)
        .StaticMethod("get_BigEndianUnicode", &Encoding::get_BigEndianUnicode)
        .StaticMethod("get_UTF32", &Encoding::get_UTF32)
        .StaticMethod("GetEncoding", &Encoding::GetEncoding)
        .Method("GetBytes", &Encoding::GetBytes)
        .Method("GetString", static_cast<Ref<String> (Encoding::*)(const Ref<Array<uint8_t>>&) const>(&Encoding::GetString))
        .Method("get_WebName", &Encoding::get_WebName)
        .Method("get_HeaderName", &Encoding::get_HeaderName);
}
} // namespace OrvanEngine
