#pragma once
// Renderers without a component: draw submissions that live until their list
// is cleared, the renderer scene's global list after the frame, a camera's own
// list right after that camera rendered. They are culled like renderer nodes.
#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Serialize/PPtr.h"

class Camera;
class Material;
class Mesh;

class IntermediateRenderer : public BaseRenderer
{
public:
    // A layer outside 0..31 (negative ones included) is stored as 0.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Material> material, int layer, int shadowCasting, bool receiveShadows);
    void GetWorldBounds(AABB& out) override { out = m_WorldBounds; }
    int GetLayer() const override { return m_Layer; }
    void RendererBecameVisible() override { m_Visible = true; }
    void RendererBecameInvisible() override { m_Visible = false; }
    uint32_t GetLayerMask() const { return 1u << (m_Layer & 31); }
    PPtr<Material> GetMaterial() const { return m_Material; }
    bool IsVisible() const { return m_Visible; }
    int GetShadowCasting() const { return m_ShadowCasting; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }

protected:
    AABB m_LocalBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    AABB m_WorldBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    PPtr<Material> m_Material;
    int m_Layer = 0;
    int m_ShadowCasting = 1;
    bool m_ReceiveShadows = true;
    bool m_Visible = false;
};

class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    // A sub-mesh index outside the mesh's range is replaced by 0.
    void Initialize(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material, int layer, int shadowCasting, bool receiveShadows, int subMesh);
    // A renderer whose mesh is gone makes no node.
    int AddAsRenderNode(RenderNodeQueue& queue, float lodFade) override;
    PPtr<Mesh> GetMesh() const { return m_Mesh; }
    int GetSubMeshIndex() const { return m_SubMesh; }

private:
    PPtr<Mesh> m_Mesh;
    int m_SubMesh = 0;
};

// One list: the renderers with their nodes and bounds, owned by the list.
class IntermediateRenderers
{
public:
    IntermediateRenderers() = default;
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;
    ~IntermediateRenderers() { Clear(0); }

    void Add(IntermediateRenderer* renderer);
    // Deletes the renderers from index first on.
    void Clear(size_t first);
    size_t Size() const { return m_Nodes.size(); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }

private:
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
};

// The renderer scene's global list, drawn by every camera and cleared after the frame.
IntermediateRenderers& GetGlobalIntermediateRenderers();
// A new mesh submission in the camera's list, or in the global list without a camera.
MeshIntermediateRenderer* CreateMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material, int layer, int shadowCasting,
                                                         bool receiveShadows, int subMesh, Camera* camera);
