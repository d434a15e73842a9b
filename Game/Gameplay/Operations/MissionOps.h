#pragma once
// Starting a mission: the player takes the delivered event of the key into its
// missions, one goal for each of the event's goals the goal table knows, each
// waiting from the event's start for its own offset before it is given its
// start value. A player past the start has those waits capped by the balance's
// longest claim wait, as its own goals' are.
#include <memory>
#include <string>

#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class Player;

struct MissionOps
{
    // A key the player already holds (a warning) or that the provider does not
    // deliver (an error) changes nothing; a goal the goal table does not know
    // is logged and left out. Event 114 after the record is in.
    static void Start(Player* player, const std::string& key);
    // The console word "mission KEY" starts the mission of that key for the game's player.
    static void RegisterCommand();
};

void StartMissionNow(std::shared_ptr<Player> player, std::string key);
using StartMissionOperation = ImmediateOperation<&StartMissionNow, std::shared_ptr<Player>, std::string>;
} // namespace Game
