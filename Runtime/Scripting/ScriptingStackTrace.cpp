/*
 * Turns the current script call stack into text for a log message by calling static script
 * methods, and passes raw traces through the script-side postprocessor. Extraction feeds its raw
 * text to the postprocessing step, which first hands the project folder to the script side. One
 * atomic flag, shared by all threads, limits that hand-over to once per reset.
 */
#include "Runtime/Scripting/ScriptingStackTrace.h"

#include <atomic>
#include <cstdlib>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Threads/ThreadId.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"

using namespace OrvanEngine;

namespace
{
std::atomic<bool> s_ProjectFolderHandedOver{false};
} // namespace

void ResetScriptStackTraceState()
{
    s_ProjectFolderHandedOver.store(false);
}

// False means no trace was obtained, and both trace outputs are then untouched. True promises only
// rawTrace: if postprocessing fails, processedTrace keeps what the caller passed in.
bool ExtractLogStackTrace(const char*, core::string& processedTrace, core::string& rawTrace, int32_t, core::string& file, int32_t* line, uint32_t mode, int32_t)
{
    if (mode & kLogModeNoStackTrace)
        return false;
    // Invoking a script method needs an attached thread, so this check must stay ahead of the
    // look-ups and the call.
    if (!IsCurrentThreadAttachedToScriptRuntime())
        return false;
    ScriptingClassPtr utility = ScriptingClassFromName(kEngineImageName, "OrvanEngine", "StackTraceUtility");
    if (!utility)
        return false;
    ScriptingMethodPtr extract = OrvanEngine::FindScriptMethod(utility, "ExtractStackTrace", 0, 0).method;
    if (!extract)
        return false;
    Ref<ExceptionObject> exception;
    Ref<ScriptObject> result = InvokeScriptMethod(extract, nullptr, nullptr, &exception);
    if (!exception.IsNullReference())
    {
        PrintConsole("Could not extract the script stack trace from the log message\n");
        return false;
    }
    const std::string trace = ToUTF8(result.As<String>());
    if (trace.empty())
        return false;
    rawTrace = core::string(std::string_view(trace));
    if (!(mode & kLogModeNoFileLineInStackTrace))
        rawTrace = FormatString("%s\n[%s line %d]", trace.c_str(), file.c_str(), line ? *line : 0);
    PostprocessScriptStackTrace(rawTrace.c_str(), processedTrace);
    return true;
}

void PostprocessScriptStackTrace(const char* rawTrace, core::string& processedTrace)
{
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    // The exchange sets the flag before the call, so concurrent or nested callers skip the
    // hand-over, and a failed one is not retried until a reset.
    if (!s_ProjectFolderHandedOver.exchange(true))
        if (engine.setProjectFolder)
        {
            Ref<String> folder = String::New(kScriptProjectFolderPlaceholder);
            void* args[] = {folder.Get()};
            Ref<ExceptionObject> exception;
            InvokeScriptMethod(engine.setProjectFolder, nullptr, args, &exception);
            if (!exception.IsNullReference())
                LogScriptException(exception.Get(), 0);
        }
    if (!engine.postprocessStacktrace)
        return;
    Ref<String> trace = String::New(rawTrace ? rawTrace : "");
    bool strip = true;
    // A reference argument is passed as the object pointer itself, a bool as the address of its
    // value.
    void* args[] = {trace.Get(), &strip};
    Ref<ExceptionObject> exception;
    Ref<ScriptObject> result = InvokeScriptMethod(engine.postprocessStacktrace, nullptr, args, &exception);
    if (!exception.IsNullReference())
    {
        PrintConsole("Failed to postprocess stacktrace\n");
        return;
    }
    processedTrace = core::string(std::string_view(ToUTF8(result.As<String>())));
}

// Aborts on the main thread only; on other threads it simply returns.
void NativeUnhandledExceptionHandler()
{
    if (CurrentThreadIsMainThread())
        std::abort();
}
