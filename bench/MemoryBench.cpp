// bench-deps: OrvanCore
// Temporary allocation against the C library heap, in the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "bench/BenchPair.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"

namespace
{
    // Keeps a pointer from being optimised away, read-only. DoNotOptimize on a non-const
    // lvalue is an in-out asm operand with two alternatives ("+m,r"); when gcc 12 picks
    // the memory one the input is a separate copy, so the asm seems to overwrite the
    // variable unread: the store before it is dropped and the free gets stack garbage.
    template <class T>
    inline void Keep(const T& value)
    {
        benchmark::DoNotOptimize(value);
    }

    // Set once a batch leaves temporary blocks live; main then fails.
    bool g_BatchLeftBlocks = false;

    // An allocation and its free on the stack allocator itself, without the label routing.
    void BM_Pair_StackAllocatorVsMalloc(benchmark::State& state)
    {
        static StackAllocator stack(1024 * 1024, kMemTempOverflow, "BENCH_STACK");
        size_t size = (size_t)state.range(0);
        benchpair::RunPair(
            state, 10000,
            [size] {
                void* p = stack.Allocate(size, 16);
                Keep(p);
                stack.Deallocate(p);
            },
            [size] {
                void* p = std::malloc(size);
                Keep(p);
                std::free(p);
            });
    }

    // Job temporary memory on one thread.
    void BM_Pair_TempJobAllocVsMalloc(benchmark::State& state)
    {
        size_t size = (size_t)state.range(0);
        benchpair::RunPair(
            state, 10000,
            [size] {
                void* p = AllocateMemory(size, 16, kMemTempJobAlloc, 0, "", __LINE__);
                Keep(p);
                FreeMemory(p, kMemTempJobAlloc);
            },
            [size] {
                void* p = std::malloc(size);
                Keep(p);
                std::free(p);
            });
    }

    // --- pairs: each against glibc in the same benchmark, ratio as a counter ---

    void BM_Pair_TempAllocVsMalloc(benchmark::State& state)
    {
        size_t size = (size_t)state.range(0);
        benchpair::RunPair(
            state, 10000,
            [size] {
                void* p = AllocateMemory(size, 16, kMemTempAlloc, 0, "", __LINE__);
                Keep(p);
                FreeMemory(p, kMemTempAlloc);
            },
            [size] {
                void* p = std::malloc(size);
                Keep(p);
                std::free(p);
            });
    }

    void BM_Pair_TempAllocNested32VsMalloc(benchmark::State& state)
    {
        size_t size = (size_t)state.range(0);
        void* blocks[32];
        benchpair::RunPair(
            state, 1000,
            [&] {
                for (int i = 0; i < 32; ++i)
                {
                    blocks[i] = AllocateMemory(size, 16, kMemTempAlloc, 0, "", __LINE__);
                    Keep(blocks[i]);
                }
                for (int i = 31; i >= 0; --i)
                    FreeMemory(blocks[i], kMemTempAlloc);
            },
            [&] {
                for (int i = 0; i < 32; ++i)
                {
                    blocks[i] = std::malloc(size);
                    Keep(blocks[i]);
                }
                for (int i = 31; i >= 0; --i)
                    std::free(blocks[i]);
            });
        if (t_TempStack && tempstack::CountOf(t_TempStack) != 0)
        {
            g_BatchLeftBlocks = true;
            state.SkipWithError("temporary blocks left live: a free did not get the pointer allocated");
        }
    }

    void BM_Pair_NewDeleteVsMalloc(benchmark::State& state)
    {
        size_t size = (size_t)state.range(0);
        benchpair::RunPair(
            state, 10000,
            [size] {
                void* p = ::operator new(size);
                Keep(p);
                ::operator delete(p);
            },
            [size] {
                void* p = std::malloc(size);
                Keep(p);
                std::free(p);
            });
    }

    // N threads started once; each round every thread runs the same body
    // `calls` times between two barriers. A round answers the CPU time its
    // threads spent in the body, summed: on a shared machine a thread that is
    // preempted mid-round would otherwise count the other programs' time.
    class ThreadGang
    {
    public:
        explicit ThreadGang(int n) : m_Start(n + 1), m_End(n + 1), m_Cpu(size_t(n), 0.0)
        {
            for (int i = 0; i < n; ++i)
                m_Threads.emplace_back([this, i] { Loop(i); });
        }
        ~ThreadGang()
        {
            m_Quit = true;
            m_Start.arrive_and_wait();
            for (std::thread& t : m_Threads)
                t.join();
        }
        double RunRound(const std::function<void()>& body, int64_t calls)
        {
            m_Body = &body;
            m_Calls = calls;
            m_Start.arrive_and_wait();
            m_End.arrive_and_wait();
            double sum = 0.0;
            for (double c : m_Cpu)
                sum += c;
            return sum;
        }

    private:
        void Loop(int index)
        {
            for (;;)
            {
                m_Start.arrive_and_wait();
                if (m_Quit)
                    return;
                double t0 = benchpair::NowNs(benchpair::Timing::ThreadCpu);
                for (int64_t i = 0; i < m_Calls; ++i)
                    (*m_Body)();
                m_Cpu[size_t(index)] = benchpair::NowNs(benchpair::Timing::ThreadCpu) - t0;
                m_End.arrive_and_wait();
            }
        }
        std::barrier<> m_Start, m_End;
        std::vector<double> m_Cpu;
        std::vector<std::thread> m_Threads;
        const std::function<void()>* m_Body = nullptr;
        int64_t m_Calls = 0;
        std::atomic<bool> m_Quit{false};
    };

    // Job temporary memory on four threads at once against malloc on four threads.
    void BM_Pair_TempJobAlloc4ThreadsVsMalloc(benchmark::State& state)
    {
        size_t size = (size_t)state.range(0);
        constexpr int kThreads = 4;
        constexpr int64_t kCalls = 20000;
        ThreadGang gang(kThreads);
        std::function<void()> ours = [size] {
            void* p = AllocateMemory(size, 16, kMemTempJobAlloc, 0, "", __LINE__);
            Keep(p);
            FreeMemory(p, kMemTempJobAlloc);
        };
        std::function<void()> reference = [size] {
            void* p = std::malloc(size);
            Keep(p);
            std::free(p);
        };
        double oursNs = 0, referenceNs = 0;
        for (auto _ : state)
        {
            oursNs += gang.RunRound(ours, kCalls);
            referenceNs += gang.RunRound(reference, kCalls);
        }
        // CPU time per pair, over all four threads.
        benchpair::ReportPair(state, oursNs, referenceNs, int64_t(state.iterations()) * kCalls * kThreads);
    }
}

BENCHMARK(BM_Pair_TempAllocVsMalloc)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(BM_Pair_TempAllocNested32VsMalloc)->Arg(64)->Arg(1024);
BENCHMARK(BM_Pair_NewDeleteVsMalloc)->Arg(64);
BENCHMARK(BM_Pair_TempJobAlloc4ThreadsVsMalloc)->Arg(256)->UseRealTime();
BENCHMARK(BM_Pair_StackAllocatorVsMalloc)->Arg(256);
BENCHMARK(BM_Pair_TempJobAllocVsMalloc)->Arg(256);

int main(int argc, char** argv)
{
    // As engine start-up does for the main thread; benchmark threads get
    // their own temporary stack below.
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_BatchLeftBlocks ? 1 : 0;
}
