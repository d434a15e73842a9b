#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Animation/Rozezaz/FeetPivot.h"

namespace
{
namespace ra = rozezaz::animation;
using rozezaz::math::float3;
using rozezaz::math::float4;
using rozezaz::math::xform;

// The body steps 0.1 along z and turns 90 degrees about y (x -> z, z -> -x); the left
// goal, moved with it, lands where the left foot was (it does not move), the right
// one moves 0.3. The stored pivot lies 0.1 back in x and 0.2 ahead in z of where the
// stored weight (0.25) puts it between the previous feet, and 0.5 up.
struct PivotCase
{
    const char* name;
    bool firstEval;
    float deltaTime, loopWeight, pivotScale;
    float3 goalLeft;
    float3 wantT;
    float wantWeight;
    float4 wantPivot;
};

TEST(FeetPivot, MovesTheBodyAboutTheFootThatMovesLess)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float3 planted(0.1f, 0, 0), goalRight(0, 0, 0.4f);
    const PivotCase cases[] = {
        // e = (0, 0.5, 0.3) - (0.1, 0, 0.1) = (-0.1, 0.5, 0.2); level and turned: (0.2, 0, 0.1).
        {"corrected", false, 0.1f, 1, 1, planted, float3(0.2f, 0, 0.2f), 0, float4(0.1f, 0, 0, 0)},
        {"half pivot scale", false, 0.1f, 1, 0.5f, planted, float3(0.1f, 0, 0.15f), 0, float4(0.1f, 0, 0, 0)},
        // The first update only places the pivot.
        {"first update", true, 0.1f, 1, 1, planted, float3(0, 0, 0.1f), 0, float4(0.1f, 0, 0, 0)},
        // Without the loop's position weight there is no correction and the pivot is midway.
        {"no loop weight", false, 0.1f, 0, 1, planted, float3(0, 0, 0.1f), 0.5f, float4(0.05f, 0, 0.2f, 0)},
        // No time: no foot speeds, so midway; the stored pivot still corrects.
        {"no time", false, 0, 1, 1, planted, float3(0.2f, 0, 0.2f), 0.5f, float4(0.05f, 0, 0.2f, 0)},
        // A goal that is not a number leaves the stored pivot as it was.
        {"not a number", false, 0.1f, 1, 1, float3(nan, 0, 0), float3(0.2f, 0, 0.2f), 0.25f, float4(0, 0.5f, 0.3f, 0)},
    };
    for (const PivotCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ra::FeetPivotInput in;
        const float h = std::sqrt(0.5f);
        in.delta = xform(float3(0, 0, 0.1f), float4(0, h, 0, h), float3(1, 1, 1));
        in.deltaTime = c.deltaTime;
        in.prevLeft = float3(0, 0, 0);
        in.prevRight = float3(0.4f, 0, 0.4f);
        in.goalLeft = c.goalLeft;
        in.goalRight = goalRight;
        in.loopPositionXZWeight = c.loopWeight;
        in.pivotScale = c.pivotScale;
        ra::FeetPivotMemory memory;
        memory.m_Pivot = float4(0, 0.5f, 0.3f, 0);
        memory.m_PivotWeight = 0.25f;
        memory.m_FirstEval = c.firstEval;
        const xform out = ra::ComputeFeetPivot(in, memory);
        EXPECT_NEAR(out.t.x, c.wantT.x, 1e-6f);
        EXPECT_NEAR(out.t.y, c.wantT.y, 1e-6f);
        EXPECT_NEAR(out.t.z, c.wantT.z, 1e-6f);
        EXPECT_EQ(out.q.y, h);
        EXPECT_NEAR(memory.m_PivotWeight, c.wantWeight, 1e-6f);
        EXPECT_NEAR(memory.m_Pivot.x, c.wantPivot.x, 1e-6f);
        EXPECT_NEAR(memory.m_Pivot.y, c.wantPivot.y, 1e-6f);
        EXPECT_NEAR(memory.m_Pivot.z, c.wantPivot.z, 1e-6f);
        EXPECT_FALSE(memory.m_FirstEval);
    }
}

// Both feet moving alike leave the pivot midway, whatever the loop weight.
TEST(FeetPivot, FeetMovingAlikeKeepThePivotMidway)
{
    ra::FeetPivotInput in;
    in.delta = xform(float3(0, 0, 0), float4(0, 0, 0, 1), float3(1, 1, 1));
    in.deltaTime = 0.5f;
    in.prevLeft = float3(-0.1f, 0, 0);
    in.prevRight = float3(0.1f, 0, 0);
    in.goalLeft = float3(-0.1f, 0, 0.2f);
    in.goalRight = float3(0.1f, 0, -0.2f);
    in.loopPositionXZWeight = 1;
    ra::FeetPivotMemory memory;
    ra::ComputeFeetPivot(in, memory);
    EXPECT_FLOAT_EQ(memory.m_PivotWeight, 0.5f);
    EXPECT_NEAR(memory.m_Pivot.z, 0.0f, 1e-7f);
}
} // namespace
