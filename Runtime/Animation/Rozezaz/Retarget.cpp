/*
 * Turns a humanoid pose into a skeleton pose and reads muscles back out of one.
 * HumanPoseToSkeletonPose drives the main path: it places root and goals in avatar space, applies
 * muscles to the default pose, measures the body from bone masses and rewrites the hips relative
 * to it, then adds translation offsets and the root. The twist functions work on a finished local
 * pose and pass part of a limb's roll on to its child. Bones are looked up through
 * m_HumanBoneIndex, where a negative entry means absent; the upper limbs and the hips are read
 * unchecked, so HumanMissingRequiredBone should return -1 before a Human is used.
 */
#include "Runtime/Animation/Rozezaz/Retarget.h"

#include "Runtime/Animation/Rozezaz/MuscleSpace.h"

namespace rozezaz
{
namespace human
{
using math::float3;
using math::float4;
using math::xform;
using skeleton::SkeletonPose;

namespace
{
inline int32_t Node(const Human& h, int32_t bone) { return h.m_HumanBoneIndex[bone]; }
inline bool Has(const Human& h, int32_t bone) { return h.m_HumanBoneIndex[bone] >= 0; }
inline float3 P(const Human& h, const SkeletonPose& g, int32_t bone) { return g.m_X[Node(h, bone)].t; }
inline float3 Mid(const Human& h, const SkeletonPose& g, int32_t a, int32_t b) { return (P(h, g, a) + P(h, g, b)) * 0.5f; }

// HumanGetBodyRotation indexes the upper arms and upper legs without a check, and
// HumanPoseToSkeletonPose does the same with the hips; a missing one would index the pose with -1.
// The order decides which gap is reported first.
const int32_t kRequired[] = {kHips, kLeftUpperLeg, kRightUpperLeg, kLeftUpperArm, kRightUpperArm, kLeftLowerArm, kRightLowerArm,
                             kLeftHand, kRightHand, kLeftLowerLeg, kRightLowerLeg, kLeftFoot, kRightFoot};

const skeleton::Axes* AxesOfNode(const skeleton::Skeleton& s, int32_t node)
{
    const int32_t id = s.m_Node[node].m_AxesId;
    return id >= 0 && static_cast<uint32_t>(id) < s.m_AxesCount ? &s.m_AxesArray[id] : nullptr;
}

// A node without Axes gets identity, so callers can multiply by the result without a special case.
float4 PostQ(const skeleton::Skeleton& s, int32_t node)
{
    const skeleton::Axes* a = AxesOfNode(s, node);
    return a ? a->m_PostQ : math::quatIdentity();
}
} // namespace

int32_t HumanMissingRequiredBone(const Human& human)
{
    for (int32_t b : kRequired)
        if (!Has(human, b))
            return b;
    return -1;
}

// Gives the point where a bone's mass is taken to sit, usually between its own joint and the next
// one. The pose must be global, since positions of different nodes are averaged.
float3 HumanBoneMassPoint(const Human& h, const SkeletonPose& g, int32_t bone)
{
    switch (bone)
    {
        case kHips:
            return (P(h, g, kLeftUpperLeg) + P(h, g, kRightUpperLeg) + P(h, g, kSpine)) * 0.33333334f;
        case kLeftUpperLeg:
            return Mid(h, g, kLeftUpperLeg, kLeftLowerLeg);
        case kRightUpperLeg:
            return Mid(h, g, kRightUpperLeg, kRightLowerLeg);
        case kLeftLowerLeg:
            return Mid(h, g, kLeftLowerLeg, kLeftFoot);
        case kRightLowerLeg:
            return Mid(h, g, kRightLowerLeg, kRightFoot);
        case kSpine:
            // Without a chest the spine stands in for the whole trunk, so its point moves towards
            // the arms: 0.1 of the spine and 0.45 of either upper arm, which adds up to 1.
            return Has(h, kChest) ? Mid(h, g, kSpine, kChest) : P(h, g, kSpine) * 0.1f + (P(h, g, kLeftUpperArm) + P(h, g, kRightUpperArm)) * 0.45f;
        case kChest:
            // All three neighbours are needed for the four-point average; if one is absent, the
            // upper arms replace them and the divisor becomes three.
            if (Has(h, kNeck) && Has(h, kLeftShoulder) && Has(h, kRightShoulder))
                return (P(h, g, kChest) + P(h, g, kNeck) + P(h, g, kLeftShoulder) + P(h, g, kRightShoulder)) * 0.25f;
            return (P(h, g, kChest) + P(h, g, kLeftUpperArm) + P(h, g, kRightUpperArm)) * 0.33333334f;
        case kNeck:
            return Mid(h, g, kNeck, kHead);
        case kLeftShoulder:
            return Mid(h, g, kLeftShoulder, kLeftUpperArm);
        case kRightShoulder:
            return Mid(h, g, kRightShoulder, kRightUpperArm);
        case kLeftUpperArm:
            return Mid(h, g, kLeftUpperArm, kLeftLowerArm);
        case kRightUpperArm:
            return Mid(h, g, kRightUpperArm, kRightLowerArm);
        case kLeftLowerArm:
            return Mid(h, g, kLeftUpperArm, kLeftHand);
        case kRightLowerArm:
            return Mid(h, g, kRightLowerArm, kRightHand);
        default:
            return P(h, g, bone);
    }
}

float4 HumanGetBodyRotation(const Human& h, const SkeletonPose& g)
{
    // Up runs from the middle of the upper legs to the middle of the upper arms, and right adds
    // the hip line to the shoulder line, so a twisted torso faces halfway between the two. The
    // fallback axes cover joints that coincide.
    const float3 up = math::normalizeSafe(Mid(h, g, kLeftUpperArm, kRightUpperArm) - Mid(h, g, kLeftUpperLeg, kRightUpperLeg), float3(0, 1, 0));
    const float3 right = math::normalizeSafe((P(h, g, kRightUpperLeg) - P(h, g, kLeftUpperLeg)) + (P(h, g, kRightUpperArm) - P(h, g, kLeftUpperArm)),
                                             float3(1, 0, 0));
    const float3 f = math::cross(right, up);
    // Right is rebuilt from up and forward, because the measured one need not be perpendicular to
    // up.
    const float3 x = math::cross(up, f);
    // Columns X, U, F.
    const float m00 = x.x, m10 = x.y, m20 = x.z, m01 = up.x, m11 = up.y, m21 = up.z, m02 = f.x, m12 = f.y, m22 = f.z;
    float4 q;
    // Chooses the form whose leading term is large, so the quaternion is not built from a
    // near-zero one. For a half turn about x, m00 is 1 and m11 and m22 are -1: the first form
    // would give w = 0 with the other parts also 0, while the second gives x = 4.
    if (m00 >= 0 && m11 + m22 >= 0)
        q = float4(m21 - m12, m02 - m20, m10 - m01, 1 + m00 + m11 + m22);
    else if (m00 >= 0)
        q = float4(1 + m00 - m11 - m22, m01 + m10, m02 + m20, m21 - m12);
    else if (m11 - m22 >= 0)
        q = float4(m01 + m10, 1 - m00 + m11 - m22, m12 + m21, m02 - m20);
    else
        q = float4(m02 + m20, m12 + m21, 1 - m00 - m11 + m22, m10 - m01);
    q = math::normalizeRefined(q);
    // Measured relative to m_RootX, so a pose whose torso frame equals that rotation yields
    // identity.
    return math::normalizeRefined(math::quatMul(q, math::quatConj(h.m_RootX.q)));
}

xform HumanGetBodyX(const Human& h, const SkeletonPose& g)
{
    float3 sum(0, 0, 0);
    float mass = 0;
    for (int32_t b = 0; b < kLastBone; ++b)
        if (Has(h, b))
        {
            sum = sum + HumanBoneMassPoint(h, g, b) * h.m_HumanBoneMass[b];
            mass += h.m_HumanBoneMass[b];
        }
    // With no mass at all the undivided sum is returned, which avoids dividing by zero.
    return xform(mass > 0 ? sum * (1.0f / mass) : sum, HumanGetBodyRotation(h, g), float3(1, 1, 1));
}

// Moves the muscle values of absent bones onto a neighbour so that their motion is not lost. The
// sources are zeroed afterwards, so a second call on the same pose adds nothing. It changes the
// pose it is given, which is why HumanPoseToSkeletonPose runs it on its work copy.
void HumanFoldMissingMuscles(const Human& h, HumanPose& pose)
{
    float* m = pose.m_DoFArray;
    if (!Has(h, kNeck))
        for (int i = 0; i < 3; ++i)
        {
            m[9 + i] += m[6 + i];
            m[6 + i] = 0;
        }
    if (!Has(h, kChest))
        for (int i = 0; i < 3; ++i)
        {
            m[0 + i] += m[3 + i];
            m[3 + i] = 0;
        }
    if (!Has(h, kLeftShoulder))
    {
        // A shoulder passes on only a fraction: a value of 1 at 34 adds 0.15 to 36, and 1 at 35
        // adds 0.28125 to 37. The right side does the same from 43 and 44.
        m[36] += m[34] * 0.15f;
        m[37] += m[35] * 0.28125f;
        m[34] = m[35] = 0;
    }
    if (!Has(h, kRightShoulder))
    {
        m[45] += m[43] * 0.15f;
        m[46] += m[44] * 0.28125f;
        m[43] = m[44] = 0;
    }
}

void HumanApplyBoneMuscles(const Human& h, const HumanPose& pose, SkeletonPose& localPose, int32_t bone)
{
    const int32_t node = Node(h, bone);
    if (node < 0)
        return;
    float v[3];
    for (int c = 0; c < 3; ++c)
    {
        const int32_t muscle = HumanBoneMuscle(bone, c);
        // A channel with no muscle is set to 0, so the bone gets a full rotation and keeps nothing
        // of its previous one.
        v[c] = muscle >= 0 ? pose.m_DoFArray[muscle] : 0.0f;
    }
    skeleton::SkeletonSetDoF(*h.m_Skeleton, localPose, float4(v[0], v[1], v[2], 0), node);
}

void HumanApplyMuscles(const Human& h, const HumanPose& pose, SkeletonPose& localPose)
{
    // Bone 0 is skipped here and in HumanGetMuscles. HumanPoseToSkeletonPose fills in the hips
    // itself.
    for (int32_t b = 1; b < kLastBone; ++b)
        HumanApplyBoneMuscles(h, pose, localPose, b);
    // Both the flag and the pointer are checked, so a set flag without hand data leaves the
    // fingers as they are.
    if (h.m_HasLeftHand && h.m_LeftHand)
        HandPoseToSkeletonPose(*h.m_LeftHand, *h.m_Skeleton, pose.m_LeftHandPose, localPose);
    if (h.m_HasRightHand && h.m_RightHand)
        HandPoseToSkeletonPose(*h.m_RightHand, *h.m_Skeleton, pose.m_RightHandPose, localPose);
}

void HumanGetMuscles(const Human& h, const SkeletonPose& localPose, HumanPose& pose)
{
    for (int32_t b = 1; b < kLastBone; ++b)
    {
        const int32_t node = Node(h, b);
        if (node < 0)
            continue;
        const float4 m = skeleton::SkeletonGetDoF(*h.m_Skeleton, localPose, node);
        const float v[3] = {m.x, m.y, m.z};
        // Channels without a muscle are dropped, and muscles of absent bones keep whatever the
        // caller's pose already held.
        for (int c = 0; c < 3; ++c)
            if (const int32_t muscle = HumanBoneMuscle(b, c); muscle >= 0)
                pose.m_DoFArray[muscle] = v[c];
    }
}

void HumanApplyTDoF(const Human& h, const HumanPose& pose, SkeletonPose& localPose, SkeletonPose& globalPose)
{
    const skeleton::Skeleton& s = *h.m_Skeleton;
    for (int32_t i = 0; i < kLastTDoF; ++i)
    {
        const int32_t a = Node(h, HumanTDoFBone(i)), b = Node(h, HumanTDoFParent(i));
        if (a < 0 || b < 0)
            continue;
        const int32_t parent = s.m_Node[b].m_ParentId;
        // Identity above b makes everything below relative to b's parent frame, which is enough
        // since only a local value is wanted. The global pose is scratch space here and is no
        // longer a true global pose afterwards.
        if (parent >= 0)
            globalPose.m_X[parent] = xform();
        globalPose.m_X[b] = localPose.m_X[b];
        skeleton::SkeletonPoseComputeGlobal(s, localPose, globalPose, a, b);
        // The offset is given in b's axis frame, so it is rotated by b's rotation and its PostQ
        // before it is added to the child's position.
        const float4 g = math::normalizeRefined(math::quatMul(globalPose.m_X[b].q, PostQ(s, b)));
        globalPose.m_X[a].t = globalPose.m_X[a].t + math::quatMulVec(g, globalPose.m_X[b].s * (pose.m_TDoFArray[i] * h.m_Scale));
        // Only the moved bone gets a new local transform; the nodes between it and b keep theirs.
        skeleton::SkeletonPoseComputeLocal(s, globalPose, localPose, a, a);
    }
}

void HumanPoseToSkeletonPose(const Human& h, const HumanPose& pose, const HumanPose* musclePose, const xform& avatarX, HumanPose& work,
                             SkeletonPose& localPose, SkeletonPose& globalPose)
{
    const skeleton::Skeleton& s = *h.m_Skeleton;
    HumanPoseCopy(work, pose, 0);
    // Pose positions are independent of body size, so they are scaled before avatarX is applied;
    // the other way round would also scale the avatar's own position. A root height of 1 with
    // m_Scale 0.9 enters avatarX as 0.9.
    work.m_RootX.t = work.m_RootX.t * h.m_Scale;
    work.m_RootX = math::mul(avatarX, work.m_RootX);
    // Goals follow the muscle pose when one is given, so that they match the limbs that end up in
    // the skeleton.
    const HumanPose& goals = musclePose ? *musclePose : pose;
    for (int32_t g = 0; g < kLastGoal; ++g)
    {
        xform goal = goals.m_GoalArray[g].m_X;
        goal.t = goal.t * h.m_Scale;
        const float3 scale = avatarX.s * goal.s;
        xform placed = math::mul(avatarX, goal);
        if (g < 2)
        {
            const int32_t foot = Node(h, g == 0 ? kLeftFoot : kRightFoot);
            const skeleton::Axes* axes = foot >= 0 ? AxesOfNode(s, foot) : nullptr;
            const float length = axes ? axes->m_Length : 0.0f;
            // The first two goals are the feet, and they move back along their own x axis by the
            // foot's axis length. With length 0.1 and scale 1 the shift is (-0.1, 0, 0) before
            // rotation; a foot without Axes does not move.
            placed.t = placed.t + math::quatMulVec(placed.q, float3(-length * scale.x, 0, 0));
        }
        work.m_GoalArray[g].m_X = placed;
    }
    // Starts from the human's stored pose, so nodes that no muscle drives still hold a defined
    // transform.
    skeleton::SkeletonPoseCopy(*h.m_SkeletonPose, localPose);
    HumanFoldMissingMuscles(h, work);
    HumanApplyMuscles(h, work, localPose);
    skeleton::SkeletonPoseLocalToGlobal(s, localPose, globalPose);
    // The body has to be measured after the muscles are applied and the global pose is rebuilt,
    // since it depends on where every weighted bone ended up.
    const xform body = HumanGetBodyX(h, globalPose);
    const int32_t hips = Node(h, kHips);
    const xform hx = globalPose.m_X[hips];
    const float4 c = math::quatConj(body.q);
    // Writes the hips as seen from the body frame. With the hips directly under node 0, giving
    // that node the root transform then puts the body, and not the hips, at the root.
    localPose.m_X[hips] = xform(math::quatMulVec(c, hx.t - body.t), math::quatMul(c, hx.q), hx.s);
    if (musclePose)
    {
        // The second set of muscles goes on only after the hips are fixed, so body placement comes
        // from pose and limb rotations from musclePose. The root placed above is still needed at
        // the end, so this copy must leave work.m_RootX alone.
        HumanPoseCopy(work, *musclePose, 1);
        HumanFoldMissingMuscles(h, work);
        HumanApplyMuscles(h, work, localPose);
    }
    // Comes after the last muscle pass, because the offsets are turned by the final rotations.
    if (h.m_HasTDoF)
        HumanApplyTDoF(h, work, localPose, globalPose);
    localPose.m_X[0] = work.m_RootX;
}

float3 HumanGetGoalHint(const Human& h, const SkeletonPose& g, int32_t goal)
{
    const int32_t* chain = HumanGoalChain(goal);
    // Goals from 2 upwards use the chain's joint itself as the hint.
    if (goal >= 2)
        return P(h, g, chain[2]);
    const int32_t foot = Node(h, chain[3]);
    const float4 q = math::quatMul(g.m_X[foot].q, PostQ(*h.m_Skeleton, foot));
    const float3 y(2 * (q.x * q.y - q.z * q.w), 2 * (q.y * q.y + q.w * q.w) - 1, 2 * (q.y * q.z + q.x * q.w));
    // For a foot, the hint lies a quarter of the human's scale from the joint, against the foot's
    // y axis. It therefore follows the way the foot is turned, even when the leg is almost
    // straight.
    return P(h, g, chain[2]) - y * (0.25f * h.m_Scale);
}

// Keeps only a share of a bone's roll and hands the rest to its child, without changing where the
// bone points or how the child is oriented. A factor of 1 keeps the roll and 0 removes it: a roll
// muscle of 0.8 with factor 0.5 becomes 0.4.
void HumanTwistBone(const Human& h, SkeletonPose& localPose, SkeletonPose& workPose, int32_t topBone, int32_t childBone, float factor)
{
    const skeleton::Skeleton& s = *h.m_Skeleton;
    const int32_t t = Node(h, topBone), c = Node(h, childBone);
    if (t < 0 || c < 0)
        return;
    const int32_t parent = s.m_Node[t].m_ParentId;
    // The parent's rotation cancels out of the result, so identity saves computing the chain
    // above.
    if (parent >= 0)
        workPose.m_X[parent].q = math::quatIdentity();
    skeleton::SkeletonPoseComputeGlobalQ(s, localPose, workPose, c, t);
    const float4 r0 = localPose.m_X[t].q;
    // The child's orientation must be saved before the top bone changes, because it is restored at
    // the end.
    const float4 rc = workPose.m_X[c].q;
    float4 m = skeleton::SkeletonGetDoF(s, localPose, t);
    m.x *= factor;
    skeleton::SkeletonSetDoF(s, localPose, m, t);
    // Scaling the first value alone can also shift the bone's direction, so it is turned back to
    // where r0 pointed.
    skeleton::SkeletonAlignBoneAxis(s, r0, localPose.m_X[t].q, t);
    // Refreshes the nodes between top and child with the new rotation; the child's saved
    // orientation then replaces its computed one, and its local rotation absorbs the difference.
    skeleton::SkeletonPoseComputeGlobalQ(s, localPose, workPose, c, t);
    workPose.m_X[c].q = rc;
    skeleton::SkeletonPoseComputeLocalQ(s, workPose, localPose, c, c);
}

void HumanTwistSolve(const Human& h, SkeletonPose& localPose, SkeletonPose& workPose)
{
    // In every limb the lower bone comes before the upper. The roll an upper bone gives up thus
    // lands in a lower bone that is already done and stays there; the reverse order would pass
    // part of it on to the hand or foot.
    const struct
    {
        int32_t top, child;
        float Human::*factor;
    } rows[] = {{kLeftLowerArm, kLeftHand, &Human::m_ForeArmTwist},   {kLeftUpperArm, kLeftLowerArm, &Human::m_ArmTwist},
                {kRightLowerArm, kRightHand, &Human::m_ForeArmTwist}, {kRightUpperArm, kRightLowerArm, &Human::m_ArmTwist},
                {kLeftLowerLeg, kLeftFoot, &Human::m_LegTwist},       {kLeftUpperLeg, kLeftLowerLeg, &Human::m_UpperLegTwist},
                {kRightLowerLeg, kRightFoot, &Human::m_LegTwist},     {kRightUpperLeg, kRightLowerLeg, &Human::m_UpperLegTwist}};
    for (const auto& r : rows)
        HumanTwistBone(h, localPose, workPose, r.top, r.child, h.*r.factor);
}
} // namespace human
} // namespace rozezaz
