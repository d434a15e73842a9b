/*
 * Hands each call on to a `LogCapture` held behind `m_Impl`, which keeps the engine's type out of
 * the header. Records are copied out into the script API's own struct. The two expectations answer
 * with gtest results: messages are compared by the inner capture, records with their types here.
 */
#include "ScriptApi/Tests/ScriptLogCapture.h"

#include "Runtime/Testing/LogCapture.h"

namespace OrvanEngine::scripttest
{
struct ScriptLogCapture::Impl
{
    ::LogCapture capture;
};

ScriptLogCapture::ScriptLogCapture() : m_Impl(std::make_unique<Impl>()) {}
// Defined here, where `Impl` is complete: `unique_ptr` needs the full type to delete it.
ScriptLogCapture::~ScriptLogCapture() = default;

std::vector<ScriptLogRecord> ScriptLogCapture::Records() const
{
    std::vector<ScriptLogRecord> out;
    // The log type crosses over by its number, so the two enums have to agree in their values.
    for (const CapturedLogRecord& r : m_Impl->capture.Records())
        out.push_back({r.message, r.stackTrace, r.mode, static_cast<LogType>(r.type), r.instanceID});
    return out;
}

std::vector<std::string> ScriptLogCapture::Messages() const { return m_Impl->capture.Messages(); }
size_t ScriptLogCapture::Count() const { return m_Impl->capture.Count(); }
void ScriptLogCapture::Clear() { m_Impl->capture.Clear(); }

::testing::AssertionResult ScriptLogCapture::ExpectMessages(std::initializer_list<std::string> expected) const
{
    return m_Impl->capture.ExpectMessages(expected);
}

::testing::AssertionResult ScriptLogCapture::ExpectRecords(std::initializer_list<std::pair<std::string, LogType>> expected) const
{
    const std::vector<ScriptLogRecord> records = Records();
    // Comparing the sizes first keeps `records[i]` in range: with two expected and one logged, the
    // loop stops before its first index.
    bool same = records.size() == expected.size();
    size_t i = 0;
    for (const auto& [message, type] : expected)
    {
        if (!same)
            break;
        same = records[i].message == message && records[i].type == type;
        ++i;
    }
    if (same)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "expected:";
    for (const auto& [message, type] : expected)
        failure << "\n  [" << static_cast<int>(type) << "] " << message;
    failure << "\nlogged:";
    for (const ScriptLogRecord& r : records)
        failure << "\n  [" << static_cast<int>(r.type) << "] " << r.message;
    return failure;
}
} // namespace OrvanEngine::scripttest
