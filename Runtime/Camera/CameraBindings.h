#pragma once
// The engine side of OrvanEngine.Camera: its internal calls, and the script
// class's callbacks around every camera's culling and rendering.
void RegisterCameraBindings();
void InstallCameraScriptCallbacks();
