#include "Runtime/Loading/SceneManager/LoadSceneOperation.h"

#include <algorithm>
#include <optional>

#include "Runtime/Core/Log/Log.h"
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
    std::vector<int64_t> ids;
    std::vector<int32_t> classIDs;
    pm.GetLocalIdentifiersAndClassIDsInFile(m_LevelPath, ids, classIDs);
    std::vector<int64_t> sceneIDs;
    for (size_t i = 0; i < ids.size() && i < classIDs.size(); ++i)
        if (!IsDerivedFrom(classIDs[i], ClassID(GlobalGameManager)))
            sceneIDs.push_back(ids[i]);

    progress.total = float(preload.size() + sharedIDs.size() + sceneIDs.size());
    if (!preload.empty())
        pm.LoadObjectsByInstanceID(preload.data(), int(preload.size()), progress);
    if (!sharedIDs.empty())
    {
        std::vector<InstanceID> sharedInstances(sharedIDs.size(), 0);
        pm.LoadFileObjects(m_SharedAssetsPath, sharedIDs.data(), sharedInstances.data(), int(sharedIDs.size()), false, progress);
    }
    std::vector<InstanceID> sceneInstances(sceneIDs.size(), 0);
    if (!sceneIDs.empty())
        pm.LoadFileObjects(m_LevelPath, sceneIDs.data(), sceneInstances.data(), int(sceneIDs.size()), true, progress);
    sceneInstances.erase(std::remove(sceneInstances.begin(), sceneInstances.end(), 0), sceneInstances.end());
    m_SceneObjects.swap(sceneInstances);
    // Everything the scene needs from its two files has been read: they close
    // now (a bundle's stay with the bundle) and open again for what loads later.
    pm.CloseFileUnlessExplicitStream(m_LevelPath);
    if (!m_SharedAssetsPath.empty())
        pm.CloseFileUnlessExplicitStream(m_SharedAssetsPath);
    SetProgress(0.9f);
}

bool LoadSceneOperation::IntegrateTimeSliced(int)
{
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
    m.PushLoadingScene(scene);
    PersistentManager& pm = GetPersistentManager();

    AwakeOrderBuckets awake;
    awake.Init(kMemTempAlloc);
    pm.ExtractFromActivationQueue(m_SceneObjects.data(), int(m_SceneObjects.size()), awake);
    // Until they are registered, a collection started from the code run below
    // (a nested load from an unload event) sees the scene's objects only through this.
    std::optional<UnloadKeepsReferencesOf> held(std::in_place, awake);
    // The shared assets (and anything else read on the thread) come first.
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
    GetEngineCallbacks().sceneLoadedBeforeAwake.Invoke(scene.handle, m_LoadMode);
    awake.Awake(kDidLoadFromDisk, true);
    awake.Free();
    m_SceneObjects.clear();

    if (m_LoadMode != kLoadSceneAdditive)
    {
        if (s_AfterLevelLoad)
            s_AfterLevelLoad();
        if (m_LoadMode == kLoadSceneSingle)
        {
            MessageData data;
            data.type = MessageIdentifier::kInt;
            data.intValue = scene.buildIndex;
            SendMessageToAllActiveGameObjects(kMessageOnLevelWasLoaded, data);
        }
        GetEngineCallbacks().singleSceneLoadCompleted.Invoke();
        if (TimeManager* time = GetTimeManagerIfExists())
            time->DidFinishLoadingLevel();
    }
    m.PopLoadingScene();
    m_Scene = nullptr;
    SetProgress(1.0f);
    // Script code learns of the scene once it is loaded and, for the first, active.
    GetEngineCallbacks().sceneLoaded.Invoke(scene.handle, m_LoadMode);
}

void UnloadUnusedAssetsOperation::Perform()
{
    // Files nothing is left to load from close now; a later load opens them again.
    GetPersistentManager().UnloadUnusedStreams();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    RunUnloadUnusedAssets();
    SetProgress(1.0f);
}

UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation()
{
    UnloadUnusedAssetsOperation* op = new UnloadUnusedAssetsOperation();
    GetPreloadManager().AddToQueue(op);
    return op;
}
