#pragma once
// Pickups dropped on the floor. No pickup objects are in the scene yet: each
// pickup is collected where it lands, one currency change of its amount
// apiece, as the scattered coins of a currency drop are.
#include <cstdint>
#include <string>

#include "ScriptApi/Vector3.h"

namespace Game
{
struct PickupOps
{
    // count pickups of the currency kind at the position, amount each; nothing
    // during a mode run, without a player or for a count of 0 or less.
    static void Drop(int32_t kind, int32_t count, const std::string& key, OrvanEngine::Vector3 position, double amount);
};
} // namespace Game
