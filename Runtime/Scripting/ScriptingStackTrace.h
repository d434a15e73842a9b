#pragma once
// Script stack traces for log records, their post-processing, and the
// unhandled-exception hook's native end.
#include <cstdint>

#include "Runtime/Core/Strings/String.h"

// The log sink's stack-trace provider: asks StackTraceUtility.ExtractStackTrace on
// attached threads and post-processes the result.
bool ExtractLogStackTrace(const char* message, core::string& processedTrace, core::string& rawTrace, int32_t errorNumber, core::string& file,
                          int32_t* line, uint32_t mode, int32_t instanceID);
// Raw trace to post-processed trace (StackTraceUtility.PostprocessStacktrace);
// the first call hands the project folder to the script side once.
void PostprocessScriptStackTrace(const char* rawTrace, core::string& processedTrace);
// The placeholder the script side strips from file paths.
constexpr const char* kScriptProjectFolderPlaceholder = "<orvan project root/>";
static_assert(sizeof("<orvan project root/>") - 1 == 21, "a 21-character placeholder");
// Forgets that the project folder was handed over (tests).
void ResetScriptStackTraceState();

// Ends the process on the main thread (an unhandled script exception); nothing
// on other threads. The engine side of the UnhandledExceptionHandler call.
void NativeUnhandledExceptionHandler();
