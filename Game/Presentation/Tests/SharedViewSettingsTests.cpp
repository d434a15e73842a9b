// The views' shared settings: the flash's curve follows its peak, rise and fall; values the
// views cannot use are refused by name, the same refusal the data builder gives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Presentation/Effects/EffectPalette.h"

namespace Game::test
{
namespace
{
TEST(SharedViewSettings, TheFlashRisesToItsPeakOverItsRiseAndFallsBackOverItsFall)
{
    SharedViewSettings slow;
    slow.hitFlashPeak = 1.0f;
    slow.hitFlashRise = 0.2f;
    slow.hitFlashFall = 0.4f;
    struct Case
    {
        const SharedViewSettings* settings;
        float t, alpha;
    };
    const SharedViewSettings standard;
    for (const Case& c : std::vector<Case>{{&standard, 0.075f, 0.6f}, {&standard, 0.1125f, 0.3f}, {&standard, 0.15f, -1},
                                           {&slow, 0.1f, 0.5f}, {&slow, 0.2f, 1.0f}, {&slow, 0.5f, 0.25f}, {&slow, 0.6f, -1}, {&slow, NAN, -1}, {&slow, -0.1f, -1}})
        EXPECT_NEAR(c.settings->HitFlashAlpha(c.t), c.alpha, 1e-5f) << c.t;
    EXPECT_EQ(standard.Describe(), "flash 0.6 over 0.075 s and back over 0.075 s, views grow from 0.5 over 0.5 s");
}

TEST(SharedViewSettings, ValuesTheViewsCannotUseAreRefusedByName)
{
    struct Case
    {
        float SharedViewSettings::*field;
        float value;
        const char* reason;
    };
    const std::vector<Case> cases{
        {&SharedViewSettings::hitFlashPeak, 1.0f, ""},
        {&SharedViewSettings::hitFlashPeak, 0.0f, "hitFlashPeak: a strength above 0 and at most 1 is expected"},
        {&SharedViewSettings::hitFlashPeak, 1.5f, "hitFlashPeak: a strength above 0 and at most 1 is expected"},
        // A rise of 0 would divide by it.
        {&SharedViewSettings::hitFlashRise, 0.0f, "hitFlashRise: seconds above 0 and at most 5 are expected"},
        {&SharedViewSettings::hitFlashFall, INFINITY, "hitFlashFall: seconds above 0 and at most 5 are expected"},
        {&SharedViewSettings::growFrom, NAN, "growFrom: a size above 0 and at most 1 is expected"},
        // 0 s: the view is at its size at once.
        {&SharedViewSettings::growSeconds, 0.0f, ""},
        {&SharedViewSettings::growSeconds, -1.0f, "growSeconds: seconds from 0 to 10 are expected"},
    };
    for (const Case& c : cases)
    {
        SharedViewSettings settings;
        settings.*c.field = c.value;
        EXPECT_EQ(SharedViewSettings::Refusal(settings), c.reason) << c.value;
    }
}
} // namespace
} // namespace Game::test
