#include "Runtime/Player/Settings/PlayerDataServices.h"

#include <vector>

#include "Runtime/Core/Files/FileEntry.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

namespace
{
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
