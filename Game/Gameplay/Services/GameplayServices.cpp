/*
 * Keeps one process-wide table of functions that create the gameplay services, relays and
 * registries, and gives access to each entry so that it can be replaced. The defaults come from
 * the Factories constructor and member initialisers, and Reset brings them back. Nothing is
 * created when the table is built; an object appears only when its function is called. The rest is
 * behaviour of some of those services, which work on the current floor or the current time-scale
 * controller and do little or nothing when there is none, and the registration of their classes
 * with the script image.
 */
#include "Game/Gameplay/Services/GameplayServices.h"

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Gameplay/Abilities/AbilityService.h"
#include "Game/Gameplay/Abilities/TimeScaleController.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Combat/AreaEffect.h"
#include "Game/Gameplay/Combat/GameplayRelays.h"
#include "Game/Gameplay/Floors/CompanionService.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Gameplay/Services/RunServices.h"
#include "Game/Generic/GameObjectUtil.h"
#include "ScriptApi/System.h"

namespace Game
{
// The count belongs to the whole battlefield; the character only decides whether it applies. With
// a groupCount of 3, a character on the field gets 3 and one that is not gets 0, as does every
// character while there is no model, floor or battlefield. Characters are matched by address, so a
// copy does not count as present.
int32_t StateService::GetCountFor(const Character& character, const void*) const
{
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    const Battlefield* field = floor ? floor->battlefield.get() : nullptr;
    if (!field)
        return 0;
    for (const CharacterRef& c : field->characters)
        if (c.get() == &character)
            return field->groupCount;
    return 0;
}

namespace
{
// Returns a function and creates nothing yet; each call of that function makes a new child of type
// T under the parent it is given and hands it back as a plain MonoBehaviour reference.
template <class T>
GameServiceFactories::ComponentFactory PersistentChild()
{
    return [](const OrvanEngine::Ref<OrvanEngine::Transform>& parent) {
        return OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(GameObjectUtil::CreatePersistentChild<T>(parent).Get());
    };
}

// The initialisers are the defaults, which is why a freshly constructed object is all that Reset
// needs. A new slot should get its default here, otherwise it is an empty function after each
// Reset.
struct Factories
{
    std::array<GameServiceFactories::ComponentFactory, ServiceRegistry::kPropertyCount> components;
    std::function<std::shared_ptr<StatusWatcher>()> watcher = [] { return std::make_shared<StatusWatcher>(); };
    std::function<std::shared_ptr<SpawnPickTable>()> spawnPicks = [] { return std::make_shared<SpawnPickTable>(); };
    std::function<std::shared_ptr<EnvironmentPresetRegistry>()> presets = &EnvironmentPresetRegistry::Load;
    std::function<std::shared_ptr<DungeonLevelRegistry>()> dungeonLevels = [] { return DungeonLevelRegistry::Load(); };
    std::function<std::shared_ptr<ProductRegistry>()> products = &Products::Create;
    std::function<std::shared_ptr<IKeyedObjectFactory<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>, int32_t>>(int32_t)> areaEffects = [](int32_t layer) {
        return std::make_shared<AreaEffectFactory>(layer);
    };
    // Gives the kinds 1 to 4, both ends included, the size 1 each. The dictionary is returned as
    // const, so a caller that wants other sizes has to replace the function.
    std::function<std::shared_ptr<const OrderedDict<int32_t, int32_t>>()> areaEffectSizes = [] {
        auto sizes = std::make_shared<OrderedDict<int32_t, int32_t>>();
        for (int32_t kind = 1; kind <= 4; ++kind)
            sizes->Set(kind, 1);
        return std::shared_ptr<const OrderedDict<int32_t, int32_t>>(sizes);
    };
    std::function<std::shared_ptr<IGameplayRelay>(IGameEvents*, IGameModel*)> thresholdRelay = [](IGameEvents* events, IGameModel* model) {
        return std::make_shared<MultiKillRelay>(events, model);
    };
    std::function<std::shared_ptr<IGameplayRelay>(IGameEvents*, OrvanEngine::Ref<FloorService>)> floorRelay = [](IGameEvents* events,
                                                                                                              OrvanEngine::Ref<FloorService> service) {
        return std::make_shared<CompanionRefreshTrigger>(events, std::move(service));
    };

    // The property decides the slot and the template argument decides the class, and the two can
    // differ: CombatService is filled by AbilityService, and FloorService by CompanionService. A
    // property not set here keeps an empty std::function, and calling that throws
    // std::bad_function_call.
    Factories()
    {
        using S = GameService;
        auto set = [this](S p, GameServiceFactories::ComponentFactory f) { components[static_cast<size_t>(p)] = std::move(f); };
        set(S::RoutineHostService, PersistentChild<RoutineHostService>());
        set(S::Input, PersistentChild<GameplayInput>());
        set(S::EffectService, PersistentChild<EffectService>());
        set(S::CombatService, PersistentChild<AbilityService>());
        set(S::FloorService, PersistentChild<CompanionService>());
        set(S::LevelRecordTracker, PersistentChild<LevelRecordTracker>());
        set(S::BuffService, PersistentChild<BuffService>());
        set(S::StateService, PersistentChild<StateService>());
        set(S::MoveService, PersistentChild<MoveService>());
        set(S::ModeControl, PersistentChild<RewardRulesService>());
        set(S::FloorFlow, PersistentChild<FloorFlowSwitch>());
        // These nine properties share a class but not an object, because each slot's function
        // creates its own child when it runs.
        for (S p : {S::CameraService, S::AudioService, S::SpawnEffects, S::FloorScene, S::Presentation, S::Profile, S::Weather, S::Tutorial, S::Cheats})
            set(p, PersistentChild<SupportService>());
    }
};
// Built at first use and never deleted, so the table can still be reached while other static
// objects are being destroyed at exit.
Factories& All()
{
    static auto* f = new Factories();
    return *f;
}
} // namespace

namespace
{
// The current floor's area effects, last first (an end takes itself off the list).
std::vector<OrvanEngine::Ref<AreaEffect>> FieldEffects()
{
    // A separate list of references, so callers can end effects while the floor's own list
    // shrinks. Effects A, B, C on the floor come back as C, B, A; without a floor the list is
    // empty.
    std::vector<OrvanEngine::Ref<AreaEffect>> effects;
    IGameModel* game = ServiceRegistry::get_Game();
    FloorState* floor = game ? game->get_CurrentFloor() : nullptr;
    if (!floor)
        return effects;
    for (auto it = floor->areaEffects.rbegin(); it != floor->areaEffects.rend(); ++it)
        if (auto* effect = dynamic_cast<AreaEffect*>(it->Get()))
            effects.emplace_back(effect);
    return effects;
}
} // namespace

// Ends the effects that the predicate picks; an empty predicate ends none. The unnamed integer has
// no influence.
void EffectService::ClearEffects(Predicate pick, int32_t)
{
    for (const OrvanEngine::Ref<AreaEffect>& effect : FieldEffects())
    {
        const Character* owner = effect->get_Owner();
        // An effect without an owner is presented to the predicate as an enemy's, so a predicate
        // that picks enemy effects picks ownerless ones too.
        const PlayingEffect seen{effect->get_Kind(), !owner || owner->IsEnemy};
        if (pick && pick(seen))
            effect->End();
    }
}

// A null owner stands for everybody and ends every area effect on the floor. With atOnce false the
// call changes nothing, whatever the owner.
void EffectService::EndEffects(Character* owner, bool atOnce)
{
    if (!atOnce)
        return;
    for (const OrvanEngine::Ref<AreaEffect>& effect : FieldEffects())
        if (!owner || effect->get_Owner() == owner)
            effect->End();
}

// This and the accessors below return a reference into the shared table, so assigning to the
// result changes what later creations produce, while objects already made stay as they are. A
// property outside the array throws std::out_of_range from at().
GameServiceFactories::ComponentFactory& GameServiceFactories::Component(GameService property) { return All().components.at(static_cast<size_t>(property)); }
std::function<std::shared_ptr<StatusWatcher>()>& GameServiceFactories::Watcher() { return All().watcher; }
std::function<std::shared_ptr<SpawnPickTable>()>& GameServiceFactories::SpawnPicks() { return All().spawnPicks; }
std::function<std::shared_ptr<EnvironmentPresetRegistry>()>& GameServiceFactories::Presets() { return All().presets; }
std::function<std::shared_ptr<DungeonLevelRegistry>()>& GameServiceFactories::DungeonLevels() { return All().dungeonLevels; }
std::function<std::shared_ptr<ProductRegistry>()>& GameServiceFactories::Products() { return All().products; }
std::function<std::shared_ptr<IKeyedObjectFactory<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>, int32_t>>(int32_t layer)>& GameServiceFactories::AreaEffects()
{
    return All().areaEffects;
}
std::function<std::shared_ptr<const OrderedDict<int32_t, int32_t>>()>& GameServiceFactories::AreaEffectSizes() { return All().areaEffectSizes; }
std::function<std::shared_ptr<IGameplayRelay>(IGameEvents*, IGameModel*)>& GameServiceFactories::ThresholdRelay() { return All().thresholdRelay; }
std::function<std::shared_ptr<IGameplayRelay>(IGameEvents*, OrvanEngine::Ref<FloorService>)>& GameServiceFactories::FloorRelay() { return All().floorRelay; }
// Tells success by reading the scale back after setting it. If 2 is asked for and 1 is read back,
// the answer is false and no line is logged. A NaN is answered with false as well, since it
// compares unequal even to itself.
bool GameplayInput::SetSpeed(float speed)
{
    TimeScaleController* controller = TimeScaleController::Current();
    if (!controller)
    {
        LogWarning("Gameplay input: no time-scale controller takes the speed " + ToText(speed));
        return false;
    }
    controller->set_BaseScale(speed);
    // The controller refuses what the engine cannot hold; only a kept speed is told.
    if (controller->get_BaseScale() != speed)
        return false;
    Log("Gameplay input: speed " + ToText(speed));
    return true;
}

// Assigns into the existing table instead of making a new one, so references taken earlier from
// the accessors stay valid and then show the defaults.
void GameServiceFactories::Reset() { All() = Factories(); }

// Each class is registered under a namespace and name given as text, separate from the C++
// identifier, so renaming a class or a bound method means changing both. Only LevelRecordTracker
// and CharacterMover bind methods here; the ability, companion, buff and run services are left to
// their own registration functions.
void RegisterGameplayServiceClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    img.Class<RoutineHostService>("Game", "RoutineHostService").Base<MonoBehaviour>();
    img.Class<GameplayInput>("Game", "GameplayInput").Base<MonoBehaviour>();
    img.Class<EffectService>("Game", "EffectService").Base<MonoBehaviour>();
    img.Class<CombatService>("Game", "CombatService").Base<MonoBehaviour>();
    RegisterAbilityServiceClass(img);
    img.Class<FloorService>("Game", "FloorService").Base<MonoBehaviour>();
    RegisterCompanionServiceClass(img);
    img.Class<LevelRecordTracker>("Game", "LevelRecordTracker")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &LevelRecordTracker::OnEnable)
        .Method("OnDisable", &LevelRecordTracker::OnDisable)
        .Method("Update", &LevelRecordTracker::Update);
    RegisterBuffServiceClass(img);
    img.Class<StateService>("Game", "StateService").Base<MonoBehaviour>();
    img.Class<MoveService>("Game", "MoveService").Base<MonoBehaviour>();
    img.Class<SupportService>("Game", "SupportService").Base<MonoBehaviour>();
    RegisterRunServiceClasses(img);
    img.Class<GameplaySceneRoot>("Game", "GameplaySceneRoot").Base<MonoBehaviour>();
    img.Class<PooledPhysicsBody>("Game", "PooledPhysicsBody").Base<MonoBehaviour>();
    img.Class<CharacterMover>("Game", "CharacterMover")
        .Base<MonoBehaviour>()
        .Method("Awake", &CharacterMover::Awake)
        .Method("Update", &CharacterMover::Update)
        .Method("FixedUpdate", &CharacterMover::FixedUpdate);
}
} // namespace Game
