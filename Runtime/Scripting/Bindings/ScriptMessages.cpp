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

using namespace OrvanEngine;

namespace
{
// The value of a boxed number as another number type; false when it is none.
template <class To>
bool ConvertNumber(const ScriptClass* from, void* value, To& out)
{
    if (from == GetCoreScriptClass(kCoreInt32))
        out = static_cast<To>(*static_cast<int32_t*>(value));
    else if (from == GetCoreScriptClass(kCoreSingle))
        out = static_cast<To>(*static_cast<float*>(value));
    else if (from == GetCoreScriptClass(kCoreDouble))
        out = static_cast<To>(*static_cast<double*>(value));
    else
        return false;
    return true;
}

void LogCallError(MonoBehaviour& behaviour, const ScriptMethod& method, const char* detail, int required)
{
    const std::string className = method.klass ? method.klass->name : std::string();
    core::string text = FormatString("Failed to call function %s of class %s\n", method.name.c_str(), className.c_str());
    text += FormatString(detail, method.name.c_str(), required);
    ErrorStringObject(text.c_str(), behaviour.GetInstanceID());
}
} // namespace

const ScriptMethod* FindMessageMethod(const ScriptClass* klass, std::string_view name)
{
    if (!klass)
        return nullptr;
    return FindScriptMethod(klass, name, -1, 0).method;
}

void InvokeMessageMethod(MonoBehaviour& behaviour, const ScriptMethod& method, ScriptObject* argument)
{
    Ref<ScriptObject> instance(static_cast<ScriptObject*>(behaviour.GetCachedScriptingObject()));
    Ref<ScriptObject> held(argument);
    const InstanceID id = behaviour.GetInstanceID();
    Ref<ExceptionObject> exception;
    const int count = method.GetArgumentCount();
    if (count == 0)
        InvokeScriptMethod(&method, instance.Get(), nullptr, &exception);
    else
    {
        if (!argument)
        {
            LogCallError(behaviour, method, "Calling function %s with no parameters but the function requires %d.", count);
            return;
        }
        if (count != 1)
        {
            LogCallError(behaviour, method, "Calling function %s with 1 parameter but the function requires %d.", count);
            return;
        }
        const ScriptType param = method.params[0];
        const ScriptClass* paramClass = param->GetClass();
        const ScriptClass* argClass = argument->GetScriptClass();
        void* slot = nullptr;
        int32_t asInt = 0;
        float asFloat = 0.0f;
        double asDouble = 0.0;
        if (param->IsValueType())
        {
            void* value = Unbox(argument);
            if (value && argClass == paramClass)
                slot = value;
            else if (value && param->code == kScriptTypeI4 && ConvertNumber(argClass, value, asInt))
                slot = &asInt;
            else if (value && param->code == kScriptTypeR4 && ConvertNumber(argClass, value, asFloat))
                slot = &asFloat;
            else if (value && param->code == kScriptTypeR8 && ConvertNumber(argClass, value, asDouble))
                slot = &asDouble;
        }
        else if (param->code == kScriptTypeObject || ScriptClassIsSubclassOf(argClass, paramClass))
            slot = argument;
        if (!slot)
        {
            // The script side converts what the engine cannot.
            const CoreScriptingClasses& core = GetCoreScriptingClasses();
            if (core.setupCoroutineInvokeMember)
            {
                Ref<String> name = String::New(method.name);
                void* args[3] = {instance.Get(), name.Get(), argument};
                InvokeScriptMethod(core.setupCoroutineInvokeMember, nullptr, args, &exception);
            }
        }
        else
        {
            void* args[1] = {slot};
            InvokeScriptMethod(&method, instance.Get(), args, &exception);
        }
    }
    if (!exception.IsNullReference())
        LogScriptException(exception.Get(), id);
}
