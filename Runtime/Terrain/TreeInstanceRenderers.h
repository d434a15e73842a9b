#pragma once
// The renderers of single trees: made by a tree renderer in its own pool when it is built, kept
// until it goes, and lent to the camera's list of submissions each frame they are drawn. A mesh
// tree's renderer draws its prototype's mesh with the prototype's material copies and takes its
// per-frame values in its own sheet; an LOD tree has one renderer per distinct mesh renderer of
// its group, drawing that renderer's mesh and materials at the tree's place.
#include <cstdint>
#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Serialize/PPtr.h"

class Material;
class Mesh;
class MeshRenderer;
class TreeRenderer;

enum TreeInstanceKind : int32_t
{
    kTreeInstanceLegacy = 0,
    kTreeInstanceLOD = 1,
};

class TreeIntermediateRenderer : public IntermediateRenderer
{
public:
    TreeIntermediateRenderer(int32_t kind, const TreeRenderer& owner, int32_t tree) : m_Kind(kind), m_Owner(&owner), m_Tree(tree) {}

    int32_t GetKind() const { return m_Kind; }
    int32_t GetTreeIndex() const { return m_Tree; }
    // The tree renderer's layer of its last pass (0 before the first).
    int GetLayer() const override;
    int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
    // 0 for a material that is gone.
    InstanceID GetMaterialID(int index) const override;
    int GetSubsetIndex(int index) const override { return index; }
    // Without a mesh (unloaded since) no node is added: -1.
    int AddAsRenderNode(RenderNodeQueue& queue, float lodFade) override;
    Mesh* GetMesh() const;
    void SetMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }
    const std::vector<PPtr<Material>>& GetMaterials() const { return m_Materials; }
    uint32_t GetBatchFlags() const;
    bool UsesLightProbes() const { return (m_RendererFlags & kRendererLightProbeMask) != 0; }
    // The probe baked for this tree, -1 none (it then blends the probes around it).
    int32_t GetBakedLightProbe() const { return m_BakedProbe; }
    void SetBakedLightProbe(int32_t probe) { m_BakedProbe = probe < 0 ? -1 : probe; }

protected:
    int32_t m_Kind;
    const TreeRenderer* m_Owner;
    int32_t m_Tree;
    PPtr<Mesh> m_Mesh;
    std::vector<PPtr<Material>> m_Materials;
    int32_t m_BakedProbe = -1;
};

class LegacyTreeInstanceRenderer final : public TreeIntermediateRenderer
{
public:
    // At a pure translation: the tree's scale and bend come from its per-frame values.
    LegacyTreeInstanceRenderer(const TreeRenderer& owner, int32_t tree, PPtr<Mesh> mesh, const std::vector<PPtr<Material>>& materials,
                               const Matrix4x4f& matrix, const AABB& localBounds);
    // Full fade casts and receives shadows; a fading tree does neither.
    void SetShadowsEnabled(bool enabled);
};

class LODTreeInstanceRenderer final : public TreeIntermediateRenderer
{
public:
    LODTreeInstanceRenderer(const TreeRenderer& owner, int32_t tree, MeshRenderer& renderer, PPtr<Mesh> mesh, const Matrix4x4f& matrix, int32_t windIndex);
    int32_t GetWindIndex() const { return m_WindIndex; }
    bool IsWindDisabled() const { return m_WindDisabled; }
    bool HasWind() const { return m_HasWind; }

private:
    int32_t m_WindIndex;
    bool m_HasWind = false;
    bool m_WindDisabled = true;
};
