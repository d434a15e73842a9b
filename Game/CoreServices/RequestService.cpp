/*
 * Keeps the requests handed to it in arrival order, and provides the shared slot, empty until
 * assigned, through which the service is reached.
 */
#include "Game/CoreServices/RequestService.h"

#include <string>

#include "Game/Base/GameLog.h"

namespace Game::App
{
void RequestService::Take(std::shared_ptr<RequestRecord> request)
{
    m_Taken.push_back(std::move(request));
    Log("Requests: a request is taken (" + std::to_string(m_Taken.size()) + " waiting)");
}

std::shared_ptr<RequestService>& RequestService::Current()
{
    static auto* current = new std::shared_ptr<RequestService>();
    return *current;
}
} // namespace Game::App
