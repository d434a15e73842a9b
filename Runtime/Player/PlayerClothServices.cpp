// Cloth over a skinned mesh in the player: the cloth's skin is the skinned mesh renderer on its
// game object. Attaching skins the renderer once for the cloth's particles; every physics step
// skins the visible cloth renderers into their CPU copies, hands those vertices (in world space)
// to their cloths, and after the step has the renderers draw what the cloths wrote back.
#include <vector>

#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsCloth.h"
#include "Runtime/Player/PlayerEngineServices.h"

namespace
{
// The renderer by instance ID: it may go while the cloth keeps its skin.
class RendererClothSkin final : public ClothSkin
{
public:
    explicit RendererClothSkin(InstanceID renderer) : m_Renderer(renderer) {}
    SkinnedMeshRenderer* Renderer() const { return PPtr<SkinnedMeshRenderer>::FromInstanceID(m_Renderer); }
    const std::vector<Vector3f>& GetSkinnedVertices() override { return m_Vertices; }
    const std::vector<uint16_t>& GetTriangles() override { return m_Triangles; }
    const std::vector<Vector3f>* GetSkinnedNormals() override { return m_Normals.empty() ? nullptr : &m_Normals; }
    float GetRootScale() override { return m_RootScale; }
    float GetMeshExtentLength() override { return m_MeshExtent; }
    const std::vector<Vector3f>* GetRestVertices() override { return m_Rest.size() == m_Vertices.size() ? &m_Rest : nullptr; }
    InstanceID GetMeshID() override { return m_Mesh; }
    Vector3f GetRootPosition() override
    {
        SkinnedMeshRenderer* r = Renderer();
        return r ? r->GetRootTransform().GetPosition() : Vector3f(0, 0, 0);
    }
    void WriteBack(const Vector3f* positions, size_t count) override
    {
        if (SkinnedMeshRenderer* r = Renderer())
            r->SetClothPositions(positions, count);
    }
    // The renderer's skinned vertices, and with a new mesh its triangles.
    void Take(SkinnedMeshRenderer& r, bool firstFrame)
    {
        r.GetClothPositions(m_Vertices);
        r.GetClothNormals(m_Normals);
        const Vector3f scale = r.GetRootTransform().GetLossyScale();
        m_RootScale = (scale.x + scale.y + scale.z) / 3.0f;
        if (!firstFrame)
            return;
        m_Triangles.clear();
        m_Rest.clear();
        Mesh* mesh = r.GetMesh();
        m_Mesh = mesh ? mesh->GetInstanceID() : 0;
        m_MeshExtent = mesh ? Magnitude(mesh->GetLocalAABB().m_Extent) : 0.0f;
        if (!mesh || m_Vertices.size() > 65536)
            return;
        // The mesh's own positions tell which vertices are one place (welded into one particle).
        if (mesh->GetVertexCount() == m_Vertices.size())
        {
            m_Rest.resize(m_Vertices.size());
            mesh->GetVerticesAsFloat3(m_Rest.data());
        }
        std::vector<uint32_t> indices;
        for (int s = 0; s < mesh->GetSubMeshCount(); ++s)
        {
            indices.clear();
            mesh->GetTriangles(indices, s);
            for (uint32_t i : indices)
                if (i < m_Vertices.size())
                    m_Triangles.push_back(static_cast<uint16_t>(i));
        }
        m_Triangles.resize(m_Triangles.size() / 3 * 3);
    }

private:
    InstanceID m_Renderer;
    std::vector<Vector3f> m_Vertices;
    std::vector<Vector3f> m_Normals;
    std::vector<uint16_t> m_Triangles;
    std::vector<Vector3f> m_Rest;
    InstanceID m_Mesh = 0;
    float m_RootScale = 1;
    float m_MeshExtent = 0;
};

RendererClothSkin* SkinOfRenderer(SkinnedMeshRenderer& r)
{
    Cloth* cloth = PPtr<Cloth>::FromInstanceID(r.GetCloth());
    return cloth ? dynamic_cast<RendererClothSkin*>(cloth->GetSkin()) : nullptr;
}

void OnClothRendererSkinned(SkinnedMeshRenderer& r, bool firstFrame)
{
    RendererClothSkin* skin = SkinOfRenderer(r);
    if (!skin)
        return;
    skin->Take(r, firstFrame);
    // New vertices (a new mesh) make new particles.
    if (firstFrame)
        if (Cloth* cloth = PPtr<Cloth>::FromInstanceID(r.GetCloth()))
            cloth->SetSkin(skin);
}

ClothSkin* AttachClothToRenderer(Cloth& cloth, bool reportMissing)
{
    GameObject* go = cloth.GetGameObjectPtr();
    SkinnedMeshRenderer* r = go ? go->QueryComponent<SkinnedMeshRenderer>() : nullptr;
    if (!r)
    {
        // The cloth asks for the renderer when added, so only damaged data gets here.
        if (reportMissing)
            ErrorStringObject("Cannot initialize Cloth: Missing SkinnedMeshRenderer component", cloth.GetInstanceID());
        return nullptr;
    }
    r->SetCloth(cloth.GetInstanceID());
    RendererClothSkin* skin = new RendererClothSkin(r->GetInstanceID());
    // A renderer that has not woken yet has no mesh: it skins for the cloth when its mesh comes.
    if (!r->GetCachedMesh())
        return skin;
    // The cloth holds no skin yet: the first skinning is taken here.
    if (!r->SkinForCloth())
    {
        r->SetCloth(0);
        delete skin;
        return nullptr;
    }
    skin->Take(*r, true);
    return skin;
}

void DetachClothFromRenderer(Cloth& cloth, ClothSkin* skin)
{
    if (auto* ours = dynamic_cast<RendererClothSkin*>(skin))
        if (SkinnedMeshRenderer* r = ours->Renderer(); r && r->GetCloth() == cloth.GetInstanceID())
            r->SetCloth(0);
    delete skin;
}

void SkinClothRenderers(std::vector<InstanceID>& out)
{
    std::vector<SkinnedMeshRenderer*> renderers;
    SkinnedMeshRenderer::SkinVisibleRenderers(0, &renderers);
    out.clear();
    for (SkinnedMeshRenderer* r : renderers)
        out.push_back(r->GetInstanceID());
}

void ApplyClothRendererResults(const std::vector<InstanceID>& ids)
{
    std::vector<SkinnedMeshRenderer*> renderers;
    for (InstanceID id : ids)
        if (SkinnedMeshRenderer* r = PPtr<SkinnedMeshRenderer>::FromInstanceID(id))
            renderers.push_back(r);
    SkinnedMeshRenderer::ApplyClothResults(renderers);
}

const ClothRendererHooks s_ClothRendererHooks{&AttachClothToRenderer, &DetachClothFromRenderer, &SkinClothRenderers,
                                              &ApplyClothRendererResults};
} // namespace

void InstallClothRendererHooks()
{
    SetClothRendererHooks(&s_ClothRendererHooks);
    SkinnedMeshRenderer::SetClothSkinnedCallback(&OnClothRendererSkinned);
}

void UninstallClothRendererHooks()
{
    if (GetClothRendererHooks() == &s_ClothRendererHooks)
        SetClothRendererHooks(nullptr);
    SkinnedMeshRenderer::SetClothSkinnedCallback(nullptr);
}
