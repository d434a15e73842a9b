/*
 * Forwards each message unchanged to the matching Debug call for plain, warning and error lines.
 */
#include "Game/Base/GameLog.h"

#include "ScriptApi/Debug.h"

namespace Game
{
void Log(std::string_view message) { OrvanEngine::Debug::Log(message); }
void LogWarning(std::string_view message) { OrvanEngine::Debug::LogWarning(message); }
void LogError(std::string_view message) { OrvanEngine::Debug::LogError(message); }
} // namespace Game
