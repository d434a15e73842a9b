#pragma once
// Runs the real player on the sample bundle for the frame benchmarks: each run pinned to one
// CPU, its output kept, its CPU time (user and system, every thread) from wait4. The player
// and the data builder are looked up beside the benchmark; the bundle is built once into a
// work folder removed with the harness.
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
#include <system_error>
#include <vector>

#include "BenchSmoke.h"

#ifndef ORVAN_SOURCE_DIR
#error "the benchmark needs ORVAN_SOURCE_DIR for the sample assets"
#endif

namespace playerrun
{
inline std::string BinaryFolder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return ".";
    std::string s(path, static_cast<size_t>(n));
    return s.substr(0, s.rfind('/'));
}

// CI's brief run (ORVAN_BENCH_SMOKE set) plays a shorter pair that still spans the floor's
// spawns (they land between frames 130 and 150): it checks the runs work, not the figures,
// and a sanitized player is slow.
inline int Frames(int measured, int smoke)
{
    return benchsmoke::SmokeOr(measured, smoke);
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline int CountLines(const std::string& text, const std::string& start)
{
    int n = 0;
    for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1))
        ++n;
    return n;
}

// The number after the first `before` in text, or -1.
inline long NumberAfter(const std::string& text, const std::string& before)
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

// Runs `program args` pinned to `cpu` (unpinned when negative) with its output in `outPath`;
// its CPU time from wait4.
inline Run Spawn(const std::vector<std::string>& command, int cpu, const std::string& outPath, const std::vector<std::string>& env)
{
    Run run;
    const pid_t pid = fork();
    if (pid < 0)
        return run;
    if (pid == 0)
    {
        if (cpu >= 0)
        {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(0, sizeof(one), &one);
        }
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

// The sample bundle built once, and the player run on it with console lines.
class SampleBundlePlayer
{
public:
    std::string work, player, bundle, error;
    // The CPU the runs are pinned to; none in CI's brief run, which judges no figure: there every
    // benchmark would pin its player to the same first CPU while the other tests run beside it.
    int cpu = -1;
    // Every run gets a home of its own, also across a repetition's new calls.
    int runs = 0;

    // folderTemplate: a mkdtemp template, "/tmp/NAME-XXXXXX".
    explicit SampleBundlePlayer(std::string folderTemplate)
    {
        const std::string bin = BinaryFolder();
        player = bin + "/orvan-player";
        const std::string databuild = bin + "/orvan-databuild";
        if (access(player.c_str(), X_OK) != 0 || access(databuild.c_str(), X_OK) != 0)
        {
            error = "no orvan-player and orvan-databuild beside the benchmark";
            return;
        }
        if (!mkdtemp(folderTemplate.data()))
        {
            error = "no work folder";
            return;
        }
        work = folderTemplate;
        bundle = work + "/bundle";
        // The first CPU this process may use.
        cpu_set_t mine;
        CPU_ZERO(&mine);
        if (!benchsmoke::IsSmokeRun() && sched_getaffinity(0, sizeof(mine), &mine) == 0)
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
    ~SampleBundlePlayer()
    {
        std::error_code ignored;
        if (!work.empty())
            std::filesystem::remove_all(work, ignored);
    }
    SampleBundlePlayer(const SampleBundlePlayer&) = delete;
    SampleBundlePlayer& operator=(const SampleBundlePlayer&) = delete;

    // One run of `frames` refreshes with the console lines, in a fresh home: no save carries over.
    Run Play(const std::vector<std::string>& console, const std::string& name, int frames, int round)
    {
        const std::string home = work + "/" + name + std::to_string(frames) + "-" + std::to_string(round) + "-" + std::to_string(runs++);
        if (mkdir(home.c_str(), 0755) != 0)
        {
            Run failed;
            failed.out = "no home folder " + home;
            return failed;
        }
        std::vector<std::string> command = {player, "-bundle", bundle, "-frames", std::to_string(frames)};
        for (const std::string& line : console)
        {
            command.push_back("-console");
            command.push_back(line);
        }
        // One fixed seed: every run meets the same fight, so a run is never refused by the draw.
        // With seed 6 the hero stands through the 1,000 measured frames of both the floor's
        // fight and the survival section (with 2 to 5 it falls in both).
        const char* seed = std::getenv("ORVAN_RANDOM_SEED");
        Run run = Spawn(command, cpu, home + ".out",
                        {"ORVAN_HOME=" + home, "LP_NUM_THREADS=0", std::string("ORVAN_RANDOM_SEED=") + (seed && *seed ? seed : "6")});
        run.frames = NumberAfter(run.out, "orvan-player: ");
        return run;
    }
};
} // namespace playerrun
