#include "Runtime/Core/Strings/StringUtility.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/Foundation/Digest.h"
#include "Runtime/Core/Containers/DynamicArray.h"

core::string FormatStringV(const char* format, va_list args)
{
    char buffer[kFormatStringBufferSize];
    int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    // An encoding failure leaves the buffer undefined: give an empty string.
    if (n < 0)
        return core::string();
    size_t len = static_cast<size_t>(n) < sizeof(buffer) ? static_cast<size_t>(n) : sizeof(buffer) - 1;
    return core::string(buffer, len);
}

core::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    core::string s = FormatStringV(format, args);
    va_end(args);
    return s;
}

core::string IntToString(int32_t value) { return FormatString("%i", value); }
core::string UnsignedIntToString(uint32_t value) { return FormatString("%u", value); }
core::string Int64ToString(int64_t value) { return FormatString("%lli", static_cast<long long>(value)); }
core::string UInt64ToString(uint64_t value) { return FormatString("%llu", static_cast<unsigned long long>(value)); }
core::string DoubleToString(double value) { return FormatString("%f", value); }

static const char kStringUtilityHexDigits[] = "0123456789abcdef";

void BytesToHex(const void* bytes, size_t count, char* out)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i)
    {
        out[i * 2] = kStringUtilityHexDigits[p[i] >> 4];
        out[i * 2 + 1] = kStringUtilityHexDigits[p[i] & 15];
    }
}

core::string BytesToHexString(const void* bytes, size_t count)
{
    core::string s(count * 2, '\0');
    BytesToHex(bytes, count, s.data());
    return s;
}

static unsigned StringUtilityHexDigitValue(unsigned char c)
{
    if (c < ':')
        return c - '0';
    if (c <= 'Z')
        return c - 'A' + 10;
    return c - 'a' + 10;
}

void HexToBytes(std::string_view hex, size_t count, void* out)
{
    uint8_t* p = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < count; ++i)
    {
        unsigned hi = i * 2 < hex.size() ? StringUtilityHexDigitValue(static_cast<unsigned char>(hex[i * 2])) : 0;
        unsigned lo = i * 2 + 1 < hex.size() ? StringUtilityHexDigitValue(static_cast<unsigned char>(hex[i * 2 + 1])) : 0;
        p[i] = static_cast<uint8_t>((hi << 4) | lo);
    }
}

void HexToBytes(const char* hex, size_t count, void* out)
{
    // Only look as far as the text goes (and no further than 2 * count).
    size_t len = 0;
    while (len < count * 2 && hex[len] != '\0')
        ++len;
    HexToBytes(std::string_view(hex, len), count, out);
}

core::string Sha1Hex(const void* bytes, size_t count)
{
    uint8_t digest[pal::kSha1DigestLength];
    pal::Sha1(bytes, count, digest);
    core::string s;
    s.reserve(pal::kSha1DigestLength * 2);
    for (uint8_t b : digest)
        s += FormatString("%02x", b);
    return s;
}

int64_t StringToInt(const char* text)
{
    // strtoll, not atol: the same digits, but an out-of-range value saturates
    // instead of being undefined.
    return static_cast<int64_t>(std::strtoll(text, nullptr, 10));
}

uint64_t StringToUInt64(const char* text)
{
    return static_cast<uint64_t>(std::strtoull(text, nullptr, 10));
}

float StringToFloat(const char* text, size_t* consumed)
{
    size_t i = 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
    {
        negative = text[i] == '-';
        ++i;
    }
    double value = 0.0;
    while (text[i] >= '0' && text[i] <= '9')
    {
        value = value * 10.0 + (text[i] - '0');
        ++i;
    }
    if (text[i] == '.')
    {
        ++i;
        double w = 0.1;
        while (text[i] >= '0' && text[i] <= '9')
        {
            value += (text[i] - '0') * w;
            w *= 0.1;
            ++i;
        }
    }
    if (consumed)
        *consumed = i;
    return static_cast<float>(negative ? -value : value);
}

int CompareStrings(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    while (*x && *x == *y)
        ++x, ++y;
    return int(*x) - int(*y);
}

static inline unsigned char StringFoldAsciiUpper(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

int CompareIgnoreCase(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    while (*x && StringFoldAsciiUpper(*x) == StringFoldAsciiUpper(*y))
        ++x, ++y;
    return int(StringFoldAsciiUpper(*x)) - int(StringFoldAsciiUpper(*y));
}

bool BeginsWith(const char* text, const char* prefix)
{
    for (; *prefix; ++prefix, ++text)
        if (*text != *prefix)
            return false;
    return true;
}

bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    if (textLength < suffixLength)
        return false;
    return std::memcmp(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

bool EndsWithIgnoreCase(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    if (textLength < suffixLength)
        return false;
    const unsigned char* x = reinterpret_cast<const unsigned char*>(text + textLength - suffixLength);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(suffix);
    for (size_t i = 0; i < suffixLength; ++i)
        if (StringFoldAsciiUpper(x[i]) != StringFoldAsciiUpper(y[i]))
            return false;
    return true;
}

core::string ConcatStrings(const char* a, const char* b)
{
    size_t la = std::strlen(a), lb = std::strlen(b);
    core::string s;
    s.reserve(la + lb);
    s.append(a, la);
    s.append(b, lb);
    return s;
}

core::string ConcatStringAndChars(std::string_view a, const char* chars)
{
    size_t lb = std::strlen(chars);
    core::string s;
    s.reserve(a.size() + lb);
    s.append(a);
    s.append(chars, lb);
    return s;
}

TempString JoinWithSeparator(std::string_view a, std::string_view separator, std::string_view b)
{
    TempString s;
    s.reserve(a.size() + separator.size() + b.size());
    s.append(a);
    if (!a.empty() && !b.empty())
        s.append(separator);
    s.append(b);
    return s;
}

core::string TrimChars(std::string_view text, std::string_view set)
{
    size_t first = text.find_first_not_of(set);
    if (first == std::string_view::npos)
        return core::string();
    size_t last = text.find_last_not_of(set);
    return core::string(text.substr(first, last - first + 1));
}

void SplitString(std::string_view text, std::string_view delimiter, dynamic_array<core::string>& out, int maxParts)
{
    // An empty delimiter would match everywhere: nothing to split at.
    if (maxParts == 1 || delimiter.empty())
    {
        if (maxParts == 1 || !text.empty())
            out.emplace_back(text);
        return;
    }
    size_t pos = 0;
    int count = 0;
    for (;;)
    {
        size_t d = text.find(delimiter, pos);
        if (d == std::string_view::npos)
            break;
        if (d > pos)
        {
            out.emplace_back(text.substr(pos, d - pos));
            ++count;
        }
        pos = d + delimiter.size();
        if (maxParts > 0 && count == maxParts - 1)
            break;
    }
    if (pos < text.size())
        out.emplace_back(text.substr(pos));
}
