#pragma once
// Logging from script code. Debug forwards every call to one default Logger, which
// filters by log type and hands what passes to its log handler; the default handler
// (DebugLogHandler) writes into the engine's log, with the context object's
// instance ID when it has one.
//
//   Debug::Log("started");
//   Debug::LogWarning(EngineString::Format("{0} left", {count}), RefTo(this));
//   Debug::LogFormat("hit {0} for {1}", {target, damage});
//   Debug::get_logger().set_filterLogType(LogType::Warning);   // warnings and errors only
//
// Any thread may log; the logger's settings are plain fields, meant to be changed on
// the main thread.
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "Platform/ScriptRuntime/EngineObject.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/EngineString.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
// Error is the most severe; a logger lets a type through when its number is at most
// the filter's. Exception always passes.
enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

// A message object: its text form ("Null" for a null message).
class LogMessageText
{
public:
    LogMessageText(std::nullptr_t) : m_Text(kNullText) {}
    LogMessageText(const char* text) : m_Text(text ? text : kNullText) {}
    LogMessageText(std::string_view text) : m_Text(text) {}
    LogMessageText(const std::string& text) : m_Text(text) {}
    LogMessageText(const Ref<String>& text) : m_Text(text.IsNullReference() ? std::string(kNullText) : text->ToUTF8()) {}
    // An engine object by its ToString, another script object by its class name.
    template <class T>
        requires(std::is_base_of_v<ScriptObject, T> && !std::is_same_v<T, String>)
    LogMessageText(const Ref<T>& object) : m_Text(TextOf(object.Get()))
    {
    }
    LogMessageText(bool value) : m_Text(value ? "True" : "False") {}
    template <class N>
        requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool> && !std::is_same_v<N, char>)
    LogMessageText(N value) : m_Text(EngineString::Format("{0}", {FormatArg(value)}))
    {
    }

    const std::string& str() const noexcept { return m_Text; }
    static constexpr const char* kNullText = "Null";

private:
    static std::string TextOf(const ScriptObject* object);
    std::string m_Text;
};

using LogFormatArgs = std::span<const FormatArg>;

// Receives what passes a logger's filter.
class ILogHandler
{
public:
    virtual ~ILogHandler() = default;
    virtual void LogFormat(LogType logType, const Ref<Object>& context, std::string_view format, LogFormatArgs args) = 0;
    virtual void LogException(const Ref<ExceptionObject>& exception, const Ref<Object>& context) = 0;
};

class ILogger : public ILogHandler
{
public:
    using ILogHandler::LogFormat;
    virtual void Log(LogType logType, const LogMessageText& message) = 0;
    virtual void Log(LogType logType, const LogMessageText& message, const Ref<Object>& context) = 0;
    virtual void Log(std::string_view tag, const LogMessageText& message) = 0;
    virtual void LogWarning(std::string_view tag, const LogMessageText& message) = 0;
    virtual void LogError(std::string_view tag, const LogMessageText& message) = 0;
    virtual void LogFormat(LogType logType, std::string_view format, LogFormatArgs args) = 0;
    virtual bool IsLogTypeAllowed(LogType logType) const = 0;
};

class Logger : public ILogger
{
public:
    explicit Logger(std::shared_ptr<ILogHandler> logHandler);

    const std::shared_ptr<ILogHandler>& get_logHandler() const noexcept { return logHandler; }
    void set_logHandler(std::shared_ptr<ILogHandler> handler) { logHandler = std::move(handler); }
    bool get_logEnabled() const noexcept { return logEnabled; }
    void set_logEnabled(bool enabled) noexcept { logEnabled = enabled; }
    LogType get_filterLogType() const noexcept { return filterLogType; }
    void set_filterLogType(LogType type) noexcept { filterLogType = type; }

    // Enabled, and the type is Exception or at most the filter (signed comparison).
    bool IsLogTypeAllowed(LogType logType) const override;

    void Log(LogType logType, const LogMessageText& message) override;
    void Log(LogType logType, const LogMessageText& message, const Ref<Object>& context) override;
    void Log(const LogMessageText& message) { Log(LogType::Log, message); }
    // "tag: message" at types Log, Warning and Error.
    void Log(std::string_view tag, const LogMessageText& message) override;
    void LogWarning(std::string_view tag, const LogMessageText& message) override;
    void LogError(std::string_view tag, const LogMessageText& message) override;
    void LogFormat(LogType logType, std::string_view format, LogFormatArgs args) override;
    void LogFormat(LogType logType, const Ref<Object>& context, std::string_view format, LogFormatArgs args) override;
    // Passes whenever logging is enabled; the type filter does not apply.
    void LogException(const Ref<ExceptionObject>& exception, const Ref<Object>& context) override;

    // The formats the plain and tagged messages go through (the text is an argument,
    // so braces in it are never read as placeholders).
    static constexpr const char* kNoTagFormat = "{0}";
    static constexpr const char* kTagFormat = "{0}: {1}";

private:
    void Tagged(LogType type, std::string_view tag, const LogMessageText& message);
    ILogHandler& Handler() const;

    std::shared_ptr<ILogHandler> logHandler;
    bool logEnabled = true;
    LogType filterLogType = LogType::Log;
};

// Writes into the engine's log through the engine's internal calls.
class DebugLogHandler : public ILogHandler
{
public:
    // The format filled with the arguments (a malformed one raises the format error
    // and nothing is logged).
    void LogFormat(LogType logType, const Ref<Object>& context, std::string_view format, LogFormatArgs args) override;
    void LogException(const Ref<ExceptionObject>& exception, const Ref<Object>& context) override;

    static void Internal_Log(LogType level, const std::string& message, const Ref<Object>& context);
    static void Internal_LogException(const Ref<ExceptionObject>& exception, const Ref<Object>& context);
};

class Debug
{
public:
    // The default logger: made on first use, never replaced.
    static Logger& get_logger();

    static void Log(const LogMessageText& message);
    static void Log(const LogMessageText& message, const Ref<Object>& context);
    static void LogFormat(std::string_view format, LogFormatArgs args);
    static void LogFormat(std::string_view format, std::initializer_list<FormatArg> args) { LogFormat(format, LogFormatArgs(args.begin(), args.size())); }
    static void LogError(const LogMessageText& message);
    static void LogError(const LogMessageText& message, const Ref<Object>& context);
    static void LogErrorFormat(std::string_view format, LogFormatArgs args);
    static void LogErrorFormat(std::string_view format, std::initializer_list<FormatArg> args) { LogErrorFormat(format, LogFormatArgs(args.begin(), args.size())); }
    static void LogWarning(const LogMessageText& message);
    static void LogWarning(const LogMessageText& message, const Ref<Object>& context);
    static void LogWarningFormat(std::string_view format, LogFormatArgs args);
    static void LogWarningFormat(std::string_view format, std::initializer_list<FormatArg> args) { LogWarningFormat(format, LogFormatArgs(args.begin(), args.size())); }
    static void LogWarningFormat(const Ref<Object>& context, std::string_view format, LogFormatArgs args);
    static void LogException(const Ref<ExceptionObject>& exception);
    static void LogException(const Ref<ExceptionObject>& exception, const Ref<Object>& context);
    // A caught C++ exception: a script exception as itself, any other as a System.Exception.
    static void LogException(const std::exception& exception, const Ref<Object>& context = nullptr);

    static void DrawLine(const Vector3& start, const Vector3& end, const Color& color = Color(1.0f, 1.0f, 1.0f, 1.0f), float duration = 0.0f, bool depthTest = true);
    static void DrawRay(const Vector3& start, const Vector3& dir, const Color& color = Color(1.0f, 1.0f, 1.0f, 1.0f), float duration = 0.0f, bool depthTest = true);
    static void Break();
    static bool get_isDebugBuild();
};
} // namespace OrvanEngine
