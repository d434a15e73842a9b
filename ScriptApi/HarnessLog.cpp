/*
 * Binds the two log internal calls to sinks that ignore their arguments and add one to a shared
 * atomic counter, which HarnessLogCount reads back.
 */
#include "ScriptApi/HarnessLog.h"

#include <atomic>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace OrvanEngine
{
namespace harness_log_detail
{
// Relaxed order is enough: the counter publishes no other data, and the atomic add alone keeps
// concurrent log calls from losing counts.
std::atomic<uint64_t> g_HarnessLogRecords{0};

void HarnessLogMessage(int32_t, const char*, const ScriptObject*) { g_HarnessLogRecords.fetch_add(1, std::memory_order_relaxed); }
void HarnessLogException(const ScriptObject*, const ScriptObject*) { g_HarnessLogRecords.fetch_add(1, std::memory_order_relaxed); }
} // namespace harness_log_detail

void InstallHarnessLog()
{
    RegisterInternalCall("OrvanEngine.DebugLogHandler::Internal_Log", &harness_log_detail::HarnessLogMessage);
    RegisterInternalCall("OrvanEngine.DebugLogHandler::Internal_LogException", &harness_log_detail::HarnessLogException);
}

uint64_t HarnessLogCount() { return harness_log_detail::g_HarnessLogRecords.load(std::memory_order_relaxed); }
} // namespace OrvanEngine
