/*
 * Takes the player into a mode run as one coroutine: it settles which run is meant, makes it
 * active and saves, then swaps floors behind the loading window. Each step is yielded on before
 * the next begins, so the old floor's exit comes before the new floor's entry, and the window
 * closes last. RunFloorNumber turns the saved index into a floor the table really has.
 */
#include "Game/Tutorials/EntryRoutine.h"

#include <algorithm>
#include <memory>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorEntry.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Hud/MainScreen/LevelProgressBar.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Tutorials/FloorRoutines.h"
#include "Game/Tutorials/RoutineHelpers.h"

namespace Game::TutorialRoutines
{
int32_t EntryRoutine::RunFloorNumber(int32_t floorIndex, int32_t floors)
{
    // Zero marks an empty table; it also keeps std::clamp from getting an upper bound below its
    // lower one, which is undefined.
    if (floors < 1)
        return 0;
    // With 10 floors, index -1 gives floor 1, index 3 gives floor 4 and index 12 gives floor 10.
    return std::clamp(floorIndex, 0, floors - 1) + 1;
}

// Both parameters are taken by value because the coroutine outlives the call that starts it;
// references could dangle after the first yield.
OrvanEngine::Enumerator EntryRoutine::Run(std::optional<std::string> data, std::string title)
{
    using namespace tutorial_routine_detail;
    GameModel& model = RoutineModel();
    const std::shared_ptr<Player> player = model.player;
    Deref(player.get());
    const std::string key = data ? *data : player->modeState.activeRunId.value_or(std::string());
    // Checked before any menu closes or anything is saved, so a refused entry leaves the game as
    // it was.
    if (key.empty() || !player->modeState.HasEntry(key))
    {
        RoutineLog("the entry \"" + title + "\" starts nothing: " + (key.empty() ? std::string("no run is active") : "the mode state holds no run " + key));
        co_return;
    }
    RoutineLog("the entry \"" + title + "\" enters the run " + key);
    if (const OrvanEngine::Ref<MenuManager> menus = RoutineMenus())
        if (const auto closing = menus->CloseAllMenus())
            co_yield closing;
    if (player->modeState.activeRunId.value_or(std::string()) != key)
        ModeOps::SetActiveRun(player.get(), key);
    // Comes after the run is made active, so the save names the run being entered.
    SaveOps::Save(player.get());

    // Behind the loading window: the floor in play left, the run's floor entered.
    if (const OrvanEngine::Ref<MenuManager> menus = RoutineMenus())
        if (const auto opening = menus->OpenMenuWhenFree(kLoadingWindow, 0, OrvanEngine::New<LevelProgressBar::InputParameters>()))
            co_yield opening;
    // The pointer moved on is this local copy; the model's own currentFloor is not emptied by it.
    if (std::shared_ptr<FloorState> floor = model.currentFloor)
        co_yield RoutineCoroutines().RunDelayed(std::make_shared<ObjectKindArgs>(std::move(floor), 0), 0.0f);
    const DungeonLevelRegistry& levels = Deref(ServiceRegistry::get_DungeonLevels());
    const int32_t floors = static_cast<int32_t>(levels.get_Floors().size());
    const int32_t index = player->GetFloorIndex(false);
    const int32_t number = RunFloorNumber(index, floors);
    if (number == 0)
        ThrowInvalidOperation("Tutorial runner: the floor table is empty; the run " + key + " has no floor to enter");
    // A new run's index is -1: it has not reached its first floor yet.
    if (index < -1 || index >= floors)
        LogWarning("Tutorial runner: the run " + key + " is at floor index " + std::to_string(index) + ", outside the floor table; floor " + std::to_string(number) +
                   " is entered");
    RoutineLog("the run " + key + " is saved active; floor " + std::to_string(number) + " is entered");
    // Yielded on, so the loading window is closed only after the entry operation has run.
    co_yield RoutineCoroutines().RunDelayed(std::make_shared<EnterFloorOperation>(levels.KeyOfFloor(number), number, false, nullptr), 0.0f);
    if (const OrvanEngine::Ref<MenuManager> menus = RoutineMenus())
        if (const auto closing = menus->CloseAllMenus())
            co_yield closing;
    // Read afresh for the log alone; nothing is undone if no floor came into play.
    const FloorState* now = RoutineModel().get_CurrentFloor();
    RoutineLog(!now ? std::string("no floor is in play after the entry")
                    : "floor " + std::to_string(now->floorNumber) + " is in play after the entry, " +
                          (now->modeRun ? "with the run " + key : std::string("without a run")));
}
} // namespace Game::TutorialRoutines
