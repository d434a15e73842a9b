// Particle random numbers, curves and gradients against references worked out
// without the engine: the xorshift128 recurrence transcribed in Python, direct key
// evaluation and dense sampling of the curves, and the byte arithmetic of blends.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Graphics/Particles/ParticleCurves.h"

TEST(ParticleRandom, PerParticleValuesAndGeneratorsFollowTheXorshiftRecurrence)
{
    struct Case
    {
        uint32_t seed, key;
        float r01;
        uint32_t byte;
    };
    // Reference values from a Python transcription of the seeding and the first step.
    const Case cases[] = {
        {0, 0, 0.5841396450996399f, 149},
        {7, 0x96AA4DE3u, 0.8086007833480835f, 207},
        // seed + key wraps round 2^32 to the (0, 0) case.
        {0xFFFFFFFFu, 1, 0.5841396450996399f, 149},
        {123456, 0x591BC05Cu, 0.6614428162574768f, 169},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ParticleRandom01(c.seed, c.key), c.r01) << c.seed << " " << c.key;
        EXPECT_EQ(ParticleRandomByte(c.seed, c.key), c.byte) << c.seed << " " << c.key;
    }
    ParticleRandomState s;
    s.Seed(7);
    const uint32_t expected[] = {1547616050u, 240545680u, 1817771249u, 3299505964u, 1841596324u};
    for (uint32_t e : expected)
        EXPECT_EQ(s.Next(), e);
    // The scale reaches exactly 1 for the largest 23-bit value.
    EXPECT_EQ(static_cast<float>(0x7FFFFFu) * 1.1920930376e-07f, 1.0f);
}

namespace
{
AnimationCurve Curve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve c;
    for (const Keyframe& k : keys)
        c.m_Curve.push_back(k);
    c.InvalidateCache();
    return c;
}
} // namespace

TEST(ParticleCurves, FastFormsEqualDirectKeyEvaluationAndQualifyOnlyForShortCurvesOverZeroToOne)
{
    MinMaxCurve c;
    c.minMaxState = kMMCurve;
    c.scalar = 2.5f;
    c.maxCurve = Curve({Keyframe(0.0f, 0.0f, 0.0f, 3.0f), Keyframe(0.5f, 1.0f, -1.0f, 0.5f), Keyframe(1.0f, 0.25f, -2.0f, 0.0f)});
    ASSERT_TRUE(c.RebuildCubic());
    EXPECT_EQ(c.cubicMax.splitTime, 0.5f);
    for (int i = 0; i <= 100; ++i)
    {
        const float t = i / 100.0f;
        EXPECT_NEAR(c.Evaluate(t, 0.3f), c.maxCurve.EvaluateWithoutCache(t) * 2.5f, 1e-5f) << t;
    }
    struct Case
    {
        float first, last;
        int keys;
        bool valid;
        float tolerance;   // the fast form starts at time 0, not at a first key slightly after it
    };
    const Case cases[] = {
        {0.0f, 1.0f, 2, true, 1e-5f},
        {0.00005f, 0.99995f, 2, true, 1e-4f},   // within 1e-4 of the ends
        {0.0002f, 1.0f, 2, false, 1e-5f},
        {0.0f, 1.0f, 4, false, 1e-5f},          // more than three keys: the plain curve
    };
    for (const Case& k : cases)
    {
        MinMaxCurve m;
        m.minMaxState = kMMCurve;
        m.maxCurve = Curve({Keyframe(k.first, 1.0f), Keyframe(k.last, 2.0f)});
        if (k.keys == 4)
            m.maxCurve = Curve({Keyframe(0.0f, 1.0f), Keyframe(0.3f, 2.0f), Keyframe(0.6f, 0.0f), Keyframe(1.0f, 2.0f)});
        EXPECT_EQ(m.RebuildCubic(), k.valid) << k.first << " " << k.last << " " << k.keys;
        // Either way the value is the curve's.
        EXPECT_NEAR(m.Evaluate(0.45f, 0.0f), m.maxCurve.EvaluateWithoutCache(0.45f), k.tolerance);
    }
    // A new value is constant 1; the random states blend the two curves by r.
    MinMaxCurve fresh;
    EXPECT_FALSE(fresh.cubicValid);
    fresh.RebuildCubic();
    EXPECT_EQ(fresh.Evaluate(0.7f, 0.2f), 1.0f);
    fresh.minMaxState = kMMRandomCurves;
    fresh.RebuildCubic();
    EXPECT_NEAR(fresh.Evaluate(0.7f, 0.2f), 0.2f, 1e-6f);
}

TEST(ParticleCurves, ValueRangeMatchesDenseSamplingIncludingOvershoots)
{
    MinMaxCurve c;
    c.minMaxState = kMMRandomCurves;
    c.scalar = -2.0f;
    c.maxCurve = Curve({Keyframe(0.0f, 0.0f, 0.0f, 6.0f), Keyframe(1.0f, 0.5f, 6.0f, 0.0f)});
    c.minCurve = Curve({Keyframe(0.0f, 0.2f, 0.0f, -4.0f), Keyframe(1.0f, 0.1f, 0.0f, 0.0f)});
    c.RebuildCubic();
    float lo, hi;
    c.GetValueRange(lo, hi);
    float a = INFINITY, b = -INFINITY;
    for (const AnimationCurve* curve : {&c.maxCurve, &c.minCurve})
        for (int i = 0; i <= 20000; ++i)
        {
            const float v = curve->EvaluateWithoutCache(i / 20000.0f);
            a = std::min(a, v);
            b = std::max(b, v);
        }
    // A negative scalar swaps the ends.
    EXPECT_NEAR(lo, -2.0f * a, 1e-4f);
    EXPECT_NEAR(hi, -2.0f * b, 1e-4f);
    EXPECT_GT(lo, hi);
}

TEST(ParticleCurves, ColourBlendsAndMultipliesUseFlooredByteArithmetic)
{
    struct Case
    {
        uint8_t a, b;
        uint32_t rb;
        uint8_t blend;
    };
    const Case cases[] = {{100, 200, 255, 199}, {200, 100, 255, 100}, {0, 255, 128, 127}, {50, 50, 200, 50}};
    for (const Case& c : cases)
        EXPECT_EQ(BlendParticleColors(ColorRGBA32(c.a, 0, 0, 0), ColorRGBA32(c.b, 0, 0, 0), c.rb).r, c.blend) << int(c.a) << " " << int(c.b);
    EXPECT_EQ(MultiplyParticleColor(ColorRGBA32(200, 200, 200, 255), ColorRGBA32(128, 255, 0, 255)).r, 100);
    EXPECT_EQ(MultiplyParticleColor(ColorRGBA32(200, 200, 200, 255), ColorRGBA32(128, 255, 0, 255)).g, 200);
    EXPECT_EQ(MultiplyParticleColor(ColorRGBA32(200, 200, 200, 255), ColorRGBA32(128, 255, 0, 255)).b, 0);
    // A gradient from black to white is half way at 0.5, its alpha keys opaque.
    Gradient g;
    g.m_Keys[0] = ColorRGBA32(0, 0, 0, 255);
    g.m_Keys[1] = ColorRGBA32(255, 255, 255, 255);
    const ColorRGBA32 mid = EvaluateGradient(g, 0.5f);
    EXPECT_EQ(mid.r, 127);
    EXPECT_EQ(mid.a, 255);
    EXPECT_EQ(EvaluateGradient(g, -1.0f).r, 0);
    EXPECT_EQ(EvaluateGradient(g, NAN).r, 0) << "NaN reads as time 0";
}
