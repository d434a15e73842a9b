/*
 * Links native objects to the script objects that stand for them, and sends named messages to
 * script components. A wrapper is found in the native object's cache or made from the script class
 * mapped to its class ID, then connected. Class mapping runs both ways: class ID to nearest script
 * class for wrapping, script class to class ID for searches. The object search joins these steps
 * and filters by script type. Broadcast and upward sends go through the single-object send and
 * hold instance IDs between calls, since a receiver can destroy or move what is being walked.
 */
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Scripting/Bindings/ScriptClassMapping.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptHandles.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/NativeMessages/NativeMessageReceivers.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/ScriptMessages.h"
#include "Runtime/Scripting/Bindings/ScriptingObjectOperations.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

using namespace OrvanEngine;

InstanceID ScriptingObjectGetInstanceID(const ScriptObject* wrapper)
{
    const ::Object* native = wrapper ? wrapper->GetCachedNative() : nullptr;
    return native ? native->GetInstanceID() : 0;
}

const ScriptClass* ScriptingClassForClassID(int32_t classID)
{
    // Climbs the native base classes until one has a script class, so an ID without its own gets
    // that of its nearest base. Null means that no class on the way up had one.
    while (classID > 0)
    {
        if (const ScriptClass* k = GetScriptClassForExactClassID(classID))
            return k;
        classID = GetSuperClassID(classID);
    }
    return nullptr;
}

ScriptObject* AttachScriptingWrapper(ScriptObject* wrapper, ::Object* native)
{
    return ScriptingObjectConnect(wrapper, native);
}

Ref<ScriptObject> GetScriptingObjectFor(::Object* native)
{
    if (!native)
        return nullptr;
    // The main thread reads the cached wrapper without the lock: only it connects
    // and drops wrappers, except for connections made under the lock, which
    // another thread (the loading thread reading script fields) reads under it too.
    if (Thread::CurrentThreadIsMainThread())
    {
        if (void* cached = native->GetCachedScriptingObject())
            return Ref<ScriptObject>(static_cast<ScriptObject*>(cached));
    }
    else
    {
        ObjectTableLock lock;
        if (void* cached = native->GetCachedScriptingObject())
            return Ref<ScriptObject>(static_cast<ScriptObject*>(cached));
    }
    const int32_t classID = native->GetClassID();
    // A script component's wrapper is its script instance, which CreateScriptInstance makes from a
    // given script class. A wrapper chosen by class ID would not be of that class, so without an
    // instance the answer is null.
    if (classID == ClassID(MonoBehaviour))
        return nullptr;
    const ScriptClass* klass = ScriptingClassForClassID(classID);
    if (!klass || !klass->create)
        return nullptr;
    Ref<ScriptObject> wrapper(klass->create());
    wrapper->SetScriptClassInternal(klass);
    // Another thread may have connected a wrapper since the cache was read. The connect then
    // answers that one, so its result is returned and not the local wrapper.
    return Ref<ScriptObject>(AttachScriptingWrapper(wrapper.Get(), native));
}

Ref<ScriptObject> ScriptingObjectForInstanceID(InstanceID instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return GetScriptingObjectFor(ResolveInstanceID(instanceID));
}

namespace
{
// Climbs the script parents until a name matches a native class. For a script class Door deriving
// from MonoBehaviour, with no native class called Door, the first lookup fails and the parent's
// name gives 114.
int32_t ClassIDByNameWalk(const ScriptClass* klass)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (!core.object)
        return -1;
    for (const ScriptClass* k = klass; k && ScriptClassIsSubclassOf(k, core.object); k = k->parent)
    {
        const char* name = k->name.c_str();
        // Script data assets are held by native script components, so this name is looked up as
        // MonoBehaviour.
        if (k->name == "ScriptableObject" && k->nameSpace == "OrvanEngine")
            name = "MonoBehaviour";
        int32_t id = ClassNameToIDFromChars(name);
        // Script and native side must agree on being script-derived. A script component class
        // named Transform finds the native Transform, which is not a MonoBehaviour, so that match
        // is dropped and the walk goes on to the parent.
        const bool scriptDerived = (core.monoBehaviour && ScriptClassIsSubclassOf(k, core.monoBehaviour)) ||
                                   (core.scriptableObject && ScriptClassIsSubclassOf(k, core.scriptableObject));
        // A native class that merely shares the name of a script class.
        if (id >= 0 && scriptDerived != IsDerivedFrom(id, ClassID(MonoBehaviour)))
            id = -1;
        if (id >= 0)
            return id;
    }
    return -1;
}
} // namespace

int32_t ScriptingClassToClassID(const ScriptClass* klass)
{
    // Every component query asks this, and the walk looks each class name up. A class lives as long as the
    // process (its image is never unloaded) and its native class never changes once found, so a found one is
    // kept; one not found is asked again (natives could still register). One cache a thread: no lock.
    thread_local std::unordered_map<const ScriptClass*, int32_t> found;
    if (const auto it = found.find(klass); it != found.end())
        return it->second;
    const int32_t id = ClassIDByNameWalk(klass);
    if (id >= 0)
        found.emplace(klass, id);
    return id;
}

Ref<ArrayBase> CreateScriptingObjectArray(::Object* const* objects, size_t count, const ScriptClass* elementClass)
{
    Ref<ArrayBase> array = NewArray(elementClass, static_cast<int32_t>(count));
    // An object without a wrapper gives a null element, so index i in the array still stands for
    // objects[i].
    for (size_t i = 0; i < count; ++i)
        array->SetObject(static_cast<int32_t>(i), GetScriptingObjectFor(objects[i]).Get());
    return array;
}

Ref<ArrayBase> FindAllObjectsOfType(const ScriptObject* type, int32_t mode)
{
    const ScriptClass* klass = ClassFromTypeObject(type);
    if (!klass)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const int32_t classID = ScriptingClassToClassID(klass);
    if (!FindClassInfo(classID))
    {
        ErrorString(("FindAllObjectsOfType: The type has to be derived from OrvanEngine.Object. Type is " + klass->name + ".").c_str());
        return nullptr;
    }
    dynamic_array<::Object*> candidates(kMemTempAlloc);
    CollectObjectsForSearch(classID, mode, candidates);
    // These references keep the wrappers alive until the array holds them; the filtered count must
    // be known before the array can be made.
    dynamic_array<Ref<ScriptObject>> holds(kMemTempAlloc);
    holds.reserve(candidates.size());
    for (::Object* o : candidates)
    {
        Ref<ScriptObject> w = GetScriptingObjectFor(o);
        // A class ID is coarser than a script type: a search for one script component class maps
        // to 114, which other script components and data assets share. The script class of each
        // wrapper decides what stays.
        if (!w.IsNullReference() && ScriptClassIsSubclassOf(w->GetScriptClass(), klass))
            holds.push_back(std::move(w));
    }
    Ref<ArrayBase> array = NewArray(klass, static_cast<int32_t>(holds.size()));
    for (size_t i = 0; i < holds.size(); ++i)
        array->SetObject(static_cast<int32_t>(i), holds[i].Get());
    return array;
}

// ---------------------------------------------------------------- messages

bool SendScriptMessage(GameObject& go, std::string_view methodName, ScriptObject* argument)
{
    if (!go.IsActiveInHierarchy() || go.GetComponentCount() == 0)
        return false;
    const InstanceID goID = go.GetInstanceID();
    bool found = false;
    // The count is read again at every step: receivers may add components.
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (go.GetComponentClassIDAtIndex(i) != ClassID(MonoBehaviour))
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(go.GetComponentAtIndex(i));
        ScriptObject* instance = static_cast<ScriptObject*>(behaviour.GetCachedScriptingObject());
        if (!instance)
            continue;
        const ScriptMethod* method = FindMessageMethod(instance->GetScriptClass(), methodName);
        if (!method)
            continue;
        InvokeMessageMethod(behaviour, *method, argument);
        found = true;
        // A receiver may have destroyed the game object, which leaves go dangling, so the loop
        // must be left before its condition reads go again.
        if (!FindObjectByInstanceID(goID))
            return true;
    }
    return found;
}

namespace
{
// A native message's argument as a script value: boxed numbers, a string, an
// array of objects; anything else is null.
struct NativeArgumentToScript
{
    using Value = Ref<ScriptObject>;
    Value MakeNull() { return nullptr; }
    Value MakeInt(int32_t v) { return BoxValue<int32_t>(v); }
    Value MakeFloat(float v) { return BoxValue<float>(v); }
    Value MakeString(const char* utf8, uint32_t length) { return ScriptingStringNewLength(utf8, length); }
    // The typed object array, so a receiver's object[] parameter is the array it is.
    Value MakeArray(int32_t count) { return New<Array<Ref<ScriptObject>>>(count); }
    void SetElement(const Value& array, int32_t index, const Value& element)
    {
        (*static_cast<Array<Ref<ScriptObject>>*>(array.Get()))[index] = element;
    }
};

bool SendNativeMessageToScripts(GameObject& go, const char* method, const NativeMessageArgument& argument)
{
    NativeArgumentToScript converter;
    // Held in a local so the converted argument outlives the whole send; SendScriptMessage gets
    // only a raw pointer.
    const Ref<ScriptObject> value = ConvertNativeMessageArgument(argument, converter);
    return SendScriptMessage(go, method ? method : "", value.Get());
}
} // namespace

void InstallNativeMessageScripting()
{
    SetNativeScriptMessageSender(&SendNativeMessageToScripts);
}

bool BroadcastScriptMessage(GameObject& go, std::string_view methodName, ScriptObject* argument)
{
    // Depth first with a stack of our own (a deep loaded hierarchy must not
    // overflow the thread's). Each game object's children are taken as they are
    // right after it received the message, by instance ID, so receivers may
    // change the hierarchy.
    bool found = false;
    dynamic_array<InstanceID> pending(kMemTempAlloc);
    pending.push_back(go.GetInstanceID());
    while (!pending.empty())
    {
        const InstanceID id = pending.back();
        pending.pop_back();
        ::Object* o = FindObjectByInstanceID(id);
        if (!o || !o->IsDerivedFrom(ClassID(GameObject)))
            continue;
        // With |= the send runs for each object even after an earlier one answered true; a
        // short-circuiting || could skip it.
        found |= SendScriptMessage(*static_cast<GameObject*>(o), methodName, argument);
        // Looked up again because a receiver may have destroyed the object; its children are then
        // not visited.
        o = FindObjectByInstanceID(id);
        ::Transform* t = o ? static_cast<GameObject*>(o)->GetTransform() : nullptr;
        if (!t)
            continue;
        // Pushed last to first, because the stack pops the newest entry. For children A, B, C the
        // pushes are C, B, A, so A and its whole subtree come before B.
        for (size_t i = t->GetChildCount(); i-- > 0;)
            if (GameObject* child = t->GetChild(int(i))->GetGameObjectPtr())
                pending.push_back(child->GetInstanceID());
    }
    return found;
}

bool SendScriptMessageUpwards(GameObject& go, std::string_view methodName, ScriptObject* argument)
{
    const InstanceID goID = go.GetInstanceID();
    bool found = SendScriptMessage(go, methodName, argument);
    // A receiver that destroyed the game object ends the send, as within one game object.
    ::Object* self = FindObjectByInstanceID(goID);
    if (!self || !self->IsDerivedFrom(ClassID(GameObject)))
        return found;
    // Parents are gathered after the object's own receivers ran but before any ancestor's, so a
    // receiver higher up that changes the hierarchy does not change who is still to be sent to. An
    // ancestor destroyed on the way is skipped.
    dynamic_array<InstanceID> ancestors(kMemTempAlloc);
    if (Transform* t = static_cast<GameObject*>(self)->GetTransform())
        for (Transform* p = t->GetParent(); p; p = p->GetParent())
            if (GameObject* g = p->GetGameObjectPtr())
                ancestors.push_back(g->GetInstanceID());
    for (InstanceID id : ancestors)
    {
        ::Object* o = FindObjectByInstanceID(id);
        if (o && o->IsDerivedFrom(ClassID(GameObject)))
            found |= SendScriptMessage(*static_cast<GameObject*>(o), methodName, argument);
    }
    return found;
}

// ---------------------------------------------------------------- component by name

Ref<ScriptObject> GetScriptComponentByName(GameObject& go, std::string_view className)
{
    const std::string name(className);
    const int32_t nativeID = ClassNameToIDFromChars(name.c_str());
    // A native component name settles the answer: when the game object has no such component the
    // result is null, and script classes of that name are not tried.
    if (nativeID >= 0 && IsDerivedFrom(nativeID, ClassID(Component)))
        return GetScriptingObjectFor(go.FindComponentOfClass(nativeID));

    const ScriptClass* target = FindScriptClassByScriptName(name);
    if (!target)
    {
        if (name.empty() || go.GetComponentCount() == 0)
            return nullptr;
        // The last script component whose full class name is the name.
        for (int i = 0; i < go.GetComponentCount(); ++i)
        {
            if (go.GetComponentClassIDAtIndex(i) != ClassID(MonoBehaviour))
                continue;
            const ScriptObject* instance = static_cast<const ScriptObject*>(go.GetComponentAtIndex(i).GetCachedScriptingObject());
            if (instance && ScriptClassFullName(instance->GetScriptClass()) == name)
                target = instance->GetScriptClass();
        }
        if (!target)
            return nullptr;
    }
    // The first component, in component order, whose class is the target or derives from it wins,
    // so a base class name can find a derived instance.
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (go.GetComponentClassIDAtIndex(i) != ClassID(MonoBehaviour))
            continue;
        ScriptObject* instance = static_cast<ScriptObject*>(go.GetComponentAtIndex(i).GetCachedScriptingObject());
        if (instance && ScriptClassIsSubclassOf(instance->GetScriptClass(), target))
            return Ref<ScriptObject>(instance);
    }
    return nullptr;
}

Ref<ScriptObject> CreateScriptInstance(MonoBehaviour& behaviour, const ScriptClass* klass)
{
    if (!klass || !klass->create)
        return nullptr;
    Ref<ScriptObject> instance(klass->create());
    instance->SetScriptClassInternal(klass);
    // Answers the wrapper the behaviour ends up with, which is the instance made here unless
    // another was connected before it.
    return Ref<ScriptObject>(AttachScriptingWrapper(instance.Get(), &behaviour));
}

Ref<ScriptObject> GetOrCreateHandleWrapper(uint32_t* slot, const ScriptClass* klass)
{
    if (!slot)
        return nullptr;
    if (*slot)
    {
        if (Ref<ScriptObject> held = ScriptHandleGetTarget(*slot); !held.IsNullReference())
            return held;
        // A handle without a target is freed and the slot zeroed before a new object is made, so a
        // failure below leaves the slot empty and the next call starts over.
        ScriptHandleFree(*slot);
        *slot = 0;
    }
    Ref<ScriptObject> object(ScriptingObjectNew(klass));
    if (object.IsNullReference() || object->GetScriptClass()->IsValueType())
        return nullptr;
    *slot = ScriptHandleNew(object.Get(), false);
    // Stops after the first instance field, whatever its type: given a static field, then two
    // pointer-sized integers, only the first of those integers is written.
    for (const ScriptField& f : klass->fields)
    {
        if (f.flags & kScriptFieldStatic)
            continue;
        const int32_t code = f.type && !f.type->byRef ? f.type->code : 0;
        if ((code == kScriptTypeI || code == kScriptTypeU || code == kScriptTypeI8 || code == kScriptTypeU8))
        {
            // The object keeps this address as a bare number, so the record must not move its slot
            // while script code can still use the object.
            const uintptr_t address = reinterpret_cast<uintptr_t>(slot);
            std::memcpy(reinterpret_cast<char*>(object.Get()) + f.offset, &address, sizeof(address));
        }
        break;
    }
    return object;
}

Ref<ScriptObject> CreateScriptingObjectLoggingException(const ScriptClass* klass)
{
    Ref<ExceptionObject> exception;
    Ref<ScriptObject> object(ScriptingObjectNewAndInit(klass, &exception));
    // The error ends here: it is logged and not passed on, so the caller sees only the returned
    // reference.
    if (!exception.IsNullReference())
        LogScriptException(exception.Get(), 0);
    return object;
}
