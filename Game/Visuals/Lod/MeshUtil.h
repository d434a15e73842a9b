#pragma once
// Mesh helpers of the level-of-detail tools: the chain of reduced meshes, tangents,
// transformed copies and queries, texture-coordinate clean-up, sub-mesh surgery,
// hidden-triangle removal and the background build of one mesh. Main thread only
// but for the background build's worker.
#include <cstdint>
#include <functional>
#include <vector>

#include "Game/Visuals/Lod/GameObjectMeshUtil.h"
#include "Game/Visuals/Lod/LodMeshBuilder.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector4.h"

namespace Game
{
class MeshUtil
{
public:
    // One reduced mesh per level value, each made from the one before (steps builder calls
    // per level, at least one). An empty list logs an error and gives an empty result.
    static std::vector<OrvanEngine::Ref<OrvanEngine::Mesh>> BuildLodChain(const OrvanEngine::Ref<OrvanEngine::Mesh>& source,
                                                                          const std::vector<float>& levelValues, bool recalculateNormals,
                                                                          int32_t steps, float pieceRemoval = 1.0f, float normalWeight = 1.0f,
                                                                          float uvWeight = 1.0f, float shapeWeight = 1.0f, float seamWeight = 1.0f);
    static OrvanEngine::Ref<OrvanEngine::Mesh> Simplify(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh, bool recalculateNormals, float quality,
                                                        float pieceRemoval = 1.0f, float normalWeight = 1.0f, float uvWeight = 1.0f,
                                                        float shapeWeight = 1.0f, float seamWeight = 1.0f);
    // Per-vertex tangents from the first texture coordinates; a mesh without them gets none.
    static void CalculateTangents(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh);

    // A copy scaled, rotated and moved; normals turn with a rotation other than the identity.
    static OrvanEngine::Ref<OrvanEngine::Mesh> TransformedCopy(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh, OrvanEngine::Vector3 scale,
                                                               OrvanEngine::Quaternion rotation, OrvanEngine::Vector3 translation);
    static bool IsSkinned(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh);
    static int32_t GetTriangleCount(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh);
    // (smallest u, smallest v, largest u, largest v), never less than the unit square.
    static OrvanEngine::Vector4 GetUvExtent(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh);
    static bool UvsInUnitSquare(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh);
    static void ClampUvs(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh);
    static void WrapUvs(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh); // whole turns off, into 0..1 inclusive
    // One sub-mesh's coordinates packed into a rectangle of texture space.
    static void RemapSubmeshUvs(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh, int32_t submesh, const OrvanEngine::Rect& rect);
    // Appends sub-mesh from to sub-mesh into and removes it; the later ones move down.
    static void MergeSubmesh(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh, int32_t from, int32_t into);
    // A copy without the listed sub-meshes and the vertices only they used.
    static OrvanEngine::Ref<OrvanEngine::Mesh> CopyWithoutSubmeshes(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh, const std::vector<int32_t>& removed);

    // A copy whose sub-mesh loses every triangle that occluder triangles facing within 60
    // degrees cover (its centre and corners, along its normal, within maxDistance); none for
    // a sub-mesh past the count, no occluders, or occluder lists of unequal length.
    static OrvanEngine::Ref<OrvanEngine::Mesh> RemoveHiddenTriangles(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh, int32_t submesh,
                                                                     const OrvanEngine::Matrix4x4& meshToWorld,
                                                                     const std::vector<OrvanEngine::Ref<OrvanEngine::Mesh>>& occluders,
                                                                     const std::vector<int32_t>& occluderSubmeshes,
                                                                     const std::vector<OrvanEngine::Matrix4x4>& occluderMatrices, float maxDistance);
    static bool IsTriangleHidden(const std::vector<OrvanEngine::Vector3>& low, const std::vector<OrvanEngine::Vector3>& high,
                                 const std::vector<OrvanEngine::Vector3>& vertices, const std::vector<int32_t>& triangles, OrvanEngine::Vector3 a,
                                 OrvanEngine::Vector3 b, OrvanEngine::Vector3 c, float maxDistance);
    static OrvanEngine::Vector3 TriangleNormal(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b, OrvanEngine::Vector3 c); // zero when degenerate
    static std::vector<int32_t> FindOccluderCandidates(const std::vector<OrvanEngine::Vector3>& low, const std::vector<OrvanEngine::Vector3>& high,
                                                       OrvanEngine::Vector3 a, OrvanEngine::Vector3 b, OrvanEngine::Vector3 c, float maxDistance);
    static bool IsPointCovered(const std::vector<OrvanEngine::Vector3>& vertices, const std::vector<int32_t>& triangles,
                               const std::vector<int32_t>& candidates, OrvanEngine::Vector3 point, OrvanEngine::Vector3 direction, float maxDistance);
    // Along the direction to the plane; infinite when parallel.
    static float RayPlaneDistance(OrvanEngine::Vector3 origin, OrvanEngine::Vector3 direction, OrvanEngine::Vector3 planePoint,
                                  OrvanEngine::Vector3 planeNormal);

    // A coroutine that reduces the mesh on a worker thread and hands the new mesh to the callback.
    static OrvanEngine::Ref<OrvanEngine::ScriptObject> BuildLodMeshAsync(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh, bool recalculateNormals,
                                                                         std::function<void(const OrvanEngine::Ref<OrvanEngine::Mesh>&)> callback,
                                                                         float quality, float pieceRemoval);

private:
    struct MeshLists
    {
        LodMeshArrays arrays; // its triangles unused: the sub-meshes below hold them
        std::vector<std::vector<int32_t>> submeshes;
    };
    static MeshLists ReadLists(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh);
    // Compacts the lists and writes them over the copy, with normals, tangents and bounds.
    static OrvanEngine::Ref<OrvanEngine::Mesh> FinishCopy(const OrvanEngine::Ref<OrvanEngine::Mesh>& copy, MeshLists& lists);
};

class LodBuildRoutine final : public OrvanEngine::ScriptObject, public OrvanEngine::IEnumerator, public OrvanEngine::IDisposable
{
public:
    OrvanEngine::Ref<OrvanEngine::Mesh> mesh;
    bool recalculateNormals = true;
    std::function<void(const OrvanEngine::Ref<OrvanEngine::Mesh>&)> callback;
    float quality = 1.0f;
    float pieceRemoval = 1.0f;

    bool MoveNext() override;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> get_Current() override { return m_Current; }
    void Reset() override;
    void Dispose() override { m_State = -1; }

private:
    int32_t m_State = 0;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> m_Current;
    LodWorkerRun m_Run;
};
} // namespace Game
