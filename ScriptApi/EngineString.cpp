#include "ScriptApi/EngineString.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ScriptApi/ScriptErrors.h"

namespace OrvanEngine
{
namespace
{
struct NumericFormat
{
    char letter = 0;  // 0: the default form
    int digits = -1;  // -1: none given
};

NumericFormat ParseNumericFormat(std::string_view format)
{
    NumericFormat f;
    if (format.empty())
        return f;
    const char c = format[0];
    if (!std::strchr("FfNnEeGgDdXxRr", c))
        RaiseFormatError("Unknown numeric format");
    f.letter = c;
    if (format.size() > 1)
    {
        int digits = 0;
        for (size_t i = 1; i < format.size(); ++i)
        {
            if (format[i] < '0' || format[i] > '9' || i > 2)
                RaiseFormatError("Unknown numeric format");
            digits = digits * 10 + (format[i] - '0');
        }
        f.digits = digits;
    }
    return f;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Inserts "," between groups of three digits of the whole part.
void GroupDigits(std::string& text, size_t from)
{
    size_t start = from;
    if (start < text.size() && text[start] == '-')
        ++start;
    size_t end = start;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    for (size_t i = end; i > start + 3; i -= 3)
        text.insert(i - 3, 1, ',');
}

bool AppendNonFinite(std::string& out, double v)
{
    if (v != v)
        out += "NaN";
    else if (v == HUGE_VAL)
        out += "Infinity";
    else if (v == -HUGE_VAL)
        out += "-Infinity";
    else
        return false;
    return true;
}

// Fixed point with exact midpoints rounded away from zero. A value can sit exactly halfway at
// the (n+1)th decimal only if it has at most n+1 binary fraction bits, and then its decimal
// expansion ends there too, so printing n+1 decimals is exact and the last digit decides.
void AppendFixed(std::string& out, double v, int decimals)
{
    char buf[512];  // 309 whole digits, a sign, a point and up to 99 decimals
    const bool mayBeMidpoint = std::fabs(v) >= 0x1p52 || std::ldexp(v, decimals + 1) == std::trunc(std::ldexp(v, decimals + 1));
    if (!mayBeMidpoint)
    {
        std::snprintf(buf, sizeof(buf), "%.*f", decimals, v);
        out += buf;
        return;
    }
    int len = std::snprintf(buf, sizeof(buf), "%.*f", decimals + 1, v);
    const bool roundUp = buf[len - 1] == '5';
    --len;  // drop the extra digit
    if (decimals == 0)
        --len;  // and the decimal point
    std::string text(buf, static_cast<size_t>(len));
    if (roundUp)
    {
        size_t i = text.size();
        bool carry = true;
        while (carry && i > 0)
        {
            --i;
            char& c = text[i];
            if (c == '.' || c == '-')
                continue;
            if (c == '9')
                c = '0';
            else
            {
                ++c;
                carry = false;
            }
        }
        if (carry)
            text.insert(text[0] == '-' ? 1 : 0, 1, '1');
    }
    out += text;
}

// d.ddddE+ddd with the given number of decimals.
void AppendExponential(std::string& out, double v, int decimals, char letter)
{
    char buf[160];  // up to 99 decimals
    std::snprintf(buf, sizeof(buf), "%.*E", decimals, v);
    std::string text(buf);
    const size_t e = text.find('E');
    std::string exponent = text.substr(e + 2);
    while (exponent.size() < 3)
        exponent.insert(0, 1, '0');
    out += text.substr(0, e);
    out += letter;
    out += text[e + 1];
    out += exponent;
}

// Significant digits and a decimal exponent laid out fixed or as d.dddE+XX.
void LayOutGeneral(std::string& out, std::string_view digits, bool negative, int exponent, char letter, bool scientific)
{
    if (negative)
        out += '-';
    if (!scientific)
    {
        if (exponent < 0)
        {
            out += "0.";
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += digits;
            return;
        }
        const size_t whole = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= whole)
        {
            out += digits;
            out.append(whole - digits.size(), '0');
            return;
        }
        out += digits.substr(0, whole);
        out += '.';
        out += digits.substr(whole);
        return;
    }
    out += digits[0];
    if (digits.size() > 1)
    {
        out += '.';
        out += digits.substr(1);
    }
    out += letter;
    out += exponent < 0 ? '-' : '+';
    const int e = exponent < 0 ? -exponent : exponent;
    if (e < 10)
        out += '0';
    out += std::to_string(e);
}

// Splits a scientific text "d.dddde±x" into its significant digits and exponent.
void SplitScientific(const char* text, size_t len, std::string& digits, bool& negative, int& exponent)
{
    size_t i = 0;
    negative = text[0] == '-';
    if (negative)
        ++i;
    digits.clear();
    while (i < len && text[i] != 'e' && text[i] != 'E')
    {
        if (text[i] != '.')
            digits += text[i];
        ++i;
    }
    exponent = 0;
    if (i < len)
        std::from_chars(text + i + (text[i + 1] == '+' ? 2 : 1), text + len, exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

void AppendShortest(std::string& out, double v, bool single, char letter)
{
    char buf[64];
    std::to_chars_result r = single ? std::to_chars(buf, buf + sizeof(buf), static_cast<float>(v), std::chars_format::scientific)
                                    : std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::scientific);
    std::string digits;
    bool negative;
    int exponent;
    SplitScientific(buf, static_cast<size_t>(r.ptr - buf), digits, negative, exponent);
    if (digits == "0")
        exponent = 0;
    LayOutGeneral(out, digits, negative, exponent, letter, exponent < -4 || exponent >= 15);
}

void AppendGeneral(std::string& out, double v, int precision, char letter)
{
    char buf[160];  // up to 99 significant digits
    const int len = std::snprintf(buf, sizeof(buf), "%.*e", precision - 1, v);
    std::string digits;
    bool negative;
    int exponent;
    SplitScientific(buf, static_cast<size_t>(len), digits, negative, exponent);
    if (digits == "0")
        exponent = 0;
    LayOutGeneral(out, digits, negative, exponent, letter, exponent < -4 || exponent >= precision);
}

void AppendFloating(std::string& out, double v, bool single, NumericFormat f)
{
    if (AppendNonFinite(out, v))
        return;
    switch (f.letter)
    {
        case 0:
        case 'R':
        case 'r':
            AppendShortest(out, v, single, 'E');
            return;
        case 'G':
        case 'g':
            if (f.digits <= 0)
                AppendShortest(out, v, single, f.letter == 'G' ? 'E' : 'e');
            else
                AppendGeneral(out, v, f.digits, f.letter == 'G' ? 'E' : 'e');
            return;
        case 'F':
        case 'f':
            AppendFixed(out, v, f.digits < 0 ? 2 : f.digits);
            return;
        case 'N':
        case 'n':
        {
            const size_t from = out.size();
            AppendFixed(out, v, f.digits < 0 ? 2 : f.digits);
            GroupDigits(out, from);
            return;
        }
        case 'E':
        case 'e':
            AppendExponential(out, v, f.digits < 0 ? 6 : f.digits, f.letter);
            return;
        default:
            RaiseFormatError("Format specifier is only valid for integral types");
    }
}

void AppendInteger(std::string& out, bool isSigned, int64_t s, uint64_t u, int bits, NumericFormat f)
{
    const bool negative = isSigned && s < 0;
    const uint64_t magnitude = isSigned ? (negative ? 0ull - static_cast<uint64_t>(s) : static_cast<uint64_t>(s)) : u;
    switch (f.letter)
    {
        case 0:
        case 'G':
        case 'g':
        case 'D':
        case 'd':
        {
            std::string digits = std::to_string(magnitude);
            const bool isDecimal = f.letter == 'D' || f.letter == 'd';
            if (!isDecimal && f.digits > 0 && static_cast<int>(digits.size()) > f.digits)
            {
                AppendGeneral(out, negative ? -static_cast<double>(magnitude) : static_cast<double>(magnitude), f.digits,
                              f.letter == 'g' ? 'e' : 'E');
                return;
            }
            if (negative)
                out += '-';
            if (isDecimal && f.digits > static_cast<int>(digits.size()))
                out.append(static_cast<size_t>(f.digits) - digits.size(), '0');
            out += digits;
            return;
        }
        case 'X':
        case 'x':
        {
            uint64_t v = isSigned ? static_cast<uint64_t>(s) : u;
            if (bits < 64)
                v &= (1ull << bits) - 1;
            char buf[32];
            std::snprintf(buf, sizeof(buf), f.letter == 'X' ? "%llX" : "%llx", static_cast<unsigned long long>(v));
            const size_t len = std::strlen(buf);
            if (f.digits > static_cast<int>(len))
                out.append(static_cast<size_t>(f.digits) - len, '0');
            out += buf;
            return;
        }
        case 'F':
        case 'f':
        case 'N':
        case 'n':
        {
            const size_t from = out.size();
            if (negative)
                out += '-';
            out += std::to_string(magnitude);
            const int decimals = f.digits < 0 ? 2 : f.digits;
            if (decimals > 0)
            {
                out += '.';
                out.append(static_cast<size_t>(decimals), '0');
            }
            if (Upper(f.letter) == 'N')
                GroupDigits(out, from);
            return;
        }
        case 'E':
        case 'e':
            AppendExponential(out, negative ? -static_cast<double>(magnitude) : static_cast<double>(magnitude), f.digits < 0 ? 6 : f.digits,
                              f.letter);
            return;
        default:
            RaiseFormatError("Format specifier is not valid for integral types");
    }
}
}

void FormatArg::AppendTo(std::string& out, std::string_view format) const
{
    switch (m_Kind)
    {
        case Kind::Null:
            return;
        case Kind::Bool:
            out += m_Int ? "True" : "False";
            return;
        case Kind::Text:
            out += m_Text;
            return;
        case Kind::Signed:
            AppendInteger(out, true, m_Int, 0, m_Bits, ParseNumericFormat(format));
            return;
        case Kind::Unsigned:
            AppendInteger(out, false, 0, m_UInt, m_Bits, ParseNumericFormat(format));
            return;
        case Kind::Float:
        case Kind::Double:
            AppendFloating(out, m_Double, m_Kind == Kind::Float, ParseNumericFormat(format));
            return;
    }
}

std::string EngineString::Format(std::string_view format, std::span<const FormatArg> args)
{
    std::string out;
    out.reserve(format.size() + 8 * args.size());
    size_t i = 0;
    const size_t n = format.size();
    while (i < n)
    {
        const char c = format[i];
        if (c == '}')
        {
            if (i + 1 < n && format[i + 1] == '}')
            {
                out += '}';
                i += 2;
                continue;
            }
            RaiseFormatError("Unmatched '}' in format");
        }
        if (c != '{')
        {
            const size_t next = format.find_first_of("{}", i);
            const size_t end = next == std::string_view::npos ? n : next;
            out.append(format.substr(i, end - i));
            i = end;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{')
        {
            out += '{';
            i += 2;
            continue;
        }
        ++i;
        // {index[,alignment][:format]}
        size_t index = 0;
        const size_t indexStart = i;
        while (i < n && format[i] >= '0' && format[i] <= '9')
        {
            index = index * 10 + static_cast<size_t>(format[i] - '0');
            if (index > 1000000)
                RaiseFormatError("Format item index is too large");
            ++i;
        }
        if (i == indexStart)
            RaiseFormatError("Format item without an index");
        while (i < n && format[i] == ' ')
            ++i;
        int alignment = 0;
        if (i < n && format[i] == ',')
        {
            ++i;
            while (i < n && format[i] == ' ')
                ++i;
            bool left = false;
            if (i < n && format[i] == '-')
            {
                left = true;
                ++i;
            }
            const size_t alignStart = i;
            while (i < n && format[i] >= '0' && format[i] <= '9')
            {
                alignment = alignment * 10 + (format[i] - '0');
                if (alignment > 1000000)
                    RaiseFormatError("Format item alignment is too large");
                ++i;
            }
            if (i == alignStart)
                RaiseFormatError("Format item alignment without digits");
            if (left)
                alignment = -alignment;
            while (i < n && format[i] == ' ')
                ++i;
        }
        std::string_view itemFormat;
        if (i < n && format[i] == ':')
        {
            ++i;
            const size_t end = format.find('}', i);
            if (end == std::string_view::npos)
                RaiseFormatError("Unterminated format item");
            itemFormat = format.substr(i, end - i);
            i = end;
        }
        if (i >= n || format[i] != '}')
            RaiseFormatError("Malformed format item");
        ++i;
        if (index >= args.size())
            RaiseFormatError("Format item index is beyond the argument list");
        if (alignment == 0)
        {
            args[index].AppendTo(out, itemFormat);
            continue;
        }
        std::string item;
        args[index].AppendTo(item, itemFormat);
        const size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
        const size_t pad = item.size() < width ? width - item.size() : 0;
        if (alignment > 0)
            out.append(pad, ' ');
        out += item;
        if (alignment < 0)
            out.append(pad, ' ');
    }
    return out;
}

std::string FormatFloat(float value, std::string_view format)
{
    std::string out;
    FormatArg(value).AppendTo(out, format);
    return out;
}
}
