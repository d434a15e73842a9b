#pragma once
// The engine-wide set of callback arrays, one per event. Modules register into
// them when they are registered; the engine invokes them at the matching point.
#include "Runtime/Core/Utilities/CallbackArray.h"

struct EngineCallbacks
{
    // Log listeners: (message, post-processed stack trace, log type, is main thread).
    CallbackArray<const char*, const char*, int, bool> logMessage;

    // Engine start-up and shutdown, in the order they happen.
    CallbackArray<> registerModules;                 // modules registered
    CallbackArray<> initializeModules;               // module initialise
    CallbackArray<> globalGameManagersLoaded;
    CallbackArray<> initializedEngineGraphics;       // twice: engine graphics, then player graphics
    CallbackArray<> beforeLoadFirstScene;
    CallbackArray<> afterSceneLoad;
    CallbackArray<> unloadedUnusedAssets;
    CallbackArray<> playerShutdown;
    CallbackArray<> beforeCleanupAllObjects;
    CallbackArray<> afterCleanupFirstObjectPasses;
    CallbackArray<> cleanupModules;
    // Player pause: (paused).
    CallbackArray<bool> playerPause;
    // Graphics device events for native code: (event; 0 initialise).
    CallbackArray<int> graphicsDeviceEvent;
    // The graphics device: just before it is created; its capabilities are final.
    CallbackArray<> beforeGfxDeviceCreated;
    CallbackArray<> gfxDeviceCapsReady;
    // Scene loading: the loading thread before each step; scenes by handle (and load mode).
    CallbackArray<> preloadThreadStep;
    CallbackArray<int, int> sceneLoadedBeforeAwake;   // the loaded objects exist, none awake yet
    CallbackArray<int, int> sceneLoaded;
    CallbackArray<int> sceneUnloaded;
    CallbackArray<int, int> activeSceneChanged;
    CallbackArray<> singleSceneLoadCompleted;
    // The unloading of unused assets asks for more roots: (its marking context).
    CallbackArray<void*> unloadUnusedAssetsMarkRoots;
};

EngineCallbacks& GetEngineCallbacks();
