#include "Runtime/Scripting/EngineScriptLibrary.h"

#include <mutex>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"

namespace OrvanEngine
{
namespace
{
std::mutex s_FolderLock;
std::string s_ProjectFolder;

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

void ReplaceAll(std::string& text, const std::string& what)
{
    if (what.empty())
        return;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}
} // namespace

Ref<String> StackTraceUtility::ExtractStackTrace()
{
    std::string text;
    for (const std::string& frame : CaptureScriptFrames())
    {
        if (StartsWith(frame, "OrvanEngine.StackTraceUtility:"))
            continue;
        text += frame;
        text += '\n';
    }
    return String::New(text);
}

Ref<String> StackTraceUtility::PostprocessStacktrace(Ref<String> trace, bool stripEngineInternalInformation)
{
    const std::string raw = ToUTF8(trace);
    const std::string folder = GetProjectFolder();
    std::string out;
    size_t start = 0;
    while (start < raw.size())
    {
        size_t end = raw.find('\n', start);
        std::string line = raw.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? raw.size() : end + 1;
        if (StartsWith(line, "OrvanEngine.StackTraceUtility:"))
            continue;
        if (stripEngineInternalInformation &&
            (StartsWith(line, "OrvanEngine.Debug:") || StartsWith(line, "OrvanEngine.Logger:") || StartsWith(line, "OrvanEngine.DebugLogHandler:")))
            continue;
        ReplaceAll(line, folder);
        out += line;
        out += '\n';
    }
    return String::New(out);
}

void StackTraceUtility::ExtractStringFromExceptionInternal(Ref<ExceptionObject> exception, Ref<String>* message, Ref<String>* stackTrace)
{
    if (exception.IsNullReference())
        RaiseArgumentException("%s", "ExtractStringFromExceptionInternal called with null exception");
    std::string text;
    std::string trace;
    for (const ExceptionObject* e = exception.Get(); e; e = e->_innerException.Get())
    {
        const ScriptClass* k = e->GetScriptClass();
        const std::string name = k ? k->name : "Exception";
        const std::string m = e->GetMessage();
        if (e != exception.Get())
            text += " ---> ";
        text += m.empty() ? name : name + ": " + m;
        trace += e->GetStackTrace();
    }
    if (message)
        *message = String::New(text);
    if (stackTrace)
        *stackTrace = String::New(trace);
}

void StackTraceUtility::SetProjectFolder(Ref<String> folder)
{
    std::lock_guard<std::mutex> guard(s_FolderLock);
    s_ProjectFolder = ToUTF8(folder);
}

std::string StackTraceUtility::GetProjectFolder()
{
    std::lock_guard<std::mutex> guard(s_FolderLock);
    return s_ProjectFolder;
}

void UnhandledExceptionHandler::RegisterUECatcher()
{
    SubscribeUnhandledException(&HandleUnhandledException);
}

void UnhandledExceptionHandler::HandleUnhandledException(const Ref<ExceptionObject>& exception)
{
    if (!exception.IsNullReference())
    {
        auto text = [](const ExceptionObject* e) {
            const ScriptClass* k = e->GetScriptClass();
            const std::string m = e->GetMessage();
            return (k ? k->name : std::string("Exception")) + (m.empty() ? std::string() : ": " + m);
        };
        LogMessage((std::string(kPrefix) + text(exception.Get())).c_str(), 0, "", 0, kLogModeError, 0, 0, 0);
        for (const ExceptionObject* inner = exception->_innerException.Get(); inner; inner = inner->_innerException.Get())
            LogMessage((std::string(kInnerPrefix) + text(inner)).c_str(), 0, "", 0, kLogModeError, 0, 0, 0);
    }
    static InternalCall<void()> native{"OrvanEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler()"};
    native();
}

void RegisterEngineScriptLibraryClasses()
{
    ScriptImageBuilder img = RegisterScriptImage(kEngineImageName);
    img.Class<StackTraceUtility>("OrvanEngine", "StackTraceUtility", kScriptClassSealed)
        .StaticMethod("ExtractStackTrace", &StackTraceUtility::ExtractStackTrace)
        .StaticMethod("PostprocessStacktrace", &StackTraceUtility::PostprocessStacktrace)
        .StaticMethod("ExtractStringFromExceptionInternal", &StackTraceUtility::ExtractStringFromExceptionInternal)
        .StaticMethod("SetProjectFolder", &StackTraceUtility::SetProjectFolder);
    img.Class<UnhandledExceptionHandler>("OrvanEngine", "UnhandledExceptionHandler", kScriptClassSealed)
        .StaticMethod("RegisterUECatcher", &UnhandledExceptionHandler::RegisterUECatcher);
}

void RegisterEngineScriptLibraryInternalCalls()
{
    RegisterInternalCall("OrvanEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler", &NativeUnhandledExceptionHandler);
}
} // namespace OrvanEngine
