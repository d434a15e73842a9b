#pragma once
// The promotion events the player takes part in, once started (MissionOps::Start
// takes a delivered event into the player's missions): an event still delivered
// is announced again, one no longer delivered expires, and the event's screen
// marks it seen. The app services' sync walks the delivered events at start-up.
#include <memory>
#include <string>

#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class Player;

struct PromotionOps
{
    // Event 117. A key the player's missions lack logs a warning and raises nothing.
    static void Announce(Player* player, const std::string& key);
    // The expired flag and event 115, the first time only; a missing key warns.
    static void Expire(Player* player, const std::string& key);
    // The viewed flag and event 116, the first time only; a missing key warns.
    static void MarkSeen(Player* player, const std::string& key);
    // The console word "promoseen KEY" marks the event of that key seen for the game's player.
    static void RegisterCommand();
};

void MarkPromotionSeenNow(std::shared_ptr<Player> player, std::string key);
void AnnouncePromotionNow(std::shared_ptr<Player> player, std::string key);
using MarkPromotionSeenOperation = ImmediateOperation<&MarkPromotionSeenNow, std::shared_ptr<Player>, std::string>;
using AnnouncePromotionOperation = ImmediateOperation<&AnnouncePromotionNow, std::shared_ptr<Player>, std::string>;

struct PromotionEventSync
{
    // Every delivered event the player does not hold is started and every one it
    // holds announced, in delivery order; then every held event that is no longer
    // delivered expires. Without a mission provider nothing is known to be
    // delivered, and nothing changes.
    static void Run(Player* player);
};
} // namespace Game
