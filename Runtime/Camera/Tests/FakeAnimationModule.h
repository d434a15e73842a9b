#pragma once
// An animation module for tests of animator-driven skinning: one skeleton whose
// nodes are named by path hash and posed in the animator's space, an animator (the
// rig game object's transform stands for it) found from the rig and everything
// below it, a job fence slot, and the skin-matrix job the module publishes, as the
// engine's animation module defines it: world-space output gives the poses, else
// each pose relative to the renderer's own node (its rotation and position only)
// times the bind pose.
#include <cstring>
#include <vector>

#include "Runtime/Camera/AnimationModule.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace animtest
{
struct SkeletonNode
{
    uint32_t hash;
    Vector3f position;
    Quaternionf rotation;
};

inline uint32_t NameHash(const char* path) { return ComputeCRC32(path, std::strlen(path)); }

class FakeAnimationModule final : public IAnimation
{
public:
    explicit FakeAnimationModule(GameObject* rig) : m_Rig(rig)
    {
        s_Current = this;
        SetIAnimation(this);
        SetAnimatorSkinningJob(&SkinningMatrixJob);
        SetFindAnimatorForGameObject(&FindAnimator);
    }
    ~FakeAnimationModule() override
    {
        SetIAnimation(nullptr);
        SetAnimatorSkinningJob(nullptr);
        SetFindAnimatorForGameObject(nullptr);
        s_Current = nullptr;
    }

    std::vector<SkeletonNode> skeleton;
    JobFence fence;
    int jobsRun = 0;
    // Asked by each skin-matrix job as it starts (what the animator's own jobs had done by then).
    int (*probe)() = nullptr;
    int probeSeen = -1;

    Orvan::Component* Animator() const { return m_Rig ? m_Rig->GetTransform() : nullptr; }
    void Move(const char* path, const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity())
    {
        for (SkeletonNode& n : skeleton)
            if (n.hash == NameHash(path))
                n.position = position, n.rotation = rotation;
    }

    bool GetSkeletonBoneIndices(Orvan::Component& animator, const uint32_t* hashes, int count, uint16_t* out) override
    {
        if (&animator != Animator())
            return false;
        for (int i = 0; i < count; ++i)
        {
            int found = -1;
            for (size_t n = 0; n < skeleton.size() && found < 0; ++n)
                if (skeleton[n].hash == hashes[i])
                    found = int(n);
            if (found < 0)
                return false;
            out[i] = uint16_t(found);
        }
        return true;
    }
    void RegisterAnimationBinding(int32_t, int32_t, IAnimationBinding*) override {}
    JobFence* GetAnimationJobFence(Orvan::Component&) override { return &fence; }

private:
    static Orvan::Component* FindAnimator(GameObject& go)
    {
        if (!s_Current || !s_Current->m_Rig)
            return nullptr;
        for (Transform* t = go.GetTransform(); t; t = t->GetParent())
            if (t->GetGameObjectPtr() == s_Current->m_Rig)
                return s_Current->Animator();
        return nullptr;
    }
    static void SkinningMatrixJob(void* data)
    {
        AnimatorSkinningJob* job = static_cast<AnimatorSkinningJob*>(data);
        FakeAnimationModule& m = *s_Current;
        ++m.jobsRun;
        if (m.probe)
            m.probeSeen = m.probe();
        const SkeletonNode& root = m.skeleton[job->rootIndex];
        Matrix4x4f toRoot;
        toRoot.SetTRInverse(root.position, root.rotation);
        for (int i = 0; i < job->boneCount; ++i)
        {
            const SkeletonNode& n = m.skeleton[job->skeletonIndices[i]];
            Matrix4x4f pose;
            pose.SetTR(n.position, n.rotation);
            if (job->worldSpace)
                job->output[i] = pose;
            else
            {
                job->output[i] = toRoot * pose;
                if (job->meshData)
                    job->output[i] = job->output[i] * job->meshData->m_BindPose[size_t(i)];
            }
        }
        if (job->meshData)
            job->meshData->Release(kMemVertexData);
        ORVAN_DELETE(job, kMemTempJobAlloc);
    }

    GameObject* m_Rig;
    static inline FakeAnimationModule* s_Current = nullptr;
};
} // namespace animtest
