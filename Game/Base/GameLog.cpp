#include "Game/Base/GameLog.h"

#include <atomic>
#include <cstdio>

namespace Game
{
namespace
{
void StandardErrorSink(LogLevel level, std::string_view message)
{
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
}
std::atomic<LogSink> g_Sink{&StandardErrorSink};
} // namespace

void SetLogSink(LogSink sink) { g_Sink.store(sink ? sink : &StandardErrorSink); }
LogSink GetLogSink() { return g_Sink.load(); }
void Log(std::string_view message) { g_Sink.load()(LogLevel::Log, message); }
void LogWarning(std::string_view message) { g_Sink.load()(LogLevel::Warning, message); }
void LogError(std::string_view message) { g_Sink.load()(LogLevel::Error, message); }
} // namespace Game
