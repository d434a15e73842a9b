// bench-deps: OrvanPhysics OrvanPhysicsKit OrvanGraphics OrvanLoading
// A crowd of character controllers on a floor, as the fighting floor's characters are
// moved: every controller moves once a frame (a step along its own small circle, with
// gravity), then the physics step runs. The crowd stands on a grid one metre apart and
// each walks its circle in a phase set by its place in the grid, so at every size the
// neighbours come as close (their capsules touch) and each character meets the same ones.
// Measured in one run: the empty floor's frame and the frames of 100 and 1,000
// characters; "growth" is the cost above the empty floor at 1,000 over that at 100
// (10 when each character's work stays the same as the crowd grows).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace
{
struct Crowd
{
    PhysicsManager* manager = nullptr;
    GameObject* floor = nullptr;
    std::vector<GameObject*> objects;
    std::vector<CharacterController*> controllers;
    std::vector<float> phases;
    int frame = 0;

    explicit Crowd(int count)
    {
        manager = CreateObjectFromCode<PhysicsManager>();
        SetManager(kPhysicsManager, manager);
        const char* floorComponents[] = {"Transform", "BoxCollider", nullptr};
        floor = CreateGameObjectWithComponents("Floor", floorComponents);
        floor->GetTransform()->SetLocalScale(Vector3f(200, 1, 200));
        floor->GetTransform()->SetPosition(Vector3f(0, -0.5f, 0));
        floor->QueryComponent<Collider>()->Create();
        const char* components[] = {"Transform", "CharacterController", nullptr};
        const int side = int(std::ceil(std::sqrt(double(count))));
        for (int i = 0; i < count; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("Rat", components);
            go->GetTransform()->SetPosition(Vector3f(float(i % side) - side * 0.5f, 1.0f, float(i / side) - side * 0.5f));
            auto* cc = go->QueryComponent<CharacterController>();
            cc->m_Radius = 0.35f;
            cc->m_Height = 1.0f;
            cc->Create();
            objects.push_back(go);
            controllers.push_back(cc);
            // By place in the grid: every character's neighbourhood moves alike at every size.
            phases.push_back(0.7f * float(i % side) + 1.3f * float(i / side));
        }
        for (int i = 0; i < 10; ++i)
            Frame();
    }
    ~Crowd()
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        DestroyGameObjectHierarchy(*floor);
        SetManager(kPhysicsManager, nullptr);
        DestroyObject(manager);
    }
    void Frame()
    {
        const float a = float(frame++) * 0.2f;
        for (size_t i = 0; i < controllers.size(); ++i)
        {
            const float phase = a + phases[i];
            controllers[i]->Move(Vector3f(0.03f * std::cos(phase), -0.05f, 0.03f * std::sin(phase)));
        }
        manager->Simulate(0.02f);
    }
};

// Seconds a frame, the median of a few timed runs of frames.
double TimeFrames(int count, int frames)
{
    Crowd crowd(count);
    // A small crowd's frames are short: more of them, so every timed run lasts about as long.
    frames *= count < 1000 ? 10 : 1;
    std::vector<double> runs;
    for (int r = 0; r < 7; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < frames; ++f)
            crowd.Frame();
        runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void CrowdGrowth(benchmark::State& state)
{
    const int frames = std::getenv("ORVAN_BENCH_SMOKE") ? 2 : 10;
    double empty = 0, hundred = 0, thousand = 0;
    for (auto _ : state)
    {
        empty = TimeFrames(0, frames);
        hundred = TimeFrames(100, frames);
        thousand = TimeFrames(1000, frames);
        state.SetIterationTime(empty + hundred + thousand);
    }
    state.counters["empty ms"] = empty * 1e3;
    state.counters["100 ms"] = hundred * 1e3;
    state.counters["1000 ms"] = thousand * 1e3;
    state.counters["growth"] = (thousand - empty) / std::max(hundred - empty, 1e-9);
}
BENCHMARK(CrowdGrowth)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    AddGraphicsModuleClasses();
    AddPhysicsModuleClasses();
    InitializeLoadingModuleClasses();
    ExecuteStaticInitializers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
