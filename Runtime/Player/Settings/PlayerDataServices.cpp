#include "Runtime/Player/Settings/PlayerDataServices.h"

#include <vector>

#include "Runtime/Core/Files/FileEntry.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

namespace
{
// The scene's files are named as the data files name each other; the data
// folder is the current folder, so a reference from the level file to
// "sharedassets0.assets" finds the copy loaded here.
bool LoadScene(const char* scenePath, const char* levelPath, const char* sharedAssetsPath, bool, void** operation, std::string* error)
{
    (void)scenePath;
    *operation = nullptr;
    if (!GetPersistentManagerPtr())
    {
        *error = "no persistent manager";
        return false;
    }
    PersistentManager& pm = GetPersistentManager();
    FileEntry shared(sharedAssetsPath);
    if (shared.Exists())
        pm.LoadFileCompletely(sharedAssetsPath);
    // A level file the persistent manager refuses is reported, and loading goes on with what it can.
    bool loaded = true;
    FileEntry level(levelPath);
    if (!level.Exists() || level.IsDirectory())
    {
        *error = FormatString("the level file '%s' does not exist", levelPath).c_str();
        loaded = false;
    }
    else
    {
        const std::string refused = pm.GetStreamLoadError(levelPath);
        if (!refused.empty())
        {
            ErrorString(refused.c_str());
            *error = refused;
            loaded = false;
        }
    }
    // Scene objects take one range of IDs and belong to the scene, not to the file.
    LoadProgress progress;
    pm.LoadFileObjects(levelPath, nullptr, nullptr, -1, true, progress);
    // Scene objects are awoken with the consistency checks, which repair what damaged data
    // gets wrong (owners, component lists, transform links) before anything uses it.
    std::vector<InstanceID> queue;
    pm.CopyActivationQueueOrder(queue);
    AwakeOrderBuckets buckets;
    buckets.Init(kMemTempAlloc);
    pm.ExtractFromActivationQueue(queue.data(), int(queue.size()), buckets);
    buckets.RegisterAll();
    buckets.Awake(kDidLoadFromDisk, true);
    buckets.Free();
    if (TimeManager* time = GetTimeManagerIfExists())
        time->DidFinishLoadingLevel();
    PlayerAfterSceneLoad();
    return loaded;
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

void InstallPlayerDataServices()
{
    PlayerEngineServices& e = GetPlayerEngineServices();
    // A caller with a loader of its own brings the data it loads.
    if (e.loadGlobalGameManagers)
        return;
    if (!e.loadScene)
        e.loadScene = &LoadScene;
    if (!e.timeResetForPlay)
        e.timeResetForPlay = &TimeResetForPlay;
    if (!e.timeSetFirstFrameAfterPause)
        e.timeSetFirstFrameAfterPause = &TimeFirstFrameAfterPause;
}
