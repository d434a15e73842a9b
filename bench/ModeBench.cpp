// bench-deps: OrvanGame
// The survival mode's stage table built from 2,000 rows (ten chapters of ten
// sections of twenty entries) against a plain tab split of the same bytes
// grouped into a std::map by chapter and section, in one run.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Game/Gameplay/Mode/ModeStageTable.h"
#include "bench/BenchPair.h"

namespace
{
std::string StageText(int rows)
{
    std::string t = "# chapter\tsection\tmin\tmax\tkinds\tbosses\textras\tfactor\tunused\tgoal1\tgoal2\tgoal3\treward\tpreset\n";
    for (int i = 0; i < rows; ++i)
    {
        const int section = i / 20;
        t += std::to_string(section / 10) + "\t" + std::to_string(section % 10) + "\t" + std::to_string(2 + i % 3) + "\t" + std::to_string(4 + i % 5) +
             "\tBeast;Undead\t" + (i % 20 == 19 ? "golem_boss;dragon" : "") + "\t\t" + (i % 4 == 0 ? "0.5" : "") +
             "\t0\tEmber\tGale\tBow\tsurvival_reward\tcrypt\n";
    }
    return t;
}

using Grouped = std::map<std::pair<int, int>, std::vector<std::vector<std::string>>>;

// The reference: lines split at tabs, each row's cells kept as strings under its
// chapter and section; comment lines skipped.
Grouped PlainGroup(std::string_view rest)
{
    Grouped grouped;
    while (!rest.empty())
    {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cells;
        size_t at = 0;
        while (true)
        {
            const size_t tab = line.find('\t', at);
            cells.emplace_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
            if (tab == std::string_view::npos)
                break;
            at = tab + 1;
        }
        const std::pair key(std::stoi(cells[0]), std::stoi(cells[1]));
        grouped[key].push_back(std::move(cells));
    }
    return grouped;
}

void StageTableFromTwoThousandRows(benchmark::State& state)
{
    const std::string text = StageText(2000);
    benchpair::RunPair(
        state, 4, [&] { benchmark::DoNotOptimize(Game::ModeStageTable::FromText(text, "Bench/ModeStages")); },
        [&] { benchmark::DoNotOptimize(PlainGroup(text)); });
    state.SetBytesProcessed(int64_t(state.iterations()) * 8 * int64_t(text.size()));
}
BENCHMARK(StageTableFromTwoThousandRows)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
