#include "Runtime/Animation/Rozezaz/Skeleton.h"

#include <cstdio>
#include <cstring>

namespace rozezaz
{
namespace skeleton
{
using math::float4;
using math::xform;

void ReportSkeletonCountMismatch(memory::Allocator* allocator, uint32_t nodeCount, uint32_t idCount)
{
    if (!allocator)
        return;
    char text[128];
    std::snprintf(text, sizeof(text), "skeleton stores %u nodes (\"m_Node\") but %u ids (\"m_ID\")", nodeCount, idCount);
    allocator->ReportBlobFault(text);
}

Skeleton* SkeletonCreate(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator)
{
    Skeleton* skeleton = allocator.Construct<Skeleton>(8);
    if (!skeleton)
        return nullptr;
    if (nodeCount)
    {
        Node* nodes = allocator.ConstructArray<Node>(nodeCount, 4);
        uint32_t* ids = allocator.ConstructArray<uint32_t>(nodeCount, 4);
        if (nodes && ids)
        {
            skeleton->m_Count = nodeCount;
            skeleton->m_Node = nodes;
            skeleton->m_ID = ids;
        }
    }
    if (axesCount)
        if (Axes* axes = allocator.ConstructArray<Axes>(axesCount, 16))
        {
            skeleton->m_AxesCount = axesCount;
            skeleton->m_AxesArray = axes;
        }
    return skeleton;
}

void SkeletonDestroy(Skeleton* skeleton, memory::Allocator& allocator)
{
    if (!skeleton)
        return;
    allocator.Destroy(skeleton->m_Node.Get());
    allocator.Destroy(skeleton->m_ID.Get());
    allocator.Destroy(skeleton->m_AxesArray.Get());
    allocator.Destroy(skeleton);
}

void SkeletonCopy(const Skeleton& src, Skeleton& dst)
{
    dst.m_Count = src.m_Count;
    if (src.m_Count)
    {
        std::memcpy(dst.m_Node.Get(), src.m_Node.Get(), sizeof(Node) * src.m_Count);
        std::memcpy(dst.m_ID.Get(), src.m_ID.Get(), sizeof(uint32_t) * src.m_Count);
    }
    dst.m_AxesCount = src.m_AxesCount;
    for (uint32_t i = 0; i < src.m_AxesCount; ++i)
        dst.m_AxesArray[i] = src.m_AxesArray[i];
}

int32_t SkeletonFindNode(const Skeleton& skeleton, uint32_t id)
{
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        if (skeleton.m_ID[i] == id)
            return static_cast<int32_t>(i);
    return -1;
}

void SkeletonBuildIndexMap(int32_t* map, const Skeleton& src, const Skeleton& dst)
{
    for (uint32_t i = 0; i < src.m_Count; ++i)
        map[i] = SkeletonFindNode(dst, src.m_ID[i]);
}

void SkeletonBuildReverseIndexMap(int32_t* reverse, const int32_t* map, const Skeleton& src, const Skeleton& dst)
{
    for (uint32_t j = 0; j < dst.m_Count; ++j)
        reverse[j] = -1;
    for (uint32_t i = 0; i < src.m_Count; ++i)
        if (map[i] >= 0 && static_cast<uint32_t>(map[i]) < dst.m_Count)
            reverse[map[i]] = static_cast<int32_t>(i);
}

bool SkeletonIsWellOrdered(const Skeleton& skeleton)
{
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        const int32_t p = skeleton.m_Node[i].m_ParentId;
        if (i == 0 ? p != -1 : (p < 0 || static_cast<uint32_t>(p) >= i))
            return false;
    }
    return true;
}

SkeletonPose* SkeletonPoseCreate(uint32_t count, memory::Allocator& allocator)
{
    SkeletonPose* pose = allocator.Construct<SkeletonPose>(8);
    if (!pose || count == 0)
        return pose;
    if (xform* items = allocator.ConstructArray<xform>(count, 16))
    {
        pose->m_Count = count;
        pose->m_X = items;
    }
    return pose;
}

SkeletonPose* SkeletonPoseCreate(const Skeleton& skeleton, memory::Allocator& allocator)
{
    return SkeletonPoseCreate(skeleton.m_Count, allocator);
}

void SkeletonPoseDestroy(SkeletonPose* pose, memory::Allocator& allocator)
{
    if (!pose)
        return;
    allocator.Destroy(pose->m_X.Get());
    allocator.Destroy(pose);
}

SkeletonMatrixPose* SkeletonMatrixPoseCreate(const Skeleton& skeleton, memory::Allocator& allocator)
{
    SkeletonMatrixPose* pose = allocator.Construct<SkeletonMatrixPose>(8);
    if (!pose || skeleton.m_Count == 0)
        return pose;
    if (float4x4* items = allocator.ConstructArray<float4x4>(skeleton.m_Count, 16))
    {
        for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        {
            items[i].c[0] = float4(1, 0, 0, 0);
            items[i].c[1] = float4(0, 1, 0, 0);
            items[i].c[2] = float4(0, 0, 1, 0);
            items[i].c[3] = float4(0, 0, 0, 0);
        }
        pose->m_Count = skeleton.m_Count;
        pose->m_X = items;
    }
    return pose;
}

void SkeletonMatrixPoseDestroy(SkeletonMatrixPose* pose, memory::Allocator& allocator)
{
    if (!pose)
        return;
    allocator.Destroy(pose->m_X.Get());
    allocator.Destroy(pose);
}

void SkeletonPoseCopy(const SkeletonPose& src, SkeletonPose& dst)
{
    const uint32_t n = src.m_Count < dst.m_Count ? src.m_Count : dst.m_Count;
    for (uint32_t i = 0; i < n; ++i)
        dst.m_X[i] = src.m_X[i];
}

void SkeletonPoseCopyIndexed(const SkeletonPose& src, SkeletonPose& dst, uint32_t count, const int32_t* map)
{
    for (uint32_t i = 0; i < count; ++i)
        dst.m_X[static_cast<size_t>(map[i])] = src.m_X[i];
}

void SkeletonPoseToMatrices(const SkeletonPose& src, SkeletonMatrixPose& dst)
{
    const uint32_t n = src.m_Count < dst.m_Count ? src.m_Count : dst.m_Count;
    for (uint32_t i = 0; i < n; ++i)
    {
        const xform& x = src.m_X[i];
        const math::float3 ax = math::quatMulVec(x.q, math::float3(1, 0, 0)) * x.s.x;
        const math::float3 ay = math::quatMulVec(x.q, math::float3(0, 1, 0)) * x.s.y;
        const math::float3 az = math::quatMulVec(x.q, math::float3(0, 0, 1)) * x.s.z;
        float4x4& m = dst.m_X[i];
        m.c[0] = float4(ax.x, ax.y, ax.z, 0);
        m.c[1] = float4(ay.x, ay.y, ay.z, 0);
        m.c[2] = float4(az.x, az.y, az.z, 0);
        m.c[3] = float4(x.t.x, x.t.y, x.t.z, x.t.w);
    }
}

void SkeletonPoseLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    const xform* l = local.m_X.Get();
    xform* g = global.m_X.Get();
    g[0] = l[0];
    const Node* nodes = skeleton.m_Node.Get();
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
        g[i] = math::mul(g[nodes[i].m_ParentId], l[i]);
}

void SkeletonPoseGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local)
{
    const xform* g = global.m_X.Get();
    xform* l = local.m_X.Get();
    const Node* nodes = skeleton.m_Node.Get();
    for (uint32_t i = skeleton.m_Count; i-- > 1;)
        l[i] = math::invMul(g[nodes[i].m_ParentId], g[i]);
    l[0] = g[0];
}

namespace
{
math::float3 Apply3(const float4x4& m, const float4& v)
{
    return math::float3(m.c[0].x * v.x + m.c[1].x * v.y + m.c[2].x * v.z,
                        m.c[0].y * v.x + m.c[1].y * v.y + m.c[2].y * v.z,
                        m.c[0].z * v.x + m.c[1].z * v.y + m.c[2].z * v.z);
}
} // namespace

void SkeletonMatrixPoseLocalToGlobal(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global)
{
    global.m_X[0] = local.m_X[0];
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
    {
        const float4x4& p = global.m_X[static_cast<size_t>(skeleton.m_Node[i].m_ParentId)];
        const float4x4& l = local.m_X[i];
        float4x4& r = global.m_X[i];
        for (int k = 0; k < 3; ++k)
        {
            const math::float3 c = Apply3(p, l.c[k]);
            r.c[k] = float4(c.x, c.y, c.z, 0);
        }
        const math::float3 t = Apply3(p, l.c[3]);
        r.c[3] = float4(p.c[3].x + t.x, p.c[3].y + t.y, p.c[3].z + t.z, p.c[3].w);
    }
}

namespace
{
// Chains are walked with an explicit bound: a parent index at or above its
// node's (damaged data) ends the walk instead of looping.
template <bool kRotationOnly>
void ComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stop, uint32_t depth)
{
    const int32_t parent = skeleton.m_Node[node].m_ParentId;
    if (parent < 0 || parent >= node || depth > skeleton.m_Count)
    {
        if constexpr (kRotationOnly)
            global.m_X[node].q = local.m_X[node].q;
        else
            global.m_X[node] = local.m_X[node];
        return;
    }
    if (node != stop)
        ComputeGlobalChain<kRotationOnly>(skeleton, local, global, parent, stop, depth + 1);
    if constexpr (kRotationOnly)
        global.m_X[node].q = math::quatNormalize(math::quatMul(global.m_X[parent].q, local.m_X[node].q));
    else
        global.m_X[node] = math::mul(global.m_X[parent], local.m_X[node]);
}

template <bool kRotationOnly>
void ComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stop)
{
    for (uint32_t steps = 0; steps <= skeleton.m_Count; ++steps)
    {
        const int32_t parent = skeleton.m_Node[node].m_ParentId;
        if (parent < 0 || parent >= node)
        {
            if constexpr (kRotationOnly)
                local.m_X[node].q = global.m_X[node].q;
            else
                local.m_X[node] = global.m_X[node];
            return;
        }
        if constexpr (kRotationOnly)
            local.m_X[node].q = math::quatNormalize(math::quatMul(math::quatConj(global.m_X[parent].q), global.m_X[node].q));
        else
            local.m_X[node] = math::invMul(global.m_X[parent], global.m_X[node]);
        if (node == stop)
            return;
        node = parent;
    }
}
} // namespace

void SkeletonPoseComputeGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stop)
{
    ComputeGlobalChain<false>(skeleton, local, global, node, stop, 0);
}

void SkeletonPoseComputeLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stop)
{
    ComputeLocalChain<false>(skeleton, global, local, node, stop);
}

void SkeletonPoseComputeGlobalQ(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stop)
{
    ComputeGlobalChain<true>(skeleton, local, global, node, stop, 0);
}

void SkeletonPoseComputeLocalQ(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stop)
{
    ComputeLocalChain<true>(skeleton, global, local, node, stop);
}

float4 SkeletonPoseGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, int32_t node)
{
    float4 q = local.m_X[node].q;
    int32_t a = skeleton.m_Node[node].m_ParentId;
    for (uint32_t steps = 0; a >= 0 && a < node && steps <= skeleton.m_Count; ++steps)
    {
        const math::float3& s = local.m_X[a].s;
        const float gx = s.x < 0 ? -1.0f : 1.0f, gy = s.y < 0 ? -1.0f : 1.0f, gz = s.z < 0 ? -1.0f : 1.0f;
        q = float4(q.x * gy * gz, q.y * gx * gz, q.z * gx * gy, q.w);
        q = math::quatMul(local.m_X[a].q, q);
        node = a;
        a = skeleton.m_Node[a].m_ParentId;
    }
    return q;
}
} // namespace skeleton
} // namespace rozezaz
