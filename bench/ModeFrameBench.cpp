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

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef ORVAN_SOURCE_DIR
#error "the benchmark needs ORVAN_SOURCE_DIR for the sample assets"
#endif

namespace
{
constexpr int kShortFrames = 400;
constexpr int kLongFrames = 1000;
const std::vector<std::string> kFloor = {"enter 1", "later 80 phase Fight", "later 85 spawn rat 18", "later 86 spawn skeleton 18", "later 87 fight"};
const std::vector<std::string> kSurvival = {"later 5 mode on", "later 20 enter 1", "later 80 phase Fight", "later 85 spawn rat 18",
                                            "later 86 spawn skeleton 18", "later 87 fight"};

std::string BinaryFolder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return ".";
    std::string s(path, static_cast<size_t>(n));
    return s.substr(0, s.rfind('/'));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int CountLines(const std::string& text, const std::string& start)
{
    int n = 0;
    for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1))
        ++n;
    return n;
}

// The number after the first `before` in text, or -1.
long NumberAfter(const std::string& text, const std::string& before)
{
    const size_t at = text.find(before);
    return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + before.size(), nullptr, 10);
}

struct Run
{
    bool ok = false;
    double cpuSeconds = 0;
    long frames = -1;
    std::string out;
};

// Runs `program args` pinned to `cpu` with its output in `outPath`; its CPU time from wait4.
Run Spawn(const std::vector<std::string>& command, int cpu, const std::string& outPath, const std::vector<std::string>& env)
{
    Run run;
    const pid_t pid = fork();
    if (pid < 0)
        return run;
    if (pid == 0)
    {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof(one), &one);
        for (const std::string& e : env)
            putenv(const_cast<char*>(e.c_str()));
        const int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
        {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        std::vector<char*> argv;
        for (const std::string& a : command)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.cpuSeconds = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) * 1e-6 + double(usage.ru_stime.tv_sec) +
                     double(usage.ru_stime.tv_usec) * 1e-6;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.out = ReadFile(outPath);
    return run;
}

struct Scenes
{
    std::string work, player, bundle, error;
    int cpu = 0;

    Scenes()
    {
        const std::string bin = BinaryFolder();
        player = bin + "/orvan-player";
        const std::string databuild = bin + "/orvan-databuild";
        if (access(player.c_str(), X_OK) != 0 || access(databuild.c_str(), X_OK) != 0)
        {
            error = "no orvan-player and orvan-databuild beside the benchmark";
            return;
        }
        char folder[] = "/tmp/orvan-modeframe-XXXXXX";
        if (!mkdtemp(folder))
        {
            error = "no work folder";
            return;
        }
        work = folder;
        bundle = work + "/bundle";
        cpu_set_t mine;
        CPU_ZERO(&mine);
        if (sched_getaffinity(0, sizeof(mine), &mine) == 0)
            for (int i = 0; i < CPU_SETSIZE; ++i)
                if (CPU_ISSET(i, &mine))
                {
                    cpu = i;
                    break;
                }
        const Run built = Spawn({databuild, "--assets", std::string(ORVAN_SOURCE_DIR) + "/Assets", "--out", bundle}, cpu, work + "/databuild.log", {});
        if (!built.ok)
            error = "the data builder failed: " + built.out;
    }

    Run Play(const std::vector<std::string>& console, const std::string& name, int frames, int round)
    {
        // A fresh home each run: no save carries over.
        const std::string home = work + "/" + name + std::to_string(frames) + "-" + std::to_string(round);
        mkdir(home.c_str(), 0755);
        std::vector<std::string> command = {player, "-bundle", bundle, "-frames", std::to_string(frames)};
        for (const std::string& line : console)
        {
            command.push_back("-console");
            command.push_back(line);
        }
        Run run = Spawn(command, cpu, home + ".out", {"ORVAN_HOME=" + home, "LP_NUM_THREADS=0"});
        run.frames = NumberAfter(run.out, "orvan-player: ");
        return run;
    }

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
    int survivalLiving = 0, floorLiving = 0, round = 0;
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
