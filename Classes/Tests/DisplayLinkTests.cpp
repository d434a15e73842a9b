/*
 * Drives the shell's application object through display timing, rendering API selection, the
 * splash screen and touch input. Most tests build the UI, start the engine and then advance
 * display refreshes by hand, reading the frame counter or the shell's state afterwards. The API
 * test needs neither step and calls the selection directly, resetting it between cases.
 */
#include "Classes/Tests/ShellFixture.h"
#include "Platform/Foundation/Assert.h"

using namespace shelltest;

TEST_F(ShellTest, FrameIntervalFollowsTheTargetFrameRate)
{
    app->BuildUI();
    app->StartEngine();
    struct Case { int target; int interval; };
    // The interval is 60 divided by the target, rounded down: 60/40 gives 1 and 60/25 gives 2.
    // Targets above 60, zero and negative ones end at 1.
    for (Case c : {Case{60, 1}, Case{30, 2}, Case{20, 3}, Case{40, 1}, Case{25, 2}, Case{120, 1}, Case{0, 1}, Case{-3, 1}})
    {
        SetTargetFrameRate(c.target);
        EXPECT_EQ(app->GetDisplayLink()->FrameInterval(), c.interval) << c.target;
    }
    SetTargetFrameRate(60);
    // Starting the engine draws frames of its own, so the counter is cleared before counting.
    g_Frames = 0;
    pal::Application::Shared().AdvanceDisplayFrames(20);
    EXPECT_EQ(g_Frames, 20);
    SetTargetFrameRate(30);
    g_Frames = 0;
    pal::Application::Shared().AdvanceDisplayFrames(20);
    // An interval of 2 draws on every second refresh, so 20 refreshes give 10 frames.
    EXPECT_EQ(g_Frames, 10);
}

// Zero means different things before and after the link exists: at engine start it is replaced by
// 30, hence interval 2, while set on a running link it gives interval 1.
TEST_F(ShellTest, DisplayLinkMadeWithoutATargetRunsAtThirty)
{
    SetTargetFrameRate(0);
    app->BuildUI();
    app->StartEngine();
    EXPECT_EQ(PlayerGetTargetFrameRate(), 30);
    EXPECT_EQ(app->GetDisplayLink()->FrameInterval(), 2);
    SetTargetFrameRate(0);
    EXPECT_EQ(app->GetDisplayLink()->FrameInterval(), 1);
}

TEST_F(ShellTest, NoFramesWhilePausedOrResigned)
{
    app->BuildUI();
    app->StartEngine();
    g_Frames = 0;
    SetPlayerPauseState(2);
    pal::Application::Shared().AdvanceDisplayFrames(5);
    EXPECT_EQ(g_Frames, 0);
    // The pause is lifted before the resign flag is set, so the second zero is due to the flag
    // alone.
    SetPlayerPauseState(0);
    GetShellFlags().didResignActive = true;
    pal::Application::Shared().AdvanceDisplayFrames(5);
    EXPECT_EQ(g_Frames, 0);
    GetShellFlags().didResignActive = false;
    pal::Application::Shared().AdvanceDisplayFrames(5);
    // Refreshes that passed while frames were held back are not made up: five more give five
    // frames, not fifteen.
    EXPECT_EQ(g_Frames, 5);
}

// Entries are tried in list order and the first usable one wins, so {8, 11} stays with OpenGL ES 2
// although ES 3 follows. In {16, 5, 7, 11} the usable 11 is fourth and is not reached. An empty
// list gives ES 2.
TEST_F(ShellTest, ApiSelectionTakesTheFirstThreeEntriesAndFallsThroughMetal)
{
    struct Case { std::vector<int> list; int api; };
    const Case cases[] = {
        {{16, 11}, apiOpenGLES3},
        {{}, apiOpenGLES2},
        {{16}, apiNone},
        {{5, 8}, apiOpenGLES2},
        {{16, 5, 7, 11}, apiNone},   // only the first three count
        {{8, 11}, apiOpenGLES2},
    };
    for (const Case& c : cases)
    {
        // A second selection without this reset raises, as the check after the loop shows.
        ResetRenderingAPISelection();
        SetBuildGraphicsAPIs(c.list.data(), static_cast<int>(c.list.size()));
        app->SelectRenderingAPI();
        EXPECT_EQ(OrvanSelectedRenderingAPI(), c.api);
        EXPECT_EQ(GetSelectedGLESContext() != nullptr, c.api != apiNone);
    }
    EXPECT_THROW(app->SelectRenderingAPI(), pal::AssertionFailure);
    ResetRenderingAPISelection();
    // Caught by hand, since both the message and the line number carried by the assertion are
    // compared. ADD_FAILURE reports the case where nothing is thrown.
    try
    {
        app->RenderingAPI();
        ADD_FAILURE();
    }
    catch (const pal::AssertionFailure& e)
    {
        EXPECT_STREQ(e.what(), "[OrvanAppController renderingAPI] called before [OrvanAppController selectRenderingApi]");
        EXPECT_EQ(e.Line(), 106);
    }
    // Before 7.0 the OpenGL ES 3 entry is skipped without trying.
    GetShellFlags().ios70 = false;
    // The same list selected OpenGL ES 3 in the first case above; with that entry skipped, 16
    // alone leaves no API.
    const int list[] = {16, 11};
    SetBuildGraphicsAPIs(list, 2);
    app->SelectRenderingAPI();
    EXPECT_EQ(OrvanSelectedRenderingAPI(), apiNone);
}

TEST_F(ShellTest, UIShowsTheSplashUntilTheGameUIReplacesIt)
{
    infoJson = R"({"Orvan_LoadingActivityIndicatorStyle": 1})";
    WriteText(home / "Info.json", infoJson);
    // The bundle is loaded again before BuildUI, so the indicator style is in place when the
    // splash screen is made.
    pal::MainBundle().Load(home.Path());
    app->BuildUI();
    ASSERT_NE(SplashScreen::Instance(), nullptr);
    EXPECT_TRUE(app->GetWindow()->IsKeyWindow());
    EXPECT_FALSE(pal::AreViewAnimationsEnabled());
    ASSERT_NE(GetActivityIndicator(), nullptr);
    EXPECT_EQ(GetActivityIndicator()->Style(), 1);
    EXPECT_EQ(GetActivityIndicator()->Superview(), SplashScreen::Instance());
    app->StartEngine();
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(GetActivityIndicator(), nullptr);
    EXPECT_TRUE(GetShellFlags().applicationReady);
    EXPECT_TRUE(pal::AreViewAnimationsEnabled());
    EXPECT_EQ(app->GetWindow()->RootViewController(), app->GetRootViewController());
    EXPECT_EQ(app->GetRootView()->Superview(), app->GetWindow().get());
    // The game UI drew its first frames and presented one of them.
    EXPECT_GE(g_Frames, 1);
    EXPECT_GE(pal::LastPresentedFrame().count, 1u);
}

TEST_F(ShellTest, TouchesOnTheGameViewReachTheTouchTable)
{
    app->BuildUI();
    app->StartEngine();
    pal::Application& a = pal::Application::Shared();
    pal::Application::Shared().AdvanceDisplayFrames(1);
    a.TouchBegan(1, 284, 80);
    a.AdvanceDisplayFrames(1);
    ASSERT_EQ(GetTouchCount(), 1u);
    Touch t{};
    ASSERT_TRUE(GetTouch(0, t));
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, 0);
    // View points become pixels with the y axis flipped. 284 is half of 568, so x is 568; 80 is a
    // quarter of 320 from the top, so y is 640 * 0.75 = 480.
    EXPECT_FLOAT_EQ(t.position.x, 1136.0f * 284 / 568);
    EXPECT_FLOAT_EQ(t.position.y, 640.0f * (1 - 80.0f / 320));
    a.TouchEnded(1, 284, 80);
    a.AdvanceDisplayFrames(1);
    ASSERT_TRUE(GetTouch(0, t));
    // An ended touch stays in the table for one frame with phase 3, and the next frame removes it.
    EXPECT_EQ(t.phase, 3);
    a.AdvanceDisplayFrames(1);
    EXPECT_EQ(GetTouchCount(), 0u);
}
