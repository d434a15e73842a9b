#include "Game/Bootstrap/GameBootstrap.h"

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/Goals.h"
#include "Game/Generic/GameObjectUtil.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
using namespace OrvanEngine;

void GameBootstrap::Awake() { Object::DontDestroyOnLoad(get_gameObject()); }

Enumerator GameBootstrap::SetupServices()
{
    ServiceRegistry::set_Bootstrap(Ref<MonoBehaviour>(this));
    ServiceRegistry::set_Events(GameObjectUtil::CreatePersistentChild<GameEventHub>(get_transform()));
    co_yield nullptr;
    // Subscribes as it is enabled: the hub is there.
    m_GoalKeeper = GameObjectUtil::CreatePersistentChild<GoalKeeper>(get_transform());
}

void GameBootstrap::TeardownServices()
{
    ServiceRegistry::ClearServices();
    GameObjectUtil::DestroyComponentAndObject(m_GoalKeeper);
    m_GoalKeeper = nullptr;
}
} // namespace Game
