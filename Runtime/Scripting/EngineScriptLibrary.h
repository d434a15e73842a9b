#pragma once
// Script classes of "OrvanEngine.dll" that the bridge itself calls by name:
// StackTraceUtility (stack-trace text for log records and exceptions) and
// UnhandledExceptionHandler (the unhandled-exception hook).
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"

#include <span>
#include <string>
#include <vector>

namespace OrvanEngine
{
// One frame of a script stack trace: its method, and where it is when known.
struct ScriptStackFrame
{
    const ScriptMethod* method = nullptr;
    std::string fileName;
    int32_t lineNumber = 0;
};

class StackTraceUtility : public ScriptObject
{
public:
    // The current script stack as text, this class's own frames left out.
    static Ref<String> ExtractStackTrace();
    // Cleans a stack-trace text for display: drops empty, bridge and logging lines (and,
    // when stripping, everything from the coroutine stepper down, and runs of system
    // frames), native addresses and the project folder; "\" becomes "/".
    static Ref<String> PostprocessStacktrace(Ref<String> trace, bool stripEngineInternalInformation);
    // The innermost exception's "Class: message" line, and the traces of the whole chain,
    // innermost first, each outer part introduced by the rethrow line.
    static void ExtractStringFromExceptionInternal(Ref<ScriptObject> exception, Ref<String>* message, Ref<String>* stackTrace);
    static void SetProjectFolder(Ref<String> folder);
    static std::string GetProjectFolder();

    // One line a frame: "Ns.Class:Method (Ns.Type,Ns.Type)", then " (at file:line)" when
    // the frame knows its file; a frame without method or class is left out, a null
    // frame raises the null-reference error.
    static std::string FormatStackFrames(std::span<const ScriptStackFrame* const> frames);
    // The current script frames, the innermost skipFrames left out.
    static std::vector<ScriptStackFrame> CurrentFrames(int skipFrames);
    // The line starts with a namespace of the scripting runtime's own libraries.
    static bool IsSystemFrameLine(const Ref<String>& line);

    static constexpr const char* kRethrowPrefix = "Rethrow as ";
    static constexpr const char* kLocationOpener = " (at ";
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
