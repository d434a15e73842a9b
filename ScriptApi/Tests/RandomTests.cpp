/*
 * Checks the script-side Random against stored reference values and a published xorshift sequence.
 * The generator has one shared state, so each test first seeds it or sets its four words, then
 * draws and compares the results, the state or both. The order and number of draws matter: one
 * draw too many shifts every later value. The fixture saves the state before a test and puts it
 * back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Tests/ReferenceValues.h"

using OrvanEngine::Random;
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;

namespace
{
class ScriptRandom : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before the first Random call, which is the get_state on the next line.
        RegisterRandomBindings();
        saved = Random::get_state();
    }
    void TearDown() override { Random::set_state(saved); }

    // The tolerance is 4e-7 for expected values up to 1 in size and grows in proportion above
    // that: 10 allows 4e-6.
    static void ExpectNear(float actual, float expected)
    {
        // The sphere draws go through single-precision sin, cos and pow.
        EXPECT_NEAR(actual, expected, 4e-7f * std::fmax(1.0f, std::fabs(expected)));
    }
    Random::State saved{};
};
}

TEST_F(ScriptRandom, SeedsGiveTheReferenceStatesAndDraws)
{
    for (const SeedCase& c : kSeedCases)
    {
        Random::InitState(c.seed);
        const Random::State s = Random::get_state();
        EXPECT_EQ(s.s0, c.state[0]) << c.seed;
        EXPECT_EQ(s.s1, c.state[1]) << c.seed;
        EXPECT_EQ(s.s2, c.state[2]) << c.seed;
        EXPECT_EQ(s.s3, c.state[3]) << c.seed;
        // Each draw is the new last word.
        for (uint32_t draw : c.draws)
        {
            Random::get_value();
            // The state word is compared rather than the float, because the float depends on just
            // the low 23 bits and would miss an error in the others.
            EXPECT_EQ(Random::get_state().s3, draw) << c.seed;
        }
    }
}

TEST_F(ScriptRandom, PublishedXor128SequenceFromItsPublishedState)
{
    Random::set_state({123456789u, 362436069u, 521288629u, 88675123u});
    const uint32_t published[] = {3701687786u, 458299110u, 2500872618u};
    for (uint32_t v : published)
    {
        // Used for its one draw; the result is dropped. The bounds must differ, since equal bounds
        // do not draw.
        Random::RangeInt(0, 2);
        EXPECT_EQ(Random::get_state().s3, v);
    }
}

TEST_F(ScriptRandom, DistributionsMatchTheReference)
{
    for (int i = 0; i < 2; ++i)
    {
        const int32_t seed = kDistributionSeeds[i];
        // Each distribution starts again from the same seed, so a wrong number of draws in one
        // cannot upset the next.
        Random::InitState(seed);
        for (float v : kValueDraws[i])
            EXPECT_EQ(Random::get_value(), v) << seed;
        Random::InitState(seed);
        for (float v : kRangeDraws[i])
            EXPECT_EQ(Random::Range(-3.5f, 10.0f), v) << seed;
        Random::InitState(seed);
        for (int32_t v : kRangeIntDraws[i])
            EXPECT_EQ(Random::RangeInt(0, 100), v) << seed;
        Random::InitState(seed);
        for (int32_t v : kRangeIntReversed[i])
            EXPECT_EQ(Random::RangeInt(10, 0), v) << seed;
        Random::InitState(seed);
        for (int32_t v : kRangeIntAroundZero[i])
            EXPECT_EQ(Random::RangeInt(-5, 5), v) << seed;
        Random::InitState(seed);
        // The span is 2^32 - 1, which does not fit in int32_t, so this fails if the width is
        // computed in signed arithmetic.
        for (int32_t v : kRangeIntWidest[i])
            EXPECT_EQ(Random::RangeInt(INT32_MIN, INT32_MAX), v) << seed;

        // The three shape loops share this one seeding and must stay in this order, as the
        // reference values continue from one loop to the next.
        Random::InitState(seed);
        for (int k = 0; k < 3; ++k)
        {
            const Vector3 p = Random::get_insideUnitSphere();
            // The reference is a flat list of x, y, z, so point k = 2 is at 6, 7 and 8. The circle
            // uses pairs instead.
            ExpectNear(p.x, kInsideSphere[i][3 * k]);
            ExpectNear(p.y, kInsideSphere[i][3 * k + 1]);
            ExpectNear(p.z, kInsideSphere[i][3 * k + 2]);
            EXPECT_LE(p.get_magnitude(), 1.0f + 1e-6f);
        }
        for (int k = 0; k < 3; ++k)
        {
            const Vector3 p = Random::get_onUnitSphere();
            ExpectNear(p.x, kOnSphere[i][3 * k]);
            ExpectNear(p.y, kOnSphere[i][3 * k + 1]);
            ExpectNear(p.z, kOnSphere[i][3 * k + 2]);
            EXPECT_NEAR(p.get_magnitude(), 1.0f, 1e-6f);
        }
        for (int k = 0; k < 3; ++k)
        {
            const Vector2 p = Random::get_insideUnitCircle();
            ExpectNear(p.x, kInsideCircle[i][2 * k]);
            ExpectNear(p.y, kInsideCircle[i][2 * k + 1]);
        }
        // Exactly as many draws as the reference made.
        const Random::State s = Random::get_state();
        // Each draw moves the words down by one, so s0 is the word drawn three draws before s3,
        // and a miscount shows in both.
        EXPECT_EQ(s.s0, kStateAfterSpheres[i][0]);
        EXPECT_EQ(s.s3, kStateAfterSpheres[i][3]);
    }
}

TEST_F(ScriptRandom, StateRoundTripsAndEqualBoundsDoNotDraw)
{
    Random::InitState(99);
    Random::get_value();
    const Random::State mark = Random::get_state();
    float first[5];
    for (float& v : first)
        v = Random::Range(-1.0f, 1.0f);
    // Going back to the mark must replay the same five values bit for bit, hence the exact
    // comparison.
    Random::set_state(mark);
    for (float v : first)
        EXPECT_EQ(Random::Range(-1.0f, 1.0f), v);

    const Random::State before = Random::get_state();
    EXPECT_EQ(Random::RangeInt(5, 5), 5);
    const Random::State after = Random::get_state();
    EXPECT_TRUE(before.s0 == after.s0 && before.s1 == after.s1 && before.s2 == after.s2 && before.s3 == after.s3);

    // Reversed bounds still include the first and exclude the second, so the results run from 1 to
    // 10 and 0 must not appear.
    for (int i = 0; i < 200; ++i)
    {
        const int32_t v = Random::RangeInt(10, 0);
        EXPECT_TRUE(v >= 1 && v <= 10) << v;
    }
}

TEST_F(ScriptRandom, UnitFloatReachesOneExactly)
{
    // x = 0 and w = 0x7FFFF0 make the next draw 0x7FFFFF: all 23 low bits set.
    Random::set_state({0u, 5u, 6u, 0x7FFFF0u});
    // With x = 0 the draw is w ^ (w >> 19), here 0x7FFFF0 ^ 0xF. The result is exactly 1 only if
    // the divisor is 0x7FFFFF; dividing by 0x800000 would fall just short.
    EXPECT_EQ(Random::get_value(), 1.0f);
    // With x and w both 0 the draw is 0, the lower end of the range. The words 5 and 6 do not
    // enter this draw.
    Random::set_state({0u, 5u, 6u, 0u});
    EXPECT_EQ(Random::get_value(), 0.0f);
}
