/*
 * Routes log records and console text to the innermost live capture while a test runs.
 * Construction chains the object in front of the previous one through s_Active and m_Previous and
 * installs the static hooks; destruction unchains it, so captures must end in the reverse order of
 * their start. The hooks reach the capture through s_Active, and the readers hand out copies taken
 * under m_Mutex. Where both locks are needed, s_ActiveMutex is taken first.
 */
#include "Runtime/Testing/LogCapture.h"

#include <cstdarg>
#include <cstdio>

namespace
{
    // Captures nest: the innermost one records.
    LogCapture* s_Active = nullptr;
    std::mutex s_ActiveMutex;
}

LogCapture::LogCapture(bool silenceConsole)
    : m_Previous(nullptr), m_PreviousConsole(nullptr), m_Silence(silenceConsole)
{
    std::lock_guard<std::mutex> lock(s_ActiveMutex);
    m_Previous = s_Active;
    s_Active = this;
    SetLogRecordObserver(&LogCapture::Observe);
    // Read before it is replaced, so that the destructor can put back whatever was installed, an
    // outer capture's callback included.
    m_PreviousConsole = GetConsoleCallback();
    if (m_Silence)
        SetConsoleCallback(&LogCapture::Console);
}

LogCapture::~LogCapture()
{
    std::lock_guard<std::mutex> lock(s_ActiveMutex);
    s_Active = m_Previous;
    // An outer capture still needs the observer, so it is removed only when the chain is empty.
    if (!s_Active)
        SetLogRecordObserver(nullptr);
    SetConsoleCallback(m_PreviousConsole);
}

void LogCapture::Observe(const LogRecord& record, LogType type, bool isMainThread)
{
    // Held until the record is stored: the destructor takes the same lock, so self cannot go away
    // in between.
    std::lock_guard<std::mutex> lock(s_ActiveMutex);
    LogCapture* self = s_Active;
    if (!self)
        return;
    CapturedLogRecord r;
    r.message = record.message ? record.message : "";
    r.stackTrace = record.stackTrace ? record.stackTrace : "";
    r.file = record.file ? record.file : "";
    r.mode = record.mode;
    r.type = type;
    r.errorNumber = record.errorNumber;
    r.line = record.line;
    r.instanceID = record.instanceID;
    r.isMainThread = isMainThread;
    std::lock_guard<std::mutex> recordsLock(self->m_Mutex);
    self->m_Records.push_back(std::move(r));
}

bool LogCapture::Console(int, const char* format, va_list args)
{
    char buffer[4096];
    va_list copy;
    // A va_list can be walked once, so each formatting pass gets a copy of its own and args stays
    // usable for the second.
    va_copy(copy, args);
    int n = std::vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    std::string text;
    // vsnprintf returns the full length without the terminator. From 4096 on the buffer holds a
    // cut text, so it is formatted again into n + 1 bytes and the terminator is then dropped; a
    // negative result leaves the text empty.
    if (n >= static_cast<int>(sizeof(buffer)))
    {
        text.resize(static_cast<size_t>(n) + 1);
        va_copy(copy, args);
        std::vsnprintf(text.data(), text.size(), format, copy);
        va_end(copy);
        text.resize(static_cast<size_t>(n));
    }
    else if (n > 0)
    {
        text.assign(buffer, static_cast<size_t>(n));
    }
    std::lock_guard<std::mutex> lock(s_ActiveMutex);
    if (LogCapture* self = s_Active)
    {
        std::lock_guard<std::mutex> recordsLock(self->m_Mutex);
        self->m_Console += text;
    }
    return false;
}

std::vector<CapturedLogRecord> LogCapture::Records() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Records;
}

std::vector<std::string> LogCapture::Messages() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> out;
    for (const CapturedLogRecord& r : m_Records)
        out.push_back(r.message);
    return out;
}

size_t LogCapture::Count() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Records.size();
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Records.clear();
    m_Console.clear();
}

std::string LogCapture::ConsoleText() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Console;
}

namespace
{
    std::string Quote(const std::string& s) { return "\"" + s + "\""; }
}

::testing::AssertionResult LogCapture::ExpectMessages(std::initializer_list<std::string> expected) const
{
    std::vector<std::string> got = Messages();
    std::vector<std::string> want(expected);
    if (got == want)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "expected " << want.size() << " log message(s):";
    for (const std::string& m : want)
        failure << "\n    " << Quote(m);
    failure << "\n  got " << got.size() << ":";
    for (const std::string& m : got)
        failure << "\n    " << Quote(m);
    return failure;
}

::testing::AssertionResult LogCapture::ExpectRecords(std::initializer_list<std::pair<std::string, LogType>> expected) const
{
    std::vector<CapturedLogRecord> got = Records();
    // Different counts end the loop before got[i] is read, so i stays in range.
    bool same = got.size() == expected.size();
    size_t i = 0;
    for (const auto& e : expected)
    {
        if (!same)
            break;
        same = got[i].message == e.first && got[i].type == e.second;
        ++i;
    }
    if (same)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "expected " << expected.size() << " log record(s):";
    for (const auto& e : expected)
        failure << "\n    type " << e.second << " " << Quote(e.first);
    failure << "\n  got " << got.size() << ":";
    for (const CapturedLogRecord& r : got)
        failure << "\n    type " << r.type << " " << Quote(r.message);
    return failure;
}
