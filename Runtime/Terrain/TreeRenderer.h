#pragma once
// Draws one terrain's mesh trees for one camera: near trees as their own meshes (squashed
// towards the camera in the cross-fade band), farther ones as camera-facing quads showing their
// prototype's picture from an imposter atlas, far leaves of the batch tree as one mesh each.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Serialize/PPtr.h"

class Camera;
class FixedBlockPool;
class Light;
class LODGroupManager;
class Material;
class Mesh;
class RenderTexture;
class TreeDatabase;
class TreeIntermediateRenderer;
struct CameraLODParameters;
struct Plane;

// A node of the billboard batch tree: a leaf holds at most the given number of trees and owns
// the mesh of their quads; an inner node splits its trees in two by a vertical plane.
struct TreeBatchNode
{
    explicit TreeBatchNode(const TreeDatabase& db) : database(&db) {}
    ~TreeBatchNode();
    TreeBatchNode(const TreeBatchNode&) = delete;
    TreeBatchNode& operator=(const TreeBatchNode&) = delete;

    const TreeDatabase* database;
    std::vector<uint64_t> trees;
    Vector3f boundsMin = Vector3f(0, 0, 0), boundsMax = Vector3f(0, 0, 0);
    PPtr<Mesh> mesh;
    int32_t sortedSector = 0;
    int32_t sector = 0;
    int32_t state = 0;   // 0 no mesh, 1 drawn this frame, -1 drawn last frame and not yet this one
    Vector3f splitNormal = Vector3f(0, 0, 0);
    float splitDistance = 0.0f;
    std::unique_ptr<TreeBatchNode> left, right;
    int32_t indexBuilds = 0;   // how many times the index order was written

    bool IsLeaf() const { return !left; }
    // Null without mesh-prefab trees.
    static std::unique_ptr<TreeBatchNode> BuildTree(const TreeDatabase& db, const Vector3f& position, const Vector3f& size, size_t maxPerLeaf);
    void Split(const Vector3f& position, const Vector3f& size, size_t maxPerLeaf);
};

// The camera's column and row around a box, 0 to 8; 4 is within its x and z extent.
int TreeCameraSector(const Vector3f& camera, const Vector3f& boxMin, const Vector3f& boxMax);
// The world position of a tree's stored (0 to 1) position.
Vector3f TreeWorldPosition(const Vector3f& stored, const Vector3f& terrainPosition, const Vector3f& terrainSize);

struct TreeImposterTile
{
    float x = 0, y = 0, width = 0, height = 0;
};

// The pictures of the prototypes, one tile each in a one-row atlas, rendered from the main
// camera's pitch and yaw; a cheap texture while the view turns, a mipmapped one once still.
class TreeImposter
{
public:
    static constexpr int kTileHeight = 256;
    static constexpr int kMaximumWidth = 2048;
    static constexpr int kStillPasses = 16;

    // renderTextures false: no textures, no pictures, no billboards.
    TreeImposter(const TreeDatabase& db, bool renderTextures);
    ~TreeImposter();
    TreeImposter(const TreeImposter&) = delete;
    TreeImposter& operator=(const TreeImposter&) = delete;

    // The layout alone: atlas width and tiles for prototypes of these aspects.
    static int LayoutAtlas(const std::vector<float>& aspects, std::vector<TreeImposterTile>& tiles);

    // True when the current texture changed. Renders the atlas when the view turned.
    bool Update(const Matrix4x4f& cameraRotation);
    void GetSquashValues(float& s1, float& s2) const;

    bool IsEnabled() const { return m_Enabled; }
    int GetAtlasWidth() const { return m_Width; }
    const std::vector<TreeImposterTile>& GetTiles() const { return m_Tiles; }
    RenderTexture* GetCurrentTexture() const;
    bool IsStillTextureCurrent() const { return m_UseStill; }
    const Matrix4x4f& GetCameraMatrix() const { return m_CameraMatrix; }
    int32_t GetRenderCount() const { return m_Renders; }
    float GetLastPitch() const { return m_LastPitch; }
    // For a test without device: the textures count as created.
    void SetTexturesAlwaysCreated(bool value) { m_AssumeCreated = value; }
    void SetAngles(float pitch, float yaw) { m_LastPitch = pitch, m_LastYaw = yaw; }

private:
    void Render(float pitch, float yaw);
    void DrawPrototype(int index, float pitch, float yaw);

    const TreeDatabase& m_Database;
    std::vector<TreeImposterTile> m_Tiles;
    PPtr<RenderTexture> m_MovingTexture, m_StillTexture;
    bool m_Enabled = false;
    float m_LastPitch, m_LastYaw;
    bool m_UseStill = true;
    int32_t m_StillCount = 0;
    int m_Width = 0;
    Matrix4x4f m_CameraMatrix = Matrix4x4f::identity;
    int32_t m_Renders = 0;
    bool m_AssumeCreated = false;
};

struct TreeMeshDraw
{
    uint64_t tree = 0;
    float fade = 1.0f;
    float squashAmount = 1.0f;
    float squashDistance = 0.0f;
    bool castShadows = true;
    Vector3f world = Vector3f(0, 0, 0);
};

// One single-tree renderer as the tree renderer keeps it: the LOD group (in its own LOD
// manager) and the levels listing it, and whether the tree is too small to draw.
struct TreeRendererNode
{
    TreeIntermediateRenderer* renderer = nullptr;
    int32_t lodGroup = 0;
    uint32_t lodMask = 0;
    bool disabled = false;
};

// What trees are lit by: the first four directional lights whose culling mask holds the
// terrain's layer, in the light list's order, as the direction towards each (w 0) and its colour
// times intensity (linearised in linear colour space); the slots left over are zero.
struct TreeLightArrays
{
    Vector4f directions[4] = {};
    Vector4f colours[4] = {};
};
TreeLightArrays GatherTreeLights(const std::vector<Light*>& lights, int layer, bool linearColorSpace);

class TreeRenderer
{
public:
    TreeRenderer(const TreeDatabase& db, const Vector3f& terrainPosition, const Vector3f& terrainSize, bool renderTextures = true);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    // The camera's pass; the lights go to every shader as "_TerrainTreeLightDirections" and "_TerrainTreeLightColors".
    void Render(Camera& camera, const TreeLightArrays& lights, int layer, float treeDistance, float billboardDistance, float crossFadeLength);
    // The pass with the camera's place, frustum and rotation given (null camera: the choices and
    // the meshes are made, no draws, for tests and measures).
    void Render(Camera* camera, const Vector3f& cameraPosition, const Vector3f& cameraForward, const Matrix4x4f& cameraRotation,
                const Matrix4x4f& worldToClip, int layer, float treeDistance, float billboardDistance, float crossFadeLength);
    void ReleaseBatchMeshes();
    // The LOD trees' renderers whose level the camera's distance picks (none without LOD trees).
    void SelectLODTrees(const CameraLODParameters& camera, double now, float deltaTime, std::vector<TreeIntermediateRenderer*>& out);
    int GetLayer() const { return m_Layer; }
    // The terrain's baked tree probes: tree t below count takes probe first + t, the others (and
    // every tree with first -1) blend the probes around them. Only renderers that use probes take one.
    void SetTreeLightProbeRange(int32_t first, int32_t count);
    // Per tree: its first node in the list of its kind, -1 for a tree drawn by no renderer of its own.
    const std::vector<int32_t>& GetTreeToRenderer() const { return m_TreeToRenderer; }
    const std::vector<TreeRendererNode>& GetLegacyRenderers() const { return m_LegacyRenderers; }
    const std::vector<TreeRendererNode>& GetLODRenderers() const { return m_LODRenderers; }
    const LODGroupManager* GetLODGroupManager() const { return m_LODGroupManager.get(); }
    // What the last pass lent the camera: mesh trees' and LOD trees' renderers.
    const std::vector<TreeIntermediateRenderer*>& GetSubmitted() const { return m_Submitted; }

    bool IsInert() const { return m_Database == nullptr; }
    const TreeBatchNode* GetBatchRoot() const { return m_BatchRoot.get(); }
    const std::vector<TreeBatchNode*>& GetRenderedBatches() const { return m_RenderedBatches; }
    const std::vector<TreeMeshDraw>& GetMeshTrees() const { return m_MeshDraws; }
    const std::vector<uint64_t>& GetNearBillboards() const { return m_NearBillboards; }
    Mesh* GetNearBillboardMesh() const;
    Material* GetBillboardMaterial() const;
    TreeImposter* GetImposter() const { return m_Imposter.get(); }
    float GetMeshDistance() const { return m_MeshDistance; }
    float GetSquaredDistance(uint64_t tree) const { return tree < m_SquaredDistances.size() ? m_SquaredDistances[tree] : 0.0f; }
    int32_t GetMeshesMade() const { return m_MeshesMade; }

    // The quads of these trees (and, when asked, their index buffer in list order).
    void FillBillboardMesh(Mesh& mesh, const std::vector<uint64_t>& trees, bool withIndices) const;
    static const char* const kBillboardShaderName;

private:
    void CullBatchNode(TreeBatchNode& node, const Plane* planes, const Vector3f& camera, float meshDistance2, float treeDistance2);
    void EnsureBatchMesh(TreeBatchNode& leaf);
    void RetireLeafMesh(TreeBatchNode& leaf);
    void WriteIndices(Mesh& mesh, const std::vector<uint64_t>& order) const;
    Mesh* FillNearBillboards();
    void DrawMeshTrees(Camera* camera, const Vector3f& cameraForward, float squash);
    void BuildInstanceRenderers();
    void ReleaseInstanceRenderers();
    void MakeLODTreeRenderers(uint64_t tree);
    void MakeLegacyTreeRenderer(uint64_t tree);
    void Lend(Camera& camera, TreeIntermediateRenderer& renderer);
    void AssignLightProbe(TreeIntermediateRenderer& renderer) const;
    void ForgetLent();

    const TreeDatabase* m_Database = nullptr;
    PPtr<Material> m_BillboardMaterial;
    Vector3f m_TerrainSize;
    int32_t m_Layer = -1;
    Vector3f m_TerrainPosition;
    std::unique_ptr<TreeBatchNode> m_BatchRoot;
    PPtr<Mesh> m_NearBillboardMesh;
    std::vector<uint64_t> m_MeshTrees;
    std::vector<TreeMeshDraw> m_MeshDraws;
    std::vector<TreeBatchNode*> m_RenderedBatches;
    std::vector<uint64_t> m_NearBillboards;
    std::vector<float> m_SquaredDistances;
    // Each tree's world position, worked out once (the walk and the quads read them every pass).
    std::vector<Vector3f> m_WorldPositions;
    void PlaceTrees();
    std::unique_ptr<TreeImposter> m_Imposter;
    bool m_RenderTextures = true;
    int32_t m_ColorSpace = -1;
    float m_MeshDistance = 0.0f;
    float m_FadeLength = 0.0f;
    int32_t m_MeshesMade = 0;
    std::vector<std::pair<uint64_t, float>> m_SortScratch;
    static constexpr size_t kSpareLeafMeshes = 8;
    std::vector<PPtr<Mesh>> m_SpareMeshes;
    // Every single-tree renderer lives in this pool from construction to destruction.
    std::unique_ptr<FixedBlockPool> m_RendererPool;
    std::vector<TreeIntermediateRenderer*> m_Renderers;
    std::vector<int32_t> m_TreeToRenderer;
    std::vector<TreeRendererNode> m_LegacyRenderers;
    std::vector<TreeRendererNode> m_LODRenderers;
    std::unique_ptr<LODGroupManager> m_LODGroupManager;
    std::vector<TreeIntermediateRenderer*> m_Submitted, m_LODScratch;
    // The camera whose list holds this renderer's lent renderers (until it renders).
    int32_t m_LentTo = 0;
    int32_t m_FirstTreeProbe = -1;
    int32_t m_TreeProbeCount = 0;
};
