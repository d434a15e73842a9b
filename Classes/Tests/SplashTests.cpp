/*
 * Checks how the splash screen picks its launch image and which orientations it allows. The first
 * test calls the naming function directly with sizes, scales and flags; the second runs the
 * shell's UI build over a rewritten Info.json.
 */
#include "Classes/Tests/ShellFixture.h"

using namespace shelltest;

TEST(SplashScreen, LaunchImageNamesFollowScreenScaleIdiomAndOrientation)
{
    SplashFlags phone;
    EXPECT_EQ(LaunchImageName({320, 568}, 2, 0, 1, phone, true, true), "LaunchImage-700-568h@2x");
    // The 667h name keeps the @2x suffix even at scale 3, unlike the 736h name below.
    EXPECT_EQ(LaunchImageName({375, 667}, 3, 0, 1, phone, true, true), "LaunchImage-800-667h@2x");
    SplashFlags aware;
    aware.orientationAware = true;
    aware.landscapeLeft = aware.landscapeRight = true;
    // In landscape the 736 comes from the width: the name uses the longer side.
    EXPECT_EQ(LaunchImageName({736, 414}, 3, 0, 3, aware, true, true), "LaunchImage-800-Landscape-736h@3x");
    SplashFlags pad;
    pad.orientationAware = true;
    pad.portrait = true;
    EXPECT_EQ(LaunchImageName({768, 1024}, 2, 1, 1, pad, true, true), "LaunchImage-700-Portrait@2x~ipad");
    EXPECT_EQ(LaunchImageName({768, 1024}, 1, 1, 1, pad, false, false), "LaunchImage-Portrait~ipad");
    EXPECT_EQ(LaunchImageName({320, 480}, 1, 0, 1, phone, false, false), "LaunchImage");
}

TEST_F(ShellTest, PhoneSplashKeepsPortraitWhenBothAreListedAndReportsTheScreen)
{
    infoJson = R"({"UISupportedInterfaceOrientations": ["UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortraitUpsideDown",
        "UIInterfaceOrientationLandscapeLeft"]})";
    // SetUp has already loaded the default file, so the new one must be written and loaded before
    // BuildUI.
    WriteText(home / "Info.json", infoJson);
    pal::MainBundle().Load(home.Path());
    WriteText(home / "LaunchImage-700-568h@2x.png", "png");
    app->BuildUI();
    ASSERT_NE(SplashScreenController::Instance(), nullptr);
    // Bits 2 and 4 are portrait and upside-down portrait; the listed landscape is dropped.
    EXPECT_EQ(SplashScreenController::Instance()->SupportedInterfaceOrientations(), 2 | 4);
    EXPECT_EQ(SplashScreen::Instance()->ImageName(), "LaunchImage-700-568h@2x");
    EXPECT_EQ(SplashScreen::Instance()->ImagePath(), home / "LaunchImage-700-568h@2x.png");
    EXPECT_EQ(GetActivityIndicator(), nullptr);   // no style key: no indicator
    // A portrait-only splash turns the interface: the screen is reported upright.
    EXPECT_EQ(GetIPhoneScreenState().systemWidth, 640);
    EXPECT_EQ(GetIPhoneScreenState().systemHeight, 1136);
}
