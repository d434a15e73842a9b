#pragma once
// The application object, its delegate and the back ends that drive it.
//
// Headless (default): nothing is shown; lifecycle events, touches and display
// frames are driven by the caller (tests) or by a scenario file, and the clock
// is virtual. Window (-window or ORVAN_WINDOW=1): an SDL2 window; the mouse is
// one finger; focus changes are resign and become active; closing terminates.
#include "Platform/Foundation/Geometry.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pal
{
    class Window;
    class InfoValue;
    class PropertyValue;
    struct LocalNotification;

    // Posted on the default notification centre after the delegate has handled the event.
    extern const char* const kUIApplicationDidFinishLaunchingNotification;
    extern const char* const kUIApplicationDidBecomeActiveNotification;
    extern const char* const kUIApplicationWillResignActiveNotification;
    extern const char* const kUIApplicationDidEnterBackgroundNotification;
    extern const char* const kUIApplicationWillEnterForegroundNotification;
    extern const char* const kUIApplicationWillTerminateNotification;
    extern const char* const kUIApplicationDidReceiveMemoryWarningNotification;
    extern const char* const kUIApplicationSignificantTimeChangeNotification;
    extern const char* const kUIApplicationWillChangeStatusBarFrameNotification;
    extern const char* const kUIApplicationWillChangeStatusBarOrientationNotification;

    // What the application was launched for (all empty: by the user).
    struct LaunchOptions
    {
        std::shared_ptr<const LocalNotification> localNotification;
        std::shared_ptr<const InfoValue> remoteNotification;   // the payload dictionary
        std::string url;
        std::string sourceApplication;
    };
    // A JSON file {"localNotification": {...}, "remoteNotification": {...},
    // "url": "...", "sourceApplication": "..."}; false (with a message) when unreadable.
    bool LoadLaunchOptions(const std::string& path, LaunchOptions& out, std::string* error = nullptr);

    class ApplicationDelegate
    {
    public:
        virtual ~ApplicationDelegate();
        virtual bool WillFinishLaunching(const LaunchOptions&) { return true; }
        virtual bool DidFinishLaunching(const LaunchOptions&) { return true; }
        virtual void DidBecomeActive() {}
        virtual void WillResignActive() {}
        virtual void DidEnterBackground() {}
        virtual void WillEnterForeground() {}
        virtual void DidReceiveMemoryWarning() {}
        virtual void WillTerminate() {}
        virtual int SupportedInterfaceOrientationsForWindow(Window*) { return 30; }
        // Notifications and opened URLs. A remote notification delivered for a
        // background fetch carries the completion (called with the fetch result).
        virtual void DidReceiveLocalNotification(const LocalNotification&) {}
        virtual void DidReceiveRemoteNotification(const InfoValue& /*payload*/, const std::function<void(int)>& fetchCompletion)
        {
            if (fetchCompletion)
                fetchCompletion(1);
        }
        virtual void DidRegisterForRemoteNotifications(const std::string& /*deviceToken*/) {}
        // description: the error's localized description, null when it has none.
        virtual void DidFailToRegisterForRemoteNotifications(const std::string* /*description*/) {}
        virtual bool OpenURL(const std::string& /*url*/, const std::string& /*sourceApplication*/, const InfoValue& /*annotation*/) { return false; }
    };

    using DelegateFactory = std::function<std::unique_ptr<ApplicationDelegate>()>;
    // Delegate classes by name, so a subclass can take the base class's place.
    void RegisterDelegateClass(const std::string& name, DelegateFactory factory);
    bool IsDelegateClassRegistered(const std::string& name);

    // The shell's own command-line options (the rest go to the engine).
    struct ShellOptions
    {
        std::string bundle;      // -bundle DIR (default: the current folder)
        int frames = 300;        // -frames N; 0 runs until the program quits (headless)
        bool window = false;     // -window or ORVAN_WINDOW=1
        // -fixed-step: in a window too, the clock moves by one refresh (1/60 s) a frame, as headless,
        // so a windowed run replays like a headless one whatever the machine's speed.
        bool fixedStep = false;
        // -paced: headless, a refresh waits for its 1/60 s of the wall clock (for runs waiting on
        // work outside the player); the game's clock is still the virtual one.
        bool paced = false;
        std::string scenario;    // -scenario FILE (headless)
        std::string launch;      // -launch FILE: launch options (LoadLaunchOptions)
        // -screen-width N / -screen-height N: the main screen in pixels over the device profile's
        // and the project's default (0: not given; values outside 1..kMaxScreenPixels are not taken).
        int screenWidth = 0;
        int screenHeight = 0;
    };
    ShellOptions ParseShellOptions(int argc, const char* const* argv);

    enum ApplicationState { kAppNotRunning = 0, kAppInactive, kAppActive, kAppBackground };

    class Backend;

    class Application
    {
    public:
        static Application& Shared();

        // Creates the delegate of the named class, loads the main bundle and the
        // device profile, starts the back end and delivers the launch. false when
        // the class is unknown or the back end cannot start.
        bool Launch(const std::string& delegateClass, const ShellOptions& options, const LaunchOptions& launch = LaunchOptions());
        // Runs until Stop or the frame limit; the default driver of a real run.
        // Headless: activates, then fires display frames back to back.
        int Run();
        void Stop(int status);
        bool IsStopping() const { return m_Stopping; }
        int ExitStatus() const { return m_ExitStatus; }
        // The display refreshes the last Run fired.
        uint64_t RefreshesRun() const { return m_RefreshesRun; }
        // The refreshes Run will have fired when it stops, as far as is known now: the frame
        // limit, or sooner a scenario's terminate step whose frame is known (a fixed frame, or
        // one counted from a line already logged). 0 while neither is known.
        uint64_t KnownRunEnd() const;
        // A line the program logged on the main thread: the scenario's steps that wait
        // for a line holding their "after" text count their frames from this refresh.
        void NoteLogLine(const std::string& line);
        // Called at the start of every refresh Run fires, with its number from 0, before the
        // scenario's steps of that refresh (the player's scene series); empty for none.
        void SetRefreshObserver(std::function<void(uint64_t refresh)> observer) { m_RefreshObserver = std::move(observer); }
        // A scenario's screenshot step hands its file and refresh to this writer (the program's: the
        // shell keeps no frames); without one the step is refused with a message.
        using ScreenshotWriter = std::function<void(const std::string& file, uint64_t refresh)>;
        void SetScreenshotWriter(ScreenshotWriter writer) { m_ScreenshotWriter = std::move(writer); }
        // The refresh of the next screenshot step after the current one whose frame is known (a fixed
        // frame, or one counted from a line already logged); 0 while none is.
        uint64_t NextKnownScreenshot() const;
        // Whether the scenario has screenshot steps at all.
        bool ScenarioTakesScreenshots() const;
        // Stops the run after this many refreshes instead of -frames (0: until the program quits).
        void SetRunLength(int refreshes) { m_Options.frames = refreshes < 0 ? 0 : refreshes; }

        ApplicationDelegate* Delegate() const { return m_Delegate.get(); }
        ApplicationState State() const { return m_State; }
        const ShellOptions& Options() const { return m_Options; }
        bool IsHeadless() const;

        // Lifecycle, as the system would deliver it (tests, scenario, window events).
        void BecomeActive();
        void ResignActive();
        void EnterBackground();
        void EnterForeground();
        void MemoryWarning();
        void Terminate();

        // Runs the main queue; runs n display refreshes (each one lays out the
        // key window, fires due display links and runs queued work).
        void PumpMainQueue();
        void AdvanceDisplayFrames(int n);

        // Injected touches: id names the finger; x, y in the key window's points.
        void TouchBegan(int id, double x, double y);
        void TouchMoved(int id, double x, double y);
        void TouchEnded(int id, double x, double y);
        void TouchCancelled(int id);
        // Forget a live touch without ending it (the platform losing a touch).
        void LoseTouch(int id);

        // Asks the system to open a URL (here: recorded and logged, no browser is
        // started); false for a text that is not an absolute URL.
        bool OpenURL(const std::string& url);
        const std::vector<std::string>& OpenedURLs() const { return m_OpenedURLs; }

        // Notifications and URLs, as the system delivers them to the delegate.
        void ReceiveLocalNotification(const LocalNotification& n);
        void ReceiveRemoteNotification(const InfoValue& payload, bool backgroundFetch = false);
        int LastFetchResult() const { return m_LastFetchResult; }
        bool ReceiveOpenURL(const std::string& url, const std::string& sourceApplication, const InfoValue& annotation);
        // The push service stand-in: with a token, registration answers with it
        // on the main queue; without one it fails ("no push service").
        void SetPushServiceToken(const std::string& token) { m_PushToken = token; m_HasPushService = true; }
        void RegisterUserNotificationSettings(int types) { m_NotificationTypes = types; }
        int RegisteredNotificationTypes() const { return m_NotificationTypes; }
        void RegisterForRemoteNotifications();
        // Before system 8.0 the types travel with the push request itself.
        void RegisterForRemoteNotificationTypes(int types)
        {
            m_NotificationTypes = types;
            RegisterForRemoteNotifications();
        }
        void UnregisterForRemoteNotifications() { m_RegisteredForRemote = false; }
        bool IsRegisteredForRemoteNotifications() const { return m_RegisteredForRemote; }

        bool IsIgnoringInteractionEvents() const { return m_IgnoringInteraction; }
        void SetIgnoringInteractionEvents(bool v) { m_IgnoringInteraction = v; }
        bool IdleTimerDisabled() const { return m_IdleTimerDisabled; }
        void SetIdleTimerDisabled(bool v) { m_IdleTimerDisabled = v; }
        // Until set, the interface is oriented as the main screen's bounds are (landscape when wider).
        int StatusBarOrientation() const;
        // A quarter turn of the interface swaps the key window's and the screen's bounds.
        void SetStatusBarOrientation(int o);
        bool GeneratesDeviceOrientationNotifications() const { return m_OrientationNotifications; }
        void SetGeneratesDeviceOrientationNotifications(bool v) { m_OrientationNotifications = v; }
        int DeviceOrientation() const { return m_DeviceOrientation; }
        // Simulated rotation of the device: the key window's root controller gets
        // the size transition when it supports the orientation.
        void RotateDevice(int orientation);
        void AttemptRotationToDeviceOrientation();

        // Back to a clean state (tests).
        void Reset();

        Backend* GetBackend() const { return m_Backend.get(); }

    private:
        Application();
        ~Application();
        void DeliverTouch(int id, int phase, double x, double y);
        void RunScenarioFrame(uint64_t frame);
        void RunScenarioStep(const PropertyValue& step);

        std::unique_ptr<ApplicationDelegate> m_Delegate;
        std::unique_ptr<Backend> m_Backend;
        ShellOptions m_Options;
        ApplicationState m_State = kAppNotRunning;
        bool m_Stopping = false;
        uint64_t m_RefreshesRun = 0;
        std::function<void(uint64_t)> m_RefreshObserver;
        ScreenshotWriter m_ScreenshotWriter;
        int m_ExitStatus = 0;
        bool m_IgnoringInteraction = false;
        bool m_IdleTimerDisabled = false;
        int m_StatusBarOrientation = 0;
        int m_DeviceOrientation = 1;
        bool m_OrientationNotifications = false;
        struct Scenario;
        std::unique_ptr<Scenario> m_Scenario;
        // The refresh waiting step i runs at, once the lines it counts from have come.
        static bool ScenarioStepDue(const Scenario& scenario, size_t i, uint64_t& at);
        struct LiveTouch;
        std::vector<std::unique_ptr<LiveTouch>> m_Touches;
        std::vector<std::string> m_OpenedURLs;
        int m_LastFetchResult = -1;
        int m_NotificationTypes = 0;
        bool m_HasPushService = false;
        bool m_RegisteredForRemote = false;
        std::string m_PushToken;
    };

    // The program's entry: parse the shell options, launch the named delegate
    // and run. Returns the exit status.
    int ApplicationMain(int argc, const char* const* argv, const std::string& delegateClass);
}
