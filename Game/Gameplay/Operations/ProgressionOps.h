#pragma once
// Raising a roster entry (a hero card) by one rank, paid in its points, and
// marking one seen.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class Player;

struct RosterOps
{
    // No entry of the name, or one at the highest rank: a warning and nothing
    // else. Too few points only warn: the rank still rises, the points end at 0.
    static void RankUp(Player* player, const std::string& name, int32_t reason);
    // The entry's seen flag set and event 107 every time; no entry of the name: a warning only.
    static void MarkSeen(Player* player, const std::string& name, int32_t reason);
};

void RankUpNow(std::shared_ptr<Player> player, std::string name, int32_t reason);
using RankUpOperation = ImmediateOperation<&RankUpNow, std::shared_ptr<Player>, std::string, int32_t>;
void MarkRosterEntrySeenNow(std::shared_ptr<Player> player, std::string name, int32_t reason);
using MarkRosterEntrySeenOperation = ImmediateOperation<&MarkRosterEntrySeenNow, std::shared_ptr<Player>, std::string, int32_t>;
} // namespace Game
