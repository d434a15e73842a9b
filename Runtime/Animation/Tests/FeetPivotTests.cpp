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

// The per-foot speed limit at 0.1 s updates. The foot was at `last`; the goal says where the clip
// puts it now. Each row's numbers: the goal's distance over 0.1 s against what the body's move
// and the clip's foot speed allow.
struct FootLimitCase
{
    const char* name;
    xform last, goal;
    ra::FootSpeedLimit limit;
    xform want;
};

TEST(FeetPivot, HoldsEachFootGoalToTheBodyAndClipFootSpeeds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float h = std::sqrt(0.5f);
    const float4 quarterY(0, h, 0, h);   // 90 degrees about y: x -> -z
    const float3 one(1, 1, 1);
    const xform origin;
    auto at = [&](float x, float y, float z) { return xform(float3(x, y, z), float4(0, 0, 0, 1), one); };
    auto limit = [](float rootMove, float rootTurn, float footSpeed, float footTurnSpeed, float dt) {
        ra::FootSpeedLimit l;
        l.rootMove = rootMove, l.rootTurn = rootTurn, l.footSpeed = footSpeed, l.footTurnSpeed = footTurnSpeed, l.deltaTime = dt;
        return l;
    };
    const FootLimitCase cases[] = {
        // 0.05 m/s is below 0.1: a creeping planted foot stays.
        {"creeping foot stays", origin, at(0.005f, 0, 0), limit(0, 0, 0.05f, 0, 0.1f), origin},
        // A stepping foot at the clip's own speed is followed exactly.
        {"step followed", origin, at(0.05f, 0.01f, 0), limit(0, 0, 0.51f, 0, 0.1f), at(0.05f, 0.01f, 0)},
        // A jump of 0.3 (3 m/s) at a clip speed of 0.4 m/s: 0.04 this update.
        {"jump followed at the clip's speed", origin, at(0.3f, 0, 0), limit(0, 0, 0.4f, 0, 0.1f), at(0.04f, 0, 0)},
        // The body's 0.8 m/s adds; 1.2 m/s is above 1 and doubles: 0.24.
        {"body speed adds and doubles", origin, at(0.5f, 0, 0), limit(0.08f, 0, 0.4f, 0, 0.1f), at(0.24f, 0, 0)},
        // A turned foot: its move is measured in its own frame and goes back out the same way.
        {"turned foot", xform(float3(1, 0, 0), quarterY, one), xform(float3(1.3f, 0, 0), quarterY, one), limit(0, 0, 0.4f, 0, 0.1f),
         xform(float3(1.04f, 0, 0), quarterY, one)},
        // A quarter turn in 0.1 s at 1 rad/s allowed (not above 100 degrees a second): 0.1 rad.
        {"turn held", origin, xform(float3(0, 0, 0), quarterY, one), limit(0, 0, 0, 1.0f, 0.1f),
         xform(float3(0, 0, 0), float4(0, std::sin(0.05f), 0, std::cos(0.05f)), one)},
        // Below 10 degrees a second the foot does not turn.
        {"slow turn stays", origin, xform(float3(0, 0, 0), float4(0, std::sin(0.0025f), 0, std::cos(0.0025f)), one), limit(0, 0, 0, 0.1f, 0.1f), origin},
        {"no time", origin, at(0.3f, 0, 0), limit(0, 0, 0.4f, 0, 0), origin},
        {"goal not a number", at(1, 2, 3), at(nan, 0, 0), limit(0, 0, 0.4f, 0, 0.1f), at(1, 2, 3)},
    };
    for (const FootLimitCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const xform out = ra::StabilizeFootGoal(c.last, c.goal, c.limit);
        EXPECT_NEAR(out.t.x, c.want.t.x, 1e-5f);
        EXPECT_NEAR(out.t.y, c.want.t.y, 1e-5f);
        EXPECT_NEAR(out.t.z, c.want.t.z, 1e-5f);
        EXPECT_NEAR(std::fabs(rozezaz::math::quatDot(out.q, c.want.q)), 1.0f, 1e-6f);
        EXPECT_EQ(out.s.x, 1.0f);
    }
}

// Angle vectors wrap into a half turn each way before they become a rotation.
TEST(FeetPivot, AngleVectorsRoundTripAndWrap)
{
    const float4 q = rozezaz::math::quatNormalize(float4(0.1f, -0.2f, 0.3f, 0.9f));
    const float4 back = ra::FootAngleQuaternion(ra::FootAngleVector(q));
    EXPECT_NEAR(rozezaz::math::quatDot(q, back), 1.0f, 1e-5f);
    // Three quarters of a turn about y is a quarter turn back.
    const float4 wrapped = ra::FootAngleQuaternion(float3(0, 4.712389f, 0));
    EXPECT_NEAR(wrapped.y, -std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(wrapped.w, std::sqrt(0.5f), 1e-4f);
}
} // namespace
