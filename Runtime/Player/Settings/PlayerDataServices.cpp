#include "Runtime/Player/Settings/PlayerDataServices.h"

#include <vector>

#include "Runtime/Core/Files/FileEntry.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Loading/Resources/UnloadUnusedAssets.h"
#include "Runtime/Loading/SceneManager/LoadSceneOperation.h"
#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

namespace
{
// The first scene goes through the scene manager and the loading thread like
// every later one; the data folder is the current folder, so a reference from
// the level file to "sharedassets0.assets" finds the copy loaded here.
bool LoadSceneInMode(const char* scenePath, const char* levelPath, const char* sharedAssetsPath, int buildIndex, SceneLoadMode mode, bool async,
                     void** operation, std::string* error)
{
    *operation = nullptr;
    if (!GetPersistentManagerPtr())
    {
        *error = "no persistent manager";
        return false;
    }
    bool loaded = true;
    FileEntry level(levelPath);
    if (!level.Exists() || level.IsDirectory())
    {
        *error = FormatString("the level file '%s' does not exist", levelPath).c_str();
        loaded = false;
    }
    else
    {
        const std::string refused = GetPersistentManager().GetStreamLoadError(levelPath);
        if (!refused.empty())
        {
            *error = refused;
            loaded = false;
        }
    }
    // A file the level refers to that cannot be opened leaves its references null: the scene is not what was built.
    if (loaded)
    {
        const std::vector<std::string> unloadable = GetPersistentManager().GetUnloadableExternalFiles(levelPath);
        if (!unloadable.empty())
        {
            *error = FormatString("the level file '%s' refers to '%s', which cannot be loaded", levelPath, unloadable.front().c_str()).c_str();
            for (size_t i = 1; i < unloadable.size(); ++i)
                *error += FormatString(", and to '%s'", unloadable[i].c_str()).c_str();
            loaded = false;
        }
    }
    const uint32_t damagedBefore = GetPersistentManager().GetReadErrorCount(levelPath);
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    scenes.ClearDontDestroyOnLoadList();
    if (async)
    {
        RuntimeScene* scene = nullptr;
        *operation = scenes.LoadSceneAsync(scenePath, levelPath, sharedAssetsPath, buildIndex, mode, false, &scene);
        return loaded;
    }
    scenes.LoadScene(scenePath, levelPath, sharedAssetsPath, buildIndex, mode);
    // Objects read from damaged data were repaired or left out: the scene ran, but not as it was built.
    const uint32_t damaged = GetPersistentManager().GetReadErrorCount(levelPath) - damagedBefore;
    if (loaded && damaged != 0)
    {
        *error = FormatString("the level file '%s' is damaged (objects read with errors: %u)", levelPath, unsigned(damaged)).c_str();
        loaded = false;
    }
    return loaded;
}

bool LoadScene(const char* scenePath, const char* levelPath, const char* sharedAssetsPath, int buildIndex, bool async, void** operation, std::string* error)
{
    return LoadSceneInMode(scenePath, levelPath, sharedAssetsPath, buildIndex, kLoadSceneFirst, async, operation, error);
}

bool LoadSceneSingle(const char* scenePath, const char* levelPath, const char* sharedAssetsPath, int buildIndex, std::string* error)
{
    void* operation = nullptr;
    return LoadSceneInMode(scenePath, levelPath, sharedAssetsPath, buildIndex, kLoadSceneSingle, false, &operation, error);
}

// Scenes of an earlier run in this process are gone; the run starts in an empty scene.
void ClearLoadedScenes()
{
    DestroyPreloadManager();
    DestroyRuntimeSceneManager();
    GetRuntimeSceneManager().CreateAndActivateEmptyScene();
    SetAfterLevelLoadFunction(&PlayerAfterSceneLoad);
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
} // namespace

namespace
{
void CollectUnusedAssets()
{
    GarbageCollectSharedAssets();
}
} // namespace

void InstallPlayerDataServices()
{
    PlayerEngineServices& e = GetPlayerEngineServices();
    // Unused assets are unloaded after single loads and on request; their memory
    // is freed by the deletion thread that lives as long as the engine.
    if (!e.createBatchDeleteWorker)
        e.createBatchDeleteWorker = &CreateBatchDeleteThread;
    if (!e.stopBatchDeleteWorker)
        e.stopBatchDeleteWorker = &ShutdownBatchDeleteThread;
    if (!e.unloadUnusedAssets)
        e.unloadUnusedAssets = &CollectUnusedAssets;
    SetUnloadUnusedAssetsFunction(&UnloadUnusedAssets);
    // A caller with a loader of its own brings the data it loads.
    if (e.loadGlobalGameManagers)
        return;
    if (!e.loadScene)
        e.loadScene = &LoadScene;
    if (!e.loadSceneSingle)
        e.loadSceneSingle = &LoadSceneSingle;
    if (!e.clearLoadedScenes)
        e.clearLoadedScenes = &ClearLoadedScenes;
    if (!e.timeResetForPlay)
        e.timeResetForPlay = &TimeResetForPlay;
    if (!e.timeSetFirstFrameAfterPause)
        e.timeSetFirstFrameAfterPause = &TimeFirstFrameAfterPause;
}
