/*
 * Checks how a point in time becomes a clip time, and how a clip's curves become transforms and a
 * human pose. Curves are bound through one index array: an entry holds the number of a value, and
 * an entry that names none leaves the default in place. The tests bind, evaluate and rebind the
 * same objects, so the order of steps inside a test matters. Start and stop poses use the same
 * indices but read the value deltas.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Animation/Rozezaz/ClipTime.h"

namespace
{
using namespace rozezaz::animation;
using rozezaz::memory::ChainedAllocator;

TEST(RozezazClipTime, NormalisedTimeToClipTime)
{
    struct Case
    {
        bool loop, negative;
        float t, speed, normalized, cycles;
    };
    const Case cases[] = {
        {true, false, 2.25f, 1, 0.25f, 2},
        {true, false, 1.0f, 1, 0.0f, 1},        // exactly one length: the start again
        {false, false, 1.5f, 1, 1.0f, 1},       // not looping: clamped, cycles still split
        {false, false, -0.5f, 1, 0.0f, -0.0f},
        {true, true, -0.25f, 1, 0.75f, -0.0f},
        {true, true, -0.25f, -1, 0.25f, -0.0f},
    };
    for (const Case& c : cases)
    {
        float n = -9, cycles = -9;
        // With start 1 and stop 3 the input counts whole clip lengths: 2.25 gives 2 cycles and
        // 0.25 left over, so the time is 1 + 2 * 0.25 = 1.5.
        const float time = ComputeClipTime(c.loop, n, cycles, c.negative, c.t, 1.0f, 3.0f, 0.0f, c.speed);
        EXPECT_FLOAT_EQ(n, c.normalized) << c.t << " loop " << c.loop << " speed " << c.speed;
        EXPECT_EQ(cycles, c.cycles) << c.t;
        // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign that -0.25 leaves on its zero cycles
        // needs its own check.
        EXPECT_EQ(std::signbit(cycles), std::signbit(c.cycles)) << c.t;
        EXPECT_FLOAT_EQ(time, 1.0f + 2.0f * c.normalized);
    }
    float n = 0, cycles = 0;
    ComputeClipTime(false, n, cycles, false, NAN, 0, 1, 0, 1);
    // A NaN input must reach the caller; the clamp of a non-looping clip must not turn it into 0
    // or 1.
    EXPECT_TRUE(std::isnan(n));
}

TEST(RozezazClipTime, TransformsFromChannelsOrTheirDefaults)
{
    ChainedAllocator alloc;
    ClipMuscleConstant* cmc = alloc.Construct<ClipMuscleConstant>(16);
    Clip* clip = alloc.Construct<Clip>(8);
    float* constants = alloc.ConstructArray<float>(2, 4);
    constants[0] = 0.5f;   // MotionQ.y
    constants[1] = 2.0f;   // RootT.x
    clip->m_ConstantClip.data = constants;
    clip->m_ConstantClip.m_DataCount = 2;
    cmc->m_Clip = clip;
    ClipSamplingCache* cache = CreateClipSamplingCache(*clip, 2, alloc);

    rozezaz::math::xform none = EvaluateMotionX(*cmc, *cache, 0.3f);
    EXPECT_EQ(none.q.w, 1.0f);
    EXPECT_EQ(none.t.x, 0.0f);
    EXPECT_FALSE(ClipHasMotionCurves(*cmc));

    cmc->m_IndexArray[4] = 0;   // MotionQ.y
    cmc->m_IndexArray[7] = 1;   // RootT.x
    EXPECT_TRUE(ClipHasMotionCurves(*cmc));
    EXPECT_TRUE(ClipHasRootCurves(*cmc));
    const rozezaz::math::xform m = EvaluateMotionX(*cmc, *cache, 0.3f);
    // The unbound lanes default to (0, 0, 0, 1), so the raw quaternion is (0, 0.5, 0, 1),
    // normalised by its length sqrt(0.25 + 1).
    EXPECT_NEAR(m.q.y, 0.5f / std::sqrt(1.25f), 1e-6f);
    EXPECT_NEAR(m.q.w, 1.0f / std::sqrt(1.25f), 1e-6f);
    EXPECT_EQ(EvaluateRootX(*cmc, *cache, 0.3f).t.x, 2.0f);
    EXPECT_EQ(GetClipCurveCount(*cmc), 2);

    // Start and stop values from the deltas; an index naming no curve keeps the default.
    cmc->m_ValueArrayDelta = alloc.ConstructArray<ValueDelta>(2, 4);
    cmc->m_ValueArrayDeltaCount = 2;
    cmc->m_ValueArrayDelta[1].m_Start = -1;
    cmc->m_ValueArrayDelta[1].m_Stop = 4;
    EXPECT_EQ(RootStartX(*cmc).t.x, -1.0f);
    EXPECT_EQ(RootStopX(*cmc).t.x, 4.0f);
    // Index 77 is beyond both the two sampled values and the two deltas, so each route must fall
    // back to 0 for RootT.y.
    cmc->m_IndexArray[8] = 77;
    EXPECT_EQ(EvaluateRootX(*cmc, *cache, 0.3f).t.y, 0.0f);
    EXPECT_EQ(RootStopX(*cmc).t.y, 0.0f);
}
} // namespace

namespace
{
TEST(RozezazClipTime, HumanPoseFromClipValues)
{
    using rozezaz::human::HumanPose;
    ClipMuscleConstant cmc;
    HumanPose pose;
    // Non-neutral starting values tell a field that is reset from one that is left alone.
    pose.m_DoFArray[5] = 9;
    pose.m_GoalArray[1].m_WeightT = 0.7f;
    pose.m_GoalArray[1].m_X.t = rozezaz::math::float3(3, 3, 3);
    pose.m_RootX.q = rozezaz::math::float4(0.5f, 0.5f, 0.5f, 0.5f);
    const float values[3] = {1.0f, 0.25f, -0.5f};
    // Nothing bound: identity root and goals, muscles 0; the goal weight stays.
    HumanPoseFromClipValues(cmc, values, 3, pose);
    EXPECT_EQ(pose.m_RootX.q.w, 1.0f);
    EXPECT_EQ(pose.m_GoalArray[1].m_X.t.x, 0.0f);
    EXPECT_EQ(pose.m_DoFArray[5], 0.0f);
    EXPECT_EQ(pose.m_GoalArray[1].m_WeightT, 0.7f);

    cmc.m_IndexArray[10] = 0;         // RootQ.x
    cmc.m_IndexArray[42 + 3] = 1;     // Chest Front-Back
    cmc.m_IndexArray[94 + 19] = 2;    // LeftHand.Little.3 Stretched
    // Three lanes per entry from 134: offset 20 = 6 * 3 + 2 is entry 6, lane z.
    cmc.m_IndexArray[134 + 20] = 1;   // RightShoulderTDOF.z
    cmc.m_IndexArray[43] = 99;        // beyond the values: unbound
    HumanPoseFromClipValues(cmc, values, 3, pose);
    EXPECT_NEAR(pose.m_RootX.q.x, 1.0f / std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(pose.m_RootX.q.w, 1.0f / std::sqrt(2.0f), 1e-6f);
    EXPECT_EQ(pose.m_DoFArray[3], 0.25f);
    EXPECT_EQ(pose.m_DoFArray[1], 0.0f);
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[19], -0.5f);
    EXPECT_EQ(pose.m_TDoFArray[6].z, 0.25f);

    ChainedAllocator alloc;
    cmc.m_ValueArrayDelta = alloc.ConstructArray<ValueDelta>(3, 4);
    cmc.m_ValueArrayDeltaCount = 3;
    cmc.m_ValueArrayDelta[1].m_Start = 0.125f;
    HumanPoseFromClipStartValues(cmc, pose);
    EXPECT_EQ(pose.m_DoFArray[3], 0.125f);
    // RootQ.x now reads the start of delta 0, which was left unset, so the 0.707 from the call
    // before is gone.
    EXPECT_EQ(pose.m_RootX.q.w, 1.0f);
}
} // namespace
