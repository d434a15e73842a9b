#include "Runtime/Loading/SceneManager/LoadSceneOperation.h"

#include <algorithm>
#include <optional>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Loading/AssetBundles/AssetBundleManager.h"
#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Loading/Resources/PreloadData.h"
#include "Runtime/Loading/Resources/UnloadUnusedAssets.h"
#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

namespace
{
void (*s_AfterLevelLoad)() = nullptr;

struct ProgressTarget
{
    PreloadManagerOperation* operation;
    float value;
};
void PublishProgress(Object*, void* userData)
{
    ProgressTarget& t = *static_cast<ProgressTarget*>(userData);
    t.operation->SetProgress(t.value);
}

constexpr uint32_t kHideFlagKeptAcrossLoad = 4;
} // namespace

void SetAfterLevelLoadFunction(void (*function)())
{
    s_AfterLevelLoad = function;
}

LoadSceneOperation::LoadSceneOperation(RuntimeScene& scene, const std::string& levelPath, int loadMode, bool mustCompleteNextFrame)
    : m_Scene(&scene)
    , m_LevelPath(levelPath)
    , m_SharedAssetsPath(scene.sharedAssetsPath)
    , m_LoadMode(loadMode)
    , m_MustCompleteNextFrame(mustCompleteNextFrame)
{
}

LoadSceneOperation::~LoadSceneOperation()
{
    // Never activated: its objects are awakened with the rest of the queue, as any thread-loaded object.
    if (!m_SceneObjects.empty())
        if (PersistentManager* pm = GetPersistentManagerPtr())
            pm->ReleaseActivationHold(m_SceneObjects.data(), int(m_SceneObjects.size()));
    // Never integrated: the scene record goes with it.
    if (m_Scene && m_Scene->loadState == kSceneLoading)
        if (RuntimeSceneManager* m = GetRuntimeSceneManagerPtr())
            m->RemoveScene(*m_Scene);
}

void LoadSceneOperation::Perform()
{
    PersistentManager& pm = GetPersistentManager();
    ProgressTarget target{this, 0.0f};
    LoadProgress progress;
    progress.progress = &target.value;
    progress.scale = 0.9f;
    progress.callbacks.push_back({&PublishProgress, &target});
    AddLoadedObjectCallback(progress);

    // What the shared assets' preload data lists comes first.
    std::vector<InstanceID> preload;
    std::vector<int64_t> sharedIDs;
    if (!m_SharedAssetsPath.empty() && pm.GetSerializedFile(m_SharedAssetsPath))
    {
        std::vector<core::string> bundles;
        GetPreloadListOfFile(m_SharedAssetsPath, preload, &bundles);
        // What the listed assets need from loaded bundles, in load order.
        std::vector<ConstantString> names;
        for (const core::string& b : bundles)
            names.emplace_back(b.c_str(), kMemTempAlloc);
        GetAssetBundleManager().CollectPreloadObjects(nullptr, names, false, preload);
        pm.GetLocalIdentifiersInFile(m_SharedAssetsPath, sharedIDs);
    }

    const std::string refused = pm.GetStreamLoadError(m_LevelPath);
    if (!refused.empty())
        ErrorString(refused.c_str());
    // Missing or refused: nothing of the scene can be read.
    m_LevelUnreadable = !pm.GetSerializedFile(m_LevelPath);
    std::vector<int64_t> ids;
    std::vector<int32_t> classIDs;
    pm.GetLocalIdentifiersAndClassIDsInFile(m_LevelPath, ids, classIDs);
    // The level's objects but its game managers; of those, the ones that are not
    // assets wait for activation, the assets integrate as they come.
    std::vector<int64_t> sceneIDs;
    std::vector<size_t> awakenAtActivation;
    for (size_t i = 0; i < ids.size() && i < classIDs.size(); ++i)
    {
        const int32_t c = classIDs[i];
        if (IsDerivedFrom(c, ClassID(GlobalGameManager)))
            continue;
        if (!IsDerivedFrom(c, ClassID(Material)) && !IsDerivedFrom(c, ClassID(Sprite)) && !IsDerivedFrom(c, ClassID(AnimationClip)) &&
            !IsDerivedFrom(c, ClassID(Texture)) && !IsDerivedFrom(c, ClassID(Mesh)))
            awakenAtActivation.push_back(sceneIDs.size());
        sceneIDs.push_back(ids[i]);
    }

    progress.total = float(preload.size() + sharedIDs.size() + sceneIDs.size());
    if (!preload.empty())
        pm.LoadObjectsByInstanceID(preload.data(), int(preload.size()), progress);
    if (!sharedIDs.empty())
    {
        std::vector<InstanceID> sharedInstances(sharedIDs.size(), 0);
        pm.LoadFileObjects(m_SharedAssetsPath, sharedIDs.data(), sharedInstances.data(), int(sharedIDs.size()), false, progress);
    }
    // The shared assets integrate while the level is read.
    QueueThreadLoadedObjects({});
    std::vector<InstanceID> sceneInstances(sceneIDs.size(), 0);
    // Held from the moment they are made: an asset's awake that loads on the main
    // thread (a material reading its shader) must not awaken the scene before
    // the old one is unloaded, which would destroy it with the old scene.
    std::vector<uint8_t> hold(sceneIDs.size(), 0);
    for (size_t index : awakenAtActivation)
        hold[index] = 1;
    if (!sceneIDs.empty())
        pm.LoadFileObjects(m_LevelPath, sceneIDs.data(), sceneInstances.data(), int(sceneIDs.size()), true, progress, hold.data());
    std::vector<InstanceID> sceneObjects;
    for (size_t index : awakenAtActivation)
        if (sceneInstances[index])
            sceneObjects.push_back(sceneInstances[index]);
    std::vector<InstanceID> skipped(sceneObjects);
    std::sort(skipped.begin(), skipped.end());
    QueueThreadLoadedObjects(skipped);
    m_SceneObjects.swap(sceneObjects);
    DoneQueueing();
    // Everything the scene needs from its two files has been read: they close
    // now (a bundle's stay with the bundle) and open again for what loads later.
    pm.CloseFileUnlessExplicitStream(m_LevelPath);
    if (!m_SharedAssetsPath.empty())
        pm.CloseFileUnlessExplicitStream(m_SharedAssetsPath);
    SetProgress(0.9f);
}

bool LoadSceneOperation::IntegrateTimeSliced(int timeLimitMs)
{
    if (!LoadOperation::IntegrateTimeSliced(timeLimitMs))
        return false;
    // The scene activates one step after everything it needs has arrived.
    if (GetStatus() == kPerformed && !m_IntegrationDeferred)
    {
        m_IntegrationDeferred = true;
        return false;
    }
    return true;
}

void LoadSceneOperation::IntegrateMainThread()
{
    RuntimeSceneManager& m = GetRuntimeSceneManager();
    RuntimeScene& scene = *m_Scene;
    const int32_t handle = scene.handle;
    const int32_t buildIndex = scene.buildIndex;
    PersistentManager& pm = GetPersistentManager();
    FreeIntegrationQueues();

    if (m_LevelUnreadable && m_LoadMode != kLoadSceneAdditive)
    {
        // Replacing the game by an empty scene would lose it: the loaded scenes
        // stay, and the scene that was to be loaded goes.
        ErrorString(FormatString("The scene '%s' cannot be loaded because its level file '%s' cannot be read; the loaded scenes stay.",
                                 scene.path.c_str(), m_LevelPath.c_str())
                        .c_str());
        pm.ReleaseActivationHold(m_SceneObjects.data(), int(m_SceneObjects.size()));
        pm.AwakeQueuedObjects();
        m_SceneObjects.clear();
        m_Scene = nullptr;
        m.RemoveScene(scene);
        SetProgress(1.0f);
        return;
    }

    m.PushLoadingScene(scene);
    AwakeOrderBuckets awake;
    awake.Init(kMemTempAlloc);
    pm.ExtractFromActivationQueue(m_SceneObjects.data(), int(m_SceneObjects.size()), awake);
    // Until they are registered, a collection started from the code run below
    // (a nested load from an unload event) sees the scene's objects only through this.
    std::optional<UnloadKeepsReferencesOf> held(std::in_place, awake);
    // What is left of the shared assets (and anything else read on the thread).
    pm.AwakeQueuedObjects();

    if (m_LoadMode != kLoadSceneAdditive)
    {
        std::vector<InstanceID> kept;
        m.CollectDontDestroyOnLoadObjects(kept);
        std::vector<Object*> flagged;
        for (InstanceID id : kept)
            if (Object* o = FindObjectByInstanceID(id))
                if (!(o->GetHideFlags() & kHideFlagKeptAcrossLoad))
                {
                    o->SetHideFlags(o->GetHideFlags() | kHideFlagKeptAcrossLoad);
                    flagged.push_back(o);
                }
        UnloadGameScene();
        for (Object* o : flagged)
            o->SetHideFlags(o->GetHideFlags() & ~kHideFlagKeptAcrossLoad);
    }

    awake.RegisterAll();
    held.reset();
    std::vector<Object*> managers;
    for (const AwakeOrderBuckets::Item& item : awake.Bucket(0))
        if (IsDerivedFrom(item.classID, ClassID(LevelGameManager)))
            managers.push_back(item.object);
    m.TakeSceneManagers(scene, managers);
    if (m_LoadMode != kLoadSceneAdditive)
        m.InstallSceneManagers(scene);
    GetEngineCallbacks().sceneLoadedBeforeAwake.Invoke(handle, m_LoadMode);
    awake.Awake(kDidLoadFromDisk, true);
    awake.Free();
    m_SceneObjects.clear();

    // Script code learns of the scene while it is still the loading scene, so
    // roots its handlers make join it; it counts as loaded already, so they may
    // make it active. The record stays while it is on the loading stack.
    m.MarkLoaded(scene);
    GetEngineCallbacks().sceneLoaded.Invoke(handle, m_LoadMode);

    if (m_LoadMode != kLoadSceneAdditive)
    {
        if (s_AfterLevelLoad)
            s_AfterLevelLoad();
        if (m_LoadMode == kLoadSceneSingle)
        {
            MessageData data;
            data.type = MessageIdentifier::kInt;
            data.intValue = buildIndex;
            SendMessageToAllActiveGameObjects(kMessageOnLevelWasLoaded, data);
        }
        GetEngineCallbacks().singleSceneLoadCompleted.Invoke();
        if (TimeManager* time = GetTimeManagerIfExists())
            time->DidFinishLoadingLevel();
    }
    m.PopLoadingScene();
    m_Scene = nullptr;
    SetProgress(1.0f);
}

void UnloadUnusedAssetsOperation::Perform()
{
    // Files nothing is left to load from close now; a later load opens them again.
    GetPersistentManager().UnloadUnusedStreams(&m_Report);
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    if (!m_Report.empty())
        PrintConsole("%s", m_Report.c_str());
    RunUnloadUnusedAssets();
    SetProgress(1.0f);
}

UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation()
{
    UnloadUnusedAssetsOperation* op = new UnloadUnusedAssetsOperation();
    GetPreloadManager().AddToQueue(op);
    return op;
}
