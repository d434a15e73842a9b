// bench-deps: OrvanTerrain
// A terrain's per-camera patch choice and submission on a 1025 x 1025 height map for
// 100 camera poses (the quadtree walk from the root by distance and stored error, the
// neighbour-level pass, then one pooled patch renderer per rendered patch handed over),
// against a naive loop that measures every finest patch's distance and picks its level
// from it, in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "bench/BenchPair.h"
#include "bench/BenchSmoke.h"

namespace
{
TerrainData* MakeBenchTerrain(int levels)
{
    TerrainData* data = CreateObjectFromCode<TerrainData>(kMemTerrain);
    data->GetHeightmap().SetResolution(levels, Vector3f(1, 80, 1));
    const int side = 16 * (1 << levels) + 1;
    std::vector<int16_t> raw(static_cast<size_t>(side) * static_cast<size_t>(side));
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
            raw[static_cast<size_t>(x * side + y)] =
                static_cast<int16_t>(16000 + 9000 * std::sin(0.013 * x) * std::cos(0.021 * y) + 3000 * std::sin(0.11 * (x + y)));
    data->GetHeightmap().SetRawHeights(raw.data(), raw.size());
    return data;
}

void BM_TerrainPatchChoice(benchmark::State& state)
{
    const int levels = benchsmoke::SmokeOr(6, 2);
    TerrainData* data = MakeBenchTerrain(levels);
    TerrainRenderer renderer(data, Vector3f(0, 0, 0));
    const Heightmap& map = data->GetHeightmap();
    const float size = map.WorldSize().x;
    std::vector<Vector3f> poses;
    for (int i = 0; i < 100; ++i)
        poses.push_back(Vector3f(size * (0.05f + 0.9f * static_cast<float>(i % 10) / 9.0f), 30.0f + static_cast<float>(i % 7) * 20.0f,
                                 size * (0.05f + 0.9f * static_cast<float>(i / 10) / 9.0f)));
    const int finest = 1 << levels;
    std::vector<int> naiveLevels(static_cast<size_t>(finest * finest));
    // The naive side's level rule: the same error budget, judged patch by patch at the finest level.
    const float errorFactor = 640.0f / (2.0f * 5.0f * std::tan(30.0f / 180.0f * 3.14159265f));
    long rendered = 0, naiveSum = 0;
    const std::vector<Material*> splats(1, nullptr);   // one first-pass material: each patch submitted once
    benchpair::RunPair(
        state, 100,
        [&, i = 0]() mutable {
            const Vector3f& p = poses[static_cast<size_t>(i++ % 100)];
            renderer.CullForCamera(p, 0.3f, 60.0f, 640.0f, 0, 5.0f, 1000.0f);
            renderer.EnforceNeighborLevels();
            renderer.Render(nullptr, 0, true, 0, nullptr, splats, nullptr);
            rendered += static_cast<long>(GetGlobalIntermediateRenderers().Size());
            GetGlobalIntermediateRenderers().Clear(0);
            benchmark::DoNotOptimize(rendered);
        },
        [&, i = 0]() mutable {
            const Vector3f& p = poses[static_cast<size_t>(i++ % 100)];
            for (int z = 0; z < finest; ++z)
                for (int x = 0; x < finest; ++x)
                {
                    const AABB box = map.PatchBounds(x, z, 0);
                    const float d = std::sqrt(CalculateSqrDistance(p, box));
                    int level = 0;
                    while (level < levels && d > errorFactor * map.PatchError(x >> (level + 1), z >> (level + 1), level + 1))
                        ++level;
                    naiveLevels[static_cast<size_t>(z * finest + x)] = level;
                    naiveSum += level;
                }
            benchmark::DoNotOptimize(naiveLevels.data());
            benchmark::DoNotOptimize(naiveSum);
        });
    state.counters["patches_per_pose"] = static_cast<double>(rendered) / static_cast<double>(state.iterations() * 100);
    DestroyObject(data);
}
BENCHMARK(BM_TerrainPatchChoice)->MinTime(0.2);
} // namespace

int main(int argc, char** argv)
{
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    ExecuteStaticInitializers();
    AddTerrainModuleClasses();
    InitializeLoadingModuleClasses();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
