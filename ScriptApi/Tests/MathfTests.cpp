/*
 * Checks Mathf's float and integer helpers, and Color's conversions built on them, against
 * reference tables and edge cases with known answers. Results are compared bit for bit where the
 * last bit or the sign of zero matters, by value where it doesn't, and within a tolerance for the
 * gamma curves and tabulated noise. The tests share only constants and tables, so they can run in
 * any order. Those that use colour space conversions or noise call RegisterMathBindings first.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Tests/ReferenceValues.h"

using OrvanEngine::Color;
using OrvanEngine::Mathf;

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// Compares bit patterns because == treats +0 and -0 as equal. The logarithm of 1 to base 0.5 needs
// the difference: 0 divided by a negative number is -0, and the expected result is +0.
bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
}

TEST(Mathf, TrigonometryPowersAndLogarithmsRoundOnceFromDouble)
{
    EXPECT_TRUE(Same(Mathf::Sin(0.5f), kMathfSin[0]));
    EXPECT_TRUE(Same(Mathf::Cos(2.0f), kMathfCos[0]));
    EXPECT_TRUE(Same(Mathf::Tan(1.2f), kMathfTan[0]));
    EXPECT_TRUE(Same(Mathf::Asin(0.3f), kMathfAsin[0]));
    EXPECT_TRUE(Same(Mathf::Acos(-0.7f), kMathfAcos[0]));
    EXPECT_TRUE(Same(Mathf::Atan(5.0f), kMathfAtan[0]));
    EXPECT_TRUE(Same(Mathf::Atan2(-1.0f, -2.0f), kMathfAtan2[0]));
    EXPECT_TRUE(Same(Mathf::Pow(2.5f, 3.3f), kMathfPow[0]));
    EXPECT_TRUE(Same(Mathf::Log(10.0f), kMathfLog[0]));
    EXPECT_TRUE(Same(Mathf::Log(8.0f, 2.0f), kMathfLogBase[0]));
    // A zero quotient of either sign is +0.
    EXPECT_TRUE(Same(Mathf::Log(1.0f, 0.5f), 0.0f));
    EXPECT_TRUE(std::isnan(Mathf::Sqrt(-1.0f)));
    EXPECT_EQ(Mathf::Log(0.0f), -kInf);
}

TEST(Mathf, RoundingGoesHalfToEvenAndIntegerConversionsSaturate)
{
    for (size_t i = 0; i < std::size(kRoundInputs); ++i)
    {
        EXPECT_EQ(Mathf::Round(kRoundInputs[i]), kRoundResults[i]) << kRoundInputs[i];
        // Converting a float outside the int32 range with static_cast is undefined in C++, so
        // larger table entries are left to the saturation cases below.
        if (std::fabs(kRoundResults[i]) < 2e9f)
        {
            EXPECT_EQ(Mathf::RoundToInt(kRoundInputs[i]), static_cast<int32_t>(kRoundResults[i])) << kRoundInputs[i];
        }
    }
    struct Case
    {
        float in;
        int32_t round, floor, ceil;
    };
    // Out-of-range input stops at the nearest int32 limit and NaN becomes 0. -2.5 lies halfway, so
    // it rounds to the even -2, while its floor is -3 and its ceiling -2.
    const Case cases[] = {
        {1e10f, INT32_MAX, INT32_MAX, INT32_MAX},
        {-1e10f, INT32_MIN, INT32_MIN, INT32_MIN},
        {kNaN, 0, 0, 0},
        {kInf, INT32_MAX, INT32_MAX, INT32_MAX},
        {-2.5f, -2, -3, -2},
        {2147483520.0f, 2147483520, 2147483520, 2147483520},  // the largest float below 2^31
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.round) << c.in;
        EXPECT_EQ(Mathf::FloorToInt(c.in), c.floor) << c.in;
        EXPECT_EQ(Mathf::CeilToInt(c.in), c.ceil) << c.in;
    }
}

TEST(Mathf, ComparisonsClampsAndSigns)
{
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    // NaN fails every ordered comparison, so it lands on the negative side, while both zeros count
    // as positive.
    EXPECT_EQ(Mathf::Sign(kNaN), -1.0f);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Mathf::Clamp01(-0.5f), 0.0f);
    EXPECT_TRUE(std::isnan(Mathf::Clamp01(kNaN)));
    // The order of the arguments matters with NaN: a comparison with it is false, and the second
    // argument is then the answer.
    EXPECT_EQ(Mathf::Min(kNaN, 2.0f), 2.0f);
    EXPECT_TRUE(std::isnan(Mathf::Min(2.0f, kNaN)));
    // The positive counterpart, 2147483648, does not fit an int32, so the smallest value comes
    // back unchanged and still negative.
    EXPECT_EQ(Mathf::AbsInt(INT32_MIN), INT32_MIN);
    EXPECT_EQ(Mathf::InverseLerp(2, 2, 5), 0.0f);
    EXPECT_EQ(Mathf::InverseLerp(0, 10, 15), 1.0f);
    EXPECT_EQ(Mathf::MaxIntArray({}), 0);
    const std::vector<int32_t> values = {-4, 9, 3};
    EXPECT_EQ(Mathf::MaxIntArray(values), 9);
    // This is the smallest normal float, not the gap between 1 and the next float, so it is no use
    // as a general rounding tolerance.
    EXPECT_EQ(Mathf::Epsilon, 1.17549435e-38f);

    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0000009f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.000002f));
    // A tolerance that only scaled with the operands would be far below 1e-38 here, so there has
    // to be an absolute floor as well.
    EXPECT_TRUE(Mathf::Approximately(0.0f, 1e-38f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Mathf::Approximately(kNaN, kNaN));
}

TEST(Mathf, AnglesWrapIntoTheirRanges)
{
    struct Case
    {
        float current, target, delta;
    };
    // The difference is wrapped into a turn, and more than 180 becomes negative: 350 - 10 = 340
    // gives -20, and 181 gives -179. Exactly 180 stays positive.
    const Case cases[] = {{10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, 181, -179}, {720, 5, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(Mathf::DeltaAngle(c.current, c.target), c.delta) << c.current << " " << c.target;
    // The result is not wrapped: the short way to 350 is -10, a step of 5 stops at -5, not 355.
    // LerpAngle likewise gives 350 + 20 / 2 = 360, not 0.
    EXPECT_EQ(Mathf::MoveTowardsAngle(0, 350, 5), -5.0f);
    EXPECT_EQ(Mathf::MoveTowardsAngle(0, 3, 5), 3.0f);
    EXPECT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360.0f);
    EXPECT_EQ(Mathf::Repeat(-1.0f, 3.0f), 2.0f);
    EXPECT_TRUE(std::isnan(Mathf::Repeat(1.0f, 0.0f)));
    EXPECT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5.0f);
    EXPECT_EQ(Mathf::SmoothStep(0, 10, 2.0f), 10.0f);
}

TEST(Mathf, SmoothDampEdgeCases)
{
    // smoothTime 0 behaves as 1e-4.
    float v1 = 0.0f, v2 = 0.0f;
    // The velocity is updated through the reference, so each call gets a variable of its own;
    // sharing one would start the second call from the first one's result.
    EXPECT_EQ(Mathf::SmoothDamp(0, 10, v1, 0.0f, kInf, 1e-5f), Mathf::SmoothDamp(0, 10, v2, 1e-4f, kInf, 1e-5f));
    EXPECT_EQ(v1, v2);
    // No time: current comes back and the velocity is kept.
    float v = 3.0f;
    EXPECT_EQ(Mathf::SmoothDamp(2, 10, v, 0.3f, kInf, 0.0f), 2.0f);
    EXPECT_EQ(v, 3.0f);
    // A step that would pass the target lands on it, with no velocity left.
    v = 100.0f;
    EXPECT_EQ(Mathf::SmoothDamp(9, 10, v, 1.0f, kInf, 0.1f), 10.0f);
    EXPECT_EQ(v, 0.0f);
    // At the target with no time the snap would divide 0 by 0; the velocity stays usable.
    v = 5.0f;
    EXPECT_EQ(Mathf::SmoothDamp(4, 4, v, 0.3f, kInf, 0.0f), 4.0f);
    EXPECT_EQ(v, 0.0f);
    EXPECT_FALSE(std::isnan(Mathf::SmoothDamp(4, 8, v, 0.3f, kInf, 0.016f)));
    // The speed limit bounds how far the target is taken.
    v = 0.0f;
    // The upper bound is the speed limit 1 times the step 0.1, although the target is 100 away.
    const float limited = Mathf::SmoothDamp(0, 100, v, 1.0f, 1.0f, 0.1f);
    EXPECT_GT(limited, 0.0f);
    EXPECT_LT(limited, 0.1f);
}

TEST(Mathf, EngineConversionsAndNoise)
{
    RegisterMathBindings();
    // The tolerance is absolute up to 1 and relative above it: an expected value of 4 may be off
    // by 1.6e-6.
    for (size_t i = 0; i < std::size(kGammaInputs); ++i)
        EXPECT_NEAR(Mathf::GammaToLinearSpace(kGammaInputs[i]), kGammaToLinear[i], 4e-7f * std::fmax(1.0f, kGammaToLinear[i])) << kGammaInputs[i];
    for (size_t i = 0; i < std::size(kLinearInputs); ++i)
        EXPECT_NEAR(Mathf::LinearToGammaSpace(kLinearInputs[i]), kLinearToGamma[i], 4e-7f * std::fmax(1.0f, kLinearToGamma[i])) << kLinearInputs[i];
    for (size_t i = 0; i < std::size(kNoiseMapped); ++i)
        EXPECT_NEAR(Mathf::PerlinNoise(kNoisePoints[i][0], kNoisePoints[i][1]), kNoiseMapped[i], 1e-6f) << kNoisePoints[i][0];
    // Gradient noise is 0 at a lattice point, so only the mapping's offset and scale remain. The
    // line after it shows that the signs of the coordinates don't matter.
    EXPECT_EQ(Mathf::PerlinNoise(0, 0), 0.69f / 1.483f);
    EXPECT_EQ(Mathf::PerlinNoise(-1.25f, -3.7f), Mathf::PerlinNoise(1.25f, 3.7f));

    // The curve applies to the colour channels only, so alpha stays 0.25. Blue at 2 shows that
    // values above 1 are converted too, not clamped.
    const Color linear = Color(0.5f, 1.0f, 2.0f, 0.25f).get_linear();
    EXPECT_EQ(linear.g, 1.0f);
    EXPECT_EQ(linear.a, 0.25f);
    EXPECT_EQ(linear.b, Mathf::GammaToLinearSpace(2.0f));
    EXPECT_NEAR(linear.get_gamma().r, 0.5f, 1e-6f);
}

TEST(Mathf, NoiseOfNonFiniteCoordinatesIsNaN)
{
    RegisterMathBindings();
    EXPECT_TRUE(std::isnan(Mathf::PerlinNoise(kNaN, 1.0f)));
    EXPECT_TRUE(std::isnan(Mathf::PerlinNoise(1.0f, kInf)));
    EXPECT_FALSE(std::isnan(Mathf::PerlinNoise(3e9f, 0.5f)));  // beyond the int range: still a cell
}
