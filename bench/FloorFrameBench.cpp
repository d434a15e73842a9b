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

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef ORVAN_SOURCE_DIR
#error "the benchmark needs ORVAN_SOURCE_DIR for the sample assets"
#endif

namespace
{
constexpr double kBudgetMs = 1000.0 / 60.0;
// The floor is in play about 40 frames after the console starts; the enemies come 5 frames after
// its fight does and reach the hero some 300 frames later; the hero falls after 1,100 to 1,800.
constexpr int kShortFrames = 400;
constexpr int kLongFrames = 1000;
const std::vector<std::string> kConsole = {"enter 1", "later 80 phase Fight", "later 85 spawn rat 18", "later 86 spawn skeleton 18", "later 87 fight"};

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

struct Floor
{
    std::string work, player, bundle, error;
    int cpu = 0;

    Floor()
    {
        const std::string bin = BinaryFolder();
        player = bin + "/orvan-player";
        const std::string databuild = bin + "/orvan-databuild";
        if (access(player.c_str(), X_OK) != 0 || access(databuild.c_str(), X_OK) != 0)
        {
            error = "no orvan-player and orvan-databuild beside the benchmark";
            return;
        }
        char folder[] = "/tmp/orvan-floorframe-XXXXXX";
        if (!mkdtemp(folder))
        {
            error = "no work folder";
            return;
        }
        work = folder;
        bundle = work + "/bundle";
        // The first CPU this process may use.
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

    ~Floor()
    {
        std::error_code ignored;
        if (!work.empty())
            std::filesystem::remove_all(work, ignored);
    }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    Run Play(int frames, int round)
    {
        // A fresh home each run: no save carries over.
        const std::string home = work + "/home" + std::to_string(frames) + "-" + std::to_string(round);
        mkdir(home.c_str(), 0755);
        std::vector<std::string> command = {player, "-bundle", bundle, "-frames", std::to_string(frames)};
        for (const std::string& line : kConsole)
        {
            command.push_back("-console");
            command.push_back(line);
        }
        Run run = Spawn(command, cpu, home + ".out", {"ORVAN_HOME=" + home, "LP_NUM_THREADS=0"});
        run.frames = NumberAfter(run.out, "orvan-player: ");
        return run;
    }
};

void BM_FirstFloorFrameOnOneCoreAgainstA60HzBudget(benchmark::State& state)
{
    static Floor floor;
    if (!floor.error.empty())
    {
        state.SkipWithError(floor.error.c_str());
        return;
    }
    double ms = 0;
    int characters = 0, round = 0, killsBefore = 0, killsAfter = 0, hits = 0;
    for (auto _ : state)
    {
        const Run shortRun = floor.Play(kShortFrames, round);
        const Run longRun = floor.Play(kLongFrames, round);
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
        characters = 1 + 36 + static_cast<int>(NumberAfter(longRun.out, "Floor spawner: group 1 of "));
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
