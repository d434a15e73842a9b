#pragma once
// The internal calls over the player's own state (application, screen, cursor,
// displays, system information, quality), registered by the player's start after
// the build's list, since they reach the shell and the screen manager.
void RegisterApplicationBindings();    // OrvanEngine.Application
void RegisterInputBindings();          // OrvanEngine.Input
void RegisterKeyboardBindings();       // OrvanEngine.TouchScreenKeyboard
void RegisterScreenBindings();         // OrvanEngine.Cursor, Display, Screen
void RegisterSystemInfoBindings();     // OrvanEngine.Profiler, QualitySettings, SystemInfo
void RegisterPlayerInternalCalls();    // all of the above

// What the player's start fills for script code: the static script method calls of
// the deferred platform events, and the script display list kept in step with the
// shell's displays (when nothing filled that entry first).
void InstallPlayerBindingServices();
