#include "Runtime/Camera/IntermediateRenderer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Material> material, int layer, int shadowCasting,
                                      bool receiveShadows)
{
    m_Material = material;
    m_Layer = static_cast<uint32_t>(layer) < 32u ? layer : 0;
    m_ShadowCasting = shadowCasting;
    m_ReceiveShadows = receiveShadows;
    m_WorldMatrix = matrix;
    m_LocalBounds = localBounds;
    TransformAABB(localBounds, matrix, m_WorldBounds);
    RendererBecameVisible();
}

void MeshIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material, int layer, int shadowCasting,
                                          bool receiveShadows, int subMesh)
{
    m_Mesh = PPtr<Mesh>(mesh);
    if (mesh && (subMesh < 0 || subMesh >= mesh->GetSubMeshCount()))
        subMesh = 0;
    m_SubMesh = subMesh;
    IntermediateRenderer::Initialize(matrix, mesh ? mesh->GetLocalAABB() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), material, layer,
                                     shadowCasting, receiveShadows);
}

int MeshIntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue, float lodFade)
{
    if (!static_cast<Mesh*>(m_Mesh))
        return -1;
    const int index = BaseRenderer::AddAsRenderNode(queue, lodFade);
    RenderNode& node = queue.GetNode(static_cast<size_t>(index));
    node.materials.push_back(m_Material.GetInstanceID());
    node.subMeshes.push_back(m_SubMesh);
    return index;
}

void IntermediateRenderers::Add(IntermediateRenderer* renderer)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = static_cast<uint32_t>(renderer->GetLayer());
    m_Nodes.push_back(node);
    AABB bounds;
    renderer->GetWorldBounds(bounds);
    m_Bounds.push_back(bounds);
}

void IntermediateRenderers::Clear(size_t first)
{
    for (size_t i = first; i < m_Nodes.size(); ++i)
        delete static_cast<IntermediateRenderer*>(m_Nodes[i].renderer);
    if (first < m_Nodes.size())
    {
        m_Nodes.resize(first);
        m_Bounds.resize(first);
    }
}

IntermediateRenderers& GetGlobalIntermediateRenderers()
{
    static IntermediateRenderers* s_List = new IntermediateRenderers();
    return *s_List;
}

MeshIntermediateRenderer* CreateMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material, int layer, int shadowCasting,
                                                         bool receiveShadows, int subMesh, Camera* camera)
{
    MeshIntermediateRenderer* r = new MeshIntermediateRenderer();
    r->Initialize(matrix, mesh, material, layer, shadowCasting, receiveShadows, subMesh);
    (camera ? camera->GetIntermediateRenderers() : GetGlobalIntermediateRenderers()).Add(r);
    return r;
}
