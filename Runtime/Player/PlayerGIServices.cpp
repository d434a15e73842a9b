// Real-time global illumination in the player: the GI module starts with the
// other modules, is published as GetIEnlighten(), and its frame update runs from
// the loop's rendering preparation (slot 36).
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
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
}

void CleanupGIModule()
{
    if (!HasRealtimeGIManager())
        return;
    GetPlayerLoopHooks().Set(kPlayerLoopRealtimeGI, nullptr);
    SetIEnlighten(nullptr);
    StopRealtimeGIModule();
}
} // namespace

void InstallGIEngineServices()
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.initializeModules.Register(&InitializeGIModule);
    callbacks.cleanupModules.Register(&CleanupGIModule);
}
