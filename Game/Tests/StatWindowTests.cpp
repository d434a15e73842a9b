// The stat window's per-second averages over its timed samples, and the
// proportional curve.
#include <gtest/gtest.h>

#include "Game/Gameplay/Floors/StatWindow.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
TEST(StatWindow, AveragesAliveSamplesOfKindsOneToFourOverTheTimeRecordedAtMostTheWindow)
{
    // Four slots and a 30 s window; the four records below fill it exactly.
    StatWindow w(4, 30);
    EXPECT_EQ(w.GetDivisor(), 30.0f) << "nothing recorded yet: the window, not 0";
    w.Record(1, 10);
    w.Record(1, 20);
    w.Record(2, 5);
    w.Record(5, 100);
    // Only 10 s are recorded, less than the window, so the divisor is 10: kind 1 gives (10 + 20) /
    // 10 = 3 and kind 2 gives 5 / 10 = 0.5. Kind 5 has no output, so its 100 shows up nowhere.
    w.Tick(10);
    double a = 0, b = 0, c = 0, d = 0;
    w.GetAverages(a, b, c, d);
    EXPECT_DOUBLE_EQ(a, 3.0);
    EXPECT_DOUBLE_EQ(b, 0.5);
    EXPECT_EQ(c, 0.0);
    EXPECT_EQ(d, 0.0);
    w.Tick(40);
    w.GetAverages(a, b, c, d);
    EXPECT_EQ(a + b + c + d, 0.0) << "every sample expired";
    EXPECT_EQ(w.GetDivisor(), 30.0f);
    w.Reset();
    EXPECT_EQ(w.GetDivisor(), 30.0f);
}

TEST(StatWindow, ARecordIntoAFullWindowOverwritesTheSampleWithTheLeastLifetimeLeft)
{
    StatWindow w(4, 30);
    for (int i = 0; i < 4; ++i)
    {
        w.Record(1, i);
        w.Tick(1);
    }
    // The first record has 26 s left, the last 29 s: the first goes.
    w.Record(3, 99);
    EXPECT_EQ(w.get_Samples()[0].kind, 3);
    EXPECT_EQ(w.get_Samples()[0].value, 99);
    w.Record(3, 98);
    EXPECT_EQ(w.get_Samples()[1].value, 98) << "then the next oldest";
}

struct ProportionalCurveTest : GameWorld
{
};

TEST_F(ProportionalCurveTest, InterpolatesBetweenPointsAndBeyondTheLastThroughTheOrigin)
{
    ProportionalCurve curve;
    // At 15, halfway between the points, the result is 5 + 0.5 * (15 - 5) = 10. At 40 it is 40 *
    // 15 / 20 = 30, where the last segment's slope of 1 would give 35.
    curve.points = {{10, 5}, {20, 15}};
    EXPECT_DOUBLE_EQ(curve.Evaluate(15), 10);
    EXPECT_DOUBLE_EQ(curve.Evaluate(10), 5);
    EXPECT_DOUBLE_EQ(curve.Evaluate(40), 30) << "along the line through the origin, not the last segment's slope";
    ScriptLogCapture log;
    // An input below the first point and a curve without points both give 0 and log the same
    // message, hence two.
    EXPECT_EQ(curve.Evaluate(5), 0);
    EXPECT_EQ(ProportionalCurve().Evaluate(1), 0);
    EXPECT_EQ(MessagesWith(log, "below the curve's first point").size(), 2u);
}
} // namespace
} // namespace Game::test
