#pragma once
// Small helpers shared by the script-side value types: a float's bit pattern as the hash
// input, saturating float-to-integer conversion, and the errors the value types raise.
#include <bit>
#include <cmath>
#include <cstdint>

namespace OrvanEngine
{
namespace value_detail
{
// The float's own hash: its 32 bits read as a signed integer.
inline int32_t Bits(float f) { return std::bit_cast<int32_t>(f); }

// Out-of-range conversions clamp to the integer limits; NaN gives 0.
inline int32_t SaturateToInt32(double v)
{
    if (v != v)
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Exact equality where NaN equals NaN (the Equals of the value types).
inline bool SameFloat(float a, float b) { return a == b || (a != a && b != b); }

[[noreturn]] void RaiseIndexOutOfRange(const char* message);
}
}
