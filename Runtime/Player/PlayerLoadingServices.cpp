// The loading module's side of start-up: the build's class list, the global
// managers and the player settings the shell reads; and its side of the frame:
// the time manager's steps. Installed when the engine starts unless something
// else filled those entries first.
#include "Runtime/Core/Files/WWWBundleStream.h"
#include "Runtime/Network/WWW.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Loading/AssetBundles/AssetBundleCache.h"
#include "Runtime/Loading/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/Loading/AssetBundles/AssetBundleManager.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/GlobalGameManagers.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/MainThreadCallbacks.h"
#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

namespace
{
    // The managers "globalgamemanagers" holds for the start without graphics.
    constexpr uint32_t kFirstManagers = (1u << kPlayerSettings) | (1u << kInputManager) | (1u << kBuildSettings) |
                                        (1u << kGraphicsSettings) | (1u << kQualitySettings) |
                                        (1u << kRuntimeInitializeOnLoadManager);
    // One bit per slot: every slot below kGlobalManagerCount except those in kFirstManagers. With
    // 4 slots and slots 0 and 2 first, (1 << 4) - 1 is 1111, and clearing 0101 leaves 1010, slots
    // 1 and 3. The shift needs a count below 32.
    constexpr uint32_t kRemainingManagers = ((1u << kGlobalManagerCount) - 1u) & ~kFirstManagers;

    std::string LoadFirst(const char* path) { return LoadGlobalGameManagers(path); }
    std::string LoadRemaining(const char* path, const char* assets) { return LoadGlobalGameManagerAssets(path, assets, kRemainingManagers); }

    // Without preload data there are no manager assets to load; the remaining
    // managers the file holds (time, delayed calls, tags ...) still come.
    std::string LoadRemainingWithoutAssets(const char* path, const char*)
    {
        const GameManagerTable& table = GetGameManagerTable();
        PersistentManager& pm = GetPersistentManager();
        for (int slot = 0; slot < kGlobalManagerCount; ++slot)
        {
            // A slot is passed over when the first stage covers it, when the table gives it no
            // class (-1), or when its manager is already there, so an existing manager is not
            // replaced.
            if (!(kRemainingManagers & (1u << slot)) || table.classIDs[slot] == -1 || ManagerExists(slot))
                continue;
            // Slots count from 0 and the file's local IDs from 1: slot 0 is object 1, slot 5 is
            // object 6.
            const InstanceID id = pm.GetInstanceIDFromPathAndLocalID(path, slot + 1);
            if (!pm.IsObjectProducible(id))
                continue;
            Object* manager = FindObjectOrLoad(id);
            // SetManager takes only an object of the slot's class; a failed load or an object of
            // another class leaves the slot as it was.
            if (manager && manager->IsDerivedFrom(table.classIDs[slot]))
                SetManager(slot, manager);
        }
        // Passed-over slots are not reported; the result is the same however many managers were
        // set.
        return std::string();
    }

    void IntegratePreloads()
    {
        if (PreloadManager* m = GetPreloadManagerPtr())
            m->IntegrateOnMainThread();
    }

    void TimeUpdate()
    {
        if (TimeManager* time = GetTimeManagerIfExists())
            time->Update();
    }
    // True asks the loop for one more fixed step, false ends its fixed-step loop. Without a time
    // manager no fixed step runs.
    bool TimeStepFixed()
    {
        TimeManager* time = GetTimeManagerIfExists();
        return time && time->StepFixed();
    }
    float TimeScale()
    {
        const TimeManager* time = GetTimeManagerIfExists();
        // The loop calls hook 7 when the scale is about zero, so a missing time manager must
        // answer 1 to count as running time.
        return time ? time->GetTimeScale() : 1.0f;
    }
    double CurrentTime()
    {
        const TimeManager* time = GetTimeManagerIfExists();
        return time ? time->GetCurTime() : 0.0;
    }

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
    // The flags are written only when player settings exist, so the caller must set its defaults
    // before the call. Right comes before left in the argument order.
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
    // The background workers' callbacks, the download streams that finished, then
    // the cached bundle downloads' next steps.
    void RunBackgroundWork()
    {
        RunQueuedMainThreadCallbacks();
        WWWBundleStream::UpdateAllStreams();
        WWW::UpdateAll();
    }

    // Loaded bundles give back their readers and data folders before the objects go.
    void UnloadBundlesAtShutdown()
    {
        UnloadAllAssetBundles(false);
        ShutdownCachingManager();
    }

    bool RunInBackground()
    {
        const PlayerSettings* s = GetPlayerSettingsIfExists();
        return s && s->runInBackground;
    }
    const char* FirstScenePath()
    {
        // Static so that the returned pointer outlives the call. The next call assigns the string
        // again, so a caller that keeps the path must copy it.
        static core::string s_First;
        const BuildSettings* b = GetBuildSettingsIfExists();
        // Missing build settings or an empty scene list give an empty string, not a null pointer.
        s_First = b && !b->scenes.empty() ? b->scenes[0] : core::string();
        return s_First.c_str();
    }
    // The index is the scene's position in the build's list: with scenes A and B, "B" gives 1. A
    // null path, missing settings or an unlisted path give -1, and of two equal entries the first
    // is found.
    int BuildSceneIndex(const char* scenePath)
    {
        const BuildSettings* b = GetBuildSettingsIfExists();
        if (!b || !scenePath)
            return -1;
        for (size_t i = 0; i < b->scenes.size(); ++i)
            if (b->scenes[i] == scenePath)
                return static_cast<int>(i);
        return -1;
    }
    // Copies the list in its order and returns how many entries were written, not how many exist:
    // three APIs with a capacity of 2 return 2.
    int GraphicsAPIs(int capacity, int* out)
    {
        const BuildSettings* b = GetBuildSettingsIfExists();
        if (!b)
            return 0;
        int n = 0;
        for (int32_t api : b->m_GraphicsAPIs)
        {
            // Tested before the write, so a capacity of 0 leaves the output untouched.
            if (n >= capacity)
                break;
            out[n++] = api;
        }
        return n;
    }
}

// Each table entry is filled only while empty, so what was installed earlier stays and a second
// call changes nothing already set. The manager loader is chosen from the classes registered at
// this moment; classes registered later do not alter an entry already filled.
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
    // Three outcomes for an empty entry: with a preload class that has a factory, the full loader;
    // without one, the loader without assets, provided the first stage is this module's own
    // LoadFirst and the time manager's class is registered; otherwise the entry stays empty.
    if (!e.loadGlobalGameManagerAssets && preload && preload->factory)
        e.loadGlobalGameManagerAssets = &LoadRemaining;
    else if (!e.loadGlobalGameManagerAssets && e.loadGlobalGameManagers == &LoadFirst && FindClassInfo(ClassID(TimeManager)))
        e.loadGlobalGameManagerAssets = &LoadRemainingWithoutAssets;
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
    if (!e.buildSceneIndex)
        e.buildSceneIndex = &BuildSceneIndex;
    if (!e.graphicsAPIs)
        e.graphicsAPIs = &GraphicsAPIs;
    if (!e.stopPreloadThread)
        e.stopPreloadThread = &DestroyPreloadManager;

    PlayerLoopServices& loop = GetPlayerLoopServices();
    if (!loop.timeManagerUpdate)
        loop.timeManagerUpdate = &TimeUpdate;
    if (!loop.timeManagerStepFixed)
        loop.timeManagerStepFixed = &TimeStepFixed;
    if (!loop.timeScale)
        loop.timeScale = &TimeScale;
    if (!loop.currentTime)
        loop.currentTime = &CurrentTime;
    if (!loop.integratePreloads)
        loop.integratePreloads = &IntegratePreloads;
    if (!loop.runBackgroundWorkerCallbacks)
        loop.runBackgroundWorkerCallbacks = &RunBackgroundWork;
    // Downloads that carry asset bundles decompress through the bundle loader.
    InstallAssetBundleStreamLoader();
    // The callback list has no empty entry to test as the tables have, so registration is checked
    // first; otherwise a second install could make the unload run twice.
    if (!GetEngineCallbacks().beforeCleanupAllObjects.IsRegistered(&UnloadBundlesAtShutdown))
        GetEngineCallbacks().beforeCleanupAllObjects.Register(&UnloadBundlesAtShutdown);
}
