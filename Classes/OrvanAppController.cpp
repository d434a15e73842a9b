/*
 * Runs the player's application life cycle: it builds the window, view and main display at launch,
 * starts the engine at the first activation, and pauses or resumes it as the app loses or regains
 * the foreground. The constructor fills the engine's table of shell entries with functions that
 * find the controller through one global pointer, and the destructor empties them. Process-wide
 * flags carry state from one callback to the next, and the rendering code reads them to decide
 * whether to draw and present. Launch must come before activation, because the start uses the
 * displays that launch creates.
 */
#include "Classes/OrvanAppController.h"
#include "Classes/Orvan/AdBindings.h"
#include "Classes/Orvan/DisplayManager.h"
#include "Classes/iPhone_Sensors/iPhone_Sensors.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/OrvanView.h"
#include "Classes/UI/OrvanViewController.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Shell/RunLoop.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Shell/Application.h"
#include "Platform/Shell/Screen.h"
#include "Platform/Shell/View.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Player/TouchInput.h"
#include "Runtime/Player/TouchScreenKeyboard.h"

#include <cstdio>

namespace
{
    ShellFlags s_Flags;
    OrvanAppController* s_Current = nullptr;
    const pal::View* RenderingViewForTouches() { return GetAppOrvanView(); }

    void ShellQuitPath()
    {
        if (OrvanAppController* app = GetAppController())
            app->QuitRequested();
        else
            PlayerExitProcess(0);
    }

    void DestroyDisplayRenderBuffers()
    {
        if (GetAppController() && GetAppController()->MainDisplay())
            DestroyEngineRenderBuffersOnDisplays();
    }

    void StopDeviceOrientationNotifications() { pal::Application::Shared().SetGeneratesDeviceOrientationNotifications(false); }

    // Leaves the record untouched when it returns false. With two screens, indexes 0 and 1 are
    // filled, while 2 or -1 is refused.
    bool FillDisplayRecord(int index, PlayerDisplayRecord& out)
    {
        if (!GetAppController())
            return false;
        const std::vector<pal::Screen*> screens = DisplayManager::Instance().Screens();
        if (index < 0 || index >= static_cast<int>(screens.size()))
            return false;
        out.screen = screens[static_cast<size_t>(index)];
        GetDisplaySystemSize(out.screen, &out.systemWidth, &out.systemHeight);
        GetDisplayRenderingSize(out.screen, &out.renderingWidth, &out.renderingHeight);
        return true;
    }

    // Without an engine entry this gives 0, which WillResignActive treats like 1: the player is
    // paused.
    int BackgroundBehavior()
    {
        PlayerEngineServices& e = GetPlayerEngineServices();
        return e.iosAppInBackgroundBehavior ? e.iosAppInBackgroundBehavior() : 0;
    }
}

void PrintLifeCycleLine(const char* line)
{
    // Flushed at once, so the line is not left in a buffer if the process ends abruptly.
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void RegisterOrvanAppControllerClass()
{
    pal::RegisterDelegateClass("OrvanAppController", [] { return std::make_unique<OrvanAppController>(); });
}

ShellFlags& GetShellFlags() { return s_Flags; }

// Until this runs the flags are all true, so their readers assume a new system. With version 9.0,
// ios90 is set and ios91 is not. SelectRenderingAPI reads ios80 before trying Metal, so this has
// to run before launch to have an effect there.
void UpdateIOSVersionFlags()
{
    s_Flags.ios70 = pal::SystemVersionAtLeast(7, 0);
    s_Flags.ios80 = pal::SystemVersionAtLeast(8, 0);
    s_Flags.ios81 = pal::SystemVersionAtLeast(8, 1);
    s_Flags.ios90 = pal::SystemVersionAtLeast(9, 0);
    s_Flags.ios91 = pal::SystemVersionAtLeast(9, 1);
    s_Flags.ios100 = pal::SystemVersionAtLeast(10, 0);
}

OrvanAppController::OrvanAppController()
{
    s_Current = this;
    ShellEngineEntries& e = GetShellEngineEntries();
    e.notifyFramerateChange = &NotifyFramerateChange;
    e.notifyGfxInited = &NotifyGfxInited;
    e.quitPath = &ShellQuitPath;
    e.destroyDisplayRenderBuffers = &DestroyDisplayRenderBuffers;
    e.stopDeviceOrientationNotifications = &StopDeviceOrientationNotifications;
    e.startMotionSensors = &StartMotionSensors;
    e.updateMotionSensors = &PollMotionSensors;
    e.isGyroAvailable = &IsGyroAvailable;
    // Counts 0 displays until launch has set the main display, even though the controller already
    // exists.
    e.displayCount = [] { return GetAppController() && GetAppController()->MainDisplay() ? GetDisplayCount() : 0; };
    e.fillDisplayRecord = &FillDisplayRecord;
    e.registerShellInternalCalls = &RegisterAdBindings;
    gTouchRenderingView = &RenderingViewForTouches;
    gTouchControllerPoll = &PollGameControllers;
}

OrvanAppController::~OrvanAppController()
{
    // The link's callback holds a plain pointer to this controller, so it is stopped before the
    // members go.
    if (m_DisplayLink)
        m_DisplayLink->Invalidate();
    // Only the current controller clears the entries; if another one was constructed later, the
    // table already belongs to that one.
    if (s_Current == this)
    {
        s_Current = nullptr;
        ShellEngineEntries& e = GetShellEngineEntries();
        e.notifyFramerateChange = nullptr;
        e.notifyGfxInited = nullptr;
        e.quitPath = nullptr;
        e.destroyDisplayRenderBuffers = nullptr;
        e.stopDeviceOrientationNotifications = nullptr;
        e.startMotionSensors = nullptr;
        e.updateMotionSensors = nullptr;
        e.isGyroAvailable = nullptr;
        e.displayCount = nullptr;
        e.fillDisplayRecord = nullptr;
        e.registerShellInternalCalls = nullptr;
        gTouchRenderingView = nullptr;
        gTouchControllerPoll = nullptr;
        // The keyboard belongs to the application object.
        GetKeyboardShellFunctions() = KeyboardShellFunctions();
        KeyboardDelegate::Destroy();
    }
}

OrvanAppController* GetAppController() { return s_Current; }
pal::ViewController* GetAppRootViewController() { return s_Current ? s_Current->GetRootViewController().get() : nullptr; }
OrvanView* GetAppOrvanView() { return s_Current ? s_Current->GetOrvanView().get() : nullptr; }
int GetAppContentOrientation() { OrvanView* v = GetAppOrvanView(); return v ? v->ContentOrientation() : 0; }

void PostNotificationWithRootViewController(const char* name)
{
    pal::NotificationCenter::Default().Post(name, GetAppRootViewController());
}

// ---------------------------------------------------------------- life cycle

bool OrvanAppController::DidFinishLaunching(const pal::LaunchOptions& options)
{
    HandleLaunchNotifications(options);
    PrintLifeCycleLine("-> applicationDidFinishLaunching()");
    StoreLaunchNotifications(options);
    pal::Application& app = pal::Application::Shared();
    if (!app.GeneratesDeviceOrientationNotifications())
        app.SetGeneratesDeviceOrientationNotifications(true);

    PlayerInitApplicationNoGraphics(pal::MainBundle().Path().c_str());

    // The choice must be made before the view is created, since the rendering view class is set up
    // for the chosen API.
    SelectRenderingAPI();
    OrvanRenderingView::InitializeForAPI(OrvanSelectedRenderingAPI());

    m_Window = std::make_shared<pal::Window>(pal::Screen::Main()->Bounds());
    m_Window->SetScreen(pal::Screen::Main());
    m_OrvanView = CreateOrvanView();

    DisplayManager::Initialize();
    m_MainDisplay = DisplayManager::Instance().MainDisplay();
    m_MainDisplay->CreateWithWindow(m_Window, m_OrvanView);

    CreateUI();
    PreStartOrvan();
    KeyboardDelegate::Initialize();
    InstallKeyboardShellFunctions();
    return true;
}

void OrvanAppController::StartOrvan()
{
    // A second start would initialise graphics and load the application again, so it is asserted
    // against once the engine is ready.
    if (GetShellFlags().applicationReady)
        pal::RaiseAssertion("Classes/OrvanAppController", 122, "[OrvanAppController startOrvan:] called after Orvan has been initialized");
    PlayerInitApplicationGraphics();
    DisplayManager::Instance().UpdateDisplayListInOrvan();
    PlayerLoadApplication();
    ShowGameUI();
    // Created after the first scene is loaded and the game UI is shown, so the link does not drive
    // a repaint before then.
    CreateDisplayLink();
    PlayerSetFocus(true);
}

void OrvanAppController::DidBecomeActive()
{
    PrintLifeCycleLine("-> applicationDidBecomeActive()");
    RemoveSnapshotView();
    ShellFlags& f = GetShellFlags();
    if (f.applicationReady)
    {
        // Lifts only the pause made on resigning. A game that was already paused when the app
        // resigned has wasPausedOnResign set and stays paused.
        if (PlayerIsPaused() && !f.wasPausedOnResign)
        {
            PlayerWillResume();
            PlayerSetPaused(false);
        }
        PlayerSetFocus(true);
    }
    else if (!f.startScheduled)
    {
        // Set before the start is queued, so another activation arriving before the engine is
        // ready does not queue a second one.
        f.startScheduled = true;
        pal::RunLoop::Main().PerformAfter(0, [this] { StartOrvan(); });
    }
    f.didResignActive = false;
}

void OrvanAppController::WillResignActive()
{
    PrintLifeCycleLine("-> applicationWillResignActive()");
    ShellFlags& f = GetShellFlags();
    if (f.applicationReady)
    {
        PlayerSetFocus(false);
        // Read before the pause below; read afterwards, it would be true for a running game too,
        // and the next activation would not resume it.
        f.wasPausedOnResign = PlayerIsPaused();
        const int behavior = BackgroundBehavior();
        if (!f.wasPausedOnResign && (behavior == 0 || behavior == 1))
        {
            PlayerWillPause();
            // Draws a last frame while the engine still runs, as Repaint performs no frame once it
            // is paused. didResignActive is also still unset here, and CallbackPresent would skip
            // the present if it were set.
            Repaint();
            PlayerSetPaused(true);
            pal::RunLoop::Main().Post([this] {
                // The flag is set by the time this posted work runs. If the app has become active
                // again meanwhile, it is cleared and no snapshot covers the game.
                if (!GetShellFlags().didResignActive)
                    return;
                std::shared_ptr<pal::View> snapshot = CreateSnapshotView();
                if (m_SnapshotView)
                    m_SnapshotView->RemoveFromSuperview();
                m_SnapshotView = snapshot;
                if (m_SnapshotView && m_RootView)
                    m_RootView->AddSubview(m_SnapshotView);
            });
        }
    }
    // Stops the display link's repaints and presenting until the next activation, also when the
    // engine is not ready or keeps running in the background.
    f.didResignActive = true;
}

void OrvanAppController::DidEnterBackground() { PrintLifeCycleLine("-> applicationDidEnterBackground()"); }

void OrvanAppController::WillEnterForeground()
{
    PrintLifeCycleLine("-> applicationWillEnterForeground()");
    // Before the engine is ready there is no surface to restore here; StartOrvan sets up graphics
    // itself.
    if (GetShellFlags().applicationReady && m_OrvanView)
        m_OrvanView->RecreateGLESSurfaceIfNeeded();
}

void OrvanAppController::DidReceiveMemoryWarning() { PrintLifeCycleLine("WARNING -> applicationDidReceiveMemoryWarning()"); }

void OrvanAppController::WillTerminate()
{
    PrintLifeCycleLine("-> applicationWillTerminate()");
    // The engine is cleaned up first, because the reset below releases the graphics context and
    // Metal device.
    PlayerCleanup();
    StopMotionSensors();
    // The probe context goes with the engine; a later start chooses again.
    ResetRenderingAPISelection();
}

void OrvanAppController::RemoveSnapshotView()
{
    // Posted to the same queue that creates the snapshot, and harmless when there is none.
    pal::RunLoop::Main().Post([this] {
        if (!m_SnapshotView)
            return;
        m_SnapshotView->RemoveFromSuperview();
        m_SnapshotView.reset();
    });
}

void OrvanAppController::QuitRequested()
{
    // Keeps the display link from repainting and frames from being presented if the quit handler
    // returns and the process lives on.
    GetShellFlags().didResignActive = true;
    // The engine is cleaned up by now: as at termination, a later start chooses its API again.
    ResetRenderingAPISelection();
    if (m_QuitHandler)
        m_QuitHandler();
    else
        PlayerExitProcess(0);
}
