/*
 * Checks orientation arithmetic on its own, then the running shell: which root view controller an
 * orientation selects, how the interface and the render surface follow, and which view and
 * rotation notifications are posted. The shell tests build the UI first, start the engine where a
 * surface is needed, and advance display frames so that pending layout and orientation requests
 * take effect. Device profile, shell flags, status bar cache and notification center are reached
 * through global accessors.
 */
#include "Classes/Tests/ShellFixture.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Foundation/Assert.h"

#include <cmath>

using namespace shelltest;

TEST(OrientationSupport, TransformsTurnOrientationsByTheTable)
{
    struct Case { int from; double angle; int expected; };
    // A turn by +90 degrees steps through 1, 3, 2, 4 and back to 1. So 1 turned by 90 gives 3, 3
    // turned by 180 gives 4, and 4 turned by -90 gives 2.
    for (Case c : {Case{1, M_PI / 2, 3}, Case{4, -M_PI / 2, 2}, Case{3, M_PI, 4}, Case{2, -M_PI, 1}, Case{1, 0, 1}, Case{2, M_PI / 2, 4}, Case{3, -M_PI / 2, 1}})
        EXPECT_EQ(OrientationAfterTransform(c.from, pal::AffineTransform::Rotation(c.angle)), c.expected) << c.from << " " << c.angle;
    testing::internal::CaptureStdout();
    // Orientation 0 is outside the table: it comes back unchanged and a line is printed, which is
    // why the output is captured.
    EXPECT_EQ(OrientationAfterTransform(0, pal::AffineTransform::Rotation(M_PI / 2)), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "rotation unhandled: 90\n");
    // 0.5 radians is about 28.6 degrees, not a multiple of a quarter turn, and that is an
    // assertion failure rather than a fallback.
    EXPECT_THROW(OrientationAfterTransform(1, pal::AffineTransform::Rotation(0.5)), pal::AssertionFailure);
    // Values out of range go to 1 and not to the nearest bound: 5 becomes 1, not 4.
    EXPECT_EQ(ClampOrientation(5), 1);
    EXPECT_EQ(ClampOrientation(-1), 1);
    EXPECT_EQ(ClampOrientation(4), 4);
    // The two functions must be inverse to each other for all 16 pairs, including from equal to
    // to.
    for (int from = 1; from <= 4; ++from)
        for (int to = 1; to <= 4; ++to)
            EXPECT_EQ(OrientationAfterTransform(from, TransformBetweenOrientations(from, to)), to) << from << "->" << to;
}

TEST_F(ShellTest, ViewControllersFollowTheRequestedOrientation)
{
    app->BuildUI();
    app->StartEngine();
    auto* locked = dynamic_cast<OrvanLockedViewController*>(app->GetRootViewController().get());
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->LockedOrientation(), 3);
    // The mask has one bit per orientation, 1 shifted left by its number: orientation 3 gives 8.
    EXPECT_EQ(locked->SupportedInterfaceOrientations(), 8);
    EXPECT_EQ(app->GetOrvanView()->ContentOrientation(), 3);

    // The engine asks for portrait: the locked portrait controller takes over,
    // the interface turns and the surface follows the new size.
    pal::Application::Shared().AdvanceDisplayFrames(1);   // the pending layout of the game UI
    GetScreenManager().SetRequestedOrientation(1);
    pal::Application::Shared().AdvanceDisplayFrames(2);
    EXPECT_EQ(app->InterfaceOrientation(), 1);
    EXPECT_NE(dynamic_cast<OrvanPortraitOnlyViewController*>(app->GetRootViewController().get()), nullptr);
    EXPECT_EQ(app->MainDisplay()->Surface()->systemW, 640u);
    EXPECT_EQ(app->MainDisplay()->Surface()->systemH, 1136u);
    EXPECT_EQ(GetScreenManager().GetScreenOrientation(), 1);

    // Auto-rotation: the default controller, whose mask is the allowed set.
    GetScreenManager().SetRequestedOrientation(kAutoRotation);
    // Orientations 1, 3 and 4 stay allowed, so the mask is 2 | 8 | 16; the missing 4 is the bit of
    // orientation 2.
    GetScreenManager().SetAllowedOrientation(kAllowPortraitUpsideDown, false);
    pal::Application::Shared().AdvanceDisplayFrames(1);
    auto* def = dynamic_cast<OrvanDefaultViewController*>(app->GetRootViewController().get());
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->SupportedInterfaceOrientations(), 2 | 8 | 16);

    // Creating a controller does not clamp: an orientation outside 1 to 4 throws here, where
    // ClampOrientation would return 1.
    EXPECT_THROW(app->CreateRootViewControllerForOrientation(0), pal::AssertionFailure);
    EXPECT_THROW(app->CreateOrvanViewControllerForOrientation(7), pal::AssertionFailure);
}

TEST_F(ShellTest, ViewNotificationsReachRegisteredListeners)
{
    app->BuildUI();
    std::vector<std::string> got;
    ViewControllerListener l;
    l.viewWillAppear = [&](const pal::Notification& n) { got.push_back(n.name); EXPECT_EQ(n.object, GetAppRootViewController()); };
    l.viewDidLayoutSubviews = [&](const pal::Notification& n) { got.push_back(n.name); };
    RegisterViewControllerListener(&l);
    // The listener left viewDidAppear unset, and registration adds no observer for an unset
    // callback.
    EXPECT_EQ(pal::NotificationCenter::Default().ObserverCount(kOrvanViewDidAppear), 0u);
    app->GetRootViewController()->ViewWillAppear(false);
    app->GetRootViewController()->ViewDidLayoutSubviews();
    // The listener and the list it writes to are locals, so it must leave the center before they
    // go. The call after this must add nothing to the two names heard.
    UnregisterViewControllerListener(&l);
    app->GetRootViewController()->ViewWillAppear(false);
    EXPECT_EQ(got, (std::vector<std::string>{"kOrvanViewWillAppear", "kOrvanViewDidLayoutSubviews"}));
}

TEST_F(ShellTest, StatusBarFollowsTheInformationDictionary)
{
    OrvanDefaultViewController vc;
    ResetStatusBarCache();
    EXPECT_TRUE(vc.PrefersStatusBarHidden());   // absent: hidden
    EXPECT_EQ(vc.PreferredStatusBarStyle(), 0);
    WriteText(home / "Info.json", R"({"UIStatusBarHidden": false, "UIStatusBarStyle": "UIStatusBarStyleBlackTranslucent"})");
    pal::MainBundle().Load(home.Path());
    EXPECT_TRUE(vc.PrefersStatusBarHidden());    // read once and kept
    ResetStatusBarCache();
    EXPECT_FALSE(vc.PrefersStatusBarHidden());
    EXPECT_EQ(vc.PreferredStatusBarStyle(), 1);
    // The cache outlives the controller; without this, values read from this Info.json would carry
    // over into later tests.
    ResetStatusBarCache();
}

TEST_F(ShellTest, SnapshotViewOnlyFromSystemEight)
{
    app->BuildUI();
    EXPECT_NE(app->CreateSnapshotView(), nullptr);
    // The flag is looked up when the snapshot is asked for, not fixed by BuildUI: the same app now
    // returns null.
    GetShellFlags().ios80 = false;
    EXPECT_EQ(app->CreateSnapshotView(), nullptr);
}

TEST_F(ShellTest, AutorotationFollowsTheDeviceThroughTheSizeTransition)
{
    GetScreenManager().SetRequestedOrientation(kAutoRotation);
    app->BuildUI();
    app->StartEngine();
    pal::Application::Shared().AdvanceDisplayFrames(1);
    ASSERT_NE(dynamic_cast<OrvanDefaultViewController*>(app->GetRootViewController().get()), nullptr);
    int posted = 0;
    // The observer captures a local counter by reference, so it is removed by its token at the
    // end.
    auto token = pal::NotificationCenter::Default().AddObserver(kOrvanInterfaceWillChangeOrientation, nullptr, [&](const pal::Notification&) { ++posted; });
    pal::Application::Shared().RotateDevice(1);
    pal::Application::Shared().AdvanceDisplayFrames(1);
    EXPECT_EQ(app->InterfaceOrientation(), 1);
    EXPECT_EQ(app->GetOrvanView()->ContentOrientation(), 1);
    EXPECT_EQ(app->MainDisplay()->Surface()->systemW, 640u);
    EXPECT_EQ(posted, 0);   // the size transition posts no orientation notification
    // Before 8.0 the rotation callbacks run instead, and they do post.
    pal::DeviceProfile d = pal::CurrentDevice();
    d.systemVersion = "7.1";
    pal::SetCurrentDevice(d);
    // No frame is advanced after this call: on the older system the rotation and its notification
    // are complete when it returns.
    pal::Application::Shared().RotateDevice(3);
    EXPECT_EQ(app->InterfaceOrientation(), 3);
    EXPECT_EQ(posted, 1);
    pal::NotificationCenter::Default().RemoveObserver(token);
}
