/*
 * Runs the application from launch to exit: it loads the bundle, device profile and optional JSON
 * scenario, picks a window or headless backend, creates the delegate by its registered name and
 * drives it refresh by refresh. ApplicationMain calls Launch and then Run, whose loop calls the
 * observer, plays the scenario steps that are due and has AdvanceDisplayFrames pump events, fire
 * notifications, lay out and display. The m_RefreshesRun counter is the time scale for scenario
 * steps, and NoteLogLine uses it to place steps that wait for a log text. Observers and steps can
 * end the run through m_Stopping, which the loop tests between stages.
 */
#include "Platform/Shell/Application.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/Shell/GameControllers.h"
#include "Platform/Shell/HardwareKeys.h"
#include "Platform/Shell/Motion.h"
#include "Platform/Shell/PluginMessages.h"
#include "Platform/Shell/TextInput.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/LogText.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/NativeClock/NativeClock.h"
#include "Platform/Notifications/LocalNotification.h"
#include "Platform/Notifications/NotificationStore.h"
#include "Platform/Shell/Backend.h"
#include "Platform/Shell/RunLoop.h"
#include "Platform/Shell/Screen.h"
#include "Platform/Shell/Touch.h"
#include "Platform/Shell/View.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <limits>
#include <map>
#include <set>
#include <thread>

namespace pal
{
    const char* const kUIApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
    const char* const kUIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
    const char* const kUIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
    const char* const kUIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
    const char* const kUIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
    const char* const kUIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
    const char* const kUIApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";
    const char* const kUIApplicationSignificantTimeChangeNotification = "UIApplicationSignificantTimeChangeNotification";
    const char* const kUIApplicationWillChangeStatusBarFrameNotification = "UIApplicationWillChangeStatusBarFrameNotification";
    const char* const kUIApplicationWillChangeStatusBarOrientationNotification = "UIApplicationWillChangeStatusBarOrientationNotification";

    ApplicationDelegate::~ApplicationDelegate() = default;

    namespace
    {
        void PostApplicationNotification(const char* name) { NotificationCenter::Default().Post(name, &Application::Shared()); }
    }

    namespace
    {
        // The map is built on first use, so a delegate class can register itself from a static
        // initializer in another source file, whatever order those run in.
        std::map<std::string, DelegateFactory>& Registry()
        {
            static std::map<std::string, DelegateFactory> s_Registry;
            return s_Registry;
        }

        // Starting this backend puts the process on the virtual clock at 0, which is why Launch
        // sets that clock itself just for a backend that is not headless.
        class HeadlessBackend : public Backend
        {
        public:
            explicit HeadlessBackend(bool paced) : m_Paced(paced) {}
            bool Start(Application&) override
            {
                SetVirtualClock(true, 0.0);
                return true;
            }
            bool IsHeadless() const override { return true; }
            // -paced: a refresh is not run before its 1/60 s of the wall clock, so a server or a
            // download the run waits on gets at most 60 refreshes a second of it (the game's clock
            // stays the virtual one). A slow refresh is not caught up on.
            void WaitForRefresh() override
            {
                if (!m_Paced)
                    return;
                const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
                const auto now = std::chrono::steady_clock::now();
                if (m_Next > now)
                    std::this_thread::sleep_until(m_Next);
                // Counting from the later of the two times drops lost time. If a refresh was due
                // at 100 ms and now is 90, it sleeps and the next is due at about 116.7; if now is
                // 130, the next is due at about 146.7, with no burst of short refreshes to catch
                // up.
                m_Next = std::max(m_Next, now) + period;
            }

        private:
            bool m_Paced;
            // The earliest wall-clock time the next refresh may run at; it is used when m_Paced is
            // set.
            std::chrono::steady_clock::time_point m_Next{};
        };

        // Interface orientation as a rotation of the content (1 upright).
        AffineTransform OrientationTransform(int o)
        {
            // 2 is a half turn, and 3 and 4 are quarter turns in opposite directions. Values
            // outside 2 to 4, 0 included, leave the content upright.
            switch (o)
            {
                case 2: return AffineTransform::Rotation(M_PI);
                case 3: return AffineTransform::Rotation(M_PI / 2);
                case 4: return AffineTransform::Rotation(-M_PI / 2);
                default: return AffineTransform::Identity();
            }
        }
    }

    std::unique_ptr<Backend> CreateHeadlessBackend(bool paced) { return std::make_unique<HeadlessBackend>(paced); }

    // Registering a name again replaces its earlier factory.
    void RegisterDelegateClass(const std::string& name, DelegateFactory factory) { Registry()[name] = std::move(factory); }
    bool IsDelegateClassRegistered(const std::string& name) { return Registry().count(name) != 0; }

    // Arguments it does not know are passed over without a message, and so is an option that needs
    // a value but stands last. The value is taken whatever it looks like: "-bundle -window" sets
    // the bundle to "-window" and opens no window.
    ShellOptions ParseShellOptions(int argc, const char* const* argv)
    {
        ShellOptions o;
        const char* env = std::getenv("ORVAN_WINDOW");
        if (env && std::strcmp(env, "1") == 0)
            o.window = true;
        for (int i = 1; i < argc; ++i)
        {
            std::string a = argv[i];
            if (a == "-window")
                o.window = true;
            else if (a == "-fixed-step")
                o.fixedStep = true;
            else if (a == "-paced")
                o.paced = true;
            else if (a == "-bundle" && i + 1 < argc)
                o.bundle = argv[++i];
            else if (a == "-scenario" && i + 1 < argc)
                o.scenario = argv[++i];
            else if (a == "-launch" && i + 1 < argc)
                o.launch = argv[++i];
            else if ((strcasecmp(a.c_str(), "-screen-width") == 0 || strcasecmp(a.c_str(), "-screen-height") == 0) && i + 1 < argc)
            {
                char* end = nullptr;
                // strtol reports overflow through errno but does not clear it on success, so an
                // old error would make a good number look bad.
                errno = 0;
                const long n = std::strtol(argv[++i], &end, 10);
                // The whole argument must be a number in range: "1280" is taken, while "1280px"
                // stops at the p and leaves the size as it was. An empty argument parses as 0 and
                // fails the lower bound.
                if (end && *end == 0 && errno == 0 && n >= 1 && n <= kMaxScreenPixels)
                    (strcasecmp(a.c_str(), "-screen-width") == 0 ? o.screenWidth : o.screenHeight) = static_cast<int>(n);
            }
            else if (a == "-frames" && i + 1 < argc)
            {
                char* end = nullptr;
                // 0 is a valid value and means no limit, as the loop in Run tests it. The upper
                // bound keeps the number within an int.
                long n = std::strtol(argv[++i], &end, 10);
                if (end && *end == 0 && n >= 0 && n <= 1000000000L)
                    o.frames = static_cast<int>(n);
            }
        }
        return o;
    }

    // A finger that is down now. It keeps the view it began on, so later phases go to that view
    // even when the point has left it, and the shared pointer keeps the view alive meanwhile.
    struct Application::LiveTouch
    {
        int id;
        std::shared_ptr<Touch> touch;
        std::shared_ptr<View> view;
    };

    // Holds the parsed scenario in two lists: steps with a fixed frame, sorted and played through
    // one index, and steps that wait for a log line, whose frame is worked out from marks once
    // their texts have come.
    struct Application::Scenario
    {
        struct Step { uint64_t frame; PropertyValue action; };
        std::vector<Step> steps;
        // Index of the first fixed step not yet played. It only moves forward, so a step plays
        // once.
        size_t next = 0;
        // Steps counted from the refresh that logged a line holding their "after" text:
        // what a run takes to get there (a scene load) then moves them along.
        struct Waiting
        {
            std::string after;
            uint64_t frames;
            PropertyValue action;
            // Waiting steps stay in their list after they have played, so this flag is what keeps
            // them from playing again.
            bool done = false;
            bool terminates = false;
            bool screenshot = false;
            // NoteLogLine goes through the list again for each line, and shots is a multiset, so
            // without this flag one screenshot would be entered many times.
            bool shotKnown = false;
            // With a "from" text, the frame is counted from that line's refresh and moved to the
            // "after" line's: a step written for one part of a run plays at the same point of a later one.
            std::string from = {};
            // With a "since" text, the "after" line counts only once a line holding it has come: a
            // step of a run's later part waits for that part's line, not an earlier part's.
            std::string since = {};
            // With since "part two" and after "loaded" the key is the two texts joined by a line
            // break. A "loaded" line from part one is marked under plain "loaded" at most, so it
            // cannot satisfy the step.
            std::string MarkKey() const { return since.empty() ? after : since + '\n' + after; }
        };
        std::vector<Waiting> waiting;
        // Maps a text, or a MarkKey, to the refresh of the first log line that matched it; later
        // matches do not move the mark.
        std::map<std::string, uint64_t> marks;
        // The earliest frame a terminate step is known to run at (none: the largest value).
        uint64_t terminateAt = std::numeric_limits<uint64_t>::max();
        // The refreshes of the screenshot steps whose frame is known, so the refreshes before
        // each one can be drawn; run ones stay (a lookup counts from the current refresh).
        std::multiset<uint64_t> shots;
        // Set as soon as a screenshot step is read, even while its frame is unknown and shots has
        // no entry for it.
        bool takesShots = false;
    };

    namespace
    {
        bool IsStepOf(const PropertyValue& step, const char* what)
        {
            // A step whose "do" is absent or not a text matches nothing, and the kind is tested
            // before the text is read.
            const PropertyValue* d = step.Find("do");
            return d && d->GetKind() == PropertyValue::kString && d->AsString() == what;
        }
        bool IsTerminateStep(const PropertyValue& step) { return IsStepOf(step, "terminate"); }
    }

    // The delegate, destroyed with the application at exit, still drops its display
    // links and observers: the main run loop and notification centre must outlive it.
    Application::Application()
    {
        // Statics are destroyed in the reverse of the order in which their construction finished.
        // One that is first built inside this constructor finishes before the application does, so
        // it is destroyed after it.
        RunLoop::Main();
        NotificationCenter::Default();
    }
    // Defined here because LiveTouch and Scenario are complete types in this file, which the
    // owning pointers need in order to delete them.
    Application::~Application() = default;

    Application& Application::Shared()
    {
        static Application s_App;
        return s_App;
    }

    // Without a backend, as before Launch and after Reset, the answer is true.
    bool Application::IsHeadless() const { return !m_Backend || m_Backend->IsHeadless(); }

    // Sets up the device, screens and scenario first, then the backend and clocks, and the
    // delegate last, so the delegate's callbacks find all of that in place. It returns false for
    // an unreadable scenario, a backend that does not start, an unknown delegate class or a
    // factory that gives nothing; a bad device profile is just reported.
    bool Application::Launch(const std::string& delegateClass, const ShellOptions& options, const LaunchOptions& launch)
    {
        m_Options = options;
        std::string bundle = options.bundle.empty() ? std::string(".") : options.bundle;
        MainBundle().Load(bundle);
        DeviceProfile profile;
        std::string error;
        if (!LoadDeviceProfile(bundle, profile, &error))
            std::fprintf(stderr, "orvan: %s; using the default device\n", error.c_str());
        // The project's default screen (pixels, written into Info.json by the data builder) where the
        // device names none; the command line's size over both.
        long long defaultWidth = 0, defaultHeight = 0;
        // The project's size counts as a pair: both numbers must be present and in range. A width
        // of 1920 without a height changes nothing.
        if (!profile.screenFromFile && MainBundle().InfoInteger(kInfoDefaultScreenWidth, defaultWidth) &&
            MainBundle().InfoInteger(kInfoDefaultScreenHeight, defaultHeight) && defaultWidth >= 1 && defaultWidth <= kMaxScreenPixels &&
            defaultHeight >= 1 && defaultHeight <= kMaxScreenPixels)
            SetScreenPixels(profile, defaultWidth, defaultHeight);
        SetScreenPixels(profile, options.screenWidth, options.screenHeight);
        SetCurrentDevice(profile);
        Screen::ResetScreens();
        UserDefaults::ResetStandard();

        if (!options.scenario.empty())
        {
            std::string text;
            PropertyValue root;
            if (!ReadWholeFile(options.scenario, text) || !ParseJSON(text, root, &error))
            {
                std::fprintf(stderr, "orvan: cannot read scenario %s %s\n", options.scenario.c_str(), error.c_str());
                return false;
            }
            m_Scenario = std::make_unique<Scenario>();
            const PropertyValue* events = root.Find("events");
            if (events && events->GetKind() == PropertyValue::kArray)
                for (auto& e : events->Items())
                {
                    // An event without a frame, or with a negative one, is passed over. Cast to
                    // the unsigned frame type, -1 would become a huge frame.
                    const PropertyValue* f = e.Find("frame");
                    if (!f || f->AsInteger() < 0)
                        continue;
                    // The presence of "after" decides which list the step belongs to. A step with
                    // a faulty text here is left out altogether, as playing it at the bare frame
                    // number would put it at the wrong point of the run.
                    if (const PropertyValue* after = e.Find("after"))
                    {
                        const PropertyValue* from = e.Find("from");
                        const PropertyValue* since = e.Find("since");
                        if (from && (from->GetKind() != PropertyValue::kString || from->AsString().empty()))
                            std::fprintf(stderr, "orvan: a scenario step's \"from\" must be a text; the step is left out\n");
                        else if (since && (since->GetKind() != PropertyValue::kString || since->AsString().empty()))
                            std::fprintf(stderr, "orvan: a scenario step's \"since\" must be a text; the step is left out\n");
                        else if (after->GetKind() == PropertyValue::kString && !after->AsString().empty())
                        {
                            // The values are matched to the members of Waiting by position: after,
                            // frames, action, done, terminates, screenshot. A member added before
                            // or between these would shift them. The texts "from" and "since" are
                            // filled in below.
                            m_Scenario->waiting.push_back({after->AsString(), static_cast<uint64_t>(f->AsInteger()), e, false, IsTerminateStep(e),
                                                           IsStepOf(e, "screenshot")});
                            if (from)
                                m_Scenario->waiting.back().from = from->AsString();
                            if (since)
                                m_Scenario->waiting.back().since = since->AsString();
                            m_Scenario->takesShots = m_Scenario->takesShots || m_Scenario->waiting.back().screenshot;
                        }
                        else
                            std::fprintf(stderr, "orvan: a scenario step's \"after\" must be a text; the step is left out\n");
                        continue;
                    }
                    m_Scenario->steps.push_back({static_cast<uint64_t>(f->AsInteger()), e});
                    if (IsStepOf(e, "screenshot"))
                    {
                        // The frame of a fixed step is known already, so it is entered now;
                        // NoteLogLine enters those of waiting steps later.
                        m_Scenario->shots.insert(static_cast<uint64_t>(f->AsInteger()));
                        m_Scenario->takesShots = true;
                    }
                    if (IsTerminateStep(e))
                        m_Scenario->terminateAt = std::min(m_Scenario->terminateAt, static_cast<uint64_t>(f->AsInteger()));
                }
            // The sort must be stable so that steps of one frame keep their file order: a
            // touchBegan and a touchMoved both written for frame 30 play in that order.
            std::stable_sort(m_Scenario->steps.begin(), m_Scenario->steps.end(),
                             [](const Scenario::Step& a, const Scenario::Step& b) { return a.frame < b.frame; });
        }

        if (options.window)
        {
            // A window that cannot be made is not a failure: m_Backend stays empty and the
            // headless one is created below.
            m_Backend = CreateWindowBackend();
            if (!m_Backend)
                std::fprintf(stderr, "orvan: no window can be opened; running headless\n");
        }
        if (!m_Backend)
            m_Backend = CreateHeadlessBackend(options.paced);
        if (!m_Backend->Start(*this))
            return false;
        // A headless backend turned the virtual clock on in Start; this does the same for a window
        // run with -fixed-step.
        if (options.fixedStep && !m_Backend->IsHeadless())
            SetVirtualClock(true, 0.0);
        // The game's dates come from the platform clock: virtual in headless and fixed-step runs.
        nativeclock::NativeClock::Shared().SetSources({&UnixSeconds, &BootSeconds});

        auto it = Registry().find(delegateClass);
        if (it == Registry().end())
        {
            std::fprintf(stderr, "orvan: unknown application delegate class '%s'\n", delegateClass.c_str());
            return false;
        }
        m_Delegate = it->second();
        if (!m_Delegate)
            return false;
        // Set before the delegate's first callback. Run activates the application if it is still
        // inactive then, so a delegate that became active during launch is not told twice.
        m_State = kAppInactive;
        // Fired notifications reach the delegate at the display refresh that finds them due.
        LocalNotificationService::Shared().SetDeliveryHandler([this](const LocalNotification& n) { ReceiveLocalNotification(n); });
        // A false answer skips DidFinishLaunching, its notification and the launch URL, but Launch
        // still returns true.
        if (!m_Delegate->WillFinishLaunching(launch))
            return true;
        // The result does not decide whether the launch succeeds, just whether the launch URL is
        // passed on afterwards.
        const bool handlesURL = m_Delegate->DidFinishLaunching(launch);
        PostApplicationNotification(kUIApplicationDidFinishLaunchingNotification);
        // A URL the application was launched with is opened once it has launched.
        if (handlesURL && !launch.url.empty())
            ReceiveOpenURL(launch.url, launch.sourceApplication, InfoValue());
        return true;
    }

    // Plays the run to its end and returns the exit status, or 1 if there is no delegate. Launch
    // must have succeeded before.
    int Application::Run()
    {
        if (!m_Delegate)
            return 1;
        if (m_State == kAppInactive)
            BecomeActive();
        // Work posted during launch, such as the reply to RegisterForRemoteNotifications, is run
        // here, ahead of the first refresh.
        PumpMainQueue();
        // A reference to the member, so that NoteLogLine, NextKnownScreenshot and the screenshot
        // step see the current count while the loop runs.
        uint64_t& frames = m_RefreshesRun;
        frames = 0;
        while (!m_Stopping && (m_Options.frames == 0 || frames < static_cast<uint64_t>(m_Options.frames)))
        {
            if (m_RefreshObserver)
                m_RefreshObserver(frames);
            // The observer may have called Stop or Terminate, and so may a scenario step below.
            // Testing after each keeps a stopped run from playing further stages or counting
            // another refresh.
            if (m_Stopping)
                break;
            // Steps for frame N play before refresh N is displayed, so a step at frame 0 comes
            // ahead of the first display.
            RunScenarioFrame(frames);
            if (m_Stopping)
                break;
            AdvanceDisplayFrames(1);
            ++frames;
        }
        // Reached with m_Stopping unset when the frame limit ran out. Terminate then gives the
        // delegate its WillTerminate; after Stop this is skipped.
        if (!m_Stopping)
            Terminate();
        if (m_Backend)
            m_Backend->Shutdown();
        return m_ExitStatus;
    }

    // Ends the loop with the given status but does not change the state or call the delegate,
    // unlike Terminate.
    void Application::Stop(int status)
    {
        m_Stopping = true;
        m_ExitStatus = status;
    }

    void Application::BecomeActive()
    {
        if (!m_Delegate || m_State == kAppActive)
            return;
        // The state changes before the callback, so a delegate that asks for it sees the new one
        // and a nested BecomeActive returns at once. The delegate is told before the observers, an
        // order the other state changes keep too.
        m_State = kAppActive;
        m_Delegate->DidBecomeActive();
        PostApplicationNotification(kUIApplicationDidBecomeActiveNotification);
    }

    void Application::ResignActive()
    {
        if (!m_Delegate || m_State != kAppActive)
            return;
        m_State = kAppInactive;
        m_Delegate->WillResignActive();
        PostApplicationNotification(kUIApplicationWillResignActiveNotification);
    }

    void Application::EnterBackground()
    {
        if (!m_Delegate)
            return;
        // An active application passes through inactive first, so the delegate gets
        // WillResignActive before DidEnterBackground.
        if (m_State == kAppActive)
            ResignActive();
        m_State = kAppBackground;
        m_Delegate->DidEnterBackground();
        PostApplicationNotification(kUIApplicationDidEnterBackgroundNotification);
    }

    void Application::EnterForeground()
    {
        if (!m_Delegate || m_State != kAppBackground)
            return;
        // Coming to the foreground ends in the inactive state; DidBecomeActive needs a separate
        // BecomeActive.
        m_State = kAppInactive;
        m_Delegate->WillEnterForeground();
        PostApplicationNotification(kUIApplicationWillEnterForegroundNotification);
    }

    void Application::MemoryWarning()
    {
        if (!m_Delegate)
            return;
        m_Delegate->DidReceiveMemoryWarning();
        PostApplicationNotification(kUIApplicationDidReceiveMemoryWarningNotification);
    }

    void Application::Terminate()
    {
        if (!m_Delegate || m_State == kAppNotRunning)
            return;
        // Set first so that a Terminate called from within WillTerminate, or a second one later,
        // finds the application not running and does nothing.
        m_State = kAppNotRunning;
        m_Delegate->WillTerminate();
        PostApplicationNotification(kUIApplicationWillTerminateNotification);
        m_Stopping = true;
    }

    void Application::PumpMainQueue()
    {
        // Events are pumped before the run loop, so work they post to it can run in this same
        // call.
        if (m_Backend)
            m_Backend->PumpEvents(*this);
        RunLoop::Main().RunPending();
    }

    // Runs up to n refreshes and ends early once the run is stopping. It does not count them:
    // m_RefreshesRun is raised by Run.
    void Application::AdvanceDisplayFrames(int n)
    {
        for (int i = 0; i < n && !m_Stopping; ++i)
        {
            if (m_Backend)
            {
                // On the virtual clock (-fixed-step) nothing waits for the wall clock: a refresh
                // lasts 1/60 s of game time however long it takes.
                if (!m_Options.fixedStep)
                    m_Backend->WaitForRefresh();
                m_Backend->PumpEvents(*this);
            }
            // Due notifications come before layout and display, so a change the delegate makes in
            // response is laid out and can be shown in the same refresh.
            LocalNotificationService::Shared().FireDue(DateNow());
            if (Window* w = KeyWindow())
                w->LayoutIfNeeded();
            RunLoop::Main().DisplayFrame();
        }
    }

    // Common path of the four touch calls. A began phase creates the record for an id; the other
    // phases need one and are dropped without it. The record is updated, an event is built from
    // the touches that are down, and the view the touch began on gets the callback.
    void Application::DeliverTouch(int id, int phase, double x, double y)
    {
        LiveTouch* live = nullptr;
        for (auto& t : m_Touches)
            if (t->id == id)
                live = t.get();
        if (phase == kTouchBegan)
        {
            // A second began for an id that is still down is ignored, so the first touch goes on
            // unchanged.
            if (live)
                return;
            Window* w = KeyWindow();
            // Layout runs first so that the hit test uses current positions, not those from before
            // a pending change.
            if (w)
                w->LayoutIfNeeded();
            View* hit = w ? w->HitTest(Point{x, y}) : nullptr;
            // A touch that hits no view leaves no record, so its later moves and its end are
            // dropped as well.
            if (!hit)
                return;
            auto lt = std::make_unique<LiveTouch>();
            lt->id = id;
            lt->touch = std::make_shared<Touch>();
            lt->view = hit->shared_from_this();
            lt->touch->SetView(lt->view);
            lt->touch->SetWindowLocations(Point{x, y}, Point{x, y});
            live = lt.get();
            m_Touches.push_back(std::move(lt));
        }
        else if (!live)
            return;
        else if (phase != kTouchCancelled)
            live->touch->SetWindowLocation(Point{x, y});
        Touch& t = *live->touch;
        t.phase = phase;
        t.timestamp = ClockNow();
        Event ev;
        ev.timestamp = t.timestamp;
        // Collected before the erase below, so a touch that ends is still among the event's
        // touches.
        for (auto& lt : m_Touches)
            ev.allTouches.push_back(lt->touch);
        TouchSet changed{live->touch};
        // This pointer and the one in changed keep the view and the touch alive once the record is
        // erased, which destroys what live points to.
        std::shared_ptr<View> view = live->view;
        if (phase == kTouchEnded || phase == kTouchCancelled)
        {
            // The record goes before the callback, so code in the callback that begins a new touch
            // with the same id is not refused as a duplicate.
            for (auto it = m_Touches.begin(); it != m_Touches.end(); ++it)
                if (it->get() == live) { m_Touches.erase(it); break; }
        }
        switch (phase)
        {
            case kTouchBegan: view->TouchesBegan(changed, ev); break;
            case kTouchMoved: view->TouchesMoved(changed, ev); break;
            case kTouchEnded: view->TouchesEnded(changed, ev); break;
            default: view->TouchesCancelled(changed, ev); break;
        }
    }

    void Application::TouchBegan(int id, double x, double y) { DeliverTouch(id, kTouchBegan, x, y); }
    void Application::TouchMoved(int id, double x, double y) { DeliverTouch(id, kTouchMoved, x, y); }
    void Application::TouchEnded(int id, double x, double y) { DeliverTouch(id, kTouchEnded, x, y); }
    // The zeros are fillers: DeliverTouch does not store a point for a cancelled touch, so it
    // keeps its last location.
    void Application::TouchCancelled(int id) { DeliverTouch(id, kTouchCancelled, 0, 0); }

    // Checks the form of the URL, then records and prints it. Nothing is opened, and true means
    // that the form was accepted.
    bool Application::OpenURL(const std::string& url)
    {
        // scheme ":" rest, the scheme a letter then letters, digits, "+", "-" or ".".
        const size_t colon = url.find(':');
        // Both sides of the colon must have text and the scheme must start with a letter:
        // "mailto:a" passes, while ":a", "http:" and "1a:b" do not.
        if (colon == std::string::npos || colon == 0 || colon + 1 >= url.size() || !std::isalpha(static_cast<unsigned char>(url[0])))
            return false;
        for (size_t i = 1; i < colon; ++i)
        {
            const unsigned char c = static_cast<unsigned char>(url[i]);
            if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
                return false;
        }
        // Refuses spaces, control characters and DEL anywhere in the URL. Reading the bytes as
        // unsigned lets those from 0x80 up pass; as signed values they could compare below the
        // space.
        for (unsigned char c : url)
            if (c <= ' ' || c == 0x7f)
                return false;
        m_OpenedURLs.push_back(url);
        std::fprintf(stderr, "orvan: open URL %s\n", url.c_str());
        return true;
    }

    void Application::ReceiveLocalNotification(const LocalNotification& n)
    {
        if (m_Delegate)
            m_Delegate->DidReceiveLocalNotification(n);
    }

    void Application::ReceiveRemoteNotification(const InfoValue& payload, bool backgroundFetch)
    {
        if (!m_Delegate)
            return;
        // Left empty unless this is a background fetch, so the delegate must test it before
        // calling. The result it is given is kept in m_LastFetchResult.
        std::function<void(int)> completion;
        if (backgroundFetch)
            completion = [this](int result) { m_LastFetchResult = result; };
        m_Delegate->DidReceiveRemoteNotification(payload, completion);
    }

    // Returns the delegate's own answer, or false when there is no delegate.
    bool Application::ReceiveOpenURL(const std::string& url, const std::string& sourceApplication, const InfoValue& annotation)
    {
        return m_Delegate && m_Delegate->OpenURL(url, sourceApplication, annotation);
    }

    void Application::RegisterForRemoteNotifications()
    {
        m_RegisteredForRemote = true;
        // The answer is posted, so the delegate does not hear back from within its own call. The
        // delegate and the flag are tested again when the work runs, since either may have changed
        // by then.
        RunLoop::Main().Post([this] {
            if (!m_Delegate || !m_RegisteredForRemote)
                return;
            if (m_HasPushService)
                m_Delegate->DidRegisterForRemoteNotifications(m_PushToken);
            else
            {
                const std::string description = "no push service is available on this device";
                m_Delegate->DidFailToRegisterForRemoteNotifications(&description);
            }
        });
    }

    bool LoadLaunchOptions(const std::string& path, LaunchOptions& out, std::string* error)
    {
        std::string text;
        PropertyValue root;
        if (!ReadWholeFile(path, text))
        {
            if (error)
                *error = "cannot read " + path;
            return false;
        }
        if (!ParseJSON(text, root, error) || root.GetKind() != PropertyValue::kDictionary)
            return false;
        // The output is replaced once the text has parsed as a dictionary, so a failed load leaves
        // the caller's values as they were. From here on, an entry of the wrong kind is passed
        // over without failing the load.
        out = LaunchOptions();
        if (const PropertyValue* n = root.Find("localNotification"); n && n->GetKind() == PropertyValue::kDictionary)
            out.localNotification = std::make_shared<LocalNotification>(LocalNotification::FromProperty(*n));
        if (const PropertyValue* p = root.Find("remoteNotification"); p && p->GetKind() == PropertyValue::kDictionary)
            out.remoteNotification = std::make_shared<InfoValue>(InfoValue::FromProperty(*p));
        if (const PropertyValue* u = root.Find("url"); u && u->GetKind() == PropertyValue::kString)
            out.url = u->AsString();
        if (const PropertyValue* s = root.Find("sourceApplication"); s && s->GetKind() == PropertyValue::kString)
            out.sourceApplication = s->AsString();
        return true;
    }

    // Forgets the touch without a callback to its view. Later phases for the id are then ignored,
    // and a new began can use it again.
    void Application::LoseTouch(int id)
    {
        for (auto it = m_Touches.begin(); it != m_Touches.end(); ++it)
            if ((*it)->id == id) { m_Touches.erase(it); return; }
    }

    int Application::StatusBarOrientation() const
    {
        // 0 stands for not set, and the answer then follows the screen's shape: 1024 by 768 gives
        // 3, while 768 by 1024 or a square gives 1.
        if (m_StatusBarOrientation != 0)
            return m_StatusBarOrientation;
        Rect b = Screen::Main()->Bounds();
        return b.size.width > b.size.height ? 3 : 1;
    }

    void Application::SetStatusBarOrientation(int o)
    {
        // Must be read before the new value is stored, as StatusBarOrientation would return that
        // one afterwards.
        int from = StatusBarOrientation();
        m_StatusBarOrientation = o;
        // 1 and 2 share one shape, 3 and 4 the other, so sizes swap just when the change crosses
        // between the pairs. From 1 to 2 nothing is resized; from 1 to 3 a 768 by 1024 window
        // becomes 1024 by 768.
        if (from < 1 || from > 4 || o < 1 || o > 4 || (from <= 2) == (o <= 2))
            return;
        if (Window* w = KeyWindow())
        {
            w->SetBoundsSize(Size{w->Bounds().size.height, w->Bounds().size.width});
            std::shared_ptr<Screen> s = w->GetScreen() ? w->GetScreen() : Screen::Main();
            s->SetBoundsSize(Size{s->Bounds().size.height, s->Bounds().size.width});
        }
    }

    void Application::RotateDevice(int orientation)
    {
        // Kept even if the rotation is refused, so a later AttemptRotationToDeviceOrientation can
        // still carry it out once the view controller allows it.
        m_DeviceOrientation = orientation;
        AttemptRotationToDeviceOrientation();
    }

    void Application::AttemptRotationToDeviceOrientation()
    {
        Window* w = KeyWindow();
        if (!w || !w->RootViewController())
            return;
        ViewController* vc = w->RootViewController().get();
        int to = m_DeviceOrientation;
        int from = StatusBarOrientation();
        // The range test comes first, so the shift stays within bounds. The mask has one bit per
        // orientation: orientation 3 needs the bit of value 8.
        if (to < 1 || to > 4 || to == from || !vc->ShouldAutorotate() || !(vc->SupportedInterfaceOrientations() & (1 << to)))
            return;
        TransitionCoordinator coordinator;
        // Undoes the old rotation, then applies the new one. From 1 to 3 that is a quarter turn;
        // from 3 to 4 it is minus a quarter and minus another, a half turn.
        coordinator.targetTransform = OrientationTransform(from).Inverted().Concat(OrientationTransform(to));
        bool quarter = ((from <= 2) != (to <= 2));
        Size size = w->Bounds().size;
        if (quarter)
            size = Size{size.height, size.width};
        const bool transitions = SystemVersionAtLeast(8, 0);
        // The controller is told before anything changes, so it still finds the old orientation
        // and bounds, and it gets the coming size as an argument. System versions below 8.0 get
        // the will and did rotate pair instead.
        if (transitions)
            vc->ViewWillTransitionToSize(size, &coordinator);
        else
            vc->WillRotateToInterfaceOrientation(to);
        m_StatusBarOrientation = to;
        w->SetBoundsSize(size);
        if (quarter)
        {
            std::shared_ptr<Screen> s = w->GetScreen() ? w->GetScreen() : Screen::Main();
            s->SetBoundsSize(Size{s->Bounds().size.height, s->Bounds().size.width});
        }
        // The new layout is done before the completions run, so they find the views at their final
        // size.
        w->LayoutIfNeeded();
        for (auto& c : coordinator.completions)
            c();
        if (!transitions)
            vc->DidRotateFromInterfaceOrientation(from);
    }

    namespace
    {
        // {"do": "controllerButton", "index": 0, "element": "a", "pressed": true} or
        // {"do": "controllerAxis", "index": 0, "element": "leftThumbX", "value": 0.5}.
        void ScenarioControllerElement(const PropertyValue& e, bool isButton)
        {
            // Without an index the step applies to controller 0. A step whose controller has no
            // simulated state, or whose element is not a text, does nothing.
            const PropertyValue* idx = e.Find("index");
            const PropertyValue* el = e.Find("element");
            ControllerState* s = GameControllers::SimulatedState(idx ? static_cast<int>(idx->AsInteger()) : 0);
            if (!s || !el || el->GetKind() != PropertyValue::kString)
                return;
            const std::string& name = el->AsString();
            if (isButton)
            {
                const PropertyValue* p = e.Find("pressed");
                const bool down = p && p->AsBool();
                ControllerButton* b = name == "a" ? &s->a : name == "b" ? &s->b : name == "x" ? &s->x : name == "y" ? &s->y
                    : name == "leftShoulder" ? &s->leftShoulder : name == "rightShoulder" ? &s->rightShoulder
                    : name == "leftTrigger" ? &s->leftTrigger : name == "rightTrigger" ? &s->rightTrigger
                    : name == "dpadUp" ? &s->dpadUp : name == "dpadRight" ? &s->dpadRight : name == "dpadDown" ? &s->dpadDown
                    : name == "dpadLeft" ? &s->dpadLeft : nullptr;
                if (b)
                {
                    b->pressed = down;
                    // The analogue value follows the pressed flag, so a scenario can set a trigger
                    // to 0 or 1 but not to a point between.
                    b->value = down ? 1.0f : 0.0f;
                }
                return;
            }
            const PropertyValue* v = e.Find("value");
            const float value = v ? static_cast<float>(v->AsReal()) : 0.0f;
            // A name that is not in the list leaves the pointer null and the step has no effect.
            // The value is stored as written, without limiting its range.
            float* f = name == "leftThumbX" ? &s->leftThumbX : name == "leftThumbY" ? &s->leftThumbY : name == "rightThumbX" ? &s->rightThumbX
                : name == "rightThumbY" ? &s->rightThumbY : name == "dpadX" ? &s->dpadX : name == "dpadY" ? &s->dpadY : nullptr;
            if (f)
                *f = value;
        }
    }

    // Takes one log line, marks the texts it holds with the current refresh, and works out the
    // frame of each step that this completes. No step is played here; RunScenarioFrame does that,
    // so logging in the middle of a step does not start another.
    void Application::NoteLogLine(const std::string& line)
    {
        if (!m_Scenario)
            return;
        for (size_t i = 0; i < m_Scenario->waiting.size(); ++i)
        {
            Scenario::Waiting& w = m_Scenario->waiting[i];
            std::map<std::string, uint64_t>& marks = m_Scenario->marks;
            // The "after" line counts only after the "since" line, not in it.
            const bool sinceCame = w.since.empty() || marks.find(w.since) != marks.end();
            if (sinceCame && marks.find(w.MarkKey()) == marks.end() && LogLineHolds(line, w.after))
                marks.emplace(w.MarkKey(), m_RefreshesRun);
            // Marked under the plain text, so steps that name the same "from" or "since" line
            // share one mark, the first time it appeared.
            for (const std::string* text : {&w.from, &w.since})
                if (!text->empty() && marks.find(*text) == marks.end() && LogLineHolds(line, *text))
                    marks.emplace(*text, m_RefreshesRun);
            uint64_t at = 0;
            if (w.done || !ScenarioStepDue(*m_Scenario, i, at))
                continue;
            // Several terminate steps may be known; the earliest one ends the run, and KnownRunEnd
            // reports it.
            if (w.terminates)
                m_Scenario->terminateAt = std::min(m_Scenario->terminateAt, at);
            if (w.screenshot && !w.shotKnown)
            {
                w.shotKnown = true;
                m_Scenario->shots.insert(at);
            }
        }
    }

    // Tells whether a waiting step's frame is known, not whether it has been reached: the caller
    // compares at with its own frame. When the result is false, at is left untouched.
    bool Application::ScenarioStepDue(const Scenario& scenario, size_t i, uint64_t& at)
    {
        const Scenario::Waiting& w = scenario.waiting[i];
        const auto mark = scenario.marks.find(w.MarkKey());
        if (mark == scenario.marks.end())
            return false;
        uint64_t frames = w.frames;
        if (!w.from.empty())
        {
            // A "from" line that comes only after the "after" line cannot place the step: it never runs.
            const auto from = scenario.marks.find(w.from);
            if (from == scenario.marks.end() || from->second > mark->second)
                return false;
            // With "from" at refresh 100, "after" at 500 and frame 250, 150 is left and the step
            // plays at 650. A frame of 80, before the "from" line, counts as 0 and plays at 500.
            frames = frames > from->second ? frames - from->second : 0;
        }
        // A step whose frames would overflow never comes.
        if (frames > std::numeric_limits<uint64_t>::max() - mark->second)
            return false;
        at = mark->second + frames;
        return true;
    }

    uint64_t Application::NextKnownScreenshot() const
    {
        if (!m_Scenario)
            return 0;
        // Looks strictly past the current refresh: with shots at 100 and 300, the answer at
        // refresh 100 is 300. 0 means that none is known.
        const auto next = m_Scenario->shots.upper_bound(m_RefreshesRun);
        return next == m_Scenario->shots.end() ? 0 : *next;
    }

    bool Application::ScenarioTakesScreenshots() const { return m_Scenario && m_Scenario->takesShots; }

    // The earlier of the frame limit and the first known terminate step: 600 frames with a
    // terminate at 450 give 450. 0 means the end is not known, and the answer can change as log
    // lines place more steps.
    uint64_t Application::KnownRunEnd() const
    {
        uint64_t end = m_Options.frames > 0 ? static_cast<uint64_t>(m_Options.frames) : 0;
        if (m_Scenario && m_Scenario->terminateAt != std::numeric_limits<uint64_t>::max() && (end == 0 || m_Scenario->terminateAt < end))
            end = m_Scenario->terminateAt;
        return end;
    }

    void Application::RunScenarioFrame(uint64_t frame)
    {
        if (!m_Scenario)
            return;
        // The index moves on before the step runs, so a step is not picked twice. Testing for at
        // most the current frame also plays a step whose frame has already gone by.
        while (m_Scenario->next < m_Scenario->steps.size() && m_Scenario->steps[m_Scenario->next].frame <= frame)
            RunScenarioStep(m_Scenario->steps[m_Scenario->next++].action);
        // In file order among themselves; a step may end the run.
        for (size_t i = 0; i < m_Scenario->waiting.size() && !m_Stopping; ++i)
        {
            Scenario::Waiting& w = m_Scenario->waiting[i];
            uint64_t at = 0;
            if (w.done || !ScenarioStepDue(*m_Scenario, i, at) || at > frame)
                continue;
            // Marked before it runs, so the step counts as played whatever happens during it.
            w.done = true;
            // The step reads its own copy, so it does not depend on the list entry staying as it
            // is while it runs.
            const PropertyValue action = w.action;
            RunScenarioStep(action);
        }
    }

    // Plays one step by its "do" text. A step without such a text is passed over, and an unknown
    // one is reported; either way the run goes on.
    void Application::RunScenarioStep(const PropertyValue& e)
    {
        {
            const PropertyValue* d = e.Find("do");
            if (!d || d->GetKind() != PropertyValue::kString)
                return;
            const std::string& a = d->AsString();
            // A missing number reads as 0, so a touch step without an id is touch 0.
            auto num = [&](const char* k) { const PropertyValue* p = e.Find(k); return p ? p->AsReal() : 0.0; };
            int id = static_cast<int>(num("id"));
            if (a == "becomeActive") BecomeActive();
            else if (a == "resignActive") ResignActive();
            else if (a == "enterBackground") EnterBackground();
            else if (a == "enterForeground") EnterForeground();
            else if (a == "memoryWarning") MemoryWarning();
            else if (a == "terminate") Terminate();
            else if (a == "touchBegan") TouchBegan(id, num("x"), num("y"));
            else if (a == "touchMoved") TouchMoved(id, num("x"), num("y"));
            else if (a == "touchEnded") TouchEnded(id, num("x"), num("y"));
            else if (a == "touchCancelled") TouchCancelled(id);
            else if (a == "rotate") RotateDevice(static_cast<int>(num("orientation")));
            else if (a == "controllerConnect") GameControllers::ConnectSimulated(static_cast<int>(e.Find("profile") ? num("profile") : 2));
            else if (a == "controllerButton" || a == "controllerAxis") ScenarioControllerElement(e, a == "controllerButton");
            else if (a == "controllerPause") GameControllers::PressPause(static_cast<int>(num("index")));
            // {"do": "key", "code": 275, "pressed": true}: a hardware keyboard's key by its engine key code.
            else if (a == "key")
            {
                const PropertyValue* p = e.Find("pressed");
                HardwareKeys::Set(static_cast<int>(num("code")), p && p->AsBool());
            }
            else if (a == "keyboardType")
            {
                const PropertyValue* t = e.Find("text");
                if (t && t->GetKind() == PropertyValue::kString)
                    SystemKeyboard::Type(t->AsString());
            }
            else if (a == "localNotification") ReceiveLocalNotification(LocalNotification::FromProperty(e));
            else if (a == "remoteNotification")
            {
                const PropertyValue* p = e.Find("payload");
                const PropertyValue* fetch = e.Find("fetch");
                ReceiveRemoteNotification(p ? InfoValue::FromProperty(*p) : InfoValue::Dictionary(), fetch && fetch->AsBool());
            }
            else if (a == "openURL")
            {
                const PropertyValue* u = e.Find("url");
                const PropertyValue* src = e.Find("sourceApplication");
                const PropertyValue* ann = e.Find("annotation");
                ReceiveOpenURL(u && u->GetKind() == PropertyValue::kString ? u->AsString() : std::string(),
                               src && src->GetKind() == PropertyValue::kString ? src->AsString() : std::string(),
                               ann ? InfoValue::FromProperty(*ann) : InfoValue());
            }
            else if (a == "deviceToken" && m_Delegate)
            {
                const PropertyValue* t = e.Find("token");
                m_Delegate->DidRegisterForRemoteNotifications(t && t->GetKind() == PropertyValue::kString ? t->AsString() : std::string());
            }
            else if (a == "registrationFailed" && m_Delegate)
            {
                const PropertyValue* t = e.Find("error");
                const std::string text = t && t->GetKind() == PropertyValue::kString ? t->AsString() : std::string();
                // Without an "error" entry the delegate gets a null pointer; an entry that is not
                // a text gives it an empty string.
                m_Delegate->DidFailToRegisterForRemoteNotifications(t ? &text : nullptr);
            }
            else if (a == "pluginMessage")
            {
                // A native plugin's message, sent from a thread of the plugin's own.
                auto text = [&](const char* k) {
                    const PropertyValue* p = e.Find(k);
                    return p && p->GetKind() == PropertyValue::kString ? p->AsString() : std::string();
                };
                const std::string object = text("object"), method = text("method"), message = text("text");
                // The thread borrows the three strings by reference, which holds because it is
                // joined before they go out of scope. The join also means that the message has
                // been sent before the main queue is pumped below.
                std::thread plugin([&] { SendPluginMessage(object.c_str(), method.c_str(), message.c_str()); });
                plugin.join();
            }
            // {"do": "audioDevices", "devices": ["Speakers", {"name": "Headphones", "refuses": true}]}: the output
            // devices plugged in now, for the outputs without a device of their own (headless, the mix file).
            else if (a == "audioDevices")
            {
                // Stays empty when the step has no "devices" list, and the empty list is then what
                // is set.
                std::vector<audiokit::StandInDevice> devices;
                if (const PropertyValue* list = e.Find("devices"); list && list->GetKind() == PropertyValue::kArray)
                    for (const PropertyValue& item : list->Items())
                    {
                        audiokit::StandInDevice device;
                        if (item.GetKind() == PropertyValue::kString)
                            device.name = item.AsString();
                        else if (item.GetKind() == PropertyValue::kDictionary)
                        {
                            const PropertyValue* name = item.Find("name");
                            const PropertyValue* refuses = item.Find("refuses");
                            device.name = name && name->GetKind() == PropertyValue::kString ? name->AsString() : std::string();
                            device.refuses = refuses && refuses->AsBool();
                        }
                        devices.push_back(std::move(device));
                    }
                audiokit::SetStandInOutputDevices(devices);
            }
            // {"frame": 300, "do": "screenshot", "file": "shot.png"}: what the screen shows at this refresh (the
            // last one's frame), written by the program's writer.
            else if (a == "screenshot")
            {
                const PropertyValue* file = e.Find("file");
                if (!file || file->GetKind() != PropertyValue::kString || file->AsString().empty())
                    std::fprintf(stderr, "orvan: a scenario screenshot step needs a \"file\"; nothing written\n");
                else if (!m_ScreenshotWriter)
                    std::fprintf(stderr, "orvan: this program writes no screenshots; %s not written\n", file->AsString().c_str());
                else
                    m_ScreenshotWriter(file->AsString(), m_RefreshesRun);
            }
            else if (a == "keyboardBackspace") SystemKeyboard::Backspace();
            else if (a == "keyboardReturn") SystemKeyboard::PressReturn();
            else if (a == "keyboardDismiss") SystemKeyboard::Dismiss();
            else if (a == "accelerometer")
            {
                // Waiting for delivery makes the sample arrive within this step, not at some later
                // refresh that depends on thread timing.
                SimulatedMotion::QueueAcceleration(num("x"), num("y"), num("z"));
                SimulatedMotion::WaitUntilDelivered();
            }
            else std::fprintf(stderr, "orvan: scenario step '%s' is unknown\n", a.c_str());
            // Work that the step posted to the main queue gets its turn before the next step
            // plays, even when both belong to the same frame.
            PumpMainQueue();
        }
    }

    // Returns the shared application to its state before Launch, so that another launch can follow
    // in the same process.
    void Application::Reset()
    {
        if (m_Backend)
            m_Backend->Shutdown();
        m_Backend.reset();
        // The delegate goes before the run loop is reset further down, since its destruction still
        // drops display links and observers.
        m_Delegate.reset();
        m_Touches.clear();
        m_OpenedURLs.clear();
        m_Scenario.reset();
        m_RefreshObserver = nullptr;
        m_ScreenshotWriter = nullptr;
        GameControllers::DisconnectAll();
        HardwareKeys::Reset();
        SimulatedMotion::Reset();
        SystemKeyboard::Reset();
        m_Options = ShellOptions();
        m_State = kAppNotRunning;
        m_Stopping = false;
        m_ExitStatus = 0;
        m_IgnoringInteraction = false;
        m_IdleTimerDisabled = false;
        m_StatusBarOrientation = 0;
        // The device starts upright at 1, while 0 for the status bar above means that its
        // orientation is taken from the screen's shape.
        m_DeviceOrientation = 1;
        m_OrientationNotifications = false;
        m_LastFetchResult = -1;
        m_NotificationTypes = 0;
        m_HasPushService = false;
        m_RegisteredForRemote = false;
        m_PushToken.clear();
        LocalNotificationService::Shared().Reset();
        NotificationStore::Shared().Reset();
        RunLoop::Main().Reset();
        // Turns off the virtual clock that a headless or fixed-step launch had turned on.
        SetVirtualClock(false);
    }

    int ApplicationMain(int argc, const char* const* argv, const std::string& delegateClass)
    {
        Application& app = Application::Shared();
        const ShellOptions options = ParseShellOptions(argc, argv);
        LaunchOptions launch;
        std::string error;
        // Launch options that cannot be loaded are reported, and the application starts with empty
        // ones.
        if (!options.launch.empty() && !LoadLaunchOptions(options.launch, launch, &error))
            std::fprintf(stderr, "orvan: launch options %s: %s\n", options.launch.c_str(), error.c_str());
        if (!app.Launch(delegateClass, options, launch))
            return 1;
        // The delegate may have stopped or terminated the application during launch; its status is
        // then returned without running a refresh.
        if (app.IsStopping())
            return app.ExitStatus();
        return app.Run();
    }
}
