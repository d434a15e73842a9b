/*
 * Passes messages on to the engine's log and builds the text of failed assertions in two
 * formatting steps, first the kind of check, then the whole report.
 */
#include "Game/Utilities/LogHelper.h"

#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "ScriptApi/Debug.h"

namespace Game
{
void LogHelper::LogFormat(std::string_view format, std::initializer_list<OrvanEngine::FormatArg> args) { OrvanEngine::Debug::LogFormat(format, args); }
void LogHelper::LogWarningFormat(std::string_view format, std::initializer_list<OrvanEngine::FormatArg> args) { OrvanEngine::Debug::LogWarningFormat(format, args); }
void LogHelper::LogErrorFormat(std::string_view format, std::initializer_list<OrvanEngine::FormatArg> args) { OrvanEngine::Debug::LogErrorFormat(format, args); }
void LogHelper::LogPlain(std::string_view text) { OrvanEngine::Debug::Log(text); }

void Assert::Report(std::string_view kind, const NullableText& message)
{
    const std::string stack = OrvanEngine::CurrentScriptStackTrace();
    // A null message becomes empty text, so {1} disappears while the space before it stays.
    const std::string caller = message.value_or(std::string());
    OrvanEngine::Debug::LogError(OrvanEngine::EngineString::Format(kReportFormat, {kind, caller, stack}));
}

// AreEqual hands over its second argument first, so AreEqual(2, 3) reads "Expected 3, was 2."
std::string Assert::Kind(std::string_view format, const std::string& a, const std::string& b)
{
    return OrvanEngine::EngineString::Format(format, {a, b});
}

// The range check passes minimum, maximum and value, in that order.
std::string Assert::Kind(std::string_view format, const std::string& a, const std::string& b, const std::string& c)
{
    return OrvanEngine::EngineString::Format(format, {a, b, c});
}
} // namespace Game
