#pragma once
// The pathfinding kit: a scene component (PathfindingSystem) holding grid graphs
// that it scans with physics checks against an obstacle mask, and an A* search on
// a worker thread that weighs each node's penalty and 5-bit tag. Paths come back
// through their callback on the main thread, in the frame after the request at
// the earliest, from the component's Update.
//
// Threads: the worker reads the graphs under a shared lock while it searches; a
// scan or a bounds update takes the lock exclusively on the main thread. Node tags
// and penalties are atomic words, so setting them needs no lock.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Events/ScriptAction.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector3.h"

namespace Pathfinding
{
using OrvanEngine::Bounds;
using OrvanEngine::Ref;
using OrvanEngine::ScriptAction;
using OrvanEngine::ScriptObject;
using OrvanEngine::Vector3;

class GridGraph;
class PathfindingSystem;
struct SearchScratch;

// The physics questions a grid scan asks. The default answers through the 3D
// physics script API; tests put a probe of their own.
class GraphCollisionProbe
{
public:
    virtual ~GraphCollisionProbe() = default;
    // True when a collider on a layer of mask overlaps the sphere.
    virtual bool CheckSphere(const Vector3& center, float radius, int32_t mask) = 0;
    // The first hit point along the ray within distance, on a layer of mask.
    virtual bool Raycast(const Vector3& origin, const Vector3& direction, float distance, int32_t mask, Vector3& point) = 0;
    // Around each scan or area update: what a probe looks up once for all its questions.
    virtual void BeginScan() {}
    virtual void EndScan() {}
};

// A grid's node data in flat arrays, which the search walks. Each node keeps the
// store it was made with alive, so a node that a path holds stays readable after
// a rescan made a new store.
struct GridStore
{
    explicit GridStore(size_t n) : flags(new std::atomic<uint32_t>[n]()), penalties(new std::atomic<uint32_t>[n]()), positions(n), links(n, 0) {}
    std::unique_ptr<std::atomic<uint32_t>[]> flags;     // walkable bit and tag
    std::unique_ptr<std::atomic<uint32_t>[]> penalties;
    std::vector<Vector3> positions;                     // written under the exclusive lock
    std::vector<uint8_t> links;                         // bit k: neighbour k of GridGraph's order
};

// One cell of a grid graph. Its flag word holds the walkable bit and the tag in
// bits 19 to 23; tag 0 means untagged.
class GraphNode final : public ScriptObject
{
public:
    static constexpr uint32_t kWalkableBit = 1u;
    static constexpr uint32_t kTagShift = 19;
    static constexpr uint32_t kTagMask = 0x1Fu << kTagShift;

    int32_t get_tag() const { return static_cast<int32_t>((get_flags() & kTagMask) >> kTagShift); }
    // 0 to 31; anything else raises ArgumentException.
    void set_tag(int32_t tag);
    bool get_walkable() const { return (get_flags() & kWalkableBit) != 0; }
    uint32_t get_flags() const { return m_Store->flags[m_Index].load(std::memory_order_relaxed); }
    // Extra search cost of entering the node (1000 is one world unit of distance).
    uint32_t get_penalty() const { return m_Store->penalties[m_Index].load(std::memory_order_relaxed); }
    void set_penalty(uint32_t penalty) { m_Store->penalties[m_Index].store(penalty, std::memory_order_relaxed); }
    Vector3 get_position() const { return m_Store->positions[m_Index]; }
    int32_t get_x() const { return m_X; }
    int32_t get_z() const { return m_Z; }
    // Calls action once per connected node, in the fixed neighbour order.
    void GetConnections(const ScriptAction<Ref<GraphNode>>& action) const;
    int32_t get_connectionCount() const;

    // Graph-owned state.
    std::shared_ptr<GridStore> m_Store;
    size_t m_Index = 0;
    int32_t m_X = 0, m_Z = 0;
    GridGraph* m_Graph = nullptr;

    void SetWalkable(bool walkable);
};

// Which nodes a nearest-node query may answer with.
class NNConstraint final : public ScriptObject
{
public:
    bool constrainWalkability = true;
    bool walkable = true;
    bool constrainTags = false;
    int32_t tags = -1;                      // bit t: tag t allowed
    bool constrainDistance = true;
    float maxDistance = 100.0f;              // world units from the query point

    bool Suitable(const GraphNode& node) const;
};

struct NNInfo
{
    Ref<GraphNode> node;
    Vector3 position{}; // the node's position (the point moved onto the graph)
};

// How a grid graph tests its nodes against physics.
struct GraphCollision
{
    int32_t mask = 0;               // obstacle layers: a node whose sphere overlaps one is unwalkable
    float diameter = 1.0f;          // of the obstacle sphere, in node sizes
    float height = 2.0f;            // the sphere's centre sits at height * 0.5 above the ground, at least its radius
    bool heightCheck = true;        // find the ground with a downward ray
    int32_t heightMask = -1;        // layers the ground ray hits
    float fromHeight = 100.0f;      // the ray starts this far above the graph's centre
    bool unwalkableWhenNoGround = true;
};

// A grid of width x depth square nodes on the xz plane around center, 8-connected
// without cutting corners.
class GridGraph final : public ScriptObject
{
public:
    // Neighbour order: +x, +z, -x, -z, then the diagonals (+x+z, -x+z, -x-z, +x-z).
    static constexpr int32_t kNeighbourX[8] = {1, 0, -1, 0, 1, -1, -1, 1};
    static constexpr int32_t kNeighbourZ[8] = {0, 1, 0, -1, 1, 1, -1, -1};

    int32_t width = 10;
    int32_t depth = 10;
    float nodeSize = 1.0f;
    Vector3 center{};
    GraphCollision collision;

    int32_t get_nodeCount() const { return static_cast<int32_t>(m_Nodes.size()); }
    // The node at grid cell (x, z), or null outside the grid or before a scan.
    Ref<GraphNode> GetNode(int32_t x, int32_t z) const;
    const std::vector<Ref<GraphNode>>& GetNodes() const { return m_Nodes; }
    const GridStore* store() const { return m_Store.get(); }
    // The nearest node that the constraint allows (null when none within its distance).
    NNInfo GetNearest(const Vector3& position, const NNConstraint* constraint) const;
    // Where cell (x, z) lies before the ground test.
    Vector3 CellCenter(int32_t x, int32_t z) const;

    // Main thread, under the owner's exclusive lock.
    void Scan(GraphCollisionProbe& probe);
    // Re-tests the nodes whose cell centre lies inside the bounds' horizontal extent,
    // then re-links them and their neighbours. Returns the number of nodes re-tested.
    int32_t UpdateArea(const Bounds& bounds, GraphCollisionProbe& probe);

    PathfindingSystem* m_Owner = nullptr;
    // The layout of the last scan, which searches and queries use (the fields
    // above may change before the next scan).
    int32_t scannedWidth() const { return m_ScannedWidth; }
    double scannedSize() const { return m_ScannedSize; }

private:
    void TestNode(GraphNode& node, GraphCollisionProbe& probe) const;
    void Link(GraphNode& node) const;
    bool Walkable(int32_t x, int32_t z) const;

    std::vector<Ref<GraphNode>> m_Nodes;
    std::shared_ptr<GridStore> m_Store;
    int32_t m_ScannedWidth = 0, m_ScannedDepth = 0;
    float m_ScannedSize = 1.0f;
    Vector3 m_ScannedCenter{};
};

class Path;
using OnPathDelegate = ScriptAction<Ref<Path>>;

// How a search weighs tags: a penalty per tag and the tags it may enter.
struct TagWeights
{
    std::array<uint32_t, 32> penalties{};
    int32_t traversable = -1; // bit t: tag t may be entered
};

// A point-to-point path. The kit holds it until the callback has run; a receiver
// that keeps it claims it and releases it when done.
class Path final : public ScriptObject
{
public:
    Vector3 get_startPoint() const { return m_Start; }
    Vector3 get_endPoint() const { return m_End; }
    const std::vector<Vector3>& get_vectorPath() const { return m_Points; }
    const std::vector<Ref<GraphNode>>& get_path() const { return m_Nodes; }
    bool get_error() const { return !m_Error.empty(); }
    const std::string& get_errorLog() const { return m_Error; }
    // The search cost of the found path (distance in thousandths plus penalties).
    double get_cost() const { return m_Cost; }
    bool get_isDone() const { return m_Done.load(std::memory_order_acquire); }

    // An owner claims a path it keeps; claiming twice logs an error and counts once.
    void Claim(const Ref<ScriptObject>& owner);
    // Gives the owner's claim back; an owner without a claim logs an error.
    void ReleaseClaim(const Ref<ScriptObject>& owner);
    int32_t get_claimCount() const { return static_cast<int32_t>(m_Claims.size()); }

    // Search input and output (the worker writes them before marking the path done).
    Vector3 m_Start{}, m_End{};
    TagWeights m_Weights;
    OnPathDelegate m_Callback;
    int32_t m_RequestFrame = 0;
    std::vector<Vector3> m_Points;
    std::vector<Ref<GraphNode>> m_Nodes;
    std::string m_Error;
    double m_Cost = 0;
    int32_t m_Searched = 0; // nodes the search closed
    std::atomic<bool> m_Done{false};

private:
    std::vector<const ScriptObject*> m_Claims;
};

// The scene's pathfinding component: its graphs, the search worker and the
// delivery of finished paths.
class PathfindingSystem : public OrvanEngine::MonoBehaviour
{
public:
    PathfindingSystem();
    ~PathfindingSystem() override;

    // The enabled instance of the scene, or null.
    static Ref<PathfindingSystem> get_active();

    // Adds an empty grid graph (scan it to make its nodes).
    Ref<GridGraph> AddGridGraph();
    const std::vector<Ref<GridGraph>>& get_graphs() const { return m_Graphs; }

    // Scans every graph; waits for the running search first.
    void Scan();
    // Real time of the last scan, 0 before the first.
    float get_lastScanTime() const { return m_LastScanTime; }
    // Re-tests the nodes inside the bounds on every graph.
    void UpdateGraphs(const Bounds& bounds);

    // Queues a search from start to end; the callback runs on the main thread in a
    // later frame's Update, with the path (its error set when none was found).
    Ref<Path> StartPath(const Vector3& start, const Vector3& end, const OnPathDelegate& callback, const TagWeights& weights = TagWeights());
    // The nearest node over all graphs.
    NNInfo GetNearest(const Vector3& position, const NNConstraint* constraint = nullptr) const;

    // Null puts the physics probe back.
    void SetCollisionProbe(GraphCollisionProbe* probe) { m_Probe = probe; }
    // Blocks until every queued search is done (tools and tests; Update does not need it).
    void WaitForSearches();
    int32_t get_pendingCount() const;

    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void Update();

    // Runs one search over the graphs (the worker's body).
    void Search(Path& path, SearchScratch& scratch) const;
    // The same search on the calling thread, under the shared lock (tools and tests).
    void SearchNow(Path& path) const;

private:
    void WorkerLoop();
    void StopWorker();
    GraphCollisionProbe& Probe();

    std::vector<Ref<GridGraph>> m_Graphs;
    GraphCollisionProbe* m_Probe = nullptr;
    float m_LastScanTime = 0.0f;

    mutable std::shared_mutex m_GraphLock;
    mutable std::mutex m_QueueLock;
    std::condition_variable m_QueueSignal;
    std::condition_variable m_DoneSignal;
    std::deque<Ref<Path>> m_Queue;     // waiting for the worker
    std::deque<Ref<Path>> m_Delivery;  // requested, in request order, until their callback ran
    bool m_Stop = false;
    std::thread m_Worker;
};

// A path requester for a character: its own tag weights, one callback per request.
class PathRequester : public OrvanEngine::MonoBehaviour
{
public:
    TagWeights weights;

    // Through the active system; without one it logs an error and returns null.
    Ref<Path> StartPath(const Vector3& start, const Vector3& end, const OnPathDelegate& callback);
};

void RegisterPathfindingClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Pathfinding
