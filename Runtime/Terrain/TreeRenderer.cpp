// One terrain's mesh trees for one camera: the distance bands, the batch-tree walk, the imposter
// and the draws of the leaves, the near billboards and the near meshes with their per-frame values.
#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Core/Containers/FixedBlockPool.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/SRGB.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainDatabases.h"
#include "Runtime/Terrain/TreeInstanceRenderers.h"

// Draws one terrain's trees by sorting them into meshes near the camera, billboards farther out
// and LOD-group trees chosen by level. Construction places the trees, builds a batch tree over
// them and makes one or more pooled renderers per drawable tree. Each frame, Render walks the
// batch tree, updates the imposter texture, submits leaf and near billboard meshes, then lends the
// tree renderers to the camera. The renderers stay owned here, so they must be withdrawn from the
// camera before they are destroyed. A change in the number of trees rebuilds everything that is
// indexed by tree.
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
    int32_t lightDirections = FastPropertyName::GetOrCreate("_TerrainTreeLightDirections");
    int32_t lightColours = FastPropertyName::GetOrCreate("_TerrainTreeLightColors");
};

// The names are resolved on the first call and then shared, so nothing is looked up while static
// objects are still being constructed.
const TreePropertyNames& TreeNames()
{
    static const TreePropertyNames names;
    return names;
}

// One usable prototype is enough; a database with none leaves the renderer without work to do.
bool TreeDatabaseHasValidPrototype(const TreeDatabase& db)
{
    for (const TreePrototypeRecord& r : db.GetPrototypeRecords())
        if (r.kind != kTreeKindNone)
            return true;
    return false;
}
} // namespace

// With no usable prototype the constructor returns early and m_Database stays null, which Render
// takes as the sign to draw nothing. The database is kept by pointer and not owned, so it must
// outlive this object.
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
    // Its length doubles as the number of trees this renderer was built for; Render compares it
    // with the database to notice added or removed trees.
    m_SquaredDistances.assign(db.GetInstances().size(), 0.0f);
    // World positions have to exist before BuildInstanceRenderers, which reads them for each
    // tree's matrix.
    PlaceTrees();
    m_BatchRoot = TreeBatchNode::BuildTree(db, m_TerrainPosition, m_TerrainSize, 500);
    m_Imposter = std::make_unique<TreeImposter>(db, m_RenderTextures);
    BuildInstanceRenderers();
}

// Renderers go first, since releasing them also takes them back from the camera. Leaf meshes go
// before the batch tree, because m_RenderedBatches points at nodes inside it.
TreeRenderer::~TreeRenderer()
{
    ReleaseInstanceRenderers();
    ReleaseBatchMeshes();
    m_BatchRoot.reset();
    m_Imposter.reset();
    if (Material* m = m_BillboardMaterial)
        DestroyObject(m);
}

Mesh* TreeRenderer::GetNearBillboardMesh() const { return m_NearBillboardMesh; }
Material* TreeRenderer::GetBillboardMaterial() const { return m_BillboardMaterial; }

// Destroys the meshes of the leaves drawn last, the near billboard mesh and the spares. It must
// run before m_BatchRoot is replaced, while the leaf pointers are still valid. Leaves return to
// state 0, which means they hold no mesh.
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
    for (PPtr<Mesh>& spare : m_SpareMeshes)
        if (Mesh* m = spare)
            DestroyObject(m);
    m_SpareMeshes.clear();
}

// The result is indexed like the database's instances, so it has to be redone whenever their
// number changes.
void TreeRenderer::PlaceTrees()
{
    const std::vector<TreeInstance>& trees = m_Database->GetInstances();
    m_WorldPositions.resize(trees.size());
    for (size_t t = 0; t < trees.size(); ++t)
        m_WorldPositions[t] = TreeWorldPosition(trees[t].position, m_TerrainPosition, m_TerrainSize);
}

// Takes the mesh away from a leaf that has left the view, either into the spare list or, once that
// is full, to be destroyed. Either way the leaf gives up its reference, so a mesh never belongs to
// both a leaf and the spare list.
void TreeRenderer::RetireLeafMesh(TreeBatchNode& leaf)
{
    // A few meshes of leaves just left behind are kept for the next leaves that come into view:
    // refilling one costs no object and, at the same tree count, no new vertex storage.
    if (Mesh* m = leaf.mesh)
    {
        if (m_SpareMeshes.size() < kSpareLeafMeshes)
            m_SpareMeshes.push_back(leaf.mesh);
        else
            DestroyObject(m);
    }
    leaf.mesh = PPtr<Mesh>();
    leaf.state = 0;
}

namespace
{
// Both renderer types share one pool, so a block must fit the larger of them and meet the stricter
// alignment.
constexpr size_t kInstanceRendererSize =
    sizeof(LegacyTreeInstanceRenderer) > sizeof(LODTreeInstanceRenderer) ? sizeof(LegacyTreeInstanceRenderer) : sizeof(LODTreeInstanceRenderer);
constexpr size_t kInstanceRendererAlignment =
    alignof(LegacyTreeInstanceRenderer) > alignof(LODTreeInstanceRenderer) ? alignof(LegacyTreeInstanceRenderer) : alignof(LODTreeInstanceRenderer);

// The renderer transform's place under the prefab's root: identity at the root itself.
Matrix4x4f LocalMatrixOf(const GameObject& go)
{
    Matrix4x4f m = Matrix4x4f::identity;
    const Transform* t = go.GetTransform();
    if (t && t->GetParent())
        m.SetTRS(t->GetLocalPosition(), t->GetLocalRotation(), t->GetLocalScale());
    return m;
}

// Returns an empty reference when the object or its filter is absent, which the caller treats as
// nothing to draw.
PPtr<Mesh> TreePartMesh(const MeshRenderer& renderer)
{
    const GameObject* go = renderer.GetGameObjectPtr();
    const MeshFilter* filter = go ? go->QueryComponent<MeshFilter>() : nullptr;
    return filter ? filter->GetSharedMesh() : PPtr<Mesh>();
}
} // namespace

// Makes a fresh pool and LOD manager, then one entry in m_TreeToRenderer per tree. Trees with a
// bad prototype index, a rejected prototype or a mesh or group that no longer resolves keep -1.
void TreeRenderer::BuildInstanceRenderers()
{
    const std::vector<TreeInstance>& trees = m_Database->GetInstances();
    m_RendererPool = std::make_unique<FixedBlockPool>("TreeInstanceRenderer", static_cast<int>(kInstanceRendererSize), 8192, kMemTerrain,
                                                      static_cast<int>(std::max<size_t>(kInstanceRendererAlignment, 16)));
    m_LODGroupManager = std::make_unique<LODGroupManager>();
    m_TreeToRenderer.assign(trees.size(), -1);
    const std::vector<TreePrototypeRecord>& records = m_Database->GetPrototypeRecords();
    for (uint64_t t = 0; t < trees.size(); ++t)
    {
        const int32_t p = trees[t].index;
        if (p < 0 || static_cast<size_t>(p) >= records.size())
            continue;
        const TreePrototypeRecord& r = records[static_cast<size_t>(p)];
        if (r.kind == kTreeKindLODGroup && PPtr<LODGroup>::FromInstanceID(r.lodGroup))
            MakeLODTreeRenderers(t);
        else if (r.kind == kTreeKindMesh && PPtr<Mesh>::FromInstanceID(r.mesh))
            MakeLegacyTreeRenderer(t);
    }
}

// Gives one tree a group entry in the LOD manager and a renderer for each distinct mesh renderer
// in its prefab's group. Its m_TreeToRenderer value is the first of its consecutive slots in
// m_LODRenderers, not in m_LegacyRenderers.
void TreeRenderer::MakeLODTreeRenderers(uint64_t t)
{
    const TreeInstance& tree = m_Database->GetInstances()[t];
    const TreePrototypeRecord& r = m_Database->GetPrototypeRecords()[static_cast<size_t>(tree.index)];
    LODGroup& group = *PPtr<LODGroup>::FromInstanceID(r.lodGroup);
    // The group's distinct mesh renderers, each with the levels that list it.
    std::vector<std::pair<MeshRenderer*, uint32_t>> entries;
    const std::vector<LODEntry>& lods = group.GetLODs();
    // Levels from kMaximumLODLevels on are ignored, as each level needs its own bit in the mask.
    for (size_t j = 0; j < lods.size() && j < kMaximumLODLevels; ++j)
        for (const PPtr<Object>& ref : lods[j].renderers)
            if (MeshRenderer* mr = dynamic_cast<MeshRenderer*>(static_cast<Object*>(ref)); mr && mr->GetGameObjectPtr())
            {
                auto it = std::find_if(entries.begin(), entries.end(), [mr](const auto& e) { return e.first == mr; });
                if (it == entries.end())
                    it = entries.insert(entries.end(), {mr, 0u});
                // A renderer listed in levels 0 and 2 ends up with mask 5, so it gets one node and
                // is submitted once, not once per level.
                it->second |= 1u << j;
            }
    const Vector3f w = m_WorldPositions[t];
    const bool disabled = tree.widthScale == 0.0f || tree.heightScale == 0.0f;
    const int32_t index = m_LODGroupManager->Add(group);
    // The group's size grows with the larger of the horizontal and vertical stretch. A size of 10
    // with width scale 1.2, height scale 0.8 and a prototype scale of 1 gives 12.
    const float size = group.GetSize() * std::max(tree.widthScale * std::max(r.scale.x, r.scale.z), tree.heightScale * r.scale.y);
    m_LODGroupManager->UpdateGroupEntry(index, group, w, size);
    const Matrix4x4f matrix = r.GetInstanceMatrix(w, tree, 0);
    m_TreeToRenderer[t] = static_cast<int32_t>(m_LODRenderers.size());
    for (const auto& [mr, mask] : entries)
    {
        const PPtr<Mesh> mesh = TreePartMesh(*mr);
        // A renderer without mesh has nothing to draw and no bounds to cull by.
        if (!static_cast<Mesh*>(mesh))
            continue;
        void* block = m_RendererPool->Allocate();
        if (!block)
            continue;
        LODTreeInstanceRenderer* renderer =
            new (block) LODTreeInstanceRenderer(*this, static_cast<int32_t>(t), *mr, mesh, matrix * LocalMatrixOf(*mr->GetGameObjectPtr()), -1);
        AssignLightProbe(*renderer);
        m_Renderers.push_back(renderer);
        TreeRendererNode node;
        node.renderer = renderer;
        node.lodGroup = index;
        node.lodMask = mask;
        node.disabled = disabled;
        m_LODRenderers.push_back(node);
    }
    // If no part yielded a renderer, the recorded slot would point at whatever the next tree adds,
    // so it is set back to -1.
    if (m_TreeToRenderer[t] == static_cast<int32_t>(m_LODRenderers.size()))
        m_TreeToRenderer[t] = -1;
}

// Makes the single renderer of a mesh tree. Here m_TreeToRenderer indexes m_LegacyRenderers, and
// DrawMeshTrees relies on that.
void TreeRenderer::MakeLegacyTreeRenderer(uint64_t t)
{
    const TreeInstance& tree = m_Database->GetInstances()[t];
    const TreePrototypeRecord& r = m_Database->GetPrototypeRecords()[static_cast<size_t>(tree.index)];
    void* block = m_RendererPool->Allocate();
    if (!block)
        return;
    const Vector3f w = m_WorldPositions[t];
    Matrix4x4f matrix;
    // The matrix holds the position only. The tree's scale reaches the shader each frame through
    // the instance scale property, which is why the bounds must be stretched separately here.
    matrix.SetTranslate(w);
    // The prototype's bounds as this tree's scales stretch them.
    const AABB local(Vector3f(tree.widthScale * r.bounds.m_Center.x, tree.heightScale * r.bounds.m_Center.y, tree.widthScale * r.bounds.m_Center.z),
                     Vector3f(std::fabs(tree.widthScale * r.bounds.m_Extent.x), std::fabs(tree.heightScale * r.bounds.m_Extent.y),
                              std::fabs(tree.widthScale * r.bounds.m_Extent.z)));
    LegacyTreeInstanceRenderer* renderer =
        new (block) LegacyTreeInstanceRenderer(*this, static_cast<int32_t>(t), PPtr<Mesh>::FromInstanceID(r.mesh), r.meshMaterials, matrix, local);
    m_Renderers.push_back(renderer);
    m_TreeToRenderer[t] = static_cast<int32_t>(m_LegacyRenderers.size());
    TreeRendererNode node;
    node.renderer = renderer;
    node.disabled = tree.widthScale == 0.0f || tree.heightScale == 0.0f;
    m_LegacyRenderers.push_back(node);
}

// Tree t uses probe first + t, so the probes must lie in the same order as the trees. Without a
// range, or past its end, the index is -1.
void TreeRenderer::AssignLightProbe(TreeIntermediateRenderer& renderer) const
{
    if (!renderer.UsesLightProbes())
        return;
    const int32_t t = renderer.GetTreeIndex();
    renderer.SetBakedLightProbe(m_FirstTreeProbe >= 0 && t < m_TreeProbeCount ? m_FirstTreeProbe + t : -1);
}

// Stores the range and passes it on to the renderers that exist already; ones made later for LOD
// trees pick it up when they are created.
void TreeRenderer::SetTreeLightProbeRange(int32_t first, int32_t count)
{
    if (first == m_FirstTreeProbe && count == m_TreeProbeCount)
        return;
    // A range that would run past the 32-bit indices is no range.
    if (first < 0 || count <= 0 || count > INT32_MAX - first)
        first = -1, count = 0;
    m_FirstTreeProbe = first;
    m_TreeProbeCount = count;
    for (TreeIntermediateRenderer* r : m_Renderers)
        AssignLightProbe(*r);
}

void TreeRenderer::ReleaseInstanceRenderers()
{
    // The camera's list must drop its pointers before the objects behind them are destroyed.
    ForgetLent();
    for (TreeIntermediateRenderer* r : m_Renderers)
    {
        // The renderers were built with placement new in pool blocks, so the destructor is called
        // by hand and the block then goes back to the pool. The pool itself has to be reset last.
        r->~TreeIntermediateRenderer();
        m_RendererPool->Deallocate(r);
    }
    m_Renderers.clear();
    m_LegacyRenderers.clear();
    m_LODRenderers.clear();
    m_TreeToRenderer.clear();
    m_Submitted.clear();
    m_LODScratch.clear();
    m_LODGroupManager.reset();
    m_RendererPool.reset();
}

// Only one camera's loan is tracked at a time. Lending to another camera first withdraws the
// renderers from the previous one, and that must happen before m_LentTo is overwritten.
void TreeRenderer::Lend(Camera& camera, TreeIntermediateRenderer& renderer)
{
    if (m_LentTo != camera.GetInstanceID())
        ForgetLent();
    m_LentTo = camera.GetInstanceID();
    camera.GetIntermediateRenderers().AddBorrowed(&renderer, this);
    m_Submitted.push_back(&renderer);
}

void TreeRenderer::ForgetLent()
{
    // The camera's list may still hold them (it is cleared once the camera rendered). Looked up
    // without loading: at teardown the camera may be gone already, its list with it.
    if (m_LentTo)
        if (Camera* camera = dynamic_cast<Camera*>(FindObjectByInstanceID(m_LentTo)))
            camera->GetIntermediateRenderers().ForgetBorrowed(this);
    m_LentTo = 0;
}

// Fills out with the renderers whose levels are active for this camera. The list is cleared before
// any early return, so it never carries over an earlier frame's choice.
void TreeRenderer::SelectLODTrees(const CameraLODParameters& camera, double now, float deltaTime, std::vector<TreeIntermediateRenderer*>& out)
{
    out.clear();
    if (!m_LODGroupManager || m_LODRenderers.empty())
        return;
    // The bias and level limit are set before the update, so a change of quality level takes
    // effect in the same frame.
    if (const QualitySettings* quality = GetQualitySettingsIfExists(); quality && quality->GetLevelCount() > 0)
    {
        m_LODGroupManager->SetLODBias(quality->GetCurrent().lodBias);
        m_LODGroupManager->SetMaximumLODLevel(quality->GetCurrent().maximumLODLevel);
    }
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    size_t count = 0;
    m_LODGroupManager->UpdateForCamera(camera, now, deltaTime, masks, fades, count);
    // A node passes when its group's active levels overlap its own: an active mask of 2 selects a
    // renderer with mask 3 but not one with mask 1. Trees with a zero scale are left out.
    for (const TreeRendererNode& node : m_LODRenderers)
        if (!node.disabled && static_cast<size_t>(node.lodGroup) < count && (masks[node.lodGroup] & node.lodMask))
            out.push_back(node.renderer);
}

// Collects at most four directional lights whose culling mask includes the layer, in the order of
// the list. Slots not filled keep their initial values.
TreeLightArrays GatherTreeLights(const std::vector<Light*>& lights, int layer, bool linearColorSpace)
{
    TreeLightArrays out;
    // The layer is used as a shift count below, and a 32-bit shift is only defined from 0 to 31.
    if (layer < 0 || layer > 31)
        return out;
    int used = 0;
    for (const Light* light : lights)
    {
        if (used == 4)
            break;
        const SharedLightData& d = light->GetLightData();
        if (d.m_Type != kLightDirectional || !(d.m_CullingMask & (1u << layer)))
            continue;
        // The light shines along its z axis, so the negated axis points from the tree towards the
        // light.
        const Vector3f towards = -d.m_LightToWorld.GetAxisZ();
        out.directions[used] = Vector4f(towards.x, towards.y, towards.z, 0.0f);
        const float i = d.m_Intensity;
        float r = d.m_Color.r * i, g = d.m_Color.g * i, b = d.m_Color.b * i;
        // Intensity is multiplied in before the conversion, so the curve applies to the product.
        // Alpha is scaled by intensity but not converted.
        if (linearColorSpace)
            r = SRGBToLinear(r), g = SRGBToLinear(g), b = SRGBToLinear(b);
        out.colours[used] = Vector4f(r, g, b, d.m_Color.a * i);
        ++used;
    }
    return out;
}

// Runs the mesh and billboard pass first, then adds the LOD trees. The order matters: that pass
// clears m_Submitted and may rebuild every renderer, so LOD renderers chosen earlier could be lost
// or destroyed.
void TreeRenderer::Render(Camera& camera, const TreeLightArrays& lights, int layer, float treeDistance, float billboardDistance,
                          float crossFadeLength)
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
    if (!m_Database)
        return;
    // LOD trees: their group's level for this camera picks the renderers; the camera culls them.
    CameraLODParameters parameters;
    parameters.camera = camera.GetInstanceID();
    parameters.position = camera.GetPosition();
    parameters.fieldOfView = camera.GetFov();
    parameters.orthographic = camera.GetOrthographic();
    parameters.orthographicSize = camera.GetOrthographicSize();
    const TimeManager* time = GetTimeManagerIfExists();
    // Without a time manager both time values are zero.
    SelectLODTrees(parameters, time ? time->GetRealtimeSinceStartup() : 0.0, time ? time->GetDeltaTime() : 0.0f, m_LODScratch);
    for (TreeIntermediateRenderer* r : m_LODScratch)
        Lend(camera, *r);
    // The light arrays go into the pass's shared properties, not onto each tree; all four slots
    // are written even when fewer lights were found.
    if (PassRenderContext* pass = GetGlobalPassContext())
    {
        pass->properties.SetArray(TreeNames().lightDirections, ShaderPropertySheet::kVector, lights.directions, sizeof(Vector4f), 4);
        pass->properties.SetArray(TreeNames().lightColours, ShaderPropertySheet::kVector, lights.colours, sizeof(Vector4f), 4);
    }
}

// Does the work for mesh trees and billboards. The camera may be null: trees are still culled and
// m_MeshDraws filled, but nothing is submitted.
void TreeRenderer::Render(Camera* camera, const Vector3f& cameraPosition, const Vector3f& cameraForward, const Matrix4x4f& cameraRotation,
                          const Matrix4x4f& worldToClip, int layer, float treeDistance, float billboardDistance, float crossFadeLength)
{
    m_MeshDraws.clear();
    m_Submitted.clear();
    if (!m_Database)
        return;
    m_Layer = layer;
    // Trees added or removed behind this renderer's back: its batch tree and renderers would name trees that are gone.
    if (m_Database->GetInstances().size() != m_SquaredDistances.size())
    {
        // Leaf meshes are released while the old batch tree still owns the leaves. The positions
        // then have to be redone before the renderers are built from them.
        ReleaseBatchMeshes();
        ReleaseInstanceRenderers();
        m_SquaredDistances.assign(m_Database->GetInstances().size(), 0.0f);
        PlaceTrees();
        m_BatchRoot = TreeBatchNode::BuildTree(*m_Database, m_TerrainPosition, m_TerrainSize, 500);
        BuildInstanceRenderers();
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
        // Billboards start at the billboard distance, and the fade is cut to what is left before
        // the tree distance. With 100, 50 and a fade of 20, meshes reach to 70; a fade of 80 is
        // cut to 50, so they reach to 100. The inner max keeps clamp's upper limit from falling
        // below zero.
        billboardStart = std::min(treeDistance, billboardDistance);
        fade = std::clamp(crossFadeLength, 0.0f, std::max(0.0f, treeDistance - billboardStart));
    }
    else
    {
        // Without an imposter there are no billboards to take over, so trees end at the billboard
        // distance as full meshes with no fade.
        treeDistance = billboardStart = billboardDistance;
        fade = 0.0f;
    }
    m_MeshDistance = billboardStart + fade;
    m_FadeLength = fade;
    const int32_t colorSpace = GetActiveColorSpace();
    if (colorSpace != m_ColorSpace)
    {
        m_ColorSpace = colorSpace;
        // Drops meshes filled under the old colour space. This has to come before the copy of
        // m_RenderedBatches below, which would otherwise hold leaves whose meshes are gone.
        ReleaseBatchMeshes();
    }
    // A copy is needed because the member list is cleared and refilled for this frame. Last
    // frame's leaves are marked -1, and those still at -1 after the walk were not reached again
    // and give up their meshes.
    const std::vector<TreeBatchNode*> previous = m_RenderedBatches;
    for (TreeBatchNode* leaf : previous)
        if (leaf->state == 1)
            leaf->state = -1;
    m_RenderedBatches.clear();
    m_MeshTrees.clear();
    m_NearBillboards.clear();
    // Distances are passed squared, to match the squared distances stored per tree. With a tree
    // distance of zero the walk is skipped and every leaf marked above is retired.
    if (treeDistance > 0.0f)
        CullBatchNode(*m_BatchRoot, planes, cameraPosition, m_MeshDistance * m_MeshDistance, treeDistance * treeDistance);
    for (TreeBatchNode* leaf : previous)
        if (leaf->state == -1)
            RetireLeafMesh(*leaf);
    // Farthest first, so that nearer billboards are blended over the ones behind them.
    std::sort(m_NearBillboards.begin(), m_NearBillboards.end(),
              [this](uint64_t a, uint64_t b) { return m_SquaredDistances[a] > m_SquaredDistances[b]; });

    const TreePropertyNames& names = TreeNames();
    Material* billboard = m_BillboardMaterial;
    float s1 = 0.0f, s2 = 1.0f;
    if (imposter)
    {
        const bool changed = m_Imposter->Update(cameraRotation);
        // The texture is set when the imposter reports a change and also when the material has
        // none yet, as on the first frame.
        if (billboard && billboard->HasProperty(names.mainTex) && (changed || !billboard->GetTexture(names.mainTex)))
            billboard->SetTexture(names.mainTex, m_Imposter->GetCurrentTexture());
        m_Imposter->GetSquashValues(s1, s2);
    }
    if (camera && billboard && imposter)
    {
        const Matrix4x4f& m = m_Imposter->GetCameraMatrix();
        const Vector4f right = m.GetColumn(0), up = m.GetColumn(1), front = m.GetColumn(2);
        // One sheet serves all billboard meshes of this camera. Two scalars travel in spare w
        // components: s2 with the up vector and s1 with the camera position.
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
        // Drops this function's own reference once the sheet has been handed to the renderers.
        sheet->Release(kMemShader);
    }
    else if (imposter)
        FillNearBillboards();
    DrawMeshTrees(camera, cameraForward, imposter ? s2 : 1.0f);
}

// Creates the mesh on first use and refills the same one each frame. ReleaseBatchMeshes empties
// the reference, after which the next call makes a new mesh. Returns null when no near billboards
// were collected.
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

// Records a TreeMeshDraw for each mesh tree in range and, given a camera, sets the tree's values
// on its renderer and lends it.
void TreeRenderer::DrawMeshTrees(Camera* camera, const Vector3f& forward, float squash)
{
    const TreeDatabase& db = *m_Database;
    const TreePropertyNames& names = TreeNames();
    for (uint64_t t : m_MeshTrees)
    {
        const float s = m_SquaredDistances[t];
        // Written as a negated comparison so that a distance that is not a number is skipped too.
        if (!(s < m_MeshDistance * m_MeshDistance))
            continue;
        const TreeInstance& tree = db.GetInstances()[t];
        const TreePrototypeRecord& r = db.GetPrototypeRecords()[static_cast<size_t>(tree.index)];
        Mesh* mesh = dynamic_cast<Mesh*>(FindObjectByInstanceID(r.mesh));
        if (!mesh)
            continue;
        TreeMeshDraw draw;
        draw.tree = t;
        draw.world = m_WorldPositions[t];
        // A fade length of practically zero means a hard switch, and skipping the division below
        // avoids a zero divisor.
        if (std::fabs(m_FadeLength) <= 0.000001f)
            draw.fade = 1.0f;
        else
        {
            // Smoothstep across the fade band: 1 at its near edge, 0 at the mesh distance. With
            // meshes to 70 and a fade of 20, a tree at 65 has k 0.25 and fade 0.15625.
            const float k = std::clamp((m_MeshDistance - std::sqrt(s)) / m_FadeLength, 0.0f, 1.0f);
            draw.fade = 3 * k * k - 2 * k * k * k;
        }
        // The fade is mapped from 0..1 onto 0.04..1, so a fully faded tree keeps a small thickness
        // and is never squashed to nothing. A fade of 0.5 gives 0.52.
        draw.squashAmount = draw.fade + (1.0f - draw.fade) * 0.04f;
        draw.squashDistance = r.billboardWidth * tree.widthScale * 0.5f * squash;
        // Only trees at full shape cast shadows; those inside the fade band do not.
        draw.castShadows = draw.fade >= 1.0f;
        m_MeshDraws.push_back(draw);
        const int32_t slot = t < m_TreeToRenderer.size() ? m_TreeToRenderer[t] : -1;
        // Zero-sized trees are chosen but not drawn.
        if (!camera || slot < 0 || m_LegacyRenderers[static_cast<size_t>(slot)].disabled)
            continue;
        LegacyTreeInstanceRenderer& renderer = static_cast<LegacyTreeInstanceRenderer&>(*m_LegacyRenderers[static_cast<size_t>(slot)].renderer);
        // Multiplies two 8-bit colours in integers. Adding 1 to the lightmap value makes 255
        // neutral: 255 * 256 >> 8 is 255 again, while a colour of 200 with a lightmap value of 127
        // gives 100.
        const float colour[4] = {
            static_cast<float>((tree.color.r * (tree.lightmapColor.r + 1)) >> 8) / 255.0f, static_cast<float>((tree.color.g * (tree.lightmapColor.g + 1)) >> 8) / 255.0f,
            static_cast<float>((tree.color.b * (tree.lightmapColor.b + 1)) >> 8) / 255.0f, static_cast<float>((tree.color.a * (tree.lightmapColor.a + 1)) >> 8) / 255.0f};
        ShaderPropertySheet* sheet = ORVAN_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        sheet->SetMatrix(names.bendTree, Matrix4x4f::identity, 0);
        sheet->SetVector(names.instanceColor, Vector4f(colour[0], colour[1], colour[2], colour[3]), ShaderPropertySheet::kColor);
        // The same scales as in GetInstanceMatrix, handed over as a property because this
        // renderer's matrix only translates.
        sheet->SetVector(names.instanceScale, Vector4f(tree.widthScale * r.scale.x, tree.heightScale * r.scale.y, tree.widthScale * r.scale.z, 1.0f), 0);
        sheet->SetVector(names.squashPlane, Vector4f(forward.x, forward.y, forward.z, draw.squashDistance), 0);
        sheet->SetFloat(names.squashAmount, 0, draw.squashAmount);
        sheet->SetVector(names.wind, Vector4f(0, 0, 0, 0), 0);
        // Copied into the renderer's own sheet (a fresh one while last frame's node still holds it).
        renderer.SetPropertyBlock(*sheet);
        sheet->Release(kMemShader);
        // Set every frame, since the same renderer is reused as its tree moves into and out of the
        // fade band.
        renderer.SetShadowsEnabled(draw.castShadows);
        Lend(*camera, renderer);
    }
}
