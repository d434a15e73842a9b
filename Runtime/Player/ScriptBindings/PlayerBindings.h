#pragma once
// The internal calls over the player's own state (application, screen, cursor,
// displays, system information, quality), registered by the player's start after
// the build's list, since they reach the shell and the screen manager.
void RegisterApplicationBindings();    // OrvanEngine.Application
void RegisterScreenBindings();         // OrvanEngine.Cursor, Display, Screen
void RegisterSystemInfoBindings();     // OrvanEngine.Profiler, QualitySettings, SystemInfo
void RegisterPlayerInternalCalls();    // all of the above

// What the bindings need of the player that the player's start fills when empty:
// the quit request (kept here until an input manager keeps it), and the static
// script method calls of the deferred platform events.
void InstallPlayerBindingServices();
