#include "Game/Bootstrap/GameBootstrap.h"
#include "Game/Heroes/CharacterSplashSettings.h"
#include "Game/Gameplay/Operations/CharacterSpawner.h"

#include "Game/Gameplay/Characters/CharacterAnimationDriver.h"

#include "Game/Config/PerkSettings.h"
#include "Game/Config/PromotionEvents.h"

#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/PerkSettings.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/Goals.h"
#include "Game/Gameplay/Abilities/PerkTriggerService.h"
#include "Game/Gameplay/Abilities/TimeScaleController.h"
#include "Game/Gameplay/Characters/CharacterPoolFactory.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Combat/BoostControllers.h"
#include "Game/Gameplay/Combat/FarMoveQueue.h"
#include "Game/Gameplay/Combat/Projectile.h"
#include "Game/Gameplay/Floors/PlayerFloorFacts.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Operations/ModelOperations.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Operations/ModeRunOps.h"
#include "Game/Gameplay/Operations/StartupConsole.h"
#include "Game/Gameplay/Operations/UnlockableOps.h"
#include "Game/Gameplay/Progress/LevelTables.h"
#include "Game/Gameplay/Rewards/SocialConnectReward.h"
#include "Game/Gameplay/Player/AwayTimeTracker.h"
#include "Game/Gameplay/Player/ChallengeBoard.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerRecordClasses.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Gameplay/Services/GameplayCommands.h"
#include "Game/Gameplay/Services/GameplayFacts.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/CoreServices/GameObjectFactory.h"
#include "Game/Generic/ComponentPoolFactory.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Screens/Widgets/WeightedPicker.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
using OrvanEngine::Ref;

namespace
{
// A pool on the bootstrap's release list: a restart gives everything it lent back.
template <class Pool>
class PoolRelease final : public Core::IRegistration
{
public:
    explicit PoolRelease(std::shared_ptr<Pool> pool) : m_Pool(std::move(pool)) {}
    void Dispose() override { Deref(m_Pool.get()).ReleaseAll(); }

private:
    std::shared_ptr<Pool> m_Pool;
};

void AddService(GameService property, const Ref<OrvanEngine::Transform>& parent)
{
    const GameServiceFactories::ComponentFactory& make = GameServiceFactories::Component(property);
    if (!make)
        ThrowNullReference("No factory makes the gameplay service " + std::to_string(static_cast<int32_t>(property)));
    ServiceRegistry::SetComponent(property, make(parent));
}

// Teardown of one component property: it must hold the service's class (else the
// invalid-cast error); a live component goes with its object; the property is cleared.
template <class T>
void DestroyService(GameService property)
{
    const Ref<OrvanEngine::MonoBehaviour> component = ServiceRegistry::GetComponent(property);
    const Ref<T> typed = CastTo<T>(component, TypeNameOf<T>());
    GameObjectUtil::DestroyComponentAndObject(typed);
    ServiceRegistry::Clear(property);
}

// The core services' persistent root, when they publish one.
Ref<OrvanEngine::Transform> PersistentRoot()
{
    const std::function<Ref<OrvanEngine::Transform>()>& root = GameplayHostSeams::PersistentRoot();
    return root ? root() : nullptr;
}

std::string Counts()
{
    const CharacterPrototypeRegistry* prototypes = ServiceRegistry::get_CharacterPrototypes();
    const Inventory* items = ServiceRegistry::get_Inventory();
    return std::to_string(ServiceRegistry::CountSet()) + " of " + std::to_string(ServiceRegistry::kPropertyCount) + " services, " +
           std::to_string(prototypes ? prototypes->Count() : 0) + " prototypes, " + std::to_string(items ? items->Count() : 0) + " items";
}
} // namespace

std::function<bool()>& GameplayHostSeams::IsGameReady()
{
    static auto* f = new std::function<bool()>();
    return *f;
}
std::function<void(Player&)>& GameplayHostSeams::SavePlayer()
{
    static auto* f = new std::function<void(Player&)>();
    return *f;
}
std::function<OrvanEngine::Ref<OrvanEngine::Transform>()>& GameplayHostSeams::PersistentRoot()
{
    static auto* f = new std::function<OrvanEngine::Ref<OrvanEngine::Transform>()>();
    return *f;
}
Event<>& GameplayHostSeams::ConfigurationChanged()
{
    static auto* e = new Event<>();
    return *e;
}

void GameBootstrap::LogStep(int32_t step)
{
    ++m_StepsRun;
    Log("Gameplay set-up step " + std::to_string(step) + ": " + Counts());
}

OrvanEngine::Enumerator GameBootstrap::SetupServices(bool firstStart)
{
    m_StepsRun = 0;
    // Re-read after every step: a frame passes between steps.
    Ref<GameBootstrap> self(this);
    Ref<OrvanEngine::Transform> parent = Deref(self).get_CachedTransform() ? self->get_CachedTransform() : self->get_transform();

    // Step 0: the bootstrap, the coroutine service, the event hub and the goal keeper.
    ServiceRegistry::set_Bootstrap(Ref<OrvanEngine::MonoBehaviour>(self.Get()));
    ServiceRegistry::set_BootstrapBehaviour(Ref<OrvanEngine::MonoBehaviour>(self.Get()));
    ServiceRegistry::set_Coroutines(std::make_shared<CoroutineService>(self));
    ServiceRegistry::set_Events(GameObjectUtil::CreatePersistentChild<GameEventHub>(parent));
    // The program's console lines wait for the game to be ready.
    StartupConsole::RunAfterGameReady(Deref(ServiceRegistry::get_Events()), ServiceRegistry::get_Coroutines());
    // What the configuration's tables read of characters, prototypes and the player.
    GameplayFacts::Publish(Deref(ServiceRegistry::get_Events()));
    // What the floor, its spawner and its rewards read of the player and the balance.
    PlayerFloorFacts::Publish(Deref(ServiceRegistry::get_Events()));
    // Saves go through the save operation unless something else took the seam.
    if (!GameplayHostSeams::SavePlayer())
        GameplayHostSeams::SavePlayer() = [](Player& player) { SaveOps::Save(&player); };
    // Rewards, level-ups and the record's console words go through their operations.
    ModelOperations::Publish();
    // Subscribes as it is enabled: the hub is there.
    self->m_GoalKeeper = GameObjectUtil::CreatePersistentChild<GoalKeeper>(parent);
    self->m_AwayTime = GameObjectUtil::CreatePersistentChild<AwayTimeTracker>(parent);
    CreatePlayerRecordComponents(parent);
    // Characters owned by the player read its modifier sources through these.
    CharacterSeams::Owners() = std::make_shared<PlayerOwnerFacts>();
    // Every game picks from the start of the same stream, a restart's too.
    PickerStream::Shared().Seed();
    // The kill splashes' cooldown and rolls too: a restart's first splash is judged as a first start's.
    CharacterSplashSettings::ResetForGame();
    self->LogStep(0);
    co_yield nullptr;

    if (firstStart)
    {
        // Step 1: the character pool (six made at once).
        Deref(self);
        Ref<OrvanEngine::Transform> root = PersistentRoot();
        auto characters = std::make_shared<CharacterPool>(std::make_shared<CharacterPoolFactory>(root, kCharacterLayer), 6, PoolGrowth::AddOne, true);
        ServiceRegistry::SetObject(GameService::CharacterPool, characters);
        self->Registrations.push_back(std::make_shared<PoolRelease<CharacterPool>>(characters));
        self->LogStep(1);
        co_yield nullptr;

        // Step 2: the physics-body pool: the projectiles.
        Deref(self);
        auto bodyObjects = std::make_shared<Core::GameObjectFactory>(std::string(), PersistentRoot(), kPhysicsBodyLayer);
        using BodyFactory = ProjectileFactory;
        auto bodies = std::make_shared<PhysicsBodyPool>(std::make_shared<BodyFactory>(bodyObjects), 1, PoolGrowth::AddOne, false);
        ServiceRegistry::SetObject(GameService::PhysicsBodyPool, bodies);
        self->Registrations.push_back(std::make_shared<PoolRelease<PhysicsBodyPool>>(bodies));
        self->LogStep(2);
        co_yield nullptr;

        // Step 3: the area-effect pool, by effect kind.
        Deref(self);
        using EffectPool = KeyedObjectPool<Ref<OrvanEngine::MonoBehaviour>, int32_t>;
        auto effects = std::make_shared<EffectPool>(GameServiceFactories::AreaEffects()(kAreaEffectLayer), 1, GameServiceFactories::AreaEffectSizes()(),
                                                    PoolGrowth::AddOne, false);
        ServiceRegistry::SetObject(GameService::AreaEffectPool, std::shared_ptr<AreaEffectPool>(effects));
        self->Registrations.push_back(std::make_shared<PoolRelease<EffectPool>>(effects));
        self->LogStep(3);
        co_yield nullptr;
    }
    else if (CharacterPool* pool = ServiceRegistry::get_CharacterPool())
    {
        // The pool outlives the restart; its characters would carry their timers, targets and paths
        // (absolute times of the game before) and come out in the order the last game freed them.
        // Made again, the next game takes characters as a first start does.
        pool->Clear();
        pool->Prewarm();
    }

    // Step 4: the spawn picks, the game model and the item catalogue.
    Deref(self);
    ServiceRegistry::SetObject(GameService::SpawnPickTable, GameServiceFactories::SpawnPicks()());
    ServiceRegistry::set_Game(std::shared_ptr<IGameModel>(std::make_shared<GameModel>()));
    ModifierDefinitions::Initialize();
    ChallengeDefinitions::Initialize();
    PromotionEventRegistry::Initialize();
    UnlockableDefinitions::Initialize();
    StartingItems::Initialize();
    ServiceRegistry::set_Inventory(std::make_shared<Inventory>());
    Deref(ServiceRegistry::get_Inventory()).Initialize();
    // The perk and runestone settings before anything rolls a perk.
    PerkSetup::Run();
    self->LogStep(4);
    co_yield nullptr;

    // Step 5: the character prototypes (a bad table cell ends the step: nothing is published).
    Deref(self);
    ServiceRegistry::set_CharacterPrototypes(std::make_shared<CharacterPrototypeRegistry>());
    self->LogStep(5);
    co_yield nullptr;

    // Step 6: the environment presets and the dungeon levels, published at once.
    Deref(self);
    ServiceRegistry::SetObject(GameService::EnvironmentPresets, GameServiceFactories::Presets()());
    self->m_DungeonLevels = GameServiceFactories::DungeonLevels()();
    self->PublishDungeonLevelsNow();
    // What the screens read of level thresholds (P19) and today's bonuses (P26).
    ServiceRegistry::SetObject(GameService::LevelData, std::make_shared<LevelThresholdTable>());
    ServiceRegistry::SetObject(GameService::WeekdaySchedule, std::make_shared<WeekdayBonusSchedule>());
    self->LogStep(6);
    co_yield nullptr;

    // Step 7: component services.
    parent = Deref(self).get_CachedTransform() ? self->get_CachedTransform() : self->get_transform();
    for (GameService p : {GameService::RoutineHostService, GameService::Input, GameService::EffectService, GameService::CombatService,
                          GameService::CameraService, GameService::ModeControl, GameService::AudioService})
        AddService(p, parent);
    self->LogStep(7);
    co_yield nullptr;

    // Step 8.
    parent = Deref(self).get_CachedTransform() ? self->get_CachedTransform() : self->get_transform();
    for (GameService p : {GameService::FloorService, GameService::FloorFlow, GameService::SpawnEffects, GameService::LevelRecordTracker, GameService::FloorScene})
        AddService(p, parent);
    self->LogStep(8);
    co_yield nullptr;

    // Step 9, the last: no yield after it.
    parent = Deref(self).get_CachedTransform() ? self->get_CachedTransform() : self->get_transform();
    AddService(GameService::Presentation, parent);
    {
        std::shared_ptr<StatusWatcher> watcher = GameServiceFactories::Watcher()();
        ServiceRegistry::set_StatusWatcher(std::shared_ptr<IStatusWatcher>(watcher));
        Deref(dynamic_cast<StatusWatcher*>(ServiceRegistry::get_StatusWatcher())).Start();
    }
    for (GameService p : {GameService::BuffService, GameService::Profile, GameService::StateService, GameService::MoveService, GameService::Weather})
        AddService(p, parent);
    ServiceRegistry::SetObject(GameService::Products, GameServiceFactories::Products()());
    for (GameService p : {GameService::Tutorial, GameService::Cheats})
        AddService(p, parent);
    {
        Ref<OrvanEngine::GameObject> root;
        if (ResourceUtil::Exists(kSceneRootPrefabPath))
            root = CastTo<OrvanEngine::GameObject>(ResourceUtil::LoadInstance(kSceneRootPrefabPath), "GameObject");
        else
        {
            // No prefab in the bundle: an empty root carries the component.
            root = OrvanEngine::New<OrvanEngine::GameObject>("GameplayRoot");
            root->AddComponent<GameplaySceneRoot>();
        }
        Deref(root).get_transform()->SetParent(parent, false);
        // The scene's behaviours around the hero: the timed boosts and the health regeneration.
        if (!root->GetComponent<BoostController>())
            root->AddComponent<BoostController>();
        if (!root->GetComponent<HealthRegenerationController>())
            root->AddComponent<HealthRegenerationController>();
        // Stored timed boosts become hero buffs when one is stored.
        if (!root->GetComponent<TimedBoostRestorer>())
            root->AddComponent<TimedBoostRestorer>();
        if (!root->GetComponent<FarMoveQueue>())
            root->AddComponent<FarMoveQueue>();
        // The one writer of the engine's time scale.
        if (!root->GetComponent<TimeScaleController>())
            root->AddComponent<TimeScaleController>();
        if (!root->GetComponent<PerkTriggerService>())
            root->AddComponent<PerkTriggerService>();
        // The one-time reward for connecting a social account, paid while a floor is in play.
        SocialConnectReward::CreateUnder(root->get_transform());
        ServiceRegistry::SetComponent(GameService::SceneRootComponent, Ref<OrvanEngine::MonoBehaviour>(root->GetComponent<GameplaySceneRoot>().Get()));
    }
    self->m_ThresholdRelay = GameServiceFactories::ThresholdRelay()(ServiceRegistry::get_Events(), ServiceRegistry::get_Game());
    self->m_FloorRelay = GameServiceFactories::FloorRelay()(ServiceRegistry::get_Events(), ServiceRegistry::get_FloorService());
    // The fighters' animators follow the fight's events.
    CharacterAnimationDriver::Listen(Deref(ServiceRegistry::get_Events()));
    // Last, so that the operations' own classes keep the console words they took.
    GameplayCommands::RegisterAll();
    self->LogStep(9);
}

void GameBootstrap::TeardownServices()
{
    Deref(m_FloorRelay.get()).Dispose();
    m_FloorRelay.reset();
    Deref(m_ThresholdRelay.get()).Dispose();
    m_ThresholdRelay.reset();
    PlayerFloorFacts::Withdraw();

    for (GameService p : {GameService::Bootstrap, GameService::BootstrapBehaviour, GameService::Coroutines, GameService::Game, GameService::LevelData,
                          GameService::Inventory, GameService::Unused21, GameService::CharacterPrototypes, GameService::EnvironmentPresets,
                          GameService::DungeonLevels, GameService::Unused25, GameService::WeekdaySchedule})
        ServiceRegistry::Clear(p);

    DestroyService<RoutineHostService>(GameService::RoutineHostService);
    DestroyService<GameplayInput>(GameService::Input);
    DestroyService<EffectService>(GameService::EffectService);
    DestroyService<CombatService>(GameService::CombatService);
    for (GameService p : {GameService::CameraService, GameService::ModeControl, GameService::AudioService})
        DestroyService<SupportService>(p);
    DestroyService<FloorService>(GameService::FloorService);
    DestroyService<SupportService>(GameService::FloorFlow);
    DestroyService<SupportService>(GameService::SpawnEffects);
    DestroyService<LevelRecordTracker>(GameService::LevelRecordTracker);
    DestroyService<SupportService>(GameService::FloorScene);
    DestroyService<SupportService>(GameService::Presentation);
    DestroyService<BuffService>(GameService::BuffService);

    Deref(dynamic_cast<StatusWatcher*>(ServiceRegistry::get_StatusWatcher())).Dispose();
    ServiceRegistry::Clear(GameService::StatusWatcher);

    DestroyService<SupportService>(GameService::Profile);
    DestroyService<StateService>(GameService::StateService);
    DestroyService<MoveService>(GameService::MoveService);
    for (GameService p : {GameService::Weather, GameService::Tutorial, GameService::Cheats})
        DestroyService<SupportService>(p);

    GameObjectUtil::DestroyComponentAndObject(m_GoalKeeper);
    m_GoalKeeper = nullptr;
    GameObjectUtil::DestroyComponentAndObject(m_AwayTime);
    m_AwayTime = nullptr;
    m_DungeonLevels.reset();
    // The characters' id numbers count the spawns of one game: the next one starts at 0 again.
    CharacterSpawner::SpawnCount() = 0;
}

void GameBootstrap::OnEnable()
{
    Event<>& changed = GameplayHostSeams::ConfigurationChanged();
    changed -= Delegate<void()>::Bind<&GameBootstrap::PublishDungeonLevels>(Ref<GameBootstrap>(this));
    changed += Delegate<void()>::Bind<&GameBootstrap::PublishDungeonLevels>(Ref<GameBootstrap>(this));
}

void GameBootstrap::OnDisable()
{
    GameplayHostSeams::ConfigurationChanged() -= Delegate<void()>::Bind<&GameBootstrap::PublishDungeonLevels>(Ref<GameBootstrap>(this));
}

void GameBootstrap::PublishDungeonLevels() { ServiceRegistry::set_DungeonLevels(m_DungeonLevels); }

void GameBootstrap::OnApplicationPause(bool paused)
{
    if (!Core::ServiceRegistry::get_AppBootstrap())
        return;
    const std::function<bool()>& ready = GameplayHostSeams::IsGameReady();
    if (!ready || !ready())
        return;
    if (paused)
    {
        SaveGame();
        return;
    }
    // Back from the background: an active run's play time counts again from now,
    // so the time away is never play time.
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    if (!player)
        return;
    if (ModeRunRecord* run = player->modeState.get_ActiveRun())
        run->resumeTime = Deref(GameplaySeams::AppServices().get()).GetUnixTime();
}

void GameBootstrap::OnApplicationQuit()
{
    if (!Core::ServiceRegistry::get_AppBootstrap())
        return;
    const std::function<bool()>& ready = GameplayHostSeams::IsGameReady();
    if (!ready || !ready())
        return;
    Log("Game: saving on quit");
    SaveGame();
}

void GameBootstrap::OnApplicationFocus(bool focused)
{
    if (!OrvanEngine::Application::get_isEditor())
        return;
    if (GameplayHostSeams::SaveOnFocusLoss && !focused)
        SaveGame();
}

void GameBootstrap::SaveGame()
{
    IGameModel* model = ServiceRegistry::get_Game();
    if (!model)
        return;
    Player* player = model->get_Player();
    if (!player)
        return;
    // The active run's play time up to now goes into the save.
    player->modeState.UpdateRunTime();
    if (const std::function<void(Player&)>& save = GameplayHostSeams::SavePlayer())
        save(*player);
}
} // namespace Game
