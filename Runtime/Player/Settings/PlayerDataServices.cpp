#include "Runtime/Player/Settings/PlayerDataServices.h"

#include "Runtime/Core/Files/FileEntry.h"
#include "Runtime/Loading/GlobalGameManagers.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

namespace
{
std::string LoadManagers(const char* path) { return LoadGlobalGameManagers(path); }

std::string LoadManagerAssets(const char* path, const char* assetsPath)
{
    FileEntry assets(assetsPath);
    // A build without global-manager assets has nothing more to load.
    if (!assets.Exists())
        return std::string();
    return LoadGlobalGameManagerAssets(path, assetsPath, 0xFFFFFFFFu);
}

void* LoadScene(const char* scenePath, const char* sharedAssetsPath, bool)
{
    if (!GetPersistentManagerPtr())
        return nullptr;
    PersistentManager& pm = GetPersistentManager();
    FileEntry shared(sharedAssetsPath);
    if (shared.Exists())
        pm.LoadFileCompletely(sharedAssetsPath);
    // Scene objects take one range of IDs and belong to the scene, not to the file.
    LoadProgress progress;
    pm.LoadFileObjects(scenePath, nullptr, nullptr, -1, true, progress);
    pm.AwakeQueuedObjects();
    return nullptr;
}

void TimeResetForPlay()
{
    if (TimeManager* time = GetTimeManagerIfExists())
        time->ResetTime(true);
}

void TimeFirstFrameAfterPause()
{
    if (TimeManager* time = GetTimeManagerIfExists())
        time->SetFirstFrameAfterPause();
}

int BackgroundBehavior()
{
    const PlayerSettings* s = GetPlayerSettingsIfExists();
    return s ? s->iosAppInBackgroundBehavior : 0;
}

int ScreenOrientation()
{
    const PlayerSettings* s = GetPlayerSettingsIfExists();
    return s ? s->defaultScreenOrientation : 4;
}

void AllowedOrientations(bool* portrait, bool* upsideDown, bool* right, bool* left)
{
    const PlayerSettings* s = GetPlayerSettingsIfExists();
    *portrait = s ? s->allowedAutorotateToPortrait : true;
    *upsideDown = s ? s->allowedAutorotateToPortraitUpsideDown : true;
    *right = s ? s->allowedAutorotateToLandscapeRight : true;
    *left = s ? s->allowedAutorotateToLandscapeLeft : true;
}

bool RunInBackground()
{
    const PlayerSettings* s = GetPlayerSettingsIfExists();
    return s && s->runInBackground;
}
} // namespace

void InstallPlayerDataServices()
{
    PlayerEngineServices& e = GetPlayerEngineServices();
    // A caller with a loader of its own brings the classes and data it loads.
    if (e.loadGlobalGameManagers)
        return;
    if (!e.registerBuildClasses)
        e.registerBuildClasses = &InitializeLoadingModuleClasses;
    if (!e.loadGlobalGameManagers)
        e.loadGlobalGameManagers = &LoadManagers;
    if (!e.loadGlobalGameManagerAssets)
        e.loadGlobalGameManagerAssets = &LoadManagerAssets;
    if (!e.loadScene)
        e.loadScene = &LoadScene;
    if (!e.timeResetForPlay)
        e.timeResetForPlay = &TimeResetForPlay;
    if (!e.timeSetFirstFrameAfterPause)
        e.timeSetFirstFrameAfterPause = &TimeFirstFrameAfterPause;
    if (!e.iosAppInBackgroundBehavior)
        e.iosAppInBackgroundBehavior = &BackgroundBehavior;
    if (!e.defaultScreenOrientation)
        e.defaultScreenOrientation = &ScreenOrientation;
    if (!e.allowedOrientations)
        e.allowedOrientations = &AllowedOrientations;
    if (!e.runInBackground)
        e.runInBackground = &RunInBackground;
}
