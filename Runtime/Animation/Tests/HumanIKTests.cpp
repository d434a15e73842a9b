/*
 * Poses a mannequin, runs the limb and look-at solvers on it, and checks where the joints end up.
 * The solvers' results are read from the local pose, so tests that measure positions first rebuild
 * the global pose from it. Expected values come from the arm's lengths of 0.28 and 0.25 m, from
 * rotations saved before the solve, or from the same turns made step by step. Goal 2 of the
 * HumanPose is the one that drives the left hand.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Animation/Rozezaz/HumanIK.h"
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

// A bent arm: the retargeted mannequin with some elbow bend.
void Bend(Mannequin& m)
{
    HumanPose pose;
    pose.m_DoFArray[39] = 0.5f;   // left forearm stretch
    pose.m_DoFArray[37] = 0.2f;
    HumanPose work;
    HumanPoseToSkeletonPose(*m.human, pose, nullptr, xform(), work, *m.local, *m.global);
    // Rebuilds the global pose from the local one so that the two agree before a solver reads
    // them.
    rozezaz::skeleton::SkeletonPoseLocalToGlobal(m.Skeleton(), *m.local, *m.global);
}

float Distance(const float3& a, const float3& b) { return rozezaz::math::length(a - b); }

TEST(RozezazHumanIK, AReachableHandGoalIsReached)
{
    Mannequin m;
    Bend(m);
    // The node numbers and the shoulder position from this mannequin are reused for m2 below,
    // which works because both are built and bent the same way.
    const int32_t top = m.Node(kLeftUpperArm), hand = m.Node(kLeftHand);
    const float3 shoulder = m.global->m_X[top].t;
    // The elbow angle comes from the polynomial arc cosine, which is off by up to about
    // 1e-3 rad near its ends; on the mannequin's 0.28 + 0.25 m arm that moves the hand by
    // up to 1.4e-4, so a reached goal is one within that (these goals: 0.6 to 1.3e-4).
    constexpr float kPolynomialReach = 1.4e-4f;
    // The offsets are 0.37 to 0.42 m long, between the arm's shortest reach of 0.28 - 0.25 = 0.03
    // m and its longest of 0.53 m, so each goal can be met without stretching.
    for (const float3& offset : {float3(-0.3f, -0.25f, 0.15f), float3(-0.2f, 0.1f, 0.3f), float3(-0.4f, -0.1f, -0.05f), float3(0.1f, -0.3f, 0.2f)})
    {
        // A fresh mannequin for each goal, so that no solve starts from the result of the one
        // before.
        Mannequin m2;
        Bend(m2);
        HumanPose pose;
        pose.m_GoalArray[2].m_X.t = shoulder + offset;
        pose.m_GoalArray[2].m_WeightT = 1;
        HumanSolveIK(*m2.human, pose, *m2.local, *m2.global, *m2.work);
        // The hand position is compared in global space, so the solved local rotations have to be
        // carried down the skeleton first.
        rozezaz::skeleton::SkeletonPoseLocalToGlobal(m2.Skeleton(), *m2.local, *m2.global);
        EXPECT_LT(Distance(m2.global->m_X[hand].t, pose.m_GoalArray[2].m_X.t), kPolynomialReach) << offset.x << " " << offset.y << " " << offset.z;
    }
}

TEST(RozezazHumanIK, AnUnreachableGoalStraightensAndStretchesByTheFullFraction)
{
    Mannequin m;
    Bend(m);
    const int32_t top = m.Node(kLeftUpperArm), hand = m.Node(kLeftHand);
    const float reach = 0.28f + 0.25f;
    const float3 shoulder = m.global->m_X[top].t;
    HumanPose pose;
    // This offset is about 2.29 m long, over four times the 0.53 m reach, so the limb is far past
    // the point where bending could help.
    pose.m_GoalArray[2].m_X.t = shoulder + float3(-2.0f, -1.0f, 0.5f);
    pose.m_GoalArray[2].m_WeightT = 1;
    HumanSolveIK(*m.human, pose, *m.local, *m.global, *m.work);
    rozezaz::skeleton::SkeletonPoseLocalToGlobal(m.Skeleton(), *m.local, *m.global);
    // The hand stops at the reach times one plus the stretch fraction. A fraction of 0.05, for
    // example, would put it at 0.5565 m from the shoulder.
    EXPECT_NEAR(Distance(m.global->m_X[hand].t, shoulder), reach * (1.0f + m.human->m_ArmStretch), 2e-3f);
    // Pointing at the goal.
    const float3 dir = rozezaz::math::normalizeSafe(m.global->m_X[hand].t - shoulder);
    const float3 want = rozezaz::math::normalizeSafe(pose.m_GoalArray[2].m_X.t - shoulder);
    // A cosine above 0.9999 keeps the arm within about 0.8 degrees of the goal's direction.
    EXPECT_GT(rozezaz::math::dot(dir, want), 0.9999f);
}

TEST(RozezazHumanIK, WeightZeroRestoresBothJoints)
{
    Mannequin m;
    Bend(m);
    const int32_t top = m.Node(kLeftUpperArm), middle = m.Node(kLeftLowerArm), end = m.Node(kLeftHand);
    // Copied before the solve, which writes into the same local pose.
    const float4 t0 = m.local->m_X[top].q, m0 = m.local->m_X[middle].q;
    // The goal is about 0.37 m away and within reach, so the zero weight alone has to keep the
    // joints where they were.
    HumanTwoBoneIK(m.Skeleton(), top, middle, end, m.global->m_X[top].t + float3(-0.2f, -0.3f, 0.1f), 0.0f, *m.local, *m.global);
    // The absolute value is taken because q and -q are the same rotation.
    EXPECT_NEAR(std::fabs(rozezaz::math::quatDot(m.local->m_X[top].q, t0)), 1.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(rozezaz::math::quatDot(m.local->m_X[middle].q, m0)), 1.0f, 1e-6f);
    EXPECT_EQ(HumanIKBlendPower(1.0f), 0.0f);
    EXPECT_EQ(HumanIKBlendPower(0.0f), 1.0f);
    // The three checked points lie on (1 - w)^4: 1 at weight 0, 0.5^4 = 0.0625 at one half, and 0
    // at weight 1. The ends must be exact, while the middle has a tolerance.
    EXPECT_NEAR(HumanIKBlendPower(0.5f), 0.0625f, 2e-3f);
}

TEST(RozezazHumanIK, ZeroLengthAndStraightLimbsStayUnsolved)
{
    // An elbow whose zero muscles keep the arm exactly straight.
    Mannequin m;
    const int32_t top = m.Node(kLeftUpperArm), middle = m.Node(kLeftLowerArm), end = m.Node(kLeftHand);
    m.Skeleton().m_AxesArray[m.Skeleton().m_Node[middle].m_AxesId].m_PreQ = rozezaz::math::quatIdentity();
    const float4 before = m.local->m_X[top].q;
    HumanTwoBoneIK(m.Skeleton(), top, middle, end, m.global->m_X[top].t + float3(-0.1f, -0.2f, 0.1f), 1.0f, *m.local, *m.global);
    // Compared exactly: the goal is reachable and the weight is 1, yet a straight arm must not be
    // turned at all.
    EXPECT_EQ(m.local->m_X[top].q.x, before.x);
    Mannequin zero;
    // Puts the elbow on the shoulder, which gives the upper arm a length of zero. The rest pose is
    // changed first and then copied to the local and global poses, so the solver sees the same
    // lengths in all three.
    zero.human->m_SkeletonPose->m_X[middle].t = float3(0, 0, 0);
    rozezaz::skeleton::SkeletonPoseCopy(*zero.human->m_SkeletonPose, *zero.local);
    rozezaz::skeleton::SkeletonPoseLocalToGlobal(zero.Skeleton(), *zero.local, *zero.global);
    HumanPose pose;
    pose.m_GoalArray[2].m_X.t = float3(-0.5f, 1.2f, 0.3f);
    pose.m_GoalArray[2].m_WeightT = 1;
    pose.m_GoalArray[2].m_HintT = float3(0, 0, 1);
    // The hint is switched on together with the goal so that both run on the zero-length limb,
    // where dividing by the length would spread NaN into the pose.
    pose.m_GoalArray[2].m_HintWeightT = 1;
    HumanSolveIK(*zero.human, pose, *zero.local, *zero.global, *zero.work);
    for (uint32_t i = 0; i < zero.local->m_Count; ++i)
    {
        const xform& x = zero.local->m_X[i];
        EXPECT_TRUE(std::isfinite(x.q.x) && std::isfinite(x.q.w) && std::isfinite(x.t.x)) << i;
    }
}

TEST(RozezazHumanIK, BodyLookAtTurnsSpineAndChestHalfEach)
{
    Mannequin m;
    Mannequin expected;
    HumanPose pose;
    pose.m_LookAtPosition = float3(1.0f, 1.6f, 1.0f);
    // Only the second weight is set. It turns the spine and chest and leaves the head's own local
    // rotation alone, as the last check shows.
    pose.m_LookAtWeight = float4(0, 1, 0, 0);
    const float4 headBefore = m.local->m_X[m.Node(kHead)].q;
    HumanSolveIK(*m.human, pose, *m.local, *m.global, *m.work);

    // The same two turns by hand, each at half weight.
    const auto& s = expected.Skeleton();
    const int32_t spine = expected.Node(kSpine), chest = expected.Node(kChest), head = expected.Node(kHead);
    auto turn = [&](int32_t node) {
        // Read anew on each call, because turning the spine also moves the head that the chest's
        // turn is measured from.
        const float4 frame = rozezaz::math::normalizeRefined(expected.global->m_X[head].q);
        const float4 r = HumanLookAtRotation(expected.global->m_X[node], expected.global->m_X[head].t, frame, float3(0, 1, 0), pose.m_LookAtPosition, 0.5f);
        // The look-at rotation is in global space, so it is multiplied on the left of the node's
        // global rotation.
        expected.global->m_X[node].q = rozezaz::math::normalizeRefined(rozezaz::math::quatMul(r, expected.global->m_X[node].q));
        rozezaz::skeleton::SkeletonPoseComputeLocalQ(s, *expected.global, *expected.local, node, node);
        // Brings the globals from the spine to the head up to date; without it the chest would be
        // turned from its old place.
        rozezaz::skeleton::SkeletonPoseComputeGlobal(s, *expected.local, *expected.global, head, spine);
    };
    // The spine goes before the chest, since the parent's turn changes where the chest starts.
    turn(spine);
    turn(chest);
    for (int32_t node : {spine, chest})
        EXPECT_NEAR(std::fabs(rozezaz::math::quatDot(m.local->m_X[node].q, expected.local->m_X[node].q)), 1.0f, 1e-6f);
    // Without this check, the comparison above would also pass if neither the solver nor the
    // hand-made turns did anything.
    EXPECT_LT(std::fabs(m.local->m_X[spine].q.w), 0.99999f) << "the spine turned";
    EXPECT_EQ(m.local->m_X[m.Node(kHead)].q.x, headBefore.x) << "the head did not";
}

TEST(RozezazHumanIK, AHintSwingsTheElbowAndAStraightLimbIsLeftAlone)
{
    Mannequin m;
    Bend(m);
    const int32_t top = m.Node(kLeftUpperArm), middle = m.Node(kLeftLowerArm), end = m.Node(kLeftHand);
    const float3 tp = m.global->m_X[top].t;
    const float3 hint = tp + float3(-0.2f, 0.0f, -0.6f);
    HumanLimbHint(m.Skeleton(), top, middle, end, hint, 1.0f, *m.local, *m.global, 0.05f);
    rozezaz::skeleton::SkeletonPoseLocalToGlobal(m.Skeleton(), *m.local, *m.global);
    // The elbow now lies in the plane of the shoulder-to-hand axis and the hint.
    const float3 u = rozezaz::math::normalizeSafe(m.global->m_X[end].t - tp);
    const float3 dm = m.global->m_X[middle].t - tp, dh = hint - tp;
    // Taking away the part along the shoulder-to-hand axis leaves the directions in which the
    // elbow and the hint stand off it. Their cosine must be near +1, so an elbow in the right
    // plane but on the far side fails.
    const float3 D = dm - u * rozezaz::math::dot(dm, u), V = dh - u * rozezaz::math::dot(dh, u);
    EXPECT_GT(rozezaz::math::dot(rozezaz::math::normalizeSafe(D), rozezaz::math::normalizeSafe(V)), 0.999f);

    // An unbent arm has its elbow on the axis, so there is no direction to swing and the rotation
    // must stay exactly as it was.
    Mannequin straight;
    const float4 before = straight.local->m_X[top].q;
    HumanLimbHint(straight.Skeleton(), top, middle, end, hint, 1.0f, *straight.local, *straight.global, 0.05f);
    EXPECT_EQ(straight.local->m_X[top].q.y, before.y);
}
} // namespace
