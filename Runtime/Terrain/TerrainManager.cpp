/*
 * Keeps the list of registered terrains, drives their culling and drawing for each camera, and
 * answers questions about terrains and their data for callers that hold only an Object. One
 * manager lives behind a file-level pointer, made on first demand and also handed out through two
 * module registrations. A camera's frame goes through CullAllTerrains, which chooses patches, then
 * reconciles neighbours, then draws details, trees and the ground. The query methods test the
 * object's class first and give a neutral answer (null, zero, false or an empty list) when it is
 * of another kind. The lightmap methods rewrite a pair of 16-bit indices packed in one word,
 * static in the low half and dynamic in the high half.
 */
#include "Runtime/Terrain/TerrainManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Graphics/Lighting/LightProbes.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"

namespace
{
// Owned here: set by StartTerrainModule, deleted and nulled by StopTerrainModule, so null means
// the module is not running.
TerrainManager* s_TerrainManager = nullptr;

// The class test is what makes the static_cast valid; an object of another class gives null, which
// callers must handle.
Terrain* TerrainOfObject(Object& object) { return object.IsDerivedFrom(ClassID(Terrain)) ? static_cast<Terrain*>(&object) : nullptr; }
TerrainData* DataOfObject(Object& object) { return object.IsDerivedFrom(ClassID(TerrainData)) ? static_cast<TerrainData*>(&object) : nullptr; }

// Moves a lightmap index by a signed offset, leaving the two reserved values 0xFFFE and 0xFFFF as
// they are.
uint16_t OffsetTerrainIndex(uint16_t index, int32_t offset)
{
    if (index == 0xFFFE || index == 0xFFFF)
        return index;
    // The sum is done unsigned so that a negative offset wraps instead of overflowing: 5 with
    // offset -2 is 5 + 0xFFFFFFFE, which wraps to 3. Only the low 16 bits are kept.
    return static_cast<uint16_t>(static_cast<uint32_t>(index) + static_cast<uint32_t>(offset));
}

// Moves only the indices from a threshold upwards. The shift word holds the threshold in its low
// 32 bits and the delta in its high 32 bits. With threshold 4 and delta 0xFFFFFFFF (-1 once
// wrapped), index 6 becomes 5 and index 3 stays 3.
uint16_t ShiftTerrainIndex(uint16_t index, uint64_t shift)
{
    const uint32_t threshold = static_cast<uint32_t>(shift & 0xFFFFFFFFu);
    const uint32_t delta = static_cast<uint32_t>(shift >> 32);
    // The upper bound keeps 0xFFFE and 0xFFFF out of the shift, as OffsetTerrainIndex does.
    if (index >= threshold && index < 0xFFFE)
        return static_cast<uint16_t>(static_cast<uint32_t>(index) + delta);
    return index;
}
} // namespace

// Starts the module when needed, so the reference is valid even after a stop; use
// GetTerrainManagerIfExists where a lookup must not create a manager.
TerrainManager& GetTerrainManager()
{
    if (!s_TerrainManager)
        StartTerrainModule();
    return *s_TerrainManager;
}

TerrainManager* GetTerrainManagerIfExists() { return s_TerrainManager; }

void StartTerrainModule()
{
    // A second start is a no-op, which keeps the existing manager and its terrain list.
    if (s_TerrainManager)
        return;
    s_TerrainManager = new TerrainManager();
    SetITerrainManager(s_TerrainManager);
    SetTerrainModule(s_TerrainManager);
}

void StopTerrainModule()
{
    if (!s_TerrainManager)
        return;
    // Both registrations are cleared before the delete so that neither is left pointing at a
    // destroyed manager.
    SetITerrainManager(nullptr);
    SetTerrainModule(nullptr);
    delete s_TerrainManager;
    s_TerrainManager = nullptr;
}

// Adding a terrain twice keeps one entry; a duplicate would be culled and drawn twice and have its
// lightmap indices shifted twice. The list does not own the terrains.
void TerrainManager::AddTerrain(Terrain& terrain)
{
    if (std::find(m_Terrains.begin(), m_Terrains.end(), &terrain) == m_Terrains.end())
        m_Terrains.push_back(&terrain);
}

void TerrainManager::RemoveTerrain(Terrain& terrain) { m_Terrains.erase(std::remove(m_Terrains.begin(), m_Terrains.end(), &terrain), m_Terrains.end()); }

TerrainManager::~TerrainManager()
{
    // The reference is resolved first, since the material may already have been destroyed
    // elsewhere.
    if (Material* material = m_DefaultMaterial)
        DestroyObject(material);
}

// Made on first use and then shared; the manager destroys it in its destructor. When neither
// shader is found the result is null and nothing is cached, so the next call tries again.
Material* TerrainManager::GetDefaultMaterial()
{
    if (Material* material = m_DefaultMaterial)
        return material;
    Shader* shader = Shader::FindLoadedShader("Orvan/Lit");
    if (!shader)
        shader = Shader::FindBuiltinShader("Lit.shader");
    if (!shader)
        return nullptr;
    Material* material = CreateObjectFromCode<Material>(kMemTerrain);
    material->SetHideFlags(61);
    material->SetShader(shader);
    m_DefaultMaterial = PPtr<Material>(material);
    return material;
}

void FindTreeLightProbeRange(const Terrain& terrain, int32_t& first, int32_t& count)
{
    // The outputs start as "no range" (-1 and 0), so each early return below leaves the caller a
    // defined answer.
    first = -1;
    count = 0;
    const LightmapSettings* settings = GetLightmapSettingsIfExists();
    // Probes can be non-null only when settings is too, which is why settings is used further down
    // without a test of its own.
    const LightProbes* probes = settings && settings->HasLightProbes() ? settings->GetLightProbes() : nullptr;
    if (!terrain.GetBakeLightProbesForTrees() || !terrain.GetTerrainData() || !probes)
        return;
    // The scene mapping names the probe set baked for this terrain's trees.
    const ProbeSetRange range = FindProbeSetRange(*probes, settings->GetSceneMapping().GetInstanceHash(terrain.GetInstanceID()));
    if (range.firstProbe < 0 || range.probeCount <= 0)
        return;
    first = range.firstProbe;
    count = range.probeCount;
}

// Works in three passes over the terrains: choose patches, match levels between neighbours, then
// draw. A terrain reaches the later passes only if it has a game object on a layer the camera sees
// and a record for that camera.
void TerrainManager::CullAllTerrains(Camera& camera)
{
    if (camera.GetCullingMask() == 0)
        return;
    std::vector<Terrain*> culled;
    culled.reserve(m_Terrains.size());
    // A terrain's records may go while it culls: walk a copy of the list.
    const std::vector<Terrain*> terrains = m_Terrains;
    for (Terrain* terrain : terrains)
    {
        const GameObject* go = terrain->GetGameObjectPtr();
        // The layer picks one bit of the culling mask, so layer 8 tests 0x100; the & 31 keeps the
        // shift within the 32-bit word.
        if (!go || !(camera.GetCullingMask() & (1u << (go->GetLayer() & 31))))
            continue;
        terrain->CollectUnusedRenderers();
        terrain->UpdateBeforeCulling();
        TerrainCameraRecord* record = terrain->RenderersForCamera(camera, true);
        if (!record)
            continue;
        culled.push_back(terrain);
        // A stale base map is rebuilt here, ahead of the third pass, where distant patches draw
        // with it.
        if (TerrainData* data = terrain->GetTerrainData())
            data->GetSplatDatabase().RecalculateBaseMapIfDirty();
        if (terrain->GetDrawHeightmap())
            record->renderer->CullForCamera(camera, terrain->GetHeightmapMaximumLOD(), terrain->GetHeightmapPixelError(),
                                            terrain->GetSplatMapDistance());
    }
    // Neighbour levels only once every terrain has chosen its patches.
    for (Terrain* terrain : culled)
        if (terrain->GetDrawHeightmap())
            if (TerrainCameraRecord* record = terrain->RenderersForCamera(camera, false))
                record->renderer->EnforceNeighborLevels();
    for (Terrain* terrain : culled)
    {
        // The record is looked up again in each pass instead of being kept from the first, and a
        // terrain that no longer has one is skipped.
        TerrainCameraRecord* record = terrain->RenderersForCamera(camera, false);
        if (!record)
            continue;
        const int layer = static_cast<int>(terrain->GetGameObjectPtr()->GetLayer());
        // The stored distances are widened before the comparison: 0.001 as a float is just above it.
        if (record->details && terrain->GetDrawTreesAndFoliage() && static_cast<double>(terrain->GetDetailObjectDistance()) > 0.001)
            record->details->Render(camera, layer, terrain->GetDetailObjectDistance(), terrain->GetDetailObjectDensity());
        if (record->trees && terrain->GetDrawTreesAndFoliage() && static_cast<double>(terrain->GetTreeDistance()) > 0.001)
        {
            int32_t first = -1, count = 0;
            // Set afresh for each terrain before its trees draw; a terrain without baked probes
            // passes -1 and 0, so no range carries over from an earlier one.
            FindTreeLightProbeRange(*terrain, first, count);
            record->trees->SetTreeLightProbeRange(first, count);
            // Gathered per terrain because the selection takes the terrain's layer.
            const TreeLightArrays lights = GatherTreeLights(GetLightList().GetLights(), layer, GetActiveColorSpace() == kLinearColorSpace);
            record->trees->Render(camera, lights, layer, terrain->GetTreeDistance(), terrain->GetTreeBillboardDistance(),
                                  terrain->GetTreeCrossFadeLength());
        }
        // This test comes after details and trees on purpose: turning the height map off hides the
        // ground but leaves them drawn.
        if (!terrain->GetDrawHeightmap())
            continue;
        // Near patches draw once per splat material (layers in fours), far ones with the base map.
        std::vector<Material*> splats;
        // Without splat materials the renderer receives an empty list and a null base map.
        Material* baseMap = nullptr;
        if (SplatMaterials* materials = terrain->GetSplatMaterials())
        {
            materials->GetSplatMaterials(splats);
            baseMap = materials->GetBaseMapMaterial();
        }
        const int probes = terrain->GetReflectionProbeUsage();
        // The transform is passed as the probe anchor only when reflection probes are in use
        // (usage 1 or more).
        Transform* anchor = probes >= 1 ? terrain->GetGameObjectPtr()->GetTransform() : nullptr;
        record->renderer->Render(&camera, layer, terrain->GetCastShadows(), probes, anchor, splats, baseMap);
    }
}

// Turns a world position into fractions across the terrain and samples the height map there. With
// the terrain at x = 100 and 500 wide, world x = 350 gives u = 0.5. Both edges count as inside. On
// false, height is left unwritten.
bool TerrainManager::GetInterpolatedHeightAt(Object* object, const Vector3f& terrainPosition, const Vector3f& world, float& height) const
{
    TerrainData* data = object ? DataOfObject(*object) : nullptr;
    if (!data)
        return false;
    const Heightmap& map = data->GetHeightmap();
    const Vector3f size = map.WorldSize();
    const float u = (world.x - terrainPosition.x) / size.x;
    const float v = (world.z - terrainPosition.z) / size.z;
    // Written so a NaN coordinate (or a zero-sized map) answers false too.
    if (!(u >= 0.0f && u <= 1.0f) || !(v >= 0.0f && v <= 1.0f))
        return false;
    // The sampled height is relative to the terrain, so its base y is added to give a world
    // height.
    height = terrainPosition.y + map.InterpolateHeight(u, v);
    return true;
}

// Applies to the listed instance IDs, whether or not they are registered here; IDs that resolve to
// nothing or to another class are skipped. With both offsets 2, the pair 0x00030001 becomes
// 0x00050003.
void TerrainManager::OffsetLightmapIndices(const std::vector<int32_t>& objects, int32_t staticOffset, int32_t dynamicOffset)
{
    for (int32_t id : objects)
    {
        Object* object = FindObjectByInstanceID(id);
        Terrain* terrain = object ? TerrainOfObject(*object) : nullptr;
        if (!terrain)
            continue;
        const uint32_t pair = terrain->GetLightmapIndices();
        const uint16_t s = OffsetTerrainIndex(static_cast<uint16_t>(pair & 0xFFFFu), staticOffset);
        const uint16_t d = OffsetTerrainIndex(static_cast<uint16_t>(pair >> 16), dynamicOffset);
        terrain->SetLightmapIndices(static_cast<uint32_t>(s) | (static_cast<uint32_t>(d) << 16));
    }
}

// Unlike OffsetLightmapIndices, this covers the registered terrains, and the two halves each have
// their own threshold and delta.
void TerrainManager::ShiftLightmapIndices(uint64_t staticShift, uint64_t dynamicShift)
{
    for (Terrain* terrain : m_Terrains)
    {
        const uint32_t pair = terrain->GetLightmapIndices();
        const uint16_t s = ShiftTerrainIndex(static_cast<uint16_t>(pair & 0xFFFFu), staticShift);
        const uint16_t d = ShiftTerrainIndex(static_cast<uint16_t>(pair >> 16), dynamicShift);
        terrain->SetLightmapIndices(static_cast<uint32_t>(s) | (static_cast<uint32_t>(d) << 16));
    }
}

// Registers a terrain again when its data does not list the terrain's game object as a user;
// terrains already listed are left alone.
void TerrainManager::RefreshTerrainUsers()
{
    // A copy is walked because removing and adding a terrain can change m_Terrains and invalidate
    // its iterators.
    const std::vector<Terrain*> terrains = m_Terrains;
    for (Terrain* terrain : terrains)
    {
        TerrainData* data = terrain->GetTerrainData();
        if (data && !data->HasUser(terrain->GetGameObjectPtr()))
        {
            terrain->RemoveFromManager();
            terrain->AddToManager();
        }
    }
}

bool TerrainManager::CreatePatchMeshes(Object* object, const Vector3f& terrainPosition, std::vector<Mesh*>& out)
{
    TerrainData* data = object ? DataOfObject(*object) : nullptr;
    if (!data)
        return false;
    // The renderer is a temporary that ends with this statement, so no camera record is needed or
    // touched; the meshes are handed over through out.
    TerrainRenderer(data, terrainPosition).BuildPatchMeshes(out);
    return true;
}

// Same route as CreatePatchMeshes, but it yields shared mesh data and passes a box along. On
// false, out is unchanged.
bool TerrainManager::CollectPatchGeometry(Object* object, const Vector3f& terrainPosition, std::vector<SharedMeshData*>& out, const AABB& box)
{
    TerrainData* data = object ? DataOfObject(*object) : nullptr;
    if (!data)
        return false;
    TerrainRenderer(data, terrainPosition).CollectPatchGeometry(out, box);
    return true;
}

// Drops only the GPU buffers: the renderers and camera records stay, so VisitRenderers can restore
// the buffers later. Records without a renderer are skipped in both.
void TerrainManager::ReleaseRendererBuffers()
{
    for (Terrain* terrain : m_Terrains)
        for (TerrainCameraRecord& r : terrain->GetCameraRecords())
            if (r.renderer)
                r.renderer->ReleaseGpuBuffers();
}

void TerrainManager::VisitRenderers()
{
    for (Terrain* terrain : m_Terrains)
        for (TerrainCameraRecord& r : terrain->GetCameraRecords())
            if (r.renderer)
                r.renderer->RestoreGpuBuffers();
}

GameObject* TerrainManager::CreateTerrainGameObject(TerrainData* data)
{
    // The null entry ends the list.
    static const char* const kComponents[] = {"Transform", "Terrain", nullptr};
    GameObject* go = CreateGameObjectWithComponents("Terrain", kComponents);
    if (!go)
        return nullptr;
    // The data is attached only if the Terrain component is found; otherwise the object is still
    // returned, without data.
    if (Terrain* terrain = go->QueryComponent<Terrain>())
        terrain->SetTerrainData(PPtr<TerrainData>(data));
    return go;
}

Material* TerrainManager::GetTerrainMetaMaterial(Object& object)
{
    Terrain* terrain = TerrainOfObject(object);
    SplatMaterials* materials = terrain ? terrain->GetSplatMaterials() : nullptr;
    return materials ? materials->GetBaseMapMaterial() : nullptr;
}

Mesh* TerrainManager::GetTerrainMetaMesh(Object& object)
{
    Terrain* terrain = TerrainOfObject(object);
    return terrain ? terrain->GetGIQuad() : nullptr;
}

Vector4f TerrainManager::GetLightmapScaleOffset(Object& object, int uvIndex)
{
    Terrain* terrain = TerrainOfObject(object);
    // The fallback is the identity mapping: scale 1, offset 0.
    return terrain ? terrain->GetLightmapScaleOffset(uvIndex) : Vector4f(1, 1, 0, 0);
}

AABB TerrainManager::GetWorldBounds(Object& object)
{
    Terrain* terrain = TerrainOfObject(object);
    return terrain ? terrain->GetWorldBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// Reads the ID from the stored reference, not from the data object; 0 means the object is not a
// terrain.
InstanceID TerrainManager::GetTerrainData(Object& object)
{
    Terrain* terrain = TerrainOfObject(object);
    return terrain ? terrain->GetTerrainDataReference().GetInstanceID() : 0;
}

Vector3f TerrainManager::GetPosition(Object& object)
{
    Terrain* terrain = TerrainOfObject(object);
    return terrain ? terrain->GetPosition() : Vector3f(0, 0, 0);
}

// From here on the object must be the TerrainData itself, not the Terrain that shows it; a Terrain
// passed in gets the zero answer.
int32_t TerrainManager::GetHeightmapWidth(Object& object)
{
    TerrainData* data = DataOfObject(object);
    return data ? data->GetHeightmap().GetWidth() : 0;
}

int32_t TerrainManager::GetHeightmapHeight(Object& object)
{
    TerrainData* data = DataOfObject(object);
    return data ? data->GetHeightmap().GetHeight() : 0;
}

Vector3f TerrainManager::GetHeightmapScale(Object& object)
{
    TerrainData* data = DataOfObject(object);
    return data ? data->GetHeightmap().GetScale() : Vector3f(0, 0, 0);
}

Vector3f TerrainManager::GetSize(Object& object)
{
    TerrainData* data = DataOfObject(object);
    return data ? data->GetHeightmap().WorldSize() : Vector3f(0, 0, 0);
}

// For an object that is not terrain data the buffer is zeroed, so the caller does not read
// uninitialised heights. The caller must supply room for width * height floats.
void TerrainManager::CopyNormalizedHeights(Object& object, int32_t xBase, int32_t yBase, int32_t width, int32_t height, float* out)
{
    TerrainData* data = DataOfObject(object);
    if (data)
        data->GetHeightmap().CopyNormalizedHeights(xBase, yBase, width, height, out);
    else if (width > 0 && height > 0)
        std::memset(out, 0, sizeof(float) * static_cast<size_t>(width) * static_cast<size_t>(height));
}

// Returns a snapshot in stored order; later changes to the database do not show in it.
std::vector<TerrainTreeInstanceRecord> TerrainManager::GetTreeInstances(Object& object)
{
    std::vector<TerrainTreeInstanceRecord> out;
    TerrainData* data = DataOfObject(object);
    if (!data)
        return out;
    for (const TreeInstance& tree : data->GetTreeDatabase().GetInstances())
    {
        TerrainTreeInstanceRecord r{};
        r.position[0] = tree.position.x;
        r.position[1] = tree.position.y;
        r.position[2] = tree.position.z;
        r.widthScale = tree.widthScale;
        r.heightScale = tree.heightScale;
        r.rotation = tree.rotation;
        r.color = tree.color.GetUInt32();
        r.lightmapColor = tree.lightmapColor.GetUInt32();
        // Indexes the list from GetTreePrototypes, which keeps the database's order too.
        r.prototypeIndex = tree.index;
        out.push_back(r);
    }
    return out;
}

std::vector<TerrainTreePrototypeInfo> TerrainManager::GetTreePrototypes(Object& object)
{
    std::vector<TerrainTreePrototypeInfo> out;
    TerrainData* data = DataOfObject(object);
    if (!data)
        return out;
    // The prefab is given as an instance ID, so the caller resolves it when needed.
    for (const TreePrototype& p : data->GetTreeDatabase().GetPrototypes())
        out.push_back(TerrainTreePrototypeInfo{p.prefab.GetInstanceID(), p.bendFactor});
    return out;
}
