#pragma once
// Game code's log: plain, warning and error lines. The engine installs the sink
// at start-up (the registration lists), so the lines reach the engine's log with
// the script-log modes; without a sink they go to standard error.
#include <string_view>

namespace Game
{
enum class LogLevel
{
    Error = 0,
    Warning = 2,
    Log = 3,
};
using LogSink = void (*)(LogLevel level, std::string_view message);
void SetLogSink(LogSink sink);
LogSink GetLogSink();

void Log(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);
} // namespace Game
