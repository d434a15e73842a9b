/*
 * Finds a script method by name through the method cache and runs it on a behaviour's script
 * object. FindMessageMethod may return null, while InvokeMessageMethod takes a reference, so
 * callers must check in between. The call itself is left to CallScriptMethodWithArgument, and an
 * exception it hands back is logged here instead of reaching the caller.
 */
#include "Runtime/Scripting/Bindings/ScriptMessages.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

using namespace OrvanEngine;

const ScriptMethod* FindMessageMethod(const ScriptClass* klass, std::string_view name)
{
    if (!klass)
        return nullptr;
    return MethodCache::Find(klass, name);
}

void InvokeMessageMethod(MonoBehaviour& behaviour, const ScriptMethod& method, ScriptObject* argument)
{
    // The invocation holds the target and the argument for the whole call.
    Ref<ScriptObject> instance(static_cast<ScriptObject*>(behaviour.GetCachedScriptingObject()));
    if (instance.IsNullReference())
        return;
    // Taken before the call because the script may destroy the behaviour; afterwards only this ID
    // is used, for the log.
    const InstanceID id = behaviour.GetInstanceID();
    const ScriptClass* klass = instance->GetScriptClass();
    Ref<ExceptionObject> exception;
    CallScriptMethodWithArgument(instance.Get(), id, klass ? klass->name.c_str() : "", &method, argument, &exception);
    if (!exception.IsNullReference())
        LogScriptException(exception.Get(), id);
}
