// The view-handling half of the application delegate: root view controllers,
// orientation changes, the splash and the game UI.
#include "Classes/Orvan/DisplayManager.h"
#include "Classes/OrvanAppController.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/OrvanView.h"
#include "Classes/UI/OrvanViewController.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Foundation/Assert.h"
#include "Classes/UI/Keyboard.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Shell/Application.h"
#include "Platform/Shell/Screen.h"
#include "Runtime/Player/ShellInterface.h"

namespace
{
    const char* const kViewHandlingFile = "Classes/UI/OrvanAppController+ViewHandling";
    void StartReorientation() { KeyboardDelegate::StartReorientation(); }
    void FinishReorientation() { KeyboardDelegate::FinishReorientation(); }
}

std::shared_ptr<OrvanView> OrvanAppController::CreateOrvanView() { return OrvanView::FromMainScreen(); }

std::shared_ptr<OrvanViewControllerBase> OrvanAppController::CreateAutorotatingOrvanViewController()
{
    return std::make_shared<OrvanDefaultViewController>();
}

std::shared_ptr<OrvanViewControllerBase> OrvanAppController::CreateOrvanViewControllerForOrientation(int o)
{
    switch (o)
    {
        case 1: return std::make_shared<OrvanPortraitOnlyViewController>();
        case 2: return std::make_shared<OrvanPortraitUpsideDownOnlyViewController>();
        case 3: return std::make_shared<OrvanLandscapeRightOnlyViewController>();
        case 4: return std::make_shared<OrvanLandscapeLeftOnlyViewController>();
        default:
            pal::RaiseAssertion(kViewHandlingFile, __LINE__, "bad UIInterfaceOrientation provided");
    }
}

std::shared_ptr<OrvanViewControllerBase> OrvanAppController::CreateRootViewControllerForOrientation(int o)
{
    if (o == 0 || o < 0 || o > 4)
        pal::RaiseAssertion(kViewHandlingFile, __LINE__, "Bad UIInterfaceOrientation provided");
    // Controllers are created once per orientation and reused. Slot 0 is kept for the autorotating
    // one, which is why 0 is refused here.
    if (!m_ViewControllerForOrientation[o])
        m_ViewControllerForOrientation[o] = CreateOrvanViewControllerForOrientation(o);
    return m_ViewControllerForOrientation[o];
}

// Picks the autorotating controller or a fixed one by the player's current setting. Outside
// autorotation, a requested value beyond 0 to 4 is clamped to 1.
std::shared_ptr<OrvanViewControllerBase> OrvanAppController::CreateRootViewController()
{
    std::shared_ptr<OrvanViewControllerBase> c;
    if (PlayerAutorotationRequested())
    {
        if (!m_ViewControllerForOrientation[0])
            m_ViewControllerForOrientation[0] = CreateAutorotatingOrvanViewController();
        c = m_ViewControllerForOrientation[0];
    }
    else
        c = CreateRootViewControllerForOrientation(ClampOrientation(PlayerRequestedOrientation()));
    // Orientation 0 means none has been set yet, so only the first controller supplies the
    // starting value. Later ones leave the current orientation alone.
    if (m_CurOrientation == 0)
        UpdateAppOrientation(ContentOrientationOf(c.get()));
    return c;
}

pal::ViewController* OrvanAppController::TopMostController()
{
    pal::ViewController* c = m_Window ? m_Window->RootViewController().get() : nullptr;
    // Follows the chain of presented controllers to its end. Without a window or a root controller
    // the result is null.
    while (c && c->PresentedViewController())
        c = c->PresentedViewController();
    return c;
}

void OrvanAppController::WillStartWithViewController(const std::shared_ptr<pal::ViewController>& controller)
{
    m_OrvanView->SetContentScaleFactor(ScreenNativeScale(pal::Screen::Main().get()));
    m_OrvanView->autoresizingMask = 18;
    // The rendering view itself serves as the root view, and later transitions hand this same view
    // from controller to controller.
    m_RootView = m_OrvanView;
    m_RootController = controller;
    m_RootController->SetView(m_RootView);
    m_RootController->wantsFullScreenLayout = true;
}

void OrvanAppController::WillTransitionToViewController(pal::ViewController* to, pal::ViewController* from)
{
    // The old controller lets go before the new one takes the view. This order also works when
    // both are the same controller, which ends up holding the view.
    if (from)
        from->SetView(nullptr);
    to->SetView(m_RootView);
}

void OrvanAppController::TransitionToViewController(const std::shared_ptr<OrvanViewControllerBase>& controller)
{
    WillTransitionToViewController(controller.get(), m_RootController.get());
    m_RootController = controller;
    if (m_Window)
        m_Window->SetRootViewController(controller);
    if (m_RootView)
        m_RootView->LayoutSubviews();
}

// Sets an orientation with no transition: the view gets both rotation calls at once, with 0 as the
// previous orientation.
void OrvanAppController::UpdateAppOrientation(int o)
{
    m_CurOrientation = o;
    if (m_OrvanView)
    {
        m_OrvanView->WillRotateToOrientation(o, 0);
        m_OrvanView->DidRotate();
    }
}

void OrvanAppController::InterfaceWillChangeOrientationTo(int o)
{
    // Saved before the overwrite because the view is told both the new and the previous
    // orientation.
    int old = m_CurOrientation;
    m_CurOrientation = o;
    if (m_OrvanView)
        m_OrvanView->WillRotateToOrientation(o, old);
}

void OrvanAppController::InterfaceDidChangeOrientationFrom(int)
{
    if (m_OrvanView)
        m_OrvanView->DidRotate();
}

std::shared_ptr<pal::View> OrvanAppController::CreateSnapshotView()
{
    if (!GetShellFlags().ios80 || !m_RootView)
        return nullptr;
    return m_RootView->SnapshotView(true);
}

void OrvanAppController::CreateUI()
{
    if (!m_OrvanView)
        pal::RaiseAssertion(kViewHandlingFile, __LINE__, "_orvanView should be inited at this point");
    if (!m_Window)
        pal::RaiseAssertion(kViewHandlingFile, __LINE__, "_window should be inited at this point");
    m_RootController = CreateRootViewController();
    WillStartWithViewController(m_RootController);
    if (!m_RootView)
        pal::RaiseAssertion(kViewHandlingFile, __LINE__, "_rootView  should be inited at this point");
    if (!m_RootController)
        pal::RaiseAssertion(kViewHandlingFile, __LINE__, "_rootController should be inited at this point");
    m_Window->MakeKeyAndVisible();
    // Animations stay off from here until ShowGameUI has run the first frames.
    pal::SetViewAnimationsEnabled(false);
    ShowSplashScreen(m_Window.get());
    long long style = -1;
    // A failed lookup puts back -1, so the style does not depend on what the call left in the
    // variable.
    if (!pal::MainBundle().InfoInteger("Orvan_LoadingActivityIndicatorStyle", style))
        style = -1;
    ShowActivityIndicator(SplashScreen::Instance(), static_cast<int>(style));
}

void OrvanAppController::ShowGameUI()
{
    HideActivityIndicator();
    HideSplashScreen();
    // The surface is recreated before the view joins the window and before RunFirstFrames draws
    // into it.
    if (m_OrvanView)
        m_OrvanView->RecreateGLESSurface();
    m_Window->AddSubview(m_RootView);
    m_Window->SetRootViewController(m_RootController);
    m_Window->BringSubviewToFront(m_RootView.get());
    // From now on OrientInterface finishes pending GPU commands before it changes the interface.
    GetShellFlags().applicationReady = true;
    RunFirstFrames();
    pal::SetViewAnimationsEnabled(true);
}

void OrvanAppController::RunFirstFrames()
{
    ShellFlags& f = GetShellFlags();
    // The first frame runs with presenting suppressed, and the flag is lowered again before
    // Repaint. A paused player skips that frame but still gets the repaint.
    f.skipPresent = true;
    if (!PlayerIsPaused())
        PerformFrame();
    f.skipPresent = false;
    Repaint();
}

void OrvanAppController::OrientInterface(int o)
{
    // Slot 0 holds the autorotating controller. If it is the root, the switch must go ahead even
    // when the orientation already matches: at orientation 3 with 3 requested, the root is still
    // replaced by the fixed controller from slot 3.
    bool autorotating = m_RootController && m_RootController == m_ViewControllerForOrientation[0];
    if (o == m_CurOrientation && !autorotating)
        return;
    if (GetShellFlags().applicationReady)
        PlayerFinishGPUCommands();
    // Puts an active keyboard away before the views change. FinishReorientation must follow on the
    // same path, or the keyboard stays hidden and its end of editing is no longer taken as Done.
    StartReorientation();
    // Read before InterfaceWillChangeOrientationTo, which overwrites m_CurOrientation.
    int old = m_CurOrientation;
    InterfaceWillChangeOrientationTo(o);
    TransitionToViewController(CreateRootViewControllerForOrientation(o));
    InterfaceDidChangeOrientationFrom(old);
    pal::Application::Shared().SetStatusBarOrientation(o);
    FinishReorientation();
}

void OrvanAppController::CheckOrientationRequest()
{
    if (PlayerAutorotationRequested())
    {
        // Already autorotating, so repeated checks do not rebuild the transition or ask for
        // another rotation.
        if (m_RootController && m_RootController == m_ViewControllerForOrientation[0])
            return;
        TransitionToViewController(CreateRootViewController());
        // Comes after the transition, so the autorotating controller is already the root when the
        // device's orientation is tried.
        pal::Application::Shared().AttemptRotationToDeviceOrientation();
    }
    else
        OrientOrvan(ClampOrientation(PlayerRequestedOrientation()));
}
