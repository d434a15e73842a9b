#pragma once
// The script-side application services. Log callbacks: script code hears of every
// message the engine logs, on the main thread (logMessageReceived) or on whichever
// thread logged it (logMessageReceivedThreaded, whose callbacks must be safe there).
//
//   Application::add_logMessageReceived(Application::LogCallback(RefTo(this), &Console::OnLog));
//
// A callback list is swapped whole under a lock, so a dispatch running on another
// thread sees either the old or the new list.
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Events/ScriptAction.h"

namespace OrvanEngine
{
// A static class; its script class is what the engine calls back by name.
class Application : public ScriptObject
{
public:
    // (message, stack trace, log type).
    using LogCallback = ScriptAction<Ref<String>, Ref<String>, LogType>;

    // Adding a callback tells the engine that one exists (removing never takes that back).
    static void add_logMessageReceived(const LogCallback& callback);
    static void remove_logMessageReceived(const LogCallback& callback);
    static void add_logMessageReceivedThreaded(const LogCallback& callback);
    static void remove_logMessageReceivedThreaded(const LogCallback& callback);
    // The older single-callback form: replaces the callback registered through it before.
    [[deprecated("Application.RegisterLogCallback is deprecated. Use Application.logMessageReceived instead.")]]
    static void RegisterLogCallback(const LogCallback& callback);
    // Called by the engine for every message once a callback was defined: the main-thread
    // list when logged there, then the any-thread list.
    static void CallLogCallback(Ref<String> logString, Ref<String> stackTrace, LogType type, bool invokedOnMainThread);

    static void SetLogCallbackDefined(bool defined);
};

// The log-callback part of "OrvanEngine.Application" and the log type, in "OrvanEngine.dll".
void RegisterApplicationLogClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
