/*
 * Renders real-time probes on the GPU for the probe manager, which calls RenderFaces, then
 * Convolve, then Finish. RenderFaces claims a pool entry and stores its index in the probe
 * record's poolEntry; the later calls find their textures through that index, so the record
 * carries the state between them. A shared, disabled camera draws the scene into the entry's
 * texture, Convolve filters the lower mip levels with the help of the scratch texture, and Finish
 * copies the result out and frees the entry for another probe with an equal key.
 * InstallReflectionProbeRenderer connects one long-lived renderer to the manager.
 */
#include "Runtime/Camera/ReflectionProbeRendering.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCubemap.h"
#include "Runtime/Camera/CubemapFilters.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Utilities/SpookyHash.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/PPtr.h"

namespace
{
const char* const kProbesCameraName = "Reflection Probes Camera";
const uint32_t kProbeHideFlags = 61;

// Each channel goes through a byte, alpha forced opaque.
ColorRGBAf ProbeBackground(const ColorRGBAf& c)
{
    // Clamping comes first, so a component above 1 ends at 1. The added 0.5 rounds to the nearest
    // step: 0.5 gives int(127.5 + 0.5) = 128, then 128 / 255, about 0.502.
    auto byte = [](float v) { return static_cast<float>(static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f)) / 255.0f; };
    return ColorRGBAf(byte(c.r), byte(c.g), byte(c.b), 1.0f);
}

RenderTexture* ProbeTexture(InstanceID id) { return id ? static_cast<RenderTexture*>(PPtr<RenderTexture>::FromInstanceID(id)) : nullptr; }

// The quality level's shadow distance swapped for the probe's while it renders.
struct ProbeShadowDistance
{
    // Without quality settings both the swap and the restore do nothing.
    explicit ProbeShadowDistance(float distance) : quality(GetQualitySettingsIfExists())
    {
        if (quality)
        {
            saved = quality->GetShadowDistance();
            quality->SetShadowDistance(distance);
        }
    }
    // Restoring in the destructor keeps the override to the scope of one probe render, so cameras
    // rendered later get the quality level's own distance again.
    ~ProbeShadowDistance()
    {
        if (quality)
            quality->SetShadowDistance(saved);
    }
    QualitySettings* quality;
    float saved = 0.0f;
};

GpuReflectionProbeRenderer* s_PlayerProbeRenderer = nullptr;
} // namespace

bool ReflectionProbeMipMapsAllowed()
{
    // Rendering into a cube's mip levels needs an ES 3 context.
    return GetGfxDeviceCaps().contextLevel >= kGfxLevelES3;
}

// Probes with equal keys may take over each other's textures, so a property that changes how
// CreateReflectionProbeTexture sets up a texture from the probe belongs in these bytes. The name
// is left out, so a reused texture keeps the name of the probe it was made for.
void ReflectionProbePoolKey(const ReflectionProbeRecord& probe, int resolution, uint64_t key[2])
{
    // The fields are packed by hand into 22 bytes; hashing a struct instead would take in padding
    // bytes with undefined values.
    uint8_t bytes[8 + 4 + 4 + 1 + 4 + 1];
    const uint64_t deviceValue = 0;
    const int32_t type = probe.type, colorSpace = GetActiveColorSpace();
    const uint8_t hdr = probe.hdr ? 1 : 0, srgb = colorSpace == kLinearColorSpace && !probe.hdr ? 1 : 0;
    size_t at = 0;
    std::memcpy(bytes + at, &deviceValue, 8), at += 8;
    std::memcpy(bytes + at, &type, 4), at += 4;
    std::memcpy(bytes + at, &resolution, 4), at += 4;
    bytes[at++] = hdr;
    std::memcpy(bytes + at, &colorSpace, 4), at += 4;
    bytes[at++] = srgb;
    // SpookyHash reads the two halves as seeds before it writes them, so they need a fixed start
    // for equal bytes to give equal keys.
    key[0] = key[1] = 0;
    SpookyHash128(bytes, at, key[0], key[1]);
}

RenderTexture* CreateReflectionProbeTexture(const ReflectionProbeRecord& probe, bool mipMaps)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    const int format = device ? (probe.hdr ? device->GetDefaultHDRRenderTextureFormat() : device->GetDefaultRenderTextureFormat()) : 0;
    // GetPoolEntry hashes the same clamped value, so key and texture size agree: a probe asking
    // for 8 is hashed and created at 16.
    const int resolution = ReflectionProbeManager::ClampProbeResolution(probe);
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    texture->SetHideFlags(kProbeHideFlags);
    texture->SetName(probe.name.c_str());
    texture->SetWidth(resolution);
    texture->SetHeight(resolution);
    texture->SetDepthFormat(kDepthFormatNone);
    texture->SetColorFormat(format);
    texture->SetDimension(probe.type == kReflectionProbeCard ? kTexDim2D : kTexDimCUBE);
    texture->SetSRGBReadWrite(GetActiveColorSpace() == kLinearColorSpace && !probe.hdr);
    texture->SetMipMap(mipMaps);
    // The lower levels are written by Convolve, so automatic generation stays off.
    texture->SetGenerateMips(false);
    texture->SetFilterMode(mipMaps ? 2 : 1);
    texture->SetAnisoLevel(0);
    texture->Create();
    return texture;
}

Camera* GpuReflectionProbeRenderer::GetProbesCamera()
{
    // The camera is held by id, not by pointer, so one that has been destroyed fails to resolve
    // and is made anew.
    if (Camera* existing = m_Camera ? static_cast<Camera*>(PPtr<Camera>::FromInstanceID(m_Camera)) : nullptr)
        return existing;
    const char* const components[] = {"Transform", "Camera", nullptr};
    GameObject* go = CreateGameObjectWithComponents(kProbesCameraName, components);
    if (!go)
        return nullptr;
    go->SetHideFlags(kProbeHideFlags);
    Camera* camera = go->QueryComponent<Camera>();
    if (!camera)
        return nullptr;
    m_Camera = camera->GetInstanceID();
    // It renders only when asked.
    camera->SetEnabled(false);
    return camera;
}

// Takes the first free entry whose two key halves match, else appends one. It returns an index
// because push_back may move the entries, which would leave a pointer dangling.
int GpuReflectionProbeRenderer::GetPoolEntry(ReflectionProbeRecord& probe)
{
    uint64_t key[2];
    ReflectionProbePoolKey(probe, ReflectionProbeManager::ClampProbeResolution(probe), key);
    for (size_t i = 0; i < m_Pool.size(); ++i)
        if (m_Pool[i].free && m_Pool[i].key[0] == key[0] && m_Pool[i].key[1] == key[1])
        {
            m_Pool[i].free = false;
            return static_cast<int>(i);
        }
    // The free flag starts false, so a new entry is already claimed by this probe.
    ReflectionProbePoolEntry entry;
    entry.key[0] = key[0];
    entry.key[1] = key[1];
    const bool mips = ReflectionProbeMipMapsAllowed();
    entry.texture = CreateReflectionProbeTexture(probe, mips);
    entry.scratch = CreateReflectionProbeTexture(probe, mips);
    entry.ownsTextures = true;
    m_Pool.push_back(entry);
    return static_cast<int>(m_Pool.size() - 1);
}

// Clearing the pool makes stored indices stale. The manager's ReleasePool therefore resets
// poolEntry on its probes first, and the methods here check the range before they use an index.
void GpuReflectionProbeRenderer::ReleasePool(bool destroyTextures)
{
    for (ReflectionProbePoolEntry& e : m_Pool)
        if (e.ownsTextures && destroyTextures)
        {
            if (e.texture)
                DestroyObject(e.texture);
            if (e.scratch)
                DestroyObject(e.scratch);
        }
    m_Pool.clear();
}

void GpuReflectionProbeRenderer::SetUpCamera(Camera& camera, const ReflectionProbeRecord& probe)
{
    camera.SetNear(probe.nearClip);
    camera.SetFar(probe.farClip);
    camera.SetClearFlags(static_cast<uint32_t>(probe.clearFlags));
    camera.SetBackgroundColor(ProbeBackground(probe.backgroundColor));
    camera.SetCullingMask(probe.cullingMask);
}

void GpuReflectionProbeRenderer::RenderCube(ReflectionProbeRecord& probe, ReflectionProbePoolEntry& entry, int faceMask)
{
    Camera* camera = GetProbesCamera();
    if (!camera || !entry.texture)
        return;
    // The first argument is true just when all six faces are redrawn (63 has the six low bits
    // set). With a single face, such as mask 4, the other faces may hold earlier steps of the same
    // update and must survive.
    if (entry.texture->IsCreated())
        entry.texture->DiscardContents(faceMask == 63, true);
    camera->GetGameObject().GetTransform()->SetPositionAndRotation(probe.position, Quaternionf::identity());
    // RenderCard leaves the shared camera orthographic, so the cube path has to switch it back.
    camera->SetOrthographic(false);
    ProbeShadowDistance shadows(probe.shadowDistance);
    SetUpCamera(*camera, probe);
    camera->SetAspect(1.0f);
    RenderToCubemap(*camera, entry.texture, faceMask);
}

void GpuReflectionProbeRenderer::RenderCard(ReflectionProbeRecord& probe, ReflectionProbePoolEntry& entry)
{
    Camera* camera = GetProbesCamera();
    if (!camera || !entry.texture)
        return;
    const Vector3f forward = probe.rotation.GetAxisZ(), up = probe.rotation.GetAxisY();
    Quaternionf look = Quaternionf::identity();
    // The camera faces back along the probe's z axis from nearClip in front of it, which puts the
    // near plane on the probe's position: with nearClip 0.3 it stands 0.3 ahead and starts to see
    // at the card itself.
    LookRotation(-forward, -up, look);
    camera->GetGameObject().GetTransform()->SetPositionAndRotation(probe.position + forward * probe.nearClip, look);
    ProbeShadowDistance shadows(probe.shadowDistance);
    SetUpCamera(*camera, probe);
    camera->SetNormalizedViewportRect(Rectf{0.0f, 0.0f, 1.0f, 1.0f});
    camera->SetOrthographic(true);
    // The floor of 0.01 keeps the aspect division away from zero, and RebuildCullingData scales
    // the card's axes with the same floor. A scale of x 4, y 2 gives size 2 and aspect 2.
    const float size = std::max(probe.lossyScale.y, 0.01f);
    camera->SetOrthographicSize(size);
    camera->SetAspect(std::max(probe.lossyScale.x, 0.01f) / size);
    camera->SetTargetTexture(entry.texture);
    camera->StandaloneRender(0);
    // Detached again because the camera is shared and the texture goes back to the pool.
    camera->SetTargetTexture(nullptr);
}

void GpuReflectionProbeRenderer::RenderFaces(ReflectionProbeRecord& probe, int /*resolution*/, int faceMask)
{
    // The first face claims the entry and later faces find the index still set, so six single-face
    // requests end up in one cube.
    if (probe.poolEntry < 0 || static_cast<size_t>(probe.poolEntry) >= m_Pool.size())
        probe.poolEntry = GetPoolEntry(probe);
    // Taken after GetPoolEntry, which may grow the vector and invalidate earlier references.
    ReflectionProbePoolEntry& entry = m_Pool[static_cast<size_t>(probe.poolEntry)];
    if (probe.type == kReflectionProbeCube)
        RenderCube(probe, entry, faceMask);
    else if (probe.type == kReflectionProbeCard)
        RenderCard(probe, entry);
}

void GpuReflectionProbeRenderer::Convolve(ReflectionProbeRecord& probe, int firstLevel, int lastLevel, bool finish)
{
    if (probe.poolEntry < 0 || static_cast<size_t>(probe.poolEntry) >= m_Pool.size())
        return;
    ReflectionProbePoolEntry& entry = m_Pool[static_cast<size_t>(probe.poolEntry)];
    // Cards are 2D and a single-level cube has no lower levels, so both skip the filtering.
    if (entry.texture && entry.texture->GetDimension() == kTexDimCUBE && entry.texture->GetMipMap() && entry.texture->CountMipmaps() > 1)
        CubemapConvolve(entry.texture, entry.scratch, true, 63, firstLevel, lastLevel, finish);
}

void GpuReflectionProbeRenderer::Finish(ReflectionProbeRecord& probe)
{
    RenderTexture* pooled = probe.poolEntry >= 0 && static_cast<size_t>(probe.poolEntry) < m_Pool.size() ? m_Pool[static_cast<size_t>(probe.poolEntry)].texture : nullptr;
    if (RenderTexture* target = ProbeTexture(probe.targetTexture))
    {
        // Both sources are the same texture, so the blend amounts to a plain copy.
        if (pooled)
            CubemapBlend(pooled, pooled, target, 1.0f);
        if (RenderTexture* own = ProbeTexture(probe.realtimeTexture))
            DestroyObject(own);
        // With the id and flag cleared, GetProbeTexture gives a real-time probe the black cube
        // while its image goes to the target.
        probe.realtimeTexture = 0;
        probe.realtimeTextureValid = false;
    }
    else
    {
        RenderTexture* own = ProbeTexture(probe.realtimeTexture);
        if (!own)
        {
            // Made on the first finished update and reused by later ones through the stored id.
            own = CreateReflectionProbeTexture(probe, ReflectionProbeMipMapsAllowed());
            probe.realtimeTexture = own->GetInstanceID();
        }
        if (pooled)
            CubemapBlend(pooled, pooled, own, 1.0f);
        probe.realtimeTextureValid = true;
    }
    // Comes after the id and valid flag are set, because GetProbeTexture reads both. Writing the
    // culling entry now shows the new image without waiting for the next rebuild.
    if (ReflectionProbeManager* manager = m_Manager ? m_Manager : GetReflectionProbeManagerIfExists())
        manager->SetProbeTexture(probe, manager->GetProbeTexture(probe));
    if (probe.poolEntry >= 0 && static_cast<size_t>(probe.poolEntry) < m_Pool.size())
        m_Pool[static_cast<size_t>(probe.poolEntry)].free = true;
}

void InstallReflectionProbeRenderer()
{
    ReflectionProbeManager& manager = GetReflectionProbeManager();
    if (manager.GetRenderer())
        return;
    // The renderer is kept across calls, so a manager made after an earlier one was destroyed gets
    // the same object.
    if (!s_PlayerProbeRenderer)
        s_PlayerProbeRenderer = new GpuReflectionProbeRenderer();
    manager.SetRenderer(s_PlayerProbeRenderer);
}
