// The terrain module in the player: its classes join the class list, and the
// terrain manager starts with the other modules (after physics, whose height
// fields it builds) and goes at shutdown.
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainPhysics.h"

namespace
{
void InitializeTerrainModule()
{
    StartTerrainModule();
    SetTerrainPhysics(GetIPhysics());
}

void CleanupTerrainModule()
{
    StopTerrainModule();
    SetTerrainPhysics(nullptr);
}
} // namespace

void InstallTerrainEngineServices()
{
    AddTerrainModuleClasses();
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.initializeModules.Register(&InitializeTerrainModule);
    callbacks.cleanupModules.Register(&CleanupTerrainModule);
}
