#pragma once
// Script classes of "OrvanEngine.dll" that the bridge itself calls by name:
// StackTraceUtility (stack-trace text for log records and exceptions) and
// UnhandledExceptionHandler (the unhandled-exception hook).
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine
{
class StackTraceUtility : public ScriptObject
{
public:
    // The current script stack, this class's own frames left out.
    static Ref<String> ExtractStackTrace();
    // Drops the bridge's own frames (and, when asked, the logging frames) and
    // the project folder from paths.
    static Ref<String> PostprocessStacktrace(Ref<String> trace, bool stripEngineInternalInformation);
    static void ExtractStringFromExceptionInternal(Ref<ExceptionObject> exception, Ref<String>* message, Ref<String>* stackTrace);
    static void SetProjectFolder(Ref<String> folder);
    static std::string GetProjectFolder();
};

class UnhandledExceptionHandler : public ScriptObject
{
public:
    static constexpr const char* kPrefix = "Unhandled Exception: ";
    static constexpr const char* kInnerPrefix = "Inner Exception: ";
    // Subscribes HandleUnhandledException to the runtime's event.
    static void RegisterUECatcher();
    static void HandleUnhandledException(const Ref<ExceptionObject>& exception);
};

// Registers the classes above in "OrvanEngine.dll".
void RegisterEngineScriptLibraryClasses();
// Registers their internal calls.
void RegisterEngineScriptLibraryInternalCalls();
} // namespace OrvanEngine
