#pragma once
// The gameplay services' registry: 42 properties, numbered 0 to 41, that the
// gameplay bootstrap fills over its ten set-up steps and empties (all but the
// kept ones) in its teardown. Every raiser and subscriber fetches what it needs
// at the moment it needs it; a property not set reads as none.
//
// Component services are held weakly (they live with their game objects);
// plain services are owned by the registry.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Game/Generic/KeyedObjectPool.h"
#include "Game/Generic/ObjectPool.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class IGameEvents;
class GameEventHub;
class IGameModel;
class IEffectService;
class ICoroutineService;
class Character;
class Inventory;
class CharacterPrototypeRegistry;
class DungeonLevelRegistry;
class EnvironmentPresetRegistry;
class SpawnPickTable;
class ProductRegistry;
class StatusWatcher;
class IBuffQueries;
class IStatusWatcher;
class PooledPhysicsBody;
class RoutineHostService;
class GameplayInput;
class CombatService;
class FloorService;
class LevelRecordTracker;
class BuffService;
class StateService;
class MoveService;
class GameplaySceneRoot;

// The property numbers.
enum class GameService : int32_t
{
    Bootstrap = 0, BootstrapBehaviour, Coroutines, Events, Game, CharacterPool, PhysicsBodyPool, AreaEffectPool,
    RoutineHostService, Unused9, Input, EffectService, CombatService, CameraService, ModeControl, AudioService,
    FloorService, FloorFlow, SpawnEffects, LevelData, Inventory, Unused21, CharacterPrototypes, DungeonLevels,
    EnvironmentPresets, Unused25, WeekdaySchedule, LevelRecordTracker, Unused28, SpawnPickTable, FloorScene,
    Presentation, BuffService, Profile, StateService, MoveService, Weather, Products, Tutorial, Cheats,
    StatusWatcher, SceneRootComponent,
};

using AreaEffectPool = IKeyedObjectPool<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>, int32_t>;
using PhysicsBodyPool = ObjectPool<OrvanEngine::Ref<PooledPhysicsBody>>;

struct ServiceRegistry
{
    static constexpr int32_t kPropertyCount = 42;
    // Whether the property holds an object (a destroyed component holds none).
    static bool IsSet(GameService property);
    static int32_t CountSet();

    // ---- Generic access ------------------------------------------------------
    static OrvanEngine::Ref<OrvanEngine::MonoBehaviour> GetComponent(GameService property);
    template <class T>
    static OrvanEngine::Ref<T> GetComponentAs(GameService property)
    {
        return OrvanEngine::Ref<T>(dynamic_cast<T*>(GetComponent(property).Get()));
    }
    static void SetComponent(GameService property, const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& component);
    static std::shared_ptr<void> GetObject(GameService property);
    // The object itself, without taking a share of it (the readers' path,
    // inline: every stat query asks for the game model and the buff service).
    static void* GetObjectPointer(GameService property)
    {
        const size_t i = static_cast<size_t>(property);
        if (i >= s_ObjectPointers.size()) [[unlikely]]
            ThrowPropertyOutOfRange();
        return s_ObjectPointers[i];
    }
    template <class T>
    static T* GetObjectAs(GameService property)
    {
        return static_cast<T*>(GetObjectPointer(property));
    }
    static void SetObject(GameService property, std::shared_ptr<void> object);
    // The property back to none.
    static void Clear(GameService property);

    // ---- 0, 1: the bootstrap ---------------------------------------------------
    static OrvanEngine::Ref<OrvanEngine::MonoBehaviour> get_Bootstrap() { return GetComponent(GameService::Bootstrap); }
    static void set_Bootstrap(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& bootstrap) { SetComponent(GameService::Bootstrap, bootstrap); }
    static OrvanEngine::Ref<OrvanEngine::MonoBehaviour> get_BootstrapBehaviour() { return GetComponent(GameService::BootstrapBehaviour); }
    static void set_BootstrapBehaviour(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& b) { SetComponent(GameService::BootstrapBehaviour, b); }
    // ---- 2: the coroutine service -----------------------------------------------
    static ICoroutineService* get_Coroutines() { return GetObjectAs<ICoroutineService>(GameService::Coroutines); }
    static void set_Coroutines(std::shared_ptr<ICoroutineService> service);
    // ---- 3: the event hub ---------------------------------------------------------
    static IGameEvents* get_Events();
    // The component hub is held weakly: it lives with its game object.
    static void set_Events(const OrvanEngine::Ref<GameEventHub>& hub);
    // A plain-object hub is kept by the registry.
    static void set_Events(std::shared_ptr<IGameEvents> hub);
    static void ClearEvents();
    // Counts the hubs put in place (0 before the first): a service living through a restart
    // tells by it that its hub was replaced, where the new hub may sit at the old one's address.
    static uint64_t EventsGeneration();
    // Keeps the current hub's object alive for as long as the holder lives, so that a
    // listener taking itself off at teardown never reaches a hub whose game object went first.
    static std::shared_ptr<void> HoldEvents();
    // ---- 4: the game model ----------------------------------------------------------
    static IGameModel* get_Game() { return GetObjectAs<IGameModel>(GameService::Game); }
    static void set_Game(std::shared_ptr<IGameModel> model);
    // ---- 5 to 7: the pools ------------------------------------------------------------
    static ObjectPool<std::shared_ptr<Character>>* get_CharacterPool() { return GetObjectAs<ObjectPool<std::shared_ptr<Character>>>(GameService::CharacterPool); }
    static PhysicsBodyPool* get_PhysicsBodyPool() { return GetObjectAs<PhysicsBodyPool>(GameService::PhysicsBodyPool); }
    static AreaEffectPool* get_AreaEffectPool() { return GetObjectAs<AreaEffectPool>(GameService::AreaEffectPool); }
    // ---- Component services ----------------------------------------------------------
    static OrvanEngine::Ref<RoutineHostService> get_RoutineHostService();
    static OrvanEngine::Ref<GameplayInput> get_Input();
    // The effect component, or a plain-object effect service when one was set.
    static IEffectService* get_EffectService();
    static void set_EffectService(std::shared_ptr<IEffectService> service);
    static OrvanEngine::Ref<CombatService> get_CombatService();
    static OrvanEngine::Ref<FloorService> get_FloorService();
    static OrvanEngine::Ref<LevelRecordTracker> get_LevelRecordTracker();
    // The buff service's answers (the component of property 32, or a plain object set for it).
    static IBuffQueries* get_BuffService()
    {
        if (void* object = GetObjectPointer(GameService::BuffService))
            return static_cast<IBuffQueries*>(object);
        return GetBuffComponent();
    }
    static void set_BuffService(std::shared_ptr<IBuffQueries> service);
    static OrvanEngine::Ref<StateService> get_StateService();
    static OrvanEngine::Ref<GameplaySceneRoot> get_SceneRootComponent();
    // ---- Plain services -----------------------------------------------------------------
    static Inventory* get_Inventory() { return GetObjectAs<Inventory>(GameService::Inventory); }
    static void set_Inventory(std::shared_ptr<Inventory> inventory);
    static CharacterPrototypeRegistry* get_CharacterPrototypes() { return GetObjectAs<CharacterPrototypeRegistry>(GameService::CharacterPrototypes); }
    static void set_CharacterPrototypes(std::shared_ptr<CharacterPrototypeRegistry> registry);
    static DungeonLevelRegistry* get_DungeonLevels() { return GetObjectAs<DungeonLevelRegistry>(GameService::DungeonLevels); }
    static void set_DungeonLevels(std::shared_ptr<DungeonLevelRegistry> registry);
    static EnvironmentPresetRegistry* get_EnvironmentPresets() { return GetObjectAs<EnvironmentPresetRegistry>(GameService::EnvironmentPresets); }
    static SpawnPickTable* get_SpawnPickTable() { return GetObjectAs<SpawnPickTable>(GameService::SpawnPickTable); }
    static ProductRegistry* get_Products() { return GetObjectAs<ProductRegistry>(GameService::Products); }
    // The status watcher (or a plain watcher set for it).
    static IStatusWatcher* get_StatusWatcher();
    static void set_StatusWatcher(std::shared_ptr<IStatusWatcher> watcher);

    // Every property but the event hub back to none (tests).
    static void ClearServices();

private:
    [[noreturn]] static void ThrowPropertyOutOfRange();
    static IBuffQueries* GetBuffComponent();
    // Each property's object pointer, kept beside the shares the .cpp holds.
    static inline std::array<void*, kPropertyCount> s_ObjectPointers{};
};

} // namespace Game
