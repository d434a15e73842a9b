// bench-deps: OrvanGI
// The GI manager's keyed-set diff of 10,000 keys (1 % different) against
// std::set_difference both ways over the same keys in sorted vectors.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

#include "Runtime/GI/GIKeyedSet.h"
#include "bench/BenchPair.h"

namespace
{
// Two 10,000-key sets that differ in a few keys are diffed in both directions, once by GIDiff over
// GIHashSet records and once by a pair of std::set_difference calls over plain sorted vectors.
// TheKeys builds the input once, the benchmark copies it into the two hash sets before timing, and
// RunPair then runs both sides. Each side reports the number of changes it found as a counter, so
// the two results can be compared.
constexpr size_t kKeys = 10000;

struct Keys
{
    std::vector<GIKey> current, wanted;
    Keys()
    {
        // The fixed seed gives the same keys on each run.
        std::mt19937_64 random(63);
        for (size_t i = 0; i < kKeys; ++i)
            current.emplace_back(random(), random());
        // Overwriting 50 of the 10,000 copies makes 50 removals and 50 additions, 100 changes in
        // all. This must come before the sorts, because std::set_difference needs both ranges in
        // order.
        wanted = current;
        // 1 %: fifty keys leave, fifty new ones come.
        for (size_t i = 0; i < kKeys / 200; ++i)
            wanted[i * 200] = GIKey(random(), random());
        std::sort(current.begin(), current.end());
        std::sort(wanted.begin(), wanted.end());
    }
};
const Keys& TheKeys()
{
    static const Keys k;
    return k;
}

void BM_GIKeyedSetDiffAgainstStdSetDifference(benchmark::State& state)
{
    const Keys& k = TheKeys();
    GIHashSet current, wanted;
    for (const GIKey& key : k.current)
        current.Append(GIHashRecord{key});
    for (const GIKey& key : k.wanted)
        wanted.Append(GIHashRecord{key});
    // Sorted, with their content keys, as the manager's sets are between edits.
    current.ContentKey();
    wanted.ContentKey();
    std::vector<GIHashRecord> added, removed;
    // Reserved for the full key count, and clear() keeps the capacity, so the timed calls need not
    // grow the vectors.
    added.reserve(kKeys);
    removed.reserve(kKeys);
    auto ours = [&]
    {
        added.clear();
        removed.clear();
        benchmark::DoNotOptimize(GIDiff(current, wanted, added, removed));
    };
    {
        // These shadow the outer vectors on purpose of scope: ref_changes counts the reference's
        // results, while changes, set after this block, counts those of GIDiff.
        std::vector<GIKey> added, removed;
        added.reserve(kKeys);
        removed.reserve(kKeys);
        auto reference = [&]
        {
            added.clear();
            removed.clear();
            std::set_difference(k.wanted.begin(), k.wanted.end(), k.current.begin(), k.current.end(), std::back_inserter(added));
            std::set_difference(k.current.begin(), k.current.end(), k.wanted.begin(), k.wanted.end(), std::back_inserter(removed));
            benchmark::DoNotOptimize(added.data());
            benchmark::DoNotOptimize(removed.data());
        };
        benchpair::RunPair(state, 1, ours, reference);
        state.counters["ref_changes"] = double(added.size() + removed.size());
    }
    state.counters["changes"] = double(added.size() + removed.size());
}
BENCHMARK(BM_GIKeyedSetDiffAgainstStdSetDifference);
} // namespace

BENCHMARK_MAIN();
