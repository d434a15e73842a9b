/*
 * Keeps the engine's record of the view's pixel size and orientation in step with the shell, and
 * rebuilds the main display surface when needed. A layout pass only marks a size change in
 * m_RecreateView; the rebuild waits for DidRotate or RecreateGLESSurfaceIfNeeded, and
 * RecreateGLESSurface clears the mark. Touches go straight on to the engine. The layer kind is a
 * single file-wide setting shared by the rendering views.
 */
#include "Classes/UI/OrvanView.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Orvan/DisplayManager.h"
#include "Classes/Orvan/GlesHelper.h"
#include "Classes/OrvanAppController.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Shell/Screen.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Player/TouchInput.h"

namespace
{
    int s_LayerApi = 0;
}

void OrvanRenderingView::InitializeForAPI(int api) { s_LayerApi = api; }

pal::LayerKind OrvanRenderingView::LayerClass() const
{
    if (s_LayerApi == apiOpenGLES2 || s_LayerApi == apiOpenGLES3)
        return pal::kLayerGL;
    if (s_LayerApi == apiMetal)
        return pal::kLayerMetal;
    return pal::kLayerPlain;
}

// The scale has to be set before OnUpdateSurfaceSize, which multiplies by it: a 320 by 480 frame
// at scale 2 is reported as 640 by 960.
OrvanView::OrvanView(pal::Rect frame, double scale) : OrvanRenderingView(frame)
{
    multipleTouchEnabled = true;
    exclusiveTouch = true;
    SetContentScaleFactor(scale);
    isAccessibilityElement = true;
    debugName = "OrvanView";
    OnUpdateSurfaceSize(frame.size);
}

std::shared_ptr<OrvanView> OrvanView::FromMainScreen()
{
    std::shared_ptr<pal::Screen> s = pal::Screen::Main();
    return std::make_shared<OrvanView>(s->Bounds(), ScreenNativeScale(s.get()));
}

// Takes points and reports whole pixels, cutting off fractions. The engine's answer replaces
// m_CurOrientation, so this call can change the orientation as well as report it.
void OrvanView::OnUpdateSurfaceSize(pal::Size size)
{
    m_SurfaceSize = size;
    int w = static_cast<int>(size.width * ContentScaleFactor());
    int h = static_cast<int>(size.height * ContentScaleFactor());
    m_CurOrientation = PlayerReportViewSizeAndOrientation(w, h, m_CurOrientation);
}

void OrvanView::LayoutSubviews()
{
    // Compared before OnUpdateSurfaceSize overwrites m_SurfaceSize; after that the two sizes would
    // match and the change would go unnoticed.
    if (m_SurfaceSize != Bounds().size)
        m_RecreateView = true;
    OnUpdateSurfaceSize(Bounds().size);
    for (auto& s : Subviews())
        if (s->onOrvanUpdateViewLayout)
            s->onOrvanUpdateViewLayout();
    pal::View::LayoutSubviews();
}

void OrvanView::WillRotateToOrientation(int to, int from)
{
    // A from of 0 means there is no earlier orientation, so the target is taken directly.
    // Otherwise the turn between the two is applied to the current content orientation.
    if (from == 0)
        m_CurOrientation = ClampOrientation(to);
    else
        m_CurOrientation = OrientationAfterTransform(m_CurOrientation, TransformBetweenOrientations(ClampOrientation(from), ClampOrientation(to)));
}

void OrvanView::DidRotate()
{
    if (!m_RecreateView)
        return;
    RecreateGLESSurface();
    // The frame drawn inside RecreateGLESSurface runs with skipPresent set; this one follows once
    // the flag is cleared.
    if (GetShellFlags().applicationReady && !PlayerIsPaused())
        PerformFrame();
}

void OrvanView::RecreateGLESSurfaceIfNeeded()
{
    int w = 0, h = 0;
    PlayerGetRenderingResolution(&w, &h);
    int samples = PlayerGetMSAASampleCount();
    int srgb = PlayerIsLinearColorSpace() ? 1 : 0;
    int noDepth = PlayerDisableDepthAndStencil() ? 1 : 0;
    OrvanAppController* app = GetAppController();
    DisplayConnection* main = app ? app->MainDisplay() : nullptr;
    OrvanDisplaySurfaceBase* s = main ? main->Surface() : nullptr;
    // Sample counts are compared only where MSAA is supported, since a mismatch elsewhere would
    // force a rebuild on each call. A missing surface also leads to a rebuild.
    if (!m_RecreateView && s && static_cast<int>(s->targetW) == w && static_cast<int>(s->targetH) == h &&
        s->disableDepthAndStencil == noDepth && (!gGLESMSAASupported || s->msaaSamples == samples) && s->srgb == srgb)
        return;
    RecreateGLESSurface();
}

void OrvanView::RecreateGLESSurface()
{
    ShellFlags& flags = GetShellFlags();
    OrvanAppController* app = GetAppController();
    if (flags.graphicsInitialised && app && app->MainDisplay())
    {
        RenderingSurfaceParams p{};
        p.msaaSampleCount = PlayerGetMSAASampleCount();
        PlayerGetRenderingResolution(&p.renderW, &p.renderH);
        p.srgb = PlayerIsLinearColorSpace() ? 1 : 0;
        p.disableDepthAndStencil = PlayerDisableDepthAndStencil() ? 1 : 0;
        p.useCVTextureCache = 0;
        RenderPluginDelegate* d = app->GetRenderDelegate();
        // The delegate gets the parameters by pointer before they are used, so its changes reach
        // RecreateSurface.
        if (d)
            d->OnBeforeMainDisplaySurfaceRecreate(&p);
        app->MainDisplay()->RecreateSurface(p);
        OrvanDisplaySurfaceBase* s = app->MainDisplay()->Surface();
        PlayerSetBackBuffer(s->renderColorBuffer, s->renderDepthBuffer);
        if (d)
            d->OnAfterMainDisplaySurfaceRecreate();
        if (flags.applicationReady)
        {
            // Draws one frame into the new buffers without presenting it. The flag must be cleared
            // afterwards even when the player is paused and nothing was drawn.
            flags.skipPresent = true;
            if (!PlayerIsPaused())
                PerformFrame();
            flags.skipPresent = false;
        }
    }
    m_RecreateView = false;
}

void OrvanView::TouchesBegan(const pal::TouchSet& t, const pal::Event& e) { PlayerSendTouchesBegan(t, e); }
void OrvanView::TouchesMoved(const pal::TouchSet& t, const pal::Event& e) { PlayerSendTouchesMoved(t, e); }
void OrvanView::TouchesEnded(const pal::TouchSet& t, const pal::Event& e) { PlayerSendTouchesEnded(t, e); }
void OrvanView::TouchesCancelled(const pal::TouchSet& t, const pal::Event& e) { PlayerSendTouchesCancelled(t, e); }
