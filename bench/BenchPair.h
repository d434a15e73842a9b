// A pair measured in one benchmark: the engine's operation and its reference run
// alternately, in rounds of a fixed number of calls each, on the same thread and
// with the same inputs, so that both see the same machine load, clock and caches.
// The ratio (engine time over reference time) is a counter of the run.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <ctime>

namespace benchpair
{
using Clock = std::chrono::steady_clock;

inline double NanosecondsBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::nano>(b - a).count();
}

// What each side is timed by. ThreadCpu (the calling thread's CPU time) leaves
// out the time the thread was not running, so a pair on a shared core compares
// the work, not the scheduler; Wall is for pairs whose work runs on other
// threads (job systems), where waiting is part of the cost; ProcessCpu counts every
// thread of the process, for work a driver spreads over its own threads (llvmpipe).
enum class Timing
{
    ThreadCpu,
    Wall,
    ProcessCpu
};

inline double NowNs(Timing timing)
{
    if (timing == Timing::Wall)
        return std::chrono::duration<double, std::nano>(Clock::now().time_since_epoch()).count();
    timespec t;
    clock_gettime(timing == Timing::ProcessCpu ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// The cost of reading the clock twice, taken off every timed round.
inline double ClockOverheadNs(Timing timing)
{
    double best = 1e18;
    for (int i = 0; i < 50; ++i)
    {
        double a = NowNs(timing), b = NowNs(timing);
        if (b - a < best)
            best = b - a;
    }
    return best;
}

// Reports the accumulated times of both sides per call and their ratio.
inline void ReportPair(benchmark::State& state, double oursNs, double referenceNs, int64_t calls)
{
    if (calls <= 0 || referenceNs <= 0.0)
        return;
    state.counters["orvan_ns"] = oursNs / double(calls);
    state.counters["ref_ns"] = referenceNs / double(calls);
    state.counters["ratio"] = oursNs / referenceNs;
}

// Each benchmark iteration is one round: `calls` of ours, then `calls` of the
// reference (the order swaps every round so neither always runs on warm caches).
// Both callables must consume their results (DoNotOptimize) themselves.
template <class Ours, class Reference>
void RunPair(benchmark::State& state, int64_t calls, Ours&& ours, Reference&& reference, Timing timing = Timing::ThreadCpu)
{
    const double overhead = ClockOverheadNs(timing);
    double oursNs = 0.0, referenceNs = 0.0;
    bool oursFirst = true;
    auto timeSide = [&](auto& side) {
        double t0 = NowNs(timing);
        for (int64_t i = 0; i < calls; ++i)
            side();
        double t = NowNs(timing) - t0 - overhead;
        return t > 0.0 ? t : 0.0;
    };
    for (auto _ : state)
    {
        if (oursFirst)
        {
            oursNs += timeSide(ours);
            referenceNs += timeSide(reference);
        }
        else
        {
            referenceNs += timeSide(reference);
            oursNs += timeSide(ours);
        }
        oursFirst = !oursFirst;
    }
    int64_t total = int64_t(state.iterations()) * calls;
    ReportPair(state, oursNs, referenceNs, total);
    state.SetItemsProcessed(total * 2);
}

// A side that needs untimed set-up or tear-down for each call times itself: it gets a
// stopwatch and starts and stops it around the measured part (more than once if it likes).
class Stopwatch
{
public:
    explicit Stopwatch(Timing timing) : m_Timing(timing) {}
    void Start() { m_Start = NowNs(m_Timing); }
    void Stop() { m_Ns += NowNs(m_Timing) - m_Start; }
    double Ns() const { return m_Ns; }

private:
    Timing m_Timing;
    double m_Start = 0.0, m_Ns = 0.0;
};

// As RunPair, with sides of the form void(Stopwatch&) that time their own part.
template <class Ours, class Reference>
void RunTimedPair(benchmark::State& state, int64_t calls, Ours&& ours, Reference&& reference, Timing timing = Timing::ThreadCpu)
{
    Stopwatch oursWatch(timing), referenceWatch(timing);
    bool oursFirst = true;
    auto timeSide = [&](auto& side, Stopwatch& watch) {
        for (int64_t i = 0; i < calls; ++i)
            side(watch);
    };
    for (auto _ : state)
    {
        if (oursFirst)
        {
            timeSide(ours, oursWatch);
            timeSide(reference, referenceWatch);
        }
        else
        {
            timeSide(reference, referenceWatch);
            timeSide(ours, oursWatch);
        }
        oursFirst = !oursFirst;
    }
    int64_t total = int64_t(state.iterations()) * calls;
    ReportPair(state, oursWatch.Ns(), referenceWatch.Ns(), total);
    state.SetItemsProcessed(total * 2);
}
} // namespace benchpair
