#pragma once
// The engine's one log entry point. Callers format the message first and pass
// the line of the call site; the file text is empty at nearly every call site.
#include <cstdarg>
#include <cstdio>
#include <cstdint>

#include "Runtime/Core/Memory/MemoryLabels.h"

namespace core
{
template <MemoryLabel kLabel>
class basic_string;
using string = basic_string<kMemNewDelete>;
}

enum LogMode : uint32_t
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeWarning = 0x200,
    kLogModeFatal = 0x11,          // exhausted tables, memory, corrupt files
    kLogModeFatalMemory = 0x8011,
    kLogModeScriptError = 0x804,
    kLogModeNoFileLineInStackTrace = 0x4000,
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
    kLogTypeCount = 6,             // the stack-trace table has one spare entry
};

enum StackTraceLogType : int32_t
{
    kStackTraceLogNone = 0,
    kStackTraceLogScriptOnly = 1,
    kStackTraceLogFull = 2,
};

// One log record, built on the caller's stack; every text is borrowed for the call.
struct LogRecord
{
    const char* message;
    const char* postprocessedStackTrace;   // null until a stack trace is attached
    const char* stackTrace;                // null until a stack trace is attached
    int32_t errorNumber;
    const char* file;
    int32_t line;
    uint32_t mode;
    int32_t instanceID;
    int32_t identifier;
    int64_t extra;
};

void LogMessage(const char* message, int32_t errorNumber, const char* file, int32_t line,
                uint32_t mode, int32_t instanceID, int32_t identifier, int64_t extra);
// Attaches the stack trace the record's log type asks for, then outputs it.
void LogMessageRecord(LogRecord& record);
// Hands the record to the listeners and prints it on the console.
void OutputLogRecord(const LogRecord& record);

// Logs unless the same (message, mode, instance ID) was logged before.
void LogMessageOnce(const char* message, uint32_t mode, int32_t instanceID);
// Forgets the logged triples (after every completed scene load).
void ClearLogMessageOnce();

LogType LogTypeFromMode(uint32_t mode);
int ConsoleLevelFromMode(uint32_t mode);

// Provider of script stack traces: (message, out post-processed trace, out trace,
// error number, in/out file, in/out line, mode, instance ID); its result is ignored.
typedef bool (*StackTraceProvider)(const char* message, core::string& postprocessedStackTrace, core::string& stackTrace,
                                   int32_t errorNumber, core::string& file, int32_t* line, uint32_t mode, int32_t instanceID);
void SetStackTraceProvider(StackTraceProvider provider);

void SetStackTraceTypeFor(int logType, StackTraceLogType kind);
void SetStackTraceTypeForAll(StackTraceLogType kind);
StackTraceLogType GetStackTraceTypeFor(int logType);

// Sees every record that reaches the listeners, with all its fields (test capture).
typedef void (*LogRecordObserver)(const LogRecord& record, LogType type, bool isMainThread);
void SetLogRecordObserver(LogRecordObserver observer);

// Console output. A callback, when installed, sees every console line first; when
// it answers false the line does not go to standard output.
typedef bool (*ConsoleCallback)(int level, const char* format, va_list args);
void SetConsoleCallback(ConsoleCallback callback);
ConsoleCallback GetConsoleCallback();
// The stream console lines go to when no callback takes them (standard output by default;
// null drops them). Returns the one it replaces.
FILE* SetConsoleStream(FILE* stream);

enum { kPrintConsoleLevel = 5 };
void PrintConsoleV(int level, const char* format, va_list args);
void PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints a long text line by line; -1 as the limit means 1023 characters.
void PrintConsoleLines(const char* text, int maxLineLength = -1);

#define ORVAN_LOG_MODE(msg, mode, instanceID) ::LogMessage((msg), 0, "", __LINE__, (mode), (instanceID), 0, 0)
#define ErrorString(msg) ORVAN_LOG_MODE(msg, kLogModeError, 0)
#define WarningString(msg) ORVAN_LOG_MODE(msg, kLogModeWarning, 0)
#define LogString(msg) ORVAN_LOG_MODE(msg, kLogModeLog, 0)
#define AssertString(msg) ORVAN_LOG_MODE(msg, kLogModeAssert, 0)
#define ErrorStringObject(msg, instanceID) ORVAN_LOG_MODE(msg, kLogModeError, instanceID)
#define WarningStringObject(msg, instanceID) ORVAN_LOG_MODE(msg, kLogModeWarning, instanceID)
