#pragma once
// The player's offer map: the timed bundle-offer events the player takes part
// in, by offer id. Stored with the player record; older saves read it as empty.
#include <cstdint>
#include <string>

#include "Game/Base/Json.h"

namespace Game
{
struct OfferEventState
{
    std::string id;
    int64_t joinedAt = 0;
    // How often the running offer was refreshed since it joined.
    int32_t updates = 0;
    static void Describe(JsonFields<OfferEventState>& f)
    {
        f("id", &OfferEventState::id)("joinedAt", &OfferEventState::joinedAt)("updates", &OfferEventState::updates);
    }
};
} // namespace Game
