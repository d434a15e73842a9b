#pragma once
// The script classes and methods of "OrvanEngine.dll" that the engine reaches
// by name: classes it makes objects or arrays of or tests against, and methods it
// calls back. Filled once the script classes are registered, in a fixed order;
// a missing required entry logs an error, a missing optional one stays empty.
#include <string_view>

namespace OrvanEngine
{
struct ScriptClass;
struct ScriptMethod;
} // namespace OrvanEngine

struct CoreScriptingClasses
{
#define CORE_CLASS(slot, required, ns, name) const OrvanEngine::ScriptClass* slot = nullptr;
#define CORE_METHOD(slot, required, ns, klass, method) const OrvanEngine::ScriptMethod* slot = nullptr;
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.inc"
#undef CORE_CLASS
#undef CORE_METHOD
};

// The table; the first call builds it.
const CoreScriptingClasses& GetCoreScriptingClasses();
// Builds the table (again), replacing the current one.
void InitCoreScriptingClasses();
// Frees the table; the next GetCoreScriptingClasses builds a new one.
void CleanupCoreScriptingClasses();

// Look-up helpers of the engine's tables and of message dispatch.
// The first method of the name, any parameter count, in the class or its bases.
const OrvanEngine::ScriptMethod* FindScriptMethodInClass(const OrvanEngine::ScriptClass* klass, std::string_view name);
const OrvanEngine::ScriptMethod* FindScriptMethodByNames(std::string_view image, std::string_view nameSpace, std::string_view className, std::string_view name);
const OrvanEngine::ScriptMethod* FindScriptMethodWithFlags(const OrvanEngine::ScriptClass* klass, std::string_view name, int flags);
// Each class alone, from the class up, stopping before the stop class.
const OrvanEngine::ScriptMethod* FindScriptMethodBelowClass(std::string_view name, const OrvanEngine::ScriptClass* klass, const OrvanEngine::ScriptClass* stopClass);
const OrvanEngine::ScriptClass* SkipGenericScriptClasses(const OrvanEngine::ScriptClass* klass, const OrvanEngine::ScriptClass* stopClass);
