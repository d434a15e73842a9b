// Web requests in the player: the module starts with the other modules (so the
// job queue is made when engine graphics initialisation ends) and stops with them,
// aborting what still runs.
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/WebRequest/OrvanWebRequest.h"

void InstallWebRequestEngineServices()
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    RegisterOnce(callbacks.initializeModules, &InitializeWebRequestModule);
    RegisterOnce(callbacks.cleanupModules, &CleanupWebRequestModule);
}
