// bench-deps: OrvanTerrain OrvanPlatform
// A terrain's tree pass over 20,000 mesh-prefab trees for one camera (the batch-tree walk by
// horizontal distance, far leaves kept as batches, the near trees sorted into meshes and
// single billboards, the near billboards' mesh refilled), against a naive loop that measures
// every tree's distance, tests its box against the frustum and classifies it, in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "bench/BenchPair.h"
#include "bench/BenchSmoke.h"

namespace
{
// Owns the terrain data and the objects behind its single tree prototype. A TreeRenderer made over
// its database must be destroyed before it.
struct TreeBenchWorld
{
    TerrainData* data = nullptr;
    std::vector<Object*> made;
    const Vector3f size = Vector3f(2000, 200, 2000);

    explicit TreeBenchWorld(int count)
    {
        data = CreateObjectFromCode<TerrainData>(kMemTerrain);
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        // These points give bounds with centre (0, 3, 0) and extent (1.5, 3, 1.5); the third point
        // lies inside the box of the other two.
        const Vector3f v[3] = {Vector3f(-1.5f, 0, -1.5f), Vector3f(1.5f, 6, 1.5f), Vector3f(0, 3, 0)};
        mesh->SetVertices(v, 3);
        mesh->RecalculateBounds();
        made.push_back(mesh);
        Shader* shader = CreateObjectFromCode<Shader>();
        shader->SetScript(core::string("Shader \"Bench/Tree\" { SubShader { Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }"));
        made.push_back(shader);
        Material* material = Material::CreateMaterial(shader, 0);
        made.push_back(material);
        const char* components[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
        GameObject* go = CreateGameObjectWithComponents("BenchTree", components);
        made.push_back(go);
        go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer* r = go->QueryComponent<MeshRenderer>();
        r->SetMaterialCount(1);
        r->SetMaterial(0, material->GetInstanceID());
        TreeDatabase& trees = data->GetTreeDatabase();
        TreePrototype p;
        p.prefab = PPtr<GameObject>(go);
        // The prototype is added before the refresh, as the benchmark later reads record 0 for its
        // bounds.
        trees.GetPrototypes().push_back(p);
        trees.RefreshPrototypes();
        // A scattered forest: a fixed sequence of places, scales near 1.
        uint32_t seed = 12345;
        // The unsigned product wraps modulo 2^32, which is well defined. Dropping the low 8 bits
        // leaves 24, which a float holds exactly, so the result is at least 0 and stays below 1.
        auto next = [&seed]() {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = 0; i < count; ++i)
        {
            TreeInstance t;
            // Positions are fractions of the terrain, turned into world places by
            // TreeWorldPosition with the terrain's size.
            t.position = Vector3f(next(), 0.1f * next(), next());
            t.widthScale = 0.8f + 0.4f * next();
            t.heightScale = 0.8f + 0.4f * next();
            t.color = t.lightmapColor = ColorRGBA32(255, 255, 255, 255);
            trees.GetInstances().push_back(t);
        }
    }
    // The database is cleaned up while its prefab still exists. The made objects then go in
    // reverse order of creation: game object, material, shader, mesh, so that a user goes before
    // what it uses.
    ~TreeBenchWorld()
    {
        data->GetTreeDatabase().Cleanup();
        DestroyObject(data);
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            DestroyObjectChecked(*it, true);
    }
};

// One camera in the forms the two sides need: the renderer takes all four values, the naive loop
// only the eye and worldToClip.
struct TreeBenchPose
{
    Vector3f eye, forward;
    Matrix4x4f rotation, worldToClip;
};

// walk: consecutive poses a step apart, turning slowly, as a player's camera moves; else
// poses spread over the terrain, each seeing other leaves than the one before.
std::vector<TreeBenchPose> MakeTreeBenchPoses(const Vector3f& size, bool walk)
{
    std::vector<TreeBenchPose> poses;
    for (int i = 0; i < 16; ++i)
    {
        TreeBenchPose p;
        // Runs 0 to 7 and back to 0, so the walk has no jump when the benchmark wraps from pose 15
        // to pose 0. Poses 7 and 8 are equal, as are 15 and 0.
        const float t = static_cast<float>(i < 8 ? i : 15 - i);
        // The walk starts at (800, 800) on a 2000-wide terrain and ends its outward leg at (814,
        // 821). The spread poses form a 4 x 4 grid whose x and z run from 300 to 1700.
        p.eye = walk ? Vector3f(size.x * 0.4f + 2.0f * t, 40.0f, size.z * 0.4f + 3.0f * t)
                     : Vector3f(size.x * (0.15f + 0.7f * static_cast<float>(i % 4) / 3.0f), 40.0f, size.z * (0.15f + 0.7f * static_cast<float>(i / 4) / 3.0f));
        const float yaw = walk ? 0.02f * t : 0.4f * static_cast<float>(i), pitch = 0.35f;
        const Quaternionf q = EulerToQuaternion(Vector3f(pitch, yaw, 0), kOrderZXY);
        p.forward = RotateVectorByQuat(q, Vector3f(0, 0, 1));
        // Orientation only; the eye's place enters through cameraToWorld below.
        p.rotation.SetTRS(Vector3f(0, 0, 0), q, Vector3f(1, 1, 1));
        Matrix4x4f cameraToWorld, worldToLocal, flip, projection;
        cameraToWorld.SetTRS(p.eye, q, Vector3f(1, 1, 1));
        cameraToWorld.InvertAffine(worldToLocal);
        // The camera looks along its local +z, as forward shows, but the projection expects the
        // view along -z, so z is negated between the two.
        flip.SetScale(Vector3f(1, 1, -1));
        projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 2000.0f);
        // Applied right to left: world to camera space, then the flip, then the projection.
        // Another order would give wrong frustum planes.
        p.worldToClip = projection * flip * worldToLocal;
        poses.push_back(p);
    }
    return poses;
}

// Adds the box's reach along the plane normal to the centre's distance; a negative sum means that
// even the nearest corner is behind the plane. With normal (1, 0, 0) and e.x = 1.5, a centre at -2
// gives -0.5 and is outside, while one at -1 gives 0.5 and passes. False is not proof of
// visibility: a box near a frustum corner can pass all six planes and still be out of view.
bool TreeBenchOutside(const Plane* planes, const Vector3f& c, const Vector3f& e)
{
    for (int k = 0; k < 6; ++k)
    {
        const Plane& p = planes[k];
        if (p.GetDistanceToPoint(c) + std::fabs(p.normal.x) * e.x + std::fabs(p.normal.y) * e.y + std::fabs(p.normal.z) * e.z < 0.0f)
            return true;
    }
    return false;
}

void BM_TreePass(benchmark::State& state)
{
    const bool walk = state.range(0) != 0;
    const int count = benchsmoke::SmokeOr(20000, 2000);
    TreeBenchWorld world(count);
    const TreeDatabase& db = world.data->GetTreeDatabase();
    // Declared after world, so it is destroyed first and the database it was given outlives it.
    TreeRenderer renderer(db, Vector3f(0, 0, 0), world.size);
    if (TreeImposter* imposter = renderer.GetImposter())
        imposter->SetTexturesAlwaysCreated(true);
    const std::vector<TreeBenchPose> poses = MakeTreeBenchPoses(world.size, walk);
    const float treeDistance = 1000.0f, billboardDistance = 150.0f, fade = 10.0f;
    const TreePrototypeRecord& record = db.GetPrototypeRecords()[0];
    // Kept outside the timed code so that clearing them keeps their capacity and later poses
    // seldom allocate.
    std::vector<uint64_t> meshes, billboards;
    long drawn = 0, naiveDrawn = 0;
    // Each side has its own pose counter, so both go through the same 16 poses in the same order
    // however their runs are interleaved.
    benchpair::RunPair(
        state, 16,
        [&, i = 0]() mutable {
            const TreeBenchPose& p = poses[static_cast<size_t>(i++ % 16)];
            renderer.Render(nullptr, p.eye, p.forward, p.rotation, p.worldToClip, 0, treeDistance, billboardDistance, fade);
            // A batch counts as one here however many trees it holds, so this total is not a tree
            // count and need not match the naive one.
            drawn += static_cast<long>(renderer.GetMeshTrees().size() + renderer.GetNearBillboards().size() + renderer.GetRenderedBatches().size());
            benchmark::DoNotOptimize(drawn);
        },
        [&, i = 0]() mutable {
            // Every tree: its distance, its band, and its box against the frustum.
            const TreeBenchPose& p = poses[static_cast<size_t>(i++ % 16)];
            Plane planes[6];
            // The plane extraction is done for each pose inside the timed code, so the naive side
            // pays for it too.
            ExtractProjectionPlanes(p.worldToClip, planes);
            meshes.clear();
            billboards.clear();
            // Squared limits spare a square root per tree: 160 squared is 25,600 and 1000 squared
            // is 1,000,000.
            const float mesh2 = (billboardDistance + fade) * (billboardDistance + fade), tree2 = treeDistance * treeDistance;
            const std::vector<TreeInstance>& trees = db.GetInstances();
            for (size_t t = 0; t < trees.size(); ++t)
            {
                const Vector3f w = TreeWorldPosition(trees[t].position, Vector3f(0, 0, 0), world.size);
                // Height is left out, so the eye's 40 units above zero do not move a tree into
                // another band.
                const float s = (w.x - p.eye.x) * (w.x - p.eye.x) + (w.z - p.eye.z) * (w.z - p.eye.z);
                if (s >= tree2)
                    continue;
                // Width scale applies to x and z, height scale to y. A tree with height scale 0.8
                // has its box centre 2.4 above its base and a vertical half-size of 2.4.
                const Vector3f c(w.x + record.bounds.m_Center.x * trees[t].widthScale, w.y + record.bounds.m_Center.y * trees[t].heightScale,
                                 w.z + record.bounds.m_Center.z * trees[t].widthScale);
                const Vector3f e(record.bounds.m_Extent.x * trees[t].widthScale, record.bounds.m_Extent.y * trees[t].heightScale,
                                 record.bounds.m_Extent.z * trees[t].widthScale);
                if (TreeBenchOutside(planes, c, e))
                    continue;
                (s < mesh2 ? meshes : billboards).push_back(t);
            }
            naiveDrawn += static_cast<long>(meshes.size() + billboards.size());
            benchmark::DoNotOptimize(naiveDrawn);
        });
    state.counters["trees"] = static_cast<double>(count);
    // Each iteration is taken as 16 poses, matching the count given to RunPair; change the two
    // together.
    state.counters["drawn_per_pose"] = static_cast<double>(drawn) / static_cast<double>(state.iterations() * 16);
    state.counters["naive_trees_per_pose"] = static_cast<double>(naiveDrawn) / static_cast<double>(state.iterations() * 16);
}
// The argument selects the camera path: 1 runs the walk, 0 the spread poses.
BENCHMARK(BM_TreePass)->ArgName("walk")->Arg(1)->Arg(0)->MinTime(0.2);
} // namespace

// The engine's thread, memory and class setup comes before the benchmarks run, because
// TreeBenchWorld creates engine objects as soon as one starts.
int main(int argc, char** argv)
{
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    ExecuteStaticInitializers();
    AddTerrainModuleClasses();
    InitializeLoadingModuleClasses();
    AddGraphicsModuleClasses();
    AddCameraModuleClasses();
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv, so anything left over is reported and ends
    // the program with code 1 before a benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
