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

void BM_TreeMoveRootReadAll(benchmark::State& state)
{
    std::vector<std::unique_ptr<TransformNode>> nodes;
    nodes.reserve(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        nodes.push_back(std::make_unique<TransformNode>());
        TransformNode& n = *nodes.back();
        n.m_LocalPosition = LocalPositionOf(i);
        n.m_LocalRotation = LocalRotationOf(i);
        if (i)
        {
            n.m_Father = nodes[FatherOf(i)].get();
            nodes[FatherOf(i)]->m_Children.push_back(&n);
        }
    }
    BuildTree(*nodes[0]);
    float x = 0.0f;
    for (auto _ : state)
    {
        x += 1.0f;
        nodes[0]->SetLocalPosition(Vector3f(x, 0.0f, 0.0f));
        float sum = 0.0f;
        for (auto& n : nodes)
            sum += n->GetPosition().x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    // Children before fathers: only the root frees the tree.
    while (!nodes.empty())
        nodes.pop_back();
}
BENCHMARK(BM_TreeMoveRootReadAll)->Unit(benchmark::kMicrosecond);

void BM_NaivePointerTreeMoveRootReadAll(benchmark::State& state)
{
    // Allocated in shuffled order, as a tree built over time would be.
    std::vector<int> order(kCount);
    for (int i = 0; i < kCount; ++i)
        order[i] = i;
    std::shuffle(order.begin() + 1, order.end(), std::mt19937(7));
    std::vector<std::unique_ptr<NaiveNode>> storage(kCount);
    for (int i : order)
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
    // Visit in hierarchy order, as a scene walk through children would.
    std::vector<NaiveNode*> visit;
    std::vector<NaiveNode*> stack{storage[0].get()};
    while (!stack.empty())
    {
        NaiveNode* n = stack.back();
        stack.pop_back();
        visit.push_back(n);
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(*it);
    }
    float x = 0.0f;
    for (auto _ : state)
    {
        x += 1.0f;
        storage[0]->position = Vector3f(x, 0.0f, 0.0f);
        MarkDirty(*storage[0]);
        float sum = 0.0f;
        for (NaiveNode* n : visit)
        {
            sum += NaiveWorldPosition(*n).x;
            n->dirty = false;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_NaivePointerTreeMoveRootReadAll)->Unit(benchmark::kMicrosecond);

// 10,000 game objects with a transform, 100 roots of 99 children each, then the
// roots destroyed (taking their children), through the engine's rules.
void BM_GameObjectsBuildAndDestroy(benchmark::State& state)
{
    InitializeObjectsModuleClasses();
    static const char* const kTransformOnly[] = {"Transform", nullptr};
    std::vector<GameObject*> roots;
    for (auto _ : state)
    {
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
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_GameObjectsBuildAndDestroy)->Unit(benchmark::kMillisecond);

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

void BM_NaivePointerTreeBuildAndDestroy(benchmark::State& state)
{
    std::vector<NaiveObject*> roots;
    for (auto _ : state)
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
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_NaivePointerTreeBuildAndDestroy)->Unit(benchmark::kMillisecond);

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

void BM_UnloadSceneOfRoots(benchmark::State& state)
{
    InitializeObjectsModuleClasses();
    std::vector<GameObject*> roots;
    for (auto _ : state)
    {
        state.PauseTiming();
        RuntimeScene* scene = MakeSceneOfRoots(int(state.range(0)), roots);
        state.ResumeTiming();
        GetRuntimeSceneManager().UnloadAndRemoveScene(*scene);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnloadSceneOfRoots)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

// The reference: the same roots destroyed one by one, no scene asked.
void BM_DestroyRootsOneByOne(benchmark::State& state)
{
    InitializeObjectsModuleClasses();
    std::vector<GameObject*> roots;
    for (auto _ : state)
    {
        state.PauseTiming();
        RuntimeScene* scene = MakeSceneOfRoots(int(state.range(0)), roots);
        state.ResumeTiming();
        for (GameObject* root : roots)
            DestroyObjectChecked(root);
        state.PauseTiming();
        GetRuntimeSceneManager().UnloadAndRemoveScene(*scene);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DestroyRootsOneByOne)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);
}

// The engine's tables (objects, classes) come from the static initialisers, as in the player.
int main(int argc, char** argv)
{
    Thread::SetCurrentThreadAsMainThread();
    ExecuteStaticInitializers();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyRuntimeSceneManager();
    ExecuteStaticCleanup();
    return 0;
}
