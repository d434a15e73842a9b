#pragma once
// The audio module's classes: the manager, clips, listener and source.
void AddAudioModuleClasses();
// This module's classes, then the loading and object modules' (tests and tools).
void InitializeAudioModuleClasses();

class IAudio;
// The module object the player installs as its IAudio.
IAudio* CreateAudioModule();
void DestroyAudioModule(IAudio* module);
