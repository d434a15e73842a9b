/*
 * Turns log calls into text, filters them by type and passes what remains to a log handler. A call
 * on Debug goes to one shared Logger, which first asks IsLogTypeAllowed or, for exceptions, looks
 * only at the enabled switch. Only then does it fetch its handler, so a call that is filtered out
 * never needs one. Format and arguments travel separately up to DebugLogHandler, which joins them
 * and makes the internal call. Drawing, Break and the build query bypass the logger and call the
 * engine directly.
 */
#include "ScriptApi/Debug.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "ScriptApi/Object.h"

namespace OrvanEngine
{
std::string LogMessageText::TextOf(const ScriptObject* object)
{
    // Must come first: the steps below call methods on the object, and typeid on a dereferenced
    // null pointer would throw.
    if (!object)
        return kNullText;
    // The cast to Object is valid only after this test, since the parameter may be any kind of
    // script object.
    if (object->IsEngineWrapper())
        return ToUTF8(static_cast<const Object*>(object)->ToString());
    if (const ScriptClass* k = object->GetScriptClass())
        return ScriptClassFullName(k);
    // Last resort for an object without a script class; the spelling of this name depends on the
    // compiler.
    return typeid(*object).name();
}

// ---- Logger -----------------------------------------------------------------------

Logger::Logger(std::shared_ptr<ILogHandler> handler) : logHandler(std::move(handler))
{
}

// With the filter at Warning (2), Error (0), Assert (1) and Warning (2) pass and Log (3) does not.
// Exception (4) would fail the comparison too, so it is tested by itself.
bool Logger::IsLogTypeAllowed(LogType logType) const
{
    if (!logEnabled)
        return false;
    return logType == LogType::Exception || static_cast<int32_t>(filterLogType) >= static_cast<int32_t>(logType);
}

// Callers check the filter before they come here, so a logger without a handler raises only for a
// message that would really be delivered.
ILogHandler& Logger::Handler() const
{
    if (!logHandler)
        RaiseNullException("%s", "");
    return *logHandler;
}

void Logger::Log(LogType logType, const LogMessageText& message)
{
    if (!IsLogTypeAllowed(logType))
        return;
    // The array has to outlive the handler call, because LogFormatArgs is a span that only points
    // at it.
    const FormatArg args[] = {FormatArg(message.str())};
    Handler().LogFormat(logType, nullptr, kNoTagFormat, args);
}

void Logger::Log(LogType logType, const LogMessageText& message, const Ref<Object>& context)
{
    if (!IsLogTypeAllowed(logType))
        return;
    const FormatArg args[] = {FormatArg(message.str())};
    Handler().LogFormat(logType, context, kNoTagFormat, args);
}

// Shared by the three tag overloads, which differ only in type. Tag "AI" and message "lost" come
// out as "AI: lost".
void Logger::Tagged(LogType type, std::string_view tag, const LogMessageText& message)
{
    if (!IsLogTypeAllowed(type))
        return;
    const FormatArg args[] = {FormatArg(tag), FormatArg(message.str())};
    Handler().LogFormat(type, nullptr, kTagFormat, args);
}

void Logger::Log(std::string_view tag, const LogMessageText& message) { Tagged(LogType::Log, tag, message); }
void Logger::LogWarning(std::string_view tag, const LogMessageText& message) { Tagged(LogType::Warning, tag, message); }
void Logger::LogError(std::string_view tag, const LogMessageText& message) { Tagged(LogType::Error, tag, message); }

void Logger::LogFormat(LogType logType, std::string_view format, LogFormatArgs args)
{
    // The format is handed on unread, so a malformed one goes unnoticed while its type is filtered
    // out.
    if (IsLogTypeAllowed(logType))
        Handler().LogFormat(logType, nullptr, format, args);
}

void Logger::LogFormat(LogType logType, const Ref<Object>& context, std::string_view format, LogFormatArgs args)
{
    if (IsLogTypeAllowed(logType))
        Handler().LogFormat(logType, context, format, args);
}

void Logger::LogException(const Ref<ExceptionObject>& exception, const Ref<Object>& context)
{
    // Gives the same answer as IsLogTypeAllowed(LogType::Exception), which also depends on the
    // enabled switch alone.
    if (logEnabled)
        Handler().LogException(exception, context);
}

// ---- DebugLogHandler --------------------------------------------------------------

void DebugLogHandler::LogFormat(LogType logType, const Ref<Object>& context, std::string_view format, LogFormatArgs args)
{
    // The point where format and arguments become one string; another handler set on a logger
    // receives them still apart.
    Internal_Log(logType, EngineString::Format(format, args), context);
}

void DebugLogHandler::LogException(const Ref<ExceptionObject>& exception, const Ref<Object>& context)
{
    Internal_LogException(exception, context);
}

void DebugLogHandler::Internal_Log(LogType level, const std::string& message, const Ref<Object>& context)
{
    // Built on the first call and reused afterwards. The C++ parameter list must follow the order
    // and types of the script signature in the string.
    static InternalCall<void(int32_t, const char*, const ScriptObject*)> ic{
        "OrvanEngine.DebugLogHandler::Internal_Log(OrvanEngine.LogType,System.String,OrvanEngine.Object)"};
    // The text goes over as a bare pointer without a length, valid because the caller's string
    // outlives the call. A missing context arrives as a null pointer.
    ic(static_cast<int32_t>(level), message.c_str(), context.Get());
}

void DebugLogHandler::Internal_LogException(const Ref<ExceptionObject>& exception, const Ref<Object>& context)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*)> ic{
        "OrvanEngine.DebugLogHandler::Internal_LogException(System.Exception,OrvanEngine.Object)"};
    ic(exception.Get(), context.Get());
}

// ---- Debug ------------------------------------------------------------------------

Logger& Debug::get_logger()
{
    // Never destroyed: code that runs while the process exits may still log.
    static Logger* s_Logger = new Logger(std::make_shared<DebugLogHandler>());
    // Initialising a function-local static happens once even if several threads make the first
    // call together.
    return *s_Logger;
}

// The LogType in first place selects the typed overload of Logger::Log; the tag overload takes
// text there.
void Debug::Log(const LogMessageText& message) { get_logger().Log(LogType::Log, message); }
void Debug::Log(const LogMessageText& message, const Ref<Object>& context) { get_logger().Log(LogType::Log, message, context); }
void Debug::LogFormat(std::string_view format, LogFormatArgs args) { get_logger().LogFormat(LogType::Log, format, args); }
void Debug::LogError(const LogMessageText& message) { get_logger().Log(LogType::Error, message); }
void Debug::LogError(const LogMessageText& message, const Ref<Object>& context) { get_logger().Log(LogType::Error, message, context); }
void Debug::LogErrorFormat(std::string_view format, LogFormatArgs args) { get_logger().LogFormat(LogType::Error, format, args); }
void Debug::LogWarning(const LogMessageText& message) { get_logger().Log(LogType::Warning, message); }
void Debug::LogWarning(const LogMessageText& message, const Ref<Object>& context) { get_logger().Log(LogType::Warning, message, context); }
void Debug::LogWarningFormat(std::string_view format, LogFormatArgs args) { get_logger().LogFormat(LogType::Warning, format, args); }
void Debug::LogWarningFormat(const Ref<Object>& context, std::string_view format, LogFormatArgs args)
{
    get_logger().LogFormat(LogType::Warning, context, format, args);
}
void Debug::LogException(const Ref<ExceptionObject>& exception) { get_logger().LogException(exception, nullptr); }
void Debug::LogException(const Ref<ExceptionObject>& exception, const Ref<Object>& context) { get_logger().LogException(exception, context); }

void Debug::LogException(const std::exception& exception, const Ref<Object>& context)
{
    // Tested first so that a script exception keeps its own object; wrapping it like the others
    // would leave only its what() text.
    if (const auto* script = dynamic_cast<const ScriptException*>(&exception))
    {
        get_logger().LogException(script->Object(), context);
        return;
    }
    // The new object is made before the logger checks whether logging is enabled.
    get_logger().LogException(NewExceptionObject(GetCoreScriptClass(kCoreException), exception.what()), context);
}

void Debug::DrawLine(const Vector3& start, const Vector3& end, const Color& color, float duration, bool depthTest)
{
    // The vectors and the color go by address, matching the & parameters in the signature, while
    // duration and depthTest go by value.
    static InternalCall<void(const Vector3*, const Vector3*, const Color*, float, bool)> ic{
        "OrvanEngine.Debug::INTERNAL_CALL_DrawLine(OrvanEngine.Vector3&,OrvanEngine.Vector3&,OrvanEngine.Color&,System.Single,System.Boolean)"};
    ic(&start, &end, &color, duration, depthTest);
}

void Debug::DrawRay(const Vector3& start, const Vector3& dir, const Color& color, float duration, bool depthTest)
{
    // dir is an offset from start, not an end point: start (1,0,0) with dir (0,2,0) draws to
    // (1,2,0). The temporary sum lives until DrawLine returns, so its address stays valid for the
    // internal call.
    DrawLine(start, start + dir, color, duration, depthTest);
}

void Debug::Break()
{
    static InternalCall<void()> ic{"OrvanEngine.Debug::Break()"};
    ic();
}

bool Debug::get_isDebugBuild()
{
    static InternalCall<bool()> ic{"OrvanEngine.Debug::get_isDebugBuild()"};
    return ic();
}
} // namespace OrvanEngine
