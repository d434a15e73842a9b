// One terrain's mesh trees for one camera: the distance bands, the batch-tree walk, the imposter
// and the draws of the leaves, the near billboards and the near meshes with their per-frame values.
#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainDatabases.h"

const char* const TreeRenderer::kBillboardShaderName = "Hidden/TerrainEngine/BillboardTree";

namespace
{
struct TreePropertyNames
{
    int32_t mainTex = FastPropertyName::GetOrCreate("_MainTex");
    int32_t bendTree = FastPropertyName::GetOrCreate("_TerrainEngineBendTree");
    int32_t instanceColor = FastPropertyName::GetOrCreate("_TreeInstanceColor");
    int32_t instanceScale = FastPropertyName::GetOrCreate("_TreeInstanceScale");
    int32_t squashPlane = FastPropertyName::GetOrCreate("_SquashPlaneNormal");
    int32_t squashAmount = FastPropertyName::GetOrCreate("_SquashAmount");
    int32_t wind = FastPropertyName::GetOrCreate("_Wind");
    int32_t cameraRight = FastPropertyName::GetOrCreate("_TreeBillboardCameraRight");
    int32_t cameraUp = FastPropertyName::GetOrCreate("_TreeBillboardCameraUp");
    int32_t cameraFront = FastPropertyName::GetOrCreate("_TreeBillboardCameraFront");
    int32_t cameraPos = FastPropertyName::GetOrCreate("_TreeBillboardCameraPos");
    int32_t distances = FastPropertyName::GetOrCreate("_TreeBillboardDistances");
};

const TreePropertyNames& TreeNames()
{
    static const TreePropertyNames names;
    return names;
}

bool TreeDatabaseHasValidPrototype(const TreeDatabase& db)
{
    for (const TreePrototypeRecord& r : db.GetPrototypeRecords())
        if (r.kind != kTreeKindNone)
            return true;
    return false;
}
} // namespace

TreeRenderer::TreeRenderer(const TreeDatabase& db, const Vector3f& terrainPosition, const Vector3f& terrainSize, bool renderTextures)
    : m_TerrainSize(terrainSize), m_TerrainPosition(terrainPosition), m_RenderTextures(renderTextures)
{
    if (!TreeDatabaseHasValidPrototype(db))
        return;
    m_Database = &db;
    Shader* shader = SplatMaterials::FindTerrainShader(kBillboardShaderName);
    if (!shader)
    {
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.");
        shader = SplatMaterials::FindTerrainShader("Diffuse");
    }
    // Without either shader no material is made, and no billboards are drawn.
    if (shader)
        m_BillboardMaterial = PPtr<Material>(Material::CreateMaterial(shader, 61));
    m_SquaredDistances.assign(db.GetInstances().size(), 0.0f);
    m_BatchRoot = TreeBatchNode::BuildTree(db, m_TerrainPosition, m_TerrainSize, 500);
    m_Imposter = std::make_unique<TreeImposter>(db, m_RenderTextures);
}

TreeRenderer::~TreeRenderer()
{
    ReleaseBatchMeshes();
    m_BatchRoot.reset();
    m_Imposter.reset();
    if (Material* m = m_BillboardMaterial)
        DestroyObject(m);
}

Mesh* TreeRenderer::GetNearBillboardMesh() const { return m_NearBillboardMesh; }
Material* TreeRenderer::GetBillboardMaterial() const { return m_BillboardMaterial; }

void TreeRenderer::ReleaseBatchMeshes()
{
    for (TreeBatchNode* leaf : m_RenderedBatches)
        if (leaf->state != 0)
        {
            if (Mesh* m = leaf->mesh)
                DestroyObject(m);
            leaf->mesh = PPtr<Mesh>();
            leaf->state = 0;
        }
    m_RenderedBatches.clear();
    if (Mesh* m = m_NearBillboardMesh)
        DestroyObject(m);
    m_NearBillboardMesh = PPtr<Mesh>();
}

void TreeRenderer::Render(Camera& camera, int layer, float treeDistance, float billboardDistance, float crossFadeLength)
{
    Transform* transform = camera.GetGameObjectPtr() ? camera.GetGameObjectPtr()->GetTransform() : nullptr;
    Vector3f forward(0, 0, 1);
    Matrix4x4f rotation = Matrix4x4f::identity;
    if (transform)
    {
        forward = transform->TransformDirection(Vector3f(0, 0, 1));
        rotation.SetTRS(Vector3f(0, 0, 0), transform->GetRotation(), Vector3f(1, 1, 1));
    }
    Render(&camera, camera.GetPosition(), forward, rotation, camera.GetWorldToClipMatrix(), layer, treeDistance, billboardDistance, crossFadeLength);
}

void TreeRenderer::Render(Camera* camera, const Vector3f& cameraPosition, const Vector3f& cameraForward, const Matrix4x4f& cameraRotation,
                          const Matrix4x4f& worldToClip, int layer, float treeDistance, float billboardDistance, float crossFadeLength)
{
    m_MeshDraws.clear();
    if (!m_Database)
        return;
    m_Layer = layer;
    // Trees added or removed behind this renderer's back: its batch tree would name trees that are gone.
    if (m_Database->GetInstances().size() != m_SquaredDistances.size())
    {
        ReleaseBatchMeshes();
        m_SquaredDistances.assign(m_Database->GetInstances().size(), 0.0f);
        m_BatchRoot = TreeBatchNode::BuildTree(*m_Database, m_TerrainPosition, m_TerrainSize, 500);
    }
    Plane planes[6];
    ExtractProjectionPlanes(worldToClip, planes);
    if (!m_BatchRoot)
    {
        m_MeshTrees.clear();
        return;
    }
    // Distances that are not numbers draw nothing rather than everything.
    if (!std::isfinite(treeDistance) || !std::isfinite(billboardDistance) || !std::isfinite(crossFadeLength))
        return;
    const bool imposter = m_Imposter && m_Imposter->IsEnabled();
    float billboardStart, fade;
    if (imposter)
    {
        billboardStart = std::min(treeDistance, billboardDistance);
        fade = std::clamp(crossFadeLength, 0.0f, std::max(0.0f, treeDistance - billboardStart));
    }
    else
    {
        treeDistance = billboardStart = billboardDistance;
        fade = 0.0f;
    }
    m_MeshDistance = billboardStart + fade;
    m_FadeLength = fade;
    const int32_t colorSpace = GetActiveColorSpace();
    if (colorSpace != m_ColorSpace)
    {
        m_ColorSpace = colorSpace;
        ReleaseBatchMeshes();
    }
    const std::vector<TreeBatchNode*> previous = m_RenderedBatches;
    for (TreeBatchNode* leaf : previous)
        if (leaf->state == 1)
            leaf->state = -1;
    m_RenderedBatches.clear();
    m_MeshTrees.clear();
    m_NearBillboards.clear();
    if (treeDistance > 0.0f)
        CullBatchNode(*m_BatchRoot, planes, cameraPosition, m_MeshDistance * m_MeshDistance, treeDistance * treeDistance);
    for (TreeBatchNode* leaf : previous)
        if (leaf->state == -1)
        {
            if (Mesh* m = leaf->mesh)
                DestroyObject(m);
            leaf->mesh = PPtr<Mesh>();
            leaf->state = 0;
        }
    std::sort(m_NearBillboards.begin(), m_NearBillboards.end(),
              [this](uint64_t a, uint64_t b) { return m_SquaredDistances[a] > m_SquaredDistances[b]; });

    const TreePropertyNames& names = TreeNames();
    Material* billboard = m_BillboardMaterial;
    float s1 = 0.0f, s2 = 1.0f;
    if (imposter)
    {
        const bool changed = m_Imposter->Update(cameraRotation);
        if (billboard && billboard->HasProperty(names.mainTex) && (changed || !billboard->GetTexture(names.mainTex)))
            billboard->SetTexture(names.mainTex, m_Imposter->GetCurrentTexture());
        m_Imposter->GetSquashValues(s1, s2);
    }
    if (camera && billboard && imposter)
    {
        const Matrix4x4f& m = m_Imposter->GetCameraMatrix();
        const Vector4f right = m.GetColumn(0), up = m.GetColumn(1), front = m.GetColumn(2);
        ShaderPropertySheet* sheet = ORVAN_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        sheet->SetVector(names.cameraRight, Vector4f(right.x, right.y, right.z, 0.0f), 0);
        sheet->SetVector(names.cameraUp, Vector4f(up.x, up.y, up.z, s2), 0);
        sheet->SetVector(names.cameraFront, Vector4f(front.x, front.y, front.z, 0.0f), 0);
        sheet->SetVector(names.cameraPos, Vector4f(cameraPosition.x, cameraPosition.y, cameraPosition.z, s1), 0);
        sheet->SetVector(names.distances, Vector4f(treeDistance * treeDistance, 0, 0, 0), 0);
        for (TreeBatchNode* leaf : m_RenderedBatches)
            if (Mesh* mesh = leaf->mesh)
                if (MeshIntermediateRenderer* r =
                        CreateMeshIntermediateRenderer(Matrix4x4f::identity, mesh, m_BillboardMaterial, layer, 1, true, 0, camera))
                    r->SetPropertySheet(sheet);
        if (Mesh* mesh = FillNearBillboards())
            if (MeshIntermediateRenderer* r = CreateMeshIntermediateRenderer(Matrix4x4f::identity, mesh, m_BillboardMaterial, layer, 1, true, 0, camera))
                r->SetPropertySheet(sheet);
        sheet->Release(kMemShader);
    }
    else if (imposter)
        FillNearBillboards();
    DrawMeshTrees(camera, layer, cameraForward, imposter ? s2 : 1.0f);
}

Mesh* TreeRenderer::FillNearBillboards()
{
    if (m_NearBillboards.empty())
        return nullptr;
    Mesh* mesh = m_NearBillboardMesh;
    if (!mesh)
    {
        mesh = CreateObjectFromCode<Mesh>(kMemTerrain);
        mesh->Reset();
        mesh->AwakeAfterLoad(4);
        mesh->SetHideFlags(61);
        mesh->MarkDynamic();
        m_NearBillboardMesh = PPtr<Mesh>(mesh);
    }
    FillBillboardMesh(*mesh, m_NearBillboards, true);
    return mesh;
}

void TreeRenderer::DrawMeshTrees(Camera* camera, int layer, const Vector3f& forward, float squash)
{
    const TreeDatabase& db = *m_Database;
    const TreePropertyNames& names = TreeNames();
    for (uint64_t t : m_MeshTrees)
    {
        const float s = m_SquaredDistances[t];
        if (!(s < m_MeshDistance * m_MeshDistance))
            continue;
        const TreeInstance& tree = db.GetInstances()[t];
        const TreePrototypeRecord& r = db.GetPrototypeRecords()[static_cast<size_t>(tree.index)];
        Mesh* mesh = dynamic_cast<Mesh*>(FindObjectByInstanceID(r.mesh));
        if (!mesh)
            continue;
        TreeMeshDraw draw;
        draw.tree = t;
        draw.world = TreeWorldPosition(tree.position, m_TerrainPosition, m_TerrainSize);
        if (std::fabs(m_FadeLength) <= 0.000001f)
            draw.fade = 1.0f;
        else
        {
            const float k = std::clamp((m_MeshDistance - std::sqrt(s)) / m_FadeLength, 0.0f, 1.0f);
            draw.fade = 3 * k * k - 2 * k * k * k;
        }
        draw.squashAmount = draw.fade + (1.0f - draw.fade) * 0.04f;
        draw.squashDistance = r.billboardWidth * tree.widthScale * 0.5f * squash;
        draw.castShadows = draw.fade >= 1.0f;
        m_MeshDraws.push_back(draw);
        // Zero-sized trees are chosen but not drawn.
        if (!camera || tree.widthScale == 0.0f || tree.heightScale == 0.0f)
            continue;
        const float colour[4] = {
            static_cast<float>((tree.color.r * (tree.lightmapColor.r + 1)) >> 8) / 255.0f, static_cast<float>((tree.color.g * (tree.lightmapColor.g + 1)) >> 8) / 255.0f,
            static_cast<float>((tree.color.b * (tree.lightmapColor.b + 1)) >> 8) / 255.0f, static_cast<float>((tree.color.a * (tree.lightmapColor.a + 1)) >> 8) / 255.0f};
        ShaderPropertySheet* sheet = ORVAN_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        sheet->SetMatrix(names.bendTree, Matrix4x4f::identity, 0);
        sheet->SetVector(names.instanceColor, Vector4f(colour[0], colour[1], colour[2], colour[3]), ShaderPropertySheet::kColor);
        sheet->SetVector(names.instanceScale, Vector4f(tree.widthScale * r.scale.x, tree.heightScale * r.scale.y, tree.widthScale * r.scale.z, 1.0f), 0);
        sheet->SetVector(names.squashPlane, Vector4f(forward.x, forward.y, forward.z, draw.squashDistance), 0);
        sheet->SetFloat(names.squashAmount, 0, draw.squashAmount);
        sheet->SetVector(names.wind, Vector4f(0, 0, 0, 0), 0);
        Matrix4x4f world;
        world.SetTranslate(draw.world);
        for (size_t k = 0; k < r.meshMaterials.size(); ++k)
            if (MeshIntermediateRenderer* renderer = CreateMeshIntermediateRenderer(world, mesh, r.meshMaterials[k], layer, draw.castShadows ? 1 : 0,
                                                                                    draw.castShadows, static_cast<int>(k), camera))
                renderer->SetPropertySheet(sheet);
        sheet->Release(kMemShader);
    }
}
