#include "Game/Bootstrap/UiBootstrap.h"

#include <memory>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/UiEvents.h"
#include "ScriptApi/GameObject.h"

namespace Game::Ui
{
using namespace OrvanEngine;

void UiBootstrap::Awake() { Object::DontDestroyOnLoad(get_gameObject()); }

Enumerator UiBootstrap::SetupServices()
{
    // A restart runs the set-up again: the hub and its subscribers stay.
    if (!ServiceRegistry::get_Events())
        ServiceRegistry::set_Events(std::make_shared<UiEventHub>());
    co_return;
}
} // namespace Game::Ui
