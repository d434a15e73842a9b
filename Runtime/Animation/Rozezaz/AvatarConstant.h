#pragma once
// The constant that describes one animated hierarchy: all its transforms, the
// optional humanoid with the index arrays between the two skeletons, and the
// root-motion bone with its own small skeleton.
#include <cstdint>

#include "Runtime/Animation/Rozezaz/Human.h"

namespace rozezaz
{
namespace animation
{
struct alignas(16) AvatarConstant
{
    OffsetPtr<skeleton::Skeleton> m_AvatarSkeleton;
    OffsetPtr<skeleton::SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<skeleton::SkeletonPose> m_DefaultPose;
    uint32_t m_SkeletonNameIDCount = 0;
    OffsetPtr<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<human::Human> m_Human;
    uint32_t m_HumanSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonIndexArray;
    uint32_t m_HumanSkeletonReverseIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonReverseIndexArray;
    int32_t m_RootMotionBoneIndex = -1;
    math::xform m_RootMotionBoneX;
    OffsetPtr<skeleton::Skeleton> m_RootMotionSkeleton;
    OffsetPtr<skeleton::SkeletonPose> m_RootMotionSkeletonPose;
    uint32_t m_RootMotionSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_RootMotionSkeletonIndexArray;

    bool isHuman() const { return human::HasSkeleton(m_Human.Get()); }

    static const char* GetTypeString() { return "AvatarConstant"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

AvatarConstant* CreateAvatarConstant(skeleton::Skeleton* skeleton, skeleton::SkeletonPose* skeletonPose, skeleton::SkeletonPose* defaultPose,
                                     human::Human* human, skeleton::Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                     const math::xform& rootMotionBoneX, memory::Allocator& allocator);
// Releases the index arrays made by creation and the record; not its parts.
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);
void RegisterAvatarConstantRenames();

// The version conversions of a read by stored tree (stored version given).
void AvatarConstantConvertStoredVersion(AvatarConstant& constant, bool storedAtMost1, bool storedAtMost2, memory::Allocator* allocator);
// Builds (or rebuilds) the human index array and its reverse from the two skeletons.
bool AvatarConstantBuildHumanIndices(AvatarConstant& constant, memory::Allocator& allocator);

// Whether the index arrays and skeletons agree in size and every stored index
// lies inside its skeleton: what evaluation relies on. Null text on success.
const char* AvatarConstantCheckIndices(const AvatarConstant& constant);

template <class TransferFunction>
void AvatarConstant::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_AvatarSkeleton, "m_AvatarSkeleton");
    transfer.Transfer(m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
    transfer.Transfer(m_DefaultPose, "m_DefaultPose");
    TransferBlobArray(transfer, m_SkeletonNameIDCount, m_SkeletonNameIDArray, "m_SkeletonNameIDArray");
    transfer.Transfer(m_Human, "m_Human");
    TransferBlobArray(transfer, m_HumanSkeletonIndexCount, m_HumanSkeletonIndexArray, "m_HumanSkeletonIndexArray");
    TransferBlobArray(transfer, m_HumanSkeletonReverseIndexCount, m_HumanSkeletonReverseIndexArray, "m_HumanSkeletonReverseIndexArray");
    transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
    transfer.Transfer(m_RootMotionBoneX, "m_RootMotionBoneX");
    transfer.Transfer(m_RootMotionSkeleton, "m_RootMotionSkeleton");
    transfer.Transfer(m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
    TransferBlobArray(transfer, m_RootMotionSkeletonIndexCount, m_RootMotionSkeletonIndexArray, "m_RootMotionSkeletonIndexArray");
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
    {
        if (m_SkeletonNameIDArray.IsNull())
            m_SkeletonNameIDCount = 0;
        if (m_HumanSkeletonIndexArray.IsNull())
            m_HumanSkeletonIndexCount = 0;
        if (m_HumanSkeletonReverseIndexArray.IsNull())
            m_HumanSkeletonReverseIndexCount = 0;
        if (m_RootMotionSkeletonIndexArray.IsNull())
            m_RootMotionSkeletonIndexCount = 0;
    }
    if constexpr (TransferFunction::kIsReadingByTypeTree)
        AvatarConstantConvertStoredVersion(*this, transfer.StoredVersionAtMost(1), transfer.StoredVersionAtMost(2), transfer.GetBlobAllocator());
}
} // namespace animation
} // namespace rozezaz
