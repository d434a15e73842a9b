// Analytics in the player: the device values the player layer owns feed the
// connect platform's sources, and the hardware statistics report is registered
// to run once the player's graphics are ready.
#include "Platform/Helpers/PlatformHelpers.h"
#include "Runtime/Analytics/CloudWebServicesManager.h"
#include "Runtime/Analytics/ConnectPlatform.h"
#include "Runtime/Analytics/ConnectSettings.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Analytics/HardwareStats.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Player/PlatformEvents.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerHelpers.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Player/TouchInput.h"

namespace
{
bool AnalyticsScreenSize(uint32_t* width, uint32_t* height)
{
    const ScreenManagerIPhone* screen = GetScreenManagerPtr();
    if (!screen)
        return false;
    *width = static_cast<uint32_t>(screen->GetWidth() > 0 ? screen->GetWidth() : 0);
    *height = static_cast<uint32_t>(screen->GetHeight() > 0 ? screen->GetHeight() : 0);
    return true;
}

float AnalyticsScreenDPI()
{
    const ScreenManagerIPhone* screen = GetScreenManagerPtr();
    return screen ? screen->GetDPI() : 0.0f;
}

const char* AnalyticsLanguageCode() { return SystemLanguageCode(GetSystemLanguageCode()); }

bool AnalyticsCloudUserId(std::string* id)
{
    OrvanConnectSettings* settings = GetOrvanConnectSettingsIfExists();
    if (!settings)
        return false;
    *id = settings->GetCloudUserId();
    return true;
}

// The services' handlers, then the hardware report's answer.
void AnalyticsFrameStart()
{
    CloudWebServicesManager::FrameHook();
    OrvanEngine::Connect::CheckHardwareStatsAnswer(OrvanEngine::Connect::HardwareStatsState::Get());
}
void CreateHardwareStatsState() { OrvanEngine::Connect::HardwareStatsState::Create(); }
void ReleaseHardwareStatsState() { OrvanEngine::Connect::HardwareStatsState::Release(); }
} // namespace

void InstallAnalyticsEngineServices()
{
    OrvanEngine::Connect::ConnectPlatformSources& sources = OrvanEngine::Connect::GetConnectPlatformSources();
    sources.operatingSystem = &GetOperatingSystemName;
    sources.processorType = &GetProcessorTypeName;
    sources.systemMemoryMB = &GetPhysicalMemoryMB;
    sources.screenSize = &AnalyticsScreenSize;
    sources.screenDPI = &AnalyticsScreenDPI;
    sources.systemLanguageCode = &AnalyticsLanguageCode;
    sources.gyroAvailable = &PlayerIsGyroAvailable;
    sources.touchPressureSupported = &IsTouchPressureSupported;
    sources.cloudUserId = &AnalyticsCloudUserId;
    // The connect settings and the cloud web services come with the global managers; the
    // services' handlers are updated at every frame's start.
    AddAnalyticsModuleClasses();
    GetPlayerLoopHooks().Set(CloudWebServicesManager::kFrameStartHookSlot, &AnalyticsFrameStart);
    EngineCallbacks& callbacks = GetEngineCallbacks();
    if (!callbacks.initializeModules.IsRegistered(&CreateHardwareStatsState))
        callbacks.initializeModules.Register(&CreateHardwareStatsState);
    if (!callbacks.cleanupModules.IsRegistered(&ReleaseHardwareStatsState))
        callbacks.cleanupModules.Register(&ReleaseHardwareStatsState);
}
