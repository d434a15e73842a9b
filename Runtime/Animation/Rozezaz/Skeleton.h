#pragma once
// Skeletons (flat node arrays, parents before children) and their poses.
#include <cstdint>

#include "Runtime/Animation/Rozezaz/Blob.h"
#include "Runtime/Animation/Rozezaz/Math.h"

namespace rozezaz
{
namespace skeleton
{
struct Node
{
    int32_t m_ParentId = -1;
    int32_t m_AxesId = -1;

    static const char* GetTypeString() { return "Node"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ParentId, "m_ParentId");
        transfer.Transfer(m_AxesId, "m_AxesId");
    }
};

struct Limit
{
    math::float3 m_Min = math::float3(1, 1, 1);
    math::float3 m_Max = math::float3(-1, -1, -1);

    static const char* GetTypeString() { return "Limit"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Min, "m_Min");
        transfer.Transfer(m_Max, "m_Max");
    }
};

struct Axes
{
    math::float4 m_PreQ = math::float4(0, 0, 0, 1);
    math::float4 m_PostQ = math::float4(0, 0, 0, 1);
    math::float3 m_Sgn = math::float3(1, 1, 1);
    Limit m_Limit;
    float m_Length = 1.0f;
    uint32_t m_Type = 3;

    Axes() { m_Sgn.w = 1; m_Limit.m_Min.w = 1; m_Limit.m_Max.w = -1; }

    static const char* GetTypeString() { return "Axes"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PreQ, "m_PreQ");
        transfer.Transfer(m_PostQ, "m_PostQ");
        transfer.Transfer(m_Sgn, "m_Sgn");
        transfer.Transfer(m_Limit, "m_Limit");
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_Type, "m_Type");
    }
};

struct Skeleton
{
    uint32_t m_Count = 0;
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID;
    uint32_t m_AxesCount = 0;
    OffsetPtr<Axes> m_AxesArray;

    static const char* GetTypeString() { return "Skeleton"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SkeletonPose
{
    uint32_t m_Count = 0;
    OffsetPtr<math::xform> m_X;

    static const char* GetTypeString() { return "SkeletonPose"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_Count, m_X, "m_X");
    }
};

// Affine transforms as four columns (x, y, z axes, translation).
struct alignas(16) float4x4
{
    math::float4 c[4];
};
struct SkeletonMatrixPose
{
    uint32_t m_Count = 0;
    OffsetPtr<float4x4> m_X;
};

void ReportSkeletonCountMismatch(memory::Allocator* allocator, uint32_t nodeCount, uint32_t idCount);

// "m_Node" and "m_ID" share one count in memory. Stored counts that differ (or
// one array missing) cannot be taken: the count becomes the smaller one, so
// nothing is indexed past what was read, and the fault goes to the owner.
template <class TransferFunction>
void Skeleton::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsReading)
    {
        uint32_t nodeCount = m_Count;
        TransferBlobArray(transfer, nodeCount, m_Node, "m_Node");
        uint32_t idCount = m_Count;
        TransferBlobArray(transfer, idCount, m_ID, "m_ID");
        if (m_Node.IsNull())
            nodeCount = 0;
        if (m_ID.IsNull())
            idCount = 0;
        m_Count = nodeCount < idCount ? nodeCount : idCount;
        if (nodeCount != idCount)
            ReportSkeletonCountMismatch(transfer.GetBlobAllocator(), nodeCount, idCount);
    }
    else
    {
        TransferBlobArray(transfer, m_Count, m_Node, "m_Node");
        TransferBlobArray(transfer, m_Count, m_ID, "m_ID");
    }
    TransferBlobArray(transfer, m_AxesCount, m_AxesArray, "m_AxesArray");
    if constexpr (TransferFunction::kIsReading)
        if (m_AxesArray.IsNull())
            m_AxesCount = 0;
}

// Creation and release (through the caller's allocator), copies, lookups.
Skeleton* SkeletonCreate(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator);
void SkeletonDestroy(Skeleton* skeleton, memory::Allocator& allocator);
// dst must already have room for src's nodes and axes.
void SkeletonCopy(const Skeleton& src, Skeleton& dst);
int32_t SkeletonFindNode(const Skeleton& skeleton, uint32_t id);
void SkeletonBuildIndexMap(int32_t* map, const Skeleton& src, const Skeleton& dst);
void SkeletonBuildReverseIndexMap(int32_t* reverse, const int32_t* map, const Skeleton& src, const Skeleton& dst);
// Whether every parent index is below its node's and -1 only for node 0.
bool SkeletonIsWellOrdered(const Skeleton& skeleton);

SkeletonPose* SkeletonPoseCreate(const Skeleton& skeleton, memory::Allocator& allocator);
SkeletonPose* SkeletonPoseCreate(uint32_t count, memory::Allocator& allocator);
void SkeletonPoseDestroy(SkeletonPose* pose, memory::Allocator& allocator);
SkeletonMatrixPose* SkeletonMatrixPoseCreate(const Skeleton& skeleton, memory::Allocator& allocator);
void SkeletonMatrixPoseDestroy(SkeletonMatrixPose* pose, memory::Allocator& allocator);
void SkeletonPoseCopy(const SkeletonPose& src, SkeletonPose& dst);
void SkeletonPoseCopyIndexed(const SkeletonPose& src, SkeletonPose& dst, uint32_t count, const int32_t* map);
void SkeletonPoseToMatrices(const SkeletonPose& src, SkeletonMatrixPose& dst);

// Whole poses: global[0] = local[0], then each node under its parent.
void SkeletonPoseLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
void SkeletonPoseGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local);
void SkeletonMatrixPoseLocalToGlobal(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global);
// The chain from stop down to node (stop's parent already global when stop is set).
void SkeletonPoseComputeGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stop);
void SkeletonPoseComputeLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stop);
void SkeletonPoseComputeGlobalQ(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stop);
void SkeletonPoseComputeLocalQ(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stop);
math::float4 SkeletonPoseGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, int32_t node);
} // namespace skeleton
} // namespace rozezaz
