#pragma once
// Which script class wraps each native class, and script classes by name, for
// the bindings: the scripting manager's tables once it exists, the registered
// classes of "OrvanEngine.dll" before that (tests, tools).
#include <cstdint>
#include <string_view>

namespace OrvanEngine
{
struct ScriptClass;
}

// The script class that wraps native objects of exactly that class ID, or null.
const OrvanEngine::ScriptClass* GetScriptClassForExactClassID(int32_t classID);
// The class of a script asset (or, without one, a registered script component or
// data-asset class) of that name or full name.
const OrvanEngine::ScriptClass* FindScriptClassByScriptName(std::string_view name);
