#pragma once
// Captures log records in a test. While one is alive every record that reaches
// the log listeners is kept (from any thread), and console output is silenced
// unless asked otherwise.
//
//   LogCapture log;
//   DoSomething();
//   EXPECT_TRUE(log.ExpectMessages({"requested larger amount than block size! requested: 25, blocksize: 24"}));
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Log/Log.h"

struct CapturedLogRecord
{
    std::string message;
    std::string stackTrace;
    std::string file;
    uint32_t mode = 0;
    LogType type = kLogTypeLog;
    int32_t errorNumber = 0;
    int32_t line = 0;
    int32_t instanceID = 0;
    bool isMainThread = false;
};

class LogCapture
{
public:
    explicit LogCapture(bool silenceConsole = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<CapturedLogRecord> Records() const;
    std::vector<std::string> Messages() const;
    size_t Count() const;
    void Clear();

    // Passes when exactly these messages were logged, in this order.
    ::testing::AssertionResult ExpectMessages(std::initializer_list<std::string> expected) const;
    // Passes when exactly these (message, log type) pairs were logged, in this order.
    ::testing::AssertionResult ExpectRecords(std::initializer_list<std::pair<std::string, LogType>> expected) const;
    ::testing::AssertionResult ExpectNothing() const { return ExpectMessages({}); }

    // Console text printed while the capture silenced it (every level).
    std::string ConsoleText() const;

private:
    static void Observe(const LogRecord& record, LogType type, bool isMainThread);
    static bool Console(int level, const char* format, va_list args);

    mutable std::mutex m_Mutex;
    std::vector<CapturedLogRecord> m_Records;
    std::string m_Console;
    LogCapture* m_Previous;
    ConsoleCallback m_PreviousConsole;
    bool m_Silence;
};
