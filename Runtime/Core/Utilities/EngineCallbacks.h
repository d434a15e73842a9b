#pragma once
// The engine-wide set of callback arrays, one per event. Modules register into
// them when they are registered; the engine invokes them at the matching point.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Utilities/CallbackArray.h"

class BaseRenderer;
class Camera;
class Matrix4x4f;
struct SceneCullingParameters;

struct EngineCallbacks
{
    // Log listeners: (message, post-processed stack trace, log type, is main thread).
    CallbackArray<const char*, const char*, int, bool> logMessage;

    // Engine start-up and shutdown, in the order they happen.
    CallbackArray<> registerModules;                 // modules registered
    CallbackArray<> initializeModules;               // module initialise
    CallbackArray<> globalGameManagersLoaded;
    CallbackArray<> initializedEngineGraphics;       // twice: engine graphics, then player graphics
    CallbackArray<> graphicsInitialized;             // once, when the player's graphics are ready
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
    // A single-mode load's old scenes are unloaded (before its timing is printed).
    CallbackArray<> oldScenesUnloaded;
    // The engine started without a graphics device.
    CallbackArray<> initializedEngineWithoutGraphics;
    CallbackArray<> audioConfigurationChanged;
    // The player's run state: (new state).
    CallbackArray<int> playerRunStateChanged;
    CallbackArray<> lightProbesChanged;
    // The analytics session: (state 0 quit, 1 started, 2 paused, 3 resumed; session id; elapsed ms).
    CallbackArray<int, uint64_t, uint64_t> analyticsSessionStateChanged;

    // A camera's render: its start, then just before it culls and renders
    // (skipped for a single stereo eye).
    CallbackArray<Camera*> cameraRenderBegin;
    CallbackArray<Camera*> cameraBeforeCullAndRender;
    // Renderer-scene culling has finished, a camera's or a light's shadow casters:
    // (culling parameters, the surviving scene node indices, their count).
    CallbackArray<const SceneCullingParameters*, const uint32_t*, size_t> rendererSceneCulling;

    // Per renderer type (a renderer's flag word, low 6 bits): prepare the visible
    // renderers of that type for a camera: (renderers, count, camera, world-to-camera).
    enum { kRendererTypeCallbackCount = 10 };
    typedef CallbackArray<BaseRenderer* const*, int, Camera*, const Matrix4x4f&> RendererTypeCallbacks;
    RendererTypeCallbacks rendererTypeCameraUpdate[kRendererTypeCallbackCount];

    // Appends to the type's list with the same 64-entry limit; false for a type
    // without a list or a full list.
    bool RegisterForRendererType(int type, RendererTypeCallbacks::Function f);
    bool RegisterForRendererType(int type, RendererTypeCallbacks::FunctionWithData f, void* userData);
    // Callers skip a type whose list is empty.
    bool HasRendererTypeCallbacks(int type) const
    {
        return type >= 0 && type < kRendererTypeCallbackCount && rendererTypeCameraUpdate[type].GetNumRegistered() > 0;
    }
};

EngineCallbacks& GetEngineCallbacks();
