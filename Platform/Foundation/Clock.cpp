#include "Platform/Foundation/Clock.h"

#include <atomic>
#include <time.h>

namespace pal
{
    namespace
    {
        std::atomic<bool> s_Virtual{false};
        std::atomic<double> s_VirtualNow{0.0};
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

    void SetVirtualClock(bool enabled, double start)
    {
        s_VirtualNow.store(start);
        s_Virtual.store(enabled);
    }

    bool IsVirtualClock() { return s_Virtual.load(); }

    void AdvanceVirtualClock(double seconds)
    {
        double v = s_VirtualNow.load();
        while (!s_VirtualNow.compare_exchange_weak(v, v + seconds)) {}
    }
}
