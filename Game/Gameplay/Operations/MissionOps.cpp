/*
 * Turns a delivered event into a mission record on the player and registers the console word that
 * does so. Start checks the key and the event before it changes anything, builds the record with
 * its goals, stores and links it, and only then refreshes the goals and raises the event.
 */
#include "Game/Gameplay/Operations/MissionOps.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/PromotionEvents.h"
#include "Game/Config/StatDescriptors.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"

namespace Game
{
void MissionOps::Start(Player* player, const std::string& key)
{
    Player& p = Deref(player);
    MissionTable& missions = p.missions;
    // Starting a key twice would replace the stored record and its goals, so the second call stops
    // here.
    if (missions.ByKey.ContainsKey(key))
    {
        LogWarning("Mission: " + key + " is started already");
        return;
    }
    const IMissionProvider* provider = Core::ServiceRegistry::get_MissionProvider();
    const PromotionEventInfo* event = provider ? provider->GetMission(key) : nullptr;
    if (!event)
    {
        LogError("Mission: no event is delivered as " + key);
        return;
    }
    auto mission = std::make_shared<MissionRecord>();
    mission->set_Owner(&missions);
    mission->Key = key;
    // Counts the event's goals, including those skipped below: with one unknown goal out of five,
    // this is 5 while the list holds 4.
    mission->Number = event->Goals.Size;
    // A relative event runs from now: its start and end are fixed as it starts.
    const int64_t start = event->GetStart();
    for (const EventGoal& goal : Deref(event->Goals.Items.get()))
    {
        if (!StatDescriptorTable::Find(goal.StatName))
        {
            LogError("Mission " + key + ": no goal is defined as " + goal.StatName);
            continue;
        }
        auto g = std::make_shared<Goal>();
        g->ObjectiveKey = goal.StatName;
        g->StartValue = 0;
        // A target below 1 is raised to 1, so 0 or 0.5 both become 1.
        g->Target = std::max(goal.Target, 1.0);
        g->RewardAmount = goal.RewardValue;
        g->CompletionTime = start;
        g->ClaimWait = goal.GetStartOffset(*event);
        g->Claimable = true;
        g->Flagged = true;
        mission->Goals.Goals.push_back(std::move(g));
    }
    mission->Start = start;
    mission->End = event->GetEnd();
    mission->Counter = 0;
    missions.ByKey.Set(key, mission);
    // Linking comes after the record is stored and before the refresh, which relies on the holder
    // being known.
    missions.Link(player);
    // With its holder known the list caps its goals' waits like the player's own.
    mission->Goals.Refresh();
    Log("Mission: " + key + " started with " + std::to_string(mission->Goals.Goals.size()) + " goals, from " + std::to_string(start) + " to " +
        std::to_string(mission->End));
    Deref(ServiceRegistry::get_Events()).RaisePromotionEventStarted(player, key);
}

void StartMissionNow(std::shared_ptr<Player> player, std::string key) { MissionOps::Start(player.get(), key); }

void MissionOps::RegisterCommand()
{
    ConsoleCommands::Register(ConsoleCommandAttribute("mission"), "StartMissionOperation", [](const std::vector<std::string>& words) {
        // The model and its player are looked up when the command runs, not when it is registered.
        GameModel& model = Deref(dynamic_cast<GameModel*>(ServiceRegistry::get_Game()));
        return std::make_shared<StartMissionOperation>(model.player, ConsoleWords::At(words, 0));
    });
}
} // namespace Game
