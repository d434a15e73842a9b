#include "Platform/GameService/GameService.h"

#include <atomic>

namespace pal
{
    namespace
    {
        std::atomic<GameService*> s_Installed{nullptr};
    }

    GameService* LoadGameService()
    {
        // No game-service framework on this platform: only an installed one is found.
        return s_Installed.load(std::memory_order_acquire);
    }

    void SetGameServiceForTesting(GameService* service) { s_Installed.store(service, std::memory_order_release); }
}
