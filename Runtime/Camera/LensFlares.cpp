/*
 * Draws lens flares for a camera in two stages: it eases each flare's brightness towards visible
 * or hidden, then builds camera-facing quads for the flares that still shine. FlareManager keeps
 * the flares in slots, and for each added camera a brightness array with the same indices.
 * RenderFlares runs UpdateVisibility first, collects quads into fixed-size geometry jobs, waits
 * for them to fill a dynamic vertex chunk, and draws that chunk texture by texture. Raycasts and
 * flare assets come through an interface and a resolver set from outside: without the first
 * nothing occludes a flare, without the second nothing is drawn. A camera gets flares only after
 * AddCamera.
 */
#include "Runtime/Camera/LensFlares.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/BuiltinShaderMaterials.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/PhysicsRaycast.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/SRGB.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
FlareManager* s_FlareManager = nullptr;
RaycastInterface* s_Raycast = nullptr;
FlareAssetResolver s_FlareResolver = nullptr;

enum : int
{
    kFlaresPerVisibilityJob = 10,
    // A full job has 64 * 4 = 256 vertices, numbered from 0 within the job, which 16-bit indices
    // hold easily. RenderFlares also derives its byte offsets from this size, so every job but the
    // last must be full.
    kElementsPerGeometryJob = 64,
};

// Points into the manager's flare and brightness vectors, so neither may be resized until the jobs
// are done. Each item has its own brightness slot, so parallel jobs never write the same float.
struct FlareVisibilityItem
{
    const FlareRecord* record;
    float* brightness;
    Vector3f viewport;
    float step;
};
struct FlareVisibilityJob
{
    float farClip;
    Vector3f cameraPosition;
    int count = 0;
    FlareVisibilityItem items[kFlaresPerVisibilityJob];
};

// Picks a target of 1 or 0 for each flare and moves its brightness one step towards it. The cheap
// screen test comes first, so an off-screen flare costs no raycast.
void FlareVisibilityJobFunc(void* data)
{
    FlareVisibilityJob& job = *static_cast<FlareVisibilityJob*>(data);
    for (int i = 0; i < job.count; ++i)
    {
        const FlareVisibilityItem& item = job.items[i];
        const FlareRecord& r = *item.record;
        float target = 1.0f;
        // The x and y range tests below are negated as a whole, so a NaN coordinate also counts as
        // off screen.
        const Vector3f& v = item.viewport;
        // Behind the camera the projection folds a point back onto the screen: not visible either.
        if ((!r.directional && v.z >= job.farClip) || v.z <= 0.0f || !(v.x > 0.0f && v.x < 1.0f) || !(v.y > 0.0f && v.y < 1.0f))
            target = 0.0f;
        else if (RaycastInterface* raycast = s_Raycast)
        {
            const uint32_t mask = ~r.ignoredLayers;
            if (r.directional)
            {
                // A directional flare stores the light's direction in position, so the ray runs
                // against it; a zero direction falls back to +Z.
                if (raycast->Raycast(job.cameraPosition, NormalizeSafe(-r.position, Vector3f(0, 0, 1)), 10000.0f, mask))
                    target = 0.0f;
            }
            else
            {
                const Vector3f delta = r.position - job.cameraPosition;
                const float distance = Magnitude(delta);
                // At distance zero there is no direction to divide out, and the flare stays
                // visible.
                if (distance > 0.0f && raycast->Raycast(job.cameraPosition, delta / distance, distance, mask))
                    target = 0.0f;
            }
        }
        // Brightening takes a full step, dimming half of one, both clamped to 0..1. With a step of
        // 0.2, 0.9 rises to 1.0 while 0.9 falls to 0.8.
        float& b = *item.brightness;
        if (target > b)
            b = std::min(1.0f, b + item.step);
        else if (target < b)
            b = std::max(0.0f, b - 0.5f * item.step);
    }
}

// The cell of image index i of a flare texture layout, as (x, y, width, height) in texture space.
void FlareCell(int layout, int index, float cell[4])
{
    int grid = 1;
    switch (layout)
    {
        case 1:
            // One large image over the top half, four small ones along the bottom.
            if (index <= 0)
            {
                cell[0] = 0.0f, cell[1] = 0.5f, cell[2] = 1.0f, cell[3] = 0.5f;
                return;
            }
            // Indices 1 to 4 choose the small images from left to right; 5 wraps round to the
            // first again.
            cell[0] = static_cast<float>((index - 1) % 4) * 0.25f, cell[1] = 0.0f, cell[2] = 0.25f, cell[3] = 0.5f;
            return;
        case 2: grid = 2; break;
        case 3: grid = 3; break;
        case 4: grid = 4; break;
        default: grid = 1; break;
    }
    // Negative indices become 0 and large ones wrap. Cells count from the top left while v grows
    // upwards: in a 2x2 grid, index 0 gives x 0, y 0.5 and index 3 gives x 0.5, y 0.
    const int i = std::max(0, index) % (grid * grid);
    const float w = 1.0f / static_cast<float>(grid);
    cell[0] = static_cast<float>(i % grid) * w;
    cell[1] = 1.0f - static_cast<float>(i / grid + 1) * w;
    cell[2] = w;
    cell[3] = w;
}

// The field offsets 0, 12 and 16 are repeated in FlareVertexLayout, and the 24-byte stride in
// RenderFlares; all must change together.
struct FlareVertex
{
    Vector3f position;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(FlareVertex) == 24, "flare vertices are 24 bytes");

// Holds copies, because the asset data it is filled from is a local that is gone before the
// geometry jobs run.
struct FlareQuad
{
    FlareElement element;
    float intensity;
    ColorRGBAf recordColor;
    int32_t layout;
    Vector3f cameraSpace;
    Vector2f halfTexel;
};
struct FlareGeometryJob
{
    Matrix4x4f cameraToWorld;
    bool linear = false;
    std::vector<FlareQuad> quads;
};

// Clamps to 0..1 and rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128.
uint8_t FlareByte(float v) { return static_cast<uint8_t>(std::min(1.0f, std::max(0.0f, v)) * 255.0f + 0.5f); }

// Writes four vertices and six indices per quad in world space, so the draw needs an identity
// world matrix.
void FlareGeometryJobFunc(void* data, GeometryJobOutput* output)
{
    const FlareGeometryJob& job = *static_cast<const FlareGeometryJob*>(data);
    if (!output || !output->vertexPointer || !output->indexPointer)
        return;
    FlareVertex* v = static_cast<FlareVertex*>(output->vertexPointer);
    uint16_t* idx = static_cast<uint16_t*>(output->indexPointer);
    const Vector3f camRight = job.cameraToWorld.GetAxisX(), camUp = job.cameraToWorld.GetAxisY();
    for (size_t q = 0; q < job.quads.size(); ++q)
    {
        const FlareQuad& f = job.quads[q];
        float cell[4];
        FlareCell(f.layout, f.element.imageIndex, cell);
        // Pulling the edges in by half a texel keeps bilinear filtering from picking up the
        // neighbouring image.
        const float u0 = cell[0] + f.halfTexel.x, u1 = cell[0] + cell[2] - f.halfTexel.x;
        const float v0 = cell[1] + f.halfTexel.y, v1 = cell[1] + cell[3] - f.halfTexel.y;
        // Elements lie on the line from the flare through the view axis, all at the flare's depth:
        // position 0 is on the flare, 1 on the axis, 2 mirrored beyond it. With camera-space x 10,
        // position 1.5 gives x -5.
        const float along = 1.0f - f.element.position;
        const Vector3f centreCam(along * f.cameraSpace.x, along * f.cameraSpace.y, f.cameraSpace.z);
        const Vector3f centre = job.cameraToWorld.MultiplyPoint3(centreCam);
        const float depth = std::fabs(f.cameraSpace.z);
        // Scaling by depth cancels the perspective shrink, so on-screen size does not depend on
        // distance. Size 5 at depth 20 gives a half extent of 1; a zooming element at intensity
        // 0.5 gets 0.5.
        float half = f.element.size * depth * (f.element.zoom ? f.intensity * 0.01f : 0.01f);
        Vector3f right = camRight, up = camUp;
        if (f.element.rotate)
        {
            // Turns the quad so that its right axis points from the view axis towards the flare. A
            // flare exactly on the axis has no such direction and keeps the camera's axes.
            const Vector2f d(f.cameraSpace.x, f.cameraSpace.y);
            const float len = std::sqrt(d.x * d.x + d.y * d.y);
            const float c = len > 0.0f ? d.x / len : 1.0f, s = len > 0.0f ? d.y / len : 0.0f;
            right = camRight * c + camUp * s;
            up = camUp * c - camRight * s;
            half *= 1.4f;
        }
        const float display = FlareLinearToDisplay(f.intensity);
        ColorRGBAf c = f.element.color;
        // An element tinted by the light's colour dims with intensity only if it fades; one with
        // its own colour always dims.
        if (f.element.useLightColor)
        {
            c = ColorRGBAf(c.r * f.recordColor.r, c.g * f.recordColor.g, c.b * f.recordColor.b, c.a * f.recordColor.a);
            if (f.element.fade)
                c = ColorRGBAf(c.r * display, c.g * display, c.b * display, c.a * display);
        }
        else
            c = ColorRGBAf(c.r * display, c.g * display, c.b * display, c.a * display);
        ColorRGBA32 c32(FlareByte(c.r), FlareByte(c.g), FlareByte(c.b), FlareByte(c.a));
        // The tint is worked out in display space, so linear rendering converts the finished
        // bytes; alpha is left as it is.
        if (job.linear)
            c32 = ColorRGBA32(FlareByte(FlareDisplayToLinear(c32.r / 255.0f)), FlareByte(FlareDisplayToLinear(c32.g / 255.0f)),
                              FlareByte(FlareDisplayToLinear(c32.b / 255.0f)), c32.a);
        const uint32_t packed = c32.GetUInt32();
        const Vector3f r = right * half, u = up * half;
        const uint16_t base = static_cast<uint16_t>(q * 4);
        v[0] = FlareVertex{centre - r - u, packed, u0, v0};
        v[1] = FlareVertex{centre + r - u, packed, u1, v0};
        v[2] = FlareVertex{centre + r + u, packed, u1, v1};
        v[3] = FlareVertex{centre - r + u, packed, u0, v1};
        v += 4;
        // Two triangles share the diagonal from corner 0 to corner 2; the second quad of a job
        // gets 4, 5, 6 and 4, 6, 7.
        const uint16_t tri[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2), base, static_cast<uint16_t>(base + 2),
                                 static_cast<uint16_t>(base + 3)};
        std::copy(tri, tri + 6, idx);
        idx += 6;
    }
}

ChannelLayout FlareVertexLayout()
{
    ChannelLayout l;
    l.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    l.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
    l.channels[kShaderChannelTexCoord0] = {0, 16, kChannelFormatFloat, 2};
    return l;
}
} // namespace

RaycastInterface* GetRaycastInterface() { return s_Raycast; }
// Returns the previous interface so that a caller can restore it; ownership stays outside, as
// nothing is deleted here.
RaycastInterface* SetRaycastInterface(RaycastInterface* raycast)
{
    RaycastInterface* previous = s_Raycast;
    s_Raycast = raycast;
    return previous;
}

FlareAssetResolver SetFlareAssetResolver(FlareAssetResolver resolver)
{
    FlareAssetResolver previous = s_FlareResolver;
    s_FlareResolver = resolver;
    return previous;
}

// Asks the resolver and discards the data; ID 0 and a missing resolver both count as unresolved.
bool FlareAssetResolves(InstanceID flare)
{
    FlareAssetData data;
    return flare != 0 && s_FlareResolver && s_FlareResolver(flare, data);
}

float FlareLinearToDisplay(float v)
{
    return LinearToSRGB(v);
}

float FlareDisplayToLinear(float v)
{
    return SRGBToLinear(v);
}

FlareManager& GetFlareManager()
{
    if (!s_FlareManager)
        s_FlareManager = new FlareManager();
    return *s_FlareManager;
}

FlareManager* GetFlareManagerIfExists() { return s_FlareManager; }

// The pointer is nulled so that a later GetFlareManager creates a fresh manager instead of
// returning a deleted one.
void DestroyFlareManager()
{
    delete s_FlareManager;
    s_FlareManager = nullptr;
}

FlareManager::~FlareManager()
{
    if (Material* material = m_Material)
        DestroyObject(material);
}

// Returns an index that stays valid until RemoveFlare, because the flare vector never shrinks or
// moves entries to other slots. Every camera's brightness array is kept in step.
int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Flares.size(); ++i)
        if (!m_Flares[i].used)
        {
            // A reused slot must restart dark in every camera, or the new flare would inherit the
            // brightness of the removed one.
            m_Flares[i] = FlareRecord();
            for (auto& entry : m_Brightness)
                entry.second[i] = 0.0f;
            return static_cast<int>(i);
        }
    m_Flares.push_back(FlareRecord());
    for (auto& entry : m_Brightness)
        entry.second.push_back(0.0f);
    return static_cast<int>(m_Flares.size() - 1);
}

// Ignores an index out of range. It leaves the used flag alone, so updating a removed flare does
// not bring it back.
void FlareManager::UpdateFlare(int index, InstanceID flare, const Vector3f& position, bool directional, const ColorRGBAf& color,
                               uint32_t layerBit, uint32_t ignoredLayers, float brightness, float fadeSpeed)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Flares.size())
        return;
    FlareRecord& r = m_Flares[static_cast<size_t>(index)];
    r.flare = flare;
    r.position = position;
    r.directional = directional;
    r.color = color;
    r.layerBit = layerBit;
    r.ignoredLayers = ignoredLayers;
    r.brightness = brightness;
    r.fadeSpeed = fadeSpeed;
}

// Only marks the slot free; erasing it would shift the indices that other flares' owners hold.
void FlareManager::RemoveFlare(int index)
{
    if (index >= 0 && static_cast<size_t>(index) < m_Flares.size())
        m_Flares[static_cast<size_t>(index)].used = false;
}

// Adding a camera twice keeps its brightness values; new entries start at 0, so flares fade in.
void FlareManager::AddCamera(const Camera& camera) { m_Brightness[camera.GetInstanceID()].resize(m_Flares.size(), 0.0f); }
void FlareManager::RemoveCamera(const Camera& camera) { m_Brightness.erase(camera.GetInstanceID()); }

std::vector<float>* FlareManager::GetBrightness(const Camera& camera)
{
    auto it = m_Brightness.find(camera.GetInstanceID());
    return it == m_Brightness.end() ? nullptr : &it->second;
}

// Sets up the visibility items on the calling thread and returns only when all brightness values
// are written.
void FlareManager::UpdateVisibility(Camera& camera)
{
    std::vector<float>* brightness = GetBrightness(camera);
    if (!brightness)
        return;
    brightness->resize(m_Flares.size(), 0.0f);
    // The frame's delta time while the world plays, else 1.
    const TimeManager* time = GetTimeManagerIfExists();
    const float deltaTime = IsPlayMode() && time ? time->GetDeltaTime() : 1.0f;
    const Vector3f cameraPosition = camera.GetPosition();
    std::vector<FlareVisibilityJob> jobs;
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const FlareRecord& r = m_Flares[i];
        if (!r.used)
            continue;
        // The reference to the batch is taken after this block, since emplace_back may move the
        // earlier ones.
        if (jobs.empty() || jobs.back().count == kFlaresPerVisibilityJob)
        {
            jobs.emplace_back();
            jobs.back().farClip = camera.GetFar();
            jobs.back().cameraPosition = cameraPosition;
        }
        FlareVisibilityJob& job = jobs.back();
        FlareVisibilityItem& item = job.items[job.count++];
        // Outside play mode the delta is 1, so a fade speed of 3 gives a step of 3 and reaches
        // either end in a single update.
        item.step = r.fadeSpeed * deltaTime;
        item.record = &r;
        item.brightness = &(*brightness)[i];
        // A directional flare sits towards the light, against its direction: where it is drawn.
        item.viewport = camera.WorldToViewportPoint(r.directional ? cameraPosition - r.position : r.position);
    }
    // One batch is not worth scheduling and runs here, as do all of them without a job system.
    if (JobSystemExists() && jobs.size() > 1)
    {
        JobFence fence;
        std::vector<JobInfo> infos(jobs.size());
        for (size_t j = 0; j < jobs.size(); ++j)
        {
            infos[j].function = &FlareVisibilityJobFunc;
            infos[j].userData = &jobs[j];
        }
        ScheduleMultipleJobs(fence, infos.data(), static_cast<uint32_t>(infos.size()));
        // The jobs read batches that are locals of this method, so it must wait before returning.
        SyncFence(fence);
    }
    else
        for (FlareVisibilityJob& job : jobs)
            FlareVisibilityJobFunc(&job);
}

void FlareManager::RenderFlares(Camera& camera)
{
    Material* material = GetBuiltinFeatureMaterial(kBuiltinLensFlare, "Hidden/Internal-Flare", "Internal-Flare.shader", m_Material, 1);
    std::vector<float>* brightness = GetBrightness(camera);
    GfxDevice* devicePtr = GetUncheckedGfxDevice();
    if (!brightness)
        return;
    // Runs before the checks below, so brightness keeps easing even when there is no material,
    // context or resolver to draw with.
    UpdateVisibility(camera);
    PassRenderContext* context = GetGlobalPassContext();
    if (!material || !devicePtr || !context || !s_FlareResolver)
        return;
    GfxDevice& device = *devicePtr;
    const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    // Consecutive quads of one texture draw together.
    struct TextureRun
    {
        Texture* texture;
        uint32_t firstQuad, quadCount;
    };
    std::vector<TextureRun> runs;
    std::vector<FlareGeometryJob> jobs;
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const FlareRecord& r = m_Flares[i];
        const float b = i < brightness->size() ? (*brightness)[i] : 0.0f;
        FlareAssetData asset;
        // The resolver is asked only for used flares that still have some brightness.
        if (!r.used || b <= 0.0f || !s_FlareResolver(r.flare, asset) || !asset.texture)
            continue;
        // A directional flare is placed against the light's direction at twice the far distance,
        // for example 2000 units for a unit direction and a far plane of 1000. MultiplyVector3
        // leaves out the camera's translation, so the flare does not shift as the camera moves.
        const Vector3f cameraSpace = r.directional ? worldToCamera.MultiplyVector3(r.position * (-2.0f * camera.GetFar()))
                                                   : worldToCamera.MultiplyPoint3(r.position);
        float intensity = b * r.brightness;
        // Fog takes its share away: a fog amount of 0.25 leaves 75% of the intensity. Without a
        // fog function the intensity is unchanged.
        if (asset.useFog)
            if (float (*fog)(float) = GetHaloAndFlareSettings().fogAmount)
                intensity *= 1.0f - fog(std::fabs(cameraSpace.z));
        const Vector2f halfTexel(0.5f / static_cast<float>(std::max(1, asset.texture->GetDataWidth())),
                                 0.5f / static_cast<float>(std::max(1, asset.texture->GetDataHeight())));
        for (const FlareElement& e : asset.elements)
        {
            if (jobs.empty() || jobs.back().quads.size() == kElementsPerGeometryJob)
            {
                jobs.emplace_back();
                jobs.back().cameraToWorld = cameraToWorld;
                jobs.back().linear = linear;
            }
            jobs.back().quads.push_back(FlareQuad{e, intensity, r.color, asset.textureLayout, cameraSpace, halfTexel});
            // Numbers the quad across all jobs, which works because the earlier ones are full: the
            // tenth quad of the third job is 2 * 64 + 10 - 1 = 137.
            const uint32_t quadIndex = static_cast<uint32_t>((jobs.size() - 1) * kElementsPerGeometryJob + jobs.back().quads.size() - 1);
            // Only neighbouring quads merge, which keeps the flares' drawing order; a texture that
            // returns later starts another run.
            if (runs.empty() || runs.back().texture != asset.texture)
                runs.push_back(TextureRun{asset.texture, quadIndex, 0});
            ++runs.back().quadCount;
        }
    }
    if (jobs.empty())
        return;
    const uint32_t fence = device.AllocateGeometryJobFence();
    // The descriptions point at jobs and outputs, so these vectors must keep their size and stay
    // alive until the fence is synced.
    std::vector<GeometryJobDescription> descriptions(jobs.size());
    std::vector<GeometryJobOutput> outputs(jobs.size());
    for (size_t j = 0; j < jobs.size(); ++j)
    {
        descriptions[j].fenceId = fence;
        descriptions[j].output = &outputs[j];
        descriptions[j].jobData = &jobs[j];
        descriptions[j].vertexStride = 24;
        descriptions[j].vertexCount = static_cast<uint32_t>(jobs[j].quads.size() * 4);
        descriptions[j].indexCount = static_cast<uint32_t>(jobs[j].quads.size() * 6);
    }
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&FlareGeometryJobFunc, descriptions.data(), static_cast<int>(descriptions.size()), kPrimitiveTriangles,
                                          &chunk);
    device.SyncGeometryJobFence(fence);
    // Leaving here is possible without clean-up because the world matrix has not been changed yet.
    if (!chunk.IsOpen())
        return;
    const Matrix4x4f world = device.GetWorldMatrix();
    device.SetWorldMatrix(Matrix4x4f::identity);
    static const int32_t kFlareTexture = FastPropertyName::GetOrCreate("_FlareTexture");
    ShaderPropertySheet& globals = context->properties;
    for (const TextureRun& run : runs)
    {
        // Set before SetPass so that the pass picks up this run's texture.
        globals.SetTexture(kFlareTexture, run.texture);
        const ChannelAssignments* channels = material->SetPass(0, *context);
        if (!channels)
            continue;
        // Each job's indices count from its own first vertex.
        std::vector<DynamicVBODrawParams> draws;
        // Splits a run at job borders, since each job needs its own base vertex. A run of 10 quads
        // from quad 60 becomes two draws: 24 indices from index byte 720 with base 0, then 36 from
        // byte 768 with base 6144.
        for (uint32_t q = run.firstQuad; q < run.firstQuad + run.quadCount; ++q)
        {
            const uint32_t job = q / kElementsPerGeometryJob, inJob = q % kElementsPerGeometryJob;
            const uint32_t firstVertexByte = job * kElementsPerGeometryJob * 4 * 24;
            const uint32_t firstIndexByte = q * 6 * static_cast<uint32_t>(sizeof(uint16_t));
            if (!draws.empty() && draws.back().firstVertex == firstVertexByte &&
                draws.back().firstIndexByte + draws.back().indexCount * sizeof(uint16_t) == firstIndexByte)
            {
                draws.back().indexCount += 6;
                // Counts from the job's first vertex, not the run's, because the indices do too.
                draws.back().vertexCount = (inJob + 1) * 4;
                continue;
            }
            DynamicVBODrawParams p;
            p.stride = 24;
            // Despite its name the field gets a byte offset here.
            p.firstVertex = firstVertexByte;
            p.vertexCount = (inJob + 1) * 4;
            p.firstIndexByte = firstIndexByte;
            p.indexCount = 6;
            draws.push_back(p);
        }
        device.GetDynamicVBO().DrawChunk(chunk, *channels, channels->channelMask, device.GetVertexDeclaration(FlareVertexLayout()), draws.data(),
                                         static_cast<int>(draws.size()));
    }
    device.SetWorldMatrix(world);
}

// Checks for an existing manager instead of creating one, so a camera without flares costs almost
// nothing.
void RenderCameraFlares(Camera& camera)
{
    if (s_FlareManager && s_FlareManager->GetBrightness(camera))
        s_FlareManager->RenderFlares(camera);
}
