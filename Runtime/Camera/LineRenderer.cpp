/*
 * Draws lines as camera-facing triangle strips that are rebuilt whenever their inputs change.
 * Before a camera renders, the per-type callback gathers the lines whose strip is out of date,
 * runs one job for each and stores the resulting vertex chunk in the renderer. The render node
 * added afterwards just points at that chunk, so geometry has to be prepared before nodes are
 * added. Points sit in a reference-counted block shared with the jobs, and each edit detaches from
 * it first. The setters mark the strip stale to force the next rebuild.
 */
#include "Runtime/Camera/LineRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/ImmediateDraws.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Sprites/LineRendererModule.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"

const char* const kLineSetVertexCountNegativeMessage = "LineRenderer.SetVertexCount: Vertex count can't be set to negative value!";
const char* const kLineSetPositionOutOfBoundsMessage = "LineRenderer.SetPosition index out of bounds!";

namespace
{
struct StoredPoint
{
    Vector3f& p;
    static const char* GetTypeString() { return "Vector3f"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(p.x, "x");
        t.Transfer(p.y, "y");
        t.Transfer(p.z, "z");
    }
};
// Owns its values, so a vector of these can be filled while reading, before the renderer's points
// are touched.
struct StoredPointValue
{
    float x = 0, y = 0, z = 0;
    static const char* GetTypeString() { return "Vector3f"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(x, "x");
        t.Transfer(y, "y");
        t.Transfer(z, "z");
    }
};

// A snapshot of everything one strip needs, so the worker never reads the renderer itself. It must
// stay alive until the fence has been synced, because the job description points at both the
// snapshot and its output.
struct LineStripJob
{
    Matrix4x4f worldMatrix;
    Matrix4x4f worldToCamera, cameraToWorld;
    ColorRGBA32 startColor, endColor;
    float startWidth = 1, endWidth = 1;
    bool useWorldSpace = false;
    const LinePoints* points = nullptr;   // one reference held
    std::vector<Vector3f> worldPoints;
    GeometryJobOutput output;
};

// Runs on a worker. Local points are first moved to world space in the job's own buffer, leaving
// the shared block unmodified; points already in world space are used directly.
void BuildStripJob(void* data, GeometryJobOutput* output)
{
    LineStripJob& job = *static_cast<LineStripJob*>(data);
    const std::vector<Vector3f>& source = job.points->points;
    const Vector3f* points = source.data();
    if (!job.useWorldSpace)
    {
        job.worldPoints.resize(source.size());
        for (size_t i = 0; i < source.size(); ++i)
            job.worldPoints[i] = job.worldMatrix.MultiplyPoint3(source[i]);
        points = job.worldPoints.data();
    }
    // Without a vertex pointer there is nowhere to write, and with fewer than two points
    // BuildLineStrip would divide by zero.
    if (output->vertexPointer && source.size() >= 2)
        BuildLineStrip(points, static_cast<int>(source.size()), job.worldToCamera, job.cameraToWorld, job.startWidth, job.endWidth, job.startColor,
                       job.endColor, static_cast<LineVertex*>(output->vertexPointer));
}

// Cleanup hook of the render node. It frees the data AddAsRenderNode allocated, using the same
// memory label, and then releases the node's common properties.
void ReleaseLineNodeData(RenderNodeQueue& queue, size_t index)
{
    RenderNode& node = queue.GetNode(index);
    if (DynamicGeometryNodeData* data = static_cast<DynamicGeometryNodeData*>(node.customData))
        ORVAN_DELETE(data, kMemTempJobAlloc);
    node.customData = nullptr;
    ReleaseRenderNodeProperties(queue, index);
}

// Blends one colour channel and rounds to the nearest step: from 0 to 255 at t 0.5 gives 127.5,
// and adding 0.5 makes it 128. The clamp keeps the final cast within a byte.
uint8_t Lerp(uint8_t a, uint8_t b, float t)
{
    float c = ((1.0f - t) * (a / 255.0f) + t * (b / 255.0f));
    c = std::min(std::max(c, 0.0f), 1.0f);
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

// Lets code that knows just the module interface drive line renderers. An object of another class
// is ignored, and its position count reads as 0.
class EngineLineRendererModule final : public ILineRendererModule
{
public:
    int32_t GetPositionCount(Object& line) override
    {
        LineRenderer* l = dynamic_cast<LineRenderer*>(&line);
        return l ? l->GetVertexCount() : 0;
    }
    void SetWidths(Object& line, float start, float end) override
    {
        if (LineRenderer* l = dynamic_cast<LineRenderer*>(&line))
            l->SetWidth(start, end);
    }
    void SetPositionCount(Object& line, int32_t count) override
    {
        if (LineRenderer* l = dynamic_cast<LineRenderer*>(&line))
            l->SetVertexCount(count);
    }
    void SetPosition(Object& line, int32_t index, const Vector3f& position) override
    {
        if (LineRenderer* l = dynamic_cast<LineRenderer*>(&line))
            l->SetPosition(index, position);
    }
};
EngineLineRendererModule s_LineModule;
} // namespace

void InstallLineRendererModule() { SetLineRendererModule(&s_LineModule); }
void UninstallLineRendererModule()
{
    // Clears the slot only while this module is still the installed one, so a replacement set by
    // other code survives.
    if (GetLineRendererModule() == &s_LineModule)
        SetLineRendererModule(nullptr);
}

template <class TransferFunction>
void LineParameters::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(startWidth, "startWidth", 0x800);
    transfer.Transfer(endWidth, "endWidth", 0x800);
    transfer.Transfer(startColor, "m_StartColor");
    transfer.Transfer(endColor, "m_EndColor");
}

// Writes two vertices per point, so the output needs room for 2 * count entries, and count must be
// at least 2. Points are widened in camera space, where the eye is the origin, and then returned
// to world space through C, the inverse of V.
void BuildLineStrip(const Vector3f* points, int count, const Matrix4x4f& V, const Matrix4x4f& C, float w0, float w1, ColorRGBA32 c0, ColorRGBA32 c1,
                    LineVertex* out)
{
    Vector3f d(0, 0, 0);
    for (int i = 0; i < count; ++i)
    {
        // Runs from 0 at the first point to 1 at the last, by index and not by distance: five
        // points give 0, 0.25, 0.5, 0.75 and 1, however unevenly they are spaced.
        const float t = static_cast<float>(i) / static_cast<float>(count - 1);
        const float h = ((1.0f - t) * w0 + t * w1) * 0.5f;
        const ColorRGBA32 color(Lerp(c0.r, c1.r, t), Lerp(c0.g, c1.g, t), Lerp(c0.b, c1.b, t), Lerp(c0.a, c1.a, t));
        const Vector3f P = V.MultiplyPoint3(points[i]);
        // The last point keeps the previous segment's direction.
        if (i < count - 1)
            d = P - V.MultiplyPoint3(points[i + 1]);
        // These are x and y of the cross product of P and d, a direction at right angles to both
        // the view ray and the segment. For P (0, 0, -5) and d (-1, 0, 0) they are 0 and 5, which
        // normalise to (0, 1), so a horizontal line is widened vertically.
        float sx = P.y * d.z - P.z * d.y, sy = P.z * d.x - P.x * d.z;
        const float len2 = sx * sx + sy * sy;
        // The length is zero when the segment points straight at the eye or two neighbouring
        // points coincide. Both vertices then fall on the point itself, and no division by zero
        // spreads through the strip.
        if (len2 != 0.0f)
        {
            const float len = std::sqrt(len2);
            sx /= len, sy /= len;
        }
        const float ox = h * sx, oy = h * sy;
        out[2 * i] = LineVertex{C.MultiplyPoint3(Vector3f(P.x - ox, P.y - oy, P.z)), color, t, 1.0f};
        out[2 * i + 1] = LineVertex{C.MultiplyPoint3(Vector3f(P.x + ox, P.y + oy, P.z)), color, t, 0.0f};
    }
}

LineRenderer::LineRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(label, mode, kRendererLine)
{
    m_RendererFlags &= 0xFE1FFFu;
    m_Positions = ORVAN_NEW(LinePoints, label)(label);
    // A new line has no points yet. It becomes renderable through loading, Reset or SetVertexCount
    // once there are at least two.
    m_Renderable = false;
}

LineRenderer::~LineRenderer()
{
    // Drops this object's reference instead of deleting the block, since a strip job can hold
    // another one.
    if (m_Positions)
        m_Positions->Release();
}

void LineRenderer::InitializeClass()
{
    GetEngineCallbacks().RegisterForRendererType(kRendererLine, &LineRenderer::PrepareGeometry);
    InstallLineRendererModule();
}

void LineRenderer::CleanupClass()
{
    GetEngineCallbacks().rendererTypeCameraUpdate[kRendererLine].Unregister(&LineRenderer::PrepareGeometry);
    UninstallLineRendererModule();
}

template <class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The points and parameters contain no object references, so a remapping pass has nothing to
    // visit here.
    if constexpr (!TransferFunction::kIsRemapping)
    {
        // The points: read into a private record, written from the current one.
        std::vector<StoredPointValue> points;
        if constexpr (!TransferFunction::kIsReading)
        {
            points.resize(m_Positions->points.size());
            for (size_t i = 0; i < points.size(); ++i)
                points[i] = StoredPointValue{m_Positions->points[i].x, m_Positions->points[i].y, m_Positions->points[i].z};
        }
        transfer.Transfer(points, "m_Positions", 0x800);
        transfer.Transfer(m_Parameters, "m_Parameters", 0x800);
        transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
        {
            // Detaching comes before the resize, so a block still referenced elsewhere keeps its
            // old points.
            UnsharePoints();
            m_Positions->points.resize(points.size());
            for (size_t i = 0; i < points.size(); ++i)
                m_Positions->points[i] = Vector3f(points[i].x, points[i].y, points[i].z);
        }
    }
}
ORVAN_IMPLEMENT_SERIALIZE(LineRenderer)

void LineRenderer::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    SetRenderable(m_Positions->points.size() > 1);
    if (!(awakeMode & 1))
        MarkSceneNodeDirty();
}

void LineRenderer::Reset()
{
    Super::Reset();
    m_UseWorldSpace = true;
    UnsharePoints();
    m_Positions->points = {Vector3f(0, 0, 0), Vector3f(0, 0, 1)};
    m_Parameters.startColor = m_Parameters.endColor = ColorRGBA32(255, 255, 255, 255);
    SetRenderable(true);
}

// Copy on write: a sole owner edits in place, while a shared block is copied and the old one
// released to its other holders. Every change to the points has to call this first, or a running
// job could see its input move.
void LineRenderer::UnsharePoints()
{
    if (m_Positions->GetRefCount() == 1)
        return;
    const MemoryLabel label = m_Positions->GetMemoryLabel();
    LinePoints* copy = ORVAN_NEW(LinePoints, label)(label);
    copy->points = m_Positions->points;
    m_Positions->Release();
    m_Positions = copy;
}

// Existing points survive a resize and new ones start at the origin: growing from 2 to 4 keeps the
// first two and adds two at (0, 0, 0). A negative count is logged and then treated as 0, which
// empties the line and stops it from rendering.
void LineRenderer::SetVertexCount(int count)
{
    if (count < 0)
    {
        ErrorString(kLineSetVertexCountNegativeMessage);
        count = 0;
    }
    QueueSceneRefresh(true);
    UnsharePoints();
    m_Positions->points.resize(static_cast<size_t>(count), Vector3f(0, 0, 0));
    SetRenderable(count > 1);
    m_BoundsDirty = 1;
    m_StripStale = true;
    MarkSceneNodeDirty();
}

// An index outside the current count is reported and changes no point; the list never grows here,
// so SetVertexCount has to come first.
void LineRenderer::SetPosition(int index, const Vector3f& point)
{
    UnsharePoints();
    QueueSceneRefresh(true);
    if (index >= 0 && static_cast<size_t>(index) < m_Positions->points.size())
        m_Positions->points[static_cast<size_t>(index)] = point;
    else
        ErrorString(kLineSetPositionOutOfBoundsMessage);
    m_BoundsDirty = 1;
    m_StripStale = true;
    MarkSceneNodeDirty();
}

void LineRenderer::SetWidth(float start, float end)
{
    m_Parameters.startWidth = start;
    m_Parameters.endWidth = end;
    m_StripStale = true;
    MarkSceneNodeDirty();
}

// Colours are written into the strip's vertices, so a change makes the strip stale. The bounds
// don't depend on them.
void LineRenderer::SetColors(const ColorRGBA32& start, const ColorRGBA32& end)
{
    m_Parameters.startColor = start;
    m_Parameters.endColor = end;
    m_StripStale = true;
}

// The same points now mean different places, so both the bounds and the strip have to be worked
// out again.
void LineRenderer::SetUseWorldSpace(bool on)
{
    m_UseWorldSpace = on;
    m_BoundsDirty = 1;
    m_StripStale = true;
    MarkSceneNodeDirty();
}

void LineRenderer::UpdateTransformInfo()
{
    if (m_TransformDirty)
    {
        const Transform& t = GetTransformForRendering();
        m_TransformType = t.GetWorldScaleClass();
        t.GetLocalToWorldMatrix(m_WorldMatrix);
    }
    if (!m_BoundsDirty)
        return;
    const std::vector<Vector3f>& pts = m_Positions->points;
    Vector3f lo(0, 0, 0), hi(0, 0, 0);
    if (!pts.empty())
    {
        // Starting from the first point keeps the origin out of the box. Points (1, 0, 0) and (3,
        // 2, 0) give centre (2, 1, 0) and extent (1, 1, 0); an empty line gives a zero-sized box
        // at the origin.
        lo = hi = pts[0];
        for (const Vector3f& p : pts)
        {
            lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
    }
    const AABB box((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    if (!m_UseWorldSpace)
    {
        m_LocalAABB = box;
        TransformAABB(m_LocalAABB, m_WorldMatrix, m_WorldAABB);
    }
    else
    {
        m_WorldAABB = box;
        Matrix4x4f inverse;
        // A matrix that can't be inverted, for example one with zero scale, falls back to
        // identity, so the local box then equals the world box.
        if (!m_WorldMatrix.InvertAffine(inverse))
            inverse = Matrix4x4f::identity;
        TransformAABB(box, inverse, m_LocalAABB);
    }
}

void LineRenderer::RefreshSceneMembership()
{
    Renderer::RefreshSceneMembership();
    if (m_BoundsDirty)
        MarkSceneNodeDirty();
}

// Returns -1 without adding a node when there are too few points for a strip. Otherwise the node
// gets its own copy of the chunk handle and offset, so a later rebuild for another camera doesn't
// alter nodes already queued.
int LineRenderer::AddAsRenderNode(RenderNodeQueue& queue, float lodFade)
{
    if (m_Positions->points.size() < 2)
        return -1;
    const int index = Renderer::AddAsRenderNode(queue, lodFade);
    RenderNode& node = queue.GetNode(static_cast<size_t>(index));
    DynamicGeometryNodeData* data = ORVAN_NEW(DynamicGeometryNodeData, kMemTempJobAlloc)();
    data->chunk = m_Chunk;
    data->firstVertexByte = m_FirstVertexByte;
    // The count the strip was written with: the points may have changed since, for a later camera.
    data->vertexCount = m_StripVertexCount;
    node.customData = data;
    node.draw = &DynamicGeometryNodeRender;
    node.drawBatch = &DynamicGeometryBatchRender;
    node.batchFlags = 1;
    node.cleanup = &ReleaseLineNodeData;
    return index;
}

// Tells PrepareGeometryFor whether the stored strip can be reused. Its vertices face one
// particular camera, so any change of view, clip or object matrix calls for a rebuild. Just one
// strip is remembered per line, so two cameras with different views in the same frame each cause a
// build. The bitwise comparison also treats 0.0 and -0.0 as different, which costs no more than an
// extra rebuild.
bool LineRenderer::StripIsCurrent(const Matrix4x4f& V, const Matrix4x4f& clip, uint32_t cullingMask) const
{
    // A chunk lives for the frame it was written in. The recording device's handles name the
    // worker's chunk and never expire by themselves, so the frame is checked here too.
    if (m_StripStale || m_Chunk.id == -1 || !DynamicVBO::IsHandleValid(m_Chunk) || m_ChunkFrame != DynamicVBO::GetCurrentFrame() ||
        m_CachedCullingMask != cullingMask)
        return false;
    // Bit for bit, all sixteen values.
    return std::memcmp(V.GetPtr(), m_CachedWorldToCamera.GetPtr(), 64) == 0 && std::memcmp(clip.GetPtr(), m_CachedWorldToClip.GetPtr(), 64) == 0 &&
           std::memcmp(GetWorldMatrix().GetPtr(), m_CachedObjectToWorld.GetPtr(), 64) == 0;
}

void LineRenderer::PrepareGeometry(BaseRenderer* const* renderers, int count, Camera* camera, const Matrix4x4f& worldToCamera)
{
    if (!camera)
        return;
    const Matrix4x4f clip = camera->GetProjectionMatrix() * worldToCamera;
    PrepareGeometryFor(renderers, count, worldToCamera, clip, camera->GetCullingMask());
}

// Collects the outdated lines, schedules their strips together into one chunk and waits for them.
// A line that is current or has fewer than two points is passed over and keeps its cached state.
void LineRenderer::PrepareGeometryFor(BaseRenderer* const* renderers, int count, const Matrix4x4f& V, const Matrix4x4f& clip, uint32_t cullingMask)
{
    if (count <= 0 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f C;
    if (!V.InvertAffine(C))
        C = Matrix4x4f::identity;
    // Allocated before the loop because each job description carries its id. It therefore has to
    // be given back when no line turns out to need a job.
    const uint32_t fence = device.AllocateGeometryJobFence();
    std::vector<LineStripJob*> jobs;
    std::vector<LineRenderer*> updated;
    std::vector<GeometryJobDescription> descriptions;
    uint32_t offset = 0;
    for (int i = 0; i < count; ++i)
    {
        LineRenderer* line = static_cast<LineRenderer*>(static_cast<Renderer*>(renderers[i]));
        if (line->StripIsCurrent(V, clip, cullingMask))
            continue;
        const size_t n = line->m_Positions->points.size();
        if (n < 2)
            continue;
        LineStripJob* job = ORVAN_NEW(LineStripJob, kMemTempJobAlloc)();
        job->worldMatrix = line->GetWorldMatrix();
        job->useWorldSpace = line->m_UseWorldSpace;
        // This reference keeps the points alive and makes the count exceed one, so an edit through
        // UnsharePoints copies the block instead of changing the job's input.
        line->m_Positions->AddRef();
        job->points = line->m_Positions;
        job->startColor = line->m_Parameters.startColor;
        job->endColor = line->m_Parameters.endColor;
        job->startWidth = line->m_Parameters.startWidth;
        job->endWidth = line->m_Parameters.endWidth;
        job->worldToCamera = V;
        job->cameraToWorld = C;
        GeometryJobDescription d;
        d.fenceId = fence;
        d.output = &job->output;
        d.jobData = job;
        d.vertexStride = sizeof(LineVertex);
        d.vertexCount = static_cast<uint32_t>(2 * n);
        descriptions.push_back(d);
        jobs.push_back(job);
        // Strips lie one behind another in the order of the descriptions. Each point takes 48
        // bytes, two vertices of 24, so lines of 3 and 2 points start at bytes 0 and 144 and end
        // at 240.
        line->m_FirstVertexByte = offset;
        line->m_CachedWorldToCamera = V;
        line->m_CachedWorldToClip = clip;
        line->m_CachedCullingMask = cullingMask;
        line->m_CachedObjectToWorld = job->worldMatrix;
        line->m_StripVertexCount = static_cast<uint32_t>(2 * n);
        line->m_StripStale = false;
        offset += static_cast<uint32_t>(48 * n);
        updated.push_back(line);
    }
    if (jobs.empty())
    {
        device.ReleaseGeometryJobFence(fence);
        return;
    }
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&BuildStripJob, descriptions.data(), static_cast<int>(descriptions.size()), kPrimitiveTriangleStrip, &chunk);
    // Waiting here is what allows the loops below to delete the jobs and drop their point
    // references.
    device.SyncGeometryJobFence(fence);
    // The chunk is known only after scheduling, so the handle and frame are filled in afterwards.
    // All updated lines share the chunk and differ in their byte offset.
    for (LineRenderer* line : updated)
    {
        line->m_Chunk = chunk;
        line->m_ChunkFrame = DynamicVBO::GetCurrentFrame();
    }
    for (LineStripJob* job : jobs)
    {
        job->points->Release();
        ORVAN_DELETE(job, kMemTempJobAlloc);
    }
}
