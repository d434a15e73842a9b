/*
 * Raises the game's named runtime errors as script exceptions, nearly all through Raise, and
 * builds checked arithmetic, conversions and number parsing on top of them. The integer parsers
 * share ParseInteger, which returns a status code and raises nothing itself. The Try forms turn
 * that code into a bool, the Parse forms into the format or overflow error. Nothing here keeps
 * state between calls.
 */
#include "Game/Base/Errors.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "Game/Base/Text.h"

namespace Game
{
namespace
{
[[noreturn]] void Raise(const char* nameSpace, const char* name, std::string_view message)
{
    OrvanEngine::RaiseScriptException(nullptr, nameSpace, name, message);
}
} // namespace

void ThrowNullReference(std::string_view message)
{
    Raise("System", "NullReferenceException", message.empty() ? "Object reference not set to an instance of an object." : message);
}
void ThrowKeyNotFound(std::string_view message) { Raise("System.Collections.Generic", "KeyNotFoundException", message); }
void ThrowInvalidCast(std::string_view message) { Raise("System", "InvalidCastException", message); }
void ThrowArgument(std::string_view message) { Raise("System", "ArgumentException", message); }
void ThrowArgumentNull(std::string_view parameter)
{
    // A string_view need not end in a zero byte, so the name is copied to get a C string for the
    // engine call.
    const std::string p(parameter);
    OrvanEngine::RaiseArgumentNullException(p.c_str());
}
void ThrowArgumentOutOfRange(std::string_view message) { Raise("System", "ArgumentOutOfRangeException", message); }
void ThrowFormat(std::string_view message) { Raise("System", "FormatException", message); }
void ThrowIndexOutOfRange(std::string_view message) { Raise("System", "IndexOutOfRangeException", message); }
void ThrowInvalidOperation(std::string_view message) { Raise("System", "InvalidOperationException", message); }
void ThrowNotSupported(std::string_view message)
{
    Raise("System", "NotSupportedException", message.empty() ? "Specified method is not supported." : message);
}
void ThrowOverflow(std::string_view message) { Raise("System", "OverflowException", message); }

std::string ErrorMessage(const std::exception& e)
{
    if (auto* s = dynamic_cast<const OrvanEngine::ScriptException*>(&e))
        return s->Object()->GetMessage();
    return e.what();
}

// The object must not be null, since its class is asked for at once. One that reports no class is
// described as "an object".
void ThrowCastFailed(const OrvanEngine::ScriptObject* object, std::string_view target)
{
    std::string from = "an object";
    if (const OrvanEngine::ScriptClass* k = object->GetScriptClass())
        from = OrvanEngine::ScriptClassFullName(k);
    ThrowInvalidCast("Specified cast is not valid: " + from + " is not " + std::string(target) + ".");
}

int32_t CheckedAdd(int32_t a, int32_t b)
{
    int32_t r;
    // The builtin returns true when the exact sum does not fit r, so no undefined signed overflow
    // takes place: 2147483647 + 1 raises instead of wrapping.
    if (__builtin_add_overflow(a, b, &r))
        ThrowOverflow();
    return r;
}
int32_t CheckedSub(int32_t a, int32_t b)
{
    int32_t r;
    if (__builtin_sub_overflow(a, b, &r))
        ThrowOverflow();
    return r;
}
int32_t CheckedMul(int32_t a, int32_t b)
{
    int32_t r;
    if (__builtin_mul_overflow(a, b, &r))
        ThrowOverflow();
    return r;
}
int32_t CheckedToInt32(int64_t value)
{
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        ThrowOverflow();
    return static_cast<int32_t>(value);
}
int32_t CheckedToInt32(double value)
{
    // The cast drops the fraction, so the open bounds lie one past each end of int32: 2147483647.9
    // gives 2147483647 and -2147483648.9 gives -2147483648. NaN fails both comparisons, and the
    // negation sends it to the error.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        ThrowOverflow();
    return static_cast<int32_t>(value);
}

namespace
{
// 0 ok, 1 not a number, 2 out of range.
int ParseInteger(std::string_view text, int64_t& out, int64_t lo, int64_t hi)
{
    std::string_view t = Trim(text);
    bool negative = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+'))
    {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    // Blank text and a sign alone both end here as not a number.
    if (t.empty())
        return 1;
    uint64_t v = 0;
    // Only a flag, not an early return: the remaining characters are still checked, so a huge
    // digit run ending in "x" is reported as not a number (1), not as out of range (2).
    bool overflow = false;
    for (char c : t)
    {
        if (c < '0' || c > '9')
            return 1;
        // Up to this limit, v * 10 + 9 still fits 64 bits. Past it v stays as it is, and one more
        // digit would exceed any int64 bound anyway.
        if (v > (std::numeric_limits<uint64_t>::max() - 9) / 10)
            overflow = true;
        else
            v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (overflow)
        return 2;
    if (negative)
    {
        // Builds the magnitude of lo without negating lo itself, which would overflow for
        // INT64_MIN. For lo = -2147483648: lo + 1 is -2147483647, negated 2147483647, plus 1 gives
        // 2147483648.
        if (v > static_cast<uint64_t>(-(lo + 1)) + 1)
            return 2;
        // Steps around 2^63, which int64 cannot hold as a positive: v - 1 is 2^63 - 1, its
        // negative fits, and subtracting 1 reaches INT64_MIN.
        out = v == 0 ? 0 : -static_cast<int64_t>(v - 1) - 1;
    }
    else
    {
        if (v > static_cast<uint64_t>(hi))
            return 2;
        out = static_cast<int64_t>(v);
    }
    return 0;
}
} // namespace

bool TryParseInt64(std::string_view text, int64_t& out)
{
    // ParseInteger writes out only when it returns 0, so a failed try leaves the caller's value as
    // it was.
    return ParseInteger(text, out, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()) == 0;
}
bool TryParseInt32(std::string_view text, int32_t& out)
{
    int64_t v = 0;
    if (ParseInteger(text, v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()) != 0)
        return false;
    out = static_cast<int32_t>(v);
    return true;
}
int64_t ParseInt64(std::string_view text)
{
    int64_t v = 0;
    // The throw helpers do not return, so case 1 cannot run on into case 2. Status 0 matches no
    // case and goes on to the return.
    switch (ParseInteger(text, v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()))
    {
    case 1: ThrowFormat("Input string was not in a correct format.");
    case 2: ThrowOverflow("Value was either too large or too small for an Int64.");
    }
    return v;
}
int32_t ParseInt32(std::string_view text)
{
    int64_t v = 0;
    switch (ParseInteger(text, v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()))
    {
    case 1: ThrowFormat("Input string was not in a correct format.");
    case 2: ThrowOverflow("Value was either too large or too small for an Int32.");
    }
    return static_cast<int32_t>(v);
}
bool TryParseDouble(std::string_view text, double& out)
{
    std::string_view t = Trim(text);
    // from_chars accepts a leading minus but no plus, so the plus is taken off first.
    if (!t.empty() && t[0] == '+')
        t.remove_prefix(1);
    if (t.empty())
        return false;
    // from_chars is locale-independent: data never depends on the user's number format.
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    // The whole text must be used up: "1.5x" stops at the x and fails, though out already holds
    // 1.5, so callers must not use out after false. A number too large for a double also gives
    // false, which ParseDouble reports as a format error.
    return ec == std::errc() && end == t.data() + t.size();
}
double ParseDouble(std::string_view text)
{
    double v = 0;
    if (!TryParseDouble(text, v))
        ThrowFormat("Input string was not in a correct format.");
    return v;
}
} // namespace Game
