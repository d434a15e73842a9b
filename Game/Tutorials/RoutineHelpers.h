#pragma once
// The small services the runner's routines share (defined with the floor routines).
#include <cstdint>
#include <memory>
#include <string>

#include "ScriptApi/Coroutine.h"

namespace Game
{
class Character;
class FloorDefinition;
class FloorState;
class GameModel;
class ICoroutineService;
class MenuManager;
class Player;
namespace Hud
{
class HudController;
}

namespace TutorialRoutines::tutorial_routine_detail
{
void RoutineLog(const std::string& text);
GameModel& RoutineModel();
ICoroutineService& RoutineCoroutines();
Hud::HudController* RoutineHud();
void SetTutorialInput(int32_t value);
OrvanEngine::Ref<MenuManager> RoutineMenus();
bool MenusBusy();
Character* ActiveHeroOf(const Player& player);
} // namespace TutorialRoutines::tutorial_routine_detail
} // namespace Game
