#pragma once
// The process's argument list as the engine reads it: options are "-" plus a
// name, and an option's values are the arguments after it up to the next one
// that begins with "-". Set once at start-up, read-only afterwards.
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/String.h"

void ParseBootOptions(int argc, const char* const* argv);

// Option names compare without regard to ASCII case; every argument is tested,
// the program path included.
bool HasCommandLineOption(const char* name);
dynamic_array<core::string> GetCommandLineValues(const char* name);
core::string GetFirstCommandLineValue(const char* name);
// The one argument after every occurrence of the option, in order, whatever it
// begins with (a repeatable option that takes a line of text).
dynamic_array<core::string> GetEachCommandLineArgument(const char* name);

bool IsBatchMode();
bool IsRunningNativeTests();
bool IsInteractiveRun();
