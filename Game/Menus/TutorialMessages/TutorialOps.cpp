/*
 * Keeps a player's completed routine names without adding one twice, raises the completion event
 * for a new name, and remembers in a single slot which player record is waiting.
 */
#include "Game/Menus/TutorialMessages/TutorialOps.h"

#include <algorithm>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game
{
void TutorialOps::MarkRoutineCompleted(Player& player, const std::string& name)
{
    std::vector<std::string>& list = player.completedRoutines;
    if (std::find(list.begin(), list.end(), name) != list.end())
        return;
    // Stored before the event goes out, so a handler that marks the same name again finds it and
    // stops there.
    list.push_back(name);
    Log("Tutorial: routine " + name + " completed");
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->RaiseTutorialCompleted(&player, name);
}

void TutorialOps::ForgetRoutine(Player& player, const std::string& name)
{
    std::vector<std::string>& list = player.completedRoutines;
    list.erase(std::remove(list.begin(), list.end(), name), list.end());
}

namespace
{
// One slot for the process: a second record's wait replaces the first.
const Player* g_Waiting = nullptr;
}

void TutorialOps::SetTutorialWait(const Player& player, bool value)
{
    if (value)
        g_Waiting = &player;
    else if (g_Waiting == &player)
        g_Waiting = nullptr;
}

bool TutorialOps::GetTutorialWait(const Player& player) { return g_Waiting == &player; }
} // namespace Game
