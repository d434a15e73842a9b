#pragma once
// Game code's log: plain, warning and error lines through the script API's
// Debug (its default logger and the engine's log handler).
#include <string_view>

namespace Game
{
void Log(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);
} // namespace Game
