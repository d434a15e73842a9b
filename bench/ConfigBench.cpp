// bench-deps: OrvanGame
// The game's configuration readers against plain baselines on the same bytes, in
// the same run: the sample GameConfig (252 balance members, the area layouts)
// read into its record against a DOM parse of the text by the document library;
// a 5,000-line text table parsed into its grid against a plain split of the same
// bytes on tabs and line ends.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <malloc.h>

#include <rapidjson/document.h>

#include "Game/Config/GameConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/Generic/JsonHelper.h"
#include "bench/BenchPair.h"

namespace
{
std::string SampleConfigText()
{
    std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources/Config/GameConfig9.json", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Kind-table-like rows: a name, a category, texts, sprite names and numbers.
std::string TableText(int lines)
{
    std::string t;
    for (int i = 0; i < lines; ++i)
        t += "Kind" + std::to_string(i) + "\tCurrency\tName " + std::to_string(i) + "\tA line of description\\nwith a break\ticon" +
             std::to_string(i) + "\t\t\t" + std::to_string(i % 7) + ".5\t" + std::to_string(i * 3) + "\ttrue\n";
    return t;
}

void BM_GameConfigReadAgainstRapidJsonDomParse(benchmark::State& state)
{
    const std::string text = SampleConfigText();
    if (text.empty())
        state.SkipWithError("no sample configuration");
    auto ours = [&]
    {
        benchmark::DoNotOptimize(Game::JsonHelper::Deserialize<Game::GameConfig>(text, true));
    };
    {
        const std::string text = SampleConfigText();
        auto reference = [&]
        {
            rapidjson::Document doc;
            doc.Parse(text.c_str(), text.size());
            benchmark::DoNotOptimize(doc.HasParseError());
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
}

void BM_TextTableParseAgainstPlainSplit(benchmark::State& state)
{
    const std::string text = TableText(5000);
    auto ours = [&]
    {
        benchmark::DoNotOptimize(Game::TextTable::FromText(text, "Bench/Table"));
    };
    {
        // The baseline: every cell a string of its own, lines a vector of them.
        const std::string text = TableText(5000);
        auto reference = [&]
        {
            std::vector<std::vector<std::string>> rows;
            std::string_view rest(text);
            while (!rest.empty())
            {
                const size_t end = rest.find('\n');
                std::string_view line = rest.substr(0, end);
                rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
                std::vector<std::string>& cells = rows.emplace_back();
                size_t at = 0;
                while (true)
                {
                    const size_t tab = line.find('\t', at);
                    cells.emplace_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
                    if (tab == std::string_view::npos)
                        break;
                    at = tab + 1;
                }
            }
            benchmark::DoNotOptimize(rows);
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
}
BENCHMARK(BM_GameConfigReadAgainstRapidJsonDomParse);
BENCHMARK(BM_TextTableParseAgainstPlainSplit);
} // namespace

int main(int argc, char** argv)
{
    // Freed memory stays with the process, so the order of the cases does not matter.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
