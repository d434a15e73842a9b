#pragma once
// The script API's composite formatting: numbered placeholders {n}, {n,alignment} and
// {n:format} with standard numeric formats (F, N, E, G, D, X, R and their digit counts), and
// "{{" / "}}" for literal braces. Invariant culture: "." is the decimal point, "," groups.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace OrvanEngine
{
// One argument of a format: a number, a truth value or a text.
class FormatArg
{
public:
    enum class Kind : uint8_t
    {
        Null,
        Bool,
        Signed,
        Unsigned,
        Float,
        Double,
        Text,
    };

    FormatArg() : m_Kind(Kind::Null) {}
    FormatArg(std::nullptr_t) : m_Kind(Kind::Null) {}
    FormatArg(bool v) : m_Kind(Kind::Bool) { m_Int = v; }
    FormatArg(int8_t v) : m_Kind(Kind::Signed), m_Bits(8) { m_Int = v; }
    FormatArg(int16_t v) : m_Kind(Kind::Signed), m_Bits(16) { m_Int = v; }
    FormatArg(int32_t v) : m_Kind(Kind::Signed), m_Bits(32) { m_Int = v; }
    FormatArg(long v) : m_Kind(Kind::Signed), m_Bits(64) { m_Int = v; }
    FormatArg(long long v) : m_Kind(Kind::Signed), m_Bits(64) { m_Int = v; }
    FormatArg(uint8_t v) : m_Kind(Kind::Unsigned), m_Bits(8) { m_UInt = v; }
    FormatArg(uint16_t v) : m_Kind(Kind::Unsigned), m_Bits(16) { m_UInt = v; }
    FormatArg(uint32_t v) : m_Kind(Kind::Unsigned), m_Bits(32) { m_UInt = v; }
    FormatArg(unsigned long v) : m_Kind(Kind::Unsigned), m_Bits(64) { m_UInt = v; }
    FormatArg(unsigned long long v) : m_Kind(Kind::Unsigned), m_Bits(64) { m_UInt = v; }
    FormatArg(float v) : m_Kind(Kind::Float) { m_Double = v; }
    FormatArg(double v) : m_Kind(Kind::Double) { m_Double = v; }
    FormatArg(const char* v) : m_Kind(v ? Kind::Text : Kind::Null), m_Text(v ? v : "") {}
    FormatArg(std::string_view v) : m_Kind(Kind::Text), m_Text(v) {}
    FormatArg(const std::string& v) : m_Kind(Kind::Text), m_Text(v) {}

    // The argument's text under a numeric format ("" for the default form).
    void AppendTo(std::string& out, std::string_view format) const;

private:
    Kind m_Kind;
    uint8_t m_Bits = 0;
    union
    {
        int64_t m_Int;
        uint64_t m_UInt;
        double m_Double = 0.0;
    };
    std::string_view m_Text;
};

class EngineString
{
public:
    // Raises the format error for a malformed format, an index beyond the arguments or a
    // numeric format that does not apply to its argument.
    static std::string Format(std::string_view format, std::span<const FormatArg> args);
    static std::string Format(std::string_view format, std::initializer_list<FormatArg> args)
    {
        return Format(format, std::span<const FormatArg>(args.begin(), args.size()));
    }
};

// One float under a numeric format, as Format would write it.
std::string FormatFloat(float value, std::string_view format);
}
