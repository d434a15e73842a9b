// bench-deps: OrvanLoading
// Scene graph: moving the root of a 10,000-transform hierarchy and reading every
// world position, and building and destroying 10,000 game objects, each against a
// naive pointer tree (one heap node per object, children walked recursively)
// doing the same work in the same run. Unloading a scene of many roots through
// the scene manager, against destroying the same roots one by one.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchPair.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/ObjectsClasses.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformTree.h"

namespace
{
constexpr int kCount = 10000;
constexpr int kFanOut = 4;

// Father of node i in a 4-ary tree: depth about 7.
int FatherOf(int i) { return (i - 1) / kFanOut; }

Vector3f LocalPositionOf(int i) { return Vector3f(float(i % 7) * 0.5f, float(i % 5) * 0.25f, 1.0f); }
Quaternionf LocalRotationOf(int i)
{
    float a = float(i % 11) * 0.05f;
    return Quaternionf(0.0f, std::sin(a), 0.0f, std::cos(a));
}

// The naive tree: separately allocated nodes with parent and child pointers.
struct NaiveNode
{
    NaiveNode* parent = nullptr;
    std::vector<NaiveNode*> children;
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale{1, 1, 1};
    bool dirty = false;
};

void MarkDirty(NaiveNode& n)
{
    n.dirty = true;
    for (NaiveNode* c : n.children)
        MarkDirty(*c);
}

Vector3f NaiveWorldPosition(const NaiveNode& n)
{
    Vector3f p = n.position;
    for (const NaiveNode* a = n.parent; a; a = a->parent)
        p = a->position + RotateVectorByQuat(a->rotation, Scale(a->scale, p));
    return p;
}

// The allocation order both trees share: the root first, the rest shuffled, as a
// tree built over time would be.
std::vector<int> AllocationOrder()
{
    std::vector<int> order(kCount);
    for (int i = 0; i < kCount; ++i)
        order[i] = i;
    std::shuffle(order.begin() + 1, order.end(), std::mt19937(7));
    return order;
}

struct EngineTree
{
    std::vector<std::unique_ptr<TransformNode>> nodes;
    EngineTree()
    {
        nodes.resize(kCount);
        for (int i : AllocationOrder())
            nodes[i] = std::make_unique<TransformNode>();
        for (int i = 0; i < kCount; ++i)
        {
            TransformNode& n = *nodes[i];
            n.m_LocalPosition = LocalPositionOf(i);
            n.m_LocalRotation = LocalRotationOf(i);
            if (i)
            {
                n.m_Father = nodes[FatherOf(i)].get();
                nodes[FatherOf(i)]->m_Children.push_back(&n);
            }
        }
        BuildTree(*nodes[0]);
    }
    ~EngineTree()
    {
        // Children before fathers: only the root frees the tree.
        while (!nodes.empty())
            nodes.pop_back();
    }
    float MoveRootReadAll(float x)
    {
        nodes[0]->SetLocalPosition(Vector3f(x, 0.0f, 0.0f));
        float sum = 0.0f;
        for (auto& n : nodes)
            sum += n->GetPosition().x;
        return sum;
    }
};

struct NaiveTree
{
    std::vector<std::unique_ptr<NaiveNode>> storage;
    std::vector<NaiveNode*> visit;
    NaiveTree()
    {
        storage.resize(kCount);
        for (int i : AllocationOrder())
            storage[i] = std::make_unique<NaiveNode>();
        for (int i = 0; i < kCount; ++i)
        {
            NaiveNode& n = *storage[i];
            n.position = LocalPositionOf(i);
            n.rotation = LocalRotationOf(i);
            if (i)
            {
                n.parent = storage[FatherOf(i)].get();
                n.parent->children.push_back(&n);
            }
        }
        // Read in the same order as the engine's side: by index.
        for (auto& n : storage)
            visit.push_back(n.get());
    }
    float MoveRootReadAll(float x)
    {
        storage[0]->position = Vector3f(x, 0.0f, 0.0f);
        MarkDirty(*storage[0]);
        float sum = 0.0f;
        for (NaiveNode* n : visit)
        {
            sum += NaiveWorldPosition(*n).x;
            n->dirty = false;
        }
        return sum;
    }
};

// Both trees built outside the timing, then moved and read in alternating rounds.
void BM_Pair_TreeMoveRootReadAllVsNaive(benchmark::State& state)
{
    EngineTree engine;
    NaiveTree naive;
    float x = 0.0f, y = 0.0f;
    float engineSum = 0.0f, naiveSum = 0.0f;
    benchpair::RunPair(
        state, 1,
        [&] {
            engineSum = engine.MoveRootReadAll(x += 1.0f);
            benchmark::DoNotOptimize(engineSum);
        },
        [&] {
            naiveSum = naive.MoveRootReadAll(y += 1.0f);
            benchmark::DoNotOptimize(naiveSum);
        });
    // The engine's side of a steady frame's transform work allocates nothing on the heap.
    const uint64_t heapBefore = MemoryManager::GetThreadHeapAllocationCount();
    benchmark::DoNotOptimize(engine.MoveRootReadAll(x));
    state.counters["engine_heap_allocations"] = double(MemoryManager::GetThreadHeapAllocationCount() - heapBefore);
    // Same root position on both sides after the same number of moves: same answer.
    if (x == y && std::fabs(engineSum - naiveSum) > 1e-3f * std::fabs(naiveSum))
        state.SkipWithError("the engine's world positions differ from the naive tree's");
}
BENCHMARK(BM_Pair_TreeMoveRootReadAllVsNaive)->Unit(benchmark::kMicrosecond);

// 10,000 game objects with a transform, 100 roots of 99 children each, then the
// roots destroyed (taking their children), through the engine's rules.
void BuildAndDestroyGameObjects(std::vector<GameObject*>& roots)
{
    static const char* const kTransformOnly[] = {"Transform", nullptr};
    roots.clear();
    for (int r = 0; r < 100; ++r)
    {
        GameObject* root = CreateGameObjectWithComponents("Root", kTransformOnly);
        roots.push_back(root);
        for (int c = 0; c < 99; ++c)
        {
            GameObject* child = CreateGameObjectWithComponents("Child", kTransformOnly);
            child->GetTransform()->SetParent(root->GetTransform(), false);
        }
    }
    for (GameObject* root : roots)
        DestroyObjectChecked(root);
}

// The naive counterpart: a heap node per object with its name, a heap
// component, parent and children pointers; destruction walks the children.
struct NaiveComponent
{
    struct NaiveObject* owner;
};
struct NaiveObject
{
    std::string name;
    std::vector<NaiveComponent*> components;
    NaiveObject* parent = nullptr;
    std::vector<NaiveObject*> children;
};

void NaiveDestroy(NaiveObject* o)
{
    for (NaiveObject* c : o->children)
        NaiveDestroy(c);
    for (NaiveComponent* c : o->components)
        delete c;
    delete o;
}

void NaiveBuildAndDestroy(std::vector<NaiveObject*>& roots)
{
    roots.clear();
    for (int r = 0; r < 100; ++r)
    {
        NaiveObject* root = new NaiveObject{"Root", {}, nullptr, {}};
        root->components.push_back(new NaiveComponent{root});
        roots.push_back(root);
        for (int c = 0; c < 99; ++c)
        {
            NaiveObject* child = new NaiveObject{"Child", {}, root, {}};
            child->components.push_back(new NaiveComponent{child});
            root->children.push_back(child);
        }
    }
    for (NaiveObject* root : roots)
        NaiveDestroy(root);
    benchmark::ClobberMemory();
}

void BM_Pair_GameObjectsBuildAndDestroyVsNaive(benchmark::State& state)
{
    InitializeObjectsModuleClasses();
    std::vector<GameObject*> roots;
    std::vector<NaiveObject*> naiveRoots;
    roots.reserve(100);
    naiveRoots.reserve(100);
    benchpair::RunPair(
        state, 1, [&] { BuildAndDestroyGameObjects(roots); }, [&] { NaiveBuildAndDestroy(naiveRoots); });
    const uint64_t heapBefore = MemoryManager::GetThreadHeapAllocationCount();
    BuildAndDestroyGameObjects(roots);
    state.counters["engine_heap_allocations_per_object"] = double(MemoryManager::GetThreadHeapAllocationCount() - heapBefore) / kCount;
}
BENCHMARK(BM_Pair_GameObjectsBuildAndDestroyVsNaive)->Unit(benchmark::kMillisecond);

// A scene of N root game objects (each a transform only), made active so that
// the roots join it; made outside the timing.
RuntimeScene* MakeSceneOfRoots(int count, std::vector<GameObject*>& roots)
{
    static const char* const kTransformOnly[] = {"Transform", nullptr};
    RuntimeSceneManager& m = GetRuntimeSceneManager();
    if (m.GetScenes().empty())
        m.CreateAndActivateEmptyScene(); // the scene that stays
    m.CreateAndActivateEmptyScene();
    RuntimeScene* scene = m.GetActiveScene();
    roots.clear();
    for (int i = 0; i < count; ++i)
        roots.push_back(CreateGameObjectWithComponents("Root", kTransformOnly));
    return scene;
}

// A scene of roots unloaded, against the same roots destroyed one by one with no scene asked
// (the emptied scene removed outside the timing); each scene made outside the timing.
void BM_Pair_UnloadSceneOfRootsVsDestroyingThemOneByOne(benchmark::State& state)
{
    InitializeObjectsModuleClasses();
    std::vector<GameObject*> roots;
    const int count = int(state.range(0));
    benchpair::RunTimedPair(
        state, 1,
        [&](benchpair::Stopwatch& watch) {
            RuntimeScene* scene = MakeSceneOfRoots(count, roots);
            watch.Start();
            GetRuntimeSceneManager().UnloadAndRemoveScene(*scene);
            watch.Stop();
        },
        [&](benchpair::Stopwatch& watch) {
            RuntimeScene* scene = MakeSceneOfRoots(count, roots);
            watch.Start();
            for (GameObject* root : roots)
                DestroyObjectChecked(root);
            watch.Stop();
            GetRuntimeSceneManager().UnloadAndRemoveScene(*scene);
        });
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Pair_UnloadSceneOfRootsVsDestroyingThemOneByOne)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);
}

// The engine's tables (objects, classes) come from the static initialisers, as in the player.
int main(int argc, char** argv)
{
    Thread::SetCurrentThreadAsMainThread();
    // The main thread's temporary stack, as the player's start-up makes it.
    GetMemoryManager().ThreadInitialize(0x100000);
    ExecuteStaticInitializers();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyRuntimeSceneManager();
    ExecuteStaticCleanup();
    return 0;
}
