// Script data assets: a script component without a game object whose script
// class derives from OrvanEngine.ScriptableObject.
#include <string>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

using namespace OrvanEngine;

namespace
{
// Makes the native component that stands behind a data asset, or returns null when none can be
// produced. It has no script class yet, so callers set one before waking it.
MonoBehaviour* NewDataAssetHolder()
{
    ::Object* produced = ProduceObject(ClassID(MonoBehaviour), 0, kMemBaseObject, kCreateObjectDefault);
    if (!produced)
        return nullptr;
    // ID 0 means the object is not registered yet. Callers look the holder up by ID after running
    // other code, so it must have a real one.
    if (produced->GetInstanceID() == 0)
        RegisterObjectWithNewInstanceID(produced);
    return static_cast<MonoBehaviour*>(produced);
}

// Reset and awoken as every object made from script code.
void AwakeFromScripting(MonoBehaviour& holder)
{
    // The defaults must be in place before the awake call. The holder may be gone once that
    // returns, so callers go on with its ID and not the pointer.
    holder.Reset();
    holder.ResetToContextDefaults();
    holder.AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// The holder's script object, when the holder is still there after its awake.
Ref<ScriptObject> ScriptObjectOf(InstanceID id)
{
    ::Object* o = FindObjectByInstanceID(id);
    // The cast is unchecked, so the ID must be one given to a holder from NewDataAssetHolder.
    return o ? Ref<ScriptObject>(GetBehaviourInstance(static_cast<MonoBehaviour&>(*o))) : nullptr;
}

void ScriptableObject_Internal_CreateScriptableObject(ScriptObject* self)
{
    CreateNativeForScriptableObject(self);
}

Ref<ScriptObject> ScriptableObject_CreateInstance(const String* className)
{
    return CreateScriptableObjectWithName(binding::UTF8(className));
}

Ref<ScriptObject> ScriptableObject_CreateInstanceFromType(const ScriptObject* type)
{
    // A null type becomes a null class, for which the creation returns null without logging
    // anything.
    return CreateScriptableObjectFromType(type ? ScriptingClassFromType(const_cast<ScriptObject*>(type)) : nullptr, true);
}
} // namespace

// With awake false the holder gets its class but is neither reset nor awoken.
Ref<ScriptObject> CreateScriptableObjectFromType(const ScriptClass* klass, bool awake)
{
    if (!klass)
        return nullptr;
    MonoBehaviour* holder = NewDataAssetHolder();
    if (!holder)
        return nullptr;
    // Read while the pointer is known to be good. Setting the class may end the holder's life, so
    // the pointer is used again only if this ID still finds an object.
    const InstanceID id = holder->GetInstanceID();
    SetBehaviourScriptClass(*holder, klass);
    if (awake && FindObjectByInstanceID(id))
        AwakeFromScripting(*holder);
    return ScriptObjectOf(id);
}

Ref<ScriptObject> CreateScriptableObjectWithName(std::string_view className)
{
    // A string_view need not end in a zero, and the lookup and messages below use c_str().
    const std::string name(className);
    ScriptingManager* manager = GetScriptingManagerIfExists();
    MonoScript* script = manager ? manager->FindScriptByClassName(core::string(name.c_str())) : nullptr;
    if (!script)
    {
        ErrorString(FormatString("Instance of %s couldn't be created because there is no script with that name.", name.c_str()).c_str());
        return nullptr;
    }
    // Checked before the class, so a script of the wrong kind gets this message even if it has no
    // class either.
    if (script->GetScriptKind() != 1)
    {
        ErrorString(FormatString("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", name.c_str()).c_str());
        return nullptr;
    }
    if (!script->GetScriptClass())
    {
        ErrorString(FormatString("Instance of %s couldn't be created. All script needs to successfully compile first!", name.c_str()).c_str());
        return nullptr;
    }
    MonoBehaviour* holder = NewDataAssetHolder();
    if (!holder)
        return nullptr;
    const InstanceID id = holder->GetInstanceID();
    // Binds by the script asset's ID, where CreateScriptableObjectFromType binds by class.
    SetBehaviourScript(*holder, script->GetInstanceID());
    if (FindObjectByInstanceID(id))
        AwakeFromScripting(*holder);
    return ScriptObjectOf(id);
}

void CreateNativeForScriptableObject(ScriptObject* instance)
{
    // An object that already has a native side keeps it, so a repeated call makes no second
    // holder.
    if (!instance || instance->GetCachedNative())
        return;
    const ScriptClass* klass = instance->GetScriptClass();
    if (!klass)
        return;
    const char* ns = klass->nameSpace.c_str();
    // Only a warning: the object still gets its holder below. Namespace Game and class Item give
    // "Game.Item must be ... new Item"; an empty namespace drops the dot too.
    WarningString(FormatString("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.", ns, *ns ? "." : "",
                               klass->name.c_str(), klass->name.c_str()).c_str());
    MonoBehaviour* holder = NewDataAssetHolder();
    if (!holder)
        return;
    const InstanceID id = holder->GetInstanceID();
    // Passes the object the script has already made, so the holder is tied to that one. Nothing is
    // returned because the caller has it.
    SetBehaviourScriptClass(*holder, klass, instance);
    if (FindObjectByInstanceID(id))
        AwakeFromScripting(*holder);
}

void RegisterScriptableObjectBindings()
{
    // Each name ties a script method to its native function, so the parameters on both sides must
    // agree: CreateInstance takes a string, CreateInstanceFromType a type object.
    RegisterInternalCall("OrvanEngine.ScriptableObject::Internal_CreateScriptableObject", &ScriptableObject_Internal_CreateScriptableObject);
    RegisterInternalCall("OrvanEngine.ScriptableObject::CreateInstance", &ScriptableObject_CreateInstance);
    RegisterInternalCall("OrvanEngine.ScriptableObject::CreateInstanceFromType", &ScriptableObject_CreateInstanceFromType);
}
