/*
 * Defines the humanoid records and how each is serialized. Human is the root: it points to the
 * skeleton, its pose, the hands, the handles and the colliders, and keeps fixed arrays indexed by
 * Bones for what belongs to a single bone. Each record's Transfer template lists its fields for
 * whichever transfer function is passed in, so the order and names there describe the stored data.
 * When reading, Human also brings its counts into line with its arrays.
 */
#pragma once
// The humanoid description inside an avatar: its own skeleton and reference
// pose, the 24 human bones mapped onto that skeleton, masses, colliders, the
// fingers of both hands and the retargeting settings.
#include <cstdint>

#include "Runtime/Animation/Rozezaz/Skeleton.h"

namespace rozezaz
{
namespace human
{
// The values index the name and mass tables and the serialized per-bone arrays, so inserting or
// reordering a bone changes the meaning of stored data. kLastBone is the count, 24, not a bone.
enum Bones
{
    kHips = 0,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
    kLastBone
};

// The bone names, in bone order, as the avatar files and the builder spell them.
const char* BoneName(int32_t bone);
// The bone of a name, -1 when none.
int32_t BoneFromName(const char* name);
// Bones a humanoid cannot do without.
bool BoneIsRequired(int32_t bone);

// One hand's 5 x 3 = 15 finger bones as indices, with -1 for a bone that is not mapped.
struct Hand
{
    enum { kFingers = 5, kPhalanges = 3, kBones = kFingers * kPhalanges };
    int32_t m_HandBoneIndex[kBones];

    Hand() { ResetHandBoneIndices(); }
    // Also callable later, to clear a hand that has been filled.
    void ResetHandBoneIndices()
    {
        for (int32_t& i : m_HandBoneIndex)
            i = -1;
    }

    static const char* GetTypeString() { return "Hand"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferStaticVector(transfer, m_HandBoneIndex, "m_HandBoneIndex");
    }
};

// A transform attached to a human bone. Both numbers start with all bits set, the unsigned form of
// -1, so that an unset handle cannot be taken for bone 0, the hips.
struct Handle
{
    math::xform m_X;
    uint32_t m_ParentHumanIndex = 0xFFFFFFFFu;
    uint32_t m_ID = 0xFFFFFFFFu;

    static const char* GetTypeString() { return "Handle"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Field order here is the stored order; a field added to the struct is not serialized
        // until it is listed here too.
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_ParentHumanIndex, "m_ParentHumanIndex");
        transfer.Transfer(m_ID, "m_ID");
    }
};

// The runtime's own collider record, apart from the engine's Collider class.
struct Collider
{
    math::xform m_X;
    uint32_t m_Type = 1;
    uint32_t m_XMotionType = 0;
    uint32_t m_YMotionType = 0;
    uint32_t m_ZMotionType = 0;
    // X has separate lower and upper limits, while Y and Z carry a maximum only.
    float m_MinLimitX = 0;
    float m_MaxLimitX = 0;
    float m_MaxLimitY = 0;
    float m_MaxLimitZ = 0;

    static const char* GetTypeString() { return "Collider"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_XMotionType, "m_XMotionType");
        transfer.Transfer(m_YMotionType, "m_YMotionType");
        transfer.Transfer(m_ZMotionType, "m_ZMotionType");
        transfer.Transfer(m_MinLimitX, "m_MinLimitX");
        transfer.Transfer(m_MaxLimitX, "m_MaxLimitX");
        transfer.Transfer(m_MaxLimitY, "m_MaxLimitY");
        transfer.Transfer(m_MaxLimitZ, "m_MaxLimitZ");
    }
};

// The 16-byte alignment applies to the whole record, so memory a Human is built in or read into
// has to respect it.
struct alignas(16) Human
{
    math::xform m_RootX;
    OffsetPtr<skeleton::Skeleton> m_Skeleton;
    OffsetPtr<skeleton::SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    // Each count belongs to the pointer after it, and the two are transferred as a pair; change
    // them together.
    uint32_t m_HandlesCount = 0;
    OffsetPtr<Handle> m_Handles;
    uint32_t m_ColliderCount = 0;
    OffsetPtr<Collider> m_ColliderArray;
    // These three arrays share the Bones index. The constructor fills them, since they have no
    // initializers of their own.
    int32_t m_HumanBoneIndex[kLastBone];
    float m_HumanBoneMass[kLastBone];
    int32_t m_ColliderIndex[kLastBone];
    float m_Scale = 1.0f;
    // The twist settings start at an even 0.5 and the stretch settings at 0.05; a transfer that
    // reads replaces them with the stored values.
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0.0f;
    // Flags stored separately from the hand pointers; nothing in this struct derives one from the
    // other.
    bool m_HasLeftHand = false;
    bool m_HasRightHand = false;
    bool m_HasTDoF = false;

    Human();

    static const char* GetTypeString() { return "Human"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_RootX, "m_RootX");
        transfer.Transfer(m_Skeleton, "m_Skeleton");
        transfer.Transfer(m_SkeletonPose, "m_SkeletonPose");
        transfer.Transfer(m_LeftHand, "m_LeftHand");
        transfer.Transfer(m_RightHand, "m_RightHand");
        TransferBlobArray(transfer, m_HandlesCount, m_Handles, "m_Handles");
        TransferBlobArray(transfer, m_ColliderCount, m_ColliderArray, "m_ColliderArray");
        TransferStaticVector(transfer, m_HumanBoneIndex, "m_HumanBoneIndex");
        TransferStaticVector(transfer, m_HumanBoneMass, "m_HumanBoneMass");
        TransferStaticVector(transfer, m_ColliderIndex, "m_ColliderIndex");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_ArmTwist, "m_ArmTwist");
        transfer.Transfer(m_ForeArmTwist, "m_ForeArmTwist");
        transfer.Transfer(m_UpperLegTwist, "m_UpperLegTwist");
        transfer.Transfer(m_LegTwist, "m_LegTwist");
        transfer.Transfer(m_ArmStretch, "m_ArmStretch");
        transfer.Transfer(m_LegStretch, "m_LegStretch");
        transfer.Transfer(m_FeetSpacing, "m_FeetSpacing");
        transfer.Transfer(m_HasLeftHand, "m_HasLeftHand");
        transfer.Transfer(m_HasRightHand, "m_HasRightHand");
        transfer.Transfer(m_HasTDoF, "m_HasTDoF");
        // Three one-byte flags end the record, so the stream is realigned before whatever follows.
        transfer.Align();
        // A stored count whose array is null becomes 0, so a loop bounded by the count does not
        // step through a null pointer. The test is made at compile time, and transfers that do not
        // read leave the counts alone.
        if constexpr (TransferFunction::kIsReading)
        {
            if (m_Handles.IsNull())
                m_HandlesCount = 0;
            if (m_ColliderArray.IsNull())
                m_ColliderCount = 0;
        }
    }
};

// A human is usable when it has a skeleton with nodes.
inline bool HasSkeleton(const Human* h) { return h && !h->m_Skeleton.IsNull() && h->m_Skeleton->m_Count > 0; }
} // namespace human
} // namespace rozezaz
