/*
 * Converts clock ticks to nanoseconds and estimates the time a download still needs. The short
 * overloads fetch the timebase or the current time and pass it to the full ones, which do the
 * arithmetic on their arguments alone.
 */
#include "Runtime/Core/Utilities/TimeHelpers.h"

#include "Platform/Foundation/AbsoluteTime.h"
#include "Platform/Helpers/PlatformHelpers.h"

namespace
{
    struct Timebase
    {
        uint32_t numerator = 0;
        uint32_t denominator = 0;
    };

    const Timebase& GetTimebase()
    {
        // Filled once; concurrent first calls wait for the one that fills it.
        static const Timebase s_Timebase = [] {
            // If the platform call fails, both fields stay 0, and the zero denominator then makes
            // every conversion return 0 instead of dividing by zero.
            Timebase t;
            pal::TimebaseInfo info;
            if (pal::GetTimebaseInfo(info))
            {
                t.numerator = info.numerator;
                t.denominator = info.denominator;
            }
            return t;
        }();
        return s_Timebase;
    }
}

uint64_t TicksToNanoseconds(uint64_t ticks, uint32_t numerator, uint32_t denominator)
{
    if (denominator == 0)
        return 0;
    // A wide product stays exact where ticks * numerator no longer fits 64 bits.
    const unsigned __int128 product = static_cast<unsigned __int128>(ticks) * numerator;
    // The quotient is cut to its low 64 bits, so a result beyond that range wraps.
    return static_cast<uint64_t>(product / denominator);
}

uint64_t TicksToNanoseconds(uint64_t ticks)
{
    const Timebase& t = GetTimebase();
    return TicksToNanoseconds(ticks, t.numerator, t.denominator);
}

double EstimateRemainingDownloadTime(int32_t downloaded, int32_t total, double startTime, double now)
{
    double elapsed = now - startTime;
    // The floor keeps the rate finite when the start equals now, and positive when the start lies
    // later.
    if (elapsed < 0.1)
        elapsed = 0.1;
    const double rate = static_cast<double>(downloaded) / elapsed;
    int64_t remaining = static_cast<int64_t>(total) - static_cast<int64_t>(downloaded);
    if (remaining < 0)
        remaining = 0;
    return static_cast<double>(remaining) / rate;
}

double EstimateRemainingDownloadTime(int32_t downloaded, int32_t total, double startTime)
{
    return EstimateRemainingDownloadTime(downloaded, total, startTime, GetTimeSinceStartup());
}
