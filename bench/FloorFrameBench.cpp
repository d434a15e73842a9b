// A frame of the first floor in the real player, on one core, against the budget
// of a 60 Hz frame (16.7 ms). The player runs headless on the sample bundle with
// its process pinned to one CPU (llvmpipe drawing on the main thread): it enters
// floor 1, puts it in its fight and the console spawns enemies beside the floor's
// own group and the hero, about 40 characters, which then fight (the console's
// "fight" word logs its hits and kills). Two runs that
// differ only in their frame count give the CPU time (user and system, every
// thread) of the frames between them: the start-up, the entry and the spawns
// cost both runs alike and drop out.
//   FloorFrameBench [--benchmark_repetitions=N]
// The player and the data builder are looked up beside this program.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "PlayerRunHarness.h"

namespace
{
constexpr double kBudgetMs = 1000.0 / 60.0;
// The floor is in play about 40 frames after the console starts; the enemies come 5 frames after
// its fight does and reach the hero some 300 frames later; the hero falls after 1,100 to 1,800.
const int kShortFrames = playerrun::Frames(400, 150);
const int kLongFrames = playerrun::Frames(1000, 170);
const std::vector<std::string> kConsole = {"enter 1", "later 80 phase Fight", "later 85 spawn rat 18", "later 86 spawn skeleton 18", "later 87 fight"};

using playerrun::CountLines;
using playerrun::NumberAfter;
using playerrun::Run;

void BM_FirstFloorFrameOnOneCoreAgainstA60HzBudget(benchmark::State& state)
{
    static playerrun::SampleBundlePlayer floor("/tmp/orvan-floorframe-XXXXXX");
    if (!floor.error.empty())
    {
        state.SkipWithError(floor.error.c_str());
        return;
    }
    double ms = 0;
    int characters = 0, round = 0, killsBefore = 0, killsAfter = 0, hits = 0;
    for (auto _ : state)
    {
        const Run shortRun = floor.Play(kConsole, "home", kShortFrames, round);
        const Run longRun = floor.Play(kConsole, "home", kLongFrames, round);
        ++round;
        if (!shortRun.ok || !longRun.ok || shortRun.frames <= 0 || longRun.frames <= shortRun.frames)
        {
            state.SkipWithError(("a player run failed:\n" + (shortRun.ok ? longRun.out : shortRun.out)).c_str());
            return;
        }
        // Both runs must have had the whole fight on the floor before the shorter one ended, and
        // the fight must still go on when the longer one ends.
        if (CountLines(longRun.out, "Spawn: ") != 2 || CountLines(shortRun.out, "Spawn: ") != 2)
        {
            state.SkipWithError(("the enemies were not spawned:\n" + longRun.out).c_str());
            return;
        }
        if (CountLines(longRun.out, "Fight: event 6,") != 0 || CountLines(longRun.out, "Fight: event 13, Hero") != 0)
        {
            state.SkipWithError("the floor's fight ended before the measured frames did");
            return;
        }
        const long group = NumberAfter(longRun.out, "Floor spawner: group 1 of ");
        if (group < 0)
        {
            state.SkipWithError("the floor's first group was not logged");
            return;
        }
        characters = 1 + 36 + static_cast<int>(group);
        killsBefore = CountLines(shortRun.out, "Fight: event 13,");
        killsAfter = CountLines(longRun.out, "Fight: event 13,");
        hits = CountLines(longRun.out, "Fight: event 16,") - CountLines(shortRun.out, "Fight: event 16,");
        ms = (longRun.cpuSeconds - shortRun.cpuSeconds) * 1000.0 / double(longRun.frames - shortRun.frames);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["frame_cpu_ms"] = ms;
    state.counters["budget_fraction"] = ms / kBudgetMs;
    // Those on the floor when the measured frames begin and end, and the hits between.
    state.counters["living_first"] = characters - killsBefore;
    state.counters["living_last"] = characters - killsAfter;
    state.counters["hits"] = hits;
}
BENCHMARK(BM_FirstFloorFrameOnOneCoreAgainstA60HzBudget)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
