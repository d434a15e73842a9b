/*
 * Turns each registered light-probe volume into a grid of spherical-harmonics samples in a 3D
 * texture, plus one record for rendering. UpdateAll drives a frame: it settles the box, then the
 * grid resolution, and for a volume due a refresh makes the textures and samples the probes in
 * jobs before the record is filled. The order matters, because resolution is derived from the box,
 * and texture size and sample positions from the resolution. Changed probes, boxes or resolutions
 * merely set the dirty flag of automatically refreshed volumes; the sampling itself happens in
 * UpdateAll.
 */
#include "Runtime/Camera/ProbeProxyVolumes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Lighting/LightProbes.h"
#include "Runtime/Graphics/Texture/VolumeTextures.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// Null before CreateProbeProxyVolumeManager and after the destroy call, so users of Get have to
// allow for null.
ProbeProxyVolumeManager* s_ProbeVolumeManager = nullptr;
constexpr uint32_t kProbeVolumeMaxResolution = 32;
// A 4 x 4 x 4 grid fits in one job; the largest grid, 32 x 32 x 32, is split into 512.
constexpr uint32_t kProbeVolumeSamplesPerJob = 64;

void ProbeVolumesLightProbesChanged()
{
    if (s_ProbeVolumeManager)
        s_ProbeVolumeManager->OnLightProbesChanged();
}

// Stretches lo..hi to hold p. The first point sets both corners, so they may start unset; any
// still being false tells that no point arrived.
void GrowBox(bool& any, Vector3f& lo, Vector3f& hi, const Vector3f& p)
{
    if (!any)
    {
        lo = hi = p;
        any = true;
        return;
    }
    lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
    hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
}

// The renderers a volume covers, depth first from its game object: active, set to use a proxy volume, not empty.
template <class Visit>
void WalkVolumeRenderers(Transform& t, Visit&& visit)
{
    if (GameObject* go = t.GetGameObjectPtr())
        for (int i = 0; i < go->GetComponentCount(); ++i)
        {
            Orvan::Component& c = go->GetComponentAtIndex(i);
            if (!c.Is<Renderer>() || !go->IsActiveInHierarchy())
                continue;
            Renderer& r = static_cast<Renderer&>(c);
            if (r.GetLightProbeUsage() != 2)
                continue;
            visit(r);
        }
    // An inactive object skips its own components, but its children are still visited and judged
    // by their own state. The visitor is passed on by reference, so one visitor gathers results
    // over the whole tree.
    for (size_t i = 0; i < t.GetChildCount(); ++i)
        WalkVolumeRenderers(*t.GetChild(static_cast<int>(i)), visit);
}

// Joins the boxes of the covered renderers in world space or in the volume's local space. The
// transform is dereferenced unchecked, so the caller must make sure it is set, as
// UpdateProbeVolumeBounds does.
AABB RendererBox(ProbeProxyVolume& volume, bool world)
{
    bool any = false;
    Vector3f lo, hi;
    const Matrix4x4f worldToLocal = volume.transform->GetWorldToLocalMatrix();
    WalkVolumeRenderers(*volume.transform, [&](Renderer& r) {
        AABB wb;
        r.GetWorldBounds(wb);
        const AABB& lb = r.GetLocalAABB();
        // These are squared lengths: a renderer is left out when both boxes measure at most about
        // 0.00035 from centre to corner. Otherwise an empty one would pull the volume towards its
        // position.
        if (Dot(lb.m_Extent, lb.m_Extent) <= 1.1920929e-7f && Dot(wb.m_Extent, wb.m_Extent) <= 1.1920929e-7f)
            return;
        if (world)
        {
            GrowBox(any, lo, hi, wb.GetMin());
            GrowBox(any, lo, hi, wb.GetMax());
            return;
        }
        Vector3f corners[8];
        lb.GetCorners(corners);
        // All eight corners are transformed, because after a rotation the extremes need not come
        // from the box's own minimum and maximum.
        const Matrix4x4f toVolume = worldToLocal * r.GetWorldMatrix();
        for (const Vector3f& c : corners)
            GrowBox(any, lo, hi, toVolume.MultiplyPoint3(c));
    });
    // With no usable renderer, lo and hi hold nothing meaningful, so a cube of side 1 stands in.
    if (!any)
        return AABB(world ? volume.transform->GetPosition() : Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    return AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

// One grid cell: where to sample, and the texel index for each of three channels. Cells share no
// texel, so workers write to the same pixel block without a lock.
struct ProbeVolumeSample
{
    Vector3f position;
    uint32_t texels[3];
};

// A batch of cells for one worker. Each batch has its own tetrahedron, which the search updates
// from sample to sample; sharing it would be a data race.
struct ProbeVolumeJob
{
    const LightProbes* probes = nullptr;
    const float* ambientSH = nullptr;
    int tetrahedron = -1;
    float* pixels = nullptr;
    bool argbFloatLayout = true;
    std::vector<ProbeVolumeSample> samples;
};

void WriteProbeTexels(const ProbeVolumeJob& job, const ProbeVolumeSample& s, const float sh[27])
{
    for (int channel = 0; channel < 3; ++channel)
    {
        // Nine coefficients per channel shrink to four: k[1], k[2], k[3] and a constant. With k[0]
        // = 0.8 and k[6] = 0.1 the constant is 0.7. The two layouts hold the same values and
        // differ in their order.
        const float* k = sh + 9 * channel;
        float* texel = job.pixels + static_cast<size_t>(s.texels[channel]) * 4;
        if (job.argbFloatLayout)
        {
            texel[0] = k[3], texel[1] = k[1], texel[2] = k[2], texel[3] = k[0] - k[6];
        }
        else
        {
            texel[0] = k[0] - k[6], texel[1] = k[3], texel[2] = k[1], texel[3] = k[2];
        }
    }
}

void ProbeVolumeJobFunc(void* userData, unsigned index)
{
    ProbeVolumeJob& job = static_cast<ProbeVolumeJob*>(userData)[index];
    for (const ProbeVolumeSample& s : job.samples)
    {
        // Zeroed for each sample, so without probes a cell is overwritten with zeros instead of
        // keeping old texels.
        float sh[27] = {};
        // Consecutive samples are neighbours: the last cell found starts the next search.
        if (job.probes)
            InterpolateLightProbe(*job.probes, s.position, job.tetrahedron, sh);
        WriteProbeTexels(job, s, sh);
    }
}
} // namespace

// Frees the textures but does not take the volume off the manager's list, which holds plain
// pointers; Remove has to be called first.
ProbeProxyVolume::~ProbeProxyVolume()
{
    for (Texture3D*& t : textures)
        if (t)
        {
            DestroyObject(t);
            t = nullptr;
        }
}

ProbeProxyVolumeManager* ProbeProxyVolumeManager::Get() { return s_ProbeVolumeManager; }

void CreateProbeProxyVolumeManager()
{
    if (s_ProbeVolumeManager)
        return;
    s_ProbeVolumeManager = new ProbeProxyVolumeManager();
    GetEngineCallbacks().lightProbesChanged.Register(&ProbeVolumesLightProbesChanged);
}

void DestroyProbeProxyVolumeManager()
{
    if (!s_ProbeVolumeManager)
        return;
    // Unregistered before the delete, so no probe change can reach a manager that is being
    // destroyed.
    GetEngineCallbacks().lightProbesChanged.Unregister(&ProbeVolumesLightProbesChanged);
    delete s_ProbeVolumeManager;
    s_ProbeVolumeManager = nullptr;
}

bool IsProbeVolumeSupported()
{
    if (!IsGfxDevice())
        return false;
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    return caps.shaderLevel >= 40 && caps.has3DTextures &&
           (caps.supportsTextureFormat[kTexFormatARGBFloat] || caps.supportsTextureFormat[kTexFormatRGBAFloat]);
}

void ProbeProxyVolumeManager::Add(ProbeProxyVolume& volume)
{
    // A volume listed twice would be updated twice per frame and get two records.
    if (std::find(m_Volumes.begin(), m_Volumes.end(), &volume) == m_Volumes.end())
        m_Volumes.push_back(&volume);
}

void ProbeProxyVolumeManager::Remove(ProbeProxyVolume& volume)
{
    // Later volumes move down one place, so their index is out of date until the next UpdateAll.
    // Removing an unlisted volume does nothing.
    m_Volumes.erase(std::remove(m_Volumes.begin(), m_Volumes.end(), &volume), m_Volumes.end());
}

void ProbeProxyVolumeManager::OnLightProbesChanged()
{
    for (ProbeProxyVolume* v : m_Volumes)
        if (v->refreshMode == kProbeVolumeRefreshAutomatic)
            v->dirty = 1;
}

void ProbeProxyVolumeManager::UpdateAll()
{
    if (m_Volumes.empty())
        return;
    m_RenderRecords.clear();
    LightmapSettings* lightmaps = GetLightmapSettingsIfExists();
    const bool supported = m_SupportOverride >= 0 ? m_SupportOverride != 0 : IsProbeVolumeSupported();
    // m_Enabled implies that lightmaps is not null, which the sampling below relies on.
    m_Enabled = lightmaps && lightmaps->HasLightProbes() && supported;
    for (size_t i = 0; i < m_Volumes.size(); ++i)
    {
        ProbeProxyVolume& v = *m_Volumes[i];
        v.index = static_cast<int16_t>(i);
        UpdateProbeVolumeBounds(v);
        UpdateProbeVolumeResolution(v);
        // Boxes and records are kept up to date even while disabled, but dirty stays set, so a
        // waiting volume is sampled once support and probes are there.
        if (m_Enabled && (v.refreshMode == kProbeVolumeRefreshEveryFrame || v.dirty))
        {
            EnsureProbeVolumeTextures(v);
            ComputeProbeVolumeCoefficients(v, lightmaps->GetLightProbes(), nullptr);
            if (Texture3D* t = v.textures[v.currentTexture])
                t->Apply(false);
            v.dirty = 0;
        }
        ProbeVolumeRenderRecord record;
        FillProbeVolumeRenderRecord(v, record);
        m_RenderRecords.push_back(record);
    }
}

void UpdateProbeVolumeBounds(ProbeProxyVolume& v)
{
    if (!v.transform)
        return;
    // An infinite size on all three axes means the custom box was not set yet. It is fitted to the
    // renderers here and is finite afterwards, so later frames keep it.
    if (v.boundingBoxMode == kProbeVolumeCustom && std::isinf(v.customBoundsSize.x) && std::isinf(v.customBoundsSize.y) &&
        std::isinf(v.customBoundsSize.z))
    {
        const AABB local = RendererBox(v, false);
        v.customBoundsSize = local.m_Extent * 2.0f;
        v.customBoundsOrigin = local.m_Center;
    }
    if (v.boundingBoxMode == kProbeVolumeCustom)
        v.bounds = AABB(Vector3f(0, 0, 0), v.customBoundsSize * 0.5f);
    else
        v.bounds = RendererBox(v, v.boundingBoxMode == kProbeVolumeAutomaticWorld);

    Matrix4x4f toWorld;
    AABB world = v.bounds;
    if (GetProbeVolumeProbeToWorldMatrix(v, toWorld))
    {
        Vector3f corners[8];
        v.bounds.GetCorners(corners);
        bool any = false;
        Vector3f lo, hi;
        for (const Vector3f& c : corners)
            GrowBox(any, lo, hi, toWorld.MultiplyPoint3(c));
        world = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    }
    // The comparison is exact, so even a tiny movement of the world box triggers a resample in
    // automatic mode.
    const bool changed = world.m_Center.x != v.worldBounds.m_Center.x || world.m_Center.y != v.worldBounds.m_Center.y ||
                         world.m_Center.z != v.worldBounds.m_Center.z || world.m_Extent.x != v.worldBounds.m_Extent.x ||
                         world.m_Extent.y != v.worldBounds.m_Extent.y || world.m_Extent.z != v.worldBounds.m_Extent.z;
    if (v.refreshMode == kProbeVolumeRefreshAutomatic && changed)
        v.dirty = 1;
    v.worldBounds = world;
}

uint32_t ProbeVolumeNearestPowerOfTwo(uint32_t n)
{
    if (n == 0)
        return 1;
    uint32_t p = 1;
    // Stopping at the top bit keeps the shift from overflowing to 0, which would loop forever.
    while (p < n && p < 0x80000000u)
        p <<= 1;
    // For 5 the candidates are 4 and 8, and 4 is nearer; 6 lies midway and gives 8.
    const uint32_t half = p / 2;
    if (half > 0 && n - half < p - n)
        return half;
    return p;
}

void UpdateProbeVolumeResolution(ProbeProxyVolume& v)
{
    float size[3] = {v.bounds.m_Extent.x * 2.0f, v.bounds.m_Extent.y * 2.0f, v.bounds.m_Extent.z * 2.0f};
    // Local and custom boxes are measured before the transform's scale, world boxes after it. The
    // absolute value keeps mirrored objects from getting negative sizes.
    if (v.transform && v.boundingBoxMode != kProbeVolumeAutomaticWorld)
    {
        const Vector3f s = v.transform->GetLocalScale();
        size[0] *= std::fabs(s.x), size[1] *= std::fabs(s.y), size[2] *= std::fabs(s.z);
    }
    uint32_t r[3];
    for (int a = 0; a < 3; ++a)
    {
        if (v.resolutionMode != 0)
            r[a] = v.customResolution[a] > 1 ? v.customResolution[a] : 1;
        else
        {
            const float d = std::clamp(v.probeDensity, 0.01f, 1.0f);
            const float n = size[a] * d + 0.5f;
            // A size of 10 at density 0.5 gives 5.5, cut to 5, and so 4 cells. NaN and values too
            // large for the integer cast, which would be undefined, become 0 and so 1 cell.
            r[a] = ProbeVolumeNearestPowerOfTwo(n > 0.0f && n < 4294967040.0f ? static_cast<uint32_t>(n) : 0);
        }
    }
    if (v.refreshMode == kProbeVolumeRefreshAutomatic && (r[0] != v.resolution[0] || r[1] != v.resolution[1] || r[2] != v.resolution[2]))
        v.dirty = 1;
    for (int a = 0; a < 3; ++a)
        v.resolution[a] = std::min(r[a], kProbeVolumeMaxResolution);
}

// Brings both textures to four texels per cell in width, so a 4 x 4 x 4 grid needs 16 x 4 x 4.
// Call it after the resolution is settled; a slot that cannot be made stays null, and the later
// steps test for that.
void EnsureProbeVolumeTextures(ProbeProxyVolume& v)
{
    const int width = static_cast<int>(4 * v.resolution[0]), height = static_cast<int>(v.resolution[1]), depth = static_cast<int>(v.resolution[2]);
    for (Texture3D*& t : v.textures)
    {
        if (t && (t->GetDataWidth() != width || t->GetDataHeight() != height || t->GetDepth() != depth))
        {
            DestroyObject(t);
            t = nullptr;
        }
        if (t)
            continue;
        t = CreateObjectFromCode<Texture3D>();
        if (!t)
            continue;
        t->SetName("LPPV_SHCoefficients");
        t->SetHideFlags(61);
        if (!t->Init(width, height, depth, kTexFormatARGBFloat, false))
        {
            DestroyObject(t);
            t = nullptr;
            continue;
        }
        t->SetFilterMode(1);
        t->SetAnisoLevel(0);
        t->SetWrapMode(1);
    }
}

float ProbeVolumeSampleCoordinate(float c, float e, uint32_t i, uint32_t r)
{
    // Cells are sampled at their centres: for c = 0, e = 2 and r = 4 the positions are -1.5, -0.5,
    // 0.5 and 1.5.
    return c - e + (static_cast<float>(i) + 0.5f) * 2.0f * e / static_cast<float>(r);
}

void GetProbeVolumeSamplingBox(const ProbeProxyVolume& v, Vector3f& centre, Vector3f& extents)
{
    centre = v.bounds.m_Center;
    extents = v.bounds.m_Extent;
    if (v.probePositionMode != 0)
        return;
    // The outermost samples sit on the faces.
    float* e = &extents.x;
    // With extent 3 and 4 cells the extent grows to 4, and the cell centres land on -3, -1, 1 and
    // 3. A single cell stays in the middle and would divide by zero here.
    for (int a = 0; a < 3; ++a)
        if (v.resolution[a] > 1)
            e[a] *= static_cast<float>(v.resolution[a]) / static_cast<float>(v.resolution[a] - 1);
}

bool GetProbeVolumeProbeToWorldMatrix(const ProbeProxyVolume& v, Matrix4x4f& out)
{
    if (v.boundingBoxMode == kProbeVolumeAutomaticWorld || !v.transform)
    {
        out = Matrix4x4f::identity;
        return false;
    }
    out = v.transform->GetLocalToWorldMatrix();
    if (v.boundingBoxMode == kProbeVolumeCustom)
    {
        Matrix4x4f t;
        t.SetTranslate(v.customBoundsOrigin);
        out = out * t;
    }
    return true;
}

// Undoes GetProbeVolumeProbeToWorldMatrix: the custom origin was applied first there, so it is
// removed last here. In world mode the result is still worldToLocal, and the record's useMatrix is
// 0.
Matrix4x4f GetProbeVolumeWorldToProbeMatrix(const ProbeProxyVolume& v)
{
    const Matrix4x4f worldToLocal = v.transform ? v.transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    if (v.boundingBoxMode != kProbeVolumeCustom)
        return worldToLocal;
    Matrix4x4f t;
    t.SetTranslate(-v.customBoundsOrigin);
    return t * worldToLocal;
}

void ComputeProbeVolumeCoefficients(ProbeProxyVolume& v, const LightProbes* probes, const float* ambientSH)
{
    // FillProbeVolumeRenderRecord reads the same index, so it has to run after this flip to name
    // the new texture.
    v.currentTexture ^= 1;
    Texture3D* texture = v.textures[v.currentTexture];
    float* pixels = texture ? reinterpret_cast<float*>(texture->GetPixelData()) : nullptr;
    const uint32_t X = v.resolution[0], Y = v.resolution[1], Z = v.resolution[2];
    // Four texels of four floats per cell: a 4 x 4 x 4 grid needs 4096 bytes. A smaller block
    // would be overrun by the workers.
    if (!pixels || texture->GetDataSize() < static_cast<uint64_t>(4) * X * Y * Z * 4 * sizeof(float))
        return;
    const uint64_t cells = static_cast<uint64_t>(X) * Y * Z;
    // Rounded up, so 100 cells make two jobs, of 64 and 36 samples.
    const uint32_t jobCount = static_cast<uint32_t>((cells + kProbeVolumeSamplesPerJob - 1) / kProbeVolumeSamplesPerJob);
    std::vector<ProbeVolumeJob> jobs(jobCount);
    // Renderers keep no last tetrahedron here: the walk starts at the first cell.
    const int start = -1;
    const bool argb = !IsGfxDevice() || GetGfxDeviceCaps().supportsTextureFormat[kTexFormatARGBFloat];
    for (ProbeVolumeJob& j : jobs)
    {
        j.probes = probes && !probes->tetrahedra.empty() ? probes : nullptr;
        j.ambientSH = ambientSH;
        j.tetrahedron = start;
        j.pixels = pixels;
        j.argbFloatLayout = argb;
        j.samples.reserve(kProbeVolumeSamplesPerJob);
    }
    Vector3f c, e;
    GetProbeVolumeSamplingBox(v, c, e);
    Matrix4x4f toWorld;
    const bool transform = GetProbeVolumeProbeToWorldMatrix(v, toWorld);
    uint64_t n = 0;
    for (uint32_t z = 0; z < Z; ++z)
        for (uint32_t y = 0; y < Y; ++y)
            for (uint32_t x = 0; x < X; ++x, ++n)
            {
                Vector3f p(ProbeVolumeSampleCoordinate(c.x, e.x, x, X), ProbeVolumeSampleCoordinate(c.y, e.y, y, Y),
                           ProbeVolumeSampleCoordinate(c.z, e.z, z, Z));
                if (transform)
                    p = toWorld.MultiplyPoint3(p);
                // A row holds blocks of X texels, one block per channel. With X = Y = 4, cell (1,
                // 2, 1) gives 64 + 32 + 1 = 97, and its texels are 97, 101 and 105.
                const uint32_t t = z * (4 * X * Y) + y * (4 * X) + x;
                jobs[n / kProbeVolumeSamplesPerJob].samples.push_back(ProbeVolumeSample{p, {t, t + X, t + 2 * X}});
            }
    // Without a job system the same function runs over the batches on the calling thread.
    if (!JobSystemExists())
    {
        for (uint32_t j = 0; j < jobCount; ++j)
            ProbeVolumeJobFunc(jobs.data(), j);
        return;
    }
    JobFence fence;
    ScheduleJobForEach(fence, &ProbeVolumeJobFunc, jobs.data(), jobCount);
    // The jobs live in a local vector, so the function must wait here; returning sooner would free
    // them under the workers.
    SyncFence(fence);
}

void FillProbeVolumeRenderRecord(const ProbeProxyVolume& v, ProbeVolumeRenderRecord& out)
{
    out = ProbeVolumeRenderRecord();
    const Texture3D* texture = v.textures[v.currentTexture];
    // Without a texture the record keeps its defaults: texture ID 0 and infinite extents.
    if (!texture)
        return;
    out.textureID = static_cast<uint32_t>(texture->GetTextureID());
    out.texelSizeX = 1.0f / static_cast<float>(4 * v.resolution[0]);
    // The same box the samples were placed in, not v.bounds, so that a position scaled to this box
    // meets each sample at its texel centre.
    GetProbeVolumeSamplingBox(v, out.boxCentre, out.boxExtents);
    out.worldToProbe = GetProbeVolumeWorldToProbeMatrix(v);
    out.useMatrix = v.boundingBoxMode == kProbeVolumeAutomaticLocal || v.boundingBoxMode == kProbeVolumeCustom;
}
