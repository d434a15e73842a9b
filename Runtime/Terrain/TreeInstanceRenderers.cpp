// Single-tree renderers: their nodes are drawn as mesh renderers' nodes are, holding references
// to the mesh's shared data until the queue is cleared, so a node outlives its renderer.
#include "Runtime/Terrain/TreeInstanceRenderers.h"

#include <algorithm>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderLoops/ImmediateDraws.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TreeRenderer.h"

namespace
{
// The cleanup of nodes made by AddAsRenderNode. The mesh references are given up before the block
// holding them is freed, under the same memory label it was allocated with. Clearing the pointer
// keeps a second call from freeing it again.
void ReleaseTreeMeshNode(RenderNodeQueue& queue, size_t index)
{
    RenderNode& node = queue.GetNode(index);
    if (MeshRenderData* data = static_cast<MeshRenderData*>(node.customData))
    {
        MeshRenderer::ReleaseMeshRenderData(*data);
        ORVAN_DELETE(data, kMemTempJobAlloc);
    }
    node.customData = nullptr;
    ReleaseRenderNodeProperties(queue, index);
}
} // namespace

int TreeIntermediateRenderer::GetLayer() const
{
    // The unsigned cast makes one test cover both ends: -1 becomes a huge number and gives 0, as
    // does 32, while 31 is kept.
    const int layer = m_Owner->GetLayer();
    return static_cast<uint32_t>(layer) < 32u ? layer : 0;
}

// The reference is resolved first, so a destroyed material yields 0 instead of its stale ID. An
// index out of range gives 0 too.
InstanceID TreeIntermediateRenderer::GetMaterialID(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Materials.size())
        return 0;
    const PPtr<Material>& m = m_Materials[static_cast<size_t>(index)];
    return static_cast<Material*>(m) ? m.GetInstanceID() : 0;
}

Mesh* TreeIntermediateRenderer::GetMesh() const { return m_Mesh; }

uint32_t TreeIntermediateRenderer::GetBatchFlags() const
{
    // LOD trees with wind would not batch dynamically; no tree here has wind.
    return kNodeMayBatch | kNodeNotStaticBatched;
}

// Adds the base node, then fills in mesh, materials and draw callbacks. Mesh and materials are
// checked before the base call, so a refusal leaves no half-filled node in the queue.
int TreeIntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue, float lodFade)
{
    Mesh* mesh = m_Mesh;
    if (!mesh || m_Materials.empty())
        return -1;
    // Pending vertex or index changes must reach the device before FillMeshRenderData takes the
    // mesh's data for the node.
    if (mesh->GetDirtyFlags() & (Mesh::kVertexDirty | Mesh::kIndexDirty))
        mesh->UpdateDeviceData();
    const int index = BaseRenderer::AddAsRenderNode(queue, lodFade);
    if (index < 0)
        return index;
    RenderNode& node = queue.GetNode(static_cast<size_t>(index));
    node.rendererInstanceID = 0;
    // At least 1, so the index below cannot become -1 for a mesh without sub-meshes. With two
    // sub-meshes, three materials draw 0, 1 and 1.
    const int subMeshes = std::max(1, mesh->GetSubMeshCount());
    node.materials.reserve(m_Materials.size());
    node.subMeshes.reserve(m_Materials.size());
    for (size_t i = 0; i < m_Materials.size(); ++i)
    {
        // A missing material is still entered, as 0, because materials and subMeshes are matched
        // by position.
        node.materials.push_back(GetMaterialID(static_cast<int>(i)));
        // Materials past the last sub-mesh draw the last one again, as a mesh renderer's do.
        node.subMeshes.push_back(std::min(static_cast<int>(i), subMeshes - 1));
    }
    node.geometryID = static_cast<uint32_t>(mesh->GetInstanceID());
    node.meshSortNumber = mesh->GetMeshID();
    node.batchFlags = GetBatchFlags();
    node.bakedLightProbe = m_BakedProbe;
    // The node owns this block from here on; the cleanup callback set below is what frees it, so
    // the two must be set together.
    MeshRenderData* data = ORVAN_NEW(MeshRenderData, kMemTempJobAlloc)();
    MeshRenderer::FillMeshRenderData(*data, *mesh, nullptr, mesh->GetInstanceID(), nullptr, nullptr);
    node.customData = data;
    node.draw = &MeshNodeRender;
    node.drawBatch = &MeshNodeBatchRender;
    node.cleanup = &ReleaseTreeMeshNode;
    return index;
}

// Initialize gets an empty material, since the getters read the list in m_Materials. Shadows start
// fully on, until SetShadowsEnabled changes them.
LegacyTreeInstanceRenderer::LegacyTreeInstanceRenderer(const TreeRenderer& owner, int32_t tree, PPtr<Mesh> mesh, const std::vector<PPtr<Material>>& materials,
                                                       const Matrix4x4f& matrix, const AABB& localBounds)
    : TreeIntermediateRenderer(kTreeInstanceLegacy, owner, tree)
{
    m_Materials = materials;
    Initialize(matrix, localBounds, PPtr<Material>(), 0, 1, true);
    m_Mesh = mesh;
}

// Shadow state is kept twice, in the fields and packed in m_RendererFlags, and both must change
// together. The old bits are masked out first, otherwise switching off would leave them set.
void LegacyTreeInstanceRenderer::SetShadowsEnabled(bool enabled)
{
    m_ShadowCasting = enabled ? 1 : 0;
    m_ReceiveShadows = enabled;
    m_RendererFlags = (m_RendererFlags & ~(kRendererCastShadowsMask | kRendererReceiveShadows)) |
                      (static_cast<uint32_t>(m_ShadowCasting) << kRendererCastShadowsShift) | (enabled ? kRendererReceiveShadows : 0u);
}

// Copies materials, shadow and probe settings from the group's renderer at construction; later
// changes to that renderer's settings are not followed.
LODTreeInstanceRenderer::LODTreeInstanceRenderer(const TreeRenderer& owner, int32_t tree, MeshRenderer& renderer, PPtr<Mesh> mesh,
                                                 const Matrix4x4f& matrix, int32_t windIndex)
    : TreeIntermediateRenderer(kTreeInstanceLOD, owner, tree), m_WindIndex(windIndex)
{
    m_Materials = renderer.GetMaterials();
    Mesh* drawn = mesh;
    // A renderer without mesh gets empty bounds; the tree renderer makes none for it.
    const AABB bounds = drawn ? drawn->GetLocalAABB() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    Initialize(matrix, bounds, PPtr<Material>(), 0, renderer.GetCastShadows(), renderer.GetReceiveShadows());
    // Initialize is not given the probe settings, so their bits are replaced afterwards. Light
    // probe usage shrinks to on or off, while reflection probe usage keeps its low two bits.
    const uint32_t lightProbes = renderer.GetLightProbeUsage() != 0 ? 1u : 0u;
    m_RendererFlags = (m_RendererFlags & ~(kRendererLightProbeMask | kRendererReflectionProbeMask)) | (lightProbes << kRendererLightProbeShift) |
                      (static_cast<uint32_t>(renderer.GetReflectionProbeUsage() & 3) << kRendererReflectionProbeShift);
    m_Mesh = mesh;
    // Wind only for a tree whose first material asks for it.
    static const int32_t kWindQuality = FastPropertyName::GetOrCreate("_WindQuality");
    Material* first = m_Materials.empty() ? nullptr : static_cast<Material*>(m_Materials[0]);
    // The property is tested before it is read. No materials, a missing first one, no such
    // property or a value of 0 all leave wind disabled.
    m_WindDisabled = !(first && first->HasProperty(kWindQuality) && first->GetFloat(kWindQuality) != 0.0f);
}
