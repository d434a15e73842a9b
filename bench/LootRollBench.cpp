// bench-deps: OrvanGame OrvanScriptingBindings
// 100,000 loot rolls through a floor's drop table of twelve entries (one with a
// sub-table), each roll as the floor population makes it: the configured
// weights kept, a pick from [1, sum] through the game's random source (the
// engine generator behind its internal call), the weights put back. Against, in
// the same run, std::discrete_distribution over the same weights with mt19937.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchPair.h"

#include "Game/Base/GameRandom.h"
#include "Game/Gameplay/Operations/DropTableRoll.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"

namespace
{
constexpr int kRolls = 100000;
const std::vector<int32_t> kWeights{40, 25, 10, 8, 6, 4, 3, 2, 1, 1, 0, 5};

Game::TableRef FloorTable()
{
    auto table = std::make_shared<Game::WeightedTable>();
    for (size_t i = 0; i < kWeights.size(); ++i)
    {
        Game::WeightedTable::Entry e;
        e.Name = "entry" + std::to_string(i);
        e.Weight = kWeights[i];
        table->Entries.push_back(std::move(e));
    }
    auto inner = std::make_shared<Game::WeightedTable>();
    inner->Entries.resize(3);
    for (int i = 0; i < 3; ++i)
    {
        inner->Entries[i].Name = "inner" + std::to_string(i);
        inner->Entries[i].Weight = i + 1;
    }
    table->Entries.back().Table = inner;
    return table;
}

void BM_Pair_LootRollsVsDiscreteDistribution(benchmark::State& s)
{
    RegisterRandomBindings();
    Game::GameRandom::Seed(7);
    Game::TableRef table = FloorTable();
    std::mt19937 mt(7);
    std::discrete_distribution<int> pick(kWeights.begin(), kWeights.end());
    std::discrete_distribution<int> inner({1, 2, 3});
    benchpair::RunPair(
        s, 1,
        [&] {
            size_t picked = 0;
            for (int i = 0; i < kRolls; ++i)
            {
                Game::ScopedTableWeights configured(table);
                picked += Game::DropTableRoll::Pick(*table)->Name.size();
            }
            benchmark::DoNotOptimize(picked);
        },
        [&] {
            size_t picked = 0;
            for (int i = 0; i < kRolls; ++i)
            {
                int p = pick(mt);
                if (p == static_cast<int>(kWeights.size()) - 1)
                    p = 100 + inner(mt);
                picked += static_cast<size_t>(p);
            }
            benchmark::DoNotOptimize(picked);
        });
    s.SetItemsProcessed(s.iterations() * kRolls);
}
} // namespace

BENCHMARK(BM_Pair_LootRollsVsDiscreteDistribution)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
