#pragma once
// Static batching from script code: OrvanEngine.StaticBatchingUtility (combine the
// meshes under a root, or given game objects) and the combiner behind it, which
// sorts the objects by material and lightmap, cuts them into batches of at most
// 64,000 vertices and has the engine build one combined mesh per batch.
#include <cstdint>
#include <string_view>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Vector4.h"

namespace OrvanEngine
{
class GameObject;
class Mesh;
class Renderer;
class Transform;

class MeshSubsetCombineUtility final : public ScriptObject
{
public:
    struct MeshInstance
    {
        int32_t meshInstanceID = 0;
        int32_t rendererInstanceID = 0;
        int32_t additionalVertexStreamsMeshInstanceID = 0;
        Matrix4x4 transform = Matrix4x4::get_identity();
        Vector4 lightmapScaleOffset{1, 1, 0, 0};
        Vector4 realtimeLightmapScaleOffset{1, 1, 0, 0};
    };
    struct SubMeshInstance
    {
        int32_t meshInstanceID = 0;
        int32_t vertexOffset = 0;
        int32_t gameObjectInstanceID = 0;
        int32_t subMeshIndex = 0;
        Matrix4x4 transform = Matrix4x4::get_identity();
    };
};
static_assert(sizeof(MeshSubsetCombineUtility::MeshInstance) == 108);
static_assert(sizeof(MeshSubsetCombineUtility::SubMeshInstance) == 80);

class StaticBatchingUtility final : public ScriptObject
{
public:
    // Every game object with a mesh filter below the root (all of them for null).
    static void Combine(const Ref<GameObject>& staticBatchRoot);
    static void Combine(const Ref<Array<Ref<GameObject>>>& gos, const Ref<GameObject>& staticBatchRoot);

    static Ref<Mesh> InternalCombineVertices(const Ref<Array<MeshSubsetCombineUtility::MeshInstance>>& meshes, std::string_view meshName);
    static void InternalCombineIndices(const Ref<Array<MeshSubsetCombineUtility::SubMeshInstance>>& submeshes, const Ref<Mesh>& combinedMesh);
};

class StaticBatchCombiner final : public ScriptObject
{
public:
    static constexpr int32_t kMaxBatchVertices = 64000;

    // Sorts the array in place; objects that cannot be batched are left alone.
    static void CombineObjects(const Ref<Array<Ref<GameObject>>>& gos, const Ref<GameObject>& staticBatchRoot, bool skipAccessCheck);
    // One combined mesh for two or more mesh instances; a lone one keeps its own mesh.
    static void EmitBatch(const std::vector<MeshSubsetCombineUtility::MeshInstance>& meshes,
                          const std::vector<MeshSubsetCombineUtility::SubMeshInstance>& subMeshes, const std::vector<Ref<GameObject>>& subMeshObjects,
                          const Ref<Transform>& staticBatchRootTransform, int32_t batchIndex);

    struct RendererOrderComparer
    {
        static Ref<Renderer> FindRenderer(const Ref<GameObject>& go);
        static int32_t MaterialKey(const Ref<Renderer>& renderer);
        static int32_t LightmapKey(const Ref<Renderer>& renderer);
        // Material first, lightmap second.
        static int32_t Compare(const Ref<GameObject>& a, const Ref<GameObject>& b);
    };
};

void RegisterStaticBatchingClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
