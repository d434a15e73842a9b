// bench-deps: OrvanCamera
// A camera's cull of 10,000 renderer nodes (eight layers, one of them masked out,
// half the nodes behind the camera) and the per-camera culling of 256 point and
// spot lights, each against a naive loop over the same data in the same run: the
// layer mask and the six planes for the nodes, a sphere against the six planes
// for the lights (a pair: one run, its ratio a counter).
#include <benchmark/benchmark.h>

#include "bench/BenchPair.h"

#include <malloc.h>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"

namespace
{
struct BenchRenderer : BaseRenderer
{
    AABB bounds;
    int layer = 0;
    void GetWorldBounds(AABB& out) override { out = bounds; }
    int GetLayer() const override { return layer; }
};

struct Scene
{
    std::vector<BenchRenderer> renderers;
    Camera* camera = nullptr;

    Scene()
    {
        renderers.resize(10000);
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            BenchRenderer& r = renderers[i];
            // Even nodes ahead of the camera, odd ones behind it; spread over a 40 x 40 area.
            const float x = float(int(i % 100) - 50) * 0.4f, y = float(int(i / 100 % 100) - 50) * 0.4f;
            const float z = (i % 2 == 0 ? 1.0f : -1.0f) * (5.0f + float(i % 37));
            r.bounds = AABB(Vector3f(x, y, z), Vector3f(0.5f, 0.5f, 0.5f));
            r.layer = int(i % 8);
            GetRendererScene().AddRenderer(r);
        }
        const char* const components[] = {"Transform", "Camera", nullptr};
        GameObject* go = CreateGameObjectWithComponents("BenchCamera", components);
        camera = go->QueryComponent<Camera>();
        camera->SetCullingMask(~(1u << 7));
        camera->SetFar(200.0f);
    }
};

Scene& GetScene()
{
    static Scene* s = new Scene();
    return *s;
}

void CameraCullAgainstANaiveNodeLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    size_t visible = 0;
    auto ours = [&]
    {
        CullResults results;
        scene.camera->Cull(results);
        benchmark::DoNotOptimize(results.visibleNodes.data());
        visible = results.visibleNodes.size();
    };
    {
        // The reference: a plain loop over the same packed bounds and layers.
        Plane planes[6];
        ExtractProjectionPlanes(scene.camera->GetWorldToClipMatrix(), planes);
        const RendererScene& rs = GetRendererScene();
        const uint32_t mask = scene.camera->GetCullingMask();
        size_t visible = 0;
        auto reference = [&]
        {
            std::vector<uint32_t> out;
            out.reserve(rs.GetNodeCount());
            const SceneNode* nodes = rs.GetNodes();
            const AABB* bounds = rs.GetBounds();
            for (size_t i = 0; i < rs.GetNodeCount(); ++i)
            {
                if (!(mask & (1u << nodes[i].layer)))
                    continue;
                bool inside = true;
                for (int p = 0; p < 6 && inside; ++p)
                {
                    const Vector3f& n = planes[p].normal;
                    const Vector3f& e = bounds[i].m_Extent;
                    inside = Dot(n, bounds[i].m_Center) + planes[p].distance + std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z >= 0.0f;
                }
                if (inside)
                    out.push_back(uint32_t(i));
            }
            visible = out.size();
            benchmark::DoNotOptimize(out.data());
        };
        benchpair::RunPair(state, 1, ours, reference);
        state.counters["ref_visible"] = double(visible);
    }
    state.counters["visible"] = double(visible);
}
BENCHMARK(CameraCullAgainstANaiveNodeLoop)->Unit(benchmark::kMicrosecond);

struct Lights
{
    std::vector<SharedLightData*> lights;
    LightCullingParameters params;
    explicit Lights(int count)
    {
        Matrix4x4f projection, flip;
        projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 200.0f);
        flip.SetScale(Vector3f(1, 1, -1));
        params.worldToClip = projection * flip;
        ExtractProjectionPlanes(params.worldToClip, params.planes);
        params.farClip = 200.0f;
        params.shadowDistance = 50.0f;
        for (int i = 0; i < count; ++i)
        {
            SharedLightData* d = new SharedLightData();
            d->m_Type = i % 2 ? kLightPoint : kLightSpot;
            d->m_Range = 2.0f + float(i % 5);
            const Vector3f position(float(i % 16 - 8) * 3.0f, float(i / 16 % 4) * 2.0f, (i % 3 == 0 ? -1.0f : 1.0f) * float(5 + i % 40));
            d->m_LightToWorld.SetTranslate(position);
            d->m_LightToWorld.InvertFull(d->m_WorldToLight);
            d->Precompute();
            lights.push_back(d);
        }
    }
};

Lights& GetLights(int count)
{
    static Lights* few = new Lights(256);
    static Lights* many = new Lights(4096);
    return count == 256 ? *few : *many;
}

// The engine's light culling (ranges on the job workers when there are many, records on this thread)
// against the reference: each light's bounding sphere against the six planes.
// Wall time: the workers' part is the cost the frame waits for.
void BM_Pair_LightCullingVsNaiveLoop(benchmark::State& state)
{
    Lights& l = GetLights(int(state.range(0)));
    size_t culled = 0, naiveCulled = 0;
    LightCullingOutput out;
    std::vector<const SharedLightData*> naive;
    benchpair::RunPair(
        state, 64,
        [&] {
            CullLights(l.params, l.lights.data(), l.lights.size(), out);
            culled = out.lights.size();
            benchmark::DoNotOptimize(out.lights.data());
        },
        [&] {
            naive.clear();
            naive.reserve(l.lights.size());
            for (const SharedLightData* d : l.lights)
            {
                const Vector3f c = d->GetWorldPosition();
                const float r = d->m_Type == kLightSpot ? d->m_Range * d->m_SpotInvCosine : d->m_Range;
                bool inside = true;
                for (int p = 0; p < 6 && inside; ++p)
                    inside = l.params.planes[p].GetDistanceToPoint(c) + r >= 0.0f;
                if (inside)
                    naive.push_back(d);
            }
            naiveCulled = naive.size();
            benchmark::DoNotOptimize(naive.data());
        },
        benchpair::Timing::Wall);
    state.counters["culled"] = double(culled);
    state.counters["naive_culled"] = double(naiveCulled);
}
// 256 lights are culled on this thread, 4,096 in ranges on the workers.
BENCHMARK(BM_Pair_LightCullingVsNaiveLoop)->Arg(256)->Arg(4096)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // As the player's start-up: the memory manager and the classes first.
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    ExecuteStaticInitializers();
    InitializeCameraModuleClasses();
    // The player's job workers: the light ranges run on them.
    CreateJobSystem();
    GetCameraHooks().screenSize = [](int& w, int& h) {
        w = 1136;
        h = 640;
        return true;
    };
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyJobSystem();
    return 0;
}
