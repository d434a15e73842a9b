#pragma once
// The engine's one log entry point. Callers format the message first and pass
// the line of the call site; the file text is empty at nearly every call site.
#include <cstdint>

enum LogMode : uint32_t
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeWarning = 0x200,
    kLogModeFatal = 0x11,          // exhausted tables, memory, corrupt files
    kLogModeFatalMemory = 0x8011,
    kLogModeScriptError = 0x804,
    kLogModeException = 0x20000,
    kLogModeNoStackTrace = 0x40000,
};

// Script-side log type numbers.
enum LogType : int32_t
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

void LogMessage(const char* message, int32_t errorNumber, const char* file, int32_t line,
                uint32_t mode, int32_t instanceID, int32_t identifier, int64_t extra);

#define ORVAN_LOG_MODE(msg, mode, instanceID) ::LogMessage((msg), 0, "", __LINE__, (mode), (instanceID), 0, 0)
#define ErrorString(msg) ORVAN_LOG_MODE(msg, kLogModeError, 0)
#define WarningString(msg) ORVAN_LOG_MODE(msg, kLogModeWarning, 0)
#define LogString(msg) ORVAN_LOG_MODE(msg, kLogModeLog, 0)
#define AssertString(msg) ORVAN_LOG_MODE(msg, kLogModeAssert, 0)
#define ErrorStringObject(msg, instanceID) ORVAN_LOG_MODE(msg, kLogModeError, instanceID)
#define WarningStringObject(msg, instanceID) ORVAN_LOG_MODE(msg, kLogModeWarning, instanceID)
