/*
 * Holds the log callbacks and hands them the messages the engine reports. Add and Remove choose a
 * list through a member pointer and edit it under one shared lock. RegisterLogCallback layers its
 * single callback on top of them, and CallLogCallback is where the engine's messages come in and
 * reach the lists.
 */
#include "ScriptApi/Application.h"

#include <mutex>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Debug.h"

namespace OrvanEngine
{
namespace
{
struct LogCallbacks
{
    std::mutex lock;
    Application::LogCallback mainThread;
    Application::LogCallback threaded;
    Application::LogCallback registered;
};
LogCallbacks& Callbacks()
{
    // Never destroyed: the engine's log may call back while the process exits.
    static LogCallbacks* s_Callbacks = new LogCallbacks();
    return *s_Callbacks;
}

void Add(Application::LogCallback LogCallbacks::*list, const Application::LogCallback& callback)
{
    {
        LogCallbacks& c = Callbacks();
        std::lock_guard<std::mutex> guard(c.lock);
        c.*list = Application::LogCallback::Combine(c.*list, callback);
    }
    // Told only after the list holds the callback, and with the lock already released, so no
    // engine call is made while it is held.
    Application::SetLogCallbackDefined(true);
}

void Remove(Application::LogCallback LogCallbacks::*list, const Application::LogCallback& callback)
{
    LogCallbacks& c = Callbacks();
    std::lock_guard<std::mutex> guard(c.lock);
    c.*list = Application::LogCallback::Remove(c.*list, callback);
}
} // namespace

void Application::add_logMessageReceived(const LogCallback& callback) { Add(&LogCallbacks::mainThread, callback); }
void Application::remove_logMessageReceived(const LogCallback& callback) { Remove(&LogCallbacks::mainThread, callback); }
void Application::add_logMessageReceivedThreaded(const LogCallback& callback) { Add(&LogCallbacks::threaded, callback); }
void Application::remove_logMessageReceivedThreaded(const LogCallback& callback) { Remove(&LogCallbacks::threaded, callback); }

void Application::RegisterLogCallback(const LogCallback& callback)
{
    LogCallbacks& c = Callbacks();
    LogCallback previous;
    {
        std::lock_guard<std::mutex> guard(c.lock);
        previous = c.registered;
        c.registered = callback;
    }
    // The lock has to be released by now: the two removals and the add below take the same
    // non-recursive mutex. An empty callback just drops the previous one.
    if (!previous.IsEmpty())
    {
        remove_logMessageReceived(previous);
        remove_logMessageReceivedThreaded(previous);
    }
    if (!callback.IsEmpty())
        add_logMessageReceived(callback);
}

void Application::CallLogCallback(Ref<String> logString, Ref<String> stackTrace, LogType type, bool invokedOnMainThread)
{
    LogCallbacks& c = Callbacks();
    LogCallback mainThread;
    LogCallback threaded;
    {
        // Copies are taken here and invoked after the lock is gone, so a callback may add, remove
        // or log without deadlock; one removed meanwhile can still get this message. On the main
        // thread a callback in both lists is called twice.
        std::lock_guard<std::mutex> guard(c.lock);
        if (invokedOnMainThread)
            mainThread = c.mainThread;
        threaded = c.threaded;
    }
    if (!mainThread.IsEmpty())
        mainThread.Invoke(logString, stackTrace, type);
    if (!threaded.IsEmpty())
        threaded.Invoke(logString, stackTrace, type);
}

void Application::SetLogCallbackDefined(bool defined)
{
    static InternalCall<void(bool)> ic{"OrvanEngine.Application::SetLogCallbackDefined(System.Boolean)"};
    ic(defined);
}

void RegisterApplicationLogClasses(ScriptImageBuilder& img)
{
    img.ValueType<LogType>("OrvanEngine", "LogType");
}
} // namespace OrvanEngine
