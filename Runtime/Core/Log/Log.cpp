/*
 * Turns a log call into a record and delivers it to the listeners, the observer and the console.
 * LogMessage builds the record, LogMessageRecord lends it stack traces for the length of the call,
 * and OutputLogRecord escapes its texts and hands them out on the calling thread. Console text
 * from here and from PrintConsole meets in PrintConsoleV, where a callback may keep a line from
 * the stream. The settings are process-wide atomics, the set behind LogMessageOnce has a mutex,
 * and the re-entry flag belongs to one thread.
 */
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Log/ConsoleForm.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "Platform/Foundation/LogText.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Core/Threads/ThreadId.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"

namespace
{
    // Set at start-up, when the player settings load and at shut-down, and read by
    // every logging thread: atomics, so a late change is never a data race.
    std::atomic<StackTraceProvider> s_StackTraceProvider{nullptr};
    // Indexed by LogType, so the order has to follow that enum.
    std::atomic<int32_t> s_StackTraceTypes[kLogTypeCount] = {
        kStackTraceLogScriptOnly,   // error
        kStackTraceLogScriptOnly,   // assert
        kStackTraceLogScriptOnly,   // warning
        kStackTraceLogNone,         // log
        kStackTraceLogScriptOnly,   // exception
        kStackTraceLogScriptOnly,
    };
    std::atomic<ConsoleCallback> s_ConsoleCallback{nullptr};
    std::atomic<LogRecordObserver> s_RecordObserver{nullptr};

    // Set while this thread outputs a record: a record logged from inside
    // (say, by a listener) is dropped rather than recursing.
    thread_local bool t_OutputtingRecord = false;

    const char kNoStackTraceSupport[] = "Stacktrace is not supported on this platform.";

    // Nodes of the LogMessageOnce set live under the Utility label, 16-aligned.
    template <class T>
    struct UtilityAllocator
    {
        using value_type = T;
        UtilityAllocator() = default;
        // std::set converts the allocator to one for its own node type, which needs this
        // constructor.
        template <class U>
        UtilityAllocator(const UtilityAllocator<U>&) {}
        T* allocate(size_t n)
        {
            void* p = AllocateMemory(n * sizeof(T), 16, kMemUtility, 0, "", __LINE__);
            if (!p)
                throw std::bad_alloc();
            return static_cast<T*>(p);
        }
        void deallocate(T* p, size_t) { FreeMemory(p, kMemUtility); }
        // The allocator has no state, so memory taken through one instance can be freed through
        // another.
        template <class U>
        bool operator==(const UtilityAllocator<U>&) const { return true; }
    };

    using LoggedTriple = std::tuple<std::string, uint32_t, int32_t>;
    using LogMessageSet = std::set<LoggedTriple, std::less<LoggedTriple>, UtilityAllocator<LoggedTriple>>;

    StaticObjectHolder<LogMessageSet> s_LogMessages(kMemUtility, 16, "LogMessages", nullptr, kStaticObjectCreateOnInit, 0);
    // The set has no lock of its own; any thread may log once.
    constinit std::mutex s_LogMessagesMutex;

    // Clears the flag on every way out of OutputLogRecord, an exception included. It stores false
    // rather than the earlier value, so it may only be created once the flag was found clear.
    struct ReentryGuard
    {
        ReentryGuard() { t_OutputtingRecord = true; }
        ~ReentryGuard() { t_OutputtingRecord = false; }
    };

    void PrintConsoleLevel(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PrintConsoleLevel(int level, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        PrintConsoleV(level, format, args);
        va_end(args);
    }
}

// The first matching mask wins, so the order of the tests is part of the result: 0x20001 has an
// error bit too but is an exception. A mode that matches no mask, 0 included, is a plain log.
LogType LogTypeFromMode(uint32_t mode)
{
    if (mode & 0x20000)
        return kLogTypeException;
    if (mode & 0x102951)
        return kLogTypeError;
    if (mode & 0x200002)
        return kLogTypeAssert;
    if (mode & 0x1280)
        return kLogTypeWarning;
    return kLogTypeLog;
}

// Tests its masks in an order of its own, so level and type can differ: 0x804 is an error by type,
// yet its 0x4 bit matches 0x404 first and gives level 3.
int ConsoleLevelFromMode(uint32_t mode)
{
    if (mode & 0x404)
        return 3;
    if (mode & 0x280)
        return 2;
    if (mode & 0x200002)
        return 1;
    return 0;
}

void SetStackTraceProvider(StackTraceProvider provider) { s_StackTraceProvider.store(provider); }

void SetStackTraceTypeFor(int logType, StackTraceLogType kind)
{
    if (logType >= 0 && logType < kLogTypeCount)
        s_StackTraceTypes[logType].store(kind, std::memory_order_relaxed);
}

namespace
{
std::atomic<bool> s_ConsoleTerseBelowErrors{false};
}

void SetConsoleTerseBelowErrors(bool on) { s_ConsoleTerseBelowErrors.store(on, std::memory_order_relaxed); }

void SetStackTraceTypeForAll(StackTraceLogType kind)
{
    for (std::atomic<int32_t>& t : s_StackTraceTypes)
        t.store(kind, std::memory_order_relaxed);
}

// An index outside the table reads as no stack trace; the setter ignores such an index.
StackTraceLogType GetStackTraceTypeFor(int logType)
{
    if (logType >= 0 && logType < kLogTypeCount)
        return static_cast<StackTraceLogType>(s_StackTraceTypes[logType].load(std::memory_order_relaxed));
    return kStackTraceLogNone;
}

void SetLogRecordObserver(LogRecordObserver observer) { s_RecordObserver.store(observer); }

void LogMessage(const char* message, int32_t errorNumber, const char* file, int32_t line,
                uint32_t mode, int32_t instanceID, int32_t identifier, int64_t extra)
{
    LogRecord record{message ? message : "", nullptr, nullptr, errorNumber, file ? file : "", line,
                     mode, instanceID, identifier, extra};
    LogMessageRecord(record);
}

void LogMessageRecord(LogRecord& record)
{
    const StackTraceLogType kind = GetStackTraceTypeFor(LogTypeFromMode(record.mode));
    core::string postprocessed;
    core::string stackTrace;
    // Loaded once, so the file copy and the call below agree on the provider even if another
    // thread replaces it meanwhile.
    const StackTraceProvider provider = kind == kStackTraceLogScriptOnly ? s_StackTraceProvider.load() : nullptr;
    // The provider may change the file; a record it does not see keeps the caller's text uncopied.
    core::string file(provider && record.file ? record.file : "");
    const char* const callersFileText = record.file;
    if (kind == kStackTraceLogScriptOnly)
    {
        if (provider)
        {
            provider(record.message, postprocessed, stackTrace, record.errorNumber, file, &record.line,
                                 record.mode, record.instanceID);
            // Taken after the call, because the provider's edits may have moved the string's
            // buffer.
            record.file = file.c_str();
        }
    }
    else if (kind == kStackTraceLogFull)
    {
        postprocessed = kNoStackTraceSupport;
        stackTrace = kNoStackTraceSupport;
    }
    // Set for every kind, so a record without a trace carries empty texts here, not null ones.
    // OutputLogRecord tells the two apart: an empty trace still puts a line break after the
    // message.
    record.postprocessedStackTrace = postprocessed.c_str();
    record.stackTrace = stackTrace.c_str();
    OutputLogRecord(record);
    // The texts above die with this call: the caller's record gets its own back.
    record.file = callersFileText;
    // The line is not put back: a number the provider wrote stays in the caller's record.
    record.postprocessedStackTrace = nullptr;
    record.stackTrace = nullptr;
}

void OutputLogRecord(const LogRecord& record)
{
    const LogType type = LogTypeFromMode(record.mode);
    // Has to come before the guard: a nested call that created one would clear the outer call's
    // flag on its way out.
    if (t_OutputtingRecord)
        return;
    ReentryGuard guard;

    // Every sink sees the record as one line: its message may hold outside text (server
    // copies, saves, names), so a line break or other control byte in it is shown escaped.
    // The stack traces are the engine's own and keep their lines.
    LogRecord shown = record;
    // These own the escaped texts that shown points to, so they must live until the console print
    // at the end.
    std::string escapedMessage, escapedFile, escapedPostprocessed, escapedTrace;
    // Redirects the pointer to an escaped copy only when the text needs one; a null text stays
    // null.
    const auto escape = [](const char*& text, std::string& store, bool keepLines) {
        if (text && pal::LogTextNeedsEscape(text))
        {
            store = keepLines ? pal::EscapedLogLines(text) : pal::EscapedLogText(text);
            text = store.c_str();
        }
    };
    if (!shown.message)
        shown.message = "";
    escape(shown.message, escapedMessage, false);
    escape(shown.file, escapedFile, false);
    escape(shown.postprocessedStackTrace, escapedPostprocessed, true);
    escape(shown.stackTrace, escapedTrace, true);

    const char* message = shown.message;
    const bool isMainThread = CurrentThreadIsMainThread();
    GetEngineCallbacks().logMessage.Invoke(message, shown.postprocessedStackTrace ? shown.postprocessedStackTrace : "",
                                           static_cast<int>(type), isMainThread);
    if (LogRecordObserver observer = s_RecordObserver.load())
        observer(shown, type, isMainThread);

    // The message and its trace as one text; only a record with a trace needs the copy.
    std::string joined;
    // Tests for null, not for empty: "Hello" with an empty trace becomes "Hello\n" and so counts
    // as multi-line below.
    if (shown.stackTrace)
    {
        joined.reserve(std::strlen(message) + 1 + std::strlen(shown.stackTrace));
        joined += message;
        joined += '\n';
        joined += shown.stackTrace;
    }
    const std::string_view consoleText = shown.stackTrace ? std::string_view(joined) : std::string_view(message);

    const int level = ConsoleLevelFromMode(record.mode);
    const bool terse = (type == kLogTypeLog || type == kLogTypeWarning) && s_ConsoleTerseBelowErrors.load(std::memory_order_relaxed);
    // The 0x300 bits ask for the long form even when the type's kind is none, so a 0x200 warning
    // gets it while a 0x4 log prints bare. Terse mode overrules both.
    if (!terse && (GetStackTraceTypeFor(type) != kStackTraceLogNone || (record.mode & 0x300) != 0))
    {
        const bool multiLine = consoleText.find('\n') != std::string::npos;
        // The longest text is "Error: -2147483648 ", 19 characters and the terminator, so 32 bytes
        // hold it.
        char errorPart[32] = "";
        if (record.errorNumber != 0)
            std::snprintf(errorPart, sizeof(errorPart), "Error: %i ", record.errorNumber);
        // The text goes in as an argument, never as the format, so a percent sign in a message
        // prints as it is. The precision carries the length of the view.
        PrintConsoleLevel(level, "%.*s %s(%sFilename: %s Line: %i)%s", static_cast<int>(consoleText.size()), consoleText.data(), multiLine ? "\n" : "",
                          errorPart, shown.file ? shown.file : "", record.line, multiLine ? "\n\n" : "\n");
    }
    else
    {
        PrintConsoleLevel(level, "%s\n", message);
    }
}

void LogMessageOnce(const char* message, uint32_t mode, int32_t instanceID)
{
    if (!message)
        message = "";
    {
        // The lock ends before LogMessage runs. A listener may call LogMessageOnce or
        // ClearLogMessageOnce itself, and taking this non-recursive mutex twice on one thread
        // would hang.
        std::lock_guard<std::mutex> lock(s_LogMessagesMutex);
        // Without a set the message is logged each time, as nothing can remember it.
        if (LogMessageSet* set = s_LogMessages.Get())
        {
            if (!set->emplace(message, mode, instanceID).second)
                return;
        }
    }
    LogMessage(message, 0, "", 0, mode, instanceID, 0, 0);
}

void ClearLogMessageOnce()
{
    std::lock_guard<std::mutex> lock(s_LogMessagesMutex);
    if (LogMessageSet* set = s_LogMessages.Get())
        set->clear();
}

void SetConsoleCallback(ConsoleCallback callback) { s_ConsoleCallback.store(callback); }

namespace
{
std::atomic<FILE*>& ConsoleStream()
{
    // Initialised on first use, so code that prints during static initialisation finds a valid
    // stream.
    static std::atomic<FILE*> s_Stream{stdout};
    return s_Stream;
}
}

FILE* SetConsoleStream(FILE* stream) { return ConsoleStream().exchange(stream); }
ConsoleCallback GetConsoleCallback() { return s_ConsoleCallback.load(); }

// The callback comes first and the stream second, so a null stream drops the line only after the
// callback has seen it.
void PrintConsoleV(int level, const char* format, va_list args)
{
    if (ConsoleCallback callback = s_ConsoleCallback.load())
    {
        va_list copy;
        // The callback may consume its argument list, and vfprintf needs an unread one afterwards.
        va_copy(copy, args);
        const bool toStdout = callback(level, format, copy);
        va_end(copy);
        if (!toStdout)
            return;
    }
    FILE* const stream = ConsoleStream().load();
    if (!stream)
        return;
    std::vfprintf(stream, format, args);
    // Flushed per call, so a line does not wait in the buffer and get lost if the process ends
    // abruptly.
    std::fflush(stream);
}

void PrintConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintConsoleV(kPrintConsoleLevel, format, args);
    va_end(args);
}

void PrintConsoleLines(const char* text, int maxLineLength)
{
    if (!text)
        return;
    const size_t limit = maxLineLength < 0 ? 1023 : static_cast<size_t>(maxLineLength);
    // With a limit of 0 the loop below would never move forward.
    if (limit == 0)
        return;
    auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
    const char* p = text;
    while (isBreak(*p))
        ++p;
    std::string line;
    while (*p)
    {
        const char* end = p;
        // Ends a piece at a line break or at the limit, whichever comes first. The limit counts
        // bytes.
        while (*end && !isBreak(*end) && static_cast<size_t>(end - p) < limit)
            ++end;
        line.assign(p, end);
        PrintConsole("%s\n", line.c_str());
        p = end;
        // A piece cut by the limit goes on at the next character. When a break follows the cut, it
        // is skipped here: "abcd\nef" at limit 4 prints "abcd" and "ef" with no empty line
        // between.
        if (isBreak(*p))
        {
            while (isBreak(*p))
                ++p;
        }
    }
}
