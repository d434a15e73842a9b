// bench-deps: OrvanGame OrvanScriptingBindings OrvanLoading
// Member paths read 100,000 times through the cached member chain, against as
// many full resolves of the same path (component by name, then each member by
// name), in the same run, on a three-step path through two objects.
#include <benchmark/benchmark.h>

#include "Runtime/Scripting/Bindings/AppStateBindings.h"
#include "bench/BenchPair.h"

#include "Game/Utilities/Testing/MemberPath.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Objects/ObjectsClasses.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"
#include "Runtime/Scripting/EngineScriptLibrary.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace
{
using OrvanEngine::Ref;
// Builds a tiny object chain, registers its classes and fields by name, and reads one integer at
// its end through two MemberPath objects. One is resolved with true and the other with false, and
// that flag is the whole difference between the timed loops. The engine set-up lives in a World
// that is made once, before timing, because paths can be looked up by name after the registration
// has supplied those names.
constexpr int kReads = 100000;

class BenchInner : public OrvanEngine::ScriptObject
{
public:
    int32_t level = 3;
};
class BenchHolder : public OrvanEngine::ScriptObject
{
public:
    // Created together with its owner, as the holder is in BenchProbe, so the path meets no null
    // reference on its way to level.
    Ref<BenchInner> inner = OrvanEngine::New<BenchInner>();
};
class BenchProbe : public OrvanEngine::MonoBehaviour
{
public:
    Ref<BenchHolder> holder = OrvanEngine::New<BenchHolder>();
};

struct World
{
    Ref<OrvanEngine::GameObject> go;
    // The order matters: the thread and static initialisers come first, then the module classes,
    // managers and bindings, then the bench's own classes, and last the object that uses them.
    World()
    {
        Thread::SetCurrentThreadAsMainThread();
        ExecuteStaticInitializers();
        InitializeLoadingModuleClasses();
        InitializeObjectsModuleClasses();
        // Creates the manager if none exists yet, leaving one that earlier initialisation made in
        // place.
        if (!GetPersistentManagerPtr())
            CreatePersistentManager();
        SetManager(kTagManager, CreateObjectFromCode<TagManager>());
        OrvanEngine::RegisterEngineScriptLibraryClasses();
        OrvanEngine::RegisterOrvanEngineScriptClasses();
        GetCoreScriptingClasses();
        InstallBindingObjectHooks();
        InstallScriptBehaviourHooks();
        RegisterBehaviourBindings();
        RegisterTimeBindings();   // coroutine waits read the clocks
        RegisterComponentBindings();
        RegisterGameObjectBindings();
        RegisterObjectBindings();
        OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("MemberPathBench.dll");
        // These strings, not the C++ identifiers, are what the path
        // "BenchProbe.holder.inner.level" has to match, so a renamed field needs both changed.
        img.Class<BenchInner>("Bench", "BenchInner").Field("level", &BenchInner::level);
        img.Class<BenchHolder>("Bench", "BenchHolder").Field("inner", &BenchHolder::inner);
        img.Class<BenchProbe>("Bench", "BenchProbe").Base<OrvanEngine::MonoBehaviour>().Field("holder", &BenchProbe::holder);
        go = OrvanEngine::New<OrvanEngine::GameObject>("Probe");
        go->AddComponent<BenchProbe>();
    }
};
World& GetWorld()
{
    // Never deleted, so its GameObject reference is not released during static destruction at
    // exit.
    static World* w = new World();
    return *w;
}

void BM_Pair_CachedReadsVsFullResolves(benchmark::State& state)
{
    World& w = GetWorld();
    Game::MemberPath cached(w.go, "BenchProbe.holder.inner.level");
    // A separate object, so full resolves cannot disturb the chain held by the cached one.
    Game::MemberPath full(w.go, "BenchProbe.holder.inner.level");
    // Also walks both paths once before timing. The early return is needed because the loops call
    // Get on each result without checking it.
    if (!cached.Resolve(true) || !full.Resolve(false))
    {
        state.SkipWithError("the path did not resolve");
        return;
    }
    benchpair::RunPair(
        state, 1,
        [&] {
            for (int i = 0; i < kReads; ++i)
                benchmark::DoNotOptimize(cached.Resolve(true).Get());
        },
        [&] {
            for (int i = 0; i < kReads; ++i)
                benchmark::DoNotOptimize(full.Resolve(false).Get());
        });
    state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_Pair_CachedReadsVsFullResolves)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
