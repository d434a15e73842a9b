#pragma once
// The animation module's two process-wide objects: the module renderers reach
// through IAnimation, and the provider the network view exchanges an Animation's
// states through. Neither holds state; the hooks below are their only writers.
#include <cstdint>

#include "Runtime/Camera/AnimationModule.h"

class Animation;

class IAnimationStateNetworkProvider
{
public:
    // Number of an Animation's states; three values each are exchanged.
    virtual int32_t GetNetworkStateCount(Animation& animation) = 0;
    virtual void WriteNetworkStates(Animation& animation, float* out) = 0;
    virtual void ReadNetworkStates(Animation& animation, const float* in) = 0;

protected:
    ~IAnimationStateNetworkProvider() = default;
};

class RozezazAnimation final : public IAnimation
{
public:
    // An animator without its transform hierarchy finds bones in its avatar's skeleton by
    // path hash; one that keeps its transforms, has no avatar, or whose skeleton it cannot
    // pose (a humanoid's, a malformed one), answers false at once.
    bool GetSkeletonBoneIndices(Orvan::Component& animator, const uint32_t* hashes, int count, uint16_t* out) override;
    void RegisterAnimationBinding(int32_t classID, int32_t bindingType, IAnimationBinding* binding) override;
    JobFence* GetAnimationJobFence(Orvan::Component& animator) override;
};

class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    int32_t GetNetworkStateCount(Animation& animation) override;
    void WriteNetworkStates(Animation& animation, float* out) override;
    void ReadNetworkStates(Animation& animation, const float* in) override;
};

// The first module start-up and clean-up hooks: the skinning job is published just
// before the module is installed and withdrawn just before it goes.
void CreateAnimationModule();
void DestroyAnimationModule();
// With the Animation class's start (after the modules) and clean-up (before them).
void CreateAnimationStateNetworkProvider();
void DestroyAnimationStateNetworkProvider();
// Fills a skin-matrix job from the animator's own skeleton pose; with none, identities.
void ComputeSkinMatricesFromPose(void* job);
