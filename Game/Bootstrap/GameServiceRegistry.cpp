/*
 * Stores what the static ServiceRegistry calls read and write, in one table shared by the whole
 * process. A property holds either a weak component or an owned object, and setting one kind
 * empties the other; the raw pointers that the header's inline readers use are updated along with
 * the owned objects. The event hub lives outside that table, with a counter that goes up whenever
 * the hub is replaced or cleared. GameHubListening remembers the counter's value at joining and
 * compares it later to tell whether its hub is still in place.
 */
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/GameHubListening.h"

#include <array>
#include <stdexcept>

#include "Game/Base/Errors.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Services/GameplayServices.h"

namespace Game
{
namespace
{
// At most one of the two is filled, because SetComponent and SetObject each empty the other.
struct Property
{
    OrvanEngine::WeakRef<OrvanEngine::MonoBehaviour> component;
    std::shared_ptr<void> object;
};
struct GameEntries
{
    // Indexed by property number. The Events slot is not where the hub is kept: get_Events reads
    // the two fields below, so a hub goes in through set_Events and not through SetObject.
    std::array<Property, ServiceRegistry::kPropertyCount> properties;
    OrvanEngine::WeakRef<GameEventHub> hubComponent;
    std::shared_ptr<IGameEvents> hubObject;
};
GameEntries& Entries()
{
    // Never destroyed: readers may run while the process exits.
    static GameEntries* entries = new GameEntries();
    return *entries;
}
// at() throws std::out_of_range for a number outside 0 to 41; -1 becomes a huge size_t and throws
// too.
Property& PropertyAt(GameService p) { return Entries().properties.at(static_cast<size_t>(p)); }
} // namespace

bool ServiceRegistry::IsSet(GameService p)
{
    if (p == GameService::Events)
        return get_Events() != nullptr;
    const Property& e = PropertyAt(p);
    return e.object || e.component.Lock();
}

int32_t ServiceRegistry::CountSet()
{
    // Counts the hub as well, since IsSet sends Events to get_Events. With only a hub and a game
    // model set, the result is 2.
    int32_t n = 0;
    for (int32_t i = 0; i < kPropertyCount; ++i)
        n += IsSet(static_cast<GameService>(i)) ? 1 : 0;
    return n;
}

OrvanEngine::Ref<OrvanEngine::MonoBehaviour> ServiceRegistry::GetComponent(GameService p) { return PropertyAt(p).component.Lock(); }
void ServiceRegistry::SetComponent(GameService p, const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& component)
{
    Property& e = PropertyAt(p);
    e.object.reset();
    // The raw pointer has to go with the share, or the inline readers would return an object that
    // is gone. PropertyAt has already checked the range for this plain index.
    s_ObjectPointers[static_cast<size_t>(p)] = nullptr;
    e.component = OrvanEngine::WeakRef<OrvanEngine::MonoBehaviour>(component);
}
std::shared_ptr<void> ServiceRegistry::GetObject(GameService p) { return PropertyAt(p).object; }
void ServiceRegistry::ThrowPropertyOutOfRange() { throw std::out_of_range("The service registry has no such property."); }
void ServiceRegistry::SetObject(GameService p, std::shared_ptr<void> object)
{
    Property& e = PropertyAt(p);
    e.component = nullptr;
    e.object = std::move(object);
    // Read from e.object because the parameter is empty after the move. A null object leaves null
    // here, and the property reads as none.
    s_ObjectPointers[static_cast<size_t>(p)] = e.object.get();
}
void ServiceRegistry::Clear(GameService p)
{
    if (p == GameService::Events)
        return ClearEvents();
    PropertyAt(p) = Property();
    s_ObjectPointers[static_cast<size_t>(p)] = nullptr;
}

// The parameter type matters: the object is stored as void* and GetObjectAs casts it straight
// back, so it must go in as the same type it is read as, here ICoroutineService. A pointer to a
// derived class could have another address.
void ServiceRegistry::set_Coroutines(std::shared_ptr<ICoroutineService> service) { SetObject(GameService::Coroutines, std::move(service)); }

IGameEvents* ServiceRegistry::get_Events()
{
    GameEntries& e = Entries();
    if (e.hubObject)
        return e.hubObject.get();
    // The temporary Ref ends with this statement, so the caller gets a plain pointer that does not
    // keep the hub alive; HoldEvents is for that.
    return e.hubComponent.Lock().Get();
}
std::shared_ptr<void> ServiceRegistry::HoldEvents()
{
    GameEntries& e = Entries();
    if (e.hubObject)
        return e.hubObject;
    // Wraps the strong Ref so that both kinds of hub come back as one type. The pointer inside
    // leads to the Ref and not to the hub, so use it only to hold.
    if (OrvanEngine::Ref<GameEventHub> hub = e.hubComponent.Lock())
        return std::make_shared<OrvanEngine::Ref<GameEventHub>>(std::move(hub));
    return nullptr;
}
namespace
{
uint64_t& EventsGenerationSlot()
{
    static uint64_t generation = 0;
    return generation;
}
} // namespace
void ServiceRegistry::set_Events(const OrvanEngine::Ref<GameEventHub>& hub)
{
    GameEntries& e = Entries();
    // The hub in place set again is no new hub: the services on it stay joined, once.
    if (hub && !e.hubObject && e.hubComponent.Lock() == hub)
        return;
    // A null hub also gets here, emptying both fields and raising the count.
    e.hubObject.reset();
    e.hubComponent = OrvanEngine::WeakRef<GameEventHub>(hub);
    ++EventsGenerationSlot();
}
void ServiceRegistry::set_Events(std::shared_ptr<IGameEvents> hub)
{
    GameEntries& e = Entries();
    // Told apart by ownership, not address: a new hub may sit where a destroyed one was.
    if (hub && e.hubObject && !e.hubObject.owner_before(hub) && !hub.owner_before(e.hubObject))
        return;
    e.hubComponent = nullptr;
    e.hubObject = std::move(hub);
    // Clearing counts too: first hub 1, cleared 2, next hub 3. A service that joined at 1 no
    // longer matches after the clearing.
    ++EventsGenerationSlot();
}
uint64_t ServiceRegistry::EventsGeneration() { return EventsGenerationSlot(); }

// Zero means not joined. Without that check, a fresh listener would match the counter before the
// first hub.
bool GameHubListening::On() const { return generation != 0 && generation == ServiceRegistry::EventsGeneration(); }
bool GameHubListening::Join()
{
    // With no hub to join, generation stays as it was, so a later call can still succeed.
    if (On() || !ServiceRegistry::get_Events())
        return false;
    generation = ServiceRegistry::EventsGeneration();
    return true;
}
bool GameHubListening::Leave()
{
    // Worked out before generation is zeroed, as On() reads it. False if the hub was replaced or
    // its component destroyed; a second Leave also gives false.
    const bool on = On() && ServiceRegistry::get_Events();
    generation = 0;
    return on;
}
void ServiceRegistry::ClearEvents() { set_Events(std::shared_ptr<IGameEvents>()); }

void ServiceRegistry::set_Game(std::shared_ptr<IGameModel> model) { SetObject(GameService::Game, std::move(model)); }

OrvanEngine::Ref<RoutineHostService> ServiceRegistry::get_RoutineHostService() { return GetComponentAs<RoutineHostService>(GameService::RoutineHostService); }
OrvanEngine::Ref<GameplayInput> ServiceRegistry::get_Input() { return GetComponentAs<GameplayInput>(GameService::Input); }
IEffectService* ServiceRegistry::get_EffectService()
{
    if (IEffectService* object = GetObjectAs<IEffectService>(GameService::EffectService))
        return object;
    // Null when no component is set, or when the one set is not an IEffectService.
    return dynamic_cast<IEffectService*>(GetComponent(GameService::EffectService).Get());
}
void ServiceRegistry::set_EffectService(std::shared_ptr<IEffectService> service) { SetObject(GameService::EffectService, std::move(service)); }
OrvanEngine::Ref<CombatService> ServiceRegistry::get_CombatService() { return GetComponentAs<CombatService>(GameService::CombatService); }
OrvanEngine::Ref<FloorService> ServiceRegistry::get_FloorService() { return GetComponentAs<FloorService>(GameService::FloorService); }
OrvanEngine::Ref<LevelRecordTracker> ServiceRegistry::get_LevelRecordTracker() { return GetComponentAs<LevelRecordTracker>(GameService::LevelRecordTracker); }
IBuffQueries* ServiceRegistry::GetBuffComponent() { return dynamic_cast<IBuffQueries*>(GetComponent(GameService::BuffService).Get()); }
void ServiceRegistry::set_BuffService(std::shared_ptr<IBuffQueries> service) { SetObject(GameService::BuffService, std::move(service)); }
OrvanEngine::Ref<StateService> ServiceRegistry::get_StateService() { return GetComponentAs<StateService>(GameService::StateService); }
OrvanEngine::Ref<GameplaySceneRoot> ServiceRegistry::get_SceneRootComponent() { return GetComponentAs<GameplaySceneRoot>(GameService::SceneRootComponent); }

void ServiceRegistry::set_Inventory(std::shared_ptr<Inventory> inventory) { SetObject(GameService::Inventory, std::move(inventory)); }
void ServiceRegistry::set_CharacterPrototypes(std::shared_ptr<CharacterPrototypeRegistry> registry) { SetObject(GameService::CharacterPrototypes, std::move(registry)); }
void ServiceRegistry::set_DungeonLevels(std::shared_ptr<DungeonLevelRegistry> registry) { SetObject(GameService::DungeonLevels, std::move(registry)); }
IStatusWatcher* ServiceRegistry::get_StatusWatcher() { return GetObjectAs<IStatusWatcher>(GameService::StatusWatcher); }
void ServiceRegistry::set_StatusWatcher(std::shared_ptr<IStatusWatcher> watcher) { SetObject(GameService::StatusWatcher, std::move(watcher)); }

// The hub and its count stay untouched, so services that joined it remain joined.
void ServiceRegistry::ClearServices()
{
    for (int32_t i = 0; i < kPropertyCount; ++i)
        if (static_cast<GameService>(i) != GameService::Events)
        {
            PropertyAt(static_cast<GameService>(i)) = Property();
            s_ObjectPointers[static_cast<size_t>(i)] = nullptr;
        }
}
} // namespace Game
