/*
 * Keeps the list of halos and draws those a camera can see as camera-facing fans. Render has
 * BuildBatches cull the records into self-contained batches, geometry jobs turn each batch into
 * vertices through WriteVertices, and the resulting chunk is drawn once the jobs' fence is synced.
 * The jobs read only their batch, not the manager's list. RenderHalosAndFlares is the per-camera
 * entry: it sets the camera's matrices first, then draws halos, flares and the render-object
 * callbacks in that order. The manager is a single global instance that exists between
 * CreateHaloManager and DestroyHaloManager.
 */
#include "Runtime/Camera/HaloManager.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/BuiltinShaderMaterials.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/LensFlares.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
HaloManager* s_HaloManager = nullptr;

struct HaloVertex
{
    Vector3f position;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(HaloVertex) == kHaloVertexStride, "halo vertices are 24 bytes");

ChannelLayout HaloVertexLayout()
{
    // The offsets mirror HaloVertex: position at 0, colour at 12 after three floats, uv at 16
    // after the packed colour. Change the struct and this layout together.
    ChannelLayout l;
    l.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    l.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
    l.channels[kShaderChannelTexCoord0] = {0, 16, kChannelFormatFloat, 2};
    return l;
}

uint8_t HaloLinearByte(uint8_t b)
{
    float v = ShaderPropertySheet::GammaToLinear(b / 255.0f);
    // Clamped first so the cast cannot overflow a byte; the added 0.5 rounds to nearest instead of
    // truncating.
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

void HaloGeometryJob(void* jobData, GeometryJobOutput* output)
{
    const HaloBatch& batch = *static_cast<const HaloBatch*>(jobData);
    // Without an output pointer there is no memory to fill, so the job writes nothing.
    if (output && output->vertexPointer)
        HaloManager::WriteVertices(batch, output->vertexPointer);
}
} // namespace

HaloAndFlareSettings& GetHaloAndFlareSettings()
{
    static HaloAndFlareSettings s_Settings;
    return s_Settings;
}

void CreateHaloManager()
{
    if (!s_HaloManager)
        s_HaloManager = new HaloManager();
}

void DestroyHaloManager()
{
    delete s_HaloManager;
    s_HaloManager = nullptr;
}

HaloManager* GetHaloManagerPtr() { return s_HaloManager; }
// Dereferences without a check, so call it only while the manager exists; elsewhere use
// GetHaloManagerPtr and test it.
HaloManager& GetHaloManager() { return *s_HaloManager; }

HaloManager::~HaloManager()
{
    // The manager owns the cached halo material and destroys it if the reference still resolves.
    if (Material* material = m_Material)
        DestroyObject(material);
}

int HaloManager::AddHalo()
{
    // Records are appended, so handles ascend and the last one is the largest. Deleting the last
    // record frees its number: with 1, 2, 3 in the list, deleting 3 makes the next halo 3 again,
    // so a holder must forget a deleted handle.
    const int handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    HaloRecord r;
    r.position = Vector3f(0, 0, 0);
    r.color = ColorRGBA32(0, 0, 0, 255);
    r.size = 1.0f;
    r.handle = handle;
    r.layerMask = 1;
    m_Halos.push_back(r);
    return handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, int layerMask)
{
    for (HaloRecord& r : m_Halos)
        if (r.handle == handle)
        {
            r.position = position;
            r.color = color;
            r.size = size;
            r.layerMask = layerMask;
            return;
        }
}

void HaloManager::DeleteHalo(int handle)
{
    for (size_t i = 0; i < m_Halos.size(); ++i)
        if (m_Halos[i].handle == handle)
        {
            m_Halos.erase(m_Halos.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

ColorRGBA32 HaloManager::FadedColor(ColorRGBA32 color, float size, float depth, bool linear)
{
    ColorRGBA32 c = color;
    // View depth is negative in front of the camera, so this is true when the halo is nearer than
    // two sizes.
    if (depth > -2.0f * size)
    {
        // Full at two sizes in front of the camera, 1/256 at one size.
        float f = -255.0f * depth / size - 255.0f + 0.5f;
        // Floor plus one gives a multiplier over 256. With size 2 and depth -3, f is 382.5 - 255 +
        // 0.5 = 128 and k is 129, so a byte of 255 becomes 255 * 129 >> 8 = 128. At depth -4, k is
        // 256 and the byte is unchanged.
        const int k = static_cast<int>(f < 0.0f ? f - 0.99999994f : f) + 1;
        auto scale = [k](uint8_t b) { return static_cast<uint8_t>((static_cast<uint32_t>(b) * static_cast<uint32_t>(k)) >> 8); };
        c = ColorRGBA32(scale(c.r), scale(c.g), scale(c.b), scale(c.a));
    }
    // Conversion follows the fade, so the fade acts on gamma values; alpha is faded but not
    // converted.
    if (linear)
        c = ColorRGBA32(HaloLinearByte(c.r), HaloLinearByte(c.g), HaloLinearByte(c.b), c.a);
    return c;
}

void HaloManager::BuildBatches(const std::vector<HaloRecord>& halos, const Matrix4x4f& worldToCamera, uint32_t cullingMask,
                               std::vector<HaloBatch>& batches)
{
    batches.clear();
    Matrix4x4f cameraToWorld;
    worldToCamera.InvertFull(cameraToWorld);
    const Vector3f cameraPosition = cameraToWorld.GetPosition();
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    for (const HaloRecord& h : halos)
    {
        // The second test drops layers outside the mask. The first drops halos nearer than their
        // size, which also keeps FadedColor's multiplier from falling below 1.
        const float d = worldToCamera.MultiplyPoint3(h.position).z;
        if (d > -h.size || (static_cast<uint32_t>(h.layerMask) & cullingMask) == 0)
            continue;
        // Opens a new batch when the last is full: 65 visible halos make one batch of 64 and one
        // of 1. No batch is ever empty.
        if (batches.empty() || batches.back().count == kHalosPerJob)
        {
            batches.emplace_back();
            batches.back().cameraPosition = cameraPosition;
            batches.back().linear = linear;
        }
        HaloBatch& b = batches.back();
        b.halos[b.count] = h;
        b.depths[b.count] = d;
        ++b.count;
    }
}

void HaloManager::WriteVertices(const HaloBatch& batch, void* vertices)
{
    HaloVertex* out = static_cast<HaloVertex*>(vertices);
    for (int i = 0; i < batch.count; ++i)
    {
        const HaloRecord& h = batch.halos[i];
        const float s = h.size;
        const uint32_t color = FadedColor(h.color, s, batch.depths[i], batch.linear).GetUInt32();
        const Vector3f toCamera = batch.cameraPosition - h.position;
        const Vector3f f = NormalizeSafe(toCamera, Vector3f(0, 0, 1));
        Vector3f up(0, 1, 0);
        Vector3f right = Cross(up, f);
        // With the camera straight above or below the halo, the Y axis is parallel to the view
        // direction and the cross product vanishes, so X serves as up. A camera at the halo's own
        // position takes the same path.
        if (Magnitude(toCamera) < 0.00001f || Magnitude(right) < 0.00001f)
        {
            up = Vector3f(1, 0, 0);
            right = Cross(up, f);
        }
        right = NormalizeSafe(right, Vector3f(1, 0, 0));
        const Vector3f upAxis = Cross(f, right);
        const Vector3f r = right * s, u = upAxis * s, p = h.position;
        // f points to the camera, so the centre lies a third of the size behind the rim and the
        // fan is a shallow cone.
        const HaloVertex C{p - f * (0.333f * s), color, 0.5f, 0.5f};
        const HaloVertex K{p - r, color, 0.0f, 0.5f};
        const HaloVertex L{p - r - u, color, 0.0f, 0.0f};
        const HaloVertex M{p - u, color, 0.5f, 0.0f};
        const HaloVertex N{p + r - u, color, 1.0f, 0.0f};
        const HaloVertex O{p + r, color, 1.0f, 0.5f};
        const HaloVertex P{p + r + u, color, 1.0f, 1.0f};
        const HaloVertex R{p + u, color, 0.5f, 1.0f};
        const HaloVertex U{p - r + u, color, 0.0f, 1.0f};
        // A fan of eight triangles as a strip; the repeated centres join neighbouring halos.
        const HaloVertex strip[kHaloVertexCount] = {C, C, K, C, L, C, M, C, N, C, O, C, P, C, R, C, U, C, K, C, C};
        std::memcpy(out, strip, sizeof(strip));
        out += kHaloVertexCount;
    }
}

void HaloManager::Render(const Matrix4x4f& worldToCamera, uint32_t cullingMask, bool replacementShader)
{
    if (m_Halos.empty() || replacementShader)
        return;
    Material* material = GetBuiltinFeatureMaterial(kBuiltinLightHalo, "Hidden/Internal-Halo", "Internal-Halo.shader", m_Material, 1);
    GfxDevice* devicePtr = GetUncheckedGfxDevice();
    PassRenderContext* context = GetGlobalPassContext();
    if (!material || !devicePtr || !context)
        return;
    GfxDevice& device = *devicePtr;
    std::vector<HaloBatch> batches;
    BuildBatches(m_Halos, worldToCamera, cullingMask, batches);
    if (batches.empty())
        return;
    const uint32_t fence = device.AllocateGeometryJobFence();
    // The jobs hold pointers into outputs and batches, so neither vector may be resized or
    // destroyed before the fence is synced.
    std::vector<GeometryJobDescription> jobs(batches.size());
    std::vector<GeometryJobOutput> outputs(batches.size());
    uint32_t total = 0;
    for (size_t i = 0; i < batches.size(); ++i)
    {
        jobs[i].fenceId = fence;
        jobs[i].output = &outputs[i];
        jobs[i].jobData = &batches[i];
        jobs[i].vertexStride = kHaloVertexStride;
        jobs[i].vertexCount = static_cast<uint32_t>(batches[i].count) * kHaloVertexCount;
        total += jobs[i].vertexCount;
    }
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&HaloGeometryJob, jobs.data(), static_cast<int>(jobs.size()), kPrimitiveTriangleStrip, &chunk);
    // The vertices must be complete before the chunk is drawn, and the job data lives on this
    // stack frame.
    device.SyncGeometryJobFence(fence);
    if (!chunk.IsOpen())
        return;
    const Matrix4x4f world = device.GetWorldMatrix();
    // WriteVertices already puts out world-space positions, so the world matrix must be identity
    // for the draw; the caller's is put back at the end.
    device.SetWorldMatrix(Matrix4x4f::identity);
    // The render settings set the falloff globally; before they have, the built-in one.
    static const int32_t kHaloFalloff = FastPropertyName::GetOrCreate("_HaloFalloff");
    ShaderPropertySheet& globals = context->properties;
    // Only fills a gap: a falloff texture already among the globals is kept, and one set here
    // stays for later passes.
    if (!globals.HasProperty(kHaloFalloff))
        if (Texture2D* falloff = GetBuiltinHaloTexture())
            globals.SetTexture(kHaloFalloff, falloff);
    if (const ChannelAssignments* channels = material->SetPass(0, *context))
    {
        DynamicVBODrawParams range;
        range.stride = kHaloVertexStride;
        range.vertexCount = total;
        device.GetDynamicVBO().DrawChunk(chunk, *channels, channels->channelMask, device.GetVertexDeclaration(HaloVertexLayout()), &range, 1);
    }
    device.SetWorldMatrix(world);
}

void RenderHalosAndFlares(Camera& camera, bool replacementShader)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (!device || replacementShader)
        return;
    // The scene's passes may have left other matrices behind.
    const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
    // Set even when there are no halos, because the flares and callbacks below draw after it as
    // well.
    device->SetProjectionMatrix(camera.GetProjectionMatrix());
    device->SetViewMatrix(worldToCamera);
    if (HaloManager* halos = GetHaloManagerPtr())
        halos->Render(worldToCamera, camera.GetCullingMask(), false);
    RenderCameraFlares(camera);
    if (CameraManager* manager = GetCameraManagerPtr())
        manager->InvokeRenderObjectCallbacks();
}
