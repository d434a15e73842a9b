// bench-deps: OrvanGame OrvanScriptingBindings OrvanPhysics OrvanCamera OrvanText OrvanCanvas GTest::gtest
// 1,000 tween sequencers each playing one move and scale tween to its end (60
// frames of 1/64 s on unscaled time, back-out and linear easing), against a flat
// loop over the same panels computing the same eased values (each panel its own
// clock and easing) and writing the same transforms, in the same run, in the
// game's headless test world.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Game/Presentation/Tweens/TimeUtils.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Easing.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"
#include "bench/BenchPair.h"

namespace
{
// Plays the same animation on every panel in two ways and times them as a pair: through the
// sequencers, and by evaluating the easing directly and setting the transforms. TweenBenchPanels
// builds the objects before the timed pair, and both sides share its transforms. Each side
// therefore begins with ResetTransforms, and the sequencer side also rewinds each tween before
// queuing it again. A flag gathered during the sequencer rounds decides at the end whether the run
// is reported as an error.
constexpr int kPanels = 1000;
constexpr int kFrames = 60;
constexpr float kFrameTime = 1.0f / 64.0f;
// 60 / 64 = 0.9375 s. This and the frame time are exact in binary floating point, so sixty
// additions reach the duration without rounding error.
constexpr float kDuration = kFrames * kFrameTime;
const OrvanEngine::Vector3 kMoveTo(100, 50, 0);
const OrvanEngine::Vector3 kScaleTo(2, 2, 2);

struct TweenBenchWorld : Game::test::GameWorld
{
    void TestBody() override {}
};

struct TweenBenchPanels
{
    // Declared first, so it is constructed before the references below and destroyed after them.
    TweenBenchWorld world;
    std::vector<OrvanEngine::Ref<Game::TweenSequencer>> sequencers;
    std::vector<OrvanEngine::Ref<OrvanEngine::Transform>> transforms;
    std::vector<std::shared_ptr<Game::Tween>> tweens;

    TweenBenchPanels()
    {
        // The static limits this to once per process. The benchmark library may call the function
        // several times while it settles the iteration count, and each call builds new panels.
        static const bool started = [] {
            Thread::SetCurrentThreadAsMainThread();
            ExecuteStaticInitializers();
            return true;
        }();
        (void)started;
        world.SetUp();
        Game::test::TestDevice::UnscaledDeltaTime() = kFrameTime;
        for (int i = 0; i < kPanels; ++i)
        {
            OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Panel");
            sequencers.push_back(go->AddComponent<Game::TweenSequencer>());
            transforms.push_back(go->get_transform());
            auto tween = std::make_shared<Game::Tween>(go->get_transform(), static_cast<int32_t>(Game::DeltaTimeKind::Unscaled), kDuration, 0.0f);
            tween->MoveTo(true, static_cast<int32_t>(Game::EaseType::BackOut), kMoveTo.x, kMoveTo.y, kMoveTo.z);
            tween->ScaleTo(true, static_cast<int32_t>(Game::EaseType::Linear), kScaleTo.x, kScaleTo.y, kScaleTo.z);
            tweens.push_back(tween);
        }
    }
    ~TweenBenchPanels() { world.TearDown(); }
    // Without this a round would start where the last one ended, at (100, 50, 0) and scale 2, and
    // the flat loop would interpolate between equal values.
    void ResetTransforms()
    {
        for (const auto& t : transforms)
        {
            t->set_localPosition(OrvanEngine::Vector3(0, 0, 0));
            t->set_localScale(OrvanEngine::Vector3(1, 1, 1));
        }
    }
};

void SequencersAgainstAFlatLoop(benchmark::State& state)
{
    TweenBenchPanels p;
    bool ok = true;
    benchpair::RunPair(
        state, 1,
        [&] {
            p.ResetTransforms();
            for (int i = 0; i < kPanels; ++i)
            {
                p.tweens[static_cast<size_t>(i)]->Rewind();
                p.sequencers[static_cast<size_t>(i)]->Enqueue(p.tweens[static_cast<size_t>(i)]);
            }
            // Frames outside, panels inside: every sequencer advances one frame before any goes on
            // to the next, the same order as in the flat loop.
            for (int f = 0; f < kFrames; ++f)
                for (const auto& s : p.sequencers)
                    s->Step();
            // One failed round leaves ok false for good. The last panel is the sample: its
            // sequencer must have stopped, and x must equal 100 exactly.
            ok = ok && !p.sequencers.back()->get_IsPlaying() && p.transforms.back()->get_localPosition().x == kMoveTo.x;
        },
        [&] {
            p.ResetTransforms();
            std::vector<OrvanEngine::Vector3> from(kPanels), fromScale(kPanels);
            for (int i = 0; i < kPanels; ++i)
            {
                from[static_cast<size_t>(i)] = p.transforms[static_cast<size_t>(i)]->get_localPosition();
                fromScale[static_cast<size_t>(i)] = p.transforms[static_cast<size_t>(i)]->get_localScale();
            }
            // Each panel keeps its own clock and eases its own values, as independent
            // tweens do; the frame time is read once a frame.
            std::vector<float> elapsed(kPanels, 0.0f);
            for (int f = 0; f < kFrames; ++f)
            {
                const float dt = Game::TimeUtils::GetDeltaTime(2);
                for (int i = 0; i < kPanels; ++i)
                {
                    float& e = elapsed[static_cast<size_t>(i)];
                    // The clamp keeps t from passing 1. In the 30th frame e is 0.46875 and t is
                    // 0.5, so the linear scale is 1 + (2 - 1) * 0.5 = 1.5.
                    e = std::min(e + dt, kDuration);
                    const float t = e / kDuration;
                    const float move = Game::Easing::Evaluate(Game::EaseType::BackOut, t);
                    const float grow = Game::Easing::Evaluate(Game::EaseType::Linear, t);
                    const OrvanEngine::Ref<OrvanEngine::Transform>& tr = p.transforms[static_cast<size_t>(i)];
                    const OrvanEngine::Vector3 a = from[static_cast<size_t>(i)], s = fromScale[static_cast<size_t>(i)];
                    // Back-out easing goes beyond 1 before it settles, so x passes 100 for some
                    // frames; clamping move would change the curve.
                    tr->set_localPosition(a + (kMoveTo - a) * move);
                    tr->set_localScale(s + (kScaleTo - s) * grow);
                }
            }
            benchmark::DoNotOptimize(p.transforms.back()->get_localPosition());
        });
    if (!ok)
        state.SkipWithError("the sequencers did not bring every panel to its end");
}
BENCHMARK(SequencersAgainstAFlatLoop)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
