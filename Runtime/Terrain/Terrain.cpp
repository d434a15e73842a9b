/*
 * Implements the terrain component: its settings, its link to the terrain data and the drawing
 * state made from them. While registered with the manager it owns a SplatMaterials object and
 * counts as a user of its data. Renderers are made per camera on first request, kept in a list of
 * records, and thrown away when the data, the position or long disuse makes them stale.
 * UpdateBeforeCulling should run before renderers are requested for a frame, since it may drop
 * them all. Lightmap settings are pushed into existing records as well as new ones.
 */
#include "Runtime/Terrain/Terrain.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainFields.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"

namespace
{
// Each set lists the first-pass, add-pass and base-map shader in that order, which
// SplatMaterials::LoadShaders reads by index.
const char* const kTerrainStandardSet[] = {"Nature/Terrain/Standard", "Hidden/TerrainEngine/Splatmap/Standard-AddPass", "Diffuse"};
const char* const kTerrainDiffuseSet[] = {"Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", "Diffuse"};
const char* const kTerrainSpecularSet[] = {"Nature/Terrain/Specular", "Hidden/TerrainEngine/Splatmap/Specular-AddPass",
                                           "Hidden/TerrainEngine/Splatmap/Specular-Base"};

// An exact comparison without tolerance, so even a tiny change of a value is passed on to the
// renderers.
bool TerrainSameVector(const Vector4f& a, const Vector4f& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
} // namespace

// Type 0 gives the standard set and 2 the specular set; any other value falls back to diffuse.
// That includes type 3, where the template supplies the first-pass shader and the diffuse names
// serve as fallbacks for the other two.
const char* const* Terrain::ShaderSetOf(int32_t materialType)
{
    if (materialType == 0)
        return kTerrainStandardSet;
    if (materialType == 2)
        return kTerrainSpecularSet;
    return kTerrainDiffuseSet;
}

Terrain::Terrain(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

// A terrain destroyed while listed leaves the list, so the manager never holds a dead one.
Terrain::~Terrain()
{
    // The splat materials and the GI quad are released in CleanupBeforeDestroy, not here. The
    // manager is fetched without creating it, as it may already be gone.
    DropCameraRenderers();
    if (m_Registered)
        if (TerrainManager* manager = GetTerrainManagerIfExists())
            manager->RemoveTerrain(*this);
}

void Terrain::SetDefaults()
{
    m_HeightmapPixelError = 5.0f;
    m_HeightmapMaximumLOD = 0;
    m_SplatMapDistance = 1000.0f;
    m_TreeDistance = 5000.0f;
    m_TreeBillboardDistance = 50.0f;
    m_TreeCrossFadeLength = 5.0f;
    m_TreeMaximumFullLODCount = 50;
    m_DetailObjectDistance = 80.0f;
    m_DetailObjectDensity = 1.0f;
    m_CastShadows = true;
    m_DrawHeightmap = true;
    m_DrawTreesAndFoliage = true;
    m_ReflectionProbeUsage = 1;
    m_MaterialType = 0;
    m_LegacySpecular = ColorRGBA32(127, 127, 127, 255);
    m_LegacyShininess = 0.078125f;
    // The first two components are a scale and the last two an offset, so 1, 1, 0, 0 leaves the
    // coordinates unchanged.
    m_LightmapTilingOffset = m_LightmapTilingOffsetDynamic = m_DynamicUVST = m_ChunkDynamicUVST = Vector4f(1, 1, 0, 0);
    // 0xFFFF in both halves means no lightmap, matching what SetLightmapIndex stores for
    // 0xFFFFFFFF.
    m_LightmapIndex = m_LightmapIndexDynamic = 0xFFFF;
    m_BakeLightProbesForTrees = true;
}

void Terrain::Reset()
{
    Super::Reset();
    SetDefaults();
    DestroyGIQuad();
}

TerrainData* Terrain::GetTerrainData() const { return m_TerrainData; }

void Terrain::AddToManager()
{
    GetTerrainManager().AddTerrain(*this);
    m_Registered = true;
    // Any earlier object is deleted first, so a second call without RemoveFromManager does not
    // leak it.
    DestroySplatMaterials();
    m_SplatMaterials = new SplatMaterials(m_TerrainData, TemplateForSplats(), ShaderSetOf(m_MaterialType), m_LegacySpecular, m_LegacyShininess);
    // Each AddUser is paired with a RemoveUser, either in RemoveFromManager or in SetTerrainData
    // when the data is swapped.
    if (TerrainData* data = GetTerrainData())
        data->AddUser(GetGameObjectPtr());
}

void Terrain::RemoveFromManager()
{
    if (TerrainManager* manager = GetTerrainManagerIfExists())
        manager->RemoveTerrain(*this);
    m_Registered = false;
    if (TerrainData* data = GetTerrainData())
        data->RemoveUser(GetGameObjectPtr());
    // Nothing is lost for good here: AddToManager makes new splat materials, and the camera
    // records come back on the next request.
    DropCameraRenderers();
    DestroySplatMaterials();
}

// The quad and the splat materials are separate objects that this terrain created, so they are
// destroyed here, before the base class does its own cleanup.
void Terrain::CleanupBeforeDestroy()
{
    DestroyGIQuad();
    DestroySplatMaterials();
    Super::CleanupBeforeDestroy();
}

void Terrain::SetTerrainData(PPtr<TerrainData> data)
{
    if (data == m_TerrainData)
        return;
    // The user registration moves from the old data to the new. This has to happen while
    // m_TerrainData still holds the old reference, because GetTerrainData reads it. An
    // unregistered terrain just stores the reference, and AddToManager registers the user later.
    if (m_Registered)
    {
        if (TerrainData* old = GetTerrainData())
            old->RemoveUser(GetGameObjectPtr());
        if (TerrainData* now = static_cast<TerrainData*>(data))
            now->AddUser(GetGameObjectPtr());
        if (m_SplatMaterials)
            m_SplatMaterials->SetTerrainData(data);
    }
    m_TerrainData = data;
    // The renderers were built from the old data, so they are dropped whether or not the terrain
    // is registered.
    DropCameraRenderers();
}

// The reference is stored for every material type, but TemplateForSplats hands it on for type 3
// alone. For other types SplatMaterials sees the same arguments as before and returns early.
void Terrain::SetMaterialTemplate(PPtr<Material> material)
{
    if (material == m_MaterialTemplate)
        return;
    m_MaterialTemplate = material;
    if (m_SplatMaterials)
        m_SplatMaterials->SetMaterialTemplate(TemplateForSplats(), ShaderSetOf(m_MaterialType));
}

// Changes one half of the index pair: which 0 is the static index, anything else the dynamic one.
// 0xFFFFFFFF means none, and an index of 65536 or more logs an error and is stored as none too.
void Terrain::SetLightmapIndex(int which, uint32_t index)
{
    uint16_t stored = 0xFFFF;
    if (index == 0xFFFFFFFFu)
        stored = 0xFFFF;
    else if (index < 65536u)
        stored = static_cast<uint16_t>(index);
    else
    {
        char text[64];
        std::snprintf(text, sizeof(text), "Lightmap index must be less than %d", 65535);
        ErrorStringObject(text, GetInstanceID());
    }
    uint32_t pair = GetLightmapIndices();
    // The static index sits in the low 16 bits and the dynamic one in the high 16. Setting the
    // dynamic index to 2 on an empty pair 0xFFFFFFFF gives 0x0002FFFF.
    if (which == 0)
        pair = (pair & 0xFFFF0000u) | stored;
    else
        pair = (pair & 0x0000FFFFu) | (static_cast<uint32_t>(stored) << 16);
    SetLightmapIndices(pair);
}

void Terrain::SetLightmapIndices(uint32_t pair)
{
    if (pair == GetLightmapIndices())
        return;
    m_LightmapIndex = static_cast<uint16_t>(pair & 0xFFFFu);
    m_LightmapIndexDynamic = static_cast<uint16_t>(pair >> 16);
    // Lightmaps are often placed after the cameras first drew the terrain: the records follow.
    for (TerrainCameraRecord& r : m_CameraRenderers)
        ApplyLightmaps(r);
}

// Passes both indices and both scale-offsets to one record. It is used for new records and again
// whenever a lightmap setting changes, so a renderer never depends on the order in which lightmaps
// and cameras arrive.
void Terrain::ApplyLightmaps(TerrainCameraRecord& record) const
{
    const uint32_t pair = GetLightmapIndices();
    if (record.details)
    {
        record.details->SetLightmapIndices(pair);
        record.details->SetLightmapST(0, GetLightmapScaleOffset(0));
        record.details->SetLightmapST(1, GetLightmapScaleOffset(1));
    }
    if (record.renderer)
    {
        // The cast turns the stored 0xFFFF into -1 for the renderer, while the detail renderer
        // gets the packed pair as it is.
        record.renderer->SetLightmap(0, static_cast<int16_t>(pair & 0xFFFFu), GetLightmapScaleOffset(0));
        record.renderer->SetLightmap(1, static_cast<int16_t>(pair >> 16), GetLightmapScaleOffset(1));
    }
}

Vector4f Terrain::GetLightmapScaleOffset(int which) const
{
    if (which == 0)
        return m_LightmapTilingOffset;
    const Vector4f& t = m_LightmapTilingOffsetDynamic;
    const Vector4f& u = m_DynamicUVST;
    // Two transforms are combined, with m_DynamicUVST applied first and the tiling offset second.
    // With t = (0.5, 0.5, 0.25, 0) and u = (2, 2, 0.5, 0) the result is (1, 1, 0.5, 0), where 0.5
    // comes from 0.25 + 0.5 * 0.5.
    return Vector4f(t.x * u.x, t.y * u.y, t.z + t.x * u.z, t.w + t.y * u.w);
}

// Sets the stored value, not the combined one: for the dynamic map, GetLightmapScaleOffset can
// return something other than what was set here.
void Terrain::SetLightmapTilingOffset(const Vector4f& value, int which)
{
    Vector4f& stored = which == 0 ? m_LightmapTilingOffset : m_LightmapTilingOffsetDynamic;
    if (TerrainSameVector(stored, value))
        return;
    stored = value;
    for (TerrainCameraRecord& r : m_CameraRenderers)
        ApplyLightmaps(r);
}

// Falls back to the origin when there is no game object or transform.
Vector3f Terrain::GetPosition() const
{
    const GameObject* go = GetGameObjectPtr();
    const Transform* transform = go ? go->GetTransform() : nullptr;
    return transform ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

// The heightmap's box is moved by the terrain's position; rotation and scale play no part. Without
// data the result is a box of zero extent at that position, not an invalid one.
AABB Terrain::GetWorldBounds() const
{
    const TerrainData* data = GetTerrainData();
    if (!data)
        return AABB(GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    AABB box = data->GetHeightmap().TotalBounds();
    box.m_Center = box.m_Center + GetPosition();
    return box;
}

// Creates the quad on first use and returns the same mesh afterwards. If the stored reference no
// longer resolves, a new mesh is made. The terrain keeps ownership, so callers must not destroy
// it.
Mesh* Terrain::GetGIQuad()
{
    if (Mesh* quad = m_GIQuad)
        return quad;
    Mesh* mesh = CreateObjectFromCode<Mesh>(kMemTerrain);
    mesh->Reset();
    mesh->AwakeAfterLoad(4);
    mesh->SetHideFlags(61);
    // A unit square in the xz plane whose texture coordinates equal x and z. The two triangles
    // share the edge between corners 1 and 2 and are wound the same way.
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1)};
    const float uvs[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
    mesh->SetVertices(positions, 4);
    mesh->SetUVs(0, uvs, 2, 4);
    mesh->SetSubMeshCount(1, false);
    mesh->SetTriangles(indices, 6, 0, 0, true);
    m_GIQuad = PPtr<Mesh>(mesh);
    return mesh;
}

void Terrain::DestroyGIQuad()
{
    if (Mesh* quad = m_GIQuad)
        DestroyObject(quad);
    m_GIQuad = PPtr<Mesh>();
}

// Just the flush flag matters here; for other changes the camera records are kept.
void Terrain::OnDataChanged(int32_t flags)
{
    if (flags & kTerrainFlushNow)
        DropCameraRenderers();
}

// Finds the record for a camera, or builds one if create is set and there is data. The pointer
// leads into m_CameraRenderers, so it must not be kept past a call that adds, collects or drops
// records.
TerrainCameraRecord* Terrain::RenderersForCamera(Camera& camera, bool create)
{
    const GameObject* go = GetGameObjectPtr();
    // A camera whose culling mask leaves out the terrain's layer gets nothing, even if it has a
    // record. Layer 8, for example, tests bit 0x100; the & 31 keeps the shift within 32 bits.
    if (!go || !(camera.GetCullingMask() & (1u << (go->GetLayer() & 31))))
        return nullptr;
    const uint32_t frame = static_cast<uint32_t>(GetTimeManager().GetFrameCount());
    for (TerrainCameraRecord& r : m_CameraRenderers)
        if (r.camera == camera.GetInstanceID())
        {
            // Each successful lookup renews the record, also when create is false, which holds off
            // CollectUnusedRenderers.
            r.lastUsedFrame = frame;
            return &r;
        }
    TerrainData* data = GetTerrainData();
    if (!create || !data)
        return nullptr;
    TerrainCameraRecord record;
    record.camera = camera.GetInstanceID();
    // The position is handed over at construction, which is why UpdateBeforeCulling discards the
    // records when the terrain moves.
    record.renderer = new TerrainRenderer(data, GetPosition());
    record.details = new DetailRenderer(m_TerrainData, GetPosition());
    ApplyLightmaps(record);
    // Whether there is a tree renderer is decided once, when the record is built. A terrain that
    // gains its first trees later needs its records dropped before they can show.
    if (!data->GetTreeDatabase().GetInstances().empty())
        record.trees = new TreeRenderer(data->GetTreeDatabase(), GetPosition(), data->GetHeightmap().WorldSize());
    record.lastUsedFrame = frame;
    // The list's copy takes over the renderer pointers, and DestroyRecord is where they are freed;
    // erasing a record without it would leak them.
    m_CameraRenderers.push_back(record);
    return &m_CameraRenderers.back();
}

void Terrain::CollectUnusedRenderers()
{
    const uint32_t frame = static_cast<uint32_t>(GetTimeManager().GetFrameCount());
    // A record survives 100 frames without use and goes at 101. The unsigned subtraction holds
    // when the counter wraps: frame 0x10 minus last use 0xFFFFFFF0 is 32.
    auto unused = [frame](const TerrainCameraRecord& r) { return frame - r.lastUsedFrame > 100u; };
    // The renderers are deleted in a pass of their own, because remove_if overwrites the records
    // it discards. DestroyRecord leaves lastUsedFrame alone, so both passes pick the same records.
    for (TerrainCameraRecord& r : m_CameraRenderers)
        if (unused(r))
            DestroyRecord(r);
    m_CameraRenderers.erase(std::remove_if(m_CameraRenderers.begin(), m_CameraRenderers.end(), unused), m_CameraRenderers.end());
}

void Terrain::UpdateBeforeCulling()
{
    // The data object can be destroyed without SetTerrainData being called, so the renderers built
    // on it are dropped here.
    if (!GetTerrainData())
        DropCameraRenderers();
    // Template and layer edits are picked up by this regular refresh, which needs no notice from
    // whoever made them.
    if (m_SplatMaterials)
        m_SplatMaterials->UpdateMaterials();
    const Vector3f position = GetPosition();
    // The first call counts as a move, since there is no earlier position to compare with.
    if (!m_HasLastPosition || position.x != m_LastPosition.x || position.y != m_LastPosition.y || position.z != m_LastPosition.z)
    {
        m_LastPosition = position;
        m_HasLastPosition = true;
        DropCameraRenderers();
    }
}

// The pointers are nulled after deletion, so calling this twice on a record does nothing more.
void Terrain::DestroyRecord(TerrainCameraRecord& record)
{
    delete record.renderer;
    record.renderer = nullptr;
    delete record.details;
    record.details = nullptr;
    delete record.trees;
    record.trees = nullptr;
}

void Terrain::DropCameraRenderers()
{
    for (TerrainCameraRecord& r : m_CameraRenderers)
        DestroyRecord(r);
    m_CameraRenderers.clear();
}

template <class TransferFunction>
void Terrain::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // A copy is transferred, not the member, so that SetTerrainData can still compare against the
    // old reference and move the user registration. Read straight into the member, the new data
    // would look unchanged and be skipped.
    PPtr<TerrainData> data = m_TerrainData;
    transfer.Transfer(data, "m_TerrainData");
    if constexpr (TransferFunction::kIsReadingByTypeTree)
    {
        // If the stored data lacks the field, the current reference is kept and the setter is not
        // called.
        if (transfer.DidReadLastField())
            SetTerrainData(data);
    }
    else if constexpr (TransferFunction::kIsReading)
        SetTerrainData(data);
    else if constexpr (TransferFunction::kIsRemapping)
        m_TerrainData = data;
    // Remapping is concerned with object references, so the plain values are left out here and
    // below. The order of the calls is the order of the stored fields and must not be changed.
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_TreeDistance, "m_TreeDistance");
        transfer.Transfer(m_TreeBillboardDistance, "m_TreeBillboardDistance");
        transfer.Transfer(m_TreeCrossFadeLength, "m_TreeCrossFadeLength");
        transfer.Transfer(m_TreeMaximumFullLODCount, "m_TreeMaximumFullLODCount");
        transfer.Transfer(m_DetailObjectDistance, "m_DetailObjectDistance");
        transfer.Transfer(m_DetailObjectDensity, "m_DetailObjectDensity");
        transfer.Transfer(m_HeightmapPixelError, "m_HeightmapPixelError");
        transfer.Transfer(m_SplatMapDistance, "m_SplatMapDistance");
        transfer.Transfer(m_HeightmapMaximumLOD, "m_HeightmapMaximumLOD");
        transfer.Transfer(m_CastShadows, "m_CastShadows");
        transfer.Transfer(m_DrawHeightmap, "m_DrawHeightmap");
        transfer.Transfer(m_DrawTreesAndFoliage, "m_DrawTreesAndFoliage");
        transfer.Align();
        transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage");
        // Must be read before the template: SetMaterialTemplate further down consults
        // m_MaterialType to decide whether the splat materials use the template.
        transfer.Transfer(m_MaterialType, "m_MaterialType");
        transfer.Transfer(m_LegacySpecular, "m_LegacySpecular");
        transfer.Transfer(m_LegacyShininess, "m_LegacyShininess");
    }
    PPtr<Material> material = m_MaterialTemplate;
    transfer.Transfer(material, "m_MaterialTemplate");
    if constexpr (TransferFunction::kIsReadingByTypeTree)
    {
        if (transfer.DidReadLastField())
            SetMaterialTemplate(material);
        // Before the material kinds, a template meant the custom kind.
        if (transfer.StoredVersionAtMost(2))
            m_MaterialType = m_MaterialTemplate.IsNull() ? 1 : 3;
    }
    else if constexpr (TransferFunction::kIsReading)
        SetMaterialTemplate(material);
    else if constexpr (TransferFunction::kIsRemapping)
        m_MaterialTemplate = material;
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 0x800001);
        transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", 0x800001);
        TerrainVector4Field tiling{m_LightmapTilingOffset}, dynamicTiling{m_LightmapTilingOffsetDynamic};
        transfer.Transfer(tiling, "m_LightmapTilingOffset", 0x800001 | kTerrainKeepFlag);
        transfer.Transfer(dynamicTiling, "m_LightmapTilingOffsetDynamic", 0x800001 | kTerrainKeepFlag);
        transfer.Transfer(m_BakeLightProbesForTrees, "m_BakeLightProbesForTrees");
        transfer.Align();
        TerrainVector4Field uvst{m_DynamicUVST}, chunk{m_ChunkDynamicUVST};
        transfer.Transfer(uvst, "m_DynamicUVST", 0x800001 | kTerrainKeepFlag);
        transfer.Transfer(chunk, "m_ChunkDynamicUVST", 0x800001 | kTerrainKeepFlag);
    }
}
ORVAN_IMPLEMENT_SERIALIZE(Terrain)

void Terrain::DestroySplatMaterials()
{
    delete m_SplatMaterials;
    m_SplatMaterials = nullptr;
}

// For every type but 3 an empty reference is returned, so a template that was set stays stored
// without effect until the type becomes 3.
PPtr<Material> Terrain::TemplateForSplats() const { return m_MaterialType == 3 ? m_MaterialTemplate : PPtr<Material>(); }

void Terrain::SetMaterialType(int32_t type)
{
    if (type == m_MaterialType)
        return;
    m_MaterialType = type;
    // Template and shader names go over in one call, as a type change can alter either. From 1 to
    // 3 the names stay the same and just the template differs; if that is empty, SplatMaterials
    // has nothing to rebuild.
    if (m_SplatMaterials)
        m_SplatMaterials->SetMaterialTemplate(TemplateForSplats(), ShaderSetOf(m_MaterialType));
}
