// The internal calls of OrvanEngine.AsyncOperation's properties and of
// OrvanEngine.SceneManagement; the scene events reaching script code; the
// loading thread's attachment to the scripting runtime.
#include "Runtime/Scripting/Bindings/SceneBindings.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Loading/SceneManager/LoadSceneOperation.h"
#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"
#include "Runtime/Scripting/Bindings/ScriptClassMapping.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "ScriptApi/Coroutine.h"

using OrvanEngine::ArrayBase;
using OrvanEngine::RegisterInternalCall;
using OrvanEngine::RaiseArgumentException;
using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;
using OrvanEngine::String;

namespace
{
// What a script AsyncOperation points at: the coroutine machinery's view of an
// engine operation, holding one reference to it.
class ScriptAsyncOperation final : public CoroutineWaitableOperation
{
public:
    // Takes over the caller's reference to the operation: no Retain here, yet the destructor
    // releases it.
    explicit ScriptAsyncOperation(::AsyncOperation* operation) : m_Operation(operation) {}
    bool IsDone() const override { return m_Operation->IsDone(); }
    bool HasCoroutineCallback() const override { return m_Operation->HasCoroutineCallback(); }
    void SetCoroutineCallback(Continue function, InstanceID behaviour, void* userData, Cleanup cleanup) override
    {
        m_Operation->SetCoroutineCallback(function, behaviour, userData, cleanup);
    }
    void ClearCoroutineCallback() override { m_Operation->ClearCoroutineCallback(); }
    // This count is that of the adapter, apart from the operation's own. It is a plain int, so
    // Retain and Release must not run on two threads at once.
    void Retain() override { ++m_Count; }
    void Release() override
    {
        // The last Release deletes the adapter, whose destructor then gives back the one reference
        // to the operation. The object must not be touched after that.
        if (--m_Count == 0)
            delete this;
    }
    ::AsyncOperation& Operation() const { return *m_Operation; }

private:
    // Private, so that outside code cannot delete the adapter or put it on the stack; Release is
    // the way to end it.
    ~ScriptAsyncOperation() override { m_Operation->Release(); }
    ::AsyncOperation* m_Operation;
    // Starts at 1 for the script handle that WrapAsyncOperation stores.
    int m_Count = 1;
};

::AsyncOperation* OperationOf(intptr_t ptr)
{
    // The handle holds a CoroutineWaitableOperation pointer, and must be read back as exactly that
    // type before any other cast.
    auto* waitable = reinterpret_cast<CoroutineWaitableOperation*>(ptr);
    // Other kinds of waitable operation can stand behind a handle. For those, and for a zero
    // handle, the cast gives null and so does this function.
    auto* script = dynamic_cast<ScriptAsyncOperation*>(waitable);
    return script ? &script->Operation() : nullptr;
}

// A handle without its operation is a null reference, as for every handle wrapper.
::AsyncOperation* OperationOfHandle(intptr_t ptr)
{
    // Zero raises; a handle to another kind of waitable passes and gives null, for which the
    // property calls below use default values.
    if (!ptr)
        OrvanEngine::RaiseNullException("GetRef");
    return OperationOf(ptr);
}

float AsyncOperation_GetProgress(intptr_t ptr)
{
    ::AsyncOperation* op = OperationOfHandle(ptr);
    return op ? op->GetProgress() : 0.0f;
}
int32_t AsyncOperation_GetPriority(intptr_t ptr)
{
    ::AsyncOperation* op = OperationOfHandle(ptr);
    return op ? op->GetPriority() : 0;
}
void AsyncOperation_SetPriority(intptr_t ptr, int32_t priority)
{
    // A negative priority is reported and replaced, so -5 is logged and then set as 0. This comes
    // before the handle test, so on a zero handle the message is logged first and the exception
    // follows.
    if (priority < 0)
    {
        ErrorString("Priority can't be set to negative value");
        priority = 0;
    }
    if (::AsyncOperation* op = OperationOfHandle(ptr))
        op->SetPriority(priority);
}
bool AsyncOperation_GetAllowSceneActivation(intptr_t ptr)
{
    ::AsyncOperation* op = OperationOfHandle(ptr);
    // Without an engine operation nothing holds activation back, so the answer is true.
    return !op || op->GetAllowSceneActivation();
}
void AsyncOperation_SetAllowSceneActivation(intptr_t ptr, bool allow)
{
    if (::AsyncOperation* op = OperationOfHandle(ptr))
        op->SetAllowSceneActivation(allow);
}

// Script code knows scenes by integer handle, and the functions below resolve it here on each
// call. Null covers both a missing manager and an unknown handle. A non-null result also shows
// that the manager exists, so callers may then use GetRuntimeSceneManager directly.
RuntimeScene* SceneOf(int32_t handle)
{
    RuntimeSceneManager* m = GetRuntimeSceneManagerPtr();
    return m ? m->GetSceneByHandle(handle) : nullptr;
}

// Resolves the scene by name or build index, starts the load and returns a script operation for
// it.
Ref<ScriptObject> LoadSceneAsyncNameIndexInternal(const String* name, int32_t buildIndex, bool additive, bool mustCompleteNextFrame)
{
    RuntimeSceneManager& m = GetRuntimeSceneManager();
    const std::string text = binding::UTF8(name);
    SceneLoadInfo info;
    // A scene that cannot be found gives null, before anything is created.
    if (!m.GetSceneLoadInfo(text, buildIndex, info))
        return nullptr;
    RuntimeScene* scene = nullptr;
    LoadSceneOperation* op = m.LoadSceneAsync(info.path, info.levelPath, info.sharedAssetsPath, info.buildIndex,
                                              additive ? kLoadSceneAdditive : kLoadSceneSingle, mustCompleteNextFrame, &scene);
    // An index of -1 means the scene was asked for by name, and it then takes the text the script
    // gave. For other indices the name is left as the load set it.
    if (buildIndex == -1)
        m.SetSceneName(*scene, text);
    return WrapAsyncOperation(op, GetCoreScriptingClasses().asyncOperation);
}

int32_t GetSceneCount()
{
    RuntimeSceneManager* m = GetRuntimeSceneManagerPtr();
    return m ? m->GetSceneCount() : 0;
}
// The scene calls use handle 0 for no scene, here when there is no manager or no active scene.
int32_t GetActiveScene()
{
    RuntimeSceneManager* m = GetRuntimeSceneManagerPtr();
    RuntimeScene* s = m ? m->GetActiveScene() : nullptr;
    return s ? s->handle : 0;
}
bool SetActiveScene(int32_t handle)
{
    RuntimeScene* s = SceneOf(handle);
    return s && GetRuntimeSceneManager().SetActiveScene(*s);
}
int32_t GetSceneAt(int32_t index)
{
    RuntimeSceneManager* m = GetRuntimeSceneManagerPtr();
    // Valid indices run from 0 to the count less one: with 2 scenes, 0 and 1 pass while -1 and 2
    // raise.
    if (!m || index < 0 || index >= m->GetSceneCount())
    {
        RaiseArgumentException("Invalid scene index");
        return 0;
    }
    return m->GetScenes()[size_t(index)]->handle;
}
// The text may be a scene's name or its whole path. If several scenes match, the first in the
// manager's order is returned; if none does, 0.
int32_t GetSceneByName(const String* name)
{
    const std::string text = binding::UTF8(name);
    if (RuntimeSceneManager* m = GetRuntimeSceneManagerPtr())
        for (RuntimeScene* s : m->GetScenes())
            if (s->name == text || s->path == text)
                return s->handle;
    return 0;
}
bool UnloadSceneInternal(int32_t handle)
{
    RuntimeScene* s = SceneOf(handle);
    return s && GetRuntimeSceneManager().UnloadAndRemoveScene(*s);
}
void MergeScenes(int32_t source, int32_t destination)
{
    RuntimeScene* a = SceneOf(source);
    RuntimeScene* b = SceneOf(destination);
    // Both scenes must be known and fully loaded, so merging with a scene that is still loading
    // raises and moves nothing.
    if (!a || !b || a->loadState != kSceneLoaded || b->loadState != kSceneLoaded)
    {
        RaiseArgumentException("Scenes to merge must be valid and loaded");
        return;
    }
    GetRuntimeSceneManager().MergeScenes(*a, *b);
}
// Gives the handle of the scene that holds the object's transform, or 0 for a null or destroyed
// object, or one that is not a game object.
int32_t GetRootSceneInternal(const ScriptObject* gameObject)
{
    ::Object* native = binding::NativeOrNull(gameObject);
    // The class is tested before the static_cast below, as the script argument may be another kind
    // of object.
    if (!native || !native->IsDerivedFrom(ClassID(GameObject)))
        return 0;
    Transform* t = static_cast<GameObject*>(native)->GetTransform();
    RuntimeSceneManager* m = GetRuntimeSceneManagerPtr();
    RuntimeScene* s = t && m ? m->GetRootScene(*t) : nullptr;
    return s ? s->handle : 0;
}

bool Scene_IsValid(int32_t handle) { return SceneOf(handle) != nullptr; }
Ref<String> Scene_GetName(int32_t handle)
{
    RuntimeScene* s = SceneOf(handle);
    return s ? String::New(s->name) : nullptr;
}
Ref<String> Scene_GetPath(int32_t handle)
{
    RuntimeScene* s = SceneOf(handle);
    return s ? String::New(s->path) : nullptr;
}
int32_t Scene_GetBuildIndex(int32_t handle)
{
    RuntimeScene* s = SceneOf(handle);
    // The fallback is -1 because 0 is a valid build index.
    return s ? s->buildIndex : -1;
}
bool Scene_GetIsLoaded(int32_t handle)
{
    RuntimeScene* s = SceneOf(handle);
    return s && s->loadState == kSceneLoaded;
}
// The roots are counted without asking whether the scene is loaded, unlike in
// Scene_GetRootGameObjects.
int32_t Scene_GetRootCount(int32_t handle)
{
    RuntimeScene* s = SceneOf(handle);
    if (!s)
        return 0;
    std::vector<Transform*> roots;
    GetRuntimeSceneManager().GetRoots(*s, roots);
    return int32_t(roots.size());
}
// An unknown handle gives an empty array, while a known scene that is not loaded raises.
Ref<ArrayBase> Scene_GetRootGameObjects(int32_t handle)
{
    RuntimeScene* s = SceneOf(handle);
    dynamic_array<::Object*> found(kMemTempAlloc);
    if (s && s->loadState == kSceneLoaded)
    {
        std::vector<Transform*> roots;
        GetRuntimeSceneManager().GetRoots(*s, roots);
        // The manager deals in root transforms, and script code expects the game objects that own
        // them.
        for (Transform* t : roots)
            found.push_back(t->GetGameObjectPtr());
    }
    else if (s)
        RaiseArgumentException("The scene is not loaded.");
    return CreateScriptingObjectArray(found.data(), found.size(), GetScriptClassForExactClassID(ClassID(GameObject)));
}

// Calls a static method of the script SceneManager by name. The count says whether b is passed as
// well, and it must agree with the script method's parameters.
void CallSceneManager(const char* method, int32_t a, int32_t b, int count)
{
    ScriptingInvocation call(OrvanEngine::kEngineImageName, "OrvanEngine.SceneManagement", "SceneManager", method);
    // If the script side has no such method, the event is dropped without an error.
    if (!call.method.method)
        return;
    call.AddInt(a);
    if (count > 1)
        call.AddInt(b);
    call.Invoke();
}
void SceneLoaded(int32_t handle, int32_t mode) { CallSceneManager("Internal_SceneLoaded", handle, mode, 2); }
// The 0 only fills the parameter: with a count of 1 it is not passed on.
void SceneUnloaded(int32_t handle) { CallSceneManager("Internal_SceneUnloaded", handle, 0, 1); }
void ActiveSceneChanged(int32_t previous, int32_t next) { CallSceneManager("Internal_ActiveSceneChanged", previous, next, 2); }

// One attachment per thread, so PreloadDetach releases the attachment of the thread it runs on. It
// must therefore be called on the thread that attached.
thread_local ScriptingThread* t_Attached = nullptr;
void* PreloadGetDomain() { return ScriptingGetDomain(); }
void* PreloadAttach(void* domain)
{
    // Without a domain the thread stays unattached, and the null result tells the caller so.
    t_Attached = domain ? ScriptingThreadAttach(static_cast<ScriptingDomain*>(domain)) : nullptr;
    return t_Attached;
}
void PreloadDetach()
{
    if (t_Attached)
        ScriptingThreadDetach(t_Attached);
    // Forgetting the attachment makes a second detach on this thread do nothing.
    t_Attached = nullptr;
}
} // namespace

// Makes a script object of the given class whose handle leads to the operation. The caller's
// reference is used up either way: the adapter takes it on success, and it is released on failure.
Ref<ScriptObject> WrapAsyncOperation(::AsyncOperation* operation, const OrvanEngine::ScriptClass* klass)
{
    Ref<ScriptObject> wrapper(klass ? ScriptingObjectNew(klass) : nullptr);
    if (!wrapper)
    {
        // With no wrapper nobody else would give the reference back, so the operation would leak
        // without this.
        operation->Release();
        return nullptr;
    }
    // The pointer is cast to the base class before it becomes an integer, since OperationOf reads
    // it back as that base. Storing the derived pointer directly would be wrong if the two
    // addresses differed.
    static_cast<OrvanEngine::AsyncOperation*>(wrapper.Get())->m_Ptr =
        reinterpret_cast<intptr_t>(static_cast<CoroutineWaitableOperation*>(new ScriptAsyncOperation(operation)));
    return wrapper;
}

void RegisterSceneBindings()
{
    // The first argument of the AsyncOperation calls is the raw handle and not the script object,
    // which is why they take an intptr_t.
    RegisterInternalCall("OrvanEngine.AsyncOperation::get_progress", &AsyncOperation_GetProgress);
    RegisterInternalCall("OrvanEngine.AsyncOperation::get_priority", &AsyncOperation_GetPriority);
    RegisterInternalCall("OrvanEngine.AsyncOperation::set_priority", &AsyncOperation_SetPriority);
    RegisterInternalCall("OrvanEngine.AsyncOperation::get_allowSceneActivation", &AsyncOperation_GetAllowSceneActivation);
    RegisterInternalCall("OrvanEngine.AsyncOperation::set_allowSceneActivation", &AsyncOperation_SetAllowSceneActivation);
    RegisterInternalCall("OrvanEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal", &LoadSceneAsyncNameIndexInternal);
    RegisterInternalCall("OrvanEngine.SceneManagement.SceneManager::get_sceneCount", &GetSceneCount);
    RegisterInternalCall("OrvanEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetActiveScene", &GetActiveScene);
    RegisterInternalCall("OrvanEngine.SceneManagement.SceneManager::INTERNAL_CALL_SetActiveScene", &SetActiveScene);
    RegisterInternalCall("OrvanEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetSceneAt", &GetSceneAt);
    RegisterInternalCall("OrvanEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetSceneByName", &GetSceneByName);
    RegisterInternalCall("OrvanEngine.SceneManagement.SceneManager::UnloadSceneInternal", &UnloadSceneInternal);
    RegisterInternalCall("OrvanEngine.SceneManagement.SceneManager::INTERNAL_CALL_MergeScenes", &MergeScenes);
    RegisterInternalCall("OrvanEngine.SceneManagement.SceneManager::GetRootSceneInternal", &GetRootSceneInternal);
    // Scene calls receive the integer handle, so a script Scene may outlive the scene it names;
    // SceneOf then finds nothing and the defaults apply.
    RegisterInternalCall("OrvanEngine.SceneManagement.Scene::IsValidInternal", &Scene_IsValid);
    RegisterInternalCall("OrvanEngine.SceneManagement.Scene::GetNameInternal", &Scene_GetName);
    RegisterInternalCall("OrvanEngine.SceneManagement.Scene::GetPathInternal", &Scene_GetPath);
    RegisterInternalCall("OrvanEngine.SceneManagement.Scene::GetBuildIndexInternal", &Scene_GetBuildIndex);
    RegisterInternalCall("OrvanEngine.SceneManagement.Scene::GetIsLoadedInternal", &Scene_GetIsLoaded);
    RegisterInternalCall("OrvanEngine.SceneManagement.Scene::GetRootCountInternal", &Scene_GetRootCount);
    RegisterInternalCall("OrvanEngine.SceneManagement.Scene::GetRootGameObjectsInternal", &Scene_GetRootGameObjects);
}

// Routes the engine's scene events to script code and gives the loading thread its functions for
// attaching to the scripting runtime.
void InstallSceneScriptingHooks()
{
    EngineCallbacks& c = GetEngineCallbacks();
    // Testing one callback is enough, as the three are registered together. Without the test, a
    // second install could deliver each event to script code twice.
    if (!c.sceneLoaded.IsRegistered(&SceneLoaded))
    {
        c.sceneLoaded.Register(&SceneLoaded);
        c.sceneUnloaded.Register(&SceneUnloaded);
        c.activeSceneChanged.Register(&ActiveSceneChanged);
    }
    PreloadScriptingHooks hooks;
    hooks.getDomain = &PreloadGetDomain;
    hooks.attach = &PreloadAttach;
    hooks.detachCurrent = &PreloadDetach;
    SetPreloadScriptingHooks(hooks);
}

::AsyncOperation* AsyncOperationFromHandle(intptr_t handle)
{
    // Unlike the property calls, this does not raise on a zero handle: it returns null, as it does
    // for a handle to another kind of waitable, so callers must test the result.
    return OperationOf(handle);
}
