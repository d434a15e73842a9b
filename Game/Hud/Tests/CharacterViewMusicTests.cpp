// The music's cross-fade: which track sounds and how loud, frame by frame, as the
// requests and the player's music setting change.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Game/Hud/CharacterViews/MusicCrossFade.h"

namespace Game::Hud::test
{
namespace
{
// One step of a fade: the first three fields go in, the last three are what must hold after it.
// The table fills them by position, so reordering the fields would change the meaning of each row
// without a compile error.
struct MusicFrame
{
    int32_t request = -1; // -1: no new request this frame
    bool enabled = true;
    float seconds = 1.0f / 60;
    int32_t current = 0;   // after the step
    float volumeOf1 = 0, volumeOf2 = 0;
};

// The frames run in order on one fade, so each expectation builds on the frames before it.
struct MusicCase
{
    const char* name;
    std::vector<MusicFrame> frames;
};

TEST(MusicCrossFadeSteps, TracksFadeInOutAndAcrossByTheSettingAndTheRequests)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the crossing case 0.075 s of 0.3 s is a quarter, hence 0.25 against 0.75. Another 0.15 s
    // makes three quarters, and the last 0.075 s completes it. Only then does the current track
    // turn from 2 to 1. The step that starts a fade does not advance it: the first row passes 0.01
    // s and still expects volume 0.
    const MusicCase table[] = {
        {"from silence a track comes in over 0.05 s",
         {{2, true, 0.01f, 0, 0, 0}, {-1, true, 0.025f, 0, 0, 0.5f}, {-1, true, 0.025f, 2, 0, 1}, {-1, true, 0.5f, 2, 0, 1}}},
        {"a change crosses over 0.3 s, the old track falling as the new rises",
         {{2, true, 0, 0, 0, 0}, {-1, true, 0.05f, 2, 0, 1}, {1, true, 0, 2, 0, 1}, {-1, true, 0.075f, 2, 0.25f, 0.75f},
          {-1, true, 0.15f, 2, 0.75f, 0.25f}, {-1, true, 0.075f, 1, 1, 0}}},
        {"the setting off fades the track out; on again brings it back",
         {{2, true, 0, 0, 0, 0}, {-1, true, 0.05f, 2, 0, 1}, {-1, false, 0, 2, 0, 1}, {-1, false, 0.15f, 2, 0, 0.5f},
          {-1, false, 0.15f, 0, 0, 0}, {-1, false, 1, 0, 0, 0}, {-1, true, 0, 0, 0, 0}, {-1, true, 0.05f, 2, 0, 1}}},
        {"with the setting off nothing starts, whatever is asked",
         {{2, false, 1, 0, 0, 0}, {1, false, 1, 0, 0, 0}, {-1, false, 1, 0, 0, 0}}},
        {"music 0 fades the track out",
         {{1, true, 0, 0, 0, 0}, {-1, true, 0.05f, 1, 1, 0}, {0, true, 0, 1, 1, 0}, {-1, true, 0.3f, 0, 0, 0}}},
        {"a request during a fade waits for its end, then crosses again",
         {{2, true, 0, 0, 0, 0}, {1, true, 0.025f, 0, 0, 0.5f}, {-1, true, 0.025f, 2, 0, 1}, {-1, true, 0, 2, 0, 1},
          {-1, true, 0.3f, 1, 1, 0}}},
        {"a step that is not finite or is negative moves nothing",
         {{2, true, 0, 0, 0, 0}, {-1, true, nan, 0, 0, 0}, {-1, true, -1, 0, 0, 0},
          {-1, true, std::numeric_limits<float>::infinity(), 0, 0, 0}, {-1, true, 0.05f, 2, 0, 1}}},
    };
    for (const MusicCase& c : table)
    {
        MusicCrossFade fade;
        for (size_t i = 0; i < c.frames.size(); ++i)
        {
            const MusicFrame& f = c.frames[i];
            // 0 is a real request, the one that fades the music out, so only the negative marker
            // is skipped.
            if (f.request >= 0)
                fade.Request(f.request);
            // The request goes in before the step, so the same frame can start its fade.
            fade.Step(f.enabled, f.seconds);
            const std::string where = std::string(c.name) + ", frame " + std::to_string(i);
            EXPECT_EQ(fade.get_Current(), f.current) << where;
            // Volumes come from summed float steps, so they are compared with a tolerance; the
            // track number is compared exactly.
            EXPECT_NEAR(fade.VolumeOf(1), f.volumeOf1, 1e-5f) << where;
            EXPECT_NEAR(fade.VolumeOf(2), f.volumeOf2, 1e-5f) << where;
            EXPECT_EQ(fade.VolumeOf(0), 0.0f) << where << ": no track plays as 0";
        }
    }
}

TEST(MusicCrossFadeSteps, AStepReportsTheStartAndTheEndOfAFadeOnly)
{
    MusicCrossFade fade;
    EXPECT_FALSE(fade.Step(true, 1)) << "nothing asked";
    fade.Request(2);
    // A step of zero seconds is enough to start the fade and report it.
    EXPECT_TRUE(fade.Step(true, 0));
    EXPECT_EQ(fade.get_Incoming(), 2);
    EXPECT_EQ(fade.get_Outgoing(), 0);
    EXPECT_FALSE(fade.Step(true, 0.02f));
    // 0.02 s and 0.03 s add up to the whole 0.05 s fade-in, so this step reports the end.
    EXPECT_TRUE(fade.Step(true, 0.03f));
    EXPECT_FALSE(fade.IsFading());
    EXPECT_EQ(fade.get_Incoming(), 0);
    EXPECT_FALSE(fade.Step(true, 1)) << "the track plays on";
    fade.Request(1);
    EXPECT_TRUE(fade.Step(true, 0));
    // Track 2 is now playing, so this fade has both an outgoing and an incoming track, unlike the
    // first one out of silence.
    EXPECT_EQ(fade.get_Outgoing(), 2);
    EXPECT_EQ(fade.get_Incoming(), 1);
}
} // namespace
} // namespace Game::Hud::test
