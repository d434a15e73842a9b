#include "Runtime/Scripting/Registration/RegistrationLists.h"

#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "Runtime/Scripting/EngineScriptLibrary.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "ScriptApi/ScriptApiClasses.h"

void RegisterAllInternalCalls()
{
    // One line per group, in the list's order.
    RegisterComponentBindings();             // OrvanEngine.Component
    RegisterGameObjectBindings();            // OrvanEngine.GameObject
    RegisterMathBindings();                  // OrvanEngine.Mathf
    RegisterObjectBindings();                // OrvanEngine.Object
    RegisterRandomBindings();                // OrvanEngine.Random
    OrvanEngine::RegisterEngineScriptLibraryInternalCalls(); // OrvanEngine.UnhandledExceptionHandler
}

void RegisterAllScriptClasses()
{
    OrvanEngine::RegisterOrvanEngineScriptClasses();
}

void InstallScriptingRegistrationLists()
{
    ScriptingRegistrationLists lists;
    lists.registerInternalCalls = &RegisterAllInternalCalls;
    lists.registerScriptClasses = &RegisterAllScriptClasses;
    SetScriptingRegistrationLists(lists);
}

void InstallScriptingBindings()
{
    InstallBindingObjectHooks();
    SetScriptingObjectForNativeProvider(&GetScriptingObjectFor);
}
