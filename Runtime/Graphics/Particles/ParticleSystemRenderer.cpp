/*
 * Turns the live particles of each system into vertices for one camera and draws them later
 * through render nodes. PrepareGeometry waits for the particle update, takes a reference on each
 * system's shared arrays, schedules jobs that write quads or mesh copies into dynamic chunks,
 * waits for them and stores chunk, offset and count in the renderer. AddAsRenderNode has to follow
 * in the same frame: it copies those values into a node, or answers -1 when they are missing. The
 * node's draw callbacks then cut the geometry into ranges, with quads in world space and mesh
 * particles in the system's space.
 */
#include "Runtime/Graphics/Particles/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Particles/ParticlesModule.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace particle_render_detail
{
// A quad has 4 vertices, so 16384 quads use the indices 0 to 65535, exactly the range of a 16-bit
// index. A larger value would wrap the index pattern written by RunQuadJob.
constexpr uint32_t kQuadsPerDraw = 16384;

// Serializes a vector as three named floats. It holds a reference, so reading through the
// temporary in ParticleSystemRenderer::Transfer writes straight into the settings.
struct PivotField
{
    Vector3f& v;
    static const char* GetTypeString() { return "Vector3f"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(v.x, "x");
        t.Transfer(v.y, "y");
        t.Transfer(v.z, "z");
    }
};

// The input of one geometry job, copied on the main thread so that the job reads neither the
// renderer nor the component. PrepareGeometryFor allocates it and may free it only after the
// fence, because the scheduled description points at both the job and its output.
struct QuadJob
{
    ParticleGeometryParams params;
    ParticleRenderSettings settings;
    SharedParticles* shared = nullptr;   // one reference held; null for the index job
    size_t count = 0;
    // Number of quads the index job writes a pattern for; it stays 0 in particle jobs.
    uint32_t indexQuads = 0;
    GeometryJobOutput output;
    // Mesh particles: the plan (a reference held on each mesh's data) and the system's space.
    bool mesh = false;
    bool moveWithTransform = true;
    MeshParticlePlan plan;
    // Set for mesh jobs only, so that the main thread can hand the offsets and the chunk back;
    // RunQuadJob does not touch it.
    ParticleSystemRenderer* renderer = nullptr;
};

Vector3f Mul3(const Matrix4x4f& m, const Vector3f& v) { return m.MultiplyVector3(v); }

// The comparison is strict, so with minLength 0 a zero vector still gives zero instead of dividing
// by zero, and a NaN length gives zero as well.
Vector3f NormalizeOrZero(const Vector3f& v, float minLength = 1e-5f)
{
    const float l = Magnitude(v);
    return l > minLength ? v / l : Vector3f(0, 0, 0);
}

// Runs on a job thread in one of three forms: the index pattern when shared is null, mesh
// particles when mesh is set, quads otherwise. The references taken in PrepareGeometryFor keep the
// arrays alive meanwhile and are released there, not here.
void RunQuadJob(void* data, GeometryJobOutput* output)
{
    QuadJob& job = *static_cast<QuadJob*>(data);
    if (!job.shared)
    {
        if (uint16_t* ip = static_cast<uint16_t*>(output->indexPointer))
            for (uint32_t q = 0; q < job.indexQuads; ++q)
            {
                // Two triangles per quad over its corners 0-1-2 and 0-2-3: quad 1 gives 4, 5, 6,
                // 4, 6, 7. Since indexQuads is capped at kQuadsPerDraw, the last value is at most
                // 65535.
                const uint16_t b = static_cast<uint16_t>(4 * q);
                const uint16_t tri[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), b, static_cast<uint16_t>(b + 2),
                                         static_cast<uint16_t>(b + 3)};
                std::memcpy(ip + 6 * q, tri, sizeof(tri));
            }
        return;
    }
    if (!output->vertexPointer)
        return;
    ParticleArrays& ps = job.shared->arrays;
    // The output was sized for job.count, and the arrays hold ps.Count(); taking the smaller keeps
    // the loops inside both.
    const size_t n = std::min(job.count, ps.Count());
    // Mesh particles were sorted before their sections were planned.
    if (!job.mesh && job.settings.sortMode >= 1 && job.settings.sortMode <= 3)
        SortParticlesForDrawing(ps, n, job.settings.sortMode, job.params.viewMatrix * job.params.systemToWorld);
    // One block of the job allocator for the frame's colours, sizes and sheet positions.
    const bool sheetWanted = job.shared->modules.uv.enabled;
    // One float array for the size, two more for separate y and z sizes, one for the sheet
    // position. With 100 particles and all of them in use that is 400 floats after 400 bytes of
    // colours.
    const size_t floats = n * (1 + (ps.has3DSize ? 2 : 0) + (sheetWanted ? 1 : 0));
    void* block = ORVAN_MALLOC(kMemTempJobAlloc, n * sizeof(ColorRGBA32) + floats * sizeof(float) + 16);
    ColorRGBA32* colors = static_cast<ColorRGBA32*>(block);
    float* next = reinterpret_cast<float*>(colors + n);
    // Without separate axis sizes all three pointers name the same array, so the y size read by
    // GenerateParticleQuads is the x size.
    float* axes[3] = {next, next, next};
    next += n;
    if (ps.has3DSize)
    {
        axes[1] = next;
        axes[2] = next + n;
        next += 2 * n;
    }
    // Stays null when the sheet module is off; the later code takes null to mean that the whole
    // texture is used.
    float* sheet = sheetWanted ? next : nullptr;
    ApplyParticleRenderModules(job.shared->modules, ps, colors, axes, sheet, n);
    if (job.mesh)
        GenerateMeshParticles(job.plan, job.params, job.settings, job.moveWithTransform, ps, colors, axes, sheet, static_cast<uint8_t*>(output->vertexPointer),
                              static_cast<uint16_t*>(output->indexPointer));
    else
        GenerateParticleQuads(job.params, job.settings, ps, colors, axes[0], axes[1], sheet, n, static_cast<ParticleVertex*>(output->vertexPointer));
    ORVAN_FREE(kMemTempJobAlloc, block);
}

struct ParticleNodeData
{
    DynamicVBOChunkHandle chunk;
    uint32_t vertexOffset = 0;
    uint32_t count = 0;
    // Mesh particles: drawn in the system's space, one range per section.
    bool mesh = false;
    uint32_t indexOffset = 0;
    Matrix4x4f systemMatrix = Matrix4x4f::identity;
    MeshParticlePlan plan;
};

// Draws the sections of one mesh node, each as a range of the same chunk. Quad nodes, empty nodes
// and plans without a declaration return before the world matrix is changed.
void DrawMeshNode(GfxDevice& device, const ChannelAssignments& channels, const RenderNode& node)
{
    const ParticleNodeData* d = static_cast<const ParticleNodeData*>(node.customData);
    if (!d || !d->mesh || d->count == 0 || d->plan.sectionCount == 0 || !d->plan.declaration)
        return;
    device.SetWorldMatrixAndType(d->systemMatrix, 0);
    if (node.propertySheet)
        device.ApplyShaderPropertiesShared(*node.propertySheet);
    DynamicVBODrawParams ranges[kMaxMeshParticleSections];
    int n = 0;
    for (int k = 0; k < d->plan.sectionCount; ++k)
    {
        // sectionVertices holds running totals, so a section starts where the one before it ended.
        // Totals of 60000 and 90000 give a second section that starts at vertex 60000 and has
        // 30000 vertices.
        const uint32_t v0 = k ? static_cast<uint32_t>(d->plan.sectionVertices[k - 1]) : 0u;
        const uint32_t i0 = d->plan.SectionFirstIndex(k);
        DynamicVBODrawParams& p = ranges[n];
        p.stride = d->plan.stride;
        p.firstVertex = d->vertexOffset + v0 * d->plan.stride;
        p.vertexCount = static_cast<uint32_t>(d->plan.sectionVertices[k]) - v0;
        // An index is two bytes wide, hence the factor 2 from index number to byte offset.
        p.firstIndexByte = d->indexOffset + 2 * i0;
        p.indexCount = static_cast<uint32_t>(d->plan.sectionIndices[k]) - i0;
        // An empty section does not advance n, so its slot is overwritten by the next section and
        // never reaches the device.
        if (p.vertexCount > 0 && p.indexCount > 0)
            ++n;
    }
    if (n > 0)
        device.GetDynamicVBO().DrawChunk(d->chunk, channels, d->plan.channelMask, d->plan.declaration, ranges, n);
}

// Describes ParticleVertex to the device, so the offsets here have to change together with that
// struct. The tangent channel carries no tangent: its four floats from byte 36 are the room for
// the second texture coordinate, the blend and the rotation that GenerateParticleQuads writes.
VertexDeclaration* ParticleDeclaration(GfxDevice& device)
{
    ChannelLayout l;
    l.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    l.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    l.channels[kShaderChannelColor] = {0, 24, kChannelFormatColor, 4};
    l.channels[kShaderChannelTexCoord0] = {0, 28, kChannelFormatFloat, 2};
    l.channels[kShaderChannelTangent] = {0, 36, kChannelFormatFloat, 4};
    return device.GetVertexDeclaration(l);
}

constexpr int kRangesPerDraw = 32;

// Collects ranges of several quad nodes for one device call. All of them are drawn from the chunk
// of first, so nodes from different chunks must not share a batch.
struct RangeBatch
{
    DynamicVBODrawParams ranges[kRangesPerDraw];
    int count = 0;
    const ParticleNodeData* first = nullptr;
};

// Sends the collected ranges and empties the batch, doing nothing when there are none. It leaves
// first set, so a batch that fills up goes on with the same chunk.
void FlushRanges(GfxDevice& device, const ChannelAssignments& channels, RangeBatch& b)
{
    if (b.first && b.count > 0)
        device.GetDynamicVBO().DrawChunk(b.first->chunk, channels, kParticleVertexChannelMask, ParticleDeclaration(device), b.ranges, b.count);
    b.count = 0;
}

// All quad renderers of a camera share one chunk: their ranges go to the device together.
void AppendNode(GfxDevice& device, const ChannelAssignments& channels, RangeBatch& b, const RenderNode& node)
{
    const ParticleNodeData* d = static_cast<const ParticleNodeData*>(node.customData);
    if (d && d->mesh)
        return;
    // Applied before the test for an empty node, so a node without particles still sets its
    // properties.
    if (node.propertySheet)
        device.ApplyShaderPropertiesShared(*node.propertySheet);
    if (!d || d->count == 0)
        return;
    if (!b.first)
        b.first = d;
    // Devices with native quads draw without indices, which is why the index count below is 0 for
    // them; PrepareGeometryFor makes no index job in that case.
    const bool native = GetGfxDeviceCaps().hasNativeQuads;
    // Cuts the node into draws that 16-bit indices can address: 40000 quads become ranges of
    // 16384, 16384 and 7232.
    for (uint32_t first = 0; first < d->count; first += kQuadsPerDraw)
    {
        // The flush has to come before the next slot is taken, or the write would run past the end
        // of ranges.
        if (b.count == kRangesPerDraw)
            FlushRanges(device, channels, b);
        const uint32_t n = std::min(kQuadsPerDraw, d->count - first);
        DynamicVBODrawParams& p = b.ranges[b.count++];
        p.stride = sizeof(ParticleVertex);
        p.firstVertex = d->vertexOffset + first * 4u * static_cast<uint32_t>(sizeof(ParticleVertex));
        p.vertexCount = 4 * n;
        // Each range starts again at the first index and moves its first vertex instead, so one
        // pattern of at most kQuadsPerDraw quads serves all ranges and all systems in the chunk.
        p.firstIndexByte = 0;
        p.indexCount = native ? 0 : 6 * n;
    }
}

// Draws a single node. Either DrawMeshNode or AppendNode ignores it, depending on its kind, so
// both can be called without asking which it is.
void ParticleNodeRender(RenderNodeQueue& queue, uint32_t nodeIndex, const ChannelAssignments& channels, int)
{
    GfxDevice& device = GetGfxDevice();
    DrawMeshNode(device, channels, queue.GetNode(nodeIndex));
    // Quad vertices are already in world space, so the system matrix a mesh draw may have left
    // behind must be replaced by identity.
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    RangeBatch b;
    AppendNode(device, channels, b, queue.GetNode(nodeIndex));
    FlushRanges(device, channels, b);
}

// Draws a batch in two passes over the same entries. Mixing the kinds in one pass would need a
// change of world matrix between them and would break up the shared quad ranges.
void ParticleBatchRender(RenderNodeQueue& queue, const RenderNodeBatch& batch, const ChannelAssignments& channels)
{
    GfxDevice& device = GetGfxDevice();
    // Mesh nodes first, each in its system's space; then every quad node together.
    for (uint32_t i = 0; i < batch.count; ++i)
        DrawMeshNode(device, channels, queue.GetNode(batch.entries[i].nodeIndex));
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    RangeBatch b;
    for (uint32_t i = 0; i < batch.count; ++i)
        AppendNode(device, channels, b, queue.GetNode(batch.entries[i].nodeIndex));
    FlushRanges(device, channels, b);
}

// Cleanup callback of the node made by AddAsRenderNode. The label must match the one used for the
// allocation there; a null pointer is skipped, and clearing it afterwards leaves nothing to free
// twice.
void ReleaseParticleNodeData(RenderNodeQueue& queue, size_t index)
{
    RenderNode& node = queue.GetNode(index);
    if (ParticleNodeData* d = static_cast<ParticleNodeData*>(node.customData))
        ORVAN_DELETE(d, kMemTempJobAlloc);
    node.customData = nullptr;
    ReleaseRenderNodeProperties(queue, index);
}

// The rotation of the Euler angles (a, b, c), column-major.
void EulerMatrix(float a, float b, float c, float E[9])
{
    const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c), sc = std::sin(c);
    // Turns about z by c first, then about x by a, then about y by b. Each group of three is the
    // image of one axis, and zero angles give the identity.
    E[0] = cb * cc + sa * sb * sc;
    E[1] = ca * sc;
    E[2] = sa * cb * sc - sb * cc;
    E[3] = sb * sa * cc - cb * sc;
    E[4] = ca * cc;
    E[5] = sa * cb * cc + sb * sc;
    E[6] = ca * sb;
    E[7] = -sa;
    E[8] = ca * cb;
}
} // namespace particle_render_detail

// ---------------------------------------------------------------- geometry

void FillParticleGeometryParams(ParticleGeometryParams& p, const ParticleRenderSettings& s, const Matrix4x4f& view, bool orthographic, float W, float F,
                                const Matrix4x4f& systemToWorld, const Matrix4x4f& transformRotation, const Vector3f& shapeScale)
{
    using particle_render_detail::Mul3;
    using particle_render_detail::NormalizeOrZero;
    p.viewMatrix = view;
    // A view that cannot be inverted gives the zero matrix, so offsets built from the camera axes
    // become zero instead of undefined.
    if (!view.InvertAffine(p.cameraToWorld))
        p.cameraToWorld.SetZero();
    p.systemToWorld = systemToWorld;
    p.transformRotation = transformRotation;
    p.shapeScale = shapeScale;
    // The third row of this product gives the view-space z of a system-space position with four
    // multiplications, without transforming the whole point. It is negative in front of the
    // camera.
    const Matrix4x4f sv = view * systemToWorld;
    p.depthRow[0] = sv.Get(2, 0);
    p.depthRow[1] = sv.Get(2, 1);
    p.depthRow[2] = sv.Get(2, 2);
    p.depthRow[3] = sv.Get(2, 3);
    if (orthographic)
    {
        // In an orthographic view the visible width W is the same at every depth, so the limits
        // are constants: with W = 20 a maxParticleSize of 0.5 allows a size of 10.
        p.minSizeSlope = p.maxSizeSlope = 0.0f;
        p.minSizeConstant = s.minParticleSize * W;
        p.maxSizeConstant = s.maxParticleSize * W;
    }
    else
    {
        // W is the visible width at distance F, so -W / F times the negative depth is the width at
        // that depth. With W / F = 1.2 and depth -10 the view is 12 wide, and a maxParticleSize of
        // 0.5 allows a size of 6.
        p.minSizeSlope = s.minParticleSize * -W / F;
        p.maxSizeSlope = s.maxParticleSize * -W / F;
        p.minSizeConstant = p.maxSizeConstant = 0.0f;
    }
    // A far distance of 0 makes the slopes non-finite. A huge minimum and a tiny maximum replace
    // them, and GenerateParticleQuads then shrinks the particles to practically nothing instead of
    // writing infinite positions.
    for (float* v : {&p.minSizeSlope, &p.minSizeConstant})
        if (!std::isfinite(*v))
            *v = 3.4028235e38f;
    for (float* v : {&p.maxSizeSlope, &p.maxSizeConstant})
        if (!std::isfinite(*v))
            *v = 1.1754944e-38f;
    // Both axes are stored in view space, because GenerateParticleQuads turns them back into the
    // world through the camera matrix. Vertical billboards keep world up as one axis; the other
    // branch, which serves horizontal ones, spans the world's x-z plane.
    if (s.renderMode == kParticleVerticalBillboard)
    {
        p.axisA = Mul3(view, NormalizeOrZero(Vector3f(view.Get(2, 2), 0.0f, -view.Get(0, 2))));
        p.axisB = Mul3(view, Vector3f(0, 1, 0));
    }
    else
    {
        p.axisA = Mul3(view, Vector3f(-1, 0, 0));
        p.axisB = Mul3(view, Vector3f(0, 0, 1));
    }
    // Maps 0..1 to an angle of 0 to 90 degrees that blends the normals. At 1 the bend is 0 and the
    // corners share the facing normal; at 0 the facing part vanishes and the normals point
    // outwards along the corners.
    const float nd = std::min(std::max(s.normalDirection, 0.0f), 1.0f) * 1.5707963f;
    p.normalBend = std::cos(nd) * (s.renderMode == kParticleBillboard ? 0.70710677f : 1.0f);
    Vector3f w(0, 0, 1);
    if (s.renderMode == kParticleHorizontalBillboard || s.renderMode == kParticleVerticalBillboard)
        w = Mul3(view, NormalizeOrZero(Cross(p.axisA, p.axisB)));
    p.facingNormal = Mul3(p.cameraToWorld, w) * std::sin(nd);
}

// Reorders the first n particles in place, in all their arrays, so particle indices taken before
// the call no longer name the same particles. Equal keys may end up in either order. Mode 1 puts
// the farthest first, mode 2 the lowest age percentage, and other values the highest; callers pass
// only 1 to 3.
void SortParticlesForDrawing(ParticleArrays& ps, size_t n, int sortMode, const Matrix4x4f& systemToView)
{
    if (n < 2)
        return;
    struct Entry
    {
        uint32_t index;
        uint32_t key;
    };
    // One block holds the entries and, behind them, the permutation, so the single free at the end
    // covers both.
    Entry* entries = static_cast<Entry*>(ORVAN_MALLOC(kMemTempJobAlloc, n * sizeof(Entry) + n * sizeof(uint32_t)));
    uint32_t* destination = reinterpret_cast<uint32_t*>(entries + n);
    // The third row of the matrix is the direction in system space along which view depth grows.
    // Once it is normalized, distances along it are in system units.
    Vector3f axis(systemToView.Get(2, 0), systemToView.Get(2, 1), systemToView.Get(2, 2));
    const float length = Magnitude(axis);
    axis = length > 0.0f ? axis / length : Vector3f(0, 0, 0);
    Matrix4x4f inverse;
    if (!systemToView.InvertAffine(inverse))
        inverse.SetZero();
    const float cameraDepth = Dot(axis, inverse.GetPosition());
    for (size_t i = 0; i < n; ++i)
    {
        float key;
        // Depth relative to the camera, negative in front of it. Capping at a tiny negative value
        // puts everything at or behind the camera last and keeps the sign bit set in all keys.
        if (sortMode == 1)
            key = std::min(Dot(axis, ps.Position(i)) - cameraDepth, -1.1920929e-07f);
        else if (sortMode == 2)
            key = 100.0f - ps.agePercent[i];
        else
            key = ps.agePercent[i];
        uint32_t bits;
        // Compares floats as unsigned integers. Among negative values a larger magnitude has
        // larger bits, so -10 sorts before -2 in descending order; among positive values the
        // larger number comes first.
        std::memcpy(&bits, &key, 4);
        entries[i] = {static_cast<uint32_t>(i), bits};
    }
    std::sort(entries, entries + n, [](const Entry& a, const Entry& b) { return a.key > b.key; });
    // Inverts the sorted list: entries tells which particle belongs at place i, destination tells
    // where particle i has to go.
    for (size_t i = 0; i < n; ++i)
        destination[entries[i].index] = static_cast<uint32_t>(i);
    // Cycles of the permutation, by swaps in every array: no second copy of the particles.
    for (size_t i = 0; i < n; ++i)
        while (destination[i] != i)
        {
            // Each swap brings one particle to its final place, so there are fewer than n swaps.
            // With destination 2, 0, 1 the particles A, B, C become C, B, A and then B, C, A. Both
            // swaps are needed: without the second, destination would no longer describe the
            // particles.
            const size_t j = destination[i];
            ps.ForEachArray([i, j](auto& a) { std::swap(a[i], a[j]); });
            std::swap(destination[i], destination[j]);
        }
    ORVAN_FREE(kMemTempJobAlloc, entries);
}

// Fills the frame's own colours and sizes and lets the modules change those copies, so the stored
// values stay as the simulation left them and effects do not pile up from frame to frame. The copy
// has to come first, since the modules work on what is already in the arrays.
void ApplyParticleRenderModules(const ParticleRenderModules& m, const ParticleArrays& ps, ColorRGBA32* colors, float* sizes[3], float* sheet, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        colors[i] = ps.color[i];
        sizes[0][i] = ps.size[0][i];
    }
    // Without separate axis sizes, sizes[1] and sizes[2] may be the same array as sizes[0], so
    // they are left alone here.
    if (ps.has3DSize)
        for (size_t i = 0; i < n; ++i)
        {
            sizes[1][i] = ps.size[1][i];
            sizes[2][i] = ps.size[2][i];
        }
    if (m.color.enabled)
        m.color.Apply(ps, colors, n);
    if (m.colorBySpeed.enabled)
        m.colorBySpeed.Apply(ps, colors, n);
    if (m.size.enabled)
        m.size.Apply(ps, sizes, n);
    if (m.sizeBySpeed.enabled)
        m.sizeBySpeed.Apply(ps, sizes, n);
    if (m.uv.enabled && sheet)
        m.uv.ComputeSheetPositions(ps, sheet, n);
}

// Writes four vertices per particle to out, which must have room for 4 * count. The corners run
// top left, top right, bottom right, bottom left to match the index pattern, and the render mode
// decides how the corner offsets arise. Tile counts must be at least 1.
void GenerateParticleQuads(const ParticleGeometryParams& p, const ParticleRenderSettings& s, const ParticleArrays& ps, const ColorRGBA32* colors,
                           const float* sizes, const float* sizesY, const float* sheetFrames, size_t count, ParticleVertex* out)
{
    using particle_render_detail::Mul3;
    using particle_render_detail::NormalizeOrZero;
    if (s.renderMode > kParticleVerticalBillboard)
        return;
    // The axis matrix: alignment (billboards) or camera axes, world components scaled by the shape scale.
    Matrix4x4f A = p.cameraToWorld;
    if (s.renderMode == kParticleBillboard && s.renderAlignment == 1)
        A = Matrix4x4f::identity;
    else if (s.renderMode == kParticleBillboard && s.renderAlignment == 2)
        A = p.transformRotation;
    const float D[3] = {p.shapeScale.x, p.shapeScale.z, p.shapeScale.y};
    Vector3f M[3];
    for (int c = 0; c < 3; ++c)
        M[c] = Vector3f(A.Get(0, c) * D[0], A.Get(1, c) * D[1], A.Get(2, c) * D[2]);
    const auto mulM = [&M](const Vector3f& v) { return M[0] * v.x + M[1] * v.y + M[2] * v.z; };
    // A pivot shorter than about 0.003 counts as none. Separate axis sizes also rule out the short
    // path, because its corner formulas hold only for hx equal to hy.
    const bool pivotFree = SqrMagnitude(s.pivot) <= 1e-5f && !ps.has3DSize;
    const float tileW = 1.0f / static_cast<float>(p.tilesX), tileH = 1.0f / static_cast<float>(p.tilesY);
    const float tileCount = static_cast<float>(p.tilesX * p.tilesY);
    static const float kCorner[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // Billboards that all share one rotation turn their axes once, and their offsets point
    // the same ways for every particle (only the lengths differ), so the normals are shared.
    bool uniform = s.renderMode == kParticleBillboard && !ps.has3DRotation && pivotFree && count > 0;
    // Compares exactly, and stops at the first difference. The test count > 0 above protects the
    // reads of element 0 that follow.
    for (size_t i = 1; uniform && i < count; ++i)
        uniform = ps.rotation[2][i] == ps.rotation[2][0];
    float uniformCos = 1.0f, uniformSin = 0.0f;
    Vector3f uniformNormals[4];
    if (uniform)
    {
        uniformCos = std::cos(ps.rotation[2][0]);
        uniformSin = std::sin(ps.rotation[2][0]);
        // The corner directions for equal half sizes: at rotation 0 these are up-left and
        // up-right, and the other two corners are their negatives.
        const Vector3f e1 = NormalizeOrZero(M[0] * (uniformSin - uniformCos) + M[1] * (uniformSin + uniformCos), 0.0f);
        const Vector3f e2 = NormalizeOrZero(M[0] * (uniformSin + uniformCos) + M[1] * (uniformCos - uniformSin), 0.0f);
        uniformNormals[0] = p.facingNormal + e1 * p.normalBend;
        uniformNormals[1] = p.facingNormal + e2 * p.normalBend;
        uniformNormals[2] = p.facingNormal - e1 * p.normalBend;
        uniformNormals[3] = p.facingNormal - e2 * p.normalBend;
    }
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f local = ps.Position(i);
        const Vector3f c = p.systemToWorld.MultiplyPoint3(local);
        const float d = p.depthRow[0] * local.x + p.depthRow[1] * local.y + p.depthRow[2] * local.z + p.depthRow[3];
        // The smallest and largest size allowed at this particle's depth, in world units; one of
        // slope and constant is 0, depending on the projection.
        const float lo = p.minSizeSlope * d + p.minSizeConstant;
        const float hi = p.maxSizeSlope * d + p.maxSizeConstant;
        const float sx = sizes[i], sy = sizesY[i];
        const float m = sx < sy ? sy : sx;
        // Limits the larger of the two sizes. A negative lower limit, which a perspective view
        // gives behind the camera when minParticleSize is above 0, makes the particle vanish; a
        // negative upper limit sets no cap.
        float half = lo < 0.0f ? 0.0f : 0.5f * std::max(m, lo);
        if (hi >= 0.0f && 0.5f * hi < half)
            half = 0.5f * hi;
        // One factor for both axes keeps the proportions: sizes 2 and 1 with a maximum of 1.5 give
        // half = 0.75 and k = 0.375, so hx = 0.75 and hy = 0.375. A size of 0 gives k = 0, so the
        // minimum size does not bring such a particle back.
        const float k = m > 0.0f ? half / m : 0.0f;
        const float hx = sx * k, hy = sy * k;
        const float theta = ps.rotation[2][i];
        Vector3f v[4];
        Vector3f e1, e2;
        // A particle of zero size has no corner directions and takes the general path, where its
        // normals are the facing normal alone. Sheet animation needs texture coordinates per
        // particle, so it goes that way too.
        if (uniform && hx > 0.0f && !(p.uvChannelMask && sheetFrames))
        {
            // The pivot-free 2D path with the shared cosine and sine; sizes are square or not
            // alike for every particle in that path (hx for x, hy for y).
            const float pp = hx * uniformSin, q = hy * uniformCos;
            const Vector3f o1 = M[0] * (pp - q) + M[1] * (pp + q);
            const Vector3f o2 = M[0] * (pp + q) + M[1] * (q - pp);
            ParticleVertex* o = out + 4 * i;
            const Vector3f corners[4] = {c + o1, c + o2, c - o1, c - o2};
            for (int j = 0; j < 4; ++j)
            {
                o[j].position = corners[j];
                o[j].normal = uniformNormals[j];
                o[j].color = colors[i];
                o[j].uv0[0] = o[j].uv1[0] = kCorner[j][0];
                o[j].uv0[1] = o[j].uv1[1] = kCorner[j][1];
                o[j].blend = 0.0f;
                o[j].rotation = theta;
            }
            continue;
        }
        if (s.renderMode == kParticleBillboard)
        {
            Vector3f R, U, Fw;
            if (ps.has3DRotation)
            {
                float E[9];
                // The angles are negated so that with x and y at 0 the axes R and U equal those of
                // the branch for a single rotation.
                particle_render_detail::EulerMatrix(-ps.rotation[0][i], -ps.rotation[1][i], -theta, E);
                R = mulM(Vector3f(E[0], E[1], E[2]));
                U = mulM(Vector3f(E[3], E[4], E[5]));
                Fw = mulM(Vector3f(E[6], E[7], E[8]));
            }
            else
            {
                const float ct = std::cos(theta), st = std::sin(theta);
                R = M[0] * ct - M[1] * st;
                U = M[0] * st + M[1] * ct;
                Fw = M[2];
            }
            if (pivotFree)
            {
                Vector3f o1, o2;
                if (ps.has3DRotation)
                {
                    o1 = R * -hx + U * hy;
                    o2 = R * hx + U * hy;
                }
                else
                {
                    const float pp = hx * std::sin(theta), q = hy * std::cos(theta);
                    o1 = M[0] * (pp - q) + M[1] * (pp + q);
                    o2 = M[0] * (pp + q) + M[1] * (q - pp);
                }
                v[0] = c + o1, v[1] = c + o2, v[2] = c - o1, v[3] = c - o2;
            }
            else
            {
                static const float kUV[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
                // The pivot shifts the quad in units of the particle's unlimited size, while k
                // scales only the corners. A pivot x of 0.5 with size 2 moves the quad by 1 along
                // R, whatever the screen size limits are.
                for (int j = 0; j < 4; ++j)
                    v[j] = c + R * (sx * (s.pivot.x + kUV[j][0] * k)) + U * (sy * (s.pivot.y + kUV[j][1] * k)) + Fw * (sx * s.pivot.z);
            }
            // Measured from the particle's position, not from the middle of the quad, so a pivot
            // tilts the normals as well.
            e1 = NormalizeOrZero(v[0] - c, 0.0f);
            e2 = NormalizeOrZero(v[1] - c, 0.0f);
        }
        else if (s.renderMode == kParticleStretch)
        {
            Vector3f h = p.viewMatrix.MultiplyPoint3(c);
            const Vector3f r = Mul3(p.viewMatrix, Mul3(p.systemToWorld, ps.Velocity(i)));
            const float r2 = SqrMagnitude(r);
            // A nearly still particle gets inv = 0, which avoids dividing by zero and drops the
            // lengthScale part of its tail.
            const float inv = r2 <= 1e-5f ? 0.0f : 1.0f / std::sqrt(r2);
            if (!pivotFree)
                h += r * (inv * sy * s.pivot.y);
            // The tail lies behind the head by speed * velocityScale + lengthScale * size. Speed
            // 4, scales 0.1 and 2 and size 0.5 give 0.4 + 1 = 1.4.
            Vector3f t = h - r * (s.velocityScale + s.lengthScale * sy * inv);
            // The x and y parts of the cross product of tail and head, seen from the camera: a
            // direction across the streak on screen. If both lie on one line of sight it is zero,
            // the division is skipped and the streak has no width.
            float sxv = h.z * t.y - h.y * t.z, syv = h.x * t.z - h.z * t.x;
            const float l = std::sqrt(sxv * sxv + syv * syv);
            if (l > 0.0f)
                sxv /= l, syv /= l;
            sxv *= hx, syv *= hx;
            if (!pivotFree)
            {
                h += Vector3f(sxv, syv, 0.0f) * (sx * s.pivot.x);
                t += Vector3f(sxv, syv, 0.0f) * (sx * s.pivot.x);
            }
            // Without a pivot the head is exactly the particle's position, so the way back from
            // view space and its rounding are avoided.
            const Vector3f head = pivotFree ? c : p.cameraToWorld.MultiplyPoint3(h);
            const Vector3f tail = p.cameraToWorld.MultiplyPoint3(t);
            const Vector3f w = mulM(Vector3f(sxv, syv, 0.0f));
            // Corners 0 and 3 are at the head and 1 and 2 at the tail, so the texture runs from
            // the head at u = 0 to the tail at u = 1.
            v[0] = head + w, v[1] = tail + w, v[2] = tail - w, v[3] = head - w;
            e1 = e2 = NormalizeOrZero(w, 0.0f);
        }
        else
        {
            // The extra 45 degrees points the offsets at the corners. Their length is the half
            // size itself, so a particle of size 1 gives a square with sides of about 0.71.
            const float phi = theta + 0.7853981f;
            const float cp = std::cos(phi), sp = std::sin(phi);
            Vector3f o1 = mulM(p.axisA * (hy * cp) + p.axisB * (hx * sp));
            Vector3f o2 = mulM(p.axisB * (hy * cp) - p.axisA * (hx * sp));
            if (!pivotFree)
            {
                // The pivot in particle sizes along the quad's two in-plane directions.
                const Vector3f shift = mulM(p.axisA * (sx * s.pivot.x) + p.axisB * (sy * s.pivot.y)) + M[2] * (sx * s.pivot.z);
                v[0] = c + shift + o1, v[1] = c + shift + o2, v[2] = c + shift - o1, v[3] = c + shift - o2;
            }
            else
                v[0] = c + o1, v[1] = c + o2, v[2] = c - o1, v[3] = c - o2;
            e1 = NormalizeOrZero(o1, 0.0f);
            e2 = NormalizeOrZero(o2, 0.0f);
        }
        // Opposite corners bend in opposite directions, which gives a flat quad a rounded look
        // under lighting.
        const Vector3f normals[4] = {p.facingNormal + e1 * p.normalBend, p.facingNormal + e2 * p.normalBend, p.facingNormal - e1 * p.normalBend,
                                     p.facingNormal - e2 * p.normalBend};
        float uv0[4][2], uv1[4][2];
        std::memcpy(uv0, kCorner, sizeof(uv0));
        std::memcpy(uv1, kCorner, sizeof(uv1));
        float blend = 0.0f;
        if (p.uvChannelMask && sheetFrames)
        {
            // Splits the sheet position into a frame and a blend towards the next. With 4 x 2
            // tiles a position of 0.7 gives 5.6, so frame 5 and blend 0.6. Negative and NaN
            // positions use frame 0, since converting them to unsigned would be undefined.
            const float f = sheetFrames[i] * tileCount;
            const uint32_t nf = f > 0.0f ? static_cast<uint32_t>(f) : 0u;
            blend = f - static_cast<float>(nf);
            const auto tile = [&](uint32_t frame, float uv[4][2]) {
                // Frames count from the top left, row by row, while v grows upwards. Frame 5 of 4
                // x 2 tiles is column 1, row 1: left 0.25, bottom 0.
                const float left = tileW * static_cast<float>(frame % p.tilesX);
                const float bottom = 1.0f - tileH - tileH * static_cast<float>(frame / p.tilesX);
                for (int j = 0; j < 4; ++j)
                {
                    uv[j][0] = left + kCorner[j][0] * tileW;
                    uv[j][1] = bottom + kCorner[j][1] * tileH;
                }
            };
            // Bit 0 of the mask puts the current frame into the first coordinates, bit 1 the
            // following frame into the second. A channel whose bit is clear keeps the full
            // texture.
            if (p.uvChannelMask & 1u)
                tile(nf, uv0);
            if (p.uvChannelMask & 2u)
                tile(nf + 1, uv1);
        }
        for (int j = 0; j < 4; ++j)
        {
            ParticleVertex& o = out[4 * i + static_cast<size_t>(j)];
            o.position = v[j];
            o.normal = normals[j];
            o.color = colors[i];
            o.uv0[0] = uv0[j][0], o.uv0[1] = uv0[j][1];
            o.uv1[0] = uv1[j][0], o.uv1[1] = uv1[j][1];
            o.blend = blend;
            o.rotation = theta;
        }
    }
}

// ---------------------------------------------------------------- component

ParticleSystemRenderer::ParticleSystemRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(label, mode, kRendererParticleSystem)
{
    // Stays out of rendering until RefreshSceneMembership finds a particle system on the same game
    // object.
    m_Renderable = false;
}

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

// Registers PrepareGeometry as the per-camera callback for this renderer type; CleanupClass has to
// unregister the same function.
void ParticleSystemRenderer::InitializeClass()
{
    GetEngineCallbacks().RegisterForRendererType(kRendererParticleSystem, &ParticleSystemRenderer::PrepareGeometry);
}

void ParticleSystemRenderer::CleanupClass()
{
    GetEngineCallbacks().rendererTypeCameraUpdate[kRendererParticleSystem].Unregister(&ParticleSystemRenderer::PrepareGeometry);
}

template <class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Settings.renderMode, "m_RenderMode");
    transfer.Transfer(m_Settings.sortMode, "m_SortMode");
    transfer.Transfer(m_Settings.minParticleSize, "m_MinParticleSize");
    transfer.Transfer(m_Settings.maxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_Settings.cameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_Settings.velocityScale, "m_VelocityScale");
    transfer.Transfer(m_Settings.lengthScale, "m_LengthScale");
    transfer.Transfer(m_Settings.sortingFudge, "m_SortingFudge");
    transfer.Transfer(m_Settings.normalDirection, "m_NormalDirection");
    transfer.Transfer(m_Settings.renderAlignment, "m_RenderAlignment");
    particle_render_detail::PivotField pivot{m_Settings.pivot};
    transfer.Transfer(pivot, "m_Pivot");
    transfer.Transfer(m_Meshes[0], "m_Mesh");
    transfer.Transfer(m_Meshes[1], "m_Mesh1");
    transfer.Transfer(m_Meshes[2], "m_Mesh2");
    transfer.Transfer(m_Meshes[3], "m_Mesh3");
    // Loaded values may be out of range, so they are corrected before other code reads them.
    if constexpr (TransferFunction::kIsReading)
        CheckConsistency();
}
ORVAN_IMPLEMENT_SERIALIZE(ParticleSystemRenderer)

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    ParticleRenderSettings& s = m_Settings;
    const auto finite = [](float& v, float fallback) {
        if (!std::isfinite(v))
            v = fallback;
    };
    // Non-finite values go first, because std::max and std::min as called below would pass a NaN
    // in their first argument through.
    finite(s.minParticleSize, 0.0f);
    finite(s.maxParticleSize, 0.5f);
    finite(s.cameraVelocityScale, 0.0f);
    finite(s.velocityScale, 0.0f);
    finite(s.lengthScale, 2.0f);
    finite(s.sortingFudge, 0.0f);
    finite(s.normalDirection, 1.0f);
    for (int k = 0; k < 3; ++k)
        finite(s.pivot[k], 0.0f);
    s.minParticleSize = std::max(s.minParticleSize, 0.0f);
    // Runs after the minimum is fixed, so the range is never inverted: a minimum of 0.8 with a
    // maximum of 0.5 raises the maximum to 0.8.
    s.maxParticleSize = std::max(s.maxParticleSize, s.minParticleSize);
    s.normalDirection = std::min(std::max(s.normalDirection, 0.0f), 1.0f);
}

void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    m_Settings = ParticleRenderSettings();
    for (PPtr<Mesh>& m : m_Meshes)
        m = PPtr<Mesh>();
    m_ParticleBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// Takes bounds in world space. Only the dirty flag is set here; the local box is worked out later
// in UpdateTransformInfo.
void ParticleSystemRenderer::SetParticleBounds(const AABB& bounds)
{
    m_ParticleBounds = bounds;
    m_BoundsDirty = 1;
    MarkSceneNodeDirty();
}

// The particle bounds are given in the world, so the local box is derived from them through the
// inverse matrix. The transform has to be refreshed first, because the bounds step inverts
// m_WorldMatrix.
void ParticleSystemRenderer::UpdateTransformInfo()
{
    if (m_TransformDirty)
    {
        const Transform& t = GetTransformForRendering();
        m_TransformType = t.GetWorldScaleClass();
        t.GetLocalToWorldMatrix(m_WorldMatrix);
    }
    if (m_BoundsDirty)
    {
        Matrix4x4f inverse;
        // A matrix that cannot be inverted, such as one with a scale of 0, leaves the local box
        // equal to the world box.
        if (!m_WorldMatrix.InvertAffine(inverse))
            inverse = Matrix4x4f::identity;
        TransformAABB(m_ParticleBounds, inverse, m_LocalAABB);
    }
    m_WorldAABB = m_ParticleBounds;
}

void ParticleSystemRenderer::RefreshSceneMembership()
{
    GameObject* go = GetGameObjectPtr();
    SetRenderable(go && go->QueryComponent<ParticleSystem>() != nullptr);
    Renderer::RefreshSceneMembership();
}

int ParticleSystemRenderer::AddAsRenderNode(RenderNodeQueue& queue, float lodFade)
{
    // Nothing was written for this frame's camera: no node.
    if (m_ChunkFrame != DynamicVBO::GetCurrentFrame() || !DynamicVBO::IsHandleValid(m_Chunk) || m_DrawCount == 0)
        return -1;
    // The base class makes the node; a negative index means there is none, and returning at once
    // avoids allocating data that no node would free.
    const int index = Renderer::AddAsRenderNode(queue, lodFade);
    if (index < 0)
        return index;
    RenderNode& node = queue.GetNode(static_cast<size_t>(index));
    // The node gets its own copy, so later changes to the renderer do not affect it.
    // ReleaseParticleNodeData, set as cleanup below, frees it.
    particle_render_detail::ParticleNodeData* data = ORVAN_NEW(particle_render_detail::ParticleNodeData, kMemTempJobAlloc)();
    data->chunk = m_Chunk;
    data->vertexOffset = m_VertexOffset;
    // Only geometry written this frame is drawn.
    data->count = m_DrawCount;
    if (m_Settings.renderMode == kParticleMesh)
    {
        data->mesh = true;
        data->indexOffset = m_IndexOffset;
        data->systemMatrix = m_SystemMatrix;
        data->plan = m_MeshPlan;
        // The draw reads no mesh data: the references belong to the job alone.
        for (MeshParticlePlan::Entry& e : data->plan.meshes)
            e.data = nullptr, e.indices = nullptr;
    }
    node.customData = data;
    node.draw = &particle_render_detail::ParticleNodeRender;
    node.drawBatch = &particle_render_detail::ParticleBatchRender;
    node.batchFlags = 1;
    node.cleanup = &particle_render_detail::ReleaseParticleNodeData;
    return index;
}

// True when the geometry written earlier in this frame fits the same view, projection and culling
// mask, so a repeated preparation can be skipped. Matrices are compared byte by byte; a difference
// such as -0 against 0 merely causes the work to be done again.
bool ParticleSystemRenderer::GeometryIsCurrent(const Matrix4x4f& view, const Matrix4x4f& clip, uint32_t cullingMask) const
{
    if (!m_HasCache || m_Chunk.id == -1 || !DynamicVBO::IsHandleValid(m_Chunk) || m_ChunkFrame != DynamicVBO::GetCurrentFrame() ||
        m_CachedCullingMask != cullingMask)
        return false;
    return std::memcmp(view.GetPtr(), m_CachedView.GetPtr(), 64) == 0 && std::memcmp(clip.GetPtr(), m_CachedClip.GetPtr(), 64) == 0;
}

// Works out the camera's visible width W for the size limits and passes everything on without the
// camera itself.
void ParticleSystemRenderer::PrepareGeometry(BaseRenderer* const* renderers, int count, Camera* camera, const Matrix4x4f& worldToCamera)
{
    if (!camera)
        return;
    const Matrix4x4f clip = camera->GetProjectionMatrix() * worldToCamera;
    const float F = camera->GetFar();
    float W;
    if (camera->GetOrthographic())
        W = 2.0f * camera->GetOrthographicSize() * camera->GetAspect();
    else
        W = 2.0f * F * std::tan(camera->GetFov() * 0.5f * 0.017453292f) * camera->GetAspect();
    PrepareGeometryFor(renderers, count, worldToCamera, clip, camera->GetCullingMask(), camera->GetOrthographic(), W, F);
}

// Plans, schedules and finishes the geometry of all given renderers for one view. Mesh particles
// go out first, grouped by stride, then all quads in one chunk. The static vectors make it unfit
// for two threads at once or for calling itself.
void ParticleSystemRenderer::PrepareGeometryFor(BaseRenderer* const* renderers, int count, const Matrix4x4f& view, const Matrix4x4f& clip,
                                                uint32_t cullingMask, bool orthographic, float W, float F)
{
    using particle_render_detail::QuadJob;
    if (count <= 0 || !IsGfxDevice())
        return;
    // The frame's particle update is complete before any geometry reads it.
    SyncParticleJobs();
    GfxDevice& device = GetGfxDevice();
    const bool native = GetGfxDeviceCaps().hasNativeQuads;
    // Kept from one preparation to the next: steady frames take nothing from the heap.
    static std::vector<QuadJob*> jobs;
    static std::vector<QuadJob*> meshJobs;
    static std::vector<GeometryJobDescription> descriptions;
    static std::vector<ParticleSystemRenderer*> updated;
    jobs.clear();
    meshJobs.clear();
    descriptions.clear();
    updated.clear();
    uint32_t offset = 0, maxQuads = 0;
    for (int i = 0; i < count; ++i)
    {
        ParticleSystemRenderer* r = static_cast<ParticleSystemRenderer*>(static_cast<Renderer*>(renderers[i]));
        if (r->GeometryIsCurrent(view, clip, cullingMask))
            continue;
        GameObject* go = r->GetGameObjectPtr();
        ParticleSystem* system = go ? static_cast<ParticleSystem*>(go->FindComponentExactClass(ClassID(ParticleSystem))) : nullptr;
        const size_t c = system ? system->GetParticleCount() : 0;
        // The cache key is stored before it is known whether anything will be drawn. That is
        // harmless for skipped renderers, because their invalid chunk keeps GeometryIsCurrent
        // false.
        r->m_CachedView = view;
        r->m_CachedClip = clip;
        r->m_CachedCullingMask = cullingMask;
        r->m_HasCache = true;
        r->m_DrawCount = 0;
        r->m_MeshPlan = MeshParticlePlan();
        // Nothing to draw this frame: the chunk is dropped so no stale geometry is drawn.
        r->m_Chunk = DynamicVBOChunkHandle();
        if (c == 0)
            continue;
        const bool meshMode = r->m_Settings.renderMode == kParticleMesh;
        SharedParticles* shared = system->GetSharedParticles();
        const ParticleSystemRunState& st = system->GetState();
        // Particles that move with the transform are stored in its space; the others are already
        // in the world and need no matrix.
        const Matrix4x4f systemToWorld = system->GetSettings().moveWithTransform ? st.localToWorld : Matrix4x4f::identity;
        MeshParticlePlan plan;
        if (meshMode)
        {
            // Sorted before the sections are cut: the sections follow the drawing order.
            const int sortMode = r->m_Settings.sortMode;
            if (sortMode >= 1 && sortMode <= 3)
                SortParticlesForDrawing(shared->arrays, c, sortMode, view * systemToWorld);
            r->PrepareMeshParticles(plan, shared->arrays, c);
            // Leaves before a reference is taken or a job allocated, so nothing has to be undone.
            if (plan.meshCount == 0 || plan.sectionCount == 0)
                continue;
            ChannelLayout layout;
            layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
            if (plan.normalTangentMask & 2)
                layout.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
            layout.channels[kShaderChannelColor] = {0, static_cast<uint8_t>(plan.colorOffset), kChannelFormatColor, 4};
            for (int k = 0; k < plan.uvChannelCount; ++k)
                layout.channels[kShaderChannelTexCoord0 + k] = {0, static_cast<uint8_t>(plan.uvOffset[k]), kChannelFormatFloat, plan.layoutUVDimension[k]};
            if (plan.normalTangentMask == 130)
                layout.channels[kShaderChannelTangent] = {0, static_cast<uint8_t>(plan.tangentOffset), kChannelFormatFloat, 4};
            plan.declaration = device.GetVertexDeclaration(layout);
        }
        else if (r->m_Settings.renderMode > kParticleVerticalBillboard)
            continue;   // an unknown mode reserves nothing and draws nothing
        QuadJob* job = ORVAN_NEW(QuadJob, kMemTempJobAlloc)();
        job->settings = r->m_Settings;
        job->count = c;
        // Keeps the arrays alive while the job runs, even if the component lets go of them; the
        // matching release follows the fence below.
        shared->AddRef();
        job->shared = shared;
        Matrix4x4f rotation = system->GetComponentTransform().GetLocalToWorldMatrixNoScale();
        // Only directions are taken from this matrix, as the axes of aligned billboards.
        rotation.SetPosition(Vector3f(0, 0, 0));
        FillParticleGeometryParams(job->params, r->m_Settings, view, orthographic, W, F, systemToWorld, rotation, st.shapeScale);
        const UVModule& uv = shared->modules.uv;
        if (uv.enabled)
        {
            // Forces at least one tile, since the tile counts become divisors in
            // GenerateParticleQuads.
            job->params.tilesX = static_cast<uint32_t>(std::max(uv.tilesX, 1));
            job->params.tilesY = static_cast<uint32_t>(std::max(uv.tilesY, 1));
            job->params.uvChannelMask = static_cast<uint32_t>(uv.uvChannelMask) & 0xFu;
        }
        if (meshMode)
        {
            job->mesh = true;
            job->moveWithTransform = system->GetSettings().moveWithTransform;
            // The job releases these references once after its fence. The copy kept in m_MeshPlan
            // holds the same pointers without references of its own, so its mesh data must not be
            // read later; AddAsRenderNode clears them in the node.
            for (int m = 0; m < plan.meshCount; ++m)
                plan.meshes[m].data->AddRef();
            job->plan = plan;
            job->renderer = r;
            r->m_MeshPlan = plan;
            r->m_SystemMatrix = systemToWorld;
            // sectionParticle is a running total too, so its last entry is the number of particles
            // that are drawn.
            r->m_DrawCount = static_cast<uint32_t>(plan.sectionParticle[plan.sectionCount - 1]);
            meshJobs.push_back(job);
            continue;
        }
        GeometryJobDescription d;
        d.output = &job->output;
        d.jobData = job;
        d.vertexStride = sizeof(ParticleVertex);
        d.vertexCount = static_cast<uint32_t>(4 * c);
        descriptions.push_back(d);
        jobs.push_back(job);
        // Byte offset in the common chunk, which relies on outputs being laid out in the order of
        // descriptions. After a system of 10 particles the next one starts 40 vertices further on.
        r->m_VertexOffset = offset;
        r->m_IndexOffset = 0;
        r->m_DrawCount = static_cast<uint32_t>(c);
        offset += d.vertexCount * static_cast<uint32_t>(sizeof(ParticleVertex));
        // All quad systems share one index pattern, so it needs to cover only the largest of them.
        maxQuads = std::max(maxQuads, static_cast<uint32_t>(c));
        updated.push_back(r);
    }
    // Mesh jobs: one chunk per vertex stride (a chunk is drawn at one stride).
    std::sort(meshJobs.begin(), meshJobs.end(), [](const QuadJob* a, const QuadJob* b) { return a->plan.stride < b->plan.stride; });
    for (size_t first = 0; first < meshJobs.size();)
    {
        size_t end = first;
        const uint16_t stride = meshJobs[first]->plan.stride;
        static std::vector<GeometryJobDescription> group;
        group.clear();
        uint32_t vertexBytes = 0, indexBytes = 0;
        const uint32_t fence = device.AllocateGeometryJobFence();
        // Takes the run of jobs with equal stride, which the sort has put side by side. The first
        // job always matches itself, so the outer loop moves on each time.
        for (; end < meshJobs.size() && meshJobs[end]->plan.stride == stride; ++end)
        {
            QuadJob* job = meshJobs[end];
            GeometryJobDescription d;
            d.fenceId = fence;
            d.output = &job->output;
            d.jobData = job;
            d.vertexStride = stride;
            d.vertexCount = job->plan.VertexCount();
            d.indexCount = job->plan.IndexCount();
            group.push_back(d);
            // Offsets start at 0 for each group, because each group gets a chunk of its own.
            job->renderer->m_VertexOffset = vertexBytes;
            job->renderer->m_IndexOffset = indexBytes;
            vertexBytes += d.vertexCount * stride;
            indexBytes += 2 * d.indexCount;
        }
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&particle_render_detail::RunQuadJob, group.data(), static_cast<int>(group.size()), kPrimitiveTriangles, &chunk);
        // The jobs must be done before their memory and references are released below.
        device.SyncGeometryJobFence(fence);
        for (size_t k = first; k < end; ++k)
        {
            QuadJob* job = meshJobs[k];
            job->renderer->m_Chunk = chunk;
            job->renderer->m_ChunkFrame = DynamicVBO::GetCurrentFrame();
            for (int m = 0; m < job->plan.meshCount; ++m)
                job->plan.meshes[m].data->Release();
            job->shared->Release();
            ORVAN_DELETE(job, kMemTempJobAlloc);
        }
        first = end;
    }
    // Mesh jobs are already finished here, so leaving early loses nothing.
    if (jobs.empty())
        return;
    const uint32_t fence = device.AllocateGeometryJobFence();
    for (GeometryJobDescription& d : descriptions)
        d.fenceId = fence;
    if (maxQuads > 0 && !native)
    {
        QuadJob* job = ORVAN_NEW(QuadJob, kMemTempJobAlloc)();
        // No draw uses more than kQuadsPerDraw quads, so a longer pattern would be wasted and
        // would overflow 16 bits. For systems of 10 and 5 particles, 10 quads or 60 indices are
        // enough.
        job->indexQuads = std::min(maxQuads, particle_render_detail::kQuadsPerDraw);
        GeometryJobDescription d;
        d.fenceId = fence;
        d.output = &job->output;
        d.jobData = job;
        d.vertexStride = 1;
        // Writes indices only; having no vertices, it does not shift the offsets computed above.
        d.vertexCount = 0;
        d.indexCount = 6 * job->indexQuads;
        descriptions.push_back(d);
        jobs.push_back(job);
    }
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&particle_render_detail::RunQuadJob, descriptions.data(), static_cast<int>(descriptions.size()),
                                          native ? kPrimitiveQuads : kPrimitiveTriangles, &chunk);
    // Chunk and frame are stored only after this wait, and the jobs freed below are no longer in
    // use by then.
    device.SyncGeometryJobFence(fence);
    for (ParticleSystemRenderer* r : updated)
    {
        r->m_Chunk = chunk;
        r->m_ChunkFrame = DynamicVBO::GetCurrentFrame();
    }
    for (QuadJob* job : jobs)
    {
        // The index job has no shared arrays and so nothing to release.
        if (job->shared)
            job->shared->Release();
        ORVAN_DELETE(job, kMemTempJobAlloc);
    }
}
