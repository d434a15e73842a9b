#pragma once
// The engine side of script logging: the log handler's two calls, the debug line
// and break calls (which do nothing here), the debug-build flag, and the switch
// that forwards every engine log record to the script log callbacks.

// OrvanEngine.Debug and OrvanEngine.DebugLogHandler.
void RegisterDebugBindings();
// OrvanEngine.Application::SetLogCallbackDefined.
void RegisterApplicationLogBindings();

// The file and line the script log binding puts on its records.
constexpr const char* kDebugBindingsFile = "Runtime/Scripting/Bindings/DebugBindings.cpp";
constexpr int kDebugBindingsLine = 42;
// The mode flags of a script log type (0 error ... 4 exception; any other as an assert).
unsigned DebugLogModeForType(int logType);

// Adds (true) or removes (false) the engine's forwarder to the script log callbacks.
void SetLogCallbackDefined(bool defined);
// The forwarder itself: calls Application.CallLogCallback when the scripting manager exists.
void ForwardLogMessageToScript(const char* message, const char* stackTrace, int logType, bool isMainThread);
