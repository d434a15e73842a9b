// bench-deps: OrvanGame GTest::gtest
// The log capture's hot path: 10,000 log messages through LogCapture::OnLogMessage,
// every other one below the threshold (plain logs against the default level of
// errors and up); against a ring of ten lines built by snprintf from the same six
// values (local time, version, platform, type, stack trace, message) for the same
// messages that pass, in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "Game/AppServices/LogCapture.h"
#include "Game/Tests/GameTestWorld.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "ScriptApi/GameObject.h"
#include "bench/BenchPair.h"

namespace
{
constexpr int kMessages = 10000;

struct LogCaptureBenchWorld : Game::test::GameWorld
{
    void TestBody() override {}
};

struct LogCaptureBenchScene
{
    LogCaptureBenchWorld world;
    OrvanEngine::Ref<Game::App::LogCapture> capture;
    LogCaptureBenchScene()
    {
        static const bool started = [] {
            Thread::SetCurrentThreadAsMainThread();
            ExecuteStaticInitializers();
            return true;
        }();
        (void)started;
        world.SetUp();
        capture = OrvanEngine::New<OrvanEngine::GameObject>("log capture")->AddComponent<Game::App::LogCapture>();
        capture->PlatformNumber = [] { return 8; };
    }
    ~LogCaptureBenchScene()
    {
        OrvanEngine::Object::DestroyImmediate(capture->get_gameObject());
        world.TearDown();
    }
};

void TenThousandMessagesVsSnprintfRing(benchmark::State& state)
{
    LogCaptureBenchScene scene;
    std::vector<std::string> messages;
    for (int i = 0; i < kMessages; ++i)
        messages.push_back("Floor " + std::to_string(i % 40) + ": the wave of " + std::to_string(i) + " fighters ended after " + std::to_string(i * 3) + " s");
    const std::string stack = "Game.FloorRoutines:Run (at FloorRoutines.cpp:120)";
    benchpair::RunPair(
        state, 1,
        [&] {
            Game::App::LogCapture& c = *scene.capture;
            for (int i = 0; i < kMessages; ++i)
                c.OnLogMessage(messages[static_cast<size_t>(i)], stack, (i & 1) ? 3 : 0);
            benchmark::DoNotOptimize(c.lines.size());
        },
        [&] {
            std::deque<std::string> ring;
            char line[512];
            for (int i = 0; i < kMessages; ++i)
            {
                if (i & 1)
                    continue;
                const std::time_t now = std::time(nullptr);
                std::tm local{};
                localtime_r(&now, &local);
                char when[32];
                std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
                const int n = std::snprintf(line, sizeof line, "%s | %s | %d | %d | %s | %s", when, "0.1.0", 8, 0, stack.c_str(), messages[static_cast<size_t>(i)].c_str());
                ring.emplace_back(line, static_cast<size_t>(n < 0 ? 0 : std::min<int>(n, sizeof line - 1)));
                if (ring.size() > 10)
                    ring.pop_front();
            }
            benchmark::DoNotOptimize(ring.size());
        });
    state.counters["messages"] = kMessages;
}
BENCHMARK(TenThousandMessagesVsSnprintfRing)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace

BENCHMARK_MAIN();
