/*
 * Serves the tick count and its nanosecond scale from the system's monotonic clock, which setting
 * the wall clock does not move.
 */
#include "Platform/Foundation/AbsoluteTime.h"

#include <time.h>

namespace pal
{
    // CLOCK_MONOTONIC already counts nanoseconds: the timebase is 1/1.
    uint64_t GetAbsoluteTime()
    {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
    }

    bool GetTimebaseInfo(TimebaseInfo& info)
    {
        info.numerator = 1;
        info.denominator = 1;
        return true;
    }
}
