// bench-deps: OrvanLoading
// Loading a level of 10,000 game objects with transforms: synchronously through
// the scene manager (the loading thread performs, the main thread waits) and
// asynchronously through the frame step, against reading the same file's bytes
// into memory in the same run. The asynchronous run also reports the main
// thread's longest frame under the default 4 ms integration budget while the
// thread loads, and the frame that activates (awakes) the whole scene. The
// growth case activates 10,000 and 100,000 objects in one run: a linear
// activation grows about 10 times.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>
#include "bench/BenchSmoke.h"

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Loading/SceneManager/LoadSceneOperation.h"
#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "bench/BenchPair.h"

namespace
{
constexpr int kCount = 10000;

// A level file of count game objects, each with a transform.
void WriteLevel(const char* path, int count)
{
    SerializedFileBuilder b(path);
    for (int i = 0; i < count; ++i)
    {
        auto* go = static_cast<GameObject*>(b.Produce(ClassID(GameObject), 2 * i + 1));
        auto* t = static_cast<Transform*>(b.Produce(ClassID(Transform), 2 * i + 2));
        go->SetName(("Object" + std::to_string(i)).c_str());
        go->AppendComponentNoAwake(t);
    }
    if (!b.WriteToFile(path, true))
        std::abort();
    b.DestroyObjects();
    GetPersistentManager().ForgetFileInstanceIDs(path);
}

struct World
{
    std::string folder;
    World()
    {
        InitializeLoadingModuleClasses();
        CreatePersistentManager();
        char pattern[] = "/tmp/orvan-sceneload-XXXXXX";
        folder = mkdtemp(pattern);
        if (chdir(folder.c_str()) != 0)
            std::abort();
        WriteLevel("level0", kCount);
        WriteLevel("level1", benchsmoke::SmokeOr(10000, 1000));
        WriteLevel("level2", benchsmoke::SmokeOr(100000, 10000));
        GetRuntimeSceneManager().CreateAndActivateEmptyScene();
    }
};

World& GetWorld()
{
    static World w;
    return w;
}

// Each run starts from a fresh single load of the same file, so the previous
// copy is destroyed before the next is made (outside the timing).
void ClearScenes(const char* path = "level0")
{
    dynamic_array<Object*> all(kMemTempAlloc);
    FindLoadedObjectsOfClass(ClassID(GameObject), all);
    for (Object* o : all)
        DestroyObjectChecked(o);
    GetPersistentManager().UnloadStream(path, true);
}

// Loads a level through frames; the time of the frame that activates it.
double ActivationFrameMs(const char* path)
{
    LoadSceneOperation* op = GetRuntimeSceneManager().LoadSceneAsync("Assets/Scenes/Big.scene", path, "", 0, kLoadSceneAdditive, false, nullptr);
    double activation = 0.0;
    while (!op->IsDone())
    {
        const auto start = std::chrono::steady_clock::now();
        GetPreloadManager().IntegrateOnMainThread();
        if (op->IsDone())
            activation = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        else
            usleep(200);
    }
    op->Release();
    return activation;
}

void BM_LoadSceneSynchronouslyAgainstReadingItsBytes(benchmark::State& state)
{
    GetWorld();
    auto ours = [&](benchpair::Stopwatch& watch)
    {
        watch.Start();
        GetRuntimeSceneManager().LoadScene("Assets/Scenes/Big.scene", "level0", "", 0, kLoadSceneAdditive);
        watch.Stop();
        ClearScenes();
    };
    {
        std::vector<char> bytes;
        auto reference = [&](benchpair::Stopwatch& watch)
        {
            watch.Start();
            FILE* f = std::fopen("level0", "rb");
            std::fseek(f, 0, SEEK_END);
            bytes.resize(size_t(std::ftell(f)));
            std::fseek(f, 0, SEEK_SET);
            benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
            std::fclose(f);
            watch.Stop();
        };
        benchpair::RunTimedPair(state, 1, ours, reference, benchpair::Timing::Wall);
    }
    state.counters["objects"] = 2 * kCount;
}
BENCHMARK(BM_LoadSceneSynchronouslyAgainstReadingItsBytes)->Unit(benchmark::kMillisecond);

void BM_LoadSceneThroughFramesAgainstReadingItsBytes(benchmark::State& state)
{
    GetWorld();
    double longest = 0.0;    // frames while the thread loads
    double activation = 0.0; // the frame that activates the scene
    double frames = 0.0;
    auto ours = [&](benchpair::Stopwatch& watch)
    {
        watch.Start();
        LoadSceneOperation* op = GetRuntimeSceneManager().LoadSceneAsync("Assets/Scenes/Big.scene", "level0", "", 0, kLoadSceneAdditive, false, nullptr);
        while (!op->IsDone())
        {
            const auto start = std::chrono::steady_clock::now();
            GetPreloadManager().IntegrateOnMainThread();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (op->IsDone())
                activation = std::max(activation, ms);
            else
                longest = std::max(longest, ms);
            frames += 1.0;
        }
        op->Release();
        watch.Stop();
        ClearScenes();
    };
    {
        std::vector<char> bytes;
        auto reference = [&](benchpair::Stopwatch& watch)
        {
            watch.Start();
            FILE* f = std::fopen("level0", "rb");
            std::fseek(f, 0, SEEK_END);
            bytes.resize(size_t(std::ftell(f)));
            std::fseek(f, 0, SEEK_SET);
            benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
            std::fclose(f);
            watch.Stop();
        };
        benchpair::RunTimedPair(state, 1, ours, reference, benchpair::Timing::Wall);
    }
    state.counters["longest_loading_frame_ms"] = longest;
    state.counters["activation_frame_ms"] = activation;
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadSceneThroughFramesAgainstReadingItsBytes)->Unit(benchmark::kMillisecond);

// The activation frame of ten times the objects against ten times the small one's.
void Pair_ActivationOfTenTimesTheObjects(benchmark::State& state)
{
    GetWorld();
    double small = 0.0, large = 0.0;
    for (auto _ : state)
    {
        small += ActivationFrameMs("level1");
        state.PauseTiming();
        ClearScenes("level1");
        state.ResumeTiming();
        large += ActivationFrameMs("level2");
        state.PauseTiming();
        ClearScenes("level2");
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["orvan_ns"] = 1e6 * large / n;
    state.counters["ref_ns"] = 1e7 * small / n;
    state.counters["ratio"] = small > 0.0 ? large / (10.0 * small) : 0.0;
    state.counters["growth"] = small > 0.0 ? large / small : 0.0;
}
BENCHMARK(Pair_ActivationOfTenTimesTheObjects)->Unit(benchmark::kMillisecond)->Iterations(3);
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
