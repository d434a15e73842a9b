/*
 * Changes one upgrade card of the player, looked up by name: a rank bought with its points, or its
 * seen flag. Both paths edit the entry in place and raise their event last, so listeners find the
 * new state. The free functions hold the player by shared pointer for the call and pass the raw
 * pointer on.
 */
#include "Game/Gameplay/Operations/ProgressionOps.h"

#include <algorithm>
#include <cstdint>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game
{
void RosterOps::RankUp(Player* player, const std::string& name, int32_t reason)
{
    UpgradeCard* entry = Deref(player).upgradeCards.Find(name);
    if (!entry)
    {
        LogWarning("No roster entry to rank up: " + name);
        return;
    }
    if (entry->level >= UpgradeCard::kMaxLevel)
    {
        LogWarning("The roster entry is at its highest rank: " + name);
        return;
    }
    // The price is looked up for the level being reached: from level 2 it is the table's value at
    // 3.
    const int32_t cost = Core::ServiceRegistry::get_Balance().GetTableValue(name, entry->level + 1);
    if (entry->points < cost)
        LogWarning("Too few points for the next rank of " + name);
    // Widened to 64 bits so the subtraction cannot overflow; 30 points against a cost of 50 give
    // -20, stored as 0.
    entry->points = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(entry->points) - cost, 0, INT32_MAX));
    ++entry->level;
    Deref(ServiceRegistry::get_Events()).RaiseCompanionLevelled(player, name, reason != 0);
}

void RosterOps::MarkSeen(Player* player, const std::string& name, int32_t reason)
{
    UpgradeCard* entry = Deref(player).upgradeCards.Find(name);
    if (!entry)
    {
        LogWarning("No roster entry to mark seen: " + name);
        return;
    }
    entry->seen = true;
    Deref(ServiceRegistry::get_Events()).RaiseCompanionUnlocked(player, name, reason != 0);
}

void RankUpNow(std::shared_ptr<Player> player, std::string name, int32_t reason) { RosterOps::RankUp(player.get(), name, reason); }
void MarkRosterEntrySeenNow(std::shared_ptr<Player> player, std::string name, int32_t reason) { RosterOps::MarkSeen(player.get(), name, reason); }
} // namespace Game
