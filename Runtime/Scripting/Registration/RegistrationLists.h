#pragma once
// The start-up registration lists of this build.

// Every internal call: one group per script class, the groups in the order of
// their full class names compared without regard to case.
void RegisterAllInternalCalls();
// The script images after the core library and the engine's script library:
// the script API ("OrvanEngine.dll"), then the game's image.
void RegisterAllScriptClasses();
// Hands both lists to the runtime's start (InitializeScriptingRuntime runs them).
void InstallScriptingRegistrationLists();
// After the runtime has started: the bridge's seams that the bindings fill
// (wrapper creation, class names of script components).
void InstallScriptingBindings();
