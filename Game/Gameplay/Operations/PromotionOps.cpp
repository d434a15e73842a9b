/*
 * Keeps the player's promotion records in step with the events the mission provider delivers. The
 * sync sorts keys into started, announced and expired, and passes each on to the mission or
 * promotion operations. Those look the record up by key, and expiry and viewing change a flag
 * before raising their event. All state lives in the player's missions.
 */
#include "Game/Gameplay/Operations/PromotionOps.h"

#include <unordered_set>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/PromotionEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/MissionOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"

namespace Game
{
namespace
{
// The returned pointer is borrowed from the player's missions, so it is good only while they hold
// the record. A key stored with an empty record is treated like a missing one.
MissionRecord* FindPromotion(Player* player, const std::string& key)
{
    const MissionRecordRef* found = Deref(player).missions.ByKey.TryGet(key);
    if (!found || !*found)
    {
        LogWarning("Promotion: the player takes no part in " + key);
        return nullptr;
    }
    return found->get();
}
} // namespace

void PromotionOps::Announce(Player* player, const std::string& key)
{
    if (!FindPromotion(player, key))
        return;
    Deref(ServiceRegistry::get_Events()).RaisePromotionEventContinued(player, key);
}

void PromotionOps::Expire(Player* player, const std::string& key)
{
    MissionRecord* promotion = FindPromotion(player, key);
    if (!promotion || promotion->Expired)
        return;
    // Set before the event, so a listener that calls back in with the same key returns early
    // instead of raising it twice.
    promotion->Expired = true;
    Log("Promotion: " + key + " is no longer delivered and has expired");
    Deref(ServiceRegistry::get_Events()).RaisePromotionEventExpired(player, key);
}

void PromotionOps::MarkSeen(Player* player, const std::string& key)
{
    MissionRecord* promotion = FindPromotion(player, key);
    if (!promotion || promotion->Viewed)
        return;
    promotion->Viewed = true;
    Log("Promotion: " + key + " was seen");
    Deref(ServiceRegistry::get_Events()).RaisePromotionEventViewed(player, key);
}

void MarkPromotionSeenNow(std::shared_ptr<Player> player, std::string key) { PromotionOps::MarkSeen(player.get(), key); }
void AnnouncePromotionNow(std::shared_ptr<Player> player, std::string key) { PromotionOps::Announce(player.get(), key); }

void PromotionOps::RegisterCommand()
{
    ConsoleCommands::Register(ConsoleCommandAttribute("promoseen"), "MarkPromotionSeenOperation", [](const std::vector<std::string>& words) {
        // The game model is looked up when the word is used, not when it is registered, so the
        // operation gets the player of that moment.
        GameModel& model = Deref(dynamic_cast<GameModel*>(ServiceRegistry::get_Game()));
        return std::make_shared<MarkPromotionSeenOperation>(model.player, ConsoleWords::At(words, 0));
    });
}

// With A and B delivered and B and C held, A is started, B is announced and C expires.
void PromotionEventSync::Run(Player* player)
{
    Player& p = Deref(player);
    const IMissionProvider* provider = Core::ServiceRegistry::get_MissionProvider();
    if (!provider)
    {
        Log("Promotion sync: no events are delivered yet");
        return;
    }
    const std::vector<std::string> delivered = provider->GetDeliveredKeys();
    int32_t started = 0, announced = 0;
    for (const std::string& key : delivered)
        if (p.missions.ByKey.ContainsKey(key))
        {
            PromotionOps::Announce(player, key);
            ++announced;
        }
        else
        {
            MissionOps::Start(player, key);
            // Start's outcome is read from the missions: only a key present afterwards counts as
            // started. If a key is delivered twice, the second pass finds it held and announces
            // it.
            started += p.missions.ByKey.ContainsKey(key) ? 1 : 0;
        }
    // The held keys first: a listener of the expiry may change the missions.
    const std::unordered_set<std::string> deliveredKeys(delivered.begin(), delivered.end());
    std::vector<std::string> ended;
    // Records already expired are left out, so the expired count in the log covers only those
    // ending in this run.
    for (const auto& [key, promotion] : p.missions.ByKey)
        if (!deliveredKeys.contains(key) && promotion && !promotion->Expired)
            ended.push_back(key);
    for (const std::string& key : ended)
        PromotionOps::Expire(player, key);
    Log("Promotion sync: " + std::to_string(delivered.size()) + " delivered, " + std::to_string(started) + " started, " + std::to_string(announced) +
        " announced, " + std::to_string(ended.size()) + " expired");
}
} // namespace Game
