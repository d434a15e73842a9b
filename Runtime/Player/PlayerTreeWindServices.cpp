// Tree wind in the player: the wind manager starts with the other modules and
// advances its wind states from the loop's hook before the script updates
// (slot 21, with the game time).
#include "Runtime/Camera/TreeWind.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoopHooks.h"

namespace
{
constexpr int kPlayerLoopTreeWind = 21;

void UpdateTreeWindHook(double time)
{
    if (SpeedTreeWindManager* manager = GetSpeedTreeWindManager())
        manager->Update(static_cast<float>(time));
}

void InitializeTreeWind()
{
    SpeedTreeWindManager::Initialize();
    GetPlayerLoopHooks().SetTimeHook(kPlayerLoopTreeWind, &UpdateTreeWindHook);
}

void CleanupTreeWind()
{
    GetPlayerLoopHooks().SetTimeHook(kPlayerLoopTreeWind, nullptr);
    SpeedTreeWindManager::Cleanup();
    DestroyWindZoneList();
}
} // namespace

void InstallTreeWindEngineServices()
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    RegisterOnce(callbacks.initializeModules, &InitializeTreeWind);
    RegisterOnce(callbacks.cleanupModules, &CleanupTreeWind);
}
