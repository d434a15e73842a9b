// The terrain module in the player: its classes join the class list, and the
// terrain manager starts with the other modules (after physics, whose height
// fields it builds) and goes at shutdown; each camera's culling has the terrains hand it
// their patches.
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainPhysics.h"

namespace
{
void CullTerrainsForCamera(Camera* camera)
{
    if (TerrainManager* manager = GetTerrainManagerIfExists())
        if (camera)
            manager->CullAllTerrains(*camera);
}

void InitializeTerrainModule()
{
    StartTerrainModule();
    SetTerrainPhysics(GetIPhysics());
    GetEngineCallbacks().cameraBeforeCullAndRender.Register(&CullTerrainsForCamera);
}

void CleanupTerrainModule()
{
    GetEngineCallbacks().cameraBeforeCullAndRender.Unregister(&CullTerrainsForCamera);
    StopTerrainModule();
    SetTerrainPhysics(nullptr);
}
} // namespace

void InstallTerrainEngineServices()
{
    AddTerrainModuleClasses();
    EngineCallbacks& callbacks = GetEngineCallbacks();
    RegisterOnce(callbacks.initializeModules, &InitializeTerrainModule);
    RegisterOnce(callbacks.cleanupModules, &CleanupTerrainModule);
}
