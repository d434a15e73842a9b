// The loading module's side of start-up: the build's class list, the global
// managers and the player settings the shell reads. Installed when the engine
// starts unless something else filled those entries first.
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/GlobalGameManagers.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/PlayerEngineServices.h"

namespace
{
    // The managers "globalgamemanagers" holds for the start without graphics.
    constexpr uint32_t kFirstManagers = (1u << kPlayerSettings) | (1u << kInputManager) | (1u << kBuildSettings) |
                                        (1u << kGraphicsSettings) | (1u << kQualitySettings) |
                                        (1u << kRuntimeInitializeOnLoadManager);
    constexpr uint32_t kRemainingManagers = ((1u << kGlobalManagerCount) - 1u) & ~kFirstManagers;

    std::string LoadFirst(const char* path) { return LoadGlobalGameManagers(path); }
    std::string LoadRemaining(const char* path, const char* assets) { return LoadGlobalGameManagerAssets(path, assets, kRemainingManagers); }

    int BackgroundBehavior()
    {
        const PlayerSettings* s = GetPlayerSettingsIfExists();
        return s ? s->iosAppInBackgroundBehavior : 0;
    }
    int DefaultOrientation()
    {
        const PlayerSettings* s = GetPlayerSettingsIfExists();
        return s ? s->defaultScreenOrientation : 4;
    }
    void AllowedOrientations(bool* p, bool* pu, bool* lr, bool* ll)
    {
        if (const PlayerSettings* s = GetPlayerSettingsIfExists())
        {
            *p = s->allowedAutorotateToPortrait;
            *pu = s->allowedAutorotateToPortraitUpsideDown;
            *lr = s->allowedAutorotateToLandscapeRight;
            *ll = s->allowedAutorotateToLandscapeLeft;
        }
    }
    bool RunInBackground()
    {
        const PlayerSettings* s = GetPlayerSettingsIfExists();
        return s && s->runInBackground;
    }
    const char* FirstScenePath()
    {
        static core::string s_First;
        const BuildSettings* b = GetBuildSettingsIfExists();
        s_First = b && !b->scenes.empty() ? b->scenes[0] : core::string();
        return s_First.c_str();
    }
}

void InstallLoadingEngineServices()
{
    PlayerEngineServices& e = GetPlayerEngineServices();
    if (!e.registerBuildClasses)
        e.registerBuildClasses = &InitializeLoadingModuleClasses;
    if (!e.loadGlobalGameManagers)
        e.loadGlobalGameManagers = &LoadFirst;
    // The remaining managers come with the preload data that lists their assets;
    // a build that cannot make preload data yet starts without them.
    const ClassInfo* preload = FindClassInfo(150);
    if (!e.loadGlobalGameManagerAssets && preload && preload->factory)
        e.loadGlobalGameManagerAssets = &LoadRemaining;
    if (!e.iosAppInBackgroundBehavior)
        e.iosAppInBackgroundBehavior = &BackgroundBehavior;
    if (!e.defaultScreenOrientation)
        e.defaultScreenOrientation = &DefaultOrientation;
    if (!e.allowedOrientations)
        e.allowedOrientations = &AllowedOrientations;
    if (!e.runInBackground)
        e.runInBackground = &RunInBackground;
    if (!e.firstScenePath)
        e.firstScenePath = &FirstScenePath;
}
