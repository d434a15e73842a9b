#pragma once
// The player's start-up on the built sample bundle, as the sample bundle's end-to-end cases
// start it, for the screen benchmarks: started once in a process (the engine starts once) by
// the first benchmark that asks, ended by main after every run. Headless, on the virtual clock
// and with llvmpipe on the calling thread.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/EndToEnd/PlayerEndToEnd.h"
#include "Game/Menus/MenuManager.h"
#include "bench/PlayerRunHarness.h"

namespace samplegame
{
constexpr int kMaxFrames = 600;

class Startup : public player_e2e::ScriptingStartup
{
public:
    void TestBody() override {}
    std::string error;

    bool Begin()
    {
        setenv("LP_NUM_THREADS", "0", 1);
        if (!pal::IsGLAvailable())
        {
            error = "no OpenGL ES driver";
            return false;
        }
        SetUp();
        if (HasFatalFailure() || !IsRuntimeInitialized())
        {
            error = error.empty() ? "the player did not start" : error;
            return false;
        }
        Start();
        if (HasFatalFailure())
        {
            error = "the player did not become ready";
            return false;
        }
        Frames(60);
        return true;
    }
    void End() { TearDown(); }
    static void Frames(int n) { app().AdvanceDisplayFrames(n); }

protected:
    std::vector<std::string> ExtraArguments() override { return {"-fixed-step"}; }
    void WriteMoreData(const std::string&) override
    {
        const std::string databuild = playerrun::BinaryFolder() + "/orvan-databuild";
        const std::string command = "'" + databuild + "' --assets '" + std::string(ORVAN_SOURCE_DIR) + "/Assets' --out '" + bundlePath + "' > /dev/null";
        if (std::system(command.c_str()) != 0)
            error = "the data builder failed: " + command;
    }
};

inline void Frames(int n) { Startup::Frames(n); }

struct StartedGame
{
    Startup* player = nullptr;
    bool started = false;
};
inline StartedGame& TheGame()
{
    static StartedGame game;
    return game;
}

// The started game; false, with the benchmark skipped for the reason, when it could not start.
inline bool Start(benchmark::State& state)
{
    StartedGame& game = TheGame();
    if (!game.player)
    {
        game.player = new Startup();
        game.started = game.player->Begin();
    }
    if (!game.started)
        state.SkipWithError(game.player->error.c_str());
    return game.started;
}

// Frames until the manager is idle; false when it stays busy.
inline bool FramesUntilIdle(Game::MenuManager& manager)
{
    for (int i = 0; i < kMaxFrames; ++i)
    {
        Frames(1);
        if (!manager.get_IsBusy())
            return true;
    }
    return false;
}

// The body of main: the benchmarks the arguments name, then the game ended.
inline int RunBenchmarksThenEnd(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StartedGame& game = TheGame();
    if (game.player)
    {
        if (game.started)
            game.player->End();
        delete game.player;
    }
    return 0;
}
} // namespace samplegame
