// A frame of a survival section in the real player, on one core, against a
// frame of the first floor's fight of the same size in the same run. Both run
// headless on the sample bundle pinned to one CPU: the floor scene is the first
// floor in its fight with 36 enemies spawned by the console beside the floor's
// own group; the survival scene switches the mode on first, so the mode's
// director spawns the stage table's entries in place of the floor's groups,
// beside the same 36. Two runs of each that differ only in their frame count
// give the CPU time (user and system, every thread) of the frames between them.
//   ModeFrameBench [--benchmark_repetitions=N]
// The player and the data builder are looked up beside this program.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "PlayerRunHarness.h"

namespace
{
const int kShortFrames = playerrun::Frames(400, 150);
const int kLongFrames = playerrun::Frames(1000, 170);
const std::vector<std::string> kFloor = {"enter 1", "later 80 phase Fight", "later 85 spawn rat 18", "later 86 spawn skeleton 18", "later 87 fight"};
const std::vector<std::string> kSurvival = {"later 5 mode on", "later 20 enter 1", "later 80 phase Fight", "later 85 spawn rat 18",
                                            "later 86 spawn skeleton 18", "later 87 fight"};
using playerrun::CountLines;
using playerrun::Run;

// Both scenes on one bundle, built once.
struct Scenes : playerrun::SampleBundlePlayer
{
    Scenes() : SampleBundlePlayer("/tmp/orvan-modeframe-XXXXXX") {}

    // The CPU milliseconds a frame between the two runs' ends; an error text or empty.
    std::string FrameMs(const std::vector<std::string>& console, const std::string& name, int round, double& ms, int& living)
    {
        const Run shortRun = Play(console, name, kShortFrames, round);
        const Run longRun = Play(console, name, kLongFrames, round);
        if (!shortRun.ok || !longRun.ok || shortRun.frames <= 0 || longRun.frames <= shortRun.frames)
            return name + ": a player run failed:\n" + (shortRun.ok ? longRun.out : shortRun.out);
        if (CountLines(longRun.out, "Spawn: ") != 2 || CountLines(shortRun.out, "Spawn: ") != 2)
            return name + ": the enemies were not spawned:\n" + longRun.out;
        // The hero must stand through the measured frames, and the floor must not end.
        if (CountLines(longRun.out, "Fight: event 6,") != 0 || CountLines(longRun.out, "Fight: event 13, Hero") != 0 ||
            CountLines(longRun.out, "Mode run: failed") != 0)
            return name + ": the fight ended before the measured frames did";
        const int spawned = CountLines(shortRun.out, "Floor spawner: events 9 and 10,");
        living = 1 + 36 + spawned - CountLines(shortRun.out, "Fight: event 13,");
        ms = (longRun.cpuSeconds - shortRun.cpuSeconds) * 1000.0 / double(longRun.frames - shortRun.frames);
        return {};
    }
};

void BM_SurvivalSectionFrameAgainstTheFloorsFight(benchmark::State& state)
{
    static Scenes scenes;
    if (!scenes.error.empty())
    {
        state.SkipWithError(scenes.error.c_str());
        return;
    }
    double survivalMs = 0, floorMs = 0;
    int survivalLiving = 0, floorLiving = 0;
    // Kept across repetitions, each a new call with one iteration, so the order does swap.
    static int round = 0;
    for (auto _ : state)
    {
        // The order swaps every round so neither always runs on a warm machine.
        const bool survivalFirst = round % 2 == 0;
        std::string error;
        for (int i = 0; i < 2 && error.empty(); ++i)
            error = (i == 0) == survivalFirst ? scenes.FrameMs(kSurvival, "survival", round, survivalMs, survivalLiving)
                                              : scenes.FrameMs(kFloor, "floor", round, floorMs, floorLiving);
        ++round;
        if (!error.empty())
        {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(survivalMs / 1000.0);
    }
    state.counters["orvan_ms"] = survivalMs;
    state.counters["ref_ms"] = floorMs;
    state.counters["ratio"] = floorMs > 0 ? survivalMs / floorMs : 0;
    // Those standing when the measured frames begin, in each scene.
    state.counters["living_survival"] = survivalLiving;
    state.counters["living_floor"] = floorLiving;
}
BENCHMARK(BM_SurvivalSectionFrameAgainstTheFloorsFight)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
