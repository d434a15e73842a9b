/*
 * Serves time from the system clocks or from a virtual clock that moves only when told to.
 * ClockNow, UnixSeconds and BootSeconds choose their source by one switch; AbsoluteTicks ignores
 * it. On the virtual clock, Unix and boot seconds are the values recorded by SetVirtualClock plus
 * the virtual time passed since.
 */
#include "Platform/Foundation/Clock.h"

#include <atomic>
#include <cmath>
#include <ctime>
#include <time.h>

namespace pal
{
    namespace
    {
        std::atomic<bool> s_Virtual{false};
        std::atomic<double> s_VirtualNow{0.0};
        // Where the virtual clock started, and the wall and boot clocks then.
        std::atomic<double> s_VirtualStart{0.0};
        std::atomic<int64_t> s_UnixAtStart{0};
        std::atomic<int64_t> s_BootAtStart{0};

        int64_t RealBootSeconds()
        {
            timespec t{};
            if (clock_gettime(CLOCK_BOOTTIME, &t) != 0)
                return -1;
            return static_cast<int64_t>(t.tv_sec);
        }

        int64_t VirtualSecondsSinceStart()
        {
            const double elapsed = s_VirtualNow.load(std::memory_order_relaxed) - s_VirtualStart.load(std::memory_order_relaxed);
            // Rounded down and never negative: a start of 10.0 and a present time of 12.9 give 2,
            // and a clock moved back before its start gives 0.
            return elapsed > 0.0 ? static_cast<int64_t>(std::floor(elapsed)) : 0;
        }
    }

    uint64_t AbsoluteTicks()
    {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
    }

    double SecondsPerTick() { return 1e-9; }

    double ClockNow()
    {
        if (s_Virtual.load(std::memory_order_relaxed))
            return s_VirtualNow.load(std::memory_order_relaxed);
        return static_cast<double>(AbsoluteTicks()) * SecondsPerTick();
    }

    int64_t UnixSeconds()
    {
        if (s_Virtual.load(std::memory_order_relaxed))
            return s_UnixAtStart.load(std::memory_order_relaxed) + VirtualSecondsSinceStart();
        return static_cast<int64_t>(std::time(nullptr));
    }

    int64_t BootSeconds()
    {
        if (s_Virtual.load(std::memory_order_relaxed))
        {
            const int64_t boot = s_BootAtStart.load(std::memory_order_relaxed);
            // -1 marks a boot clock that could not be read; adding elapsed seconds to it would
            // make it look like a real time.
            return boot < 0 ? -1 : boot + VirtualSecondsSinceStart();
        }
        return RealBootSeconds();
    }

    void SetVirtualClock(bool enabled, double start)
    {
        s_VirtualNow.store(start);
        s_VirtualStart.store(start);
        s_UnixAtStart.store(static_cast<int64_t>(std::time(nullptr)));
        s_BootAtStart.store(RealBootSeconds());
        s_Virtual.store(enabled);
    }

    bool IsVirtualClock() { return s_Virtual.load(); }

    void AdvanceVirtualClock(double seconds)
    {
        double v = s_VirtualNow.load();
        // A failed exchange reloads v with the current value, so the sum is made anew and
        // concurrent advances add up instead of overwriting each other.
        while (!s_VirtualNow.compare_exchange_weak(v, v + seconds)) {}
    }
}
