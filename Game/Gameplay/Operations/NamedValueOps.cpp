/*
 * Changes the player's named integers in two separate maps: counters take a clamped sum, while
 * stored values are simply overwritten. The free functions are the bodies of the immediate
 * operations and pass the raw player pointer on.
 */
#include "Game/Gameplay/Operations/NamedValueOps.h"

#include <algorithm>
#include <cstdint>

#include "Game/Base/Errors.h"
#include "Game/Base/GameRandom.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game
{
void NamedCounterOps::Add(Player* player, const std::string& name, int32_t amount)
{
    OrderedDict<std::string, int32_t>& counters = Deref(player).activityStats.counters;
    if (!counters.ContainsKey(name))
        counters.Set(name, 0);
    // Summed in 64 bits so that the addition can't overflow before the clamp: 2147483647 plus 5
    // stays 2147483647, and 3 plus -10 gives 0.
    const int64_t sum = static_cast<int64_t>(counters.Get(name)) + amount;
    counters.Set(name, static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX)));
}

void PlayerValueOps::Set(Player* player, const std::string& name, int32_t value) { Deref(player).storedInts.Set(name, value); }

void AddNamedCounterNow(std::shared_ptr<Player> player, std::string name, int32_t amount) { NamedCounterOps::Add(player.get(), name, amount); }
void SetNamedValueNow(std::shared_ptr<Player> player, std::string name, int32_t value) { PlayerValueOps::Set(player.get(), name, value); }

void NoActionNow(std::shared_ptr<Player>, std::string, bool, int32_t) {}
NoActionOperation::NoActionOperation(const std::vector<std::string>& words)
    : ImmediateOperation(OperationModelPlayer(), ConsoleWords::Capitalised(words, 0), GameRandom::Value() <= 0.5f, 1)
{
}
} // namespace Game
