#pragma once
// The platform clock. Real time reads CLOCK_MONOTONIC; the headless back end
// switches to a virtual clock that its display link moves by one display
// frame per tick, so frame timing in tests does not depend on the machine.
#include <cstdint>

namespace pal
{
    // Seconds on the platform clock (virtual when enabled).
    double ClockNow();
    // Monotonic ticks and the seconds-per-tick factor (always real time).
    uint64_t AbsoluteTicks();
    double SecondsPerTick();

    // Unix seconds and seconds since boot. On the virtual clock both move with it from
    // where they stood when it was switched on: a headless run's dates and countdowns
    // then replay with its frames, however fast the machine runs it.
    int64_t UnixSeconds();
    int64_t BootSeconds();

    void SetVirtualClock(bool enabled, double start = 0.0);
    bool IsVirtualClock();
    void AdvanceVirtualClock(double seconds);
}
