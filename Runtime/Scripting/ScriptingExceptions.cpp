/*
 * Turns a caught script exception into a log record. LogScriptException has ExtractExceptionInfo
 * ask the script-side StackTraceUtility method for message and trace, and falls back to the
 * exception's own class name, message and trace when that yields no message. The finished strings
 * then go to the log output in a single record. FormatUnsupportedEnumMessage stands apart and only
 * builds text.
 */
#include "Runtime/Scripting/ScriptingExceptions.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"

using namespace OrvanEngine;

void ExtractExceptionInfo(const ExceptionObject* exception, ScriptExceptionInfo& info)
{
    ScriptingMethodPtr extract = GetEngineScriptingClasses().extractStringFromExceptionInternal;
    // Returning early leaves the record untouched; its empty message is what makes
    // LogScriptException use its fallback.
    if (!extract)
        return;
    Ref<String> message;
    Ref<String> trace;
    void* args[] = {const_cast<ExceptionObject*>(exception), &message, &trace};
    Ref<ExceptionObject> thrown;
    InvokeScriptMethod(extract, nullptr, args, &thrown);
    // The extractor is script code and can throw too. This is reported with a plain LogMessage,
    // since LogScriptException would run the same extractor again.
    if (!thrown.IsNullReference())
    {
        const std::string className = thrown->GetScriptClass() ? thrown->GetScriptClass()->name : std::string();
        LogMessage(("Couldn't extract exception string from exception (another exception of class '" + className +
                    "' was thrown while processing the stack trace)")
                       .c_str(),
                   0, "", 503, kLogModeError, 0, 0, 0);
        return;
    }
    core::string raw;
    if (!message.IsNullReference())
        info.message = core::string(std::string_view(message->ToUTF8()));
    if (!trace.IsNullReference())
        raw = core::string(std::string_view(trace->ToUTF8()));
    core::string processed;
    // Both forms are kept: the processed trace for reading, the raw one as the script side
    // returned it.
    PostprocessScriptStackTrace(raw.c_str(), processed);
    info.stackTrace = processed;
    info.rawStackTrace = raw;
    info.errorNumber = 0;
    info.file = kScriptExceptionFileNotAvailable;
    info.line = -1;
}

void LogScriptException(const ExceptionObject* exception, int32_t instanceID, const char* prefix)
{
    ScriptExceptionInfo info;
    ExtractExceptionInfo(exception, info);
    // Also reached when extraction worked but gave an empty message. A class Foo with the message
    // "bad" becomes "Foo: bad".
    if (info.message.empty() && exception)
    {
        // No script-side formatter registered: the class and message as they are.
        const ScriptClass* k = exception->GetScriptClass();
        info.message = core::string(std::string_view((k ? k->name + ": " : std::string()) + exception->GetMessage()));
        info.rawStackTrace = core::string(std::string_view(exception->GetStackTrace()));
        info.stackTrace = info.rawStackTrace;
        info.file = kScriptExceptionFileNotAvailable;
        info.line = -1;
    }
    core::string message = prefix ? core::string(prefix) + info.message : info.message;
    LogRecord record{};
    // The record holds bare character pointers, so message and info must stay alive until
    // OutputLogRecord returns.
    record.message = message.c_str();
    record.postprocessedStackTrace = info.stackTrace.c_str();
    record.stackTrace = info.rawStackTrace.c_str();
    record.errorNumber = info.errorNumber;
    record.file = info.file.c_str();
    record.line = 0;
    record.mode = kLogModeScriptException;
    record.instanceID = instanceID;
    OutputLogRecord(record);
}

core::string FormatUnsupportedEnumMessage(const ScriptField& field)
{
    // Held in a local because FormatString receives only its character pointer.
    const std::string typeName = ScriptTypeName(field.type);
    return FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'", typeName.c_str(), field.name.c_str(),
                        field.parent ? field.parent->name.c_str() : "");
}
