// bench-deps: OrvanCamera
// The caster culling of 10,000 renderers for one directional light (the caster
// volume of a level camera with the light falling at a slant, then the cull of the
// scene's nodes through the caster filter chain, one range on this thread) against a
// naive loop testing every bounds against the same planes in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <malloc.h>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/ShadowCulling.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "bench/BenchPair.h"

namespace
{
struct CasterBenchRenderer : BaseRenderer
{
    AABB bounds;
    int layer = 0;
    void GetWorldBounds(AABB& out) override { out = bounds; }
    int GetLayer() const override { return layer; }
};

struct CasterScene
{
    std::vector<CasterBenchRenderer> renderers;
    ShadowCullData cull;
    Vector3f lightForward = Vector3f(0.3f, -0.8f, 0.52f);

    CasterScene()
    {
        renderers.resize(10000);
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            CasterBenchRenderer& r = renderers[i];
            // A 100 x 100 grid around the camera, heights 0 to 9: a third behind it.
            const float x = float(int(i % 100) - 50) * 2.0f, z = float(int(i / 100) - 33) * 2.0f;
            r.bounds = AABB(Vector3f(x, float(i % 10), z), Vector3f(0.5f, 0.5f, 0.5f));
            r.layer = int(i % 8);
            GetRendererScene().AddRenderer(r);
        }
        ShadowCullCamera camera;
        camera.worldToCamera.SetScale(Vector3f(1, 1, -1));
        camera.cameraToWorld = camera.worldToCamera;
        camera.projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 200.0f);
        camera.viewportWidth = 1136;
        camera.viewportHeight = 640;
        camera.farClip = 200.0f;
        camera.aspect = 16.0f / 9.0f;
        ShadowQuality quality;
        quality.shadowDistance = 50.0f;
        PrepareShadowCullData(camera, quality, cull);
        const float l = std::sqrt(lightForward.x * lightForward.x + lightForward.y * lightForward.y + lightForward.z * lightForward.z);
        lightForward = lightForward * (1.0f / l);
    }
};

CasterScene& GetCasterScene()
{
    static CasterScene* s = new CasterScene();
    return *s;
}

int CasterPlanes(CasterScene& s, Plane planes[kMaxShadowCullPlanes])
{
    const bool noSkip[6] = {};
    return CalculateShadowCasterCullPlanes(false, s.cull.shadowCullingPlanes, s.cull.clipToWorld, s.cull.cameraPosition, kLightDirectional, s.lightForward,
                                           planes, noSkip, 1.0f, s.cull.shadowDistanceFraction);
}

void DirectionalCasterCullingAgainstANaiveLoop(benchmark::State& state)
{
    CasterScene& s = GetCasterScene();
    const RendererScene& scene = GetRendererScene();
    dynamic_array<uint32_t> casters(kMemTempJobAlloc);
    // A camera with no per-layer distances: every filter of the chain runs, none narrows by layer.
    SceneCullingParameters params;
    auto ours = [&]
    {
        Plane planes[kMaxShadowCullPlanes];
        const int count = CasterPlanes(s, planes);
        ShadowCasterCullSetup setup;
        setup.planes = planes;
        setup.planeCount = count;
        setup.camera = &params;
        CullShadowCasters(setup, scene.GetNodes(), scene.GetBounds(), scene.GetNodeCount(), casters, 0);
        benchmark::DoNotOptimize(casters.data());
    };
    {
        // The reference: every node's bounds against the same planes, nothing else.
        Plane planes[kMaxShadowCullPlanes];
        const int count = CasterPlanes(s, planes);
        std::vector<uint32_t> out;
        auto reference = [&]
        {
            out.clear();
            out.reserve(scene.GetNodeCount());
            const AABB* bounds = scene.GetBounds();
            for (size_t i = 0; i < scene.GetNodeCount(); ++i)
            {
                bool inside = true;
                for (int p = 0; p < count && inside; ++p)
                {
                    const Vector3f& n = planes[p].normal;
                    const Vector3f& e = bounds[i].m_Extent;
                    inside = planes[p].GetDistanceToPoint(bounds[i].m_Center) + std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z >= 0.0f;
                }
                if (inside)
                    out.push_back(uint32_t(i));
            }
            benchmark::DoNotOptimize(out.data());
        };
        benchpair::RunPair(state, 1, ours, reference);
        state.counters["ref_casters"] = double(out.size());
    }
    state.counters["casters"] = double(casters.size());
}
BENCHMARK(DirectionalCasterCullingAgainstANaiveLoop)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    ExecuteStaticInitializers();
    InitializeCameraModuleClasses();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
