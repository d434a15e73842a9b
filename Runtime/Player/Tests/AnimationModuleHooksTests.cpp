// The animation module's process-wide objects: who installs them, under which
// memory label, and what is left after clean-up.
#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Rozezaz/AvatarConstant.h"
#include "Runtime/Animation/Rozezaz/Skeleton.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/AnimationModuleHooks.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
TEST(AnimationModuleHooks, TheModuleAndItsSkinningJobComeAndGoTogether)
{
    // The module pointer is process-wide, so this start condition holds only if earlier tests in
    // the same process have removed what they installed.
    ASSERT_EQ(GetIAnimation(), nullptr);
    const uint64_t animationBefore = MemoryManager::GetThreadHeapAllocationCount(kMemAnimation);
    CreateAnimationModule();
    // The counter is a running total for this thread, hence the difference. Exactly one allocation
    // under the animation label is allowed, so a helper object allocated there during creation
    // would fail the test.
    EXPECT_EQ(MemoryManager::GetThreadHeapAllocationCount(kMemAnimation) - animationBefore, 1u);
    ASSERT_NE(dynamic_cast<RozezazAnimation*>(GetIAnimation()), nullptr);
    // Creation also installs the skinning function, and the clean-up has to clear it again;
    // otherwise animators would still find a job after the module is gone.
    EXPECT_EQ(GetAnimatorSkinningJob(), &ComputeSkinMatricesFromPose);
    DestroyAnimationModule();
    EXPECT_EQ(GetIAnimation(), nullptr);
    EXPECT_EQ(GetAnimatorSkinningJob(), nullptr);
    // Nothing installed: clean-up frees nothing and says nothing.
    LogCapture log;
    DestroyAnimationModule();
    EXPECT_EQ(GetIAnimation(), nullptr);
    EXPECT_TRUE(log.ExpectNothing());
}

TEST(AnimationModuleHooks, TheProviderLivesUnderPhysics)
{
    // The label is part of what is tested: the provider is counted under physics although it
    // serves animation.
    const uint64_t before = MemoryManager::GetThreadHeapAllocationCount(kMemPhysics);
    CreateAnimationStateNetworkProvider();
    EXPECT_EQ(MemoryManager::GetThreadHeapAllocationCount(kMemPhysics) - before, 1u);
    ASSERT_NE(dynamic_cast<AnimationStateNetworkProvider*>(GetIAnimationStateNetworkProvider()), nullptr);
    DestroyAnimationStateNetworkProvider();
    EXPECT_EQ(GetIAnimationStateNetworkProvider(), nullptr);
    DestroyAnimationStateNetworkProvider();
    EXPECT_EQ(GetIAnimationStateNetworkProvider(), nullptr);
}

TEST(AnimationModuleHooks, ASkinningJobWithoutAPoseWritesIdentitiesAndFreesItsRecord)
{
    Matrix4x4f out[2];
    // Both matrices start as a translation by (1, 2, 3), so an output the job failed to write
    // could not pass for an identity.
    out[0].SetTranslate(Vector3f(1, 2, 3));
    out[1] = out[0];
    // The call takes over this record and frees it, so the test neither deletes it nor reads it
    // afterwards. It must come from the heap under this label; a local variable would not do.
    AnimatorSkinningJob* job = ORVAN_NEW(AnimatorSkinningJob, kMemTempJobAlloc)();
    // The count has to match the length of the output array, since the job writes one matrix per
    // bone.
    job->boneCount = 2;
    job->output = out;
    LogCapture log;
    ComputeSkinMatricesFromPose(job);
    EXPECT_TRUE(log.ExpectMessages({"no animated pose. thread failure."}));
    for (const Matrix4x4f& m : out)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(m.m_Data[i], Matrix4x4f::identity.m_Data[i]);
}

// The skinned renderers chain their matrix jobs on the animator's own fence; other components have none.
TEST(AnimationModuleHooks, TheJobFenceIsTheAnimatorsOwn)
{
    InitializeAnimationModuleClasses();
    Animator* animator = CreateObjectFromCode<Animator>();
    Animator* other = CreateObjectFromCode<Animator>();
    Transform* transform = CreateObjectFromCode<Transform>();
    RozezazAnimation module;
    // The fence's address is compared, not its value: callers chain on the animator's own object,
    // so a copy would not do.
    EXPECT_EQ(module.GetAnimationJobFence(*animator), &animator->GetJobFence());
    EXPECT_EQ(module.GetAnimationJobFence(*animator), module.GetAnimationJobFence(*animator));
    EXPECT_NE(module.GetAnimationJobFence(*other), module.GetAnimationJobFence(*animator));
    // A component that is not an animator gives null, which callers must expect before they use
    // the fence.
    EXPECT_EQ(module.GetAnimationJobFence(*transform), nullptr);
    DestroyObject(transform);
    DestroyObject(other);
    DestroyObject(animator);
}

// An avatar of three nodes (ids 3, 9, 7) on an animator: its bones by path hash only once the
// animator has given up its transforms.
TEST(AnimationModuleHooks, BonesAreFoundInTheAvatarsSkeletonOnlyWithoutTransforms)
{
    InitializeAnimationModuleClasses();
    Avatar* avatar = CreateObjectFromCode<Avatar>();
    avatar->SetName("Mannequin");
    rozezaz::memory::ChainedAllocator& alloc = avatar->GetAllocator();
    // Skeleton, poses and avatar constant are all built in the avatar's own allocator, so their
    // memory belongs to the avatar that uses them.
    rozezaz::skeleton::Skeleton* skeleton = rozezaz::skeleton::SkeletonCreate(3, 0, alloc);
    const uint32_t ids[3] = {3, 9, 7};
    for (uint32_t i = 0; i < 3; ++i)
    {
        // Parents are -1, 0 and 1: a chain in which each parent stands before its child, as the
        // lookup requires.
        skeleton->m_Node[i].m_ParentId = static_cast<int32_t>(i) - 1;
        skeleton->m_ID[i] = ids[i];
    }
    avatar->SetAvatarConstant(rozezaz::animation::CreateAvatarConstant(skeleton, rozezaz::skeleton::SkeletonPoseCreate(*skeleton, alloc),
                                                                       rozezaz::skeleton::SkeletonPoseCreate(*skeleton, alloc), nullptr, nullptr, -1,
                                                                       rozezaz::math::xform(), alloc),
                              0);
    Animator* animator = CreateObjectFromCode<Animator>();
    animator->SetAvatar(avatar);
    RozezazAnimation module;
    // The ids 3, 9, 7 sit at nodes 0, 1, 2, so asking for 9, 7, 3 must give 1, 2, 0. The request
    // is in another order than the skeleton, so returning the positions unchanged would fail.
    const uint32_t bones[3] = {9, 7, 3};
    // 0x1234 is no possible index here, so an entry that still holds it was not written.
    uint16_t out[3] = {0x1234, 0x1234, 0x1234};
    LogCapture log;
    EXPECT_FALSE(module.GetSkeletonBoneIndices(*animator, bones, 3, out)) << "the animator keeps its transforms";
    EXPECT_EQ(out[0], 0x1234);
    animator->SetHasTransformHierarchy(false);
    ASSERT_TRUE(module.GetSkeletonBoneIndices(*animator, bones, 3, out));
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 0);
    // A request for no bones succeeds and is not treated as a mismatch.
    EXPECT_TRUE(module.GetSkeletonBoneIndices(*animator, bones, 0, out));
    EXPECT_TRUE(log.ExpectNothing());

    // One unknown bone: the ones before it written, it as 0xFFFF, those after it untouched, one message.
    const uint32_t unknown[3] = {7, 5, 9};
    // The earlier success left 0 here, so the marker is put back before checking that the entry
    // after the unknown bone stays untouched. Bone 9 would have given 1.
    out[2] = 0x1234;
    EXPECT_FALSE(module.GetSkeletonBoneIndices(*animator, unknown, 3, out));
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 0xFFFF);
    EXPECT_EQ(out[2], 0x1234);
    EXPECT_TRUE(log.ExpectMessages({"The input bones do not match the skeleton of the Avatar(Mannequin).\\nPlease check if the Avatar is generated in "
                                    "optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer."}));
    log.Clear();
    // Having no avatar also fails, but without a message, unlike an unknown bone.
    animator->SetAvatar(nullptr);
    EXPECT_FALSE(module.GetSkeletonBoneIndices(*animator, bones, 3, out));
    EXPECT_TRUE(log.ExpectNothing());

    // A skeleton the animator cannot pose (a node before its parent) gives no bones: skinned from
    // it, the mesh would collapse.
    Avatar* crooked = CreateObjectFromCode<Avatar>();
    rozezaz::skeleton::Skeleton* twisted = rozezaz::skeleton::SkeletonCreate(3, 0, crooked->GetAllocator());
    for (uint32_t i = 0; i < 3; ++i)
    {
        // The parents are -1, 2 and 0, so node 1 names node 2, which comes after it. The ids are
        // the same as before, which leaves the node order as the one reason for refusal.
        twisted->m_Node[i].m_ParentId = i == 0 ? -1 : i == 1 ? 2 : 0;
        twisted->m_ID[i] = ids[i];
    }
    crooked->SetAvatarConstant(rozezaz::animation::CreateAvatarConstant(twisted, rozezaz::skeleton::SkeletonPoseCreate(*twisted, crooked->GetAllocator()),
                                                                        rozezaz::skeleton::SkeletonPoseCreate(*twisted, crooked->GetAllocator()), nullptr,
                                                                        nullptr, -1, rozezaz::math::xform(), crooked->GetAllocator()),
                               0);
    animator->SetAvatar(crooked);
    // The entry still held 2 from the unknown-bone request. With the marker back, the check shows
    // that the refusal comes before the first write.
    out[0] = 0x1234;
    EXPECT_FALSE(module.GetSkeletonBoneIndices(*animator, bones, 3, out));
    EXPECT_EQ(out[0], 0x1234);
    EXPECT_TRUE(log.ExpectNothing());
    // The animator still refers to the second avatar, so it is destroyed before the avatars.
    DestroyObject(animator);
    DestroyObject(crooked);
    DestroyObject(avatar);
}
} // namespace
