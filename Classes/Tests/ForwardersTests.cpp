/*
 * Checks the small functions through which the shell asks the engine for display records, mouse
 * position, background running, graphics APIs and key codes. One test walks through them, first
 * without a display manager and then with the UI built, replacing engine services for a while to
 * control the answers.
 */
#include "Classes/Tests/ShellFixture.h"

#include "Runtime/Player/PlayerEngineServices.h"

using namespace shelltest;

TEST_F(ShellTest, TheShellReachesDisplayRecordsAndTheSmallQueries)
{
    // No display manager yet: no records.
    EXPECT_EQ(PlayerGetDisplayRecord(0), nullptr);
    app->BuildUI();
    const PlayerDisplayRecord* r = PlayerGetDisplayRecord(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->screen, pal::Screen::Main().get());
    EXPECT_EQ(r->systemWidth, 1136);
    EXPECT_EQ(r->systemHeight, 640);
    EXPECT_GT(r->renderingWidth, 0);
    // An index with no display behind it gives null, a negative one included.
    EXPECT_EQ(PlayerGetDisplayRecord(1), nullptr);
    EXPECT_EQ(PlayerGetDisplayRecord(8), nullptr);
    EXPECT_EQ(PlayerGetDisplayRecord(-1), nullptr);

    // Starting from 5 shows that the call writes zeros even when it returns 0.
    float x = 5, y = 5;
    EXPECT_EQ(PlayerDisplayRelativeMouseAt(10, 10, &x, &y), 0);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    // Before the global managers load the flag reads false whatever the settings say.
    PlayerEngineServices saved = GetPlayerEngineServices();
    GetPlayerEngineServices().runInBackground = [] { return true; };
    EXPECT_FALSE(PlayerRunsInBackground());
    // The build's list as rendering APIs, unknown values kept as 0 in their places.
    GetPlayerEngineServices().graphicsAPIs = [](int capacity, int* out) {
        const int build[] = {16, 5, 11, 8};
        int n = 0;
        for (; n < capacity && n < 4; ++n)
            out[n] = build[n];
        return n;
    };
    int apis[4] = {};
    ASSERT_EQ(PlayerGetRenderingAPIs(4, apis), 4);
    EXPECT_EQ(apis[0], apiMetal);
    EXPECT_EQ(apis[1], 0);
    EXPECT_EQ(apis[2], apiOpenGLES3);
    EXPECT_EQ(apis[3], apiOpenGLES2);
    GetPlayerEngineServices() = saved;
    EXPECT_EQ(PlayerKeyNameToCode("joystick 1 button 0"), 350);
    // A name that matches no key gives 0.
    EXPECT_EQ(PlayerKeyNameToCode("Joystick"), 0);
    EXPECT_FALSE(PlayerIsGyroAvailable());
}
