#pragma once
// Clock values and waits for routines: the frame time of a kind, tick counts of
// 100 ns, Unix times, and the fixed-step wait of game seconds. Dates subtract by
// their ticks only, whatever their kind.
#include <cstdint>

#include "ScriptApi/Coroutine.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/System.h"

namespace Game
{
// 0 the scaled frame time, 1 the fixed step, 2 the unscaled frame time; any
// other number the maximum frame time.
enum class DeltaTimeKind : int32_t
{
    Scaled = 0,
    Fixed = 1,
    Unscaled = 2,
};

struct TimeUtils
{
    static constexpr int64_t kTicksPerMillisecond = 10000;
    static constexpr int64_t kTicksPerSecond = 10000000;
    static constexpr int64_t kTicksAt1970 = 621355968000000000;

    static float GetDeltaTime(int32_t kind);
    static int64_t NowTicks();
    static int64_t NowMilliseconds() { return NowTicks() / kTicksPerMillisecond; }
    static int64_t TicksToSeconds(int64_t ticks) { return ticks / kTicksPerSecond; }
    static int64_t TicksToMilliseconds(int64_t ticks) { return ticks / kTicksPerMillisecond; }
    static int64_t MillisecondsToTicks(int64_t milliseconds) { return milliseconds * kTicksPerMillisecond; }
    static int64_t SecondsToTicks(int32_t seconds) { return static_cast<int64_t>(seconds) * kTicksPerSecond; }
    static int64_t MinutesToTicks(int32_t minutes) { return static_cast<int64_t>(minutes) * 600000000; }
    static int64_t HoursToTicks(int32_t hours) { return static_cast<int64_t>(hours) * 36000000000; }
    static int64_t DaysToTicks(int32_t days) { return static_cast<int64_t>(days) * 864000000000; }
    // Seconds far outside the dates a date holds give the first or last date.
    static OrvanEngine::DateTime FromUnixTime(int64_t seconds);
    static int64_t ToUnixTime(OrvanEngine::DateTime date);
    static OrvanEngine::DateTime FromUnixMilliseconds(int64_t milliseconds);
    // Halves to even.
    static int64_t ToUnixSecondsRounded(OrvanEngine::DateTime date);
    // later - earlier, never below 0 (a NaN difference gives 0).
    static float ElapsedBetween(float earlier, float later);
    // Waits that many game seconds in fixed steps (the step times the time
    // scale), yielding the engine's wait for the next fixed step.
    static OrvanEngine::Enumerator WaitForFixedSeconds(float seconds);
};
} // namespace Game
