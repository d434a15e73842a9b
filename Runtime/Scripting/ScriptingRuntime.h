#pragma once
// Start and stop of the scripting runtime, and the start-up registration lists.
//
// The lists are plain functions the build provides (Runtime/Scripting/Registration):
// every internal call is registered first, then the script classes of each image
// in a fixed order (the core library, the engine's script library, the script
// API, the game), never by static-initialisation order. The player and the data
// builder install the same lists, so script assets name exactly the classes that run.

struct ScriptingRegistrationLists
{
    void (*registerInternalCalls)() = nullptr;
    void (*registerScriptClasses)() = nullptr;
};
void SetScriptingRegistrationLists(const ScriptingRegistrationLists& lists);
const ScriptingRegistrationLists& GetScriptingRegistrationLists();

// Runs the lists (once per process), then starts the runtime: policy, command
// line, folders, locale, root domain. Always true.
bool InitializeScriptingRuntime(const char* configFolder, const char* dataFolder, int argc, const char* const* argv);
void ShutdownScriptingRuntime();
bool IsScriptingRuntimeInitialized();

// What the start handed to the runtime (for tests and diagnostics).
struct ScriptingRuntimeStartInfo
{
    int unhandledExceptionPolicy = -1;
    int argc = 0;
    const char* const* argv = nullptr;
    const char* configFolder = "";
    const char* dataFolder = "";
    const char* rootDomainName = "";
};
const ScriptingRuntimeStartInfo& GetScriptingRuntimeStartInfo();

// The engine classes of the scripting bridge (MonoScript 115, MonoManager 116),
// added to the class registry before the loading module's classes.
void InitializeScriptingModuleClasses();
