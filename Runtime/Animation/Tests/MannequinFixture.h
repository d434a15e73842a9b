/*
 * Builds one small humanoid in memory and hands it out ready to pose. The constructor turns a
 * table of bones into a skeleton, a reference pose and a bone-to-node map, then fills a local pose
 * from the reference and derives the global pose from it. All of these live in the fixture's own
 * allocator, so the pointers must not be used after the fixture is gone. Cases overwrite the local
 * and global poses freely, and use the work pose as scratch space.
 */
#pragma once
// A humanoid of 20 nodes (the root and 19 bones), its limbs scaled by a
// factor, with muscle axes of composition type 1 and limits of about 45 to 90
// degrees: the human the retargeting and IK cases run on.
#include "Runtime/Animation/Rozezaz/Human.h"

namespace rozezaz_test
{
struct Mannequin
{
    rozezaz::memory::ChainedAllocator alloc{1 << 16};
    rozezaz::human::Human* human = nullptr;
    rozezaz::skeleton::SkeletonPose* local = nullptr;
    rozezaz::skeleton::SkeletonPose* global = nullptr;
    rozezaz::skeleton::SkeletonPose* work = nullptr;

    // Without chest or leftShoulder the node and its axes still exist in the skeleton; just the
    // entry in the bone map is left out, so child nodes keep their parents and offsets.
    explicit Mannequin(float limbScale = 1.0f, bool chest = true, bool leftShoulder = true)
    {
        using namespace rozezaz::human;
        using rozezaz::math::float3;
        struct Bone
        {
            int32_t bone;
            int32_t parent;   // node
            float3 t;
        };
        // Scales the offsets of lower arms, hands, lower legs and feet, while trunk, shoulders and
        // hips stay put. The heights from hips to foot sum to 1 - 0.05 - 0.84 = 0.11 at factor 1
        // and to -0.31 at 1.5.
        const float k = limbScale;
        // Nodes: 0 root, then bones in parent-before-child order.
        // Facing +z, y up: the left side at -x.
        const Bone bones[] = {{kHips, 0, float3(0, 1, 0)},
                              {kSpine, 1, float3(0, 0.1f, 0)},
                              {kChest, 2, float3(0, 0.2f, 0)},
                              {kNeck, 3, float3(0, 0.25f, 0)},
                              {kHead, 4, float3(0, 0.1f, 0)},
                              {kLeftShoulder, 3, float3(-0.05f, 0.18f, 0)},
                              {kLeftUpperArm, 6, float3(-0.15f, 0.02f, 0)},
                              {kLeftLowerArm, 7, float3(-0.28f * k, 0, 0)},
                              {kLeftHand, 8, float3(-0.25f * k, 0, 0)},
                              {kRightShoulder, 3, float3(0.05f, 0.18f, 0)},
                              {kRightUpperArm, 10, float3(0.15f, 0.02f, 0)},
                              {kRightLowerArm, 11, float3(0.28f * k, 0, 0)},
                              {kRightHand, 12, float3(0.25f * k, 0, 0)},
                              {kLeftUpperLeg, 1, float3(-0.1f, -0.05f, 0)},
                              {kLeftLowerLeg, 14, float3(0, -0.42f * k, 0.01f)},
                              {kLeftFoot, 15, float3(0, -0.42f * k, -0.01f)},
                              {kRightUpperLeg, 1, float3(0.1f, -0.05f, 0)},
                              {kRightLowerLeg, 17, float3(0, -0.42f * k, 0.01f)},
                              {kRightFoot, 18, float3(0, -0.42f * k, -0.01f)}};
        const uint32_t n = 1 + sizeof(bones) / sizeof(bones[0]);
        human = alloc.Construct<Human>(16);
        rozezaz::skeleton::Skeleton* s = rozezaz::skeleton::SkeletonCreate(n, n - 1, alloc);
        rozezaz::skeleton::SkeletonPose* ref = rozezaz::skeleton::SkeletonPoseCreate(*s, alloc);
        // Starts at 1 because the root has no entry in the table: node i takes row i - 1, and also
        // axes i - 1. The root keeps what SkeletonCreate gave it.
        for (uint32_t i = 1; i < n; ++i)
        {
            const Bone& b = bones[i - 1];
            s->m_Node[i].m_ParentId = b.parent;
            s->m_Node[i].m_AxesId = static_cast<int32_t>(i - 1);
            s->m_ID[i] = 100 + i;
            ref->m_X[i].t = b.t;
            rozezaz::skeleton::Axes& a = s->m_AxesArray[i - 1];
            a.m_Type = 1;
            a.m_Limit.m_Min = float3(-0.8f, -0.9f, -1.2f);
            a.m_Limit.m_Max = float3(0.8f, 0.9f, 1.5f);
            // The distance from the parent to this node, not on to the next one: 0.25 for a hand
            // at factor 1.
            a.m_Length = rozezaz::math::length(b.t);
            // An offset with x of 0, as in the spine and the legs, takes the negative angle
            // together with the left side.
            a.m_PreQ = rozezaz::math::quatAxisAngle(float3(0, 0, 1), b.t.x > 0 ? 0.3f : -0.3f);
            // A lower leg twists about itself: its axes' x runs to the foot, the rest pose kept.
            if (b.bone == kLeftLowerLeg || b.bone == kRightLowerLeg)
            {
                const float3 down(0, -0.42f * k, -0.01f);
                const float3 x(1, 0, 0), d = down * (1.0f / rozezaz::math::length(down));
                const float3 c = rozezaz::math::cross(x, d);
                // The shortest turn from x to d, as (cross, 1 + dot) normalised. Here d has no x
                // part, so the dot is 0 and the result is a quarter turn with w of about 0.707.
                a.m_PostQ = rozezaz::math::quatNormalize(rozezaz::math::float4(c.x, c.y, c.z, 1.0f + rozezaz::math::dot(x, d)));
                // Uses the m_PostQ set just above. The same turn on both sides cancels in m_PreQ
                // times the inverse of m_PostQ.
                a.m_PreQ = rozezaz::math::quatMul(a.m_PreQ, a.m_PostQ);
            }
            if ((b.bone == kChest && !chest) || (b.bone == kLeftShoulder && !leftShoulder))
                continue;
            human->m_HumanBoneIndex[b.bone] = static_cast<int32_t>(i);
        }
        human->m_Skeleton = s;
        human->m_SkeletonPose = ref;
        local = rozezaz::skeleton::SkeletonPoseCreate(*s, alloc);
        global = rozezaz::skeleton::SkeletonPoseCreate(*s, alloc);
        work = rozezaz::skeleton::SkeletonPoseCreate(*s, alloc);
        // The local pose must be filled before the global one is computed from it.
        rozezaz::skeleton::SkeletonPoseCopy(*ref, *local);
        rozezaz::skeleton::SkeletonPoseLocalToGlobal(*s, *local, *global);
    }
    rozezaz::skeleton::Skeleton& Skeleton() const { return *human->m_Skeleton.Get(); }
    // A bone left out of the map gives a negative index, so check the result before indexing a
    // pose with it.
    int32_t Node(int32_t bone) const { return human->m_HumanBoneIndex[bone]; }
};
} // namespace rozezaz_test
