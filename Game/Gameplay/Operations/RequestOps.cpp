/*
 * Wraps the argument in a new record and moves it into the request service, which is looked up
 * afresh on every send.
 */
#include "Game/Gameplay/Operations/RequestOps.h"

#include <memory>

#include "Game/Base/Errors.h"
#include "Game/CoreServices/RequestService.h"

namespace Game
{
void RequestOps::Send(AnyObject argument)
{
    App::RequestService& service = Deref(App::RequestService::Current().get());
    auto request = std::make_shared<App::RequestRecord>();
    request->argument = OrvanEngine::Ref<OrvanEngine::ScriptObject>(argument);
    service.Take(std::move(request));
}
} // namespace Game
