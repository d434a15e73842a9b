// bench-deps: OrvanCamera
// A frame's skinning of 100 skinned renderers of 2,000 vertices (position and
// normal, four bones each): every renderer's record prepared (bone matrices from
// the transforms) and handed to the device as a geometry job writing its skin
// buffer, then every fence waited on; against the CPU skinning routine called
// on the same vertices and matrices in one plain loop. Once with no job system
// (the jobs run where they are scheduled) and once with workers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <malloc.h>
#include <vector>

#include "BenchPair.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/LoggingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
constexpr int kRenderers = 100;
constexpr int kVertices = 2000;
constexpr int kBones = 4;

// One mesh and 100 renderers for the engine's side, and for the reference a prepared record and an
// output buffer per renderer, taken from those same renderers.
struct Scene
{
    Mesh* mesh = nullptr;
    std::vector<SkinnedMeshRenderer*> renderers;
    // The reference's records (the same matrices and vertices) and their outputs.
    std::vector<SkinMeshInfo*> records;
    std::vector<std::vector<uint8_t>> outputs;

    Scene()
    {
        mesh = CreateObjectFromCode<Mesh>();
        std::vector<Vector3f> positions(kVertices), normals(kVertices);
        std::vector<uint32_t> triangles;
        for (int i = 0; i < kVertices; ++i)
        {
            // A sheet of 20 columns by 100 rows with a wave in z. Vertex 45 is column 5 of row 2,
            // so x is 0.5 and y is 0.08.
            positions[size_t(i)] = Vector3f(float(i % 20) * 0.1f, float(i / 20) * 0.04f, std::sin(float(i) * 0.1f) * 0.2f);
            normals[size_t(i)] = Vector3f(0, 0, 1);
        }
        // Two triangles per grid cell, from corner i to i + 21. The bound keeps i + 21 inside the
        // mesh, and column 19 is skipped because its right-hand neighbour would be the first
        // vertex of the next row. That leaves 99 x 19 = 1,881 cells.
        for (int i = 0; i + 21 < kVertices; ++i)
            if (i % 20 != 19)
                triangles.insert(triangles.end(), {uint32_t(i), uint32_t(i + 20), uint32_t(i + 1), uint32_t(i + 1), uint32_t(i + 20), uint32_t(i + 21)});
        mesh->SetVertices(positions.data(), positions.size());
        mesh->SetNormals(normals.data(), normals.size());
        mesh->SetTriangles(triangles.data(), triangles.size(), 0, kPrimitiveTriangles, true);
        Matrix4x4f bind[kBones];
        // Undoes the bone's resting place: bone 2 stands at y = 1 and its bind pose moves by -1.
        // The rotations given to the bones below then keep the matrices of bones 1 to 3 from
        // cancelling to identity.
        for (int b = 0; b < kBones; ++b)
            bind[b].SetTranslate(Vector3f(0, -float(b) * 0.5f, 0));
        mesh->SetBindposes(bind, kBones);
        std::vector<BoneInfluence> w(kVertices);
        for (int i = 0; i < kVertices; ++i)
        {
            // Vertex 6 starts at bone 2 and takes bones 2, 3, 0 and 1 with weights 0.4, 0.3, 0.2
            // and 0.1. The four bones differ and the weights are nonzero and sum to 1, so each
            // vertex needs the full blend.
            const int first = i % kBones;
            w[size_t(i)] = BoneInfluence{{0.4f, 0.3f, 0.2f, 0.1f}, {first, (first + 1) % kBones, (first + 2) % kBones, (first + 3) % kBones}};
        }
        mesh->SetBoneWeights(w.data(), w.size());
        mesh->RecalculateBounds();

        // The 100 renderers share these four bones by instance ID.
        std::vector<InstanceID> bones;
        const char* const bare[] = {"Transform", nullptr};
        for (int b = 0; b < kBones; ++b)
        {
            GameObject* go = CreateGameObjectWithComponents("bone", bare);
            Transform& t = go->GetComponentTransform();
            t.SetPosition(Vector3f(0, float(b) * 0.5f, 0));
            t.SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.2f * float(b)));
            bones.push_back(t.GetInstanceID());
        }
        const char* const skinned[] = {"Transform", "SkinnedMeshRenderer", nullptr};
        for (int r = 0; r < kRenderers; ++r)
        {
            GameObject* go = CreateGameObjectWithComponents("skinned", skinned);
            SkinnedMeshRenderer* s = go->QueryComponent<SkinnedMeshRenderer>();
            s->SetMesh(mesh);
            s->SetQuality(4);
            s->SetBones(bones);
            renderers.push_back(s);
            // Mesh, quality and bones are set before this, as the record is prepared from them.
            SkinMeshInfo* record = s->PrepareSkin(kSkinKeepOutputBuffer);
            // The reference runs the same record again each frame, so the job must not release it
            // when done.
            record->releaseWhenDone = false;
            outputs.emplace_back(size_t(record->vertexCount) * record->outStride);
            // Points into the inner vector's heap block. That block stays put when outputs grows,
            // since growing moves the inner vectors without copying their bytes, but resizing an
            // inner vector would break the pointer.
            record->outVertices = outputs.back().data();
            records.push_back(record);
        }
    }
};

Scene& GetScene()
{
    static Scene* s = new Scene();
    return *s;
}

void EngineFrame(Scene& scene)
{
    // The jobs are all scheduled before the first wait. Waiting inside this loop would hold the
    // workers to one renderer at a time.
    for (SkinnedMeshRenderer* r : scene.renderers)
        r->ScheduleSkin(r->PrepareSkin(kSkinAllowGPU));
    for (SkinnedMeshRenderer* r : scene.renderers)
        r->SyncGeometryFence();
    benchmark::ClobberMemory();
}

void ReferenceFrame(Scene& scene)
{
    // The records were prepared once with the scene and the bones don't move afterwards, so the
    // reference's time holds the skinning routine alone, without the bone matrices.
    for (SkinMeshInfo* record : scene.records)
        RunSkinningJob(record);
    benchmark::DoNotOptimize(scene.outputs.back().data());
    benchmark::ClobberMemory();
}

// The engine's skin buffer of the last renderer matches the reference's output.
bool SameOutput(Scene& scene)
{
    // Gives null, and so a mismatch, when the buffer is missing or isn't the logging device's
    // type. The comparison covers size and bytes, so both sides must write the same vertex layout.
    const LoggingVertexBuffer* b = dynamic_cast<const LoggingVertexBuffer*>(SkinnedMeshRenderer::BufferOf(scene.renderers.back()->GetSkinBuffer()));
    return b && b->bytes == scene.outputs.back();
}

void BM_Pair_Skin100RenderersOneThread(benchmark::State& state)
{
    Scene& scene = GetScene();
    benchpair::RunPair(state, 1, [&] { EngineFrame(scene); }, [&] { ReferenceFrame(scene); });
    // Checked after the timing, on what the last frame of each side left behind.
    if (!SameOutput(scene))
        state.SkipWithError("the skin buffer differs from the routine's output");
    state.counters["vertices"] = double(kRenderers * kVertices);
}
BENCHMARK(BM_Pair_Skin100RenderersOneThread)->Unit(benchmark::kMicrosecond);

// The reference stays on one thread: the workers are the engine side's gain.
void BM_Pair_Skin100RenderersWithWorkers(benchmark::State& state)
{
    Scene& scene = GetScene();
    // Made here and not in main, so the benchmark registered above has already run without
    // workers. It outlives this call, and a repeated call finds it and makes no second one.
    if (!JobSystemExists())
        CreateJobSystem();
    // Wall time, because CPU time of the calling thread would miss the work done on the workers.
    // UseRealTime below makes the library go by the same clock.
    benchpair::RunPair(
        state, 1, [&] { EngineFrame(scene); }, [&] { ReferenceFrame(scene); }, benchpair::Timing::Wall);
    if (!SameOutput(scene))
        state.SkipWithError("the skin buffer differs from the routine's output");
    state.counters["vertices"] = double(kRenderers * kVertices);
}
BENCHMARK(BM_Pair_Skin100RenderersWithWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    ExecuteStaticInitializers();
    InitializeCameraModuleClasses();
    // SameOutput reads the skin buffers' bytes back through this device's buffer type. It is
    // installed before the benchmarks run because the scene is built on the first call to
    // GetScene.
    LoggingGfxDevice* device = new LoggingGfxDevice();
    device->recording = false;
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // There is a job system only if the benchmark with workers ran, which a filter on the command
    // line can prevent.
    if (JobSystemExists())
        DestroyJobSystem();
    return 0;
}
