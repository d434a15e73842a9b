// bench-deps: OrvanGame OrvanScriptingBindings OrvanLoading
// The core services' object paths, against the engine calls they stand on, in
// the same run: 10,000 pooled objects created once and then recycled and handed
// out again through the game-object factory, against Instantiate and Destroy of
// the same prefab each time; and the asset loader instantiating a prefab by
// name, against Resources.Load plus Instantiate called directly.
#include <benchmark/benchmark.h>

#include <vector>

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

// The pool's cycle: every object recycled to rest and taken out again.
void FactoryRecycleTenThousand(benchmark::State& state)
{
    World& w = GetWorld();
    Game::Core::GameObjectFactory factory(w.prefab, w.pool->get_transform(), -1);
    std::vector<Ref<EngineObject>> made;
    for (int i = 0; i < kObjects; ++i)
        made.push_back(factory.Create());
    for (auto _ : state)
    {
        for (const Ref<EngineObject>& o : made)
            factory.Recycle(o);
        for (const Ref<EngineObject>& o : made)
            o->SetActive(true);
        benchmark::ClobberMemory();
    }
    for (const Ref<EngineObject>& o : made)
        OrvanEngine::Object::DestroyImmediate(o);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(FactoryRecycleTenThousand)->Unit(benchmark::kMillisecond);

void InstantiateAndDestroyTenThousand(benchmark::State& state)
{
    World& w = GetWorld();
    std::vector<Ref<EngineObject>> made;
    made.reserve(kObjects);
    for (auto _ : state)
    {
        for (int i = 0; i < kObjects; ++i)
        {
            Ref<EngineObject> o = OrvanEngine::Object::Instantiate<EngineObject>(w.prefab);
            o->get_transform()->SetParent(w.pool->get_transform());
            made.push_back(o);
        }
        for (const Ref<EngineObject>& o : made)
            OrvanEngine::Object::DestroyImmediate(o);
        made.clear();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(InstantiateAndDestroyTenThousand)->Unit(benchmark::kMillisecond);

// The same, with each clone activated as the pool's hand-out activates it: the
// prefab is inactive, so the clones above are never activated (nor deactivated
// when destroyed), where the pool's cycle pays both.
void InstantiateActivateAndDestroyTenThousand(benchmark::State& state)
{
    World& w = GetWorld();
    std::vector<Ref<EngineObject>> made;
    made.reserve(kObjects);
    for (auto _ : state)
    {
        for (int i = 0; i < kObjects; ++i)
        {
            Ref<EngineObject> o = OrvanEngine::Object::Instantiate<EngineObject>(w.prefab);
            o->get_transform()->SetParent(w.pool->get_transform());
            o->SetActive(true);
            made.push_back(o);
        }
        for (const Ref<EngineObject>& o : made)
            OrvanEngine::Object::DestroyImmediate(o);
        made.clear();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(InstantiateActivateAndDestroyTenThousand)->Unit(benchmark::kMillisecond);

void AssetLoaderInstantiateByName(benchmark::State& state)
{
    World& w = GetWorld();
    for (auto _ : state)
    {
        Ref<EngineObject> o = w.loader->Instantiate(kPrefabPath);
        OrvanEngine::Object::DestroyImmediate(o);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AssetLoaderInstantiateByName);

void ResourcesLoadThenInstantiate(benchmark::State& state)
{
    GetWorld();
    for (auto _ : state)
    {
        Ref<EngineObject> prefab = OrvanEngine::Resources::Load<EngineObject>(kPrefabPath);
        Ref<EngineObject> o = OrvanEngine::Object::Instantiate<EngineObject>(prefab);
        OrvanEngine::Object::DestroyImmediate(o);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ResourcesLoadThenInstantiate);
} // namespace

BENCHMARK_MAIN();
