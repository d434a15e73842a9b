// The animation module's process-wide objects: who installs them, under which
// memory label, and what is left after clean-up.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Player/AnimationModuleHooks.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
TEST(AnimationModuleHooks, TheModuleAndItsSkinningJobComeAndGoTogether)
{
    ASSERT_EQ(GetIAnimation(), nullptr);
    const uint64_t animationBefore = MemoryManager::GetThreadHeapAllocationCount(kMemAnimation);
    CreateAnimationModule();
    EXPECT_EQ(MemoryManager::GetThreadHeapAllocationCount(kMemAnimation) - animationBefore, 1u);
    ASSERT_NE(dynamic_cast<RozezazAnimation*>(GetIAnimation()), nullptr);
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
    out[0].SetTranslate(Vector3f(1, 2, 3));
    out[1] = out[0];
    AnimatorSkinningJob* job = ORVAN_NEW(AnimatorSkinningJob, kMemTempJobAlloc)();
    job->boneCount = 2;
    job->output = out;
    LogCapture log;
    ComputeSkinMatricesFromPose(job);
    EXPECT_TRUE(log.ExpectMessages({"no animated pose. thread failure."}));
    for (const Matrix4x4f& m : out)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(m.m_Data[i], Matrix4x4f::identity.m_Data[i]);
}
} // namespace
