#pragma once
// Draws one terrain's height map for one camera: a quadtree of 17 x 17-vertex
// patches whose levels follow the camera's distance and a screen error budget,
// rendered neighbours within one level of each other and the edges next to a
// coarser patch stitched. Each rendered patch keeps a vertex buffer of its own,
// written when it is queued for drawing after it became rendered; index buffers
// are one per edge mask. Patches go to the camera as pooled patch renderers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Serialize/PPtr.h"

class Camera;
class Material;
class Mesh;
class MeshVertexFormat;
class SharedMeshData;
class TerrainData;
class TerrainRenderer;
class Transform;

struct TerrainQuadTreeNode
{
    int32_t edgeMask = -1;
    float maxHeightError = 1.0f;
    int32_t mode = 0;           // 0 hidden, 1 split, 2 rendered
    int32_t previousMode = 0;
    int32_t x = 0, z = 0, level = 0;
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    uint8_t flags = 0;          // bit 0 near, bit 1 vertices dirty, bit 2 indices dirty
    SharedGfxBuffer* vertexBuffer = nullptr;   // owned while rendered
    SharedGfxBuffer* indexBuffer = nullptr;    // the renderer's buffer of the edge mask, not owned
};

// One rendered patch drawn with one material for one camera, owned by the camera's list.
// It unlinks itself when its terrain renderer goes first and then queues nothing.
class QuadTreeNodeRenderer : public IntermediateRenderer
{
public:
    void SetNode(TerrainRenderer* renderer, TerrainQuadTreeNode* node, int reflectionProbeUsage, Transform* probeAnchor);
    // -1 without a renderer or node; else the node drawing the patch's buffers, which it holds itself.
    int AddAsRenderNode(RenderNodeQueue& queue, float lodFade) override;
    void OnDependencyDestroyed() override { m_Terrain = nullptr, m_Node = nullptr; }
    Transform* GetProbeAnchorTransform() const override;
    int GetReflectionProbeUsage() const { return m_ReflectionProbeUsage; }
    InstanceID GetProbeAnchorID() const { return m_ProbeAnchor; }
    const TerrainQuadTreeNode* GetNode() const { return m_Node; }

    // Blocks of the "QuadTreeNodeRenderer" pool.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

private:
    TerrainRenderer* m_Terrain = nullptr;
    TerrainQuadTreeNode* m_Node = nullptr;
    int m_ReflectionProbeUsage = 0;
    InstanceID m_ProbeAnchor = 0;
};

// What a queued patch node carries: its own references on both buffers.
struct TerrainPatchNodeData
{
    MeshVertexFormat* vertexFormat = nullptr;
    SharedGfxBuffer* vertexBuffer = nullptr;
    SharedGfxBuffer* indexBuffer = nullptr;
    int32_t vertexStride = 0;
    int32_t indexCount = 0;
};
void DrawTerrainPatchNode(RenderNodeQueue& queue, uint32_t nodeIndex, const ChannelAssignments& channels, int subMesh);
void ReleaseTerrainPatchNodeData(RenderNodeQueue& queue, size_t index);

class TerrainRenderer
{
public:
    TerrainRenderer(TerrainData* data, const Vector3f& position);
    ~TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    // The camera's position, near plane, field of view and viewport height set the error factor.
    void CullForCamera(const Vector3f& cameraPosition, float nearClip, float fieldOfView, float viewportHeight, int maximumLOD, float pixelError,
                       float splatMapDistance);
    void CullForCamera(Camera& camera, int maximumLOD, float pixelError, float splatMapDistance);
    void EnforceNeighborLevels();
    // Hands every rendered patch to the camera (null: the scene's list): a patch inside the
    // splat-map distance once per splat material, in order; one beyond it once, with the base map's.
    void Render(Camera* camera, int layer, bool castShadows, int reflectionProbeUsage, Transform* probeAnchor,
                const std::vector<Material*>& splatMaterials, Material* baseMapMaterial);

    // Makes the node's vertex and index buffers current (a queued patch renderer asks).
    void PrepareNodeBuffers(TerrainQuadTreeNode& node);
    MeshVertexFormat* GetVertexFormat();
    static constexpr int32_t kVertexStride = 32;
    // Every buffer goes; the next draws remake them.
    void ReleaseGpuBuffers();
    void RestoreGpuBuffers() {}
    // Slot 0 the baked lightmap, 1 the real-time one: what the patch renderers carry.
    void SetLightmap(int which, int16_t index, const Vector4f& scaleOffset);

    // One mesh per finest patch, row by row in z, named "<data>[x][z]"; the caller owns them.
    void BuildPatchMeshes(std::vector<Mesh*>& out) const;
    // Position-only shared geometry of the finest patches whose bounds overlap the box
    // (touching is not overlapping); the caller owns the references.
    void CollectPatchGeometry(std::vector<SharedMeshData*>& out, const AABB& box) const;

    const std::vector<TerrainQuadTreeNode>& GetNodes() const { return m_Nodes; }
    const TerrainQuadTreeNode* FindNode(int x, int z, int level) const;
    int GetRenderedCount() const;
    int GetVertexWrites() const { return m_VertexWrites; }
    size_t GetFreeVertexBufferCount() const { return m_FreeVertexBuffers.size(); }
    SharedGfxBuffer* GetIndexBuffer(int mask) const { return m_IndexBuffers[mask & 15]; }

    // A patch with the sides of `mask` full and the others stitched, as one triangle strip:
    // vertex (i, j) is 17 i + j; 512 triangles at mask 15, 480 at mask 0. Empty when the
    // strip builder makes more than one strip of it.
    static const std::vector<uint16_t>& PatchStrip(int mask);
    // The same strip as a triangle list (what the index buffers hold).
    static const std::vector<uint16_t>& PatchTriangles(int mask);

private:
    TerrainQuadTreeNode* Node(int x, int z, int level);
    void Select(TerrainQuadTreeNode& node);
    void HideDescendants(TerrainQuadTreeNode& node);
    void ForceSplit(TerrainQuadTreeNode& node, std::vector<TerrainQuadTreeNode*>& work);
    void SplitRendered(TerrainQuadTreeNode& node, std::vector<TerrainQuadTreeNode*>& work);
    int ComputeEdgeMask(const TerrainQuadTreeNode& node);
    struct SubmitParams
    {
        Camera* camera;
        int layer;
        bool castShadows;
        int reflectionProbeUsage;
        Transform* probeAnchor;
        const std::vector<Material*>* splats;
        Material* baseMap;
    };
    void CreatePatchRenderer(TerrainQuadTreeNode& node, Material* material, const SubmitParams& params);
    SharedGfxBuffer* CreatePatchVertexBuffer(const TerrainQuadTreeNode& node);
    SharedGfxBuffer* GetPatchIndexBuffer(int mask);
    void Submit(TerrainQuadTreeNode& node, const SubmitParams& params);
    void GiveBack(TerrainQuadTreeNode& node);
    void ReleaseSubtree(TerrainQuadTreeNode& node);
    void RenderWalk(TerrainQuadTreeNode& node, const SubmitParams& params);
    float SqrDistanceTo(const TerrainQuadTreeNode& node) const;

    PPtr<TerrainData> m_Data;
    Vector3f m_Scale;
    int32_t m_Levels = 0;
    Vector3f m_Position;
    Vector3f m_CameraPosition = Vector3f(0, 0, 0);
    int32_t m_MaximumLOD = 0;
    float m_ErrorFactor = 0.0f;
    float m_SplatDistanceSqr = 0.0f;
    std::vector<TerrainQuadTreeNode> m_Nodes;
    Vector4f m_LightmapST[2] = {Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0)};
    int16_t m_LightmapIndex[2] = {-1, -1};
    std::vector<SharedGfxBuffer*> m_FreeVertexBuffers;   // oldest first
    SharedGfxBuffer* m_IndexBuffers[16] = {};
    std::vector<uint8_t> m_Staging;
    std::vector<TerrainQuadTreeNode*> m_ConstrainWork, m_WalkScratch;
    std::vector<int> m_LevelOffsets;   // index of each level's first node
    int m_VertexWrites = 0;
    // The patch renderers of this renderer still in a camera's list.
    IntermediateUserList m_PatchUsers;
};
