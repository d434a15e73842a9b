/*
 * Implements scenes as plain integer handles: a Scene holds no data of its own, and its queries
 * pass m_Handle to the engine. The manager's lookups wrap a returned handle in a new Scene. All
 * four public load methods meet in LoadSceneAsyncNameIndexInternal and differ only in how they
 * name the scene and whether the load must complete by the next frame. In the other direction, the
 * engine calls the Internal_ methods with raw integers, which are turned into typed values and
 * raised to the subscribers of the three static notifications.
 */
#include "ScriptApi/SceneManager.h"

#include "Platform/ScriptRuntime/InternalCall.h"

namespace OrvanEngine::SceneManagement
{
// The notifications are shared by the whole program, so handlers added to them are not tied to one
// scene or manager instance.
ScriptNotification<Scene, LoadSceneMode> SceneManager::sceneLoaded;
ScriptNotification<Scene> SceneManager::sceneUnloaded;
ScriptNotification<Scene, Scene> SceneManager::activeSceneChanged;

bool Scene::IsValid() const
{
    static InternalCall<bool(int32_t)> ic{"OrvanEngine.SceneManagement.Scene::IsValidInternal(System.Int32)"};
    // The handle is passed on unchecked, even the default 0; whether it names a scene is for the
    // engine to decide, here and in the other queries.
    return ic(m_Handle);
}

Ref<String> Scene::get_name() const
{
    static InternalCall<Ref<String>(int32_t)> ic{"OrvanEngine.SceneManagement.Scene::GetNameInternal(System.Int32)"};
    return ic(m_Handle);
}

Ref<String> Scene::get_path() const
{
    static InternalCall<Ref<String>(int32_t)> ic{"OrvanEngine.SceneManagement.Scene::GetPathInternal(System.Int32)"};
    return ic(m_Handle);
}

int32_t Scene::get_buildIndex() const
{
    static InternalCall<int32_t(int32_t)> ic{"OrvanEngine.SceneManagement.Scene::GetBuildIndexInternal(System.Int32)"};
    return ic(m_Handle);
}

bool Scene::get_isLoaded() const
{
    static InternalCall<bool(int32_t)> ic{"OrvanEngine.SceneManagement.Scene::GetIsLoadedInternal(System.Int32)"};
    return ic(m_Handle);
}

int32_t Scene::get_rootCount() const
{
    static InternalCall<int32_t(int32_t)> ic{"OrvanEngine.SceneManagement.Scene::GetRootCountInternal(System.Int32)"};
    return ic(m_Handle);
}

ObjectArray<GameObject> Scene::GetRootGameObjects() const
{
    static InternalCall<Ref<ArrayBase>(int32_t)> ic{"OrvanEngine.SceneManagement.Scene::GetRootGameObjectsInternal(System.Int32)"};
    // The engine returns an untyped array; ObjectArray gives its elements the GameObject type.
    return ObjectArray<GameObject>(ic(m_Handle));
}

int32_t SceneManager::get_sceneCount()
{
    static InternalCall<int32_t()> ic{"OrvanEngine.SceneManagement.SceneManager::get_sceneCount()"};
    return ic();
}

Scene SceneManager::GetActiveScene()
{
    static InternalCall<int32_t()> ic{"OrvanEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetActiveScene()"};
    return Scene{ic()};
}

bool SceneManager::SetActiveScene(Scene scene)
{
    static InternalCall<bool(int32_t)> ic{"OrvanEngine.SceneManagement.SceneManager::INTERNAL_CALL_SetActiveScene(System.Int32)"};
    return ic(scene.m_Handle);
}

Scene SceneManager::GetSceneAt(int32_t index)
{
    static InternalCall<int32_t(int32_t)> ic{"OrvanEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetSceneAt(System.Int32)"};
    // The index goes through without a range check, and whatever handle comes back is wrapped, so
    // callers can test the result with IsValid.
    return Scene{ic(index)};
}

Scene SceneManager::GetSceneByName(std::string_view name)
{
    static InternalCall<int32_t(const String*)> ic{"OrvanEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetSceneByName(System.String)"};
    return Scene{ic(String::New(name).Get())};
}

// The scene is named either by name with buildIndex -1, or by buildIndex with a null name. Loading
// "Menu" additively through LoadScene, for example, passes ("Menu", -1, true, true), while
// LoadSceneAsync of index 2 in Single mode passes (null, 2, false, false).
Ref<AsyncOperation> SceneManager::LoadSceneAsyncNameIndexInternal(const Ref<String>& name, int32_t buildIndex, bool additive, bool mustCompleteNextFrame)
{
    static InternalCall<Ref<ScriptObject>(const String*, int32_t, bool, bool)> ic{
        "OrvanEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,System.Int32,System.Boolean,System.Boolean)"};
    Ref<ScriptObject> op = ic(name.Get(), buildIndex, additive, mustCompleteNextFrame);
    return Ref<AsyncOperation>(static_cast<AsyncOperation*>(op.Get()));
}

void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode)
{
    // The returned operation is dropped, so the caller has nothing to wait on; the final true asks
    // for completion in the next frame instead.
    LoadSceneAsyncNameIndexInternal(String::New(name), -1, mode == LoadSceneMode::Additive, true);
}

void SceneManager::LoadScene(int32_t buildIndex, LoadSceneMode mode)
{
    LoadSceneAsyncNameIndexInternal(nullptr, buildIndex, mode == LoadSceneMode::Additive, true);
}

Ref<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode)
{
    // Passing false for mustCompleteNextFrame lets the load spread over frames, and the operation
    // is returned so that a coroutine can follow it.
    return LoadSceneAsyncNameIndexInternal(String::New(name), -1, mode == LoadSceneMode::Additive, false);
}

Ref<AsyncOperation> SceneManager::LoadSceneAsync(int32_t buildIndex, LoadSceneMode mode)
{
    return LoadSceneAsyncNameIndexInternal(nullptr, buildIndex, mode == LoadSceneMode::Additive, false);
}

bool SceneManager::UnloadScene(Scene scene)
{
    static InternalCall<bool(int32_t)> ic{"OrvanEngine.SceneManagement.SceneManager::UnloadSceneInternal(System.Int32)"};
    return ic(scene.m_Handle);
}

void SceneManager::MergeScenes(Scene source, Scene destination)
{
    static InternalCall<void(int32_t, int32_t)> ic{"OrvanEngine.SceneManagement.SceneManager::INTERNAL_CALL_MergeScenes(System.Int32,System.Int32)"};
    ic(source.m_Handle, destination.m_Handle);
}

Scene SceneManager::GetRootScene(const Ref<GameObject>& gameObject)
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.SceneManagement.SceneManager::GetRootSceneInternal(OrvanEngine.GameObject)"};
    // A null game object is passed on as a null pointer rather than rejected here.
    return Scene{ic(gameObject.Get())};
}

void SceneManager::Internal_SceneLoaded(int32_t handle, int32_t mode)
{
    // The mode is cast without a check: 1 becomes Additive, and a value outside the enum would
    // reach the subscribers unchanged.
    sceneLoaded.Raise(Scene{handle}, static_cast<LoadSceneMode>(mode));
}

void SceneManager::Internal_SceneUnloaded(int32_t handle)
{
    sceneUnloaded.Raise(Scene{handle});
}

void SceneManager::Internal_ActiveSceneChanged(int32_t previous, int32_t next)
{
    // The order of the arguments matters to subscribers: the scene that was active comes first,
    // the newly active one second.
    activeSceneChanged.Raise(Scene{previous}, Scene{next});
}
} // namespace OrvanEngine::SceneManagement
