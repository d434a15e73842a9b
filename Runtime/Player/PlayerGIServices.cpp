// Real-time global illumination in the player: the GI module starts with the
// other modules, is published as GetIEnlighten(), and its frame update runs from
// the loop's rendering preparation (slot 36).
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include <cstdlib>

#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIDebugVisualisation.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoopHooks.h"

namespace
{
constexpr int kPlayerLoopRealtimeGI = 36;

void UpdateRealtimeGIHook()
{
    if (EnlightenRuntimeManager* manager = GetRealtimeGIManager())
        manager->UpdateRealtimeGI();
}

void InitializeGIModule()
{
    if (HasRealtimeGIManager())
        return;
    StartRealtimeGIModule();
    SetIEnlighten(GetRealtimeGIManager());
    GetPlayerLoopHooks().Set(kPlayerLoopRealtimeGI, &UpdateRealtimeGIHook);
    CreateGIDebugVisualisation();
    // Tests: ORVAN_TEST_GI_DEBUG=KIND shows that debug texture of the first renderer of
    // real-time GI (a cycle whose first step comes at once and whose next never does).
    if (const char* kind = std::getenv("ORVAN_TEST_GI_DEBUG"))
        if (GIDebugVisualisation* state = GetGIDebugVisualisation())
        {
            state->textureType = std::atoi(kind);
            state->cycling = true;
            state->interval = 1.0e9f;
            state->index = -1;
        }
}

void CleanupGIModule()
{
    if (!HasRealtimeGIManager())
        return;
    GetPlayerLoopHooks().Set(kPlayerLoopRealtimeGI, nullptr);
    DestroyGIDebugVisualisation();
    SetIEnlighten(nullptr);
    StopRealtimeGIModule();
}
} // namespace

void InstallGIEngineServices()
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    RegisterOnce(callbacks.initializeModules, &InitializeGIModule);
    RegisterOnce(callbacks.cleanupModules, &CleanupGIModule);
}
