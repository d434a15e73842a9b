// What the frame calls of canvases: sizing screen-space roots before the input
// update and again after the late updates, placing camera canvases, the canvas
// update, world and camera canvases handed to the cameras before they render,
// and each display's overlay canvases after its cameras.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/UIClasses.h"

namespace
{
    bool CanvasScreenSize(int& width, int& height)
    {
        // With no screen manager the outputs stay untouched and the false result tells the caller
        // that there is no size to use.
        const ScreenManagerIPhone* screen = GetScreenManagerPtr();
        if (!screen)
            return false;
        width = screen->GetWidth();
        height = screen->GetHeight();
        return true;
    }

    int CanvasDisplayCount()
    {
        const PlayerLoopServices& loop = GetPlayerLoopServices();
        // Before the loop's service is installed, the canvases count a single display.
        return loop.displayCount ? loop.displayCount() : 1;
    }

    void UpdateRects()
    {
        // This hook and those below look the manager up on each call and do nothing while none
        // exists, so they may be installed before the first canvas and may outlive the manager.
        if (CanvasManager* m = GetCanvasManagerIfExists())
            m->UpdateCanvasRects();
    }
    void PlaceCameraCanvases()
    {
        if (CanvasManager* m = GetCanvasManagerIfExists())
            m->PlaceCameraCanvases();
    }
    void UpdateAllCanvases()
    {
        if (CanvasManager* m = GetCanvasManagerIfExists())
        {
            const PlayerLoopRendering r = PlayerLoopRenderingThisFrame();
            // The update runs in each case; only the choice of batches follows what the frame
            // renders. A frame that renders offscreen only takes the batches for cameras, since no
            // overlay will be shown, and a frame that renders nothing takes none.
            m->UpdateAllCanvases(r == kPlayerLoopRendersAll ? kCanvasBatchesAll : r == kPlayerLoopRendersOffscreen ? kCanvasBatchesForCameras : kCanvasBatchesNone);
        }
    }
    void SubmitWorldCanvases()
    {
        if (CanvasManager* m = GetCanvasManagerIfExists())
            m->SubmitWorldCanvases();
    }
    void SubmitCameraCanvases()
    {
        if (CanvasManager* m = GetCanvasManagerIfExists())
            m->SubmitCameraCanvases();
    }
    void DrawOverlays(int display)
    {
        if (CanvasManager* m = GetCanvasManagerIfExists())
            m->DrawOverlayCanvases(display);
    }
}

// Hooks that are already set are kept, so a replacement installed earlier wins and a second call
// changes nothing. The display hook in slot 43 is the exception: it is set on each call.
void InstallUIEngineServices()
{
    AddUIModuleClasses();
    CanvasHooks& hooks = GetCanvasHooks();
    if (!hooks.screenSize)
        hooks.screenSize = &CanvasScreenSize;
    if (!hooks.displayCount)
        hooks.displayCount = &CanvasDisplayCount;
    if (!GetCameraHooks().explicitRender)
        GetCameraHooks().explicitRender = &PrepareCanvasesForExplicitRender;
    PlayerLoopHooks& loop = GetPlayerLoopHooks();
    // Slots 6 and 30 share one function, so the sizing has to bear being run twice in a frame.
    if (!loop.IsSet(6))
        loop.Set(6, &UpdateRects);
    if (!loop.IsSet(30))
        loop.Set(30, &UpdateRects);
    if (!loop.IsSet(39))
        loop.Set(39, &PlaceCameraCanvases);
    if (!loop.IsSet(40))
        loop.Set(40, &UpdateAllCanvases);
    if (!loop.IsSet(41))
        loop.Set(41, &SubmitWorldCanvases);
    if (!loop.IsSet(42))
        loop.Set(42, &SubmitCameraCanvases);
    loop.SetDisplayHook(43, &DrawOverlays);
}
