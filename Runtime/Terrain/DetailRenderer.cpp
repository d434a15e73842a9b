/*
 * Draws a terrain's detail meshes around a camera from a cache of patch records kept per render
 * mode. The camera overload of Render derives billboard axes and passes them to the full overload,
 * which picks a window of patches, fetches their meshes through GetPatchRender, culls them and
 * queues the survivors with one property sheet per mode. m_RenderCount ties the stages together:
 * fetching stamps a record with it, drawing skips records with an older stamp, and the closing
 * sweep deletes them. Render sets m_TerrainSize before fetching, because mesh building reads it.
 */
#include "Runtime/Terrain/DetailRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"

// The position in this array is the mode number: it also indexes m_Materials and m_PatchRenders
// and is passed to BuildPatchMesh, so reordering the names changes which mesh goes with which
// shader. Render also treats index 0 as skippable and index 1 as not waving.
const char* const DetailRenderer::kShaderNames[kModeCount] = {"Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
                                                              "Hidden/TerrainEngine/Details/Vertexlit",
                                                              "Hidden/TerrainEngine/Details/WavingDoublePass"};

namespace
{
struct DetailPropertyNames
{
    int32_t cutoff = FastPropertyName::GetOrCreate("_Cutoff");
    int32_t mainTex = FastPropertyName::GetOrCreate("_MainTex");
    int32_t maxDistanceSqr = FastPropertyName::GetOrCreate("_maxDistanceSqr");
    int32_t cameraPosition = FastPropertyName::GetOrCreate("_CameraPosition");
    int32_t waveAndDistance = FastPropertyName::GetOrCreate("_WaveAndDistance");
    int32_t wavingTint = FastPropertyName::GetOrCreate("_WavingTint");
    int32_t cameraRight = FastPropertyName::GetOrCreate("_CameraRight");
    int32_t cameraUp = FastPropertyName::GetOrCreate("_CameraUp");
};

const DetailPropertyNames& DetailNames()
{
    // A function-local static delays the name lookups until the first call, made by a
    // DetailRenderer constructor, instead of running them during static initialisation.
    static const DetailPropertyNames names;
    return names;
}

Vector3f DetailNormalized(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Near-zero vectors come back as zero instead of being divided by a tiny length. The projected
    // up vector in Render gets here when the camera looks straight up or down.
    return length > 1e-5f ? Vector3f(v.x / length, v.y / length, v.z / length) : Vector3f(0, 0, 0);
}

// Outside when the box lies wholly behind one plane.
bool DetailBoxInFrustum(const AABB& box, const Plane* planes)
{
    for (int i = 0; i < 6; ++i)
    {
        const Plane& p = planes[i];
        // Half the box's width measured along the plane normal. With normal (0.6, 0.8, 0) and
        // extent (5, 2, 5) the reach is 3 + 1.6 = 4.6, so a centre 4 behind the plane is kept and
        // one 5 behind is rejected. Plane normals must point into the frustum.
        const float reach = std::fabs(p.normal.x) * box.m_Extent.x + std::fabs(p.normal.y) * box.m_Extent.y + std::fabs(p.normal.z) * box.m_Extent.z;
        if (p.GetDistanceToPoint(box.m_Center) + reach < 0.0f)
            return false;
    }
    return true;
}
} // namespace

DetailRenderer::DetailRenderer(PPtr<TerrainData> data, const Vector3f& position) : m_TerrainData(data), m_Position(position)
{
    bool missing = false;
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        Shader* shader = SplatMaterials::FindTerrainShader(kShaderNames[mode]);
        if (!shader)
        {
            // A missing shader doesn't stop construction: the mode gets the fallback, and the flag
            // makes one error cover all the modes after the loop.
            shader = SplatMaterials::FindTerrainShader("Diffuse");
            missing = true;
        }
        Material* material = Material::CreateMaterial(shader, 61);
        material->SetFloat(DetailNames().cutoff, 0.375f);
        m_Materials[mode] = PPtr<Material>(material);
    }
    if (missing)
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.");
}

DetailRenderer::~DetailRenderer()
{
    // Cleanup destroys the meshes but leaves the records in the maps. The loop below then erases
    // them, and RemoveRecord finds their mesh references already cleared, so nothing is destroyed
    // twice.
    Cleanup();
    for (int mode = 0; mode < kModeCount; ++mode)
        while (!m_PatchRenders[mode].empty())
            RemoveRecord(m_PatchRenders[mode].begin(), mode);
}

void DetailRenderer::Cleanup()
{
    for (PPtr<Material>& slot : m_Materials)
    {
        if (Material* material = slot)
            DestroyObject(material);
        slot = PPtr<Material>();
    }
    for (std::map<int, DetailPatchRender>& renders : m_PatchRenders)
        for (auto& entry : renders)
        {
            // Clearing this flag makes the next GetPatchRender for the patch build its mesh again.
            entry.second.built = false;
            if (Mesh* mesh = entry.second.mesh)
                DestroyObject(mesh);
            entry.second.mesh = PPtr<Mesh>();
        }
}

void DetailRenderer::RemoveRecord(std::map<int, DetailPatchRender>::iterator it, int mode)
{
    // Erasing the record only drops the reference, so the mesh has to be destroyed first. The
    // iterator must belong to the map of the given mode.
    if (Mesh* mesh = it->second.mesh)
        DestroyObject(mesh);
    m_PatchRenders[mode].erase(it);
}

// Returns the cached record, building its mesh on first request. Density matters only on the call
// that builds; later calls return the existing mesh. The terrain data must not be null, which
// Render checks beforehand.
DetailPatchRender& DetailRenderer::GetPatchRender(int x, int z, int mode, float density)
{
    TerrainData* data = m_TerrainData;
    DetailDatabase& details = data->GetDetailDatabase();
    // With 16 patches per side, patch (3, 2) gets key 3 + 2 * 16 = 35. Keys are unique only while
    // x stays within 0 to 15. Indexing creates a default, unbuilt record when none exists.
    DetailPatchRender& record = m_PatchRenders[mode][x + z * details.GetPatchCount()];
    if (!record.built)
    {
        Mesh* mesh = details.BuildPatchMesh(x, z, m_TerrainSize, mode, density);
        record.mesh = PPtr<Mesh>(mesh);
        // A null mesh is remembered as empty, and built is still set, so a patch without details
        // in this mode isn't rebuilt on each render.
        record.empty = mesh == nullptr;
        record.x = x;
        record.z = z;
        record.built = true;
    }
    record.lastUsed = m_RenderCount;
    return record;
}

void DetailRenderer::Render(Camera& camera, int layer, float distance, float density)
{
    Transform* transform = camera.GetGameObjectPtr() ? camera.GetGameObjectPtr()->GetTransform() : nullptr;
    Vector3f up(0, 1, 0), back(0, 0, -1);
    if (transform)
    {
        // Projects world up onto the camera's view plane: in camera space the depth part is
        // dropped, then the rest is turned back to world space. Billboards thus stay upright on
        // screen even when the camera rolls.
        Vector3f local = transform->InverseTransformDirection(Vector3f(0, 1, 0));
        local.z = 0.0f;
        up = DetailNormalized(transform->TransformDirection(local));
        back = transform->TransformDirection(Vector3f(0, 0, -1));
    }
    // The operand order sets the sign: back (0, 0, -1) crossed with up (0, 1, 0) gives (1, 0, 0).
    const Vector3f right = DetailNormalized(Cross(back, up));
    Render(&camera, camera.GetPosition(), camera.GetWorldToClipMatrix(), up, right, layer, distance, density);
}

void DetailRenderer::Render(Camera* camera, const Vector3f& cameraPosition, const Matrix4x4f& worldToClip, const Vector3f& cameraUp,
                            const Vector3f& cameraRight, int layer, float distance, float density)
{
    density = std::clamp(density, 0.0f, 1.0f);
    TerrainData* data = m_TerrainData;
    if (!data)
        return;
    DetailDatabase& details = data->GetDetailDatabase();
    const TimeManager* time = GetTimeManagerIfExists();
    // Wind time accumulates per render call, so changing the strength alters its pace without
    // making the phase jump. A 0.02 s step at strength 0.5 adds 0.0005.
    m_WindTime += (time ? time->GetDeltaTime() : 0.0f) * details.GetWavingGrassStrength() * 0.05f;
    ++m_RenderCount;
    m_TerrainSize = data->GetHeightmap().WorldSize();
    const int P = details.GetPatchCount();
    if (P <= 0 || m_TerrainSize.x <= 0.0f || m_TerrainSize.z <= 0.0f)
        return;
    details.RefreshPrototypesIfDirty();
    const DetailPropertyNames& names = DetailNames();
    for (const PPtr<Material>& slot : m_Materials)
        if (Material* material = slot)
            if (material->HasProperty(names.mainTex))
                material->SetTexture(names.mainTex, details.GetAtlasTexture());

    // Camera position relative to the terrain, the space in which patch meshes and their bounds
    // are expressed.
    const Vector3f rel = cameraPosition - m_Position;
    // A camera far from a small terrain gives cell numbers no int holds; past a patch
    // count's reach either way they all clamp to the same edge.
    const auto cell = [P](float v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, -2.0f * P, 2.0f * P)) : 0; };
    if (!std::isfinite(rel.x) || !std::isfinite(rel.z) || !std::isfinite(distance))
        return;
    // Rounds to the nearest patch border. With 16 patches over 100 units, a camera at 30 gives
    // floor(4.8 + 0.5) = 5. A distance of 20 gives ceil(3.2) + 1 = 5 for the radius, the extra one
    // making up for the rounding, so x runs from 0 to 10.
    const int cx = cell(std::floor(P * rel.x / m_TerrainSize.x + 0.5f));
    const int cz = cell(std::floor(P * rel.z / m_TerrainSize.z + 0.5f));
    const int rx = cell(std::ceil(P * distance / m_TerrainSize.x)) + 1;
    const int rz = cell(std::ceil(P * distance / m_TerrainSize.z)) + 1;
    const int x0 = std::clamp(cx - rx, 0, P - 1), x1 = std::clamp(cx + rx, 0, P - 1);
    const int z0 = std::clamp(cz - rz, 0, P - 1), z1 = std::clamp(cz + rz, 0, P - 1);
    Plane planes[6];
    ExtractProjectionPlanes(worldToClip, planes);
    const float d2 = distance * distance;
    Material* billboards = m_Materials[0];
    // Without a supported shader mode 0 is never fetched, so its old records lose their current
    // stamp and the sweep at the end removes them.
    const bool drawBillboards = billboards && billboards->GetShader() && billboards->GetShader()->IsSupported();

    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
        {
            if (details.IsPatchEmpty(x, z))
                continue;
            for (int mode = drawBillboards ? 0 : 1; mode < kModeCount; ++mode)
            {
                // Fetching comes before culling, so a patch inside the window keeps its mesh while
                // out of view and needn't be rebuilt when the camera turns.
                DetailPatchRender& record = GetPatchRender(x, z, mode, density);
                Mesh* mesh = record.mesh;
                record.visible = !record.empty && mesh;
                if (!record.visible)
                    continue;
                const AABB& local = mesh->GetLocalAABB();
                // Distance is tested in terrain space with rel, while the frustum planes are in
                // world space, so the box is shifted by m_Position for the second test.
                if (CalculateSqrDistance(rel, local) > d2)
                    record.visible = false;
                else if (!DetailBoxInFrustum(AABB(local.m_Center + m_Position, local.m_Extent), planes))
                    record.visible = false;
            }
        }

    Matrix4x4f world;
    world.SetTranslate(m_Position);
    const ColorRGBAf& tint = details.GetWavingGrassTint();
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        // One sheet serves all patches of a mode, since none of its values depend on the patch.
        ShaderPropertySheet* sheet = ORVAN_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        sheet->SetFloat(names.maxDistanceSqr, 0, d2);
        sheet->SetVector(names.cameraPosition, Vector4f(rel.x, rel.y, rel.z, d2 > 0.0f ? 1.0f / d2 : 0.0f), 0);
        // Mode 1 gets a wave amount of zero, which keeps its meshes still; for the others an
        // amount of 0.5 becomes 3.
        sheet->SetVector(names.waveAndDistance,
                         Vector4f(m_WindTime, details.GetWavingGrassSpeed() * 0.4f, mode == 1 ? 0.0f : details.GetWavingGrassAmount() * 6.0f, d2), 0);
        sheet->SetVector(names.wavingTint, Vector4f(tint.r, tint.g, tint.b, tint.a), ShaderPropertySheet::kColor);
        sheet->SetVector(names.cameraRight, Vector4f(cameraRight.x, cameraRight.y, cameraRight.z, 0.0f), 0);
        sheet->SetVector(names.cameraUp, Vector4f(cameraUp.x, cameraUp.y, cameraUp.z, 0.0f), 0);
        for (auto& entry : m_PatchRenders[mode])
        {
            DetailPatchRender& record = entry.second;
            Mesh* mesh = record.mesh;
            // The stamp check matters because a record not fetched this time still holds the
            // visible flag of an earlier render.
            if (!record.visible || record.lastUsed != m_RenderCount || !mesh)
                continue;
            MeshIntermediateRenderer* renderer =
                CreateMeshIntermediateRenderer(world, mesh, m_Materials[mode], layer, 0, true, 0, camera);
            if (!renderer)
                continue;
            renderer->SetPropertySheet(sheet);
            for (int which = 0; which < 2; ++which)
                renderer->SetLightmapData(which, static_cast<uint16_t>(m_LightmapIndex[which]), m_LightmapST[which]);
        }
        sheet->Release(kMemShader);
    }
    // Patches not fetched by this render left the window (or became empty): their meshes go.
    for (int mode = 0; mode < kModeCount; ++mode)
        for (auto it = m_PatchRenders[mode].begin(); it != m_PatchRenders[mode].end();)
        {
            // Taken before the removal, since erasing a map entry invalidates its own iterator but
            // no others.
            auto next = std::next(it);
            if (it->second.lastUsed < m_RenderCount)
                RemoveRecord(it, mode);
            it = next;
        }
}
