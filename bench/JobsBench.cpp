// bench-deps: OrvanCore TBB::tbb
// The job system against TBB and a plain std::thread pool, same machine, same run:
// the latency of one scheduled job, and a parallel for-each over 1M trivial items.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include "bench/BenchPair.h"

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Threads/ThreadId.h"

namespace
{
    constexpr uint32_t kItems = 1 << 20;

    struct Arrays
    {
        std::vector<float> in = std::vector<float>(kItems, 1.5f);
        std::vector<float> out = std::vector<float>(kItems, 0.0f);
    };
    Arrays& Data()
    {
        static Arrays arrays;
        return arrays;
    }

    inline void Trivial(float* out, const float* in, uint32_t begin, uint32_t end)
    {
        for (uint32_t i = begin; i < end; ++i)
            out[i] = in[i] * 2.0f + 1.0f;
    }

    // The plain pool: one mutex-guarded queue, a condition variable per side.
    class SimplePool
    {
    public:
        explicit SimplePool(unsigned n)
        {
            for (unsigned i = 0; i < n; ++i)
                m_Threads.emplace_back([this] { Loop(); });
        }
        ~SimplePool()
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Quit = true;
            }
            m_Work.notify_all();
            for (std::thread& t : m_Threads)
                t.join();
        }
        void Submit(std::function<void()> f)
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Queue.push_back(std::move(f));
            }
            m_Work.notify_one();
        }
        size_t Size() const { return m_Threads.size(); }

    private:
        void Loop()
        {
            for (;;)
            {
                std::function<void()> f;
                {
                    std::unique_lock<std::mutex> lock(m_Mutex);
                    m_Work.wait(lock, [this] { return m_Quit || !m_Queue.empty(); });
                    if (m_Queue.empty())
                        return;
                    f = std::move(m_Queue.front());
                    m_Queue.pop_front();
                }
                f();
            }
        }
        std::mutex m_Mutex;
        std::condition_variable m_Work;
        std::deque<std::function<void()>> m_Queue;
        std::vector<std::thread> m_Threads;
        bool m_Quit = false;
    };

    // Shared with the jobs, so the last one may still be inside Done() when the waiter returns.
    struct Latch
    {
        std::mutex mutex;
        std::condition_variable cv;
        int left = 0;
        explicit Latch(int n) : left(n) {}
        void Done()
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (--left == 0)
                cv.notify_all();
        }
        void Wait()
        {
            std::unique_lock<std::mutex> lock(mutex);
            cv.wait(lock, [this] { return left == 0; });
        }
    };

    SimplePool& Pool()
    {
        static SimplePool pool(std::max(1u, std::thread::hardware_concurrency() - 1));
        return pool;
    }

    void EmptyJob(void*) { benchmark::ClobberMemory(); }
}

// --- each pair: the engine and its reference in one benchmark, ratio as a counter ---

namespace
{
    struct ForEachJob
    {
        JobRange ranges[kMaxJobRanges];
        uint32_t perJob;
        float* out;
        const float* in;
    };

    void RunRange(void* data, unsigned index)
    {
        ForEachJob* job = static_cast<ForEachJob*>(data);
        const JobRange& r = job->ranges[index];
        Trivial(job->out, job->in, r.startIndex, r.startIndex + r.itemCount);
    }

    void RunSlice(void* data, unsigned index)
    {
        ForEachJob* job = static_cast<ForEachJob*>(data);
        uint32_t begin = index * job->perJob;
        Trivial(job->out, job->in, begin, std::min(kItems, begin + job->perJob));
    }

    // The engine's for-each over the 1M items: split into ranges by the job system (jobs 0),
    // or in that many equal slices.
    struct OrvanForEach
    {
        ForEachJob job;
        uint32_t jobs;
        explicit OrvanForEach(uint32_t jobCount) : jobs(jobCount)
        {
            Arrays& d = Data();
            job.out = d.out.data();
            job.in = d.in.data();
            job.perJob = jobs ? (kItems + jobs - 1) / jobs : 0;
        }
        void Run()
        {
            JobFence fence;
            if (jobs == 0)
            {
                int n = SplitIntoJobRanges(job.ranges, kItems, 1024);
                ScheduleJobForEach(fence, &RunRange, &job, uint32_t(n), nullptr, kJobScheduleReleaseAtOnce);
            }
            else
                ScheduleJobForEach(fence, &RunSlice, &job, jobs, nullptr, kJobScheduleReleaseAtOnce);
            SyncFence(fence);
            benchmark::ClobberMemory();
        }
    };

    void StdPoolOneJob()
    {
        auto latch = std::make_shared<Latch>(1);
        Pool().Submit([latch] { latch->Done(); });
        latch->Wait();
    }

    // The plain pool's for-each: two chunks a thread (the caller's included), each a submitted closure.
    void StdPoolForEach1M()
    {
        Arrays& d = Data();
        float* out = d.out.data();
        const float* in = d.in.data();
        SimplePool& pool = Pool();
        uint32_t chunks = uint32_t(pool.Size() + 1) * 2;
        auto latch = std::make_shared<Latch>(int(chunks));
        uint32_t per = (kItems + chunks - 1) / chunks;
        for (uint32_t c = 0; c < chunks; ++c)
        {
            uint32_t begin = c * per, end = std::min(kItems, begin + per);
            pool.Submit([=] {
                Trivial(out, in, begin, end);
                latch->Done();
            });
        }
        latch->Wait();
        benchmark::ClobberMemory();
    }

    void OrvanOneJob(uint32_t flags)
    {
        JobFence fence;
        ScheduleJob(fence, &EmptyJob, nullptr, flags);
        SyncFence(fence);
    }

    // TBB handing the task to one of its workers, as a scheduled job is: enqueued
    // into the arena (never run by the caller), the caller waiting for its flag.
    struct TbbHandOff
    {
        tbb::task_arena arena;
        std::atomic<bool> done{false};
        TbbHandOff() { arena.initialize(); }
        void RunOne()
        {
            done.store(false, std::memory_order_relaxed);
            arena.enqueue([this] {
                benchmark::ClobberMemory();
                done.store(true, std::memory_order_release);
            });
            while (!done.load(std::memory_order_acquire))
                __builtin_ia32_pause();
        }
    };

    // Run once more on a cleared output, after the timing: the reference writes the same items.
    bool EveryItemWritten(OrvanForEach& ours)
    {
        Arrays& d = Data();
        std::fill(d.out.begin(), d.out.end(), 0.0f);
        ours.Run();
        return std::all_of(d.out.begin(), d.out.end(), [](float v) { return v == 4.0f; });
    }
}

static void BM_Pair_OneJobVsTbbHandOff(benchmark::State& state)
{
    uint32_t flags = uint32_t(state.range(0));
    static TbbHandOff tbbHandOff;
    benchpair::RunPair(state, 100, [flags] { OrvanOneJob(flags); }, [] { tbbHandOff.RunOne(); }, benchpair::Timing::Wall);
}
BENCHMARK(BM_Pair_OneJobVsTbbHandOff)->Arg(0)->Arg(kJobScheduleReleaseAtOnce)->ArgName("releaseAtOnce")->UseRealTime();

static void BM_Pair_OneJobVsTbbInline(benchmark::State& state)
{
    uint32_t flags = uint32_t(state.range(0));
    tbb::task_group group;
    benchpair::RunPair(state, 100, [flags] { OrvanOneJob(flags); }, [&group] {
        group.run([] { benchmark::ClobberMemory(); });
        group.wait();
    }, benchpair::Timing::Wall);
}
BENCHMARK(BM_Pair_OneJobVsTbbInline)->Arg(0)->ArgName("releaseAtOnce")->UseRealTime();

// One job against a plain std::thread pool's submitted closure and its latch.
static void BM_Pair_OneJobVsStdPool(benchmark::State& state)
{
    Pool();
    benchpair::RunPair(state, 100, [] { OrvanOneJob(0); }, [] { StdPoolOneJob(); }, benchpair::Timing::Wall);
}
BENCHMARK(BM_Pair_OneJobVsStdPool)->UseRealTime();

static void BM_Pair_ForEach1MVsTbbParallelFor(benchmark::State& state)
{
    Arrays& d = Data();
    float* out = d.out.data();
    const float* in = d.in.data();
    OrvanForEach ours(uint32_t(state.range(0)));
    benchpair::RunPair(
        state, 1, [&] { ours.Run(); },
        [&] {
            tbb::parallel_for(tbb::blocked_range<uint32_t>(0, kItems), [=](const tbb::blocked_range<uint32_t>& r) {
                Trivial(out, in, r.begin(), r.end());
            });
            benchmark::ClobberMemory();
        },
        benchpair::Timing::Wall);
    if (!EveryItemWritten(ours))
        state.SkipWithError("the for-each did not write every item");
}
BENCHMARK(BM_Pair_ForEach1MVsTbbParallelFor)->Arg(0)->Arg(16)->Arg(256)->ArgName("jobs")->UseRealTime();

// The engine's split against the plain pool's chunks.
static void BM_Pair_ForEach1MVsStdPool(benchmark::State& state)
{
    Pool();
    OrvanForEach ours(0);
    benchpair::RunPair(state, 1, [&] { ours.Run(); }, [] { StdPoolForEach1M(); }, benchpair::Timing::Wall);
    if (!EveryItemWritten(ours))
        state.SkipWithError("the for-each did not write every item");
}
BENCHMARK(BM_Pair_ForEach1MVsStdPool)->UseRealTime();

// What the workers gain over the same loop on the calling thread alone (below 1: faster).
static void BM_Pair_ForEach1MVsSerialLoop(benchmark::State& state)
{
    Arrays& d = Data();
    OrvanForEach ours(0);
    benchpair::RunPair(
        state, 1, [&] { ours.Run(); },
        [&d] {
            Trivial(d.out.data(), d.in.data(), 0, kItems);
            benchmark::ClobberMemory();
        },
        benchpair::Timing::Wall);
    if (!EveryItemWritten(ours))
        state.SkipWithError("the for-each did not write every item");
}
BENCHMARK(BM_Pair_ForEach1MVsSerialLoop)->UseRealTime();

int main(int argc, char** argv)
{
    SetMainThread();
    CreateJobSystem();
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    DestroyJobSystem();
    return 0;
}
