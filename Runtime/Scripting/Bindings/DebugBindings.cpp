/*
 * Carries script logging into the engine log and engine log records back out to script.
 * DebugLogHandler calls become LogMessage or LogScriptException records, tagged with a context
 * object's instance ID when that can be read. In the other direction, SetLogCallbackDefined puts
 * ForwardLogMessageToScript into the engine's logMessage callback list, and that function invokes
 * the script method found in the core class table. The two Register functions bind these calls to
 * their script names, and a script can use a call only after its Register function has run.
 */
#include "Runtime/Scripting/Bindings/DebugBindings.h"

#include <cstdint>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/ThreadId.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Vector3.h"

// Type 1 and every unlisted number give 0x204000, so a stray value from script such as -1 or 9
// still yields a usable mode.
unsigned DebugLogModeForType(int logType)
{
    switch (logType)
    {
    case 0: return 0x4100;
    case 1: return 0x204000;
    case 2: return 0x4200;
    case 3: return 0x4400;
    case 4: return 0x24000;
    default: return 0x204000;
    }
}

namespace
{
// Only the main thread may look at a native object's instance ID.
int32_t ContextInstanceID(const OrvanEngine::ScriptObject* context)
{
    // Script may log from any thread. Off the main thread the native object is not touched at all
    // and the record carries 0, meaning no context.
    if (!context || !CurrentThreadIsMainThread())
        return 0;
    const ::Object* native = context->GetCachedNative();
    return native ? native->GetInstanceID() : 0;
}

void DebugLogHandler_Internal_Log(int32_t logType, const char* message, const OrvanEngine::ScriptObject* context)
{
    LogMessage(message ? message : "", 0, kDebugBindingsFile, kDebugBindingsLine, DebugLogModeForType(logType), ContextInstanceID(context), 0, 0);
}

void DebugLogHandler_Internal_LogException(const OrvanEngine::ScriptObject* exception, const OrvanEngine::ScriptObject* context)
{
    // The cast gives null for an object of any other class. The raise then has to leave the
    // function, because e is passed on below without another check.
    const auto* e = dynamic_cast<const OrvanEngine::ExceptionObject*>(OrvanEngine::ScriptingRequireNonNull(exception));
    if (!e)
        OrvanEngine::RaiseArgumentException("%s", "The object to log is not an exception.");
    LogScriptException(e, ContextInstanceID(context));
}

void Debug_DrawLine(const OrvanEngine::Vector3*, const OrvanEngine::Vector3*, const OrvanEngine::Color*, float, bool)
{
}

void Debug_Break()
{
}

bool Debug_IsDebugBuild()
{
    const BuildSettings* settings = GetBuildSettingsIfExists();
    // With no build settings loaded the answer is true, so script treats the player as a debug
    // build.
    return settings ? settings->isDebugBuild : true;
}

void Application_SetLogCallbackDefined(bool defined)
{
    SetLogCallbackDefined(defined);
}
} // namespace

// Switching on twice has the same effect as switching on once.
void SetLogCallbackDefined(bool defined)
{
    auto& callbacks = GetEngineCallbacks().logMessage;
    if (defined)
    {
        // The class table is built here, on the main thread, before any thread reads it.
        GetCoreScriptingClasses();
        // A second registration would send each log record to script twice.
        if (!callbacks.IsRegistered(&ForwardLogMessageToScript))
            callbacks.Register(&ForwardLogMessageToScript);
    }
    else
        callbacks.Unregister(&ForwardLogMessageToScript);
}

void ForwardLogMessageToScript(const char* message, const char* stackTrace, int logType, bool isMainThread)
{
    // Log records can arrive while no scripting manager exists. This test comes first so that the
    // class table is not asked for then.
    if (!GetScriptingManagerIfExists())
        return;
    const OrvanEngine::ScriptMethod* method = GetCoreScriptingClasses().callLogCallback;
    if (!method)
        return;
    OrvanEngine::Ref<OrvanEngine::String> text = OrvanEngine::String::New(message ? message : "");
    OrvanEngine::Ref<OrvanEngine::String> trace = OrvanEngine::String::New(stackTrace ? stackTrace : "");
    // The argument array holds object pointers for the strings but addresses for plain values, so
    // the number and the flag need locals that live until the invoke returns.
    int32_t type = logType;
    bool mainThread = isMainThread;
    void* args[] = {text.Get(), trace.Get(), &type, &mainThread};
    OrvanEngine::Ref<OrvanEngine::ExceptionObject> exception;
    OrvanEngine::InvokeScriptMethod(method, nullptr, args, &exception);
    // What a script callback raises ends here as a log entry, so it does not reach the engine code
    // that was logging.
    if (!exception.IsNullReference())
        LogScriptException(exception.Get(), 0);
}

void RegisterApplicationLogBindings()
{
    using namespace OrvanEngine;
    RegisterInternalCall("OrvanEngine.Application::SetLogCallbackDefined", &Application_SetLogCallbackDefined);
}

void RegisterDebugBindings()
{
    using namespace OrvanEngine;
    RegisterInternalCall("OrvanEngine.Debug::INTERNAL_CALL_DrawLine", &Debug_DrawLine);
    RegisterInternalCall("OrvanEngine.Debug::Break", &Debug_Break);
    RegisterInternalCall("OrvanEngine.Debug::get_isDebugBuild", &Debug_IsDebugBuild);
    RegisterInternalCall("OrvanEngine.DebugLogHandler::Internal_Log", &DebugLogHandler_Internal_Log);
    RegisterInternalCall("OrvanEngine.DebugLogHandler::Internal_LogException", &DebugLogHandler_Internal_LogException);
}
