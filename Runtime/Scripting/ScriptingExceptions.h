#pragma once
// Logging of script exceptions, the exception record of a script exception and
// the unsupported-enum message of the script-field serializer.
#include <cstdint>

#include "Runtime/Core/Strings/String.h"

namespace OrvanEngine
{
class ExceptionObject;
struct ScriptField;
} // namespace OrvanEngine

enum : uint32_t
{
    // Error, log, exception: how a caught script exception is logged.
    kLogModeScriptException = 0x20104,
};

// What the exception logging prints (filled by ExtractExceptionInfo).
struct ScriptExceptionInfo
{
    core::string message;
    core::string stackTrace;      // post-processed
    core::string rawStackTrace;
    int32_t errorNumber = 0;
    core::string file;
    int32_t line = 0;
};

// The file text of an exception record: scripts have no source file here.
constexpr const char* kScriptExceptionFileNotAvailable = "<script file not available>";

// Fills the record from a script exception through StackTraceUtility.
void ExtractExceptionInfo(const OrvanEngine::ExceptionObject* exception, ScriptExceptionInfo& info);

// One log record (mode 0x20104) of the exception with the instance ID, the prefix
// before its message when one is given, and both traces; straight to the output.
void LogScriptException(const OrvanEngine::ExceptionObject* exception, int32_t instanceID, const char* prefix = nullptr);

// "Unsupported enum type '%s' used for field '%s' in class '%s'".
core::string FormatUnsupportedEnumMessage(const OrvanEngine::ScriptField& field);
