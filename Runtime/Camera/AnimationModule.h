#pragma once
// The animation module as the renderers reach it: none in builds without it
// (GetIAnimation answers null). A skinned renderer without bone transforms takes
// its bone matrices from the animator that animates its game object: the module
// maps the mesh's bone-name hashes to its skeleton, hands out the animator's job
// fence, and publishes the job that writes skinning matrices from the pose.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

namespace Orvan
{
class Component;
}
class GameObject;
class IAnimationBinding;
class SharedMeshData;
struct JobFence;

// What a skin-matrix job reads and writes; freed by the job (label TempJobAlloc).
struct AnimatorSkinningJob
{
    Orvan::Component* animator = nullptr;
    const uint16_t* skeletonIndices = nullptr;   // one per bone
    uint16_t rootIndex = 0;                      // the renderer's own node
    int32_t boneCount = 0;
    SharedMeshData* meshData = nullptr;          // bind poses; a reference the job releases (may be null)
    int32_t worldSpace = 0;                      // 1: the pose matrices as they are
    Matrix4x4f* output = nullptr;                // boneCount matrices
};
static_assert(sizeof(AnimatorSkinningJob) == 48, "the job record is 48 bytes");

typedef void (*AnimatorSkinningJobFunc)(void* job);

class IAnimation
{
public:
    virtual ~IAnimation() = default;
    // Skeleton indices of bone path hashes; false when any is missing.
    virtual bool GetSkeletonBoneIndices(Orvan::Component& animator, const uint32_t* hashes, int count, uint16_t* out) = 0;
    virtual void RegisterAnimationBinding(int32_t classID, int32_t bindingType, IAnimationBinding* binding) = 0;
    // The animator's job fence (in and out): skin-matrix jobs wait for it and then take its place.
    virtual JobFence* GetAnimationJobFence(Orvan::Component& animator) = 0;
};
IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* module);

// Published by the module at start-up, cleared at shutdown.
AnimatorSkinningJobFunc GetAnimatorSkinningJob();
void SetAnimatorSkinningJob(AnimatorSkinningJobFunc job);
// The animator (class 95) that animates a game object: its own or a parent's; null for none.
typedef Orvan::Component* (*FindAnimatorFunc)(GameObject& go);
FindAnimatorFunc GetFindAnimatorForGameObject();
void SetFindAnimatorForGameObject(FindAnimatorFunc find);

// A transform's path below an ancestor ("a/b/c"), hashed with CRC-32; the ancestor itself hashes "".
class Transform;
uint32_t TransformPathHash(const Transform& transform, const Transform& ancestor);
