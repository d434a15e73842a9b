// bench-deps: OrvanScriptingBindings OrvanScriptApi
// One frame of script components: the Update pass over 10,000 script behaviours
// through the engine's update list and class caches, against direct virtual calls
// on the same C++ objects; one frame's step of 10,000 coroutines that yield
// null, through the delayed-call manager; and all of them stopped at once.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Scripting/Bindings/AppStateBindings.h"
#include "bench/BenchPair.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Objects/ObjectsClasses.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"
#include "Runtime/Scripting/EngineScriptLibrary.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/TypeOf.h"

using namespace OrvanEngine;

namespace
{
class Spinner : public OrvanEngine::MonoBehaviour
{
public:
    virtual void Update() { angle += 1.0f; }
    Enumerator Spin()
    {
        for (;;)
        {
            angle += 1.0f;
            co_yield nullptr;
        }
    }
    float angle = 0;
};

constexpr int kObjects = 10000;
DelayedCallClock s_Clock;

struct World
{
    std::vector<Ref<OrvanEngine::GameObject>> objects;
    std::vector<Ref<Spinner>> spinners;

    World()
    {
        Thread::SetCurrentThreadAsMainThread();
        ExecuteStaticInitializers();
        InitializeObjectsModuleClasses();
        SetManager(kTagManager, CreateObjectFromCode<TagManager>());
        SetManager(kDelayedCallManager, CreateObjectFromCode<DelayedCallManager>());
        SetDelayedCallClockSource([] { return s_Clock; });
        // The engine image as the player has it: the script library, then the script API.
        RegisterEngineScriptLibraryClasses();
        RegisterOrvanEngineScriptClasses();
        ScriptImageBuilder img = RegisterScriptImage("Bench.dll");
        img.Class<Spinner>("Game", "Spinner").Base<OrvanEngine::MonoBehaviour>().Method("Update", &Spinner::Update).Method("Spin", &Spinner::Spin);
        GetCoreScriptingClasses();
        InstallBindingObjectHooks();
        InstallScriptBehaviourHooks();
        RegisterBehaviourBindings();
        RegisterTimeBindings();   // coroutine waits read the clocks
        RegisterComponentBindings();
        RegisterGameObjectBindings();
        RegisterObjectBindings();
        for (int i = 0; i < kObjects; ++i)
        {
            Ref<OrvanEngine::GameObject> go = New<OrvanEngine::GameObject>("Spinner");
            spinners.push_back(go->AddComponent(TypeOf<Spinner>()).As<Spinner>());
            objects.push_back(go);
        }
        GetBehaviourManager().Update(); // pending nodes join their lists
    }
};

World& GetWorld()
{
    static World* w = new World();
    return *w;
}

// The reference: one virtual call per behaviour through the object's vtable, out
// of line. Spinner has no subclass in this file, so gcc would otherwise call its
// Update directly (or speculatively) and inline it: no call left to compare with.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((noinline, optimize("no-devirtualize", "no-devirtualize-speculatively")))
#else
__attribute__((noinline))
#endif
void CallUpdateOnEach(Spinner* const* spinners, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        Spinner* s = spinners[i];
        benchmark::DoNotOptimize(s);
        s->Update();
    }
}

void BM_Pair_ScriptUpdatePassVsVirtualCalls(benchmark::State& state)
{
    World& w = GetWorld();
    std::vector<Spinner*> raw;
    for (const Ref<Spinner>& s : w.spinners)
        raw.push_back(s.Get());
    float before = w.spinners[1]->angle;
    benchpair::RunPair(
        state, 1,
        [&] {
            GetBehaviourManager().Update();
            benchmark::ClobberMemory();
        },
        [&] {
            CallUpdateOnEach(raw.data(), raw.size());
            benchmark::ClobberMemory();
        });
    state.counters["per_behaviour_ns"] = state.counters["orvan_ns"].value / kObjects;
    state.counters["per_call_ref_ns"] = state.counters["ref_ns"].value / kObjects;
    // Each side's calls happened: the update pass ran once a round, the reference as often.
    if (w.spinners[1]->angle - before != 2.0f * float(state.iterations()))
        state.SkipWithError("the Update calls did not all run");
}
BENCHMARK(BM_Pair_ScriptUpdatePassVsVirtualCalls)->Unit(benchmark::kMicrosecond);

void CoroutinesYieldingNullOneFrame(benchmark::State& state)
{
    World& w = GetWorld();
    for (const Ref<Spinner>& s : w.spinners)
        s->StartCoroutine("Spin");
    for (auto _ : state)
    {
        ++s_Clock.frameCount;
        s_Clock.frameTime += 0.02;
        s_Clock.currentTime = s_Clock.frameTime;
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    for (const Ref<Spinner>& s : w.spinners)
        s->StopAllCoroutines();
}
BENCHMARK(CoroutinesYieldingNullOneFrame);

// Every behaviour stops its coroutines in the same frame (a scene's objects
// switched off at once): each stop finds only its own behaviour's calls.
void StopAllCoroutinesOfEveryBehaviour(benchmark::State& state)
{
    World& w = GetWorld();
    for (auto _ : state)
    {
        state.PauseTiming();
        for (const Ref<Spinner>& s : w.spinners)
            s->StartCoroutine("Spin");
        state.ResumeTiming();
        for (const Ref<Spinner>& s : w.spinners)
            s->StopAllCoroutines();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(StopAllCoroutinesOfEveryBehaviour)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
