#pragma once
// The high-resolution clock: a monotonic tick count and the timebase that turns
// ticks into nanoseconds (nanoseconds = ticks * numerator / denominator).
#include <cstdint>

namespace pal
{
    struct TimebaseInfo
    {
        uint32_t numerator;
        uint32_t denominator;
    };

    uint64_t GetAbsoluteTime();
    // False when the platform gives no timebase.
    bool GetTimebaseInfo(TimebaseInfo& info);
}
