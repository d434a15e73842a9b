// bench-deps: OrvanPhysics OrvanPhysicsKit OrvanGraphics OrvanLoading
// Scene queries through the physics manager over 10,000 static box colliders (a
// 100 x 100 grid of game objects), against Bullet's own rayTest and contactTest
// on a collision world holding the same boxes, in the same run: one downward ray
// (nearest hit) and one sphere overlap (every collider touched) per iteration,
// from the same pseudo-random points on both sides.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <set>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "bench/BenchPair.h"

namespace
{
constexpr int kSide = 100;            // 100 x 100 boxes
constexpr float kSpacing = 1.5f;      // box size 1, gaps of 0.5
// Both sides wrap around after this many queries.
constexpr int kPoints = 1024;

struct QueryPoint
{
    float x, z;
};

// A fixed start value gives the same list on every call, so the engine world and the Bullet worlds
// can each hold their own copy and still be asked the same questions.
std::vector<QueryPoint> MakePoints()
{
    std::vector<QueryPoint> p(kPoints);
    uint32_t s = 12345;
    for (QueryPoint& q : p)
    {
        // Unsigned arithmetic wraps at 32 bits, which is the generator's modulus.
        s = s * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly and give a fraction from 0 up to but not including
        // 1, scaled to the field's 150 units: 8388608 / 16777216 = 0.5 gives 75. The low bits are
        // dropped because they vary least in such a generator.
        q.x = float(s >> 8) / float(1u << 24) * kSide * kSpacing;
        s = s * 1664525u + 1013904223u;
        q.z = float(s >> 8) / float(1u << 24) * kSide * kSpacing;
    }
    return p;
}

struct EngineWorld
{
    PhysicsManager* manager;
    std::vector<QueryPoint> points = MakePoints();
    EngineWorld()
    {
        manager = CreateObjectFromCode<PhysicsManager>();
        // The manager is registered before the first collider is created.
        SetManager(kPhysicsManager, manager);
        const char* components[] = {"Transform", "BoxCollider", nullptr};
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j)
            {
                GameObject* go = CreateGameObjectWithComponents("Box", components);
                // Box i = 2, j = 3 is centred at (3, 0, 4.5). BulletWorld uses the same formula,
                // and the two have to stay alike for the results to compare.
                go->GetTransform()->SetPosition(Vector3f(i * kSpacing, 0, j * kSpacing));
                go->QueryComponent<Collider>()->Create();
            }
        // The first query after the load rebuilds the query trees (once, untimed).
        RaycastHit hit;
        manager->Raycast(Vector3f(0, 10, 0), Vector3f(0, -1, 0), hit, 100, 0xffffffffu, kQueryTriggerUseGlobal);
    }
};

// Built on first use, which has to come after main has registered the classes. Both benchmarks
// share the one world, and it is not torn down at exit.
EngineWorld& GetEngineWorld()
{
    static EngineWorld* w = new EngineWorld();
    return *w;
}

struct BulletWorld
{
    explicit BulletWorld(bool optimize);
    // Members are initialised in declaration order: the dispatcher takes the address of config,
    // and the world takes those of all three, so the order must stay.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<btBoxShape*> shapes;
    std::vector<btCollisionObject*> objects;
    std::vector<QueryPoint> points = MakePoints();
};

BulletWorld::BulletWorld(bool optimize)
{
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j)
        {
            // Bullet takes half extents, so this is a box of size 1.
            auto* shape = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f));
            auto* o = new btCollisionObject();
            o->setCollisionShape(shape);
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(i * kSpacing, 0, j * kSpacing)));
            world.addCollisionObject(o);
            // The world does not own shapes or objects, so these lists keep track of them.
            shapes.push_back(shape);
            objects.push_back(o);
        }
    // Brings the boxes in the broadphase up to date before the optional rebuild works on them.
    world.updateAabbs();
    // As the kit does after loading many objects: the trees rebuilt top-down.
    if (optimize)
        broadphase.optimize();
}

// The world as boxes added one by one leave it, and the same world with its
// broadphase rebuilt (what the kit's query world gets after a scene loads).
BulletWorld& GetBulletWorld(bool optimized)
{
    // The first call builds both worlds, whichever one is asked for. The benchmarks call this
    // before RunPair, so the building is not timed.
    static BulletWorld* plain = new BulletWorld(false);
    static BulletWorld* rebuilt = new BulletWorld(true);
    return optimized ? *rebuilt : *plain;
}

void ManagerRaycastAgainstBulletRayTest(benchmark::State& state)
{
    EngineWorld& w = GetEngineWorld();
    size_t i = 0, hits = 0;
    auto ours = [&]
    {
        const QueryPoint& p = w.points[i++ % kPoints];
        RaycastHit hit;
        // Adds 1 for a hit. A box covers 1 of every 1.5 * 1.5 = 2.25 square units, so a rate near
        // 0.44 is to be expected.
        hits += w.manager->Raycast(Vector3f(p.x, 10, p.z), Vector3f(0, -1, 0), hit, 100, 0xffffffffu, kQueryTriggerUseGlobal);
    };
    {
        // This scope has its own w, i and hits, so the reference counts separately and starts at
        // the first point as the engine side does.
        BulletWorld& w = GetBulletWorld(state.range(0) != 0);
        size_t i = 0, hits = 0;
        auto reference = [&]
        {
            const QueryPoint& p = w.points[i++ % kPoints];
            // Bullet takes an end point instead of a direction and length: 10 - 100 = -90 gives
            // the same ray as the manager's.
            const btVector3 from(p.x, 10, p.z), to(p.x, -90, p.z);
            // Made anew for each ray, because the callback keeps the closest hit so far and would
            // cut later rays short.
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            w.world.rayTest(from, to, cb);
            hits += cb.hasHit();
        };
        benchpair::RunPair(state, 1, ours, reference);
        state.counters["ref_hit rate"] = double(hits) / double(state.iterations());
    }
    state.counters["hit rate"] = double(hits) / double(state.iterations());
}
// The argument picks the Bullet world only; the engine side is the same in both runs.
BENCHMARK(ManagerRaycastAgainstBulletRayTest)->ArgName("rebuilt")->Arg(0)->Arg(1);

// Every object touched, once each, as the manager's overlap gives them.
struct BulletOverlapCollector : btCollisionWorld::ContactResultCallback
{
    // The probe object, to be set before the test so the callback can tell it from the box.
    const btCollisionObject* self = nullptr;
    std::vector<const btCollisionObject*> found;
    std::set<const btCollisionObject*> seen;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int, const btCollisionObjectWrapper* b, int, int) override
    {
        // A positive distance means the two shapes are still apart; exactly 0 counts as touching.
        if (cp.getDistance() > 0)
            return 0;
        // The probe can arrive as either of the pair, so the other one is taken as the box.
        const btCollisionObject* o = a->getCollisionObject() == self ? b->getCollisionObject() : a->getCollisionObject();
        // One box can report several contact points. The set lets only the first through, so found
        // holds each box once.
        if (seen.insert(o).second)
            found.push_back(o);
        return 0;
    }
};

void ManagerOverlapSphereAgainstBulletContactTest(benchmark::State& state)
{
    EngineWorld& w = GetEngineWorld();
    size_t i = 0, found = 0;
    auto ours = [&]
    {
        const QueryPoint& p = w.points[i++ % kPoints];
        // The sphere sits at the boxes' own height. Centred on an inner box it touches 9: direct
        // neighbours are 1 unit away and diagonal ones about 1.41, while the next ring starts at
        // 2.5, beyond the radius of 2.
        found += w.manager->OverlapSphere(Vector3f(p.x, 0, p.z), 2.0f, 0xffffffffu, kQueryTriggerUseGlobal).size();
    };
    {
        BulletWorld& w = GetBulletWorld(state.range(0) != 0);
        size_t i = 0, found = 0;
        auto reference = [&]
        {
            const QueryPoint& p = w.points[i++ % kPoints];
            btSphereShape sphere(2.0f);
            // The probe is passed to contactTest without being added to the world, so the world
            // stays unchanged between queries.
            btCollisionObject probe;
            probe.setCollisionShape(&sphere);
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, 0, p.z)));
            BulletOverlapCollector cb;
            cb.self = &probe;
            w.world.contactTest(&probe, cb);
            found += cb.found.size();
        };
        benchpair::RunPair(state, 1, ours, reference);
        state.counters["ref_colliders"] = double(found) / double(state.iterations());
    }
    // Average number of colliders per query, to be held against ref_colliders: the times compare
    // like with like only if the two agree.
    state.counters["colliders"] = double(found) / double(state.iterations());
}
BENCHMARK(ManagerOverlapSphereAgainstBulletContactTest)->ArgName("rebuilt")->Arg(0)->Arg(1);
} // namespace

int main(int argc, char** argv)
{
    // Thread and memory set-up comes first, ahead of the class registration; the worlds themselves
    // are built later, inside the first benchmark that asks for them.
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    AddGraphicsModuleClasses();
    AddPhysicsModuleClasses();
    InitializeLoadingModuleClasses();
    ExecuteStaticInitializers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
