// bench-deps: OrvanScripting
// Calling script methods through the bridge against the C++ baseline on the same
// objects: a behaviour's Update taken from its class cache and invoked through
// the one catching path, against a direct virtual call; and the first and later
// calls of an internal-call wrapper.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Platform/ScriptRuntime/EngineObject.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "bench/BenchPair.h"

using namespace OrvanEngine;

namespace
{
// An empty link that gives the registered class chain the shape Object, Behaviour, MonoBehaviour.
struct Behaviour : OrvanEngine::Object
{
};
// Update is pure virtual, so the reference loop has a real virtual call to make. The class is
// registered with the abstract flag to match.
struct MonoBehaviour : Behaviour
{
    virtual void Update() = 0;
};
// Spinner and Mover do equally small work on one float each, so the measured time is nearly all
// call overhead.
struct Spinner : MonoBehaviour
{
    void Update() override { angle += 1.0f; }
    float angle = 0;
};
struct Mover : MonoBehaviour
{
    void Update() override { x += 0.5f; }
    float x = 0;
};

constexpr int kObjects = 10000;

struct World
{
    std::vector<Ref<MonoBehaviour>> objects;
    // Runs parallel to objects: updates[i] must come from the class of objects[i], since the
    // bridge is given the method and the object as a pair.
    std::vector<const ScriptMethod*> updates; // each object's entry of its class cache
    MonoScriptCache* spinner = nullptr;       // the world's references to the two caches
    MonoScriptCache* mover = nullptr;
    World()
    {
        // Classes are registered base before derived, and the engine image before the game image
        // that builds on it. The method caches are looked up only after that, because they start
        // from the registered script classes.
        ScriptImageBuilder engine = RegisterScriptImage(kEngineImageName);
        engine.Class<OrvanEngine::Object>("OrvanEngine", "Object");
        engine.Class<Behaviour>("OrvanEngine", "Behaviour").Base<OrvanEngine::Object>();
        engine.Class<MonoBehaviour>("OrvanEngine", "MonoBehaviour", kScriptClassAbstract).Base<Behaviour>();
        ScriptImageBuilder game = RegisterScriptImage("Bench.dll");
        game.Class<Spinner>("Game", "Spinner").Base<MonoBehaviour>().Method("Update", &Spinner::Update);
        game.Class<Mover>("Game", "Mover").Base<MonoBehaviour>().Method("Update", &Mover::Update);
        spinner = MonoScriptCache::FindOrBuild(ScriptClassOf<Spinner>(), nullptr);
        mover = MonoScriptCache::FindOrBuild(ScriptClassOf<Mover>(), nullptr);
        for (int i = 0; i < kObjects; ++i)
        {
            // Odd indices get a Spinner and even ones a Mover, 5,000 of each. Neighbours never
            // share a class, so the virtual call changes its target at every step instead of
            // repeating one.
            if (i % 2)
            {
                objects.push_back(New<Spinner>());
                updates.push_back(spinner->GetMethod(kMethodUpdate).method);
            }
            else
            {
                objects.push_back(New<Mover>());
                updates.push_back(mover->GetMethod(kMethodUpdate).method);
            }
        }
    }
};

World& GetWorld()
{
    static World* w = new World();
    return *w;
}

void CachedMethodThroughInvokeAgainstADirectVirtualCall(benchmark::State& state)
{
    World& w = GetWorld();
    auto ours = [&]
    {
        for (size_t i = 0; i < w.objects.size(); ++i)
        {
            // A fresh reference for each call, so an exception caught from one object can't be
            // taken for the next one's.
            Ref<ExceptionObject> exception;
            InvokeScriptMethod(w.updates[i], w.objects[i].Get(), nullptr, &exception);
        }
    };
    {
        auto reference = [&]
        {
            for (const Ref<MonoBehaviour>& o : w.objects)
                o.Get()->Update();
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
}
BENCHMARK(CachedMethodThroughInvokeAgainstADirectVirtualCall);

void CachedMethodThroughScriptingInvocationAgainstADirectVirtualCall(benchmark::State& state)
{
    World& w = GetWorld();
    auto ours = [&]
    {
        for (size_t i = 0; i < w.objects.size(); ++i)
        {
            // Built anew for each call, so the time includes setting up the invocation as well as
            // making it.
            ScriptingInvocation invocation(w.objects[i].Get(), w.updates[i]);
            // Uses the object's index as the context. The indices stay below 10,000, so the
            // narrowing to 32 bits loses nothing.
            invocation.logContext = static_cast<int32_t>(i);
            invocation.Invoke();
        }
    };
    {
        auto reference = [&]
        {
            for (const Ref<MonoBehaviour>& o : w.objects)
                o.Get()->Update();
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
}
BENCHMARK(CachedMethodThroughScriptingInvocationAgainstADirectVirtualCall);

int32_t Twice(int32_t v)
{
    return v * 2;
}

void InternalCallFirstCallAgainstADirectCall(benchmark::State& state)
{
    // The name is registered without a parameter list, while the call sites below spell it with
    // one. Both internal-call benchmarks register it themselves, so either can run alone under a
    // filter.
    RegisterInternalCall("OrvanEngine.BenchCalls::INTERNAL_CALL_Twice", &Twice);
    int32_t sum = 0;
    auto ours = [&]
    {
        // A new call site each time: the call resolves its name first.
        InternalCall<int32_t(int32_t)> site{"OrvanEngine.BenchCalls::INTERNAL_CALL_Twice(System.Int32)"};
        sum += site(3);
        benchmark::DoNotOptimize(sum);
    };
    {
        // The volatile pointer has to be reloaded for each call, which stops the compiler from
        // inlining Twice and removing the call being measured.
        int32_t (*volatile fn)(int32_t) = &Twice;
        int32_t v = 1;
        auto reference = [&]
        {
            // Each result feeds the next call, so the calls can't overlap or be skipped. The mask
            // keeps the doubling from overflowing: v goes 2, 4, 8 up to 32768, then 65536 masks to
            // 0 and v stays 0.
            v = fn(v) & 0xFFFF;
            benchmark::DoNotOptimize(v);
        };
        benchpair::RunPair(state, 100, ours, reference);
    }
}
void InternalCallLaterCallsAgainstADirectCall(benchmark::State& state)
{
    RegisterInternalCall("OrvanEngine.BenchCalls::INTERNAL_CALL_Twice", &Twice);
    // Static, so the site keeps its resolved name when the library enters this function again to
    // settle the iteration count. Only the very first call pays for the lookup.
    static InternalCall<int32_t(int32_t)> site{"OrvanEngine.BenchCalls::INTERNAL_CALL_Twice(System.Int32)"};
    int32_t v = 1;
    auto ours = [&]
    {
        v = site(v) & 0xFFFF;
        benchmark::DoNotOptimize(v);
    };
    {
        int32_t (*volatile fn)(int32_t) = &Twice;
        int32_t v = 1;
        auto reference = [&]
        {
            v = fn(v) & 0xFFFF;
            benchmark::DoNotOptimize(v);
        };
        benchpair::RunPair(state, 1000, ours, reference);
    }
}
BENCHMARK(InternalCallLaterCallsAgainstADirectCall);

BENCHMARK(InternalCallFirstCallAgainstADirectCall);
} // namespace

BENCHMARK_MAIN();
