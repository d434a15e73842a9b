#pragma once
// The game's own native entry points on the phone, as the scripting layer calls
// them: the start parameters (the text of the last opened link) for now.

extern "C" {
// The start parameters as a C string the caller frees; NULL when no link was opened.
char* readStartupParams();
}

// Binds the entry points to the script names the game calls them by; before ApplicationMain.
void RegisterGameNativeEntryPoints();
