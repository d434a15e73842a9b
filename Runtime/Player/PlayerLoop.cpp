/*
 * Runs one pass of the frame in a fixed order, reaching the engine's subsystems through a table of
 * function pointers and the optional modules through numbered hooks. An empty table entry is
 * skipped, or answered with a default. A pass updates time, input, fixed steps and behaviours
 * first, then renders, makes the end-of-frame calls, closes the device's frame and presents. One
 * state record carries the recursion guard, the drawing switch and the present flags between
 * passes. The rendering and presenting steps can also be called on their own and work on that same
 * record.
 */
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/ScreenManager.h"

#include <cmath>

const char* const kPlayerLoopRecursionError =
    "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. "
    "Please contact Customer Support with a sample project so that we can reproduce the problem and troubleshoot it.";

namespace
{
    // The initial values here are also what ResetPlayerLoopState returns to.
    struct LoopState
    {
        bool inside = false;
        bool performRendering = false;
        bool draws = true;
        PlayerLoopFrameObserver* observer = nullptr;
        // True from the end of PlayerRender until the frame is presented or the resolution
        // changes, so it marks a rendered frame still waiting for its present.
        bool frameBegun = false;
        // Set after the first present decision, whether or not it presented; a resolution change
        // clears it.
        bool presentedOnce = false;
        // Whether an input reset was already requested at step 19; step 38 compares against it.
        bool inputResetSnapshot = false;
        unsigned long long passes = 0;
    };
    LoopState s_Loop;

    PlayerLoopServices s_Services;

    template <class F, class... A>
    inline void Run(F f, A... a)
    {
        if (f)
            f(a...);
    }

    // The second argument is the answer of an absent subsystem, so each caller chooses the default
    // that lets the frame go on.
    inline bool Ask(bool (*f)(), bool absent) { return f ? f() : absent; }

    // Clears the guard on every way out of a pass. It is created after the recursion test, so a
    // refused inner call returns without clearing the outer pass's flag.
    struct GuardReset
    {
        ~GuardReset() { s_Loop.inside = false; }
    };
}

PlayerLoopServices& GetPlayerLoopServices() { return s_Services; }

void SetPlayerLoopDraws(bool draws) { s_Loop.draws = draws; }
bool PlayerLoopDraws() { return s_Loop.draws; }
PlayerLoopRendering PlayerLoopRenderingThisFrame()
{
    // As the loop's rendering step decides below.
    if (!s_Loop.performRendering)
        return kPlayerLoopRendersNothing;
    // Batch mode is tested before the drawing switch: with batch on and drawing off the answer is
    // still offscreen, because step 35 then renders the offscreen cameras.
    if (Ask(s_Services.isBatchMode, false))
        return kPlayerLoopRendersOffscreen;
    return s_Loop.draws ? kPlayerLoopRendersAll : kPlayerLoopRendersNothing;
}
bool PlayerLoopIsInside() { return s_Loop.inside; }
unsigned long long PlayerLoopPassCount() { return s_Loop.passes; }
bool PlayerLoopFrameBegun() { return s_Loop.frameBegun; }
bool PlayerLoopPresentedOnce() { return s_Loop.presentedOnce; }
// The recursion guard is cleared too, so this belongs between passes. The service table and the
// hooks keep their entries.
void ResetPlayerLoopState() { s_Loop = LoopState(); }

void PlayerPresentFrame()
{
    Run(s_Services.gfxPresentFrame);
    s_Loop.frameBegun = false;
}

// 1 presents, 0 presents only if no earlier frame got this far, and other values do not present.
// Two frames answering 0 in a row give one present, on the first; after a resolution change the
// next 0 presents again.
void PlayerPresentAfterRender(int readyToPresent)
{
    if (readyToPresent == 1 || (readyToPresent == 0 && !s_Loop.presentedOnce))
        PlayerPresentFrame();
    s_Loop.presentedOnce = true;
}

void PlayerEndOfFrameCalls(bool withVR)
{
    Run(s_Services.delayedCalls, static_cast<int>(kDelayedCallEndOfFrame));
    if (withVR)
        GetPlayerLoopHooks().Call(46);
}

void PlayerLoopCallDisplayHook43(int displayIndex) { GetPlayerLoopHooks().CallDisplay(43, displayIndex); }
void PlayerLoopCallDisplayHook44(int displayIndex) { GetPlayerLoopHooks().CallDisplay(44, displayIndex); }
void PlayerLoopCallHooks39And40() { GetPlayerLoopHooks().Call(39); GetPlayerLoopHooks().Call(40); }
void PlayerLoopCallHooks41And42() { GetPlayerLoopHooks().Call(41); GetPlayerLoopHooks().Call(42); }

namespace
{
    // Overlays are drawn with sRGB writing off, and the earlier setting is put back so that the
    // next display's cameras are not affected.
    void OverlayPass(int displayIndex)
    {
        bool srgb = Ask(s_Services.gfxGetSRGBWrite, false);
        Run(s_Services.gfxSetSRGBWrite, false);
        GetPlayerLoopHooks().CallDisplay(44, displayIndex);
        Run(s_Services.gfxSetSRGBWrite, srgb);
    }
}

// The loop passes false because it makes the end-of-frame calls before it ends and presents the
// frame itself; with true both happen here.
void PlayerRender(bool present)
{
    const PlayerLoopServices& s = s_Services;
    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // A handler answering true has the state tested again; false gives up the frame before
    // anything is drawn, and frameBegun keeps its value.
    while (!Ask(s.gfxIsValidState, true))
    {
        if (!Ask(s.gfxHandleInvalidState, true))
        {
            WarningString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
            return;
        }
    }
    Run(s.prepareCamerasForRender);
    Run(s.resetActiveRenderTarget);
    // A frame the device already has open is continued, not begun a second time.
    if (!Ask(s.gfxIsInsideFrame, false))
        Run(s.gfxBeginFrame);

    ScreenManager* screen = GetScreenManagerPtr();
    int displays = s.displayCount ? s.displayCount() : 1;
    for (int i = 0; i < displays; ++i)
    {
        // Without an isDisplayActive entry only display 0 is drawn: of three displays, 1 and 2 are
        // skipped.
        if (s.isDisplayActive ? !s.isDisplayActive(i) : i != 0)
            continue;
        if (screen)
            screen->SelectDisplay(i);
        Run(s.gfxSetActiveDisplay, i);
        Run(s.renderDisplayCameras, i);
        hooks.CallDisplay(43, i);
        // The cameras ran once for the display; only the overlay pass is repeated per eye, and eye
        // 0 is selected again afterwards.
        if (screen && screen->IsStereoscopic3D())
        {
            Run(s.gfxSetStereoEye, 0);
            OverlayPass(i);
            Run(s.gfxSetStereoEye, 1);
            OverlayPass(i);
            Run(s.gfxSetStereoEye, 0);
        }
        else
            OverlayPass(i);
    }

    Run(s.gfxWaitForGeometryJobs);
    if (!Ask(s.gfxDefersFenceCompletion, false))
        Run(s.gfxCompletePendingFences);
    Run(s.resetActiveRenderTarget);
    // Must come before the present, which clears the flag; set later, it would mark a presented
    // frame as still waiting.
    s_Loop.frameBegun = true;

    if (present)
    {
        Run(s.gfxEndFrame);
        PlayerPresentFrame();
    }
    // Back to display 0, so later readers of the screen manager do not get the last display drawn.
    if (screen)
        screen->SelectDisplay(0);
}

void PlayerLoop(bool performRendering, PlayerLoopFrameObserver* frameObserver)
{
    // 1
    if (s_Loop.inside)
    {
        ErrorString(kPlayerLoopRecursionError);
        return;
    }
    s_Loop.inside = true;
    ++s_Loop.passes;
    GuardReset guard;
    s_Loop.performRendering = performRendering;
    s_Loop.observer = frameObserver;

    const PlayerLoopServices& s = s_Services;
    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    const bool batch = Ask(s.isBatchMode, false);

    // 2
    if (Ask(s.anyCameraWantsPreviousFrameData, false))
        Run(s.storePreviousFrameData);
    Run(s.timeManagerUpdate);
    // 3
    Run(s.gfxUploadAsyncResources);
    // 4
    hooks.Call(1); hooks.Call(0); hooks.Call(2); hooks.Call(3); hooks.Call(4); hooks.Call(5);
    // 5
    Run(s.runBackgroundWorkerCallbacks);
    // 6
    if (!batch)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            float x = -1, y = -1;
            // Both edges count as inside: at width 800, x = 0 and x = 800 pass and x = 801 does
            // not. No position means outside.
            if (s.getMousePosition && s.getMousePosition(&x, &y))
                screen->SetCursorInsideWindow(x >= 0 && y >= 0 && x <= screen->GetWidth() && y <= screen->GetHeight());
            else
                screen->SetCursorInsideWindow(false);
        }
    }
    // 7, 8
    bool ready = Ask(s.gfxIsReadyToRender, true);
    // A rendered frame still waiting is presented now; that clears frameBegun, so the next unready
    // pass does not present it again.
    if (!batch && !ready && s_Loop.frameBegun)
        PlayerPresentFrame();
    if (!ready)
        Run(s.gfxResetFrameStats);
    // 9, 10
    Run(s.releaseCompletedAsyncOperations);
    Run(s.integratePreloads);
    // 11
    if (performRendering)
        Run(s.advanceRendererSceneState);
    // 12
    Run(s.releaseUnusedTemporaryRenderTextures);
    hooks.Call(48);
    // 13
    hooks.Call(6);
    Run(s.inputManagerUpdate);
    hooks.Call(31);
    Run(s.delayedCalls, static_cast<int>(kDelayedCallFrameStart));
    // A tolerance instead of an exact zero: 0 and 0.0000005 count as stopped time, 0.01 does not.
    if (std::fabs(s.timeScale ? s.timeScale() : 1.0f) <= 0.000001f)
        hooks.Call(7);
    // 14, 15, 16
    Run(s.deliverDeferredPlatformEvents);
    Run(s.runMainThreadTasks);
    hooks.Call(8);
    // 17
    if (s.timeManagerStepFixed)
    {
        // A pass may run no fixed step or several. With three due, hook 9 is called three times
        // and hook 10 once, in the first.
        bool first = true;
        while (s.timeManagerStepFixed())
        {
            hooks.Call(9);
            if (first)
                hooks.Call(10);
            first = false;
            Run(s.audioFixedUpdate);
            Run(s.fixedBehaviourUpdate);
            hooks.Call(11); hooks.Call(12); hooks.Call(13); hooks.Call(14); hooks.Call(15); hooks.Call(16);
            Run(s.delayedCalls, static_cast<int>(kDelayedCallFixedStep));
        }
    }
    // 18, 19
    hooks.Call(17); hooks.Call(18);
    s_Loop.inputResetSnapshot = Ask(s.inputResetRequested, false);
    hooks.Call(19);
    // 20
    if (Ask(s.usesOnMouseEvents, false))
        Run(s.dispatchMouseEvents, 1);
    // 21
    if (hooks.IsSet(21))
        hooks.CallTime(s.currentTime ? s.currentTime() : 0.0);
    Run(s.behaviourUpdate);
    hooks.Call(22);
    Run(s.delayedCalls, static_cast<int>(kDelayedCallFrame));
    // 22
    hooks.Call(24); hooks.Call(25); hooks.Call(26);
    Run(s.networkUpdate);
    // 23
    if (!Ask(s.gfxDefersFenceCompletion, false))
        Run(s.gfxCompletePendingFences);
    // 24
    hooks.Call(28);
    Run(s.lateBehaviourUpdate);
    hooks.Call(45); hooks.Call(32);
    // 25
    Run(s.delayedCalls, static_cast<int>(kDelayedCallFrame));
    hooks.Call(30); hooks.Call(39); hooks.Call(40);
    // 26
    Run(s.audioUpdate);
    // 27
    const bool renderValid = performRendering && Ask(s.gfxIsValidState, true);
    // This one reading of the device also decides the skinned meshes and step 33; PlayerRender
    // tests the state again itself.
    if (renderValid)
        hooks.Call(34);
    hooks.Call(35);
    // 28
    Run(s.updateProceduralMaterials);
    Run(s.preparePreRender);
    hooks.Call(36);
    // 29
    if (frameObserver)
        frameObserver->OnFrameStep();
    // 30
    if (renderValid)
        Run(s.prepareSkinnedMeshes);
    // 31, 32
    Run(s.deliverPluginMessages);
    Run(s.updateManagerUpdate);
    if (frameObserver)
        frameObserver->OnFrameStep();
    // 33
    if (renderValid)
    {
        Run(s.audioStartPendingSources);
        hooks.Call(37);
    }
    // 34
    Run(s.executeOneMainThreadJob);
    hooks.Call(41); hooks.Call(42);
    // 35
    if (performRendering && !batch && !s_Loop.draws)
    {
        Run(s.guiUndrawnPass);
        PlayerEndOfFrameCalls(true);
    }
    else if (performRendering)
    {
        if (batch)
            Run(s.renderOffscreenCameras);
        else
            PlayerRender(false);
        // Runs after rendering but before gfxEndFrame, so the device's frame is still open for
        // these calls.
        PlayerEndOfFrameCalls(true);
        if (Ask(s.gfxIsMetal, false))
            Run(s.captureScreenshotIfRequested);
        if (!batch)
        {
            // Asked before the frame is ended, used after it.
            int readyToPresent = s.gfxReadyToPresent ? s.gfxReadyToPresent() : 1;
            Run(s.gfxEndFrame);
            PlayerPresentAfterRender(readyToPresent);
        }
    }
    // 36
    Run(s.clearRendererSceneFrameList);
    hooks.Call(47);
    // 37
    bool resolutionChanged = false;
    if (s.applyRequestedResolution)
        resolutionChanged = s.applyRequestedResolution();
    else if (ScreenManager* screen = GetScreenManagerPtr())
        resolutionChanged = screen->ApplyRequestedResolution();
    if (resolutionChanged)
    {
        // The waiting frame is dropped, and the next one counts as a first present.
        s_Loop.frameBegun = false;
        s_Loop.presentedOnce = false;
    }
    // 38
    Run(s.inputClearFrameState);
    Run(s.guiEventQueueClear);
    Run(s.reloadMarkedShaders);
    // Only a request made since step 19 resets the input here; one already standing then does not.
    if (Ask(s.inputResetRequested, false) && !s_Loop.inputResetSnapshot)
        Run(s.inputResetAxesAndKeys);
    Run(s.memoryFrameMaintenance);
    Run(s.deliverGameServiceResult);
    Run(s.gfxStartDynamicGeometryFrame);
    if (Ask(s.gfxIsReadyToRender, true))
        Run(s.gfxResetFrameStats);
    // 39: the guard clears on the way out.
}
