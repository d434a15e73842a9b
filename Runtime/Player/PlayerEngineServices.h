#pragma once
// The operations of engine subsystems that start-up, shutdown and the pause and
// focus switches call, as a table each subsystem fills in when it arrives (the
// loop's own calls are in PlayerLoopServices). An empty entry is skipped and a
// query gives the answer of a player without that subsystem, so the start-up
// order runs, and is tested, with any subset of the engine.
#include <string>

class Object;

struct PlayerEngineServices
{
    // scripting runtime
    bool (*startScriptingRuntime)(const char* managedFolder) = nullptr;   // absent: true
    void (*shutdownScriptingRuntime)() = nullptr;
    void (*collectScriptGarbage)() = nullptr;

    // object model: the build's class list (absent: the object model's own
    // classes), the message sent to every active game object (argument null:
    // a message without argument)
    void (*registerBuildClasses)() = nullptr;
    void (*sendMessageToEveryone)(const char* message, const bool* argument) = nullptr;
    // 0: not a root game object; 1: one without a transform; 2: one whose transform has no parent.
    int (*rootGameObjectKind)(Object* object) = nullptr;
    // How the cleanup passes destroy one object (absent: the plain destruction).
    void (*destroyObjectForCleanup)(Object* object) = nullptr;
    void (*releaseFontsAndIntermediateRenderers)() = nullptr;
    void (*clearMaterialShaderCaches)() = nullptr;

    // loading and the persistent manager
    // absent: the persistent manager's RegisterResourceFile
    void (*registerResourceFile)(const char* name, const char* path) = nullptr;
    // Error texts, empty on success. Absent: nothing to load, no error.
    std::string (*loadGlobalGameManagers)(const char* path) = nullptr;
    std::string (*loadGlobalGameManagerAssets)(const char* path, const char* assetsPath) = nullptr;
    void (*prepareFirstSceneLoad)() = nullptr;
    void (*clearLoadedScenes)() = nullptr;
    // Loads the scene of the build settings' path from its level file with its
    // shared assets (file names in the data folder), in load mode 2, as the scene
    // of that build index (what its lighting data is found by); async: an
    // operation handle comes back instead of finishing now. False, with the
    // reason, when the level file could not be loaded.
    bool (*loadScene)(const char* scenePath, const char* levelPath, const char* sharedAssetsPath, int buildIndex, bool async, void** operation,
                      std::string* error) = nullptr;
    // The same in load mode 0 (the loaded scenes go), synchronously: a later scene of the run.
    bool (*loadSceneSingle)(const char* scenePath, const char* levelPath, const char* sharedAssetsPath, int buildIndex, std::string* error) = nullptr;
    const char* (*firstScenePath)() = nullptr;                            // absent: none
    // The build settings' index of a scene path, -1 when the list has no such scene (absent: none listed).
    int (*buildSceneIndex)(const char* scenePath) = nullptr;
    void (*createBatchDeleteWorker)() = nullptr;
    void (*stopBatchDeleteWorker)() = nullptr;
    void (*stopPreloadThread)() = nullptr;
    void (*finishPendingPreloads)() = nullptr;
    void (*unloadUnusedAssets)() = nullptr;                              // the destroy step

    // graphics device
    bool (*createGfxDevice)() = nullptr;                                  // absent: true (no device)
    void (*destroyGfxDevice)() = nullptr;
    void (*gfxFinishCommands)() = nullptr;
    std::string (*gpuNotSupportedReason)() = nullptr;
    void (*gfxBeginFrameStats)() = nullptr;
    void (*gfxInvalidateState)() = nullptr;
    void (*loadBuiltinShaders)() = nullptr;
    void (*releaseBuiltinShaders)() = nullptr;

    // audio, time, input
    void (*audioSetPause)(bool paused) = nullptr;
    void (*stopAllAudioSources)() = nullptr;
    void (*timeSetFirstFrameAfterPause)() = nullptr;
    void (*timeResetForPlay)() = nullptr;
    void (*inputSetQuitRequested)() = nullptr;
    void (*applyQualityLevel)() = nullptr;
    // The build settings' graphics-API list: at most capacity entries into out; the count.
    int (*graphicsAPIs)(int capacity, int* out) = nullptr;               // absent: none

    // player settings the start-up reads (absent: the defaults)
    int (*iosAppInBackgroundBehavior)() = nullptr;                        // absent: 0
    int (*defaultScreenOrientation)() = nullptr;                          // absent: 4 (auto-rotation)
    void (*allowedOrientations)(bool* portrait, bool* portraitUpsideDown, bool* landscapeRight, bool* landscapeLeft) = nullptr;
    bool (*runInBackground)() = nullptr;
    int (*accelerometerFrequency)() = nullptr;                            // absent: 0 (no accelerometer updates)
};

PlayerEngineServices& GetPlayerEngineServices();

// Each engine start runs the install functions again (a process may start the engine
// more than once, as the test programs do): a hook goes into its list only once, so the
// Nth start does not run a module's start-up N times nor fill the list.
template <class List, class Function>
void RegisterOnce(List& list, Function function)
{
    if (!list.IsRegistered(function))
        list.Register(function);
}

// Fills the loading module's entries (class list, global managers, player
// settings) and the time manager's loop entries that are still empty.
void InstallLoadingEngineServices();
// Fills the object model's entries (messages, root game objects, destruction)
// and its per-frame loop entries (update lists, delayed calls, plugin messages) that are still empty.
void InstallSceneEngineServices();
// Fills the scripting runtime's start and stop and the class list with the
// scripting bridge's classes, when still empty.
void InstallScriptingEngineServices();
// Fills the core runtime's loop entries (main-thread jobs, background-worker
// callbacks, memory frame maintenance) that are still empty.
void InstallCoreEngineServices();
// Fills the input manager's loop entries (input step, frame-end resets), the
// quit flag and key states the shell uses, and the quality level's hooks into
// textures and the screen, when still empty.
void InstallInputEngineServices();
// Fills the screenshot's shell entries (pending check, capture, the save's join)
// and the loop's capture step, when still empty.
void InstallScreenshotEngineServices();
// Fills the shader module's entries (built-in shaders at graphics start and
// shutdown, the end-of-frame shader changes) and adds its classes, when still empty.
void InstallShaderEngineServices();
// Built-in textures, the temporary render-texture pool and streamed-texture uploads.
void InstallTextureEngineServices();
// The camera classes, the display's camera rendering after the shell's clear, and
// the cameras a super-sized screenshot shifts.
void InstallCameraEngineServices();
// The canvas classes and the frame's canvas hooks: sizing, placing, updating and
// drawing each display's overlay canvases after its cameras.
void InstallUIEngineServices();
// The font and 3D text classes, the text module behind GetITextRendering and its frame hook.
void InstallTextEngineServices();
// The 2D physics classes, the manager behind GetIPhysics2D and its two loop hooks.
void InstallPhysics2DEngineServices();
// The loop's script mouse-events step: DoSendMouseEvents by name when the build uses it.
void InstallMouseEventEngineServices();
// The immediate-mode GUI behind GetIIMGUI: its input hook and its repaint after
// each display's overlay canvases.
void InstallIMGUIEngineServices();
// The camera's 3D ray test of the pointer messages, over the 3D physics scene.
void RegisterCameraRaycastInternalCalls();
// The 3D physics classes, the module behind GetIPhysics and its two loop hooks.
void InstallPhysicsEngineServices();
// The audio classes, the module behind GetIAudio, its loop steps and the pause switch.
void InstallAudioEngineServices();
// A cloth's skin from the skinned mesh renderer on its game object: the physics step skins the
// cloth renderers, hands their vertices over and has them draw the cloth's results.
void InstallClothRendererHooks();
void UninstallClothRendererHooks();
void InstallGIEngineServices();
// Tree wind: the wind manager and its loop hook before the script updates.
void InstallTreeWindEngineServices();
// The terrain module: its classes and the terrain manager.
void InstallTerrainEngineServices();
// Analytics: the device values it reports and the one-time hardware statistics report.
void InstallAnalyticsEngineServices();
// Web requests: the module and its job queue "OrvanWebRequestJobs".
void InstallWebRequestEngineServices();
// Legacy networking: the manager's peer from -netserver / -netconnect and the loop's network step.
void InstallNetworkEngineServices();
// Legacy animation: the Animation components' two loop hooks and the clip events' way to scripts.
void InstallAnimationEngineServices();
// The VR module: the device definitions, the chosen device and its loop hooks.
void InstallVREngineServices();
// Procedural materials: their classes and the generation service's update.
void InstallProceduralEngineServices();
// Particle systems: their classes, the module, its loop hooks and its pre-render synchronisation.
void InstallParticleEngineServices();
