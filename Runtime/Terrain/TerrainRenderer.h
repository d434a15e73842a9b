#pragma once
// Draws one terrain's height map for one camera: a quadtree of 17 x 17-vertex
// patches whose levels follow the camera's distance and a screen error budget,
// rendered neighbours within one level of each other and the edges next to a
// coarser patch stitched. Each rendered patch keeps a mesh of its own, rewritten
// only when it becomes rendered, and is handed to the camera each frame.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Serialize/PPtr.h"

class Camera;
class Material;
class Mesh;
class TerrainData;

struct TerrainQuadTreeNode
{
    int32_t edgeMask = -1;
    float maxHeightError = 1.0f;
    int32_t mode = 0;           // 0 hidden, 1 split, 2 rendered
    int32_t previousMode = 0;
    int32_t x = 0, z = 0, level = 0;
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    uint8_t flags = 0;          // bit 0 near, bit 1 vertices dirty, bit 2 indices dirty
    PPtr<Mesh> mesh;   // by reference: the engine's cleanup may destroy it first
};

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
    void Render(Camera* camera, int layer, bool castShadows, const std::vector<Material*>& splatMaterials, Material* baseMapMaterial);

    const std::vector<TerrainQuadTreeNode>& GetNodes() const { return m_Nodes; }
    const TerrainQuadTreeNode* FindNode(int x, int z, int level) const;
    int GetRenderedCount() const;
    int GetMeshWrites() const { return m_MeshWrites; }

    // Triangles of a patch with the sides of `mask` full and the others stitched:
    // vertex (i, j) is 17 i + j; 512 triangles at mask 15, 480 at mask 0.
    static const std::vector<uint16_t>& PatchTriangles(int mask);

private:
    TerrainQuadTreeNode* Node(int x, int z, int level);
    void Select(TerrainQuadTreeNode& node);
    void HideDescendants(TerrainQuadTreeNode& node);
    void ConstrainWalk(TerrainQuadTreeNode& node);
    void ForceSplit(TerrainQuadTreeNode& node);
    int ComputeEdgeMask(const TerrainQuadTreeNode& node);
    struct SubmitParams
    {
        Camera* camera;
        int layer;
        bool castShadows;
        const std::vector<Material*>* splats;
        Material* baseMap;
    };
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
    std::vector<PPtr<Mesh>> m_FreeMeshes;
    int m_MeshWrites = 0;
};
