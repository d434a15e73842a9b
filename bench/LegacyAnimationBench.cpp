// bench-deps: OrvanAnimation
// Legacy sampling: 200 Animation components, each playing one looping clip of 10 position
// curves on 10 children, advanced a frame at a time through the loop hook, against a loop of
// the same curve evaluations writing the same transforms, in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "bench/BenchPair.h"

namespace
{
constexpr int kLegacyBenchComponents = 200;
constexpr int kLegacyBenchCurves = 10;

// The constructor builds the whole scene and the destructor takes it down, so one instance covers
// one call of the benchmark. All components share the one clip.
struct LegacyBenchWorld
{
    std::vector<GameObject*> roots;
    // Belongs to the root made last, so it pairs with targets.back() and the last curve in the
    // check after the run.
    Animation* last = nullptr;
    // For example, child 4 of component 3 is at 3 * 10 + 4 = 34.
    std::vector<Transform*> targets;   // component c's child k at c * kLegacyBenchCurves + k
    AnimationClip* clip = nullptr;

    LegacyBenchWorld()
    {
        InitializeAnimationModuleClasses();
        clip = CreateObjectFromCode<AnimationClip>();
        clip->SetName("Bench");
        clip->SetLegacy(true);
        clip->SetWrapMode(2);
        for (int k = 0; k < kLegacyBenchCurves; ++k)
        {
            Vector3Curve c;
            // The path must equal the name given to a child below, C0 to C9, as that is how a
            // curve finds its transform.
            c.path = ("C" + std::to_string(k)).c_str();
            // Nine keys a quarter second apart run from 0 to 2 seconds, which sets the loop length
            // the reference wraps at.
            for (int i = 0; i <= 8; ++i)
            {
                const float t = 0.25f * static_cast<float>(i);
                const Vector3f v(std::sin(t + k), std::cos(t * 2 + k), 0.1f * t);
                c.curve.m_Curve.push_back(KeyframeTpl<Vector3f>(t, v, Vector3f(0.5f, -0.5f, 0.1f), Vector3f(0.5f, -0.5f, 0.1f)));
            }
            // The keys went straight into m_Curve, so anything the curve had cached is dropped
            // before it is evaluated.
            c.curve.InvalidateCache();
            clip->GetPositionCurves().push_back(c);
        }
        clip->ClipWasModified();
        const char* const components[] = {"Transform", nullptr};
        for (int a = 0; a < kLegacyBenchComponents; ++a)
        {
            GameObject* root = CreateGameObjectWithComponents("Root", components);
            for (int k = 0; k < kLegacyBenchCurves; ++k)
            {
                GameObject* child = CreateGameObjectWithComponents(("C" + std::to_string(k)).c_str(), components);
                // Children are named and parented before the Animation is added and played, so the
                // clip's paths already have their targets.
                child->GetTransform()->SetParent(root->GetTransform(), false);
                targets.push_back(child->GetTransform());
            }
            auto* animation = static_cast<Animation*>(AddComponent(*root, ClassID(Animation)));
            animation->AddClip(clip, "Bench");
            animation->Play("Bench", Animation::kPlayReplaceLayer);
            roots.push_back(root);
            last = animation;
        }
    }
    ~LegacyBenchWorld()
    {
        // Only roots are listed because the children hang below them. The clip goes last, after
        // the components that play it.
        for (GameObject* r : roots)
            DestroyGameObjectHierarchy(*r);
        DestroyObject(clip);
    }
};

void BM_LegacyAnimationSampling(benchmark::State& state)
{
    LegacyBenchWorld world;
    // With fewer components the timed update would do less work than the reference, and with
    // leftovers from another world it would do more.
    if (GetLegacyAnimationCount() != static_cast<size_t>(kLegacyBenchComponents))
    {
        state.SkipWithError("the components did not join the manager");
        return;
    }
    // Each side advances its own clock by a sixtieth of a second per call, so neither depends on
    // how often the other has run.
    double oursTime = 0, referenceTime = 0;
    const std::vector<Vector3Curve>& curves = world.clip->GetPositionCurves();
    benchpair::RunPair(
        state, 60,
        [&] {
            oursTime += 1.0 / 60.0;
            UpdateLegacyAnimations(false, oursTime);
            benchmark::DoNotOptimize(world.targets.back()->GetLocalPosition().x);
        },
        [&] {
            referenceTime += 1.0 / 60.0;
            // Wraps at the last key's time by hand: 2.5 seconds samples the curve at 0.5.
            const float t = static_cast<float>(std::fmod(referenceTime, 2.0));
            for (int a = 0; a < kLegacyBenchComponents; ++a)
                for (int k = 0; k < kLegacyBenchCurves; ++k)
                    world.targets[static_cast<size_t>(a * kLegacyBenchCurves + k)]->SetLocalPosition(curves[static_cast<size_t>(k)].curve.Evaluate(t));
            benchmark::DoNotOptimize(world.targets.back()->GetLocalPosition().x);
        });
    // The component wrote what the curve gives at its state's time.
    const Vector3f expected = curves.back().curve.Evaluate(world.last->GetState("Bench")->GetWrappedTime());
    const Vector3f got = world.targets.back()->GetLocalPosition();
    // The small tolerance allows for float rounding; a larger difference reports the benchmark as
    // an error.
    if (std::fabs(got.x - expected.x) > 1e-4f || std::fabs(got.y - expected.y) > 1e-4f)
        state.SkipWithError("the legacy sampling and the reference disagree");
}
BENCHMARK(BM_LegacyAnimationSampling)->MinTime(0.2);
} // namespace

int main(int argc, char** argv)
{
    // The thread and its memory are set up before the static initializers and before any benchmark
    // creates engine objects.
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    ExecuteStaticInitializers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
