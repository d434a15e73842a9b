#pragma once
// The scenes of the running game: the one being loaded, the loaded ones, the
// active one, their root objects and per-scene managers, and the objects kept
// across single loads. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Objects/BaseObject.h"

class Transform;
class LoadSceneOperation;

enum SceneLoadState { kSceneNotLoaded = 0, kSceneLoading = 1, kSceneLoaded = 2 };
enum SceneLoadMode { kLoadSceneSingle = 0, kLoadSceneAdditive = 1, kLoadSceneFirst = 2 };
enum { kSceneManagerSlotCount = 4 };

struct RuntimeScene
{
    int32_t handle = 0;
    std::string path;
    std::string name;
    std::string sharedAssetsPath;
    int32_t buildIndex = -1;
    int32_t loadState = kSceneNotLoaded;
    InstanceID managers[kSceneManagerSlotCount] = {};
    // Which of them the scene made itself (none was loaded): the scene manager destroys those.
    bool madeManagers[kSceneManagerSlotCount] = {};
    // Set while UnloadScene runs: destroy handlers and unload events that ask to
    // unload or remove the same scene are refused, so the record outlives the call.
    bool unloading = false;

    // The roots in the order they joined. A transform appends an entry each time
    // it joins; an entry counts while its transform exists, is a root, and still
    // carries this scene and the join's order number, so leaving needs no
    // bookkeeping. Entries before rootsHead were passed over for good.
    struct RootEntry
    {
        InstanceID transform;
        uint64_t order;
    };
    std::vector<RootEntry> roots;
    size_t rootsHead = 0;
    size_t rootsCompactAt = 64;
};

struct SceneLoadInfo
{
    std::string path;
    std::string levelPath;
    std::string sharedAssetsPath;
    int32_t buildIndex = -1;
};

class RuntimeSceneManager
{
public:
    RuntimeSceneManager();
    virtual ~RuntimeSceneManager();

    void CreateAndActivateEmptyScene();
    bool GetSceneLoadInfo(const std::string& nameOrPath, int32_t buildIndex, SceneLoadInfo& info);
    LoadSceneOperation* LoadSceneAsync(const std::string& path, const std::string& levelPath, const std::string& sharedAssetsPath,
                                       int32_t buildIndex, int loadMode, bool mustCompleteNextFrame, RuntimeScene** scene);
    RuntimeScene* LoadScene(const std::string& path, const std::string& levelPath, const std::string& sharedAssetsPath,
                            int32_t buildIndex, int loadMode);

    void SetSceneName(RuntimeScene& scene, const std::string& name) { scene.name = name; }
    virtual RuntimeScene* GetSceneByHandle(int32_t handle) const;
    RuntimeScene* GetActiveScene() const;
    RuntimeScene* GetLoadingScene() const { return m_LoadingStack.empty() ? nullptr : m_LoadingStack.back(); }
    const std::vector<RuntimeScene*>& GetScenes() const { return m_Scenes; }
    int GetSceneCount() const { return int(m_Scenes.size()); }

    // Root transforms of the scene, in the order they joined it.
    void GetRoots(const RuntimeScene& scene, std::vector<Transform*>& roots) const;
    // The scene's first root, passing over entries that no longer count; null when none.
    Transform* GetFirstRoot(RuntimeScene& scene) const;
    // The scene of a transform's root; null for objects kept across loads.
    RuntimeScene* GetRootScene(Transform& transform) const;

    void PushLoadingScene(RuntimeScene& scene) { m_LoadingStack.push_back(&scene); }
    // The scene counts as loaded before it leaves the loading stack (for its
    // load event's handlers); popping makes a loading scene loaded and, when no
    // scene is active, active. A scene on the stack is not removed or freed.
    void MarkLoaded(RuntimeScene& scene);
    void PopLoadingScene();
    bool IsOnLoadingStack(const RuntimeScene& scene) const;
    void TakeSceneManagers(RuntimeScene& scene, const std::vector<Object*>& loadedManagers);
    void InstallSceneManagers(RuntimeScene& scene);

    bool SetActiveScene(RuntimeScene& scene);
    bool UnloadScene(RuntimeScene& scene);
    bool RemoveScene(RuntimeScene& scene);
    bool UnloadAndRemoveScene(RuntimeScene& scene);
    virtual void MergeScenes(RuntimeScene& source, RuntimeScene& destination);
    void UnloadAllLoadedScenes();

    bool DontDestroyOnLoad(Object* object);
    // The kept roots with everything they hold; entries whose object is gone are dropped.
    void CollectDontDestroyOnLoadObjects(std::vector<InstanceID>& out);
    const std::vector<InstanceID>& GetDontDestroyOnLoadList() const { return m_DontDestroyOnLoad; }
    void ClearDontDestroyOnLoadList() { m_DontDestroyOnLoad.clear(); }

private:
    RuntimeScene* NewScene(const std::string& path, const std::string& sharedAssetsPath, int32_t buildIndex);
    void DestroyManagers(RuntimeScene& scene);

    std::vector<RuntimeScene*> m_Scenes;
    RuntimeScene* m_ActiveScene = nullptr;
    std::vector<RuntimeScene*> m_LoadingStack;
    std::vector<InstanceID> m_DontDestroyOnLoad;
};

RuntimeSceneManager& GetRuntimeSceneManager();
RuntimeSceneManager* GetRuntimeSceneManagerPtr();
void DestroyRuntimeSceneManager();

// Single loads destroy every game object of the game that is not kept (the
// player's unloading of the current game scene), then unload the loaded scenes.
void UnloadGameScene();
// The unloading of unused assets that runs after single loads and on request
// (the collection of unused assets unless the player installs its own step).
void SetUnloadUnusedAssetsFunction(void (*function)());
void RunUnloadUnusedAssets();
