// bench-deps: OrvanGame OrvanScriptingBindings OrvanLoading
// The core services' object paths, against the engine calls they stand on, in
// the same run: 10,000 pooled objects created once and then recycled and handed
// out again through the game-object factory, against Instantiate and Destroy of
// the same prefab each time; and the asset loader instantiating a prefab by
// name, against Resources.Load plus Instantiate called directly.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Scripting/Bindings/AppStateBindings.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/GameObjectFactory.h"
#include "Game/Bootstrap/GameScriptClasses.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Resources/ResourceManager.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Objects/ObjectsClasses.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/ResourceBindings.h"
#include "Runtime/Scripting/Bindings/SceneBindings.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "Runtime/Scripting/EngineScriptLibrary.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TypedLookups.h"
#include "bench/BenchPair.h"

namespace
{
using OrvanEngine::Ref;
using EngineObject = OrvanEngine::GameObject;

constexpr int kObjects = 10000;
constexpr const char* kPrefabPath = "Props/Crate";

struct World
{
    Ref<EngineObject> prefab;
    Ref<EngineObject> pool;
    Ref<Game::Core::AssetLoader> loader;

    World()
    {
        Thread::SetCurrentThreadAsMainThread();
        ExecuteStaticInitializers();
        InitializeLoadingModuleClasses();
        InitializeObjectsModuleClasses();
        if (!GetPersistentManagerPtr())
            CreatePersistentManager();
        auto* resources = CreateObjectFromCode<ResourceManager>();
        SetManager(kTagManager, CreateObjectFromCode<TagManager>());
        SetManager(kDelayedCallManager, CreateObjectFromCode<DelayedCallManager>());
        OrvanEngine::RegisterEngineScriptLibraryClasses();
        OrvanEngine::RegisterOrvanEngineScriptClasses();
        // The game's presentation classes derive from the UI library's.
        OrvanEngine::UI::RegisterUIScriptClasses();
        Game::RegisterGameScriptClasses();
        GetCoreScriptingClasses();
        InstallBindingObjectHooks();
        InstallScriptBehaviourHooks();
        RegisterBehaviourBindings();
        RegisterTimeBindings();   // coroutine waits read the clocks
        RegisterComponentBindings();
        RegisterGameObjectBindings();
        RegisterObjectBindings();
        RegisterTransformBindings();
        RegisterResourceBindings();
        InstallResourceScriptingHooks();
        RegisterSceneBindings();
        InstallSceneScriptingHooks();
        // The prefab: a crate with two parts, listed under its path.
        prefab = OrvanEngine::New<EngineObject>("Crate");
        for (const char* part : {"Lid", "Body"})
            OrvanEngine::New<EngineObject>(part)->get_transform()->SetParent(prefab->get_transform());
        prefab->SetActive(false);
        resources->AddResource("props/crate", prefab->GetInstanceID());
        SetManager(kResourceManager, resources);
        pool = OrvanEngine::New<EngineObject>("Pool");
        loader = OrvanEngine::New<EngineObject>("Loader")->AddComponent<Game::Core::AssetLoader>();
    }
};

World& GetWorld()
{
    static World* w = new World();
    return *w;
}

// The pool's cycle (every object recycled to rest and taken out again) against
// Instantiate and Destroy of the same prefab, each clone activated or not. Activated as
// the pool's hand-out activates it is the like-for-like: the prefab is inactive, so
// clones not activated are never activated (nor deactivated when destroyed), where the
// pool's cycle pays both.
void FactoryRecycleTenThousandAgainstInstantiateAndDestroy(benchmark::State& state)
{
    World& w = GetWorld();
    const bool activate = state.range(0) != 0;
    Game::Core::GameObjectFactory factory(w.prefab, w.pool->get_transform(), -1);
    std::vector<Ref<EngineObject>> pooled;
    for (int i = 0; i < kObjects; ++i)
        pooled.push_back(factory.Create());
    auto ours = [&]
    {
        for (const Ref<EngineObject>& o : pooled)
            factory.Recycle(o);
        for (const Ref<EngineObject>& o : pooled)
            o->SetActive(true);
        benchmark::ClobberMemory();
    };
    std::vector<Ref<EngineObject>> made;
    made.reserve(kObjects);
    auto reference = [&]
    {
        for (int i = 0; i < kObjects; ++i)
        {
            Ref<EngineObject> o = OrvanEngine::Object::Instantiate<EngineObject>(w.prefab);
            o->get_transform()->SetParent(w.pool->get_transform());
            if (activate)
                o->SetActive(true);
            made.push_back(o);
        }
        for (const Ref<EngineObject>& o : made)
            OrvanEngine::Object::DestroyImmediate(o);
        made.clear();
    };
    benchpair::RunPair(state, 1, ours, reference);
    for (const Ref<EngineObject>& o : pooled)
        OrvanEngine::Object::DestroyImmediate(o);
}
BENCHMARK(FactoryRecycleTenThousandAgainstInstantiateAndDestroy)->ArgName("activated")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void AssetLoaderInstantiateByNameAgainstResourcesLoadThenInstantiate(benchmark::State& state)
{
    World& w = GetWorld();
    auto ours = [&]
    {
        Ref<EngineObject> o = w.loader->Instantiate(kPrefabPath);
        OrvanEngine::Object::DestroyImmediate(o);
    };
    {
        GetWorld();
        auto reference = [&]
        {
            Ref<EngineObject> prefab = OrvanEngine::Resources::Load<EngineObject>(kPrefabPath);
            Ref<EngineObject> o = OrvanEngine::Object::Instantiate<EngineObject>(prefab);
            OrvanEngine::Object::DestroyImmediate(o);
        };
        benchpair::RunPair(state, 16, ours, reference);
    }
}
BENCHMARK(AssetLoaderInstantiateByNameAgainstResourcesLoadThenInstantiate);
} // namespace

BENCHMARK_MAIN();
