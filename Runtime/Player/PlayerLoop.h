#pragma once
// One frame of the engine, in its fixed order. The optional modules reach the
// loop through the hook slots (PlayerLoopHooks.h); the engine subsystems it
// calls are reached through PlayerLoopServices, a table each subsystem fills
// in when it starts. An empty entry is skipped (queries then give the answer
// of an absent subsystem), so the loop runs with any subset of the engine.

class PlayerLoopFrameObserver
{
public:
    virtual ~PlayerLoopFrameObserver() = default;
    virtual void OnFrameStep() = 0;
};

struct PlayerLoopServices
{
    bool (*isBatchMode)() = nullptr;

    // time and cameras (step 2)
    bool (*anyCameraWantsPreviousFrameData)() = nullptr;
    void (*storePreviousFrameData)() = nullptr;
    void (*timeManagerUpdate)() = nullptr;
    bool (*timeManagerStepFixed)() = nullptr;          // true: one more fixed step is due
    float (*timeScale)() = nullptr;                     // absent: 1
    double (*currentTime)() = nullptr;                  // hook 21's argument

    // graphics device
    bool (*gfxIsReadyToRender)() = nullptr;             // absent: true
    bool (*gfxIsValidState)() = nullptr;                // absent: true
    bool (*gfxHandleInvalidState)() = nullptr;          // absent: true
    void (*gfxResetFrameStats)() = nullptr;
    void (*gfxUploadAsyncResources)() = nullptr;        // with the quality level's slice
    bool (*gfxDefersFenceCompletion)() = nullptr;
    void (*gfxCompletePendingFences)() = nullptr;
    void (*gfxWaitForGeometryJobs)() = nullptr;
    bool (*gfxIsInsideFrame)() = nullptr;
    void (*gfxBeginFrame)() = nullptr;
    void (*gfxEndFrame)() = nullptr;
    void (*gfxPresentFrame)() = nullptr;                // projection flip off, then present
    int (*gfxReadyToPresent)() = nullptr;               // absent: 1
    bool (*gfxIsMetal)() = nullptr;
    void (*gfxSetActiveDisplay)(int index) = nullptr;
    void (*gfxSetStereoEye)(int eye) = nullptr;
    bool (*gfxGetSRGBWrite)() = nullptr;
    void (*gfxSetSRGBWrite)(bool on) = nullptr;
    void (*gfxStartDynamicGeometryFrame)() = nullptr;
    void (*resetActiveRenderTarget)() = nullptr;

    // loading, workers, tasks
    void (*runBackgroundWorkerCallbacks)() = nullptr;
    void (*releaseCompletedAsyncOperations)() = nullptr;
    void (*integratePreloads)() = nullptr;
    void (*runMainThreadTasks)() = nullptr;
    void (*executeOneMainThreadJob)() = nullptr;
    void (*deliverPluginMessages)() = nullptr;
    void (*deliverDeferredPlatformEvents)() = nullptr;

    // rendering state
    void (*advanceRendererSceneState)() = nullptr;
    void (*releaseUnusedTemporaryRenderTextures)() = nullptr;
    void (*updateProceduralMaterials)() = nullptr;
    void (*preparePreRender)() = nullptr;              // particles and renderer scene
    void (*prepareSkinnedMeshes)() = nullptr;
    void (*prepareCamerasForRender)() = nullptr;
    void (*renderDisplayCameras)(int displayIndex) = nullptr;
    void (*renderOffscreenCameras)() = nullptr;         // batch mode
    void (*clearRendererSceneFrameList)() = nullptr;
    void (*captureScreenshotIfRequested)() = nullptr;
    int (*displayCount)() = nullptr;                    // absent: 1
    bool (*isDisplayActive)(int index) = nullptr;       // absent: index 0 only
    bool (*applyRequestedResolution)() = nullptr;       // absent: the screen manager's

    // input, scripts, delayed calls
    bool (*getMousePosition)(float* x, float* y) = nullptr;
    void (*inputManagerUpdate)() = nullptr;
    bool (*inputResetRequested)() = nullptr;
    void (*inputResetAxesAndKeys)() = nullptr;
    void (*inputClearFrameState)() = nullptr;
    void (*guiEventQueueClear)() = nullptr;
    // An undrawn refresh's GUI pass in place of its repaint: the OnGUI code runs (without drawing) as
    // often as on a drawn refresh, so what it keeps (a field's typed text) stays as current.
    void (*guiUndrawnPass)() = nullptr;
    bool (*usesOnMouseEvents)() = nullptr;
    void (*dispatchMouseEvents)(int arg) = nullptr;
    void (*delayedCalls)(int mode) = nullptr;           // modes 4, 1, 2, 32
    void (*fixedBehaviourUpdate)() = nullptr;
    void (*behaviourUpdate)() = nullptr;
    void (*lateBehaviourUpdate)() = nullptr;
    void (*updateManagerUpdate)() = nullptr;

    // other modules
    void (*audioFixedUpdate)() = nullptr;
    void (*audioUpdate)() = nullptr;
    void (*audioStartPendingSources)() = nullptr;
    void (*networkUpdate)() = nullptr;

    // end of frame
    void (*reloadMarkedShaders)() = nullptr;
    void (*memoryFrameMaintenance)() = nullptr;
    void (*deliverGameServiceResult)() = nullptr;
};

PlayerLoopServices& GetPlayerLoopServices();

// Delayed-call modes the loop runs.
enum
{
    kDelayedCallFixedStep = 1,
    kDelayedCallFrame = 2,
    kDelayedCallFrameStart = 4,
    kDelayedCallAfterLevelLoad = 16,
    kDelayedCallEndOfFrame = 32,
};

extern const char* const kPlayerLoopRecursionError;

void PlayerLoop(bool performRendering, PlayerLoopFrameObserver* frameObserver);
void PlayerRender(bool present);
void PlayerPresentFrame();
void PlayerPresentAfterRender(int readyToPresent);
void PlayerEndOfFrameCalls(bool withVR);

// Hook wrappers for rendering outside the loop (screenshots).
void PlayerLoopCallDisplayHook43(int displayIndex);
void PlayerLoopCallDisplayHook44(int displayIndex);
void PlayerLoopCallHooks39And40();
void PlayerLoopCallHooks41And42();

// Drawing off (a headless run that needs only its last frames drawn, -draw-last): a frame
// still runs every step but the cameras, the overlays and the present; the GUI gets its
// undrawn pass where the repaint would be, and the end-of-frame calls run as a drawn frame's do. On by default and after ResetPlayerLoopState.
void SetPlayerLoopDraws(bool draws);
bool PlayerLoopDraws();
// What the running pass of the loop renders: every camera and overlay, only the offscreen cameras
// (batch mode), or nothing (a pass without rendering, an undrawn refresh).
enum PlayerLoopRendering { kPlayerLoopRendersAll, kPlayerLoopRendersOffscreen, kPlayerLoopRendersNothing };
PlayerLoopRendering PlayerLoopRenderingThisFrame();

bool PlayerLoopIsInside();
// Passes run since start (or the last reset).
unsigned long long PlayerLoopPassCount();
bool PlayerLoopFrameBegun();
bool PlayerLoopPresentedOnce();
// Clears the loop's carried state (a new start, tests).
void ResetPlayerLoopState();
