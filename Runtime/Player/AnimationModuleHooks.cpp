/*
 * Answers what renderers and network code ask of the animation side, and sets up and removes the
 * two objects that give the answers. Each object is built in raw labelled memory by its create
 * hook and published through a setter, so its destroy hook has to fetch it back, free it under the
 * same label and clear the pointer. Skinning takes a separate path: a job function, published
 * beside the module, turns an animator's skeleton pose into matrices and then disposes of its own
 * job.
 */
#include "Runtime/Player/AnimationModuleHooks.h"

#include <new>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorRuntime.h"
#include "Runtime/Animation/Rozezaz/Skeleton.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Camera/LightAnimationBinding.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Player/PlayerLoopHooks.h"

bool RozezazAnimation::GetSkeletonBoneIndices(Orvan::Component& component, const uint32_t* hashes, int count, uint16_t* out)
{
    // An animator that keeps its transforms skins through them, never through its skeleton; one
    // whose skeleton is never posed (a humanoid's, a malformed one) would collapse the mesh.
    Animator* animator = dynamic_cast<Animator*>(&component);
    if (!animator || !AnimatorCanPoseSkeleton(*animator))
        return false;
    Avatar* avatar = animator->GetAvatar();
    const rozezaz::animation::AvatarConstant* constant = avatar ? avatar->GetAvatarConstant() : nullptr;
    if (!constant || constant->m_AvatarSkeleton.IsNull())
        return false;
    for (int i = 0; i < count; ++i)
    {
        const int32_t index = SkeletonFindNode(*constant->m_AvatarSkeleton, hashes[i]);
        // 0xFFFF marks a bone that was not found, so the largest usable index is 0xFFFE: 65534 is
        // stored, while 65535 is refused along with the negative result of a failed search.
        if (index < 0 || index > 0xFFFE)
        {
            out[i] = 0xFFFF;
            ErrorStringObject(FormatString("The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar is generated in "
                                           "optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.",
                                           avatar->GetName())
                                  .c_str(),
                              avatar->GetInstanceID());
            // The first failure ends the search: entries before i hold valid indices, out[i] holds
            // the marker and later ones are not written, so out is usable only after a true
            // result. A count of 0 gives true with nothing written.
            return false;
        }
        out[i] = static_cast<uint16_t>(index);
    }
    return true;
}

void RozezazAnimation::RegisterAnimationBinding(int32_t classID, int32_t bindingType, IAnimationBinding* binding)
{
    GetGenericAnimationBindingCache().RegisterCustomBinding(classID, bindingType, binding);
}

JobFence* RozezazAnimation::GetAnimationJobFence(Orvan::Component& component)
{
    auto* animator = dynamic_cast<Animator*>(&component);
    return animator ? &animator->GetJobFence() : nullptr;
}

// Each state: whether it plays, its time and its weight.
int32_t AnimationStateNetworkProvider::GetNetworkStateCount(Animation& animation) { return animation.GetStateCount(); }

// State i fills out[3i] to out[3i + 2] with enabled, time and weight, so state 2 uses out[6] to
// out[8]; out must hold three floats per state.
void AnimationStateNetworkProvider::WriteNetworkStates(Animation& animation, float* out)
{
    const int count = animation.GetStateCount();
    for (int i = 0; i < count; ++i)
    {
        const AnimationState* s = animation.GetStateAtIndex(i);
        out[3 * i] = s->IsEnabled() ? 1.0f : 0.0f;
        out[3 * i + 1] = static_cast<float>(s->GetTime());
        out[3 * i + 2] = s->GetWeight();
    }
}

// Values are matched to states by index alone, with no name or count in the buffer, so in must
// come from an Animation with the same states in the same order.
void AnimationStateNetworkProvider::ReadNetworkStates(Animation& animation, const float* in)
{
    const int count = animation.GetStateCount();
    for (int i = 0; i < count; ++i)
    {
        AnimationState* s = animation.GetStateAtIndex(i);
        s->SetEnabled(in[3 * i] != 0.0f);
        s->SetWeight(in[3 * i + 2]);
        s->SetTime(in[3 * i + 1]);
    }
}

void ComputeSkinMatricesFromPose(void* data)
{
    AnimatorSkinningJob* job = static_cast<AnimatorSkinningJob*>(data);
    if (!job)
        return;
    Animator* animator = dynamic_cast<Animator*>(job->animator);
    const std::vector<Matrix4x4f>* bindposes = job->meshData ? &job->meshData->m_BindPose : nullptr;
    if (!animator || !ComputeSkinMatricesFromSkeleton(*animator, job->skeletonIndices, job->rootIndex, job->boneCount, bindposes ? bindposes->data() : nullptr,
                                                      bindposes ? bindposes->size() : 0, job->worldSpace != 0, job->output))
    {
        ErrorString("no animated pose. thread failure.");
        for (int32_t i = 0; i < job->boneCount; ++i)
            job->output[i] = Matrix4x4f::identity;
    }
    // Released only now because bindposes points into the mesh data. The job itself goes next, so
    // whoever queued it must not touch it after it has run.
    if (job->meshData)
        job->meshData->Release(kMemVertexData);
    ORVAN_DELETE(job, kMemTempJobAlloc);
}

void CreateAnimationModule()
{
    SetAnimatorSkinningJob(&ComputeSkinMatricesFromPose);
    void* memory = AllocateMemoryLabelFirst(sizeof(RozezazAnimation), kMemAnimation, 16, __FILE__, __LINE__);
    SetIAnimation(memory ? new (memory) RozezazAnimation() : nullptr);
}

void DestroyAnimationModule()
{
    SetAnimatorSkinningJob(nullptr);
    IAnimation* module = GetIAnimation();
    if (module)
    {
        // Placement new built the module, so the destructor is called by hand before the block
        // goes back.
        module->~IAnimation();
        FreeMemory(module, kMemAnimation);
    }
    SetIAnimation(nullptr);
}

void CreateAnimationStateNetworkProvider()
{
    // Keeps an existing provider: replacing it would lose the pointer needed to free its memory.
    if (GetIAnimationStateNetworkProvider())
        return;
    void* memory = AllocateMemoryLabelFirst(sizeof(AnimationStateNetworkProvider), kMemPhysics, 16, __FILE__, __LINE__);
    SetIAnimationStateNetworkProvider(memory ? new (memory) AnimationStateNetworkProvider() : nullptr);
}

void DestroyAnimationStateNetworkProvider()
{
    // The provider has no destructor to run: only its memory goes back.
    if (IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider())
        FreeMemory(provider, kMemPhysics);
    SetIAnimationStateNetworkProvider(nullptr);
}
