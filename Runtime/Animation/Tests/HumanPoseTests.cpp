/*
 * Checks the arithmetic on humanoid poses (mirror, blend, sum, difference, mask) and the matching
 * operations on MotionOutput. Most pose tests start from Sample, whose values differ from slot to
 * slot, so a swapped or skipped one shows up. Weighted sums follow a fixed order: clear the
 * target, accumulate the weighted sources, then normalize by the total weight. Rotations get
 * special care throughout, because q and -q mean the same turn and a zero quaternion means none.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Animation/Rozezaz/HumanPose.h"
#include "Runtime/Animation/Rozezaz/MotionOutput.h"
#include "Runtime/Animation/Tests/PoseCompare.h"
#include "Runtime/Animation/Tests/RozezazTestSupport.h"

namespace
{
using namespace rozezaz::human;
using rozezaz::math::float3;
using rozezaz::math::float4;
using rozezaz::math::xform;

HumanPose Sample()
{
    HumanPose p;
    // Runs upward from -0.2 in steps of 0.01, so DoF 34 is 0.14 and DoF 43 is 0.23.
    for (int i = 0; i < kLastDoF; ++i)
        p.m_DoFArray[i] = 0.01f * static_cast<float>(i) - 0.2f;
    for (int i = 0; i < HandPose::kDoFCount; ++i)
    {
        // The hands differ in both size and sign, so exchanging them cannot go unnoticed.
        p.m_LeftHandPose.m_DoFArray[i] = 0.03f * i;
        p.m_RightHandPose.m_DoFArray[i] = -0.02f * i;
    }
    for (int k = 0; k < kLastTDoF; ++k)
        p.m_TDoFArray[k] = float3(0.1f * k, -0.05f * k, 0.02f);
    for (int g = 0; g < kLastGoal; ++g)
        p.m_GoalArray[g].m_X = xform(float3(0.3f * g, 1, -0.2f), rozezaz::math::quatAxisAngle(float3(1, 0.5f, g), 0.4f + 0.1f * g), float3(1, 1, 1));
    p.m_RootX = xform(float3(0.5f, 1, 2), rozezaz::math::quatAxisAngle(float3(0, 1, 0), 0.7f), float3(1, 1, 1));
    return p;
}

bool SameBytes(const HumanPose& a, const HumanPose& b) { return rozezaz_test::SamePoseValues(a, b); }

TEST(RozezazHumanPose, DefaultsAndRoundTrip)
{
    HumanPose p;
    // A default pose is neutral rather than all zero: rotations are the identity and scales are 1.
    // HumanPoseZero, used for sums below, clears the rotations as well.
    EXPECT_EQ(p.m_RootX.q.w, 1.0f);
    EXPECT_EQ(p.m_GoalArray[3].m_X.s.y, 1.0f);
    EXPECT_EQ(p.m_LeftHandPose.m_GrabX.q.w, 1.0f);
    EXPECT_EQ(p.m_DoFArray[51], 0.0f);
    HumanPose s = Sample();
    rozezaz::memory::ChainedAllocator alloc;
    rozezaz_test::ExpectRoundTrips(s, "HumanPose", alloc);
}

TEST(RozezazHumanPose, MirrorTwiceRestores)
{
    const HumanPose original = Sample();
    HumanPose p = original;
    HumanPoseMirror(p);
    // A DoF on the body's midline keeps its slot and changes sign, here from -0.19 to 0.19.
    EXPECT_FLOAT_EQ(p.m_DoFArray[1], -original.m_DoFArray[1]);
    // Paired limbs trade slots without a sign change: DoF 34 receives the 0.23 of DoF 43.
    EXPECT_FLOAT_EQ(p.m_DoFArray[34], original.m_DoFArray[43]);
    // Goals swap sides and their x is negated, so goal 0 gets -0.3 from goal 1's 0.3. Translation
    // DoFs 3 and 4 follow the same rule.
    EXPECT_FLOAT_EQ(p.m_GoalArray[0].m_X.t.x, -original.m_GoalArray[1].m_X.t.x);
    EXPECT_FLOAT_EQ(p.m_TDoFArray[3].x, -original.m_TDoFArray[4].x);
    HumanPoseMirror(p);
    // Exact equality holds because these values are just swapped and negated, which loses no
    // precision.
    for (int i = 0; i < kLastDoF; ++i)
        EXPECT_EQ(p.m_DoFArray[i], original.m_DoFArray[i]) << i;
    for (int i = 0; i < HandPose::kDoFCount; ++i)
        EXPECT_EQ(p.m_LeftHandPose.m_DoFArray[i], original.m_LeftHandPose.m_DoFArray[i]);
    for (int k = 0; k < kLastTDoF; ++k)
        EXPECT_EQ(p.m_TDoFArray[k].x, original.m_TDoFArray[k].x);
    for (int g = 0; g < kLastGoal; ++g)
    {
        EXPECT_EQ(p.m_GoalArray[g].m_X.t.x, original.m_GoalArray[g].m_X.t.x);
        // Up to sign: the half turn went on twice.
        EXPECT_NEAR(std::fabs(rozezaz::math::quatDot(p.m_GoalArray[g].m_X.q, original.m_GoalArray[g].m_X.q)), 1.0f, 1e-5f) << g;
    }
    EXPECT_EQ(p.m_RootX.q.y, original.m_RootX.q.y);
}

TEST(RozezazHumanPose, BlendWeightsOutsideTheRangeChangeNothingOrCopy)
{
    const HumanPose src = Sample();
    const HumanPoseMask full = HumanPoseMaskFull();
    // NaN compares false with everything, so a test such as w > 0 turns all three weights away,
    // while one that returns early on w <= 0 would let NaN into the pose.
    for (float w : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        HumanPose dst;
        const HumanPose before = dst;
        HumanPoseBlendMasked(dst, src, full, w);
        EXPECT_TRUE(SameBytes(dst, before)) << w;
        // Works on the pose the blend has just left unchanged, so the same saved copy serves both
        // checks.
        HumanPoseAddMasked(dst, src, full, w);
        EXPECT_TRUE(SameBytes(dst, before)) << w;
    }
    HumanPose dst;
    // A weight above 1 acts as 1. DoF 7 must come out as the source's -0.13, not as an overshoot
    // to -0.195.
    HumanPoseBlendMasked(dst, src, full, 1.5f);
    EXPECT_EQ(dst.m_DoFArray[7], src.m_DoFArray[7]);
    EXPECT_EQ(dst.m_RootX.q.y, src.m_RootX.q.y);
    EXPECT_EQ(dst.m_TDoFArray[2].x, src.m_TDoFArray[2].x);
    // The look-at and hints are not the pose operations' business.
    EXPECT_EQ(dst.m_LookAtWeight.x, 0.0f);

    HumanPose half;
    HumanPoseBlendMasked(half, src, full, 0.5f);
    // The target's DoF starts at 0, so half of the source's -0.2 gives -0.1.
    EXPECT_FLOAT_EQ(half.m_DoFArray[0], 0.5f * src.m_DoFArray[0]);
}

TEST(RozezazHumanPose, SumsDifferencesAndMasks)
{
    const HumanPose src = Sample();
    HumanPose opposite = src;
    // The same rotation with its sign turned. Added as it stands at equal weight it would cancel
    // the first one to zero, so the sum has to flip it to the same side.
    opposite.m_RootX.q = float4(-src.m_RootX.q.x, -src.m_RootX.q.y, -src.m_RootX.q.z, -src.m_RootX.q.w);
    HumanPose sum;
    // The sum must start from zero, because a default pose's identity rotations would count as an
    // extra share.
    HumanPoseZero(sum);
    HumanPoseAccumulate(sum, src, 0.5f);
    HumanPoseAccumulate(sum, opposite, 0.5f);
    HumanPoseNormalizeRotations(sum, 1.0f);
    EXPECT_NEAR(sum.m_RootX.q.y, src.m_RootX.q.y, 1e-6f);
    EXPECT_NEAR(sum.m_RootX.q.w, src.m_RootX.q.w, 1e-6f);

    HumanPose zero;
    HumanPoseZero(zero);
    // With a total weight of 0 the whole share is missing, and the identity fills it.
    HumanPoseNormalizeRotations(zero, 0.0f);
    EXPECT_EQ(zero.m_RootX.q.w, 1.0f);
    EXPECT_EQ(zero.m_GoalArray[2].m_X.q.w, 1.0f);
    // A zero rotation normalised without a missing share becomes the identity, never NaN.
    HumanPose cancelled;
    HumanPoseZero(cancelled);
    HumanPoseNormalizeRotations(cancelled, 1.0f);
    EXPECT_EQ(cancelled.m_RootX.q.w, 1.0f);
    EXPECT_EQ(cancelled.m_RootX.q.x, 0.0f);

    HumanPose diff;
    // A pose minus itself is the neutral difference: zero DoFs and an identity rotation. Adding it
    // back must return the source.
    HumanPoseSub(diff, src, src);
    EXPECT_EQ(diff.m_DoFArray[10], 0.0f);
    EXPECT_NEAR(diff.m_RootX.q.w, 1.0f, 1e-6f);
    EXPECT_NEAR(diff.m_RootX.t.x, 0.0f, 1e-6f);
    HumanPose back;
    HumanPoseAdd(back, src, diff);
    EXPECT_NEAR(back.m_RootX.t.z, src.m_RootX.t.z, 1e-6f);
    EXPECT_FLOAT_EQ(back.m_DoFArray[10], src.m_DoFArray[10]);

    HumanPose full, fromMask;
    HumanPoseCopy(full, src, 0);
    // Copying through the full mask must give the same pose as the copy without a mask.
    HumanPoseCopyMasked(fromMask, src, HumanPoseMaskFull());
    EXPECT_TRUE(SameBytes(full, fromMask));
    HumanPoseMask m;
    // DoF bits begin at kMaskDoFStartIndex, so this bit keeps DoF 3 alone. What is masked out goes
    // back to neutral, which for the root rotation is the identity and not zero.
    m.Set(kMaskDoFStartIndex + 3);
    HumanPose masked = src;
    HumanPoseApplyMask(masked, m);
    EXPECT_EQ(masked.m_DoFArray[3], src.m_DoFArray[3]);
    EXPECT_EQ(masked.m_DoFArray[4], 0.0f);
    EXPECT_EQ(masked.m_RootX.q.w, 1.0f);
}

TEST(RozezazMotionOutput, VelocitiesAndTheirInverse)
{
    using namespace rozezaz::animation;
    MotionOutput out;
    MotionOutputReset(out);
    out.m_DeltaTime = 0.5f;
    // A quarter turn in 0.5 s is 1.5708 / 0.5 = 3.1416 rad/s.
    MotionOutputSetAngularVelocity(out, rozezaz::math::quatAxisAngle(float3(0, 1, 0), 1.5707964f));
    EXPECT_NEAR(out.m_AngularVelocity.x, 0.0f, 1e-6f);
    EXPECT_NEAR(out.m_AngularVelocity.y, 3.1416f, 3e-3f);
    // The way back: 3.1416 rad/s over 0.5 s is a quarter turn again, stored as the half angle
    // 0.7854.
    const float4 q = MotionOutputDeltaRotation(out);
    EXPECT_NEAR(q.y, std::sin(0.7853982f), 2e-3f);
    EXPECT_NEAR(q.w, std::cos(0.7853982f), 2e-3f);
    // Replaces the velocity set above, so the exact zero also shows that nothing of it remains.
    MotionOutputSetAngularVelocity(out, rozezaz::math::quatIdentity());
    EXPECT_EQ(out.m_AngularVelocity.y, 0.0f);

    // Dividing by the 0.5 s step doubles the translation, so z = 3 becomes 6. Multiplying by the
    // step again brings y back to 2.
    MotionOutputSetDeltaX(out, xform(float3(1, 2, 3), rozezaz::math::quatIdentity(), float3(1, 1, 1)));
    EXPECT_FLOAT_EQ(out.m_Velocity.z, 6.0f);
    EXPECT_FLOAT_EQ(MotionOutputDeltaPosition(out).y, 2.0f);
    // With no time step there is nothing to divide by, and the velocity must be zero rather than
    // infinite.
    out.m_DeltaTime = 0;
    MotionOutputSetVelocity(out, xform(float3(1, 2, 3), rozezaz::math::quatIdentity(), float3(1, 1, 1)));
    EXPECT_EQ(out.m_Velocity.x, 0.0f);
}

TEST(RozezazMotionOutput, CombiningRespectsTheFlagsAndMask)
{
    using namespace rozezaz::animation;
    const HumanPoseMask full = HumanPoseMaskFull();
    MotionOutput src;
    MotionOutputReset(src);
    src.m_Velocity = float4(2, 0, 0, 0);
    src.m_GravityWeight = 1;
    src.m_MotionX.q = rozezaz::math::quatAxisAngle(float3(0, 1, 0), 1.0f);
    src.m_PrevRootX.t = float3(5, 5, 5);
    src.m_LoopPositionXZWeight = 1;
    src.m_FootMaxima[2] = 3;

    // With `human` clear nothing humanoid is touched, whatever the mask says.
    MotionOutput dst;
    MotionOutputReset(dst);
    // Differs from the source's 5, so a copy that wrongly reached this field would be seen.
    dst.m_PrevRootX.t = float3(9, 9, 9);
    MotionOutputCopy(dst, src, true, false, full);
    EXPECT_EQ(dst.m_Velocity.x, 2.0f);
    EXPECT_EQ(dst.m_PrevRootX.t.x, 9.0f);
    EXPECT_EQ(dst.m_LoopPositionXZWeight, 0.0f);
    MotionOutputBlend(dst, src, true, false, full, 2.0f);
    EXPECT_EQ(dst.m_FootMaxima[2], 0.0f);

    // Two quarters, normalised by their half: the mean gravity, rotations completed to the identity.
    MotionOutput sum;
    // Starts the sum empty; the two quarters added next carry a total weight of 0.5, the value
    // passed to the normalization.
    MotionOutputClearSum(sum);
    MotionOutputAccumulate(sum, src, true, true, full, 0.25f);
    MotionOutputAccumulate(sum, src, true, true, full, 0.25f);
    MotionOutputNormalize(sum, true, true, full, 0.5f);
    EXPECT_FLOAT_EQ(sum.m_GravityWeight, 1.0f);
    // Twice the atan2 of y and w gives the angle about y. The missing half of the weight counts as
    // identity, so the source's 1 rad turn ends at 0.5 rad, while the gravity weight is divided by
    // 0.5 and returns to 1.
    EXPECT_NEAR(std::atan2(sum.m_MotionX.q.y, sum.m_MotionX.q.w) * 2, 0.5f, 0.02f);
    EXPECT_EQ(sum.m_FootMaxima[2], 3.0f);

    MotionOutput copy;
    MotionOutputReset(copy);
    // At weight 1 the blend must reproduce the source exactly, so the checks below allow no
    // tolerance.
    MotionOutputBlend(copy, src, true, true, full, 1.0f);
    EXPECT_EQ(copy.m_PrevRootX.t.y, 5.0f);
    EXPECT_EQ(copy.m_MotionX.q.y, src.m_MotionX.q.y);
}
} // namespace
