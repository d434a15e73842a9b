#pragma once
// The application delegate of the player. This file declares its state and
// the rendering (display link, frame pacing, API selection) and view-handling
// halves; the life-cycle half lives with the process entry.
#include "Platform/Shell/Application.h"
#include "Runtime/Player/RenderingTypes.h"

#include <memory>

namespace pal { class DisplayLink; class View; class ViewController; class Window; class GLContext; }
class OrvanView;
class OrvanViewControllerBase;
class DisplayConnection;
class RenderPluginDelegate;

// Process-wide shell flags (main thread only).
struct ShellFlags
{
    bool ios70 = true, ios80 = true, ios81 = true, ios90 = true, ios91 = true, ios100 = true;
    bool graphicsInitialised = false;
    bool applicationReady = false;
    bool wasPausedOnResign = false;
    bool skipPresent = false;
    bool didResignActive = false;
    bool startScheduled = false;
};
ShellFlags& GetShellFlags();
// Sets the iOS version flags from the device profile's system version.
void UpdateIOSVersionFlags();

class OrvanAppController : public pal::ApplicationDelegate
{
public:
    OrvanAppController();
    ~OrvanAppController() override;

    // --- life cycle (the platform calls these on the main thread)
    bool WillFinishLaunching(const pal::LaunchOptions&) override { return true; }
    bool DidFinishLaunching(const pal::LaunchOptions& options) override;
    void DidBecomeActive() override;
    void WillResignActive() override;
    void DidEnterBackground() override;
    void WillEnterForeground() override;
    void DidReceiveMemoryWarning() override;
    void WillTerminate() override;
    int SupportedInterfaceOrientationsForWindow(pal::Window*) override { return 30; }
    // --- notifications and opened URLs (OrvanAppControllerNotifications.cpp)
    void DidReceiveLocalNotification(const pal::LocalNotification& n) override;
    void DidReceiveRemoteNotification(const pal::InfoValue& payload, const std::function<void(int)>& fetchCompletion) override;
    void DidRegisterForRemoteNotifications(const std::string& deviceToken) override;
    void DidFailToRegisterForRemoteNotifications(const std::string* description) override;
    bool OpenURL(const std::string& url, const std::string& sourceApplication, const pal::InfoValue& annotation) override;
    // Scheduled by the first activation: graphics, displays, first scene, game UI, display link, focus.
    void StartOrvan();
    void RemoveSnapshotView();
    // The engine asked to quit (after its cleanup): the handler, else the process ends with 0.
    void QuitRequested();
    // The launch's notification or payload: to the game's own code, then into the store.
    virtual void HandleLaunchNotifications(const pal::LaunchOptions&);
    void StoreLaunchNotifications(const pal::LaunchOptions&);

    // --- rendering (display link, pacing, API selection)
    void SelectRenderingAPI();
    int RenderingAPI();
    void CreateDisplayLink();
    void RepaintDisplayLink();
    void Repaint();
    // The frames a newly shown game starts with: one unpresented, then a repaint (a later scene of
    // a -scene-list start runs them too, so it begins as a start at that scene would).
    void RunFirstFrames();
    void CallbackGfxInited();
    void CallbackPresent();
    void CallbackFramerateChange(int targetFrameRate);
    bool Paused() const;
    void SetPaused(bool paused);

    // --- view handling
    virtual std::shared_ptr<OrvanView> CreateOrvanView();
    virtual std::shared_ptr<OrvanViewControllerBase> CreateAutorotatingOrvanViewController();
    virtual std::shared_ptr<OrvanViewControllerBase> CreateOrvanViewControllerForOrientation(int orientation);
    std::shared_ptr<OrvanViewControllerBase> CreateRootViewControllerForOrientation(int orientation);
    std::shared_ptr<OrvanViewControllerBase> CreateRootViewController();
    pal::ViewController* TopMostController();
    virtual void WillStartWithViewController(const std::shared_ptr<pal::ViewController>& controller);
    virtual void WillTransitionToViewController(pal::ViewController* to, pal::ViewController* from);
    void TransitionToViewController(const std::shared_ptr<OrvanViewControllerBase>& controller);
    void UpdateAppOrientation(int orientation);
    void InterfaceWillChangeOrientationTo(int orientation);
    void InterfaceDidChangeOrientationFrom(int orientation);
    std::shared_ptr<pal::View> CreateSnapshotView();
    void CreateUI();
    void ShowGameUI();
    void OrientInterface(int orientation);
    void OrientOrvan(int orientation) { OrientInterface(orientation); }
    void CheckOrientationRequest();

    // --- state (plain accessors)
    const std::shared_ptr<OrvanView>& GetOrvanView() const { return m_OrvanView; }
    const std::shared_ptr<pal::Window>& GetWindow() const { return m_Window; }
    const std::shared_ptr<pal::View>& GetRootView() const { return m_RootView; }
    const std::shared_ptr<pal::ViewController>& GetRootViewController() const { return m_RootController; }
    DisplayConnection* MainDisplay() const { return m_MainDisplay; }
    int InterfaceOrientation() const { return m_CurOrientation; }
    RenderPluginDelegate* GetRenderDelegate() const { return m_RenderDelegate.get(); }
    void SetRenderDelegate(std::shared_ptr<RenderPluginDelegate> d) { m_RenderDelegate = std::move(d); }
    pal::DisplayLink* GetDisplayLink() const { return m_DisplayLink.get(); }
    const std::function<void()>& GetQuitHandler() const { return m_QuitHandler; }
    void SetQuitHandler(std::function<void()> handler) { m_QuitHandler = std::move(handler); }
    const std::shared_ptr<pal::View>& GetSnapshotView() const { return m_SnapshotView; }

    // Subclass points.
    virtual void PreStartOrvan() {}
    virtual void ShouldAttachRenderDelegate() {}

protected:
    std::shared_ptr<OrvanView> m_OrvanView;
    std::unique_ptr<pal::DisplayLink> m_DisplayLink;
    std::shared_ptr<pal::Window> m_Window;
    std::shared_ptr<pal::View> m_RootView;
    std::shared_ptr<pal::ViewController> m_RootController;
    std::shared_ptr<pal::View> m_SnapshotView;
    DisplayConnection* m_MainDisplay = nullptr;
    std::shared_ptr<OrvanViewControllerBase> m_ViewControllerForOrientation[5];
    int m_CurOrientation = 0;
    std::shared_ptr<RenderPluginDelegate> m_RenderDelegate;
    std::function<void()> m_QuitHandler;

    friend void OrvanShellTestAccess(OrvanAppController&);
};

// Makes "OrvanAppController" known to the platform's application object.
void RegisterOrvanAppControllerClass();
// Writes a life-cycle line ("-> applicationDidBecomeActive()") to standard output.
void PrintLifeCycleLine(const char* line);

// The application delegate (null before launch or when it is not ours).
OrvanAppController* GetAppController();
pal::ViewController* GetAppRootViewController();
OrvanView* GetAppOrvanView();
int GetAppContentOrientation();
void PostNotificationWithRootViewController(const char* name);

// The game's own native code, told about notifications and opened URLs (unset: nobody listens).
struct GameNativeHooks
{
    std::function<void(const pal::InfoValue& userInfo)> notifyGameOfLocalNotification;
    std::function<void(const pal::InfoValue& payload)> notifyGameOfRemoteNotification;
};
GameNativeHooks& GetGameNativeHooks();
// The start parameters taken from the last opened URL ("setStartupParams").
void SetStartupParams(const std::string& params);
const std::string& GetStartupParams();

// Rendering API selection results (kept for the run).
int OrvanSelectedRenderingAPI();
pal::GLContext* GetSelectedGLESContext();
void* GetMetalBundle();
void* GetMetalDevice();
// Forget the selection (tests).
void ResetRenderingAPISelection();
// Tests: a graphics-API list (values 16 Metal, 11 ES3, 8 ES2) in place of the
// build settings' one; a negative count goes back to the build settings.
void SetBuildGraphicsAPIs(const int* apis, int count);

// Shell functions the engine and the graphics device call.
void NotifyGfxInited();
void NotifyPresent();
void NotifyFramerateChange(int rate);
void InitMainDisplayRendering();
RenderSurfaceHandle GetMainDisplayRenderColorBuffer();
RenderSurfaceHandle GetMainDisplayRenderDepthBuffer();
void EndMainDisplayFrameRendering();
void PerformFrame();
