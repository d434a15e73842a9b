// bench-deps: OrvanParticles OrvanCamera OrvanPlatform
// Particle systems against plain struct-of-arrays loops in the same run: 60 steps of one
// system of 10,000 live particles (gravity, a velocity over lifetime, a rotation over
// lifetime), against a loop doing the same integration, ageing, rotation and kill test;
// and the geometry of 10,000 billboards (render modules and quads) into a buffer, against
// memcpy of the same 2,080,000 bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <malloc.h>

#include "bench/BenchPair.h"

#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Graphics/Particles/ParticleSystem.h"
#include "Runtime/Graphics/Particles/ParticleSystemRenderer.h"
#include "Runtime/Graphics/Particles/ParticlesModule.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"

namespace
{
// Sizes both sides: the system's particle cap, the plain arrays and the vertex buffer. The step
// benchmark also compares the live count with it afterwards.
constexpr size_t kParticles = 10000;
constexpr int kSteps = 60;
constexpr float kStep = 1.0f / 60.0f;

// Built on the first call and then shared by both benchmarks, so the billboard run draws the
// particles wherever earlier stepping left them. The first call has to come after main's class
// registration, since it creates a game object.
ParticleSystem& BenchSystem()
{
    static ParticleSystem* s_System = [] {
        const char* const components[] = {"Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr};
        GameObject* go = CreateGameObjectWithComponents("bench", components);
        ParticleSystem& s = *go->QueryComponent<ParticleSystem>();
        s.Stop();
        s.Clear();
        s.GetSettings().autoRandomSeed = false;
        // With emission off the count stays at what SetParticles hands over, which the exact count
        // check after the step run relies on.
        s.Emission().enabled = false;
        s.Initial().maxNumParticles = static_cast<int32_t>(kParticles);
        s.Initial().gravityModifier = 1.0f;
        s.Velocity().enabled = true;
        // The same 0.5 that PlainParticles::Step writes into a[0].
        s.Velocity().x = MinMaxCurve(0.5f);
        s.Rotation().enabled = true;
        std::vector<ParticleRecord> records(kParticles);
        for (size_t i = 0; i < kParticles; ++i)
        {
            ParticleRecord& r = records[i];
            // Fields not set below stay zero, so position y and z and velocity x and z start at 0.
            std::memset(&r, 0, sizeof(r));
            // A row of 100 x positions from 0 to 9.9, each shared by 100 particles: particle 250
            // gets 50 * 0.1 = 5.0.
            r.position[0] = static_cast<float>(i % 100) * 0.1f;
            r.velocity[1] = 1.0f + static_cast<float>(i % 7);
            r.startSize[0] = 0.2f;
            r.startColor = ColorRGBA32(255, 200, 100, 255);
            // The cast keeps the low 32 bits. As the multiplier is odd, different indices give
            // different seeds: 1 gives 2654435761, 2 gives 1013904226.
            r.randomSeed = static_cast<uint32_t>(i * 2654435761u);
            // One benchmark pass advances 60 * 1/60 = 1 unit of time, so a lifetime of 100,000
            // outlasts the passes of a normal run.
            r.startLifetime = r.lifetime = 1e5f;
        }
        s.SetParticles(records.data(), records.size());
        s.Play();
        return &s;
    }();
    return *s_System;
}

// The same work on plain arrays: gravity, the velocity module's constant, ageing,
// integration, the kill test and the rotation by the rotation module's constant.
struct PlainParticles
{
    // v carries over from step to step and gathers gravity, while a is rewritten each step and
    // only added to the move. age is a percentage of the lifetime, and inv is one over that
    // lifetime, 1e-5 for the system's 1e5.
    std::vector<float> p[3], v[3], a[3], rotation, angular, age, inv;
    PlainParticles()
    {
        for (int k = 0; k < 3; ++k)
        {
            p[k].assign(kParticles, 0.0f);
            v[k].assign(kParticles, 1.0f);
            a[k].assign(kParticles, 0.0f);
        }
        rotation.assign(kParticles, 0.0f);
        angular.assign(kParticles, 0.0f);
        age.assign(kParticles, 0.0f);
        inv.assign(kParticles, 1e-5f);
    }
    void Step(float dt)
    {
        const float g = -9.81f * dt;
        size_t n = age.size();
        for (size_t i = 0; i < n; ++i)
        {
            v[1][i] += g;
            a[0][i] = 0.5f;
            a[1][i] = a[2][i] = 0.0f;
            angular[i] = 0.7853982f;
        }
        // Per step this adds 1/60 * 100 * 1e-5, about 0.0000167, so the limit of 100 lies some
        // 6,000,000 steps away and the kill loop normally only tests.
        for (size_t i = 0; i < n; ++i)
            age[i] += dt * 100.0f * inv[i];
        for (int k = 0; k < 3; ++k)
            for (size_t i = 0; i < n; ++i)
                p[k][i] += (v[k][i] + a[k][i]) * dt;
        // A dead particle is overwritten by the last live one and i stays put, because the
        // particle moved in has not been tested yet.
        for (size_t i = 0; i < n;)
            if (age[i] > 100.0f)
            {
                --n;
                for (int k = 0; k < 3; ++k)
                    p[k][i] = p[k][n], v[k][i] = v[k][n];
                age[i] = age[n];
            }
            else
                ++i;
        for (size_t i = 0; i < n; ++i)
            rotation[i] += angular[i] * dt;
        // The results are read nowhere else, so this keeps the compiler from dropping the loops.
        benchmark::DoNotOptimize(p[1].data());
    }
};

void BM_Pair_Step10000Particles60TimesVsPlainArrays(benchmark::State& state)
{
    ParticleSystem& s = BenchSystem();
    PlainParticles plain;
    benchpair::RunPair(
        state, 1,
        [&] {
            for (int i = 0; i < kSteps; ++i)
                s.UpdateImmediate(false, kStep);
            benchmark::DoNotOptimize(s.GetParticles().position[1].data());
        },
        [&] {
            for (int i = 0; i < kSteps; ++i)
                plain.Step(kStep);
        });
    // Fewer particles would make the system's side cheaper than the plain loop, so the figure is
    // rejected.
    if (s.GetParticleCount() != kParticles)
        state.SkipWithError("particles died");
}
BENCHMARK(BM_Pair_Step10000Particles60TimesVsPlainArrays)->Unit(benchmark::kMillisecond);

void BM_Pair_Billboards10000VsMemcpy(benchmark::State& state)
{
    ParticleSystem& s = BenchSystem();
    // Nothing here steps the system, so every round reads the same particles.
    const ParticleArrays& ps = s.GetParticles();
    ParticleRenderSettings settings;
    ParticleGeometryParams params;
    Matrix4x4f view = Matrix4x4f::identity;
    view.SetPosition(Vector3f(0, 0, -20));
    FillParticleGeometryParams(params, settings, view, false, 30.0f, 100.0f, Matrix4x4f::identity, Matrix4x4f::identity, Vector3f(1, 1, 1));
    // Four vertices per quad give 40,000, and the 2,080,000 bytes come out at 52 per vertex.
    std::vector<ParticleVertex> out(4 * kParticles);
    // Filling both buffers here touches their pages before timing, and their size follows
    // ParticleVertex if it changes.
    std::vector<uint8_t> source(out.size() * sizeof(ParticleVertex), 7), copy(source.size());
    std::vector<ColorRGBA32> colors(kParticles);
    std::vector<float> sizes(kParticles);
    benchpair::RunPair(
        state, 1,
        [&] {
            // All three axes share one buffer, which the quads then take for both size arguments.
            float* axes[3] = {sizes.data(), sizes.data(), sizes.data()};
            // Has to run before the quads, which read the colours and sizes it writes.
            ApplyParticleRenderModules(s.GetRenderModules(), ps, colors.data(), axes, nullptr, kParticles);
            GenerateParticleQuads(params, settings, ps, colors.data(), sizes.data(), sizes.data(), nullptr, kParticles, out.data());
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            std::memcpy(copy.data(), source.data(), source.size());
            benchmark::DoNotOptimize(copy.data());
        });
    state.counters["bytes"] = static_cast<double>(source.size());
}
BENCHMARK(BM_Pair_Billboards10000VsMemcpy)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    // Blocks below 32 MiB now come from the heap instead of fresh mappings, and freed memory is
    // kept up to 256 MiB. Large buffers can then reuse pages already faulted in, which keeps page
    // faults out of the timings.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    ExecuteStaticInitializers();
    AddParticleModuleClasses();
    InitializeCameraModuleClasses();
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv, so whatever is left is an error and ends
    // the program before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
