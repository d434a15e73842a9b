// bench-deps: OrvanGame OrvanCamera OrvanScriptingBindings OrvanScriptApi
// One frame of 50 swing trails as the trail's sample step makes it: each spline of 14
// control points moved and rebuilt, its 60 rows of three vertices written into the shared
// ribbon buffer, then the buffer's one upload to its mesh. Against, in the same run,
// writing the same vertex, texture-coordinate and colour arrays into one mesh through the
// mesh API in a plain loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/BenchPair.h"

#include "Game/Visuals/Trail/TrailCurve.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Objects/ObjectsClasses.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/MeshBindings.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "Runtime/Scripting/EngineScriptLibrary.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace
{
constexpr int kTrails = 50, kKnots = 14, kRows = 60;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

void EnsureEngine()
{
    static bool done = [] {
        using namespace OrvanEngine;
        Thread::SetCurrentThreadAsMainThread();
        ExecuteStaticInitializers();
        InitializeObjectsModuleClasses();
        InitializeGraphicsModuleClasses();
        SetManager(kTagManager, CreateObjectFromCode<TagManager>());
        SetManager(kDelayedCallManager, CreateObjectFromCode<DelayedCallManager>());
        RegisterEngineScriptLibraryClasses();
        RegisterOrvanEngineScriptClasses();
        GetCoreScriptingClasses();
        InstallBindingObjectHooks();
        InstallScriptBehaviourHooks();
        RegisterObjectBindings();
        RegisterMeshBindings();
        return true;
    }();
    (void)done;
}

// The blade of trail k at sample step s: turning about the origin at its own radius.
Vector3 Midpoint(int k, int s) { return Vector3(std::cos(0.05f * float(s + k)) * (1.0f + 0.1f * float(k)), std::sin(0.05f * float(s + k)), float(k)); }

void Pair_FiftyTrailsAFrameVsPlainMeshWrites(benchmark::State& state)
{
    EnsureEngine();
    std::vector<std::unique_ptr<Game::TrailCurve>> curves;
    Ref<OrvanEngine::Mesh> shared = OrvanEngine::New<OrvanEngine::Mesh>();
    Game::RibbonMeshBuffer buffer(shared, nullptr);
    std::vector<Game::BufferSlice> slices;
    for (int k = 0; k < kTrails; ++k)
    {
        curves.push_back(std::make_unique<Game::TrailCurve>());
        for (int i = 0; i < kKnots; ++i)
            curves.back()->AppendKnot(Midpoint(k, -i), Vector3(0, 0, 1));
        slices.push_back(buffer.Allocate(3 * kRows, 12 * kRows - 12));
    }
    int step = 0, frame = 0;
    auto ours = [&] {
        ++step;
        for (int k = 0; k < kTrails; ++k)
        {
            Game::TrailCurve& c = *curves[size_t(k)];
            for (int i = 0; i < kKnots; ++i)
                c.Knot(size_t(i)).position = Midpoint(k, step - i);
            c.RebuildCurve();
            Game::WriteRibbonRows(c, buffer, slices[size_t(k)], kRows, 1.0f, 1.0f, OrvanEngine::Color(1, 1, 1, 1));
        }
        buffer.LateUpdate(0.016f, ++frame);
    };
    ours();
    // The reference writes what the trails wrote, array by array, into a mesh of its own.
    const std::vector<Vector3> vertices = buffer.vertices;
    const std::vector<OrvanEngine::Vector2> uvs = buffer.uvs;
    const std::vector<OrvanEngine::Color> colors = buffer.colors;
    Ref<OrvanEngine::Mesh> plain = OrvanEngine::New<OrvanEngine::Mesh>();
    auto reference = [&] {
        auto v = OrvanEngine::New<OrvanEngine::Array<Vector3>>(int32_t(vertices.size()));
        for (size_t i = 0; i < vertices.size(); ++i)
            (*v)[int32_t(i)] = vertices[i];
        auto u = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Vector2>>(int32_t(uvs.size()));
        for (size_t i = 0; i < uvs.size(); ++i)
            (*u)[int32_t(i)] = uvs[i];
        auto c = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Color>>(int32_t(colors.size()));
        for (size_t i = 0; i < colors.size(); ++i)
            (*c)[int32_t(i)] = colors[i];
        plain->set_vertices(v);
        plain->set_uv(u);
        plain->set_colors(c);
        benchmark::DoNotOptimize(plain.Get());
    };
    benchpair::RunPair(state, 1, ours, reference);
    state.counters["vertices"] = double(vertices.size());
}
BENCHMARK(Pair_FiftyTrailsAFrameVsPlainMeshWrites)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
