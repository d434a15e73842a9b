#include <gtest/gtest.h>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/Folders.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Shell/Application.h"
#include "Platform/Shell/GameControllers.h"
#include "Platform/Shell/HomeScreen.h"
#include "Platform/Shell/Motion.h"
#include "Platform/Shell/TextInput.h"
#include "Platform/Shell/RunLoop.h"
#include "Platform/Shell/Screen.h"
#include "Platform/Shell/Touch.h"
#include "Platform/Shell/View.h"
#include "Platform/Tests/TempFolder.h"

#include <cmath>

using namespace pal;

TEST(DisplayLink, FiresEveryNthRefreshAndNotWhilePaused)
{
    RunLoop loop;
    SetVirtualClock(true, 0);
    int fired = 0;
    DisplayLink link([&] { ++fired; });
    link.AddToRunLoop(loop);
    struct Case { int interval; int refreshes; int expected; };
    for (Case c : {Case{1, 20, 20}, Case{2, 20, 10}, Case{3, 20, 6}, Case{0, 5, 5}})
    {
        fired = 0;
        link.SetFrameInterval(c.interval);
        for (int i = 0; i < c.refreshes; ++i)
            loop.DisplayFrame();
        EXPECT_EQ(fired, c.expected) << "interval " << c.interval;
    }
    link.SetFrameInterval(1);
    link.SetPaused(true);
    fired = 0;
    double before = ClockNow();
    for (int i = 0; i < 6; ++i)
        loop.DisplayFrame();
    EXPECT_EQ(fired, 0);
    EXPECT_NEAR(ClockNow() - before, 6.0 / 60.0, 1e-9);
    link.Invalidate();
    SetVirtualClock(false);
}

// The rating prompt comes with system version 10.3; before it a request shows nothing.
TEST(HomeScreen, KeepsTheBadgeAndShowsTheRatingPromptOnlyFromVersionTenThree)
{
    const pal::DeviceProfile saved = pal::CurrentDevice();
    pal::HomeScreen::Reset();
    pal::HomeScreen::SetIconBadgeNumber(7);
    EXPECT_EQ(pal::HomeScreen::IconBadgeNumber(), 7);
    const struct
    {
        const char* version;
        bool available;
    } cases[] = {{"9.3", false}, {"10.2", false}, {"10.3", true}, {"11.0", true}};
    int32_t shown = 0;
    for (const auto& c : cases)
    {
        pal::DeviceProfile device = saved;
        device.systemVersion = c.version;
        pal::SetCurrentDevice(device);
        EXPECT_EQ(pal::HomeScreen::IsStoreReviewAvailable(), c.available) << c.version;
        pal::HomeScreen::RequestStoreReview();
        shown += c.available ? 1 : 0;
        EXPECT_EQ(pal::HomeScreen::StoreReviewPromptCount(), shown) << c.version;
    }
    pal::SetCurrentDevice(saved);
    pal::HomeScreen::Reset();
}

TEST(RunLoop, RunsQueuedWorkInOrderAndTimersWhenDue)
{
    RunLoop loop;
    SetVirtualClock(true, 0);
    std::vector<int> order;
    loop.PerformAfter(0.05, [&] { order.push_back(3); });
    loop.Post([&] { order.push_back(1); loop.Post([&] { order.push_back(2); }); });
    loop.RunPending();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    for (int i = 0; i < 3; ++i)
        loop.DisplayFrame();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // Work that keeps queueing itself yields instead of hanging.
    std::function<void()> again = [&] { loop.Post(again); };
    loop.Post(again);
    EXPECT_GT(loop.RunPending(), 0u);
    SetVirtualClock(false);
}

namespace
{
    std::vector<std::string>* g_Events = nullptr;

    class RecordingDelegate : public ApplicationDelegate
    {
    public:
        bool DidFinishLaunching(const LaunchOptions&) override
        {
            g_Events->push_back("launch");
            window = std::make_shared<Window>(Screen::Main()->Bounds());
            view = std::make_shared<TouchView>();
            auto vc = std::make_shared<ViewController>();
            vc->SetView(view);
            window->SetRootViewController(vc);
            window->MakeKeyAndVisible();
            return true;
        }
        void DidBecomeActive() override { g_Events->push_back("active"); }
        void WillResignActive() override { g_Events->push_back("resign"); }
        void DidEnterBackground() override { g_Events->push_back("background"); }
        void WillEnterForeground() override { g_Events->push_back("foreground"); }
        void WillTerminate() override { g_Events->push_back("terminate"); }

        struct TouchView : View
        {
            void TouchesBegan(const TouchSet& t, const Event& e) override { Record("began", t, e); }
            void TouchesMoved(const TouchSet& t, const Event& e) override { Record("moved", t, e); }
            void TouchesEnded(const TouchSet& t, const Event& e) override { Record("ended", t, e); }
            void TouchesCancelled(const TouchSet& t, const Event& e) override { Record("cancelled", t, e); }
            void Record(const char* what, const TouchSet& t, const Event& e)
            {
                Point p = t[0]->LocationInView(this);
                char buf[96];
                std::snprintf(buf, sizeof buf, "%s %g,%g all=%zu phase=%d", what, p.x, p.y, e.allTouches.size(), t[0]->phase);
                g_Events->push_back(buf);
            }
        };
        std::shared_ptr<Window> window;
        std::shared_ptr<TouchView> view;
    };

    class ApplicationTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            g_Events = &events;
            setenv("ORVAN_HOME", home.Path().c_str(), 1);
            ResetFolderCache();
            RegisterDelegateClass("RecordingDelegate", [] { return std::make_unique<RecordingDelegate>(); });
            ShellOptions o;
            o.bundle = home.Path();
            ASSERT_TRUE(Application::Shared().Launch("RecordingDelegate", o));
        }
        void TearDown() override
        {
            Application::Shared().Reset();
            unsetenv("ORVAN_HOME");
            ResetFolderCache();
            g_Events = nullptr;
        }
        TempFolder home;
        std::vector<std::string> events;
    };
}

TEST_F(ApplicationTest, LifecycleEventsReachTheDelegateOnceEach)
{
    Application& app = Application::Shared();
    EXPECT_TRUE(app.IsHeadless());
    app.BecomeActive();
    app.BecomeActive();
    app.ResignActive();
    app.EnterBackground();
    app.EnterForeground();
    app.BecomeActive();
    app.Terminate();
    EXPECT_EQ(events, (std::vector<std::string>{"launch", "active", "resign", "background", "foreground", "active", "terminate"}));
    EXPECT_TRUE(app.IsStopping());
}

TEST_F(ApplicationTest, UnknownDelegateClassFailsTheLaunch)
{
    Application::Shared().Reset();
    EXPECT_FALSE(Application::Shared().Launch("NoSuchDelegate", ShellOptions()));
}

TEST_F(ApplicationTest, InjectedTouchesReachTheHitViewWithEveryLiveTouch)
{
    Application& app = Application::Shared();
    app.TouchBegan(1, 10, 20);
    app.TouchBegan(2, 30, 40);
    app.TouchMoved(1, 15, 25);
    app.TouchEnded(1, 16, 26);
    app.TouchMoved(1, 0, 0);          // already ended: nothing
    app.LoseTouch(2);
    app.TouchEnded(2, 0, 0);          // lost: nothing
    EXPECT_EQ(events, (std::vector<std::string>{"launch", "began 10,20 all=1 phase=0", "began 30,40 all=2 phase=0",
                                               "moved 15,25 all=2 phase=1", "ended 16,26 all=2 phase=3"}));
}

TEST_F(ApplicationTest, RunStopsAfterTheFrameLimitAndTerminates)
{
    Application& app = Application::Shared();
    int ticks = 0;
    DisplayLink link([&] { ++ticks; });
    link.AddToRunLoop(RunLoop::Main());
    Application::Shared().Reset();
    ShellOptions o;
    o.bundle = home.Path();
    o.frames = 12;
    ASSERT_TRUE(app.Launch("RecordingDelegate", o));
    link.AddToRunLoop(RunLoop::Main());
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(ticks, 12);
    EXPECT_EQ(events.back(), "terminate");
}

// The main screen's pixels: the command line's over the device's, the device's over the project's
// default (Info.json), that over the built-in profile; a side out of range is not taken.
TEST_F(ApplicationTest, TheScreenSizeComesFromTheCommandLineTheDeviceOrTheProjectDefault)
{
    struct Case
    {
        const char* name;
        const char* info;     // Info.json, or nullptr
        const char* device;   // Device.json, or nullptr
        int optionWidth, optionHeight;
        double width, height; // pixels
    };
    const std::vector<Case> cases = {
        {"built-in", nullptr, nullptr, 0, 0, 1136, 640},
        {"project default", R"({"OrvanDefaultScreenWidth": 640, "OrvanDefaultScreenHeight": 1136})", nullptr, 0, 0, 640, 1136},
        {"project default, one side", R"({"OrvanDefaultScreenWidth": 640})", nullptr, 0, 0, 1136, 640},
        {"project default out of range", R"({"OrvanDefaultScreenWidth": 0, "OrvanDefaultScreenHeight": 9000})", nullptr, 0, 0, 1136, 640},
        {"device over the default", R"({"OrvanDefaultScreenWidth": 640, "OrvanDefaultScreenHeight": 1136})",
         R"({"screen": {"width": 1104, "height": 621, "scale": 2}})", 0, 0, 2208, 1242},
        {"options over both", R"({"OrvanDefaultScreenWidth": 640, "OrvanDefaultScreenHeight": 1136})",
         R"({"screen": {"width": 1104, "height": 621, "scale": 2}})", 750, 1334, 750, 1334},
        {"one option", nullptr, nullptr, 0, 1136, 1136, 1136},
        {"options at scale 1", nullptr, R"({"screen": {"scale": 1}})", 641, 1137, 641, 1137},
    };
    for (const Case& c : cases)
    {
        Application::Shared().Reset();
        std::remove((home / "Info.json").c_str());
        std::remove((home / "Device.json").c_str());
        if (c.info)
            WriteText(home / "Info.json", c.info);
        if (c.device)
            WriteText(home / "Device.json", c.device);
        ShellOptions o;
        o.bundle = home.Path();
        o.screenWidth = c.optionWidth;
        o.screenHeight = c.optionHeight;
        ASSERT_TRUE(Application::Shared().Launch("RecordingDelegate", o)) << c.name;
        const std::shared_ptr<Screen> s = Screen::Main();
        EXPECT_DOUBLE_EQ(s->Bounds().size.width * s->Scale(), c.width) << c.name;
        EXPECT_DOUBLE_EQ(s->Bounds().size.height * s->Scale(), c.height) << c.name;
    }
    std::remove((home / "Info.json").c_str());
    std::remove((home / "Device.json").c_str());
    Application::Shared().Reset();
    SetCurrentDevice(DefaultDeviceProfile());
    Screen::ResetScreens();
}

TEST_F(ApplicationTest, ScenarioFileDrivesLifecycleAndTouches)
{
    Application& app = Application::Shared();
    app.Reset();
    WriteText(home / "s.json", R"({"events": [{"frame": 2, "do": "touchBegan", "id": 5, "x": 3, "y": 4},
        {"frame": 3, "do": "touchEnded", "id": 5, "x": 3, "y": 4}, {"frame": 4, "do": "resignActive"},
        {"frame": 5, "do": "nonsense"}, {"frame": 6, "do": "terminate"}]})");
    ShellOptions o;
    o.bundle = home.Path();
    o.scenario = home / "s.json";
    o.frames = 100;
    ASSERT_TRUE(app.Launch("RecordingDelegate", o));
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"launch", "launch", "active", "began 3,4 all=1 phase=0", "ended 3,4 all=1 phase=3", "resign", "terminate"}));
}

// The refresh observer sees each refresh before its scenario steps; a run length it sets
// ends the run there, and a Stop from it ends the run before that refresh runs.
TEST_F(ApplicationTest, TheRefreshObserverSeesEachRefreshFirstAndMaySetTheRunsLength)
{
    Application& app = Application::Shared();
    struct Case { int stopAt; std::vector<std::string> events; };
    for (const Case& c : {Case{-1, {"launch", "active", "refresh 0", "refresh 1", "refresh 2", "resign", "refresh 3", "refresh 4", "terminate"}},
                          Case{3, {"launch", "active", "refresh 0", "refresh 1", "refresh 2", "resign", "refresh 3"}}})
    {
        app.Reset();
        events.clear();
        WriteText(home / "s.json", R"({"events": [{"frame": 2, "do": "resignActive"}]})");
        ShellOptions o;
        o.bundle = home.Path();
        o.scenario = home / "s.json";
        o.frames = 100;
        ASSERT_TRUE(app.Launch("RecordingDelegate", o));
        app.SetRefreshObserver([&](uint64_t refresh) {
            events.push_back("refresh " + std::to_string(refresh));
            if (refresh == 0)
                app.SetRunLength(5);
            if (static_cast<int>(refresh) == c.stopAt)
                app.Stop(0);
        });
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(events, c.events) << c.stopAt;
        EXPECT_EQ(app.RefreshesRun(), c.stopAt < 0 ? 5u : 3u) << c.stopAt;
    }
    app.Reset();
}

// A step with "after" counts its frames from the refresh that logged a line holding that
// text (or, with a leading '^', starting with it); one whose line never comes never runs, and an
// "after" that is not a text drops the step.
TEST_F(ApplicationTest, ScenarioStepsWaitingForALoggedLineCountFromItsRefresh)
{
    Application& app = Application::Shared();
    app.Reset();
    WriteText(home / "s.json", R"({"events": [{"after": "HUD: shown", "frame": 2, "do": "touchBegan", "id": 5, "x": 3, "y": 4},
        {"after": "HUD: shown", "frame": 3, "do": "touchEnded", "id": 5, "x": 3, "y": 4},
        {"after": "never logged", "frame": 0, "do": "resignActive"}, {"after": 7, "frame": 0, "do": "resignActive"},
        {"after": "^window on top", "frame": 0, "do": "resignActive"}, {"after": "^Menus: window on top", "frame": 1, "do": "terminate"}]})");
    ShellOptions o;
    o.bundle = home.Path();
    o.scenario = home / "s.json";
    o.frames = 100;
    ASSERT_TRUE(app.Launch("RecordingDelegate", o));
    int ticks = 0;
    DisplayLink link([&] {
        ++ticks;
        events.push_back("tick " + std::to_string(ticks));
        // The line comes late and twice: the first one marks.
        if (ticks == 6 || ticks == 8)
            app.NoteLogLine("HUD: shown at frame " + std::to_string(ticks));
        if (ticks == 10)
            app.NoteLogLine("Menus: window on top");
    });
    link.AddToRunLoop(RunLoop::Main());
    EXPECT_EQ(app.Run(), 0);
    // Tick N runs in the loop's refresh N - 1: the line of tick 6 marks refresh 5.
    EXPECT_EQ(events, (std::vector<std::string>{"launch", "launch", "active", "tick 1", "tick 2", "tick 3", "tick 4", "tick 5", "tick 6", "tick 7",
                                                "began 3,4 all=1 phase=0", "tick 8", "ended 3,4 all=1 phase=3", "tick 9", "tick 10", "terminate"}));
}

// A step with "from" and "after" counts its frame from the refresh of the "from" line and plays it that
// far past the "after" line's: a step written for a run's first part lands at the same point of a later
// part. A frame before the "from" line's refresh plays at the "after" line's; a "from" line that comes
// only after the "after" line places nothing; a "from" that is not a text drops the step. With "since",
// the "after" line counts only once the "since" line has come.
TEST_F(ApplicationTest, ScenarioStepsCountingFromOneLineMoveTheirFramesPastAnother)
{
    Application& app = Application::Shared();
    app.Reset();
    WriteText(home / "s.json", R"({"events": [{"after": "part 1", "from": "part 0", "frame": 7, "do": "touchBegan", "id": 5, "x": 3, "y": 4},
        {"after": "part 1", "from": "part 0", "frame": 1, "do": "resignActive"},
        {"after": "part 0", "from": "part 1", "frame": 3, "do": "becomeActive"},
        {"after": "part 1", "from": 3, "frame": 0, "do": "becomeActive"},
        {"after": "part 1", "from": "part 0", "frame": 8, "do": "terminate"},
        {"after": "HUD: shown", "since": "part 1", "frame": 1, "do": "becomeActive"},
        {"after": "HUD: shown", "frame": 0, "do": "touchBegan", "id": 7, "x": 1, "y": 2}, {"after": "HUD: shown", "frame": 1, "do": "touchEnded", "id": 7, "x": 1, "y": 2},
        {"after": "HUD: shown", "since": 2, "frame": 0, "do": "resignActive"}]})");
    ShellOptions o;
    o.bundle = home.Path();
    o.scenario = home / "s.json";
    o.frames = 100;
    ASSERT_TRUE(app.Launch("RecordingDelegate", o));
    std::vector<uint64_t> ends;
    DisplayLink link([&] {
        const uint64_t tick = app.RefreshesRun() + 1;
        events.push_back("tick " + std::to_string(tick));
        if (tick == 4)
            app.NoteLogLine("Console: part 0 of the lines runs");
        if (tick == 10)
            app.NoteLogLine("Console: part 1 of the lines runs");
        // Once in part 0, then in part 1: the "since" step waits for the second.
        if (tick == 5 || tick == 12)
            app.NoteLogLine("HUD: shown at frame " + std::to_string(tick));
        ends.push_back(app.KnownRunEnd());
    });
    link.AddToRunLoop(RunLoop::Main());
    EXPECT_EQ(app.Run(), 0);
    // Part 0's line marks refresh 3, part 1's refresh 9: frame 7 plays at 13, frame 1 at 9 (due once
    // marked, so in the next refresh's pass), the terminate at 14. The HUD line of refresh 4 places the
    // touch without "since" (both its steps due by the next pass); the one after part 1's line, at
    // refresh 11, the "since" step, one frame on.
    EXPECT_EQ(events, (std::vector<std::string>{"launch", "launch", "active", "tick 1", "tick 2", "tick 3", "tick 4", "tick 5",
                                                "began 1,2 all=1 phase=0", "ended 1,2 all=1 phase=3", "tick 6", "tick 7",
                                                "tick 8", "tick 9", "tick 10", "resign", "tick 11", "tick 12", "active", "tick 13",
                                                "began 3,4 all=1 phase=0", "tick 14", "terminate"}));
    EXPECT_EQ(ends, (std::vector<uint64_t>{100, 100, 100, 100, 100, 100, 100, 100, 100, 14, 14, 14, 14, 14}));
}

// What a run draws with -draw-last counts back from this end: the frame limit, or sooner a
// terminate step once its frame is known; a waiting one's from the refresh of its line.
TEST_F(ApplicationTest, TheKnownRunEndIsTheFrameLimitOrAnEarlierTerminateOnceItsFrameIsKnown)
{
    Application& app = Application::Shared();
    const char* waits = R"({"after": "HUD: shown", "frame": 500, "do": "terminate"}, {"after": "HUD: shown", "frame": 1, "do": "resignActive"},
        {"after": "window on top", "frame": 3, "do": "terminate"})";
    struct Case { int frames; std::string steps; uint64_t before; };
    for (const Case& c : {Case{100, R"({"frame": 40, "do": "terminate"}, {"frame": 20, "do": "resignActive"})", 40},
                          Case{30, R"({"frame": 40, "do": "terminate"})", 30}, Case{0, R"({"frame": 40, "do": "terminate"})", 40},
                          Case{0, R"({"frame": 20, "do": "resignActive"})", 0}, Case{100, waits, 100}})
    {
        app.Reset();
        WriteText(home / "s.json", "{\"events\": [" + c.steps + "]}");
        ShellOptions o;
        o.bundle = home.Path();
        o.scenario = home / "s.json";
        o.frames = c.frames;
        ASSERT_TRUE(app.Launch("RecordingDelegate", o));
        EXPECT_EQ(app.KnownRunEnd(), c.before) << c.frames << " " << c.steps;
    }
    // The last case run: each refresh's view of the end.
    std::vector<uint64_t> ends;
    DisplayLink link([&] {
        const uint64_t tick = app.RefreshesRun() + 1;
        if (tick == 6)
            app.NoteLogLine("HUD: shown");
        if (tick == 10)
            app.NoteLogLine("Menus: window on top");
        ends.push_back(app.KnownRunEnd());
    });
    link.AddToRunLoop(RunLoop::Main());
    EXPECT_EQ(app.Run(), 0);
    // Refresh 5's line puts the first terminate at 505, past the limit; refresh 9's the second at 12.
    EXPECT_EQ(ends, (std::vector<uint64_t>{100, 100, 100, 100, 100, 100, 100, 100, 100, 12, 12, 12}));
    EXPECT_EQ(app.RefreshesRun(), 12u);
}

// A screenshot step hands its file and refresh to the program's writer at its refresh; the next
// one's refresh is known ahead (fixed, or once its line is logged) so the refreshes before it can
// draw. A step without a file, or with no writer installed, writes nothing.
TEST_F(ApplicationTest, ScenarioScreenshotStepsReachTheWriterAtTheirRefreshAndAreKnownAhead)
{
    Application& app = Application::Shared();
    app.Reset();
    WriteText(home / "s.json", R"({"events": [{"frame": 4, "do": "screenshot", "file": "a.png"}, {"frame": 2, "do": "screenshot"},
        {"after": "HUD: shown", "frame": 3, "do": "screenshot", "file": "b.png"}, {"frame": 9, "do": "screenshot", "file": ""},
        {"after": "never logged", "frame": 0, "do": "screenshot", "file": "c.png"}]})");
    ShellOptions o;
    o.bundle = home.Path();
    o.scenario = home / "s.json";
    o.frames = 10;
    ASSERT_TRUE(app.Launch("RecordingDelegate", o));
    EXPECT_TRUE(app.ScenarioTakesScreenshots());
    std::vector<std::string> written;
    app.SetScreenshotWriter([&](const std::string& file, uint64_t refresh) { written.push_back(file + " at " + std::to_string(refresh)); });
    std::vector<uint64_t> next;
    DisplayLink link([&] {
        next.push_back(app.NextKnownScreenshot());
        if (app.RefreshesRun() == 4)
            app.NoteLogLine("HUD: shown");
    });
    link.AddToRunLoop(RunLoop::Main());
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(written, (std::vector<std::string>{"a.png at 4", "b.png at 7"}));
    // The steps at 2 and 9 without a file count as known (they draw) but write nothing; refresh
    // 4's line makes the waiting one's refresh 7 known from refresh 5 on.
    EXPECT_EQ(next, (std::vector<uint64_t>{2, 2, 4, 4, 9, 7, 7, 9, 9, 0}));

    // Without a writer the step is refused; a scenario without screenshot steps takes none.
    app.Reset();
    ASSERT_TRUE(app.Launch("RecordingDelegate", o));
    EXPECT_EQ(app.Run(), 0);
    app.Reset();
    WriteText(home / "s.json", R"({"events": [{"frame": 1, "do": "resignActive"}]})");
    ASSERT_TRUE(app.Launch("RecordingDelegate", o));
    EXPECT_FALSE(app.ScenarioTakesScreenshots());
    EXPECT_EQ(app.NextKnownScreenshot(), 0u);
    app.Reset();
}

TEST_F(ApplicationTest, RotatingTheDeviceTransitionsASupportingController)
{
    struct Rotating : ViewController
    {
        int mask = 30;
        Size lastSize;
        AffineTransform lastTransform;
        int SupportedInterfaceOrientations() const override { return mask; }
        void ViewWillTransitionToSize(Size s, TransitionCoordinator* c) override { lastSize = s; lastTransform = c->targetTransform; }
    };
    auto vc = std::make_shared<Rotating>();
    vc->SetView(std::make_shared<View>());
    Window* w = KeyWindow();
    ASSERT_NE(w, nullptr);
    w->SetRootViewController(vc);
    Size before = w->Bounds().size;
    // The default screen is wider than high: the interface starts in landscape.
    EXPECT_EQ(Application::Shared().StatusBarOrientation(), 3);
    Application::Shared().RotateDevice(1);
    EXPECT_EQ(Application::Shared().StatusBarOrientation(), 1);
    EXPECT_EQ(vc->lastSize.width, before.height);
    EXPECT_EQ(w->Bounds().size.width, before.height);
    EXPECT_NEAR(std::atan2(vc->lastTransform.b, vc->lastTransform.a) * 57.29577951308232, -90, 1e-9);
    vc->mask = 2;
    Application::Shared().RotateDevice(4);
    EXPECT_EQ(Application::Shared().StatusBarOrientation(), 1);
}

TEST(ShellOptions, ParsesTheShellsOwnOptionsAndLeavesTheRest)
{
    EXPECT_FALSE(ShellOptions().fixedStep);
    EXPECT_FALSE(ShellOptions().paced);
    const char* argv[] = {"orvan-player", "-bundle", "/b", "-frames", "12", "-batchmode", "-window", "-frames", "x",
                          "-screen-width", "640", "-Screen-Height", "1136", "-screen-width", "0", "-screen-height", "99999999999999999999",
                          "-fixed-step", "-paced"};
    ShellOptions o = ParseShellOptions(19, argv);
    EXPECT_TRUE(o.fixedStep);
    EXPECT_TRUE(o.paced);
    EXPECT_EQ(o.bundle, "/b");
    EXPECT_EQ(o.frames, 12);
    EXPECT_TRUE(o.window);
    EXPECT_EQ(o.screenWidth, 640);     // the bad values after them are not taken
    EXPECT_EQ(o.screenHeight, 1136);
}

TEST(ViewTree, HitTestFindsTheFrontmostDeepestVisibleView)
{
    auto root = std::make_shared<View>(Rect{{0, 0}, {100, 100}});
    auto a = std::make_shared<View>(Rect{{10, 10}, {50, 50}});
    auto b = std::make_shared<View>(Rect{{20, 20}, {50, 50}});
    auto inner = std::make_shared<View>(Rect{{5, 5}, {10, 10}});
    root->AddSubview(a);
    root->AddSubview(b);
    a->AddSubview(inner);
    EXPECT_EQ(root->HitTest({25, 25}), b.get());
    root->BringSubviewToFront(a.get());
    EXPECT_EQ(root->HitTest({16, 16}), inner.get());
    a->hidden = true;
    EXPECT_EQ(root->HitTest({25, 25}), b.get());
    EXPECT_EQ(inner->ConvertToWindow({1, 1}).x, 16);
    b->RemoveFromSuperview();
    EXPECT_EQ(root->Subviews().size(), 1u);
}

TEST_F(ApplicationTest, ScenarioStepsDriveControllersTheAccelerometerAndTheKeyboard)
{
    Application& app = Application::Shared();
    app.Reset();
    MotionManager motion;
    std::vector<double> samples;
    motion.StartAccelerometerUpdates(1.0 / 60, [&](const Acceleration& a) { samples.push_back(a.x); });
    auto field = std::make_shared<TextInputView>(TextInputView::kTextField, Rect{{0, 0}, {100, 30}});
    std::vector<std::string> keyboard;
    NotificationCenter::Default().AddObserver(kKeyboardDidShowNotification, nullptr, [&](const Notification&) { keyboard.push_back("shown"); }, this);
    NotificationCenter::Default().AddObserver(kKeyboardDidHideNotification, nullptr, [&](const Notification&) { keyboard.push_back("hidden"); }, this);
    WriteText(home / "s.json", R"({"events": [{"frame": 1, "do": "controllerConnect", "profile": 1},
        {"frame": 2, "do": "controllerButton", "index": 0, "element": "a", "pressed": true},
        {"frame": 2, "do": "controllerAxis", "index": 0, "element": "dpadX", "value": -1},
        {"frame": 3, "do": "controllerPause", "index": 0},
        {"frame": 3, "do": "accelerometer", "x": 0.5, "y": 0, "z": -0.87},
        {"frame": 4, "do": "keyboardType", "text": "abc"}, {"frame": 4, "do": "keyboardBackspace"},
        {"frame": 5, "do": "keyboardDismiss"}, {"frame": 6, "do": "terminate"}]})");
    ShellOptions o;
    o.bundle = home.Path();
    o.scenario = home / "s.json";
    o.frames = 100;
    ASSERT_TRUE(app.Launch("RecordingDelegate", o));
    field->BecomeFirstResponder();
    ASSERT_EQ(app.Run(), 0);
    ASSERT_EQ(GameControllers::Count(), 1);
    ControllerState s;
    ASSERT_TRUE(GameControllers::Read(0, s));
    EXPECT_EQ(s.profile, ControllerState::kStandardProfile);
    EXPECT_TRUE(s.a.pressed);
    EXPECT_EQ(s.dpadX, -1.0f);
    EXPECT_EQ(samples, (std::vector<double>{0.5}));
    EXPECT_EQ(field->Text(), "ab");
    EXPECT_FALSE(field->IsFirstResponder());
    EXPECT_EQ(keyboard, (std::vector<std::string>{"shown", "hidden"}));
    NotificationCenter::Default().RemoveObserver(this);
    motion.StopAccelerometerUpdates();
}
