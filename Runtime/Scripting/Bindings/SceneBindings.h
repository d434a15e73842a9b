#pragma once
// OrvanEngine.SceneManagement and the async operation's properties.
void RegisterSceneBindings();
// The scene events reaching script code and the loading thread's attachment.
void InstallSceneScriptingHooks();
