// bench-deps: OrvanCanvas
// Batch generation of a canvas of 1,000 image entries (one quad each, laid out
// on a grid with a quarter of them overlapping their neighbour) over 4
// materials, against a plain loop over the same entries that sorts them by
// material and copies their transformed vertices and rebased indices into one
// buffer, in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <malloc.h>
#include <numeric>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/UI/CanvasBatch.h"
#include "Runtime/UI/UIClasses.h"
#include "bench/BenchPair.h"

namespace
{
// Measures how long the canvas batcher takes to turn a fixed grid of entries into batches, beside
// a hand-written sort and copy of the same entries. The scene is built once, on first use, and
// both sides only read it afterwards. All entries share one quad mesh and differ in matrix,
// material and texture. Building the scene creates a mesh, so main has to finish the engine's
// start-up before the benchmarks run.
constexpr int kEntries = 1000;
constexpr int kMaterials = 4;

// Passed to the batcher as its material callback; the entries use ids 1 to 4, so it answers true
// for all of them.
bool AnyMaterial(int32_t id) { return id != 0; }

struct Scene
{
    SharedMeshData* quad = nullptr;
    std::vector<CanvasEntry> entries;
    // Totals over all entries, 4,000 and 6,000 here. The batcher is given them and the reference
    // sizes its buffers by them, so they must stay in step with the entries.
    int vertices = 0, indices = 0;

    Scene()
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        const Vector3f p[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
        const ColorRGBA32 c[4] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                                  ColorRGBA32(255, 255, 255, 255)};
        const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        mesh->ResizeVertices(4, (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0));
        mesh->SetVertices(p, 4);
        mesh->SetColors32(c, 4);
        mesh->SetUVs(0, uv, 2, 4);
        const uint16_t idx[6] = {0, 1, 2, 2, 3, 0};
        mesh->SetIndices(idx, 6, 0, kPrimitiveTriangles, Mesh::kSource16Bit);
        // Taken once the vertices and indices are set, and before the mesh object is destroyed:
        // this reference keeps the data usable by the entries until the destructor releases it.
        quad = mesh->AcquireSharedMeshData();
        DestroyObject(mesh);
        for (int i = 0; i < kEntries; ++i)
        {
            CanvasEntry e;
            e.SetMesh(quad);
            e.subMeshCount = 1;
            e.subMeshes[0] = quad->m_SubMeshes[0];
            // Material and texture change together, giving four distinct pairs.
            e.materials[0] = 1 + (i % kMaterials);
            e.texture = 100 + (i % kMaterials);
            e.index = i;
            // The step is 30 and a quad is 24 wide, so unshifted neighbours leave a gap of 6.
            // Every fourth entry moves right by 15: entry 0 covers 15 to 39 and overlaps entry 1,
            // at 30 to 54, by 9. Such a pair always has materials 1 and 2.
            const float x = float(i % 40) * 30.0f + ((i % 4 == 0) ? 15.0f : 0.0f), y = float(i / 40) * 30.0f;
            e.matrix = Matrix4x4f::identity;
            e.matrix.Get(0, 0) = 24.0f;
            e.matrix.Get(1, 1) = 24.0f;
            e.matrix.Get(0, 3) = x;
            e.matrix.Get(1, 3) = y;
            e.localBounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0));
            // Comes after the matrix and the local bounds have been filled in.
            e.UpdateBounds();
            entries.push_back(e);
            vertices += 4;
            indices += 6;
        }
    }
    ~Scene()
    {
        // The entries let go of the mesh data before the scene gives up its own reference.
        for (CanvasEntry& e : entries)
            e.SetMesh(nullptr);
        quad->Release();
    }
};

Scene& GetScene()
{
    // Constructed on the first call and destroyed at program exit, after main has returned.
    static Scene scene;
    return scene;
}

void CanvasBatchGenerationAgainstPlainSortAndCopy(benchmark::State& state)
{
    Scene& s = GetScene();
    CanvasBatchOutput out;
    CanvasBatchInfo info;
    info.minimumCellSize = 120;
    auto ours = [&]
    {
        GenerateCanvasBatches(s.entries.data(), int(s.entries.size()), s.vertices, s.indices, info, 1.0f, false, out, &AnyMaterial);
        benchmark::DoNotOptimize(out.vertices.data());
    };
    {
        // The reference: sort by material, then copy every vertex (transformed, coloured) and rebased index.
        std::vector<UIVertex> vertices;
        // Both buffers live outside the lambda, so calls after the first resize to the same length
        // and need no new memory for them.
        std::vector<uint16_t> indices;
        std::vector<int> order(s.entries.size());
        auto reference = [&]
        {
            // Restores entry order on each call; otherwise every sort after the first would get
            // input that is already sorted.
            std::iota(order.begin(), order.end(), 0);
            // Stability keeps entries of one material in canvas order: 0, 4, 8 and so on, then 1,
            // 5, 9.
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return s.entries[size_t(a)].materials[0] < s.entries[size_t(b)].materials[0]; });
            vertices.resize(size_t(s.vertices));
            indices.resize(size_t(s.indices));
            // The vertices and indices written so far, which is where the next entry's data
            // begins.
            size_t P = 0, Q = 0;
            for (int i : order)
            {
                const CanvasEntry& e = s.entries[size_t(i)];
                const VertexData& vd = e.mesh->m_VertexData;
                const uint8_t* pos = vd.GetChannelPointer(kShaderChannelVertex);
                const uint8_t* col = vd.GetChannelPointer(kShaderChannelColor);
                const uint8_t* uv = vd.GetChannelPointer(kShaderChannelTexCoord0);
                const uint32_t sp = vd.GetChannelStride(kShaderChannelVertex), sc = vd.GetChannelStride(kShaderChannelColor),
                               su = vd.GetChannelStride(kShaderChannelTexCoord0);
                const uint32_t n = e.subMeshes[0].vertexCount;
                for (uint32_t v = 0; v < n; ++v)
                {
                    UIVertex& o = vertices[P + v];
                    Vector3f p;
                    // Channels are reached by byte pointer and stride, so this works whether or
                    // not they are interleaved.
                    std::memcpy(&p, pos + v * sp, 12);
                    o.position = e.matrix.MultiplyPoint3(p);
                    // The quad carries only position, colour and one UV set, so the normal, second
                    // UV and tangent are constants.
                    o.normal = Vector3f(0, 0, -1);
                    std::memcpy(&o.color, col + v * sc, 4);
                    std::memcpy(&o.uv0, uv + v * su, 8);
                    o.uv1 = Vector2f(0, 0);
                    o.tangent = Vector4f(1, 0, 0, -1);
                }
                // Read from the start of the index buffer, which fits only because the mesh has a
                // single submesh.
                const uint16_t* src = e.mesh->GetIndices();
                for (uint32_t j = 0; j < e.subMeshes[0].indexCount; ++j)
                    indices[Q + j] = uint16_t(src[j] + P);
                // Advanced only after the indices are written, since they are rebased on this
                // entry's first vertex.
                P += n;
                Q += e.subMeshes[0].indexCount;
            }
            benchmark::DoNotOptimize(vertices.data());
            benchmark::DoNotOptimize(indices.data());
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
    // Taken from the last batcher call, as every call reuses the same output.
    state.counters["drawCalls"] = double(out.drawCalls.size());
}
BENCHMARK(CanvasBatchGenerationAgainstPlainSortAndCopy)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // As the player's start-up: the memory manager and the classes first.
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    // Blocks under 32 MB come from the heap instead of their own mappings, and up to 256 MB of
    // free memory at its top is kept, so repeated large allocations cause fewer system calls and
    // page faults during timing.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    ExecuteStaticInitializers();
    InitializeUIModuleClasses();
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows, so anything left is a mistake and ends the run
    // before any measurement.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
