/*
 * Keeps the records of the game's scenes and moves each through loading, active and unloaded
 * states. LoadSceneAsync makes a record and queues an operation for it. A scene being integrated
 * sits on the loading stack, where new roots take its handle, and popping it can make it the
 * active scene. Transforms report each join through a hook, which appends to the scene's root
 * list; stale entries are filtered out when the list is read. Unloading destroys or detaches those
 * roots, announces the scene by handle and destroys its managers. Handlers can call back into this
 * code in the middle of an unload, so flags and handles are set or copied before any event is
 * raised.
 */
#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"

#include "Runtime/Loading/AssetBundles/AssetBundleManager.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Loading/Resources/UnloadUnusedAssets.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Loading/SceneManager/LoadSceneOperation.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
RuntimeSceneManager* s_SceneManager = nullptr;
void CollectUnusedAssets()
{
    GarbageCollectSharedAssets();
}
void (*s_UnloadUnusedAssets)() = &CollectUnusedAssets;

// Root transforms made while a scene integrates belong to it, else to the active scene.
int32_t SceneOfNewRoot(Transform&)
{
    // The pointer getter is used so that making a transform never creates the manager. Handle 0
    // stands for no scene, and JoinScene ignores it. The top of the loading stack comes before the
    // active scene, so an additive load's new roots do not land in the scene already running.
    RuntimeSceneManager* m = GetRuntimeSceneManagerPtr();
    if (!m)
        return 0;
    RuntimeScene* scene = m->GetLoadingScene();
    if (!scene)
        scene = m->GetActiveScene();
    return scene ? scene->handle : 0;
}

std::string NameFromPath(const std::string& path)
{
    // The folder part is cut before the dot is looked for, so a dot in a folder name does no harm:
    // "a.b/Intro.unity" gives "Intro", and "a.b/Intro" gives "Intro" as well. An empty path gives
    // an empty name.
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

// The root an entry of the scene's list stands for, when it still counts.
Transform* RootOfEntry(const RuntimeScene& scene, const RuntimeScene::RootEntry& entry)
{
    Object* o = FindObjectByInstanceID(entry.transform);
    if (!o || !o->IsDerivedFrom(ClassID(Transform)))
        return nullptr;
    Transform* t = static_cast<Transform*>(o);
    // The order check keeps a transform from being listed twice. One that left and joined again
    // has two entries with different order numbers, and just the later one matches, so it counts
    // at its new place in the list.
    if (t->GetSceneHandle() != scene.handle || t->GetSceneRootOrder() != entry.order || t->GetParent() || !t->GetGameObjectPtr())
        return nullptr;
    return t;
}

// Drops the entries that no longer count. Run when the list has doubled since
// the last time, so a scene whose roots come and go keeps a list about the size
// of its live roots at constant cost a join.
void CompactRoots(RuntimeScene& scene)
{
    // Works in place: kept never passes i, so no entry is overwritten before it has been read, and
    // the live ones keep their join order.
    size_t kept = 0;
    for (size_t i = scene.rootsHead; i < scene.roots.size(); ++i)
        if (RootOfEntry(scene, scene.roots[i]))
            scene.roots[kept++] = scene.roots[i];
    scene.roots.resize(kept);
    // The live entries now start at index 0; keeping the old head would hide the first of them.
    scene.rootsHead = 0;
    // With 10 live roots the next run comes at 64 entries, with 50 at 100. The floor of 64 spares
    // small scenes from frequent passes.
    scene.rootsCompactAt = std::max<size_t>(64, 2 * kept);
}

void JoinScene(Transform& transform)
{
    RuntimeSceneManager* m = GetRuntimeSceneManagerPtr();
    if (!m || transform.GetSceneHandle() == 0)
        return;
    RuntimeScene* scene = m->GetSceneByHandle(transform.GetSceneHandle());
    if (!scene)
        return;
    // Checked before the append, so the first pass comes with the 65th join. A joining transform's
    // older entries carry outdated order numbers and are dropped here, while its new entry is
    // added afterwards.
    if (scene->roots.size() >= scene->rootsCompactAt)
        CompactRoots(*scene);
    scene->roots.push_back({transform.GetInstanceID(), transform.GetSceneRootOrder()});
}
} // namespace

RuntimeSceneManager& GetRuntimeSceneManager()
{
    // Made on first use. GetRuntimeSceneManagerPtr returns null until then, which the hooks above
    // rely on to do nothing. There is no locking, so this belongs to the main thread.
    if (!s_SceneManager)
        s_SceneManager = new RuntimeSceneManager();
    return *s_SceneManager;
}

RuntimeSceneManager* GetRuntimeSceneManagerPtr()
{
    return s_SceneManager;
}

void DestroyRuntimeSceneManager()
{
    delete s_SceneManager;
    // Cleared so that later hooks see no manager and a later GetRuntimeSceneManager makes a new
    // one.
    s_SceneManager = nullptr;
}

void SetUnloadUnusedAssetsFunction(void (*function)())
{
    // Null puts the default collection back rather than switching the step off.
    s_UnloadUnusedAssets = function ? function : &CollectUnusedAssets;
}

void RunUnloadUnusedAssets()
{
    if (s_UnloadUnusedAssets)
        s_UnloadUnusedAssets();
}

namespace
{
// Every scene's managers stay while the scene is there.
void MarkSceneManagers(void* context)
{
    // A scene that is not active has managers that are not in the global manager slots, so nothing
    // else may refer to them; without this mark they could be collected while their scene is still
    // loaded. Empty slots hold 0 and are skipped.
    if (RuntimeSceneManager* m = GetRuntimeSceneManagerPtr())
        for (const RuntimeScene* s : m->GetScenes())
            for (InstanceID id : s->managers)
                if (id)
                    MarkInstanceID(id, *static_cast<GarbageCollectContext*>(context));
}
} // namespace

RuntimeSceneManager::RuntimeSceneManager()
{
    // Transform calls these to learn which scene a new root belongs to and to report each join.
    // The root lists are filled through the second one, so without it GetRoots would find nothing.
    Transform::SetRootSceneFunction(&SceneOfNewRoot);
    Transform::SetSceneJoinedFunction(&JoinScene);
    if (!GetEngineCallbacks().unloadUnusedAssetsMarkRoots.IsRegistered(&MarkSceneManagers))
        GetEngineCallbacks().unloadUnusedAssetsMarkRoots.Register(&MarkSceneManagers);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    // The hooks are removed before the records are freed, so that neither a collection nor a
    // joining transform reaches a scene that is being deleted.
    GetEngineCallbacks().unloadUnusedAssetsMarkRoots.Unregister(&MarkSceneManagers);
    Transform::SetRootSceneFunction(nullptr);
    Transform::SetSceneJoinedFunction(nullptr);
    for (RuntimeScene* s : m_Scenes)
    {
        // The managers a scene made for itself have no file that would release them.
        for (int i = 0; i < kSceneManagerSlotCount; ++i)
            if (s->madeManagers[i])
                if (Object* manager = FindObjectOrLoad(s->managers[i]))
                {
                    // The global slot is emptied just when it still holds this very manager;
                    // otherwise it would point at a destroyed object. A slot that another scene's
                    // manager has taken over is left alone.
                    if (GetManagerIfExists(kSceneSettings + i) == manager)
                        SetManager(kSceneSettings + i, nullptr);
                    DestroyObject(manager);
                }
        delete s;
    }
}

RuntimeScene* RuntimeSceneManager::NewScene(const std::string& path, const std::string& sharedAssetsPath, int32_t buildIndex)
{
    RuntimeScene* s = new RuntimeScene();
    // The handle, not the record's address, is what transforms and events carry, so it can outlive
    // the record: a lookup of a freed scene's handle gives null. The load state stays
    // kSceneNotLoaded until the caller sets it.
    s->handle = AllocateRuntimeInstanceID();
    s->path = path;
    s->name = NameFromPath(path);
    s->sharedAssetsPath = sharedAssetsPath;
    s->buildIndex = buildIndex;
    m_Scenes.push_back(s);
    return s;
}

void RuntimeSceneManager::CreateAndActivateEmptyScene()
{
    RuntimeScene* s = NewScene(std::string(), std::string(), -1);
    // With no loaded managers to choose from, each slot whose class has a factory gets a newly
    // made one. The scene becomes active by direct assignment, so activeSceneChanged is not raised
    // here.
    TakeSceneManagers(*s, {});
    s->loadState = kSceneLoaded;
    m_ActiveScene = s;
}

// An index of -1 means a lookup by name, first among the loaded bundles' scenes and then in the
// build settings; any other index goes straight to the build settings and the name is used just
// for messages. On false, info must not be used for a load, even though it may be partly filled.
bool RuntimeSceneManager::GetSceneLoadInfo(const std::string& nameOrPath, int32_t buildIndex, SceneLoadInfo& info)
{
    info = SceneLoadInfo();
    const BuildSettings* build = GetBuildSettingsIfExists();
    const int count = build ? int(build->scenes.size()) : 0;
    auto fromIndex = [&](int index) {
        info.path = build->scenes[size_t(index)].c_str();
        // The list of level names may be shorter than the list of scenes. With 3 scenes and 1
        // level name, index 2 falls back to "level2".
        info.levelPath = size_t(index) < build->levelNames.size() ? std::string(build->levelNames[size_t(index)].c_str())
                                                                 : std::string(FormatString("level%d", index).c_str());
    };
    if (buildIndex == -1 && !nameOrPath.empty())
    {
        // A scene of a loaded asset bundle, when the bundle's level file is open.
        const std::string bundleScene = GetAssetBundleManager().GetScenePath(nameOrPath);
        PersistentManager* pm = GetPersistentManagerPtr();
        // A bundle scene whose level file is not open is not an answer here, so the search goes on
        // in the build settings. When it is open, buildIndex keeps its default of -1, and the
        // shared assets name comes from the scene path.
        if (!bundleScene.empty() && pm && pm->IsStreamLoaded(bundleScene))
        {
            info.path = info.levelPath = bundleScene;
            info.sharedAssetsPath = bundleScene + ".sharedAssets";
            return true;
        }
    }
    if (buildIndex == -1)
    {
        // An empty name names no scene.
        const int index = build && !nameOrPath.empty() ? build->FindSceneIndex(core::string(nameOrPath.c_str())) : -1;
        if (index >= 0 && index < count)
        {
            fromIndex(index);
            info.buildIndex = index;
        }
    }
    else
    {
        info.buildIndex = buildIndex;
        // An index out of range fails without a message, and info.buildIndex still holds the
        // rejected index. With no build settings count is 0, so every index fails here.
        if (buildIndex < 0 || buildIndex >= count)
            return false;
        fromIndex(buildIndex);
    }
    // Reached with both paths empty when the name matched nothing, or when the name itself was
    // empty.
    if (info.path.empty() && info.levelPath.empty())
    {
        ErrorString(FormatString("Scene '%s' (%d) couldn't be loaded because it has not been added to the build settings or the AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu File->Build Settings...",
                                 nameOrPath.c_str(), buildIndex)
                        .c_str());
        return false;
    }
    // Build index 2 gives "sharedassets2.assets".
    info.sharedAssetsPath = FormatString("sharedassets%d.assets", info.buildIndex).c_str();
    return true;
}

LoadSceneOperation* RuntimeSceneManager::LoadSceneAsync(const std::string& path, const std::string& levelPath,
                                                        const std::string& sharedAssetsPath, int32_t buildIndex, int loadMode,
                                                        bool mustCompleteNextFrame, RuntimeScene** scene)
{
    RuntimeScene* s = NewScene(path, sharedAssetsPath, buildIndex);
    if (scene)
        *scene = s;
    LoadSceneOperation* op = new LoadSceneOperation(*s, levelPath, loadMode, mustCompleteNextFrame);
    // Set before the operation is queued. From here on UnloadScene refuses the scene and
    // UnloadAllLoadedScenes keeps its record, which the operation refers to until it has
    // integrated.
    s->loadState = kSceneLoading;
    GetPreloadManager().AddToQueue(op);
    // Queued after the load, so what the replaced scenes leave unused is collected once the new
    // scene is in. The reference returned by the create call is not needed here and is released at
    // once; the one to op passes to the caller, as LoadScene shows.
    if (loadMode == kLoadSceneSingle)
        CreateUnloadUnusedAssetsOperation()->Release();
    return op;
}

RuntimeScene* RuntimeSceneManager::LoadScene(const std::string& path, const std::string& levelPath, const std::string& sharedAssetsPath,
                                             int32_t buildIndex, int loadMode)
{
    RuntimeScene* scene = nullptr;
    LoadSceneOperation* op = LoadSceneAsync(path, levelPath, sharedAssetsPath, buildIndex, loadMode, true, &scene);
    // Copied before the wait, since the record may be deleted while the load runs and scene would
    // then dangle. The lookup afterwards turns that case into null.
    const int32_t handle = scene->handle;
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    op->Release();
    // A load that could not take place leaves no scene behind.
    return GetSceneByHandle(handle);
}

RuntimeScene* RuntimeSceneManager::GetSceneByHandle(int32_t handle) const
{
    for (RuntimeScene* s : m_Scenes)
        if (s->handle == handle)
            return s;
    return nullptr;
}

RuntimeScene* RuntimeSceneManager::GetActiveScene() const
{
    // Before any scene has become active, for instance during the first load, the scene being
    // loaded stands in. The result is null when there is neither.
    if (m_ActiveScene)
        return m_ActiveScene;
    return GetLoadingScene();
}

void RuntimeSceneManager::GetRoots(const RuntimeScene& scene, std::vector<Transform*>& roots) const
{
    // Appends to roots without clearing it. The head is read but not moved, as the scene is const
    // here.
    for (size_t i = scene.rootsHead; i < scene.roots.size(); ++i)
        if (Transform* t = RootOfEntry(scene, scene.roots[i]))
            roots.push_back(t);
}

Transform* RuntimeSceneManager::GetFirstRoot(RuntimeScene& scene) const
{
    // Moves the scene's own head, so dead entries are checked once and not on each call: if
    // entries 0 and 1 are gone and 2 is live, the next call starts at 2. Skipping them for good is
    // sound because a transform that joins again gets a new entry at the end.
    for (; scene.rootsHead < scene.roots.size(); ++scene.rootsHead)
        if (Transform* t = RootOfEntry(scene, scene.roots[scene.rootsHead]))
            return t;
    return nullptr;
}

RuntimeScene* RuntimeSceneManager::GetRootScene(Transform& transform) const
{
    return GetSceneByHandle(transform.GetRoot()->GetSceneHandle());
}

void RuntimeSceneManager::MarkLoaded(RuntimeScene& scene)
{
    // A scene that was unloaded in the meantime keeps kSceneNotLoaded; it must not come back to
    // life here.
    if (scene.loadState == kSceneLoading)
        scene.loadState = kSceneLoaded;
}

void RuntimeSceneManager::PopLoadingScene()
{
    if (m_LoadingStack.empty())
        return;
    RuntimeScene* s = m_LoadingStack.back();
    m_LoadingStack.pop_back();
    // A handler of its load event may have unloaded it already.
    MarkLoaded(*s);
    // The state is checked again because an unloaded scene must not become active. An active scene
    // that is already set stays, as after an additive load.
    if (!m_ActiveScene && s->loadState == kSceneLoaded)
        m_ActiveScene = s;
}

bool RuntimeSceneManager::IsOnLoadingStack(const RuntimeScene& scene) const
{
    return std::find(m_LoadingStack.begin(), m_LoadingStack.end(), &scene) != m_LoadingStack.end();
}

// Fills each manager slot with the loaded object of exactly the slot's class, or else makes one.
// The slots run from kSceneSettings upwards in the global manager table. A slot with no class
// (-1), or whose class has no factory, stays 0.
void RuntimeSceneManager::TakeSceneManagers(RuntimeScene& scene, const std::vector<Object*>& loadedManagers)
{
    const GameManagerTable& table = GetGameManagerTable();
    for (int i = 0; i < kSceneManagerSlotCount; ++i)
    {
        scene.managers[i] = 0;
        scene.madeManagers[i] = false;
        const int32_t classID = table.classIDs[kSceneSettings + i];
        for (Object* o : loadedManagers)
        {
            if (classID == -1 || o->GetClassID() != classID)
                continue;
            // The first match wins. A second one of the same class is reported and left out of the
            // scene's slots.
            if (scene.managers[i])
            {
                const ClassInfo* info = FindClassInfo(classID);
                ErrorString(FormatString("Multiple managers are loaded of type: %s", info ? info->name : "").c_str());
                continue;
            }
            scene.managers[i] = o->GetInstanceID();
        }
        if (classID == -1 || scene.managers[i])
            continue;
        const ClassInfo* info = FindClassInfo(classID);
        if (!info || !info->factory)
            continue;
        if (Object* made = CreateObjectFromCode(classID))
        {
            made->SetName(info->name);
            scene.managers[i] = made->GetInstanceID();
            // Remembered because a made manager belongs to no file; the manager's destructor uses
            // this flag to know which ones it has to destroy itself.
            scene.madeManagers[i] = true;
        }
    }
}

void RuntimeSceneManager::InstallSceneManagers(RuntimeScene& scene)
{
    // A slot whose object cannot be found leaves the global manager as it was, so the previous
    // scene's manager stays in place there.
    for (int i = 0; i < kSceneManagerSlotCount; ++i)
        if (Object* manager = FindObjectOrLoad(scene.managers[i]))
            SetManager(kSceneSettings + i, manager);
}

bool RuntimeSceneManager::SetActiveScene(RuntimeScene& scene)
{
    // False means nothing changed, which covers a scene that is already active as well as one that
    // is not loaded.
    if (scene.loadState != kSceneLoaded || m_ActiveScene == &scene)
        return false;
    RuntimeScene* previous = m_ActiveScene;
    // The active scene and its managers are in place before the event, so a handler already sees
    // the new state. The previous handle is 0 when no scene was active.
    m_ActiveScene = &scene;
    InstallSceneManagers(scene);
    GetEngineCallbacks().activeSceneChanged.Invoke(previous ? previous->handle : 0, scene.handle);
    return true;
}

void RuntimeSceneManager::DestroyManagers(RuntimeScene& scene)
{
    for (InstanceID& id : scene.managers)
    {
        if (Object* o = FindObjectByInstanceID(id))
            DestroyObject(o);
        // Zeroed for made and loaded managers alike, so that a second call finds nothing to
        // destroy and the collection's marking skips the slot.
        id = 0;
    }
}

bool RuntimeSceneManager::UnloadScene(RuntimeScene& scene)
{
    // The address is looked up in the list before a field is read, so a record that has been
    // removed is turned down without being touched.
    if (std::find(m_Scenes.begin(), m_Scenes.end(), &scene) == m_Scenes.end())
        return false;
    // Counts as success, which lets UnloadAndRemoveScene go on to remove a record whose content is
    // already gone.
    if (scene.loadState == kSceneNotLoaded)
        return true;
    if (scene.loadState == kSceneLoading || scene.unloading)
        return false;
    RuntimeScene* other = nullptr;
    // The first other loaded scene in list order will take over as the active one. Scenes still
    // loading do not count, so with one loaded and one loading scene the unload is refused.
    for (RuntimeScene* s : m_Scenes)
        if (s != &scene && s->loadState == kSceneLoaded)
        {
            other = s;
            break;
        }
    if (!other)
    {
        WarningString(FormatString("Unloading the last scene %s(build index: %d), is not supported. Please use SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
                                   scene.path.c_str(), scene.buildIndex)
                          .c_str());
        return false;
    }
    // Set before the first event is raised: switching the active scene and destroying roots can
    // both run handlers that ask for this same unload.
    scene.unloading = true;
    if (m_ActiveScene == &scene)
        SetActiveScene(*other);
    // A destroyed root may destroy or make others from script code: the first
    // root is asked for again each time, which passes over the gone ones.
    while (Transform* root = GetFirstRoot(scene))
    {
        // The id is kept because the root pointer may be dead after the destroy call. If the
        // object can still be found, GetFirstRoot would return the same root again and the loop
        // would never end.
        const InstanceID first = root->GetInstanceID();
        DestroyObjectChecked(root->GetGameObjectPtr());
        if (FindObjectByInstanceID(first))
            break; // refused; nothing more to do here
    }
    // Handlers run while the managers still exist and the scene still counts as loaded, but after
    // its roots have been destroyed.
    GetEngineCallbacks().sceneUnloaded.Invoke(scene.handle);
    DestroyManagers(scene);
    scene.loadState = kSceneNotLoaded;
    scene.unloading = false;
    return true;
}

bool RuntimeSceneManager::RemoveScene(RuntimeScene& scene)
{
    auto it = std::find(m_Scenes.begin(), m_Scenes.end(), &scene);
    // UnloadScene still writes to the record after its handlers return, and PopLoadingScene reads
    // the one on top of the stack, so neither may lose it here.
    if (it == m_Scenes.end() || scene.unloading || IsOnLoadingStack(scene))
        return false;
    if (m_ActiveScene == &scene)
        m_ActiveScene = nullptr;
    m_LoadingStack.erase(std::remove(m_LoadingStack.begin(), m_LoadingStack.end(), &scene), m_LoadingStack.end());
    m_Scenes.erase(it);
    delete &scene;
    return true;
}

bool RuntimeSceneManager::UnloadAndRemoveScene(RuntimeScene& scene)
{
    // The order matters, as removal frees the record. After true the reference is dead; after
    // false from a refused unload the record is still there.
    return UnloadScene(scene) && RemoveScene(scene);
}

void RuntimeSceneManager::MergeScenes(RuntimeScene& source, RuntimeScene& destination)
{
    if (&source == &destination)
        return;
    // The roots are copied out first, because changing a handle makes a transform join the
    // destination and stops its entry in the source from counting. Once moved, they are no longer
    // found by the source's unload and so are not destroyed with it. The source's managers are
    // destroyed, not merged.
    std::vector<Transform*> roots;
    GetRoots(source, roots);
    for (Transform* t : roots)
        t->SetSceneHandle(destination.handle);
    UnloadAndRemoveScene(source);
}

void RuntimeSceneManager::UnloadAllLoadedScenes()
{
    // The scenes this unload takes, marked first: a handler may load a scene
    // synchronously (whose single load unloads again) or unload one itself. A nested
    // unload neither announces these again nor frees them, and this one leaves what
    // the handlers loaded in place.
    std::vector<RuntimeScene*> taken;
    // A scene still on the loading stack (a load event's handler loads again)
    // is left to the load that integrates it.
    for (RuntimeScene* s : m_Scenes)
        if (s->loadState == kSceneLoaded && !s->unloading && !IsOnLoadingStack(*s))
        {
            s->unloading = true;
            taken.push_back(s);
        }
    // Handles, not records: a callback may look the scenes up.
    std::vector<int32_t> handles;
    for (RuntimeScene* s : taken)
        handles.push_back(s->handle);
    for (int32_t handle : handles)
        GetEngineCallbacks().sceneUnloaded.Invoke(handle);
    std::vector<RuntimeScene*> kept;
    bool activeFreed = false;
    for (RuntimeScene* s : m_Scenes)
    {
        const bool ours = std::find(taken.begin(), taken.end(), s) != taken.end();
        // For example, with A loaded, B loading and C not loaded, A is announced and freed, B is
        // kept, and C is freed without an event. A loaded scene that is not ours came from a
        // handler or an outer unload and stays.
        if (s->loadState == kSceneLoading || IsOnLoadingStack(*s) || (!ours && (s->loadState == kSceneLoaded || s->unloading)))
        {
            kept.push_back(s);
            continue;
        }
        if (ours)
        {
            DestroyManagers(*s);
            // Roots still listed here survived the destruction of the game's objects. They are
            // moved to handle 0, so none carries the handle of a freed scene.
            std::vector<Transform*> roots;
            GetRoots(*s, roots);
            for (Transform* t : roots)
                t->SetSceneHandle(0);
        }
        activeFreed = activeFreed || m_ActiveScene == s;
        m_LoadingStack.erase(std::remove(m_LoadingStack.begin(), m_LoadingStack.end(), s), m_LoadingStack.end());
        delete s;
    }
    m_Scenes.swap(kept);
    // The active scene was among those freed (a scene a handler loaded and made
    // active stays so).
    if (activeFreed || std::find(m_Scenes.begin(), m_Scenes.end(), m_ActiveScene) == m_Scenes.end())
        m_ActiveScene = nullptr;
}

bool RuntimeSceneManager::DontDestroyOnLoad(Object* object)
{
    GameObject* go = nullptr;
    if (object && object->IsDerivedFrom(ClassID(GameObject)))
        go = static_cast<GameObject*>(object);
    else if (object && object->IsDerivedFrom(ClassID(Component)))
        go = static_cast<Orvan::Component*>(object)->GetGameObjectPtr();
    Transform* t = go ? go->GetTransform() : nullptr;
    // A null object, a component without a game object and a child all end here with a warning. A
    // game object that has no transform is accepted.
    if (!go || (t && t->GetParent()))
    {
        WarningStringObject("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.", object ? object->GetInstanceID() : 0);
        return false;
    }
    // Stored by id, so a later destruction leaves a stale entry rather than a dead pointer;
    // CollectDontDestroyOnLoadObjects drops it. The same object may be added twice.
    m_DontDestroyOnLoad.push_back(go->GetInstanceID());
    if (t)
        t->SetSceneHandle(0);
    return true;
}

void RuntimeSceneManager::CollectDontDestroyOnLoadObjects(std::vector<InstanceID>& out)
{
    out.clear();
    std::unordered_set<InstanceID> seen;
    std::vector<GameObject*> stack;
    for (size_t i = 0; i < m_DontDestroyOnLoad.size();)
    {
        Object* o = FindObjectByInstanceID(m_DontDestroyOnLoad[i]);
        if (!o || !o->IsDerivedFrom(ClassID(GameObject)))
        {
            // The last entry fills the gap and i stays put, so the moved one is checked next: in
            // A, gone, C, index 1 becomes C and is looked at again.
            m_DontDestroyOnLoad[i] = m_DontDestroyOnLoad.back();
            m_DontDestroyOnLoad.pop_back();
            continue;
        }
        ++i;
        stack.push_back(static_cast<GameObject*>(o));
        while (!stack.empty())
        {
            GameObject* go = stack.back();
            stack.pop_back();
            // Covers an object listed twice and one already reached as the child of another kept
            // object.
            if (!seen.insert(go->GetInstanceID()).second)
                continue;
            out.push_back(go->GetInstanceID());
            for (int c = 0; c < go->GetComponentCount(); ++c)
            {
                const InstanceID component = go->GetComponentAtIndex(c).GetInstanceID();
                if (seen.insert(component).second)
                    out.push_back(component);
            }
            if (Transform* t = go->GetTransform())
                for (int c = 0; c < int(t->GetChildCount()); ++c)
                    if (GameObject* child = t->GetChild(c)->GetGameObjectPtr())
                        stack.push_back(child);
        }
    }
    // The walk's order depends on the stack and on the filled gaps; sorting gives ascending ids,
    // without duplicates thanks to seen.
    std::sort(out.begin(), out.end());
}

void UnloadGameScene()
{
    const auto start = std::chrono::steady_clock::now();
    dynamic_array<Object*> all(kMemTempAlloc);
    FindLoadedObjectsOfClass(ClassID(GameObject), all, true);
    std::vector<InstanceID> doomed;
    for (Object* o : all)
    {
        GameObject* go = static_cast<GameObject*>(o);
        Transform* t = go->GetTransform();
        // Children are left out because they go with their root. Persistent objects and those with
        // this hide flag bit are not touched.
        if (go->IsPersistent() || (go->GetHideFlags() & 4) || (t && t->GetParent()))
            continue;
        doomed.push_back(go->GetInstanceID());
    }
    // Destroying one object may run script code that destroys others on the list, so each id is
    // looked up again and the missing ones are skipped.
    for (InstanceID id : doomed)
        if (Object* o = FindObjectByInstanceID(id))
            DestroyObjectChecked(o);
    // Runs after the objects are destroyed, so the roots found there are the survivors that need
    // detaching. The pointer getter avoids making a manager just to unload nothing.
    if (RuntimeSceneManager* m = GetRuntimeSceneManagerPtr())
        m->UnloadAllLoadedScenes();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    PrintConsole("UnloadTime: %f ms\n", ms);
}
