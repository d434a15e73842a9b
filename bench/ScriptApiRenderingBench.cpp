// bench-deps: OrvanCamera OrvanScriptingBindings OrvanScriptApi
// The rendering script API against the engine underneath in the same run:
// Camera.WorldToScreenPoint through its internal call against the native camera's
// conversion, and Mesh.SetVertices / GetVertices of 65,000 vertices against a
// memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Scripting/Bindings/AppStateBindings.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraBindings.h"
#include "Runtime/Camera/CameraClasses.h"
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
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "bench/BenchPair.h"

using namespace OrvanEngine;

namespace
{
// Both sides convert the same thousand points per call, so their times compare directly.
constexpr int kPoints = 1000;       // one batch of conversions an iteration
// Sizes the vertex list, the reference's two buffers and both memcpy lengths, so a change here
// keeps them in step.
constexpr int kVertices = 65000;

// The state both benchmarks share. It is expensive to set up and registers classes globally, so
// GetWorld builds it once.
struct World
{
    Ref<OrvanEngine::GameObject> eye;
    Ref<OrvanEngine::Camera> camera;
    Ref<OrvanEngine::Mesh> mesh;
    Ref<List<Vector3>> vertices = New<List<Vector3>>();
    std::vector<Vector3> points;

    // The order matters: the thread and static initializers come first, then the module classes,
    // then the managers made from them, then the script classes and bindings. The eye, camera and
    // mesh are made last, because creating them through the script API draws on all of that.
    World()
    {
        Thread::SetCurrentThreadAsMainThread();
        ExecuteStaticInitializers();
        InitializeObjectsModuleClasses();
        InitializeGraphicsModuleClasses();
        InitializeCameraModuleClasses();
        SetManager(kTagManager, CreateObjectFromCode<TagManager>());
        SetManager(kDelayedCallManager, CreateObjectFromCode<DelayedCallManager>());
        RegisterEngineScriptLibraryClasses();
        RegisterOrvanEngineScriptClasses();
        GetCoreScriptingClasses();
        InstallBindingObjectHooks();
        InstallScriptBehaviourHooks();
        RegisterBehaviourBindings();
        RegisterTimeBindings();   // coroutine waits read the clocks
        RegisterComponentBindings();
        RegisterGameObjectBindings();
        RegisterObjectBindings();
        RegisterTransformBindings();
        RegisterCameraBindings();
        RegisterMeshBindings();
        // Gives the camera a fixed 1136 by 640 screen, so the conversion has a size to scale to
        // without a window and gives the same results on any machine.
        GetCameraHooks().screenSize = [](int& w, int& h) {
            w = 1136;
            h = 640;
            return true;
        };
        eye = New<OrvanEngine::GameObject>("Eye");
        camera = eye->AddComponent<OrvanEngine::Camera>();
        mesh = New<OrvanEngine::Mesh>();
        // Lays the vertices out as a grid 256 wide at z = 1. For example, i = 300 gives (44, 1,
        // 1), and the last, i = 64999, gives (231, 253, 1).
        for (int i = 0; i < kVertices; ++i)
            vertices->Add(Vector3(float(i % 256), float(i / 256), 1.0f));
        // The three remainders have different periods, so neighbouring points differ. x runs from
        // -3 to 3, y from -2 to 2 and z from 5 to 15, clear of zero depth. For example, i = 12
        // gives (2, 0, 6).
        for (int i = 0; i < kPoints; ++i)
            points.push_back(Vector3(float(i % 7) - 3.0f, float(i % 5) - 2.0f, 5.0f + float(i % 11)));
    }
    ::Camera& Native() const { return *static_cast<::Camera*>(camera->GetCachedNative()); }
};

// The world is allocated once and never deleted, so no destructor releases script objects during
// static teardown at exit.
World& GetWorld()
{
    static World* w = new World();
    return *w;
}

void ScriptWorldToScreenPointAgainstNative(benchmark::State& state)
{
    World& w = GetWorld();
    const Ref<OrvanEngine::Camera>& camera = w.camera;
    auto ours = [&]
    {
        for (const Vector3& p : w.points)
            benchmark::DoNotOptimize(camera->WorldToScreenPoint(p));
    };
    {
        // The native camera is fetched once, outside the timed lambda, so the reference pays for
        // the conversion alone. The script side goes through its wrapper for each point.
        const ::Camera& native = w.Native();
        // The points are copied into the engine's own vector type beforehand, which keeps that
        // copy out of the reference's time.
        std::vector<Vector3f> points;
        for (const Vector3& p : w.points)
            points.emplace_back(p.x, p.y, p.z);
        auto reference = [&]
        {
            for (const Vector3f& p : points)
                benchmark::DoNotOptimize(native.WorldToScreenPoint(p));
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
}
BENCHMARK(ScriptWorldToScreenPointAgainstNative);

void ScriptSetAndGetVerticesAgainstMemcpy(benchmark::State& state)
{
    World& w = GetWorld();
    auto ours = [&]
    {
        w.mesh->SetVertices(w.vertices);
        // The returned array is held until the lambda ends, so letting go of it counts in the
        // script side's time.
        Ref<Array<Vector3>> back = w.mesh->get_vertices();
        benchmark::DoNotOptimize(back.Get());
    };
    {
        // Both buffers are allocated before timing starts, so the reference measures only the two
        // copies.
        std::vector<Vector3> target(kVertices), back(kVertices);
        auto reference = [&]
        {
            // Reads kVertices elements straight from the list's storage, so the list must hold at
            // least that many. The constructor fills it with exactly that number.
            std::memcpy(target.data(), w.vertices->begin(), sizeof(Vector3) * kVertices);   // in
            std::memcpy(back.data(), target.data(), sizeof(Vector3) * kVertices);           // and out
            benchmark::ClobberMemory();
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
}
BENCHMARK(ScriptSetAndGetVerticesAgainstMemcpy);
} // namespace

BENCHMARK_MAIN();
