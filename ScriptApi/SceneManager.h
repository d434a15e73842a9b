/*
 * Declares the value type that stands for a scene and the static interface that loads, unloads,
 * merges and finds scenes. Callers get Scene values from the manager and query them directly,
 * while the engine reports changes through the Internal_ methods, which raise the public
 * notifications.
 */
#pragma once
// OrvanEngine.SceneManagement: scenes by handle, the scene manager's loads,
// unloads and merges, and its scene events.
#include <cstdint>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/ObjectArray.h"
#include "ScriptApi/ScriptNotification.h"

namespace OrvanEngine::SceneManagement
{
// The numbers are part of the exchange with the engine, since Internal_SceneLoaded casts a raw
// int32_t straight to this type. Loads send only whether the mode equals Additive.
enum class LoadSceneMode : int32_t
{
    Single = 0,
    Additive = 1,
};

// Copying a Scene copies only the handle, so copies refer to the same scene and compare equal.
struct Scene
{
    // A default Scene has handle 0. As the only member, it also lets code write Scene{handle} to
    // wrap an engine result.
    int32_t m_Handle = 0;

    int32_t get_handle() const { return m_Handle; }
    bool IsValid() const;
    Ref<String> get_name() const;
    Ref<String> get_path() const;
    int32_t get_buildIndex() const;
    bool get_isLoaded() const;
    int32_t get_rootCount() const;
    ObjectArray<GameObject> GetRootGameObjects() const;
    bool operator==(const Scene& o) const { return m_Handle == o.m_Handle; }
    bool operator!=(const Scene& o) const { return m_Handle != o.m_Handle; }
};

// Static members only; the class exists for the engine's calls by name.
class SceneManager final : public ScriptObject
{
public:
    static int32_t get_sceneCount();
    static Scene GetActiveScene();
    static bool SetActiveScene(Scene scene);
    static Scene GetSceneAt(int32_t index);
    static Scene GetSceneByName(std::string_view name);

    static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadScene(int32_t buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Unlike LoadScene, this returns the operation, which derives from YieldInstruction.
    static Ref<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    static Ref<AsyncOperation> LoadSceneAsync(int32_t buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static bool UnloadScene(Scene scene);
    static void MergeScenes(Scene source, Scene destination);
    // The scene a game object's root belongs to (invalid for kept objects).
    static Scene GetRootScene(const Ref<GameObject>& gameObject);

    static ScriptNotification<Scene, LoadSceneMode> sceneLoaded;
    static ScriptNotification<Scene> sceneUnloaded;
    static ScriptNotification<Scene, Scene> activeSceneChanged;

    // Called by the engine.
    static void Internal_SceneLoaded(int32_t handle, int32_t mode);
    // This and its two siblings are registered by name as static methods in
    // RegisterOrvanEngineScriptClasses; a renamed method or changed parameter list has to be
    // matched there and in the engine's call.
    static void Internal_SceneUnloaded(int32_t handle);
    static void Internal_ActiveSceneChanged(int32_t previous, int32_t next);

private:
    // Private because its name and index arguments exclude each other, a rule the four public load
    // overloads keep for their callers.
    static Ref<AsyncOperation> LoadSceneAsyncNameIndexInternal(const Ref<String>& name, int32_t buildIndex, bool additive, bool mustCompleteNextFrame);
};
} // namespace OrvanEngine::SceneManagement
