/*
 * Holds a whole humanoid pose by value in fixed arrays, so a pose needs no allocator and no
 * pointer to a rig. HumanPose nests the goals and hands, and each struct passes its own fields by
 * name to a transfer object, so transferring the pose walks the whole tree. The array sizes come
 * from the humanoid tables, which ties every index here to the numbering kept there. The pose
 * operations take their destination as the first parameter, while CopyHandPoseDoF takes its source
 * first.
 */
#pragma once
// The humanoid pose (root, look-at, four limb goals, both hands, 52 muscles and
// 7 translation degrees of freedom) and the operations that copy, weigh, sum,
// mirror and blend poses without a skeleton.
#include <cstdint>

#include "Runtime/Animation/Rozezaz/HumanTables.h"

namespace rozezaz
{
namespace human
{
// A default goal is the identity transform with zero position, rotation and hint weights.
struct HumanGoal
{
    math::xform m_X;
    float m_WeightT = 0;
    float m_WeightR = 0;
    math::float3 m_HintT = math::float3(0, 0, 0);
    float m_HintWeightT = 0;

    static const char* GetTypeString() { return "HumanGoal"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_WeightT, "m_WeightT");
        transfer.Transfer(m_WeightR, "m_WeightR");
        transfer.Transfer(m_HintT, "m_HintT");
        transfer.Transfer(m_HintWeightT, "m_HintWeightT");
    }
};

struct HandPose
{
    // Equals the five fingers times the four per-finger degrees of freedom named in the tables, 5
    // * 4 = 20.
    enum { kDoFCount = 20 };
    math::xform m_GrabX;
    float m_DoFArray[kDoFCount];
    float m_Override = 0;
    float m_CloseOpen = 0;
    float m_InOut = 0;
    float m_Grab = 0;

    // The reset runs after the member initialisers, so whatever it writes replaces the defaults
    // above. m_DoFArray has no initialiser and relies on it.
    HandPose() { ResetHandPose(*this); }
    static void ResetHandPose(HandPose& pose);

    static const char* GetTypeString() { return "HandPose"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GrabX, "m_GrabX");
        TransferStaticVector(transfer, m_DoFArray, "m_DoFArray");
        transfer.Transfer(m_Override, "m_Override");
        transfer.Transfer(m_CloseOpen, "m_CloseOpen");
        transfer.Transfer(m_InOut, "m_InOut");
        transfer.Transfer(m_Grab, "m_Grab");
    }
};

// Storage for a pose must be aligned to 16 bytes, as the math types inside it also demand.
struct alignas(16) HumanPose
{
    math::xform m_RootX;
    math::float3 m_LookAtPosition = math::float3(0, 0, 0);
    math::float4 m_LookAtWeight = math::float4(0, 0, 0, 0);
    // Indexed in the order of HumanGoalChain: 0 left foot, 1 right foot, 2 left hand, 3 right
    // hand.
    HumanGoal m_GoalArray[kLastGoal];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[kLastDoF];
    // Shares its index, 0 to 6, with HumanTDoFBone and HumanTDoFParent.
    math::float3 m_TDoFArray[kLastTDoF];

    HumanPose();

    static const char* GetTypeString() { return "HumanPose"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_RootX, "m_RootX");
        transfer.Transfer(m_LookAtPosition, "m_LookAtPosition");
        transfer.Transfer(m_LookAtWeight, "m_LookAtWeight");
        TransferStaticVector(transfer, m_GoalArray, "m_GoalArray");
        transfer.Transfer(m_LeftHandPose, "m_LeftHandPose");
        transfer.Transfer(m_RightHandPose, "m_RightHandPose");
        TransferStaticVector(transfer, m_DoFArray, "m_DoFArray");
        TransferStaticVector(transfer, m_TDoFArray, "m_TDoFArray");
    }
};

void ResetHandBoneIndices(Hand& hand);
void CopyHandPoseDoF(const HandPose& source, HandPose& destination);
// Writes the finger bones' local rotations of the skeleton pose from the hand's muscles.
void HandPoseToSkeletonPose(const Hand& hand, const skeleton::Skeleton& skeleton, const HandPose& pose, skeleton::SkeletonPose& skeletonPose);

void HumanPoseClear(HumanPose& pose);
void HumanPoseZero(HumanPose& pose);
// Bit 0 of flags set: the root and the goal transforms are left out.
void HumanPoseCopy(HumanPose& dst, const HumanPose& src, uint32_t flags = 0);
// Mask bits are numbered root 0, muscles 1 to 52, goals 53 to 56, left hand 57, right hand 58 and
// translation degrees of freedom 59 to 65. Muscle 10 is therefore bit 11.
void HumanPoseCopyMasked(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask);
void HumanPoseAdd(HumanPose& dst, const HumanPose& a, const HumanPose& b);
void HumanPoseSub(HumanPose& dst, const HumanPose& a, const HumanPose& b);
void HumanPoseWeight(HumanPose& dst, const HumanPose& src, float w);
void HumanPoseMirror(HumanPose& pose);
void HumanPoseAccumulate(HumanPose& dst, const HumanPose& src, float w);
void HumanPoseNormalizeRotations(HumanPose& pose, float weightSum);
void HumanPoseApplyMask(HumanPose& pose, const HumanPoseMask& mask);
void HumanPoseBlendMasked(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask, float w);
void HumanPoseAddMasked(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask, float w);
} // namespace human
} // namespace rozezaz
