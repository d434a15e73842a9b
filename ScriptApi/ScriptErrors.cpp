/*
 * Both helpers end in a script exception, so neither returns to the value type that called.
 */
#include "ScriptApi/ScriptErrors.h"

#include "Platform/ScriptRuntime/ScriptException.h"

namespace OrvanEngine
{
void RaiseFormatError(const char* message) { RaiseScriptException(nullptr, "System", "FormatException", message); }

// Passing the text through "%s" keeps any percent sign in it from being read as a format
// specifier.
void value_detail::RaiseIndexOutOfRange(const char* message) { RaiseOutOfRangeException("%s", message); }
}
