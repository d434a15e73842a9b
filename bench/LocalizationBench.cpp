// bench-deps: OrvanGame
// 10,000 display-text lookups with a three-value context through LocalizedText,
// against an unordered_map find plus three std::string replacements of the same
// template, in the same run, over the same 1,000 keys.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <malloc.h>

#include "bench/BenchPair.h"

#include "Game/Utilities/Localization/LocalizedText.h"

namespace
{
// Fills a LocalizedText table and a plain map with the same keys and templates, then times how
// each side turns a key into finished text. The table goes into LocalizedText's static state
// before the timed part and is replaced by a default-constructed one afterwards, so set-up, timing
// and reset must keep that order. A hand-written main stands in for the library's macro because
// the allocator has to be configured before the benchmarks run.
constexpr int kLookups = 10000;
constexpr int kKeys = 1000;

std::string KeyOf(int i) { return "Bench.Text" + std::to_string(i); }
// With the values set below, the replacing side turns template 7 into "Floor 3 of 12: Ada found 7
// coins".
std::string TemplateOf(int i) { return "Floor $floor$ of $total$: $name$ found " + std::to_string(i) + " coins"; }

// Every occurrence of the placeholder replaced, as a plain implementation would.
void ReplaceAllIn(std::string& text, const std::string& placeholder, const std::string& value)
{
    // The search resumes after the inserted value, so a value that contains its own placeholder is
    // not expanded again without end. The placeholder must not be empty, since find would then
    // match at each position and the loop would not finish.
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

void BM_Pair_LocalizedTextVsMapFindAndReplace(benchmark::State& state)
{
    auto table = std::make_shared<Game::LocalizedTextTable::Texts>();
    std::unordered_map<std::string, std::string> texts;
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i)
    {
        keys.push_back(KeyOf(i));
        table->Add(keys.back(), TemplateOf(i));
        texts.emplace(keys.back(), TemplateOf(i));
    }
    Game::LocalizedText::SetTable(Game::LocalizedTextTable(table, false));
    const Game::TextContext context = Game::TextContext().Set("floor", 3).Set("total", 12).Set("name", "Ada");
    // The numbers are already text here, so the replacing loop spends no time on formatting them.
    const std::string floor = "3", total = "12", name = "Ada";
    const std::string pFloor = "$floor$", pTotal = "$total$", pName = "$name$";
    size_t bytes = 0;
    benchpair::RunPair(
        state, 1,
        [&] {
            for (int i = 0; i < kLookups; ++i)
            {
                std::string text = Game::LocalizedText::Get(keys[size_t(i % kKeys)], context);
                bytes += text.size();
                benchmark::DoNotOptimize(text);
            }
        },
        [&] {
            for (int i = 0; i < kLookups; ++i)
            {
                const auto found = texts.find(keys[size_t(i % kKeys)]);
                // A copy is needed because ReplaceAllIn edits in place and the stored template
                // must survive for the next of its ten lookups per round.
                std::string text = found != texts.end() ? found->second : keys[size_t(i % kKeys)];
                ReplaceAllIn(text, pFloor, floor);
                ReplaceAllIn(text, pTotal, total);
                ReplaceAllIn(text, pName, name);
                bytes += text.size();
                benchmark::DoNotOptimize(text);
            }
        });
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * kLookups);
    Game::LocalizedText::SetTable(Game::LocalizedTextTable());
}
BENCHMARK(BM_Pair_LocalizedTextVsMapFindAndReplace)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // Both sides make short texts per lookup: keep the heap from trimming between them.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
