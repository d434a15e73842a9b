/*
 * Checks the path from a human pose to a skeleton pose and back on the mannequin fixture. Muscle
 * values are applied to the skeleton, then read back as muscles or inspected as node transforms.
 * Further cases cover the body's centre and rotation, the folding of muscles whose bones are
 * absent, and the sharing of twist between a bone and its child. The fixture is built afresh where
 * a case changes it, because the poses and the human are modified in place.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Animation/Rozezaz/MuscleSpace.h"
#include "Runtime/Animation/Rozezaz/Retarget.h"
#include "Runtime/Animation/Tests/MannequinFixture.h"

namespace
{
using namespace rozezaz::human;
using rozezaz::math::float3;
using rozezaz::math::float4;
using rozezaz::math::xform;
using rozezaz_test::Mannequin;

HumanPose Muscles()
{
    HumanPose p;
    // Gives neighbouring muscles different values, so that mixed-up indices show, and keeps them
    // within 0.6 of zero. Muscle 0 gets 0.6 * sin(0.3), about 0.177.
    for (int i = 0; i < kLastDoF; ++i)
        p.m_DoFArray[i] = 0.6f * std::sin(0.7f * static_cast<float>(i) + 0.3f);
    return p;
}

TEST(RozezazRetarget, OnePoseReadsBackTheSameMusclesOnLongerLimbs)
{
    const HumanPose pose = Muscles();
    HumanPose read[2];
    for (int k = 0; k < 2; ++k)
    {
        Mannequin m(k == 0 ? 1.0f : 1.5f);
        HumanPose work;
        HumanPoseToSkeletonPose(*m.human, pose, nullptr, xform(), work, *m.local, *m.global);
        HumanGetMuscles(*m.human, *m.local, read[k]);
    }
    // The muscles of the bones the mannequin has (no toes, eyes or jaw).
    Mannequin shape;
    int compared = 0;
    for (int32_t b = 1; b < kLastBone; ++b)
        for (int c = 0; c < 3; ++c)
        {
            const int32_t i = HumanBoneMuscle(b, c);
            // A negative muscle index means the bone has no muscle for that axis; a negative node
            // means the mannequin lacks the bone.
            if (i < 0 || shape.Node(b) < 0)
                continue;
            // The two skeletons must agree closely with each other, while the comparison with the
            // input is looser because the polynomial sine and cosine lose some precision on the
            // way.
            EXPECT_NEAR(read[1].m_DoFArray[i], read[0].m_DoFArray[i], 1e-4f) << HumanMuscleName(i);
            EXPECT_NEAR(read[0].m_DoFArray[i], pose.m_DoFArray[i], 1.5e-2f) << HumanMuscleName(i);
            ++compared;
        }
    // Guards the loop itself: if the lookups began to return -1, it would compare nothing and
    // still pass.
    EXPECT_EQ(compared, 44);
}

TEST(RozezazRetarget, TheBodyFrameAndThePlacement)
{
    Mannequin m;
    // Only the hips weigh: the body centre is the hips' mass point.
    for (float& w : m.human->m_HumanBoneMass)
        w = 0;
    m.human->m_HumanBoneMass[kHips] = 1;
    const xform body = HumanGetBodyX(*m.human, *m.global);
    // The mean of both upper legs and the spine. Their heights are 0.95, 0.95 and 1.1, so the
    // centre lies at y = 1, and the legs' x values cancel.
    const float3 expected = (m.global->m_X[m.Node(kLeftUpperLeg)].t + m.global->m_X[m.Node(kRightUpperLeg)].t + m.global->m_X[m.Node(kSpine)].t) *
                            0.33333334f;
    EXPECT_NEAR(body.t.y, expected.y, 1e-6f);
    EXPECT_NEAR(body.t.x, expected.x, 1e-6f);
    // The left forearm's mass point halves the upper arm and the hand; the right one its own bone and hand.
    const float3 left = HumanBoneMassPoint(*m.human, *m.global, kLeftLowerArm);
    // The sides are expected to differ. The left point is (-0.2 - 0.73) / 2 = -0.465, the right
    // one (0.48 + 0.73) / 2 = 0.605, so a change that mirrors them fails here.
    EXPECT_NEAR(left.x, (m.global->m_X[m.Node(kLeftUpperArm)].t.x + m.global->m_X[m.Node(kLeftHand)].t.x) * 0.5f, 1e-6f);
    const float3 right = HumanBoneMassPoint(*m.human, *m.global, kRightLowerArm);
    EXPECT_NEAR(right.x, (m.global->m_X[m.Node(kRightLowerArm)].t.x + m.global->m_X[m.Node(kRightHand)].t.x) * 0.5f, 1e-6f);
    // A T-pose faces forward: no body rotation.
    const float4 q = HumanGetBodyRotation(*m.human, *m.global);
    // The absolute value is taken because q and -q are the same rotation.
    EXPECT_NEAR(std::fabs(q.w), 1.0f, 1e-5f);

    // The root lands where the avatar is placed.
    HumanPose pose;
    pose.m_RootX.t = float3(0, 1, 0);
    HumanPose work;
    const xform avatarX(float3(5, 0, 2), rozezaz::math::quatIdentity(), float3(1, 1, 1));
    HumanPoseToSkeletonPose(*m.human, pose, nullptr, avatarX, work, *m.local, *m.global);
    // The x of 5 comes from the avatar's placement and the y of 1 from the pose's root.
    EXPECT_FLOAT_EQ(m.local->m_X[0].t.x, 5.0f);
    EXPECT_FLOAT_EQ(m.local->m_X[0].t.y, 1.0f);
}

TEST(RozezazRetarget, MusclesOfAbsentBonesAreFolded)
{
    Mannequin noChest(1.0f, false, false);
    HumanPose p = Muscles();
    // Folding works in place, so the sums below need the old values.
    const HumanPose before = p;
    HumanFoldMissingMuscles(*noChest.human, p);
    // The absent chest's muscle 3 is added to muscle 0 and then cleared: 0.177 + 0.405 gives about
    // 0.583.
    EXPECT_FLOAT_EQ(p.m_DoFArray[0], before.m_DoFArray[0] + before.m_DoFArray[3]);
    EXPECT_EQ(p.m_DoFArray[3], 0.0f);
    EXPECT_EQ(p.m_DoFArray[5], 0.0f);
    EXPECT_FLOAT_EQ(p.m_DoFArray[36], before.m_DoFArray[36] + before.m_DoFArray[34] * 0.15f);
    EXPECT_FLOAT_EQ(p.m_DoFArray[37], before.m_DoFArray[37] + before.m_DoFArray[35] * 0.28125f);
    EXPECT_EQ(p.m_DoFArray[34], 0.0f);
    EXPECT_EQ(p.m_DoFArray[43], before.m_DoFArray[43]) << "the right shoulder is there";
    // Chest and left shoulder are optional, so their absence is not reported. Clearing the right
    // foot's entry is, with that bone as the answer.
    EXPECT_EQ(HumanMissingRequiredBone(*noChest.human), -1);
    noChest.human->m_HumanBoneIndex[kRightFoot] = -1;
    EXPECT_EQ(HumanMissingRequiredBone(*noChest.human), kRightFoot);
}

TEST(RozezazRetarget, TwistFactorsKeepTheChildsOrientation)
{
    for (float factor : {1.0f, 0.0f})
    {
        Mannequin m;
        HumanPose pose = Muscles();
        pose.m_DoFArray[40] = 0.7f;   // the left forearm's twist
        HumanPose work;
        HumanPoseToSkeletonPose(*m.human, pose, nullptr, xform(), work, *m.local, *m.global);
        // The globals are rebuilt from the local pose here and after the twist, so both readings
        // of the hand are computed in the same way.
        rozezaz::skeleton::SkeletonPoseLocalToGlobal(m.Skeleton(), *m.local, *m.global);
        const int32_t top = m.Node(kLeftLowerArm), child = m.Node(kLeftHand);
        const float4 topBefore = m.local->m_X[top].q;
        const float4 childGlobal = m.global->m_X[child].q;
        HumanTwistBone(*m.human, *m.local, *m.work, kLeftLowerArm, kLeftHand, factor);
        rozezaz::skeleton::SkeletonPoseLocalToGlobal(m.Skeleton(), *m.local, *m.global);
        // Whatever twist the forearm gives up must be taken over by the hand, which leaves the
        // hand's global rotation as it was.
        EXPECT_NEAR(std::fabs(rozezaz::math::quatDot(m.global->m_X[child].q, childGlobal)), 1.0f, 1e-5f) << factor;
        const float4 muscles = rozezaz::skeleton::SkeletonGetDoF(m.Skeleton(), *m.local, top);
        // A factor of 1 leaves the forearm as posed; 0 takes all its twist away, so its x muscle
        // reads about 0.
        if (factor == 1.0f)
            EXPECT_NEAR(std::fabs(rozezaz::math::quatDot(m.local->m_X[top].q, topBefore)), 1.0f, 1e-5f);
        else
            EXPECT_NEAR(muscles.x, 0.0f, 2e-3f);
    }
}
} // namespace
