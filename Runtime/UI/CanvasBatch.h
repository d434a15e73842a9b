#pragma once
// Canvas batch generation: a canvas's entries (one per canvas renderer, pop
// instruction and nested canvas, in hierarchy order) become instructions, get
// a depth by overlap on a grid, are sorted so that equal materials and
// textures sit together without changing what overlaps what, are merged into
// batches and draw calls, and their vertices are written, in root-canvas space
// and coloured, into one vertex and one 16-bit index array for the canvas.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

// The canvas vertex: 60 bytes, channels position, normal, colour, uv0, uv1, tangent.
struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv0;
    Vector2f uv1;
    Vector4f tangent;
};
static_assert(sizeof(UIVertex) == 60, "the canvas vertex is 60 bytes");
enum { kUIVertexChannelMask = 0x9F, kMaxCanvasSubMeshes = 8, kMaxCanvasDrawCallVertices = 65535 };

// Layout of UIVertex for the device's vertex declaration.
ChannelLayout GetUIVertexChannelLayout();

// Corners of a box, with the two packed forms the overlap test uses:
// minimum (minX, minY, -maxX, -maxY) and maximum (maxX, maxY, -minX, -minY).
struct CanvasRect
{
    float packedMin[4];
    float packedMax[4];
    void Set(const MinMaxAABB& b);
    // B overlaps A when every lane of B's maximum is above the same lane of A's minimum.
    // (All four lanes are compared without an early exit, so the compiler can do them at once.)
    static bool Overlap(const CanvasRect& a, const CanvasRect& b)
    {
        return (b.packedMax[0] > a.packedMin[0]) & (b.packedMax[1] > a.packedMin[1]) & (b.packedMax[2] > a.packedMin[2]) &
               (b.packedMax[3] > a.packedMin[3]);
    }
};

struct CanvasEntry
{
    int32_t materials[kMaxCanvasSubMeshes] = {};
    SubMesh subMeshes[kMaxCanvasSubMeshes];
    int32_t subMeshCount = 0;
    int32_t texture = 0;
    int32_t alphaTexture = 0;
    Vector4f texelSize = Vector4f(0, 0, 0, 0);
    // One reference held by the entry.
    SharedMeshData* mesh = nullptr;
    int32_t index = 0;
    Matrix4x4f matrix = Matrix4x4f::identity;
    MinMaxAABB localBounds;
    MinMaxAABB bounds;
    CanvasRect rect = {};
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    float groupAlpha = 1.0f;
    Vector4f clipRect = Vector4f(0, 0, 0, 0);
    bool alphaOnly = false;
    bool clipping = false;
    bool nested = false;
    bool flat = true;
    bool culled = false;

    // Bounds, packed rectangles and flat flag from the local bounds and the matrix.
    void UpdateBounds();
    void SetMesh(SharedMeshData* data);
};

struct CanvasBatch
{
    bool nested = false;
    int32_t material = 0;
    int32_t firstDrawCall = 0;
    int32_t drawCallCount = 0;
};

// What a draw call binds: the values of "_MainTex", "_AlphaTex",
// "_MainTex_TexelSize", "_TextureSampleAdd", "_UseClipRect" and "_ClipRect".
struct CanvasDrawCallProperties
{
    int32_t texture = 0;
    int32_t alphaTexture = 0;
    Vector4f texelSize = Vector4f(0, 0, 0, 0);
    Vector4f textureSampleAdd = Vector4f(0, 0, 0, 0);
    float useClipRect = 0.0f;
    Vector4f clipRect = Vector4f(0, 0, 0, 0);
};

struct CanvasDrawCall
{
    CanvasDrawCallProperties properties;
    DrawBuffersRange range;
};

struct CanvasBatchInfo
{
    bool screenSpace = true;
    float bucketSize = 0.1f;
    int32_t minimumCellSize = 120;
};

// Answers whether a material instance ID names a loaded object; the default asks the object table.
typedef bool (*CanvasMaterialCheck)(int32_t materialInstanceID);

// The result of one rebuild: batches, the used draw calls, bounds, and the geometry.
struct CanvasBatchOutput
{
    std::vector<CanvasBatch> batches;
    std::vector<CanvasDrawCall> drawCalls;
    MinMaxAABB bounds;
    std::vector<UIVertex> vertices;
    std::vector<uint16_t> indices;
    // The depth each instruction got, in sorted order (kept for tests and diagnostics).
    std::vector<int32_t> sortedDepths;
    void Clear();
};

// The whole chain of one rebuild. vertexTotal and indexTotal size the buffers.
void GenerateCanvasBatches(const CanvasEntry* entries, int entryCount, int vertexTotal, int indexTotal, const CanvasBatchInfo& info, float canvasAlpha,
                           bool linearColorSpace, CanvasBatchOutput& out, CanvasMaterialCheck materialCheck = nullptr);

// The same chain as four jobs on the job system, chained by fences: generation
// (over groups of at least 1024 entries, combined in order), depth and sort,
// batch building, and the geometry. Which materials resolve is asked on the
// calling (main) thread before the jobs start, since the object table is not
// for workers. The entries and the output belong to the jobs until
// WaitForCanvasBatchJobs returns: the caller changes neither before. Without a
// job system the chain runs at once on the calling thread.
struct CanvasBatchJob;
struct CanvasBatchJobs
{
    CanvasBatchJob* job = nullptr;   // kept between rebuilds with its scratch memory
    JobFence fence;
    bool running = false;
};
void ScheduleCanvasBatchJobs(CanvasBatchJobs& jobs, const CanvasEntry* entries, int entryCount, int vertexTotal, int indexTotal, const CanvasBatchInfo& info,
                             float canvasAlpha, bool linearColorSpace, CanvasBatchOutput& out, CanvasMaterialCheck materialCheck = nullptr);
// Waits for a scheduled chain, helping on this thread; true when one had been scheduled since the last wait.
bool WaitForCanvasBatchJobs(CanvasBatchJobs& jobs);
// Waits, then frees the kept job memory.
void DestroyCanvasBatchJobs(CanvasBatchJobs& jobs);

float CanvasSRGBToLinear(float v);
