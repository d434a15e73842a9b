// bench-deps: OrvanGame OrvanScriptingBindings OrvanPhysics OrvanCamera OrvanText OrvanCanvas GTest::gtest
// A floor's step chain (phases 1, 2, 5, 6, 4: five routines of a few frames
// each, every one ending by storing the next phase) played by the tutorial
// runner, queue, wrappers and log lines included, against the same routines
// stepped to their ends one after another by a plain loop, both over the same
// frames of the game's headless test world, in the same run (thread CPU time).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "ScriptApi/GameObject.h"
#include "bench/BenchPair.h"

namespace
{
constexpr int kChainPhases[] = {1, 2, 5, 6, 4};
constexpr int kFramesPerStep = 4;

struct RunnerBenchWorld : Game::test::GameWorld
{
    void TestBody() override {}
};

// One step of the chain: a few frames, then the next phase stored.
OrvanEngine::Enumerator ChainStep(std::shared_ptr<int> phase, int next)
{
    for (int i = 0; i < kFramesPerStep; ++i)
        co_yield nullptr;
    *phase = next;
}

// With logged: the plain loop also writes the two lines the runner logs for each routine,
// so the pair compares the queue and the wrappers alone.
void StepChainAgainstAPlainLoop(benchmark::State& state, bool logged)
{
    static const bool started = [] {
        Thread::SetCurrentThreadAsMainThread();
        ExecuteStaticInitializers();
        return true;
    }();
    (void)started;
    RunnerBenchWorld world;
    world.SetUp();
    OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Runner");
    OrvanEngine::Ref<Game::TutorialRunner> runner = go->AddComponent<Game::TutorialRunner>();
    auto phase = std::make_shared<int>(0);
    bool ok = true;
    benchpair::RunPair(
        state, 1,
        [&] {
            *phase = 0;
            for (size_t i = 0; i < std::size(kChainPhases); ++i)
                runner->Enqueue(ChainStep(phase, kChainPhases[(i + 1) % std::size(kChainPhases)]), "step " + std::to_string(kChainPhases[i]));
            // The queue plays one routine at a time; each next one starts at the update after.
            int frames = 0;
            while ((runner->get_IsRunning() || runner->get_QueueLength() > 0) && frames < 1000)
            {
                RunnerBenchWorld::Frame();
                ++frames;
            }
            ok = ok && *phase == kChainPhases[0] && frames < 1000;
        },
        [&] {
            *phase = 0;
            for (size_t i = 0; i < std::size(kChainPhases); ++i)
            {
                const std::string name = "step " + std::to_string(kChainPhases[i]);
                if (logged)
                    Game::Log(std::string(Game::TutorialRunner::kLogPrefix) + name + " started");
                OrvanEngine::Enumerator step = ChainStep(phase, kChainPhases[(i + 1) % std::size(kChainPhases)]);
                while (step->MoveNext())
                    RunnerBenchWorld::Frame();
                if (logged)
                    Game::Log(std::string(Game::TutorialRunner::kLogPrefix) + name + " ended");
                // The runner starts the next routine a frame later: the plain loop waits the same frame.
                RunnerBenchWorld::Frame();
            }
            benchmark::DoNotOptimize(*phase);
        });
    if (!ok)
        state.SkipWithError("the runner did not play the chain to its end");
    OrvanEngine::Object::DestroyImmediate(go);
    world.TearDown();
}
BENCHMARK_CAPTURE(StepChainAgainstAPlainLoop, quiet_loop, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(StepChainAgainstAPlainLoop, logging_loop, true)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
