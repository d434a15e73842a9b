// bench-deps: OrvanCore
// Temporary allocation against the C library heap, in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <thread>
#include <vector>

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

    // One alloc/free pair through the labelled entry points (label TempAlloc).
    void BM_TempAllocPair(benchmark::State& state)
    {
        size_t size = (size_t)state.range(0);
        for (auto _ : state)
        {
            void* p = AllocateMemory(size, 16, kMemTempAlloc, 0, "", __LINE__);
            Keep(p);
            FreeMemory(p, kMemTempAlloc);
        }
    }

    // The same pair on the stack allocator itself, without the label routing.
    void BM_StackAllocatorPair(benchmark::State& state)
    {
        static StackAllocator stack(1024 * 1024, kMemTempOverflow, "BENCH_STACK");
        size_t size = (size_t)state.range(0);
        for (auto _ : state)
        {
            void* p = stack.Allocate(size, 16);
            Keep(p);
            stack.Deallocate(p);
        }
    }

    void BM_MallocFreePair(benchmark::State& state)
    {
        size_t size = (size_t)state.range(0);
        for (auto _ : state)
        {
            void* p = std::malloc(size);
            Keep(p);
            std::free(p);
        }
    }

    // A frame's worth of nested temporaries: 32 blocks, freed newest first.
    template <bool Temp>
    void NestedBatch(benchmark::State& state)
    {
        size_t size = (size_t)state.range(0);
        void* blocks[32];
        for (auto _ : state)
        {
            for (int i = 0; i < 32; ++i)
            {
                blocks[i] = Temp ? AllocateMemory(size, 16, kMemTempAlloc, 0, "", __LINE__) : std::malloc(size);
                Keep(blocks[i]);
            }
            for (int i = 31; i >= 0; --i)
            {
                if (Temp)
                    FreeMemory(blocks[i], kMemTempAlloc);
                else
                    std::free(blocks[i]);
            }
        }
        state.SetItemsProcessed(state.iterations() * 32);
        if (Temp && t_TempStack && tempstack::CountOf(t_TempStack) != 0)
        {
            g_BatchLeftBlocks = true;
            state.SkipWithError("temporary blocks left live: a free did not get the pointer allocated");
        }
    }
    void BM_TempAllocNested32(benchmark::State& state) { NestedBatch<true>(state); }
    void BM_MallocNested32(benchmark::State& state) { NestedBatch<false>(state); }

    // Job temporary memory: blocks allocated on one thread set, freed by others.
    void BM_TempJobAllocPair(benchmark::State& state)
    {
        size_t size = (size_t)state.range(0);
        for (auto _ : state)
        {
            void* p = AllocateMemory(size, 16, kMemTempJobAlloc, 0, "", __LINE__);
            Keep(p);
            FreeMemory(p, kMemTempJobAlloc);
        }
    }

    void BM_NewDeletePair(benchmark::State& state)
    {
        size_t size = (size_t)state.range(0);
        for (auto _ : state)
        {
            void* p = ::operator new(size);
            Keep(p);
            ::operator delete(p);
        }
    }
}

BENCHMARK(BM_TempAllocPair)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(BM_StackAllocatorPair)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(BM_MallocFreePair)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(BM_TempAllocNested32)->Arg(64)->Arg(1024);
BENCHMARK(BM_MallocNested32)->Arg(64)->Arg(1024);
BENCHMARK(BM_TempJobAllocPair)->Arg(256)->Threads(1)->Threads(4);
BENCHMARK(BM_MallocFreePair)->Arg(256)->Threads(4);
BENCHMARK(BM_NewDeletePair)->Arg(64);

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
