#include "Game/Bootstrap/GameServiceRegistry.h"

#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"

namespace Game
{
namespace
{
struct GameEntries
{
    OrvanEngine::WeakRef<GameEventHub> hubComponent;
    std::shared_ptr<IGameEvents> hubObject;
    OrvanEngine::WeakRef<OrvanEngine::MonoBehaviour> bootstrap;
    std::shared_ptr<IGameModel> game;
    std::shared_ptr<IEffectService> effects;
};
GameEntries& Entries()
{
    // Never destroyed: readers may run while the process exits.
    static GameEntries* entries = new GameEntries();
    return *entries;
}
} // namespace

IGameEvents* ServiceRegistry::get_Events()
{
    GameEntries& e = Entries();
    if (e.hubObject)
        return e.hubObject.get();
    return e.hubComponent.Lock().Get();
}

void ServiceRegistry::set_Events(const OrvanEngine::Ref<GameEventHub>& hub)
{
    GameEntries& e = Entries();
    e.hubObject.reset();
    e.hubComponent = OrvanEngine::WeakRef<GameEventHub>(hub);
}

void ServiceRegistry::set_Events(std::shared_ptr<IGameEvents> hub)
{
    GameEntries& e = Entries();
    e.hubComponent = nullptr;
    e.hubObject = std::move(hub);
}

void ServiceRegistry::ClearEvents() { set_Events(std::shared_ptr<IGameEvents>()); }

OrvanEngine::Ref<OrvanEngine::MonoBehaviour> ServiceRegistry::get_Bootstrap() { return Entries().bootstrap.Lock(); }
void ServiceRegistry::set_Bootstrap(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& bootstrap)
{
    Entries().bootstrap = OrvanEngine::WeakRef<OrvanEngine::MonoBehaviour>(bootstrap);
}

IGameModel* ServiceRegistry::get_Game() { return Entries().game.get(); }
void ServiceRegistry::set_Game(std::shared_ptr<IGameModel> model) { Entries().game = std::move(model); }
IEffectService* ServiceRegistry::get_EffectService() { return Entries().effects.get(); }
void ServiceRegistry::set_EffectService(std::shared_ptr<IEffectService> service) { Entries().effects = std::move(service); }

void ServiceRegistry::ClearServices()
{
    GameEntries& e = Entries();
    e.bootstrap = nullptr;
    e.game.reset();
    e.effects.reset();
}
} // namespace Game
