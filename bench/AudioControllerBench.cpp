// bench-deps: OrvanGame OrvanScriptingBindings OrvanAudio OrvanPhysics OrvanCamera OrvanText OrvanCanvas GTest::gtest
// 200 pooled one-shots a frame through the audio controller (PlayById of ten sounds, twenty
// each, then the Update that gives the finished ones back), against taking the same sources
// from the controller's own pool and starting them directly (get, activate, play; then the
// finished ones released), in the same run, in the game's headless test world with its test
// audio. The audio clock's step between the two halves of a frame is not timed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Hud/CharacterViews/GameAudio.h"
#include "Game/Presentation/Audio/PooledAudioSource.h"
#include "Game/Tests/GameTestWorld.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/AudioFacingWorld.h"
#include "bench/BenchPair.h"

namespace
{
constexpr int kSounds = 10;
constexpr int kEach = 20;
constexpr double kFrame = 1.0 / 60.0;

struct AudioBenchWorld : Game::test::GameWorld
{
    void TestBody() override {}
};

struct AudioBenchSetUp
{
    AudioBenchWorld world;
    std::unique_ptr<OrvanEngine::scripttest::ScopedTestAudio> audio;
    OrvanEngine::Ref<OrvanEngine::GameObject> root;
    OrvanEngine::Ref<Game::Hud::AudioController> controller;

    AudioBenchSetUp()
    {
        static const bool started = [] {
            Thread::SetCurrentThreadAsMainThread();
            ExecuteStaticInitializers();
            return true;
        }();
        (void)started;
        world.SetUp();
        audio = std::make_unique<OrvanEngine::scripttest::ScopedTestAudio>();
        root = OrvanEngine::New<OrvanEngine::GameObject>("AudioBench");
        controller = root->AddComponent<Game::Hud::AudioController>();
        Game::Hud::GameAudioTable table;
        for (int id = 1; id <= kSounds; ++id)
        {
            const std::string clip = "Audio/Bench" + std::to_string(id) + ".sound";
            // Shorter than a frame: every sound has ended by the next update.
            controller->UseClip(clip, audio->MakeClip(0.005f));
            table.sounds.push_back({id, clip, 1.0f, ""});
        }
        controller->LoadTable(std::move(table));
    }
    ~AudioBenchSetUp()
    {
        OrvanEngine::Object::DestroyImmediate(root);
        audio.reset();
        world.TearDown();
    }
};

void PlaysThroughTheControllerAgainstThePoolDirectly(benchmark::State& state)
{
    AudioBenchSetUp s;
    Game::Hud::AudioController& c = *s.controller;
    // The pool is made with the first play; both sides share it, so both reuse the same sources.
    c.PlayById(1, Game::Hud::PlayParams().Quiet());
    s.audio->Advance(kFrame);
    c.Update();
    Game::Hud::AudioController::SoundPool& pool = *c.get_Pool();
    std::vector<OrvanEngine::Ref<Game::PooledAudioSource>> started;
    started.reserve(kSounds * kEach);
    bool ok = true;
    benchpair::RunTimedPair(
        state, 1,
        [&](benchpair::Stopwatch& watch) {
            watch.Start();
            for (int k = 0; k < kEach; ++k)
                for (int id = 1; id <= kSounds; ++id)
                    c.PlayById(id, Game::Hud::PlayParams().Quiet());
            watch.Stop();
            ok = ok && c.get_ActiveSources().size() == size_t(kSounds * kEach);
            s.audio->Advance(kFrame);
            watch.Start();
            c.Update();
            watch.Stop();
            ok = ok && c.get_ActiveSources().empty();
        },
        [&](benchpair::Stopwatch& watch) {
            watch.Start();
            for (int k = 0; k < kEach; ++k)
                for (int id = 1; id <= kSounds; ++id)
                {
                    const OrvanEngine::Ref<Game::PooledAudioSource> source = pool.Get(id);
                    source->get_gameObject()->SetActive(true);
                    source->get_Source()->Play();
                    started.push_back(source);
                }
            watch.Stop();
            s.audio->Advance(kFrame);
            watch.Start();
            for (size_t i = started.size(); i-- > 0;)
                if (!started[i]->get_Source()->get_isPlaying())
                {
                    pool.Release(started[i], started[i]->get_SoundId());
                    started.erase(started.begin() + static_cast<std::ptrdiff_t>(i));
                }
            watch.Stop();
            ok = ok && started.empty();
        });
    state.counters["sounds_made"] = double(pool.CountCreated(1));
    if (!ok)
        state.SkipWithError("a frame's sounds did not all start, or not all came back");
}
BENCHMARK(PlaysThroughTheControllerAgainstThePoolDirectly)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
