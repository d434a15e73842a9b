// bench-deps: OrvanLoading
// The unloading of unused assets over 100,000 loaded assets of which a tenth
// are unreferenced: the main thread's collection (find, map, mark, delete) with
// the destructors on the "BatchDeleteObjects" thread, against a bare pass over
// the object table that reads every object's header word, in the same run.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdlib>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Resources/UnloadUnusedAssets.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Loading/TextAsset.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "bench/BenchPair.h"

namespace
{
constexpr int kAssets = 100000;
constexpr int kUnused = kAssets / 10;

struct World
{
    PlayerSettings* settings = nullptr;
    World()
    {
        InitializeLoadingModuleClasses();
        CreatePersistentManager();
        CreateBatchDeleteThread();
        // The referenced assets hang off a global manager, so marking walks them.
        settings = CreateObjectFromCode<PlayerSettings>();
        SetManager(kPlayerSettings, settings);
        for (int i = 0; i < kAssets - kUnused; ++i)
            settings->preloadedAssets.push_back(PPtr<Object>(CreateObjectFromCode<TextAsset>()));
    }
};

World& GetWorld()
{
    static World w;
    return w;
}

void MakeUnused()
{
    for (int i = 0; i < kUnused; ++i)
        CreateObjectFromCode<TextAsset>();
}

void BM_UnloadUnusedAssetsAgainstAPassOverTheObjectTable(benchmark::State& state)
{
    GetWorld();
    // The engine prints its phase times on every collection; keep them off the report.
    if (!std::getenv("ORVAN_BENCH_PHASES"))
        SetConsoleCallback([](int, const char*, va_list) { return true; });
    auto ours = [&](benchpair::Stopwatch& watch)
    {
        MakeUnused();
        watch.Start();
        const UnloadUnusedAssetsResult r = GarbageCollectSharedAssets();
        benchmark::DoNotOptimize(r.removed);
        watch.Stop();
        WaitForBatchDeletes();
    };
    {
        // The reference walks the same table (the engine side's unused objects are gone by then).
        auto reference = [&](benchpair::Stopwatch& watch)
        {
            watch.Start();
            dynamic_array<Object*> all(kMemTempAlloc);
            FindLoadedObjectsOfClass(ClassID(Object), all);
            uint32_t sum = 0;
            for (Object* o : all)
                sum += o->GetHeaderWord();
            benchmark::DoNotOptimize(sum);
            watch.Stop();
        };
        benchpair::RunTimedPair(state, 1, ours, reference);
    }
    SetConsoleCallback(nullptr);
    state.counters["objects"] = kAssets;
    if (state.counters.count("orvan_ns"))
        state.counters["ns_per_object"] = state.counters["orvan_ns"] / double(kAssets);
}
BENCHMARK(BM_UnloadUnusedAssetsAgainstAPassOverTheObjectTable)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    Thread::SetCurrentThreadAsMainThread();
    ExecuteStaticInitializers();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
