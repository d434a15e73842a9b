/*
 * Registers the functions that scripts can call in the player and gives the engine two ways back
 * into script code. One function runs the register functions of the binding groups; the other
 * installs a static-method invoker and a rebuild of the script display list. Both ways look up the
 * script class by name at each call, and do nothing while the runtime is not initialized or the
 * class or method is not found.
 */
#include "Runtime/Player/ScriptBindings/PlayerBindings.h"

#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Runtime/Player/PlatformEvents.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace
{
ScriptingClassPtr PlayerScriptClass(const char* nameSpace, const char* className)
{
    return IsScriptingRuntimeInitialized() ? ScriptingClassFromName(nullptr, nameSpace, className) : nullptr;
}

void InvokeStaticScriptMethod(const char* nameSpace, const char* className, const char* method)
{
    if (ScriptingClassPtr klass = PlayerScriptClass(nameSpace, className))
    {
        ScriptingInvocation invocation(klass, method);
        if (invocation.method)
            invocation.Invoke();
    }
}

// The script display list follows the shell's displays; the deferred platform
// event then runs the script callbacks.
void RecreateScriptDisplayList()
{
    ScriptingClassPtr klass = PlayerScriptClass("OrvanEngine", "Display");
    if (!klass)
        return;
    std::vector<const void*> handles;
    // The number of handles so far is the next index to ask for: with two displays it asks for 0,
    // 1 and 2, and the null for 2 ends the loop.
    while (const PlayerDisplayRecord* r = PlayerGetDisplayRecord(static_cast<int>(handles.size())))
        handles.push_back(r->screen);
    OrvanEngine::Ref<OrvanEngine::Array<intptr_t>> list = OrvanEngine::New<OrvanEngine::Array<intptr_t>>(static_cast<int32_t>(handles.size()));
    for (size_t i = 0; i < handles.size(); ++i)
        (*list)[static_cast<int32_t>(i)] = reinterpret_cast<intptr_t>(handles[i]);
    ScriptingInvocation invocation(klass, "RecreateDisplayList");
    if (!invocation.method)
        return;
    invocation.AddArray(list.Get());
    invocation.Invoke();
}
} // namespace

void RegisterPlayerInternalCalls()
{
    RegisterApplicationBindings();
    RegisterScreenshotBindings();
    RegisterInputBindings();
    RegisterScreenBindings();
    RegisterSystemInfoBindings();
    RegisterKeyboardBindings();
    RegisterTextureBindings();
    RegisterGameCenterBindings();
    RegisterGameNativeBindings();
}

void InstallPlayerBindingServices()
{
    SetStaticScriptMethodInvoker(&InvokeStaticScriptMethod);
    ShellEngineEntries& e = GetShellEngineEntries();
    // An entry that is already set is kept, so calling this again or after another owner changes
    // nothing here.
    if (!e.updateDisplayList)
        e.updateDisplayList = &RecreateScriptDisplayList;
}
