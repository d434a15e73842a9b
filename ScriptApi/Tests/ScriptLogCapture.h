#pragma once
// Log capture for tests of code above the script API (the game's), without engine
// headers: while one is alive every log record is kept and console output is
// silenced. Types are the script API's `LogType`.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ScriptApi/Debug.h"

namespace OrvanEngine::scripttest
{
struct ScriptLogRecord
{
    std::string message;
    std::string stackTrace;
    uint32_t mode = 0;
    LogType type = LogType::Log;
    int32_t instanceID = 0;
};

class ScriptLogCapture
{
public:
    ScriptLogCapture();
    ~ScriptLogCapture();
    ScriptLogCapture(const ScriptLogCapture&) = delete;
    ScriptLogCapture& operator=(const ScriptLogCapture&) = delete;

    std::vector<ScriptLogRecord> Records() const;
    std::vector<std::string> Messages() const;
    size_t Count() const;
    void Clear();

    ::testing::AssertionResult ExpectMessages(std::initializer_list<std::string> expected) const;
    ::testing::AssertionResult ExpectRecords(std::initializer_list<std::pair<std::string, LogType>> expected) const;
    ::testing::AssertionResult ExpectNothing() const { return ExpectMessages({}); }

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};
} // namespace OrvanEngine::scripttest
