// bench-deps: OrvanCore
// The job workers' CPU on the fighting floor against the main thread's, in the same
// run of the real player: headless on the sample bundle, unpinned (as a user runs it,
// with every job worker and llvmpipe's own threads), it enters floor 1, puts it in
// its fight and spawns enemies. Each thread's CPU time is read from
// /proc/PID/task/TID/stat while the player runs (its last reading before the
// thread ends). "workers/main" is the workers' CPU over the main thread's; idle
// workers that spin instead of sleeping push it up.
//   WorkerCpuBench
// The player and the data builder are looked up beside this program.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "PlayerRunHarness.h"

namespace
{
struct ThreadTime
{
    std::string name;
    long ticks = 0;
};

// Every thread of the process with its user and system ticks so far.
void ReadThreads(pid_t pid, std::map<long, ThreadTime>& threads)
{
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* e = readdir(dir))
    {
        if (e->d_name[0] == '.')
            continue;
        const std::string task = folder + "/" + e->d_name;
        std::ifstream stat(task + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // Fields after the name in parentheses: state is field 3, utime 14, stime 15.
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::vector<std::string> fields;
        size_t at = close + 2;
        while (at < line.size())
        {
            const size_t space = line.find(' ', at);
            fields.push_back(line.substr(at, space == std::string::npos ? std::string::npos : space - at));
            if (space == std::string::npos)
                break;
            at = space + 1;
        }
        if (fields.size() < 13)
            continue;
        ThreadTime& t = threads[std::strtol(e->d_name, nullptr, 10)];
        t.ticks = std::strtol(fields[11].c_str(), nullptr, 10) + std::strtol(fields[12].c_str(), nullptr, 10);
        std::ifstream comm(task + "/comm");
        std::getline(comm, t.name);
    }
    closedir(dir);
}

void BM_JobWorkersCpuAgainstTheMainThreadOnTheFightingFloor(benchmark::State& state)
{
    static playerrun::SampleBundlePlayer floor("/tmp/orvan-workercpu-XXXXXX");
    if (!floor.error.empty())
    {
        state.SkipWithError(floor.error.c_str());
        return;
    }
    const int frames = playerrun::Frames(1200, 200);
    double mainTicks = 0, workerTicks = 0;
    int workers = 0, round = 0;
    for (auto _ : state)
    {
        const std::string home = floor.work + "/home" + std::to_string(round++);
        mkdir(home.c_str(), 0755);
        const std::vector<std::string> command = {floor.player, "-bundle", floor.bundle, "-frames", std::to_string(frames), "-console", "enter 1",
                                                  "-console", "later 80 phase Fight", "-console", "later 85 spawn rat 18", "-console",
                                                  "later 86 spawn skeleton 18"};
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0)
        {
            setenv("ORVAN_HOME", home.c_str(), 1);
            const int fd = open((home + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
        std::map<long, ThreadTime> threads;
        int status = 0;
        for (;;)
        {
            ReadThreads(pid, threads);
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid)
                break;
            // A bounded wait: a player that hangs is ended.
            if (std::chrono::steady_clock::now() - start > std::chrono::minutes(4))
            {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                state.SkipWithError("the player did not end in 4 minutes");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError(("a player run failed:\n" + playerrun::ReadFile(home + ".out")).c_str());
            return;
        }
        workers = 0;
        for (const auto& [tid, t] : threads)
        {
            if (tid == long(pid))
                mainTicks += double(t.ticks);
            else if (t.name.rfind("Worker", 0) == 0)
            {
                workerTicks += double(t.ticks);
                ++workers;
            }
        }
    }
    const double hz = double(sysconf(_SC_CLK_TCK));
    state.counters["main s"] = mainTicks / hz / double(state.iterations());
    state.counters["workers s"] = workerTicks / hz / double(state.iterations());
    state.counters["workers"] = workers;
    state.counters["workers/main"] = mainTicks > 0 ? workerTicks / mainTicks : 0;
}
BENCHMARK(BM_JobWorkersCpuAgainstTheMainThreadOnTheFightingFloor)->UseManualTime()->Iterations(benchsmoke::SmokeOr(3, 1))->Unit(benchmark::kSecond);
} // namespace

BENCHMARK_MAIN();
