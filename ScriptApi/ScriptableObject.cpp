/*
 * Script objects that exist without a scene object are created here through engine calls. Creation
 * by class name and by type go to separate engine entry points, and both results pass through one
 * cast to ScriptableObject. An instance constructed from the script side instead hands itself to
 * the engine from its construction hook.
 */
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/MonoBehaviour.h"

namespace OrvanEngine
{
namespace
{
Ref<ScriptableObject> AsScriptableObject(Ref<ScriptObject> made)
{
    return made.As<ScriptableObject>();
}
} // namespace

void ScriptableObject::OnScriptConstructed()
{
    Internal_CreateScriptableObject(this);
}

void ScriptableObject::Internal_CreateScriptableObject(ScriptableObject* self)
{
    // The function-local static is built on the first call and reused afterwards, as in the other
    // methods here.
    static InternalCall<void(ScriptObject*)> ic{"OrvanEngine.ScriptableObject::Internal_CreateScriptableObject(OrvanEngine.ScriptableObject)"};
    ic(self);
}

Ref<ScriptableObject> ScriptableObject::CreateInstance(std::string_view className)
{
    static InternalCall<Ref<ScriptObject>(const String*)> ic{"OrvanEngine.ScriptableObject::CreateInstance(System.String)"};
    // The local reference keeps the new string alive until the engine call has returned.
    Ref<String> name = String::New(className);
    return AsScriptableObject(ic(name.Get()));
}

Ref<ScriptableObject> ScriptableObject::CreateInstance(const Ref<TypeObject>& type)
{
    return CreateInstanceFromType(type);
}

Ref<ScriptableObject> ScriptableObject::CreateInstanceFromType(const Ref<TypeObject>& type)
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.ScriptableObject::CreateInstanceFromType(System.Type)"};
    return AsScriptableObject(ic(type.Get()));
}
} // namespace OrvanEngine
