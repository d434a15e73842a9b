// The benchmark entries' own check (see bench/CMakeLists.txt): one case that passes and one that
// reports an error, as a benchmark's failed check or missing device does. Exits 0 either way.
#include <benchmark/benchmark.h>

namespace
{
void BM_CheckPasses(benchmark::State& state)
{
    int sum = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sum += 1);
}
BENCHMARK(BM_CheckPasses)->Iterations(10);

void BM_CheckReportsAnError(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.SkipWithError("a check of this case failed");
        break;
    }
}
BENCHMARK(BM_CheckReportsAnError)->Iterations(10);
} // namespace

BENCHMARK_MAIN();
