#pragma once
// The gameplay services' registry. The gameplay bootstrap's first set-up step
// stores the event hub here; every raiser and subscriber fetches it at the
// moment it raises, subscribes or unsubscribes. The bootstrap's teardown clears
// the other entries and leaves the hub.
#include <memory>

#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class IGameEvents;
class GameEventHub;
class IGameModel;
class IEffectService;

struct ServiceRegistry
{
    // Null before the gameplay bootstrap has set it.
    static IGameEvents* get_Events();
    // The component hub is held weakly: it lives with its game object.
    static void set_Events(const OrvanEngine::Ref<GameEventHub>& hub);
    // A plain-object hub is kept by the registry.
    static void set_Events(std::shared_ptr<IGameEvents> hub);
    static void ClearEvents();

    static OrvanEngine::Ref<OrvanEngine::MonoBehaviour> get_Bootstrap();
    static void set_Bootstrap(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& bootstrap);

    // The game model and the effect service, filled by the gameplay services.
    static IGameModel* get_Game();
    static void set_Game(std::shared_ptr<IGameModel> model);
    static IEffectService* get_EffectService();
    static void set_EffectService(std::shared_ptr<IEffectService> service);

    // Every entry but Events.
    static void ClearServices();
};
} // namespace Game
