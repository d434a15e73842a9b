/*
 * Carries out what scripts ask of native objects: destroying, unloading, searching, keeping them
 * over scene loads, and attaching foreign threads. Destruction from script code first disables
 * behaviours, then queues a delayed call by instance ID, whose callback does the real destroying.
 * Because disabling can run receivers that destroy objects, pointers are looked up again by
 * instance ID after such calls. Unloading and searching share one test that tells script data
 * assets from script components. The thread functions share a four-slot table under one mutex, and
 * an attach that succeeds needs a matching detach from the same thread.
 */
#include "Runtime/Scripting/Bindings/ScriptingObjectOperations.h"

#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"

#include <mutex>
#include <thread>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"

namespace
{
int DestroyDelayedCallback(Object* object, void*)
{
    DestroyObjectChecked(object);
    return 0;
}

// Null when the ID finds nothing or finds an object that is not a game object, so callers need
// only one check.
GameObject* LiveGameObjectOfID(InstanceID id)
{
    Object* o = FindObjectByInstanceID(id);
    return o && o->IsDerivedFrom(ClassID(GameObject)) ? static_cast<GameObject*>(o) : nullptr;
}

// Each OnDisable may destroy the game object (or others): it is found again by
// its instance ID after every call, and the walk ends once it is gone.
void DisableBehaviours(InstanceID goID)
{
    for (int i = 0;; ++i)
    {
        GameObject* go = LiveGameObjectOfID(goID);
        // The component count is read afresh with each lookup, so the index stays in range when a
        // receiver removes components.
        if (!go || i >= go->GetComponentCount())
            return;
        Orvan::Component& c = go->GetComponentAtIndex(i);
        if (c.IsDerivedFrom(ClassID(Behaviour)))
            static_cast<Behaviour&>(c).SetEnabled(false);
    }
}

// The game object's own behaviours, then those of its direct children as they
// are once its own are disabled (by instance ID: receivers may change the hierarchy).
void DisableBehavioursForDestroy(InstanceID goID)
{
    DisableBehaviours(goID);
    // The first pass may have destroyed the game object, so its transform is reached through a new
    // lookup.
    GameObject* go = LiveGameObjectOfID(goID);
    Transform* t = go ? go->GetTransform() : nullptr;
    if (!t)
        return;
    dynamic_array<InstanceID> children(kMemTempAlloc);
    children.reserve(t->GetChildCount());
    for (size_t i = 0; i < t->GetChildCount(); ++i)
        if (GameObject* child = t->GetChild(int(i))->GetGameObjectPtr())
            children.push_back(child->GetInstanceID());
    for (InstanceID child : children)
        DisableBehaviours(child);
}
}

void DestroyObjectDelayed(Object* object, float delaySeconds)
{
    if (!object)
        return;
    CallDelayed(&DestroyDelayedCallback, object->GetInstanceID(), nullptr, nullptr, kRunDelayedDestroy, delaySeconds, 0.0f);
}

void DestroyObjectFromScripting(InstanceID instanceID, float delaySeconds)
{
    Object* object = ResolveInstanceID(instanceID);
    if (!object)
        return;
    if (delaySeconds <= 0.0f)
    {
        // Only a delay of zero or less disables now: with 0 a behaviour is disabled before this
        // returns, with 2.0 it is left enabled and only its destruction is queued. Other kinds of
        // object skip straight to the queue.
        if (object->IsDerivedFrom(ClassID(Behaviour)))
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (object->IsDerivedFrom(ClassID(GameObject)))
            DisableBehavioursForDestroy(instanceID); // one level only: grandchildren stay enabled until the destruction runs
    }
    // A receiver of the disable may have destroyed it already.
    DestroyObjectDelayed(FindObjectByInstanceID(instanceID), delaySeconds);
}

void DestroyObjectImmediateFromScripting(Object* object)
{
    if (object)
        DestroyObjectChecked(object, false);
}

namespace
{
// Script data assets live in script components (class 114) without a game
// object, whose script instance derives from OrvanEngine.ScriptableObject.
bool IsDataAssetHolder(const Object& o)
{
    if (!o.IsDerivedFrom(ClassID(MonoBehaviour)))
        return false;
    const OrvanEngine::ScriptObject* instance = static_cast<const OrvanEngine::ScriptObject*>(o.GetCachedScriptingObject());
    const OrvanEngine::ScriptClass* scriptable = GetCoreScriptingClasses().scriptableObject;
    // A script component that has no script instance answers false, as there is no class to test.
    return instance && scriptable && OrvanEngine::ScriptClassIsSubclassOf(instance->GetScriptClass(), scriptable);
}
}

void UnloadAssetFromScripting(Object* object)
{
    if (!object)
        return;
    const InstanceID id = object->GetInstanceID();
    if (!object->IsPersistent())
    {
        ErrorStringObject("UnloadAsset can only be used on assets;", id);
        return;
    }
    const bool isHierarchyOrBundle = object->IsDerivedFrom(ClassID(GameObject)) || object->IsDerivedFrom(ClassID(AssetBundle));
    // Class 114 is itself a component, so data assets need the first test to get past the
    // component refusal. A persistent script component on a game object fails both tests and ends
    // at the error below.
    if (!isHierarchyOrBundle && (IsDataAssetHolder(*object) || !object->IsDerivedFrom(ClassID(Component))))
    {
        // Its file keeps it: a later reference loads it again.
        ObjectTableLock lock;
        DeleteObjectUnlocked(object);
        return;
    }
    ErrorStringObject("UnloadAsset may only be used on individual assets and can not be used on GameObject's / Components or AssetBundles", id);
}

void CollectObjectsForSearch(int32_t classID, int32_t mode, dynamic_array<Object*>& out)
{
    dynamic_array<Object*> all(kMemTempAlloc);
    FindLoadedObjectsOfClass(classID, all, true);
    for (Object* o : all)
    {
        if (mode != kFindEverything && (o->GetHideFlags() & 4u) != 0)
            continue;
        if (mode == kFindSceneObjectsActive)
        {
            if (o->IsPersistent())
                continue;
            if (o->IsDerivedFrom(ClassID(GameObject)))
            {
                if (!static_cast<GameObject*>(o)->IsActiveInHierarchy())
                    continue;
            }
            else if (o->IsDerivedFrom(ClassID(Component)) && !IsDataAssetHolder(*o))
            {
                // Data assets have no game object and would fail this check, so the condition
                // above keeps them out of it; a non-persistent one is still found in this mode.
                GameObject* go = static_cast<Orvan::Component*>(o)->GetGameObjectPtr();
                if (!go || !go->IsActiveInHierarchy())
                    continue;
            }
        }
        out.push_back(o);
    }
}

// ---------------------------------------------------------------- scene loads

// The scene manager keeps the list: single scene loads spare what it holds.
bool DontDestroyOnLoadFromScripting(Object* object)
{
    if (!object)
        return false;
    return GetRuntimeSceneManager().DontDestroyOnLoad(object);
}

const std::vector<InstanceID>& GetDontDestroyOnLoadInstanceIDs() { return GetRuntimeSceneManager().GetDontDestroyOnLoadList(); }
void ClearDontDestroyOnLoadInstanceIDs()
{
    // Nothing is done when there is no scene manager.
    if (RuntimeSceneManager* m = GetRuntimeSceneManagerPtr())
        m->ClearDontDestroyOnLoadList();
}

// ---------------------------------------------------------------- threads

struct ScriptingThreadAttachment
{
    std::thread::id thread;
    // Zero marks the slot free; the thread id counts only while this is above zero.
    int nesting = 0;
};

namespace
{
std::mutex& AttachMutex()
{
    static std::mutex s_Mutex;
    return s_Mutex;
}
ScriptingThreadAttachment s_Slots[4];
}

ScriptingThreadAttachment* AttachScriptingThread()
{
    std::lock_guard<std::mutex> lock(AttachMutex());
    const std::thread::id self = std::this_thread::get_id();
    ScriptingThreadAttachment* free = nullptr;
    for (ScriptingThreadAttachment& s : s_Slots)
    {
        if (s.nesting > 0 && s.thread == self)
        {
            ++s.nesting;
            return &s;
        }
        // The scan goes on after a free slot is found, since the caller's own slot may come later.
        // With slot 0 free and slot 1 held once by this thread, slot 1 goes from 1 to 2 and slot 0
        // stays free.
        if (s.nesting == 0 && !free)
            free = &s;
    }
    if (!free)
        return nullptr;
    free->thread = self;
    free->nesting = 1;
    OrvanEngine::AttachCurrentThreadToScriptRuntime();
    return free;
}

bool DetachScriptingThread()
{
    std::lock_guard<std::mutex> lock(AttachMutex());
    const std::thread::id self = std::this_thread::get_id();
    for (ScriptingThreadAttachment& s : s_Slots)
        if (s.nesting > 0 && s.thread == self)
        {
            // Attach twice, detach once: nesting falls from 2 to 1 and the thread stays attached
            // to the runtime. The second detach reaches 0, frees the slot and detaches the thread.
            if (--s.nesting == 0)
            {
                s.thread = std::thread::id();
                OrvanEngine::DetachCurrentThreadFromScriptRuntime();
            }
            return true;
        }
    return false;
}
