/*
 * Finds walking routes over scanned grids with an A* search, run on a worker thread and answered
 * on the main thread. A scan probes the scene for each cell, stores positions and walkability in a
 * shared GridStore, then links neighbouring cells. StartPath puts a request into two queues: the
 * worker takes it from one and searches, while Update delivers from the other, in request order
 * and at the earliest one frame later. m_GraphLock guards the graphs, shared by searches and
 * exclusive for scans and updates; m_QueueLock guards the queues and the stop flag.
 */
#include "ScriptApi/Pathfinding.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/PathfindingProbe.h"
#include "ScriptApi/Time.h"

namespace Pathfinding
{
namespace
{
// Not an owning reference: OnDisable and the destructor clear it, so that it does not outlive the
// system it points to.
PathfindingSystem* s_ActivePathfinding = nullptr;

// Path costs are counted in thousandths of a world unit, and penalties are added on the same
// scale: a penalty of 1000 weighs as much as a detour of one unit.
constexpr double kPathCostPerUnit = 1000.0;
constexpr int32_t kMaxGridSide = 1024;
constexpr double kPathSqrt2 = 1.4142135623730951;


// A cell index from a coordinate that may lie far outside the grid (or be NaN):
// clamped to -1..count before the conversion.
int32_t PathCellIndex(double v, int32_t count)
{
    // Only NaN differs from itself. It would pass through clamp unchanged, and converting it to an
    // integer is undefined. With a count of 10, -500 becomes -1 and 1e12 becomes 10, so a caller
    // can still tell on which side a coordinate lies outside.
    if (!(v == v))
        return 0;
    return static_cast<int32_t>(std::clamp(v, -1.0, static_cast<double>(count)));
}

double PathDistance(const Vector3& a, const Vector3& b)
{
    // Widened to double before subtracting, so the differences lose no further precision.
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y, dz = static_cast<double>(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
} // namespace

// Per-worker search arrays, reused across searches: a stamp marks the entries of
// the current search, so nothing is cleared between searches.
struct SearchScratch
{
    std::vector<double> g;
    std::vector<int32_t> parent;
    // The g and parent entries of a node mean something only where seen equals the current stamp;
    // otherwise they are left over from an earlier search.
    std::vector<uint32_t> seen;
    std::vector<uint32_t> closed;
    uint32_t stamp = 0;
    // A heap entry keeps the g it was pushed with, which lets the search recognise entries that a
    // cheaper route has since replaced.
    struct Open
    {
        double f, g;
        int32_t node;
    };
    std::vector<Open> heap;

    // Must run before each search. The arrays only grow, so a worker that once searched a large
    // grid keeps that memory for later ones.
    void Prepare(size_t n)
    {
        if (g.size() < n)
        {
            g.resize(n);
            parent.resize(n);
            seen.resize(n, 0);
            closed.resize(n, 0);
        }
        // After 2^32 searches the stamp wraps to 0, the value of entries never touched. Both marks
        // are then cleared and counting restarts at 1, or old entries would pass for current ones.
        if (++stamp == 0)
        {
            std::fill(seen.begin(), seen.end(), 0u);
            std::fill(closed.begin(), closed.end(), 0u);
            stamp = 1;
        }
        heap.clear();
    }
};

// ---- GraphNode ----

void GraphNode::set_tag(int32_t tag)
{
    // The limit matches the 32-bit tag masks, in which Suitable and Search test bit 1 << tag.
    if (tag < 0 || tag > 31)
        OrvanEngine::RaiseArgumentException("Tag %d is out of range: tags are 0 to 31", tag);
    std::atomic<uint32_t>& word = m_Store->flags[m_Index];
    uint32_t flags = word.load(std::memory_order_relaxed);
    // The tag shares its word with the walkable bit. A failed exchange reloads flags, so a change
    // made by another thread in between is kept and the tag is applied on top of it.
    while (!word.compare_exchange_weak(flags, (flags & ~kTagMask) | (static_cast<uint32_t>(tag) << kTagShift), std::memory_order_relaxed))
    {
    }
}

// Changes the one bit atomically and leaves the tag alone. Links are not rebuilt here, so Link has
// to run for this node and its neighbours afterwards, as Scan and UpdateArea do.
void GraphNode::SetWalkable(bool walkable)
{
    if (walkable)
        m_Store->flags[m_Index].fetch_or(kWalkableBit, std::memory_order_relaxed);
    else
        m_Store->flags[m_Index].fetch_and(~kWalkableBit, std::memory_order_relaxed);
}

void GraphNode::GetConnections(const ScriptAction<Ref<GraphNode>>& action) const
{
    // A node replaced by a later scan has no graph any more and reports no connections.
    if (!m_Graph)
        return;
    for (int32_t k = 0; k < 8; ++k)
        if (m_Store->links[m_Index] & (1u << k))
            if (Ref<GraphNode> n = m_Graph->GetNode(m_X + GridGraph::kNeighbourX[k], m_Z + GridGraph::kNeighbourZ[k]))
                action(n);
}

// Counts the set bits of the link byte, so the answer is 0 to 8. It reads the node's own store and
// also works for a node that has left its graph.
int32_t GraphNode::get_connectionCount() const { return __builtin_popcount(m_Store->links[m_Index]); }

// Each test applies only if its constrain flag is set. The distance limit is not looked at here;
// GridGraph::GetNearest applies it.
bool NNConstraint::Suitable(const GraphNode& node) const
{
    if (constrainWalkability && node.get_walkable() != walkable)
        return false;
    if (constrainTags && (tags & (1 << node.get_tag())) == 0)
        return false;
    return true;
}

// ---- GridGraph ----

Vector3 GridGraph::CellCenter(int32_t x, int32_t z) const
{
    // The grid is centred on center, and the half moves from a cell's edge to its middle. With
    // width 4, nodeSize 2 and center.x 10, cell 0 lies at 10 + (0.5 - 2) * 2 = 7 and cell 3 at 13.
    return Vector3(center.x + ((static_cast<float>(x) + 0.5f) - static_cast<float>(width) * 0.5f) * nodeSize, center.y,
                   center.z + ((static_cast<float>(z) + 0.5f) - static_cast<float>(depth) * 0.5f) * nodeSize);
}

Ref<GraphNode> GridGraph::GetNode(int32_t x, int32_t z) const
{
    if (x < 0 || z < 0 || x >= m_ScannedWidth || z >= m_ScannedDepth)
        return nullptr;
    // Nodes are stored row by row along x: with a scanned width of 10, cell (3, 2) is entry 23.
    return m_Nodes[static_cast<size_t>(z) * static_cast<size_t>(m_ScannedWidth) + static_cast<size_t>(x)];
}

// Cells outside the grid count as blocked, so Link makes no connection across the border.
bool GridGraph::Walkable(int32_t x, int32_t z) const
{
    if (x < 0 || z < 0 || x >= m_ScannedWidth || z >= m_ScannedDepth)
        return false;
    return m_Nodes[static_cast<size_t>(z) * static_cast<size_t>(m_ScannedWidth) + static_cast<size_t>(x)]->get_walkable();
}

void GridGraph::TestNode(GraphNode& node, GraphCollisionProbe& probe) const
{
    Vector3 p = CellCenter(node.m_X, node.m_Z);
    bool walkable = true;
    if (collision.heightCheck)
    {
        // The ray starts fromHeight above the graph's centre and reaches as far below it: with
        // fromHeight 100 and a centre at height 0 it covers 100 down to -100. Without a hit the
        // node keeps the centre's height, and may still be walkable if unwalkableWhenNoGround is
        // off.
        const Vector3 origin(p.x, center.y + collision.fromHeight, p.z);
        Vector3 ground;
        if (probe.Raycast(origin, Vector3(0, -1, 0), collision.fromHeight * 2.0f, collision.heightMask, ground))
            p.y = ground.y;
        else if (collision.unwalkableWhenNoGround)
            walkable = false;
    }
    if (walkable && collision.mask != 0)
    {
        // The diameter is given in cells: 1 with a nodeSize of 2 makes a radius of 1 unit. The
        // sphere's centre is raised by at least its radius, so that it does not reach below the
        // ground point.
        const float radius = collision.diameter * nodeSize * 0.5f;
        const Vector3 sphere(p.x, p.y + std::max(radius, collision.height * 0.5f), p.z);
        if (probe.CheckSphere(sphere, radius, collision.mask))
            walkable = false;
    }
    node.m_Store->positions[node.m_Index] = p;
    node.SetWalkable(walkable);
}

// Sets bit k for each neighbour k that can be stepped to; an unwalkable node gets no links. It
// reads the walkability of the cells around, so those must have been tested before.
void GridGraph::Link(GraphNode& node) const
{
    uint8_t links = 0;
    if (node.get_walkable())
        for (int32_t k = 0; k < 8; ++k)
        {
            const int32_t nx = node.m_X + kNeighbourX[k], nz = node.m_Z + kNeighbourZ[k];
            if (!Walkable(nx, nz))
                continue;
            // A diagonal step needs both cells beside it free: no cutting corners.
            if (k >= 4 && (!Walkable(nx, node.m_Z) || !Walkable(node.m_X, nz)))
                continue;
            links = static_cast<uint8_t>(links | (1u << k));
        }
    node.m_Store->links[node.m_Index] = links;
}

void GridGraph::Scan(GraphCollisionProbe& probe)
{
    // At most 1024 x 1024 nodes: each is an object of its own.
    const int32_t w = std::clamp(width, 1, kMaxGridSide), d = std::clamp(depth, 1, kMaxGridSide);
    if (w != width || d != depth)
        OrvanEngine::Debug::LogWarning("A grid graph is 1 to 1024 nodes on each side: its size was clamped");
    // Written as a negated comparison so that NaN is caught too. The size is later used as a
    // divisor.
    if (!(nodeSize > 0.0f) || !std::isfinite(nodeSize))
        nodeSize = 1.0f;
    std::vector<Ref<GraphNode>> nodes;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(d);
    nodes.reserve(count);
    // Each scan fills a new store. Old nodes share ownership of theirs, so paths that still hold
    // them can read positions after the graph has moved on.
    auto store = std::make_shared<GridStore>(count);
    for (int32_t z = 0; z < d; ++z)
        for (int32_t x = 0; x < w; ++x)
        {
            Ref<GraphNode> n = OrvanEngine::New<GraphNode>();
            n->m_X = x;
            n->m_Z = z;
            n->m_Graph = this;
            n->m_Store = store;
            // The size before the push equals z * w + x, the same index GetNode computes.
            n->m_Index = nodes.size();
            nodes.push_back(n);
        }
    m_Store = store;
    // The old nodes stay valid for paths that hold them, but leave the graph.
    for (const Ref<GraphNode>& old : m_Nodes)
        old->m_Graph = nullptr;
    m_Nodes.swap(nodes);
    // Array indexing relies on these copies and not on the editable fields, so changing width or
    // depth between scans cannot lead an index outside m_Nodes.
    m_ScannedWidth = w;
    m_ScannedDepth = d;
    m_ScannedSize = nodeSize;
    m_ScannedCenter = center;
    probe.BeginScan();
    for (const Ref<GraphNode>& n : m_Nodes)
        TestNode(*n, probe);
    probe.EndScan();
    // A separate pass, since linking a node looks at neighbours that come later in the order and
    // all of them must be tested first.
    for (const Ref<GraphNode>& n : m_Nodes)
        Link(*n);
}

// Retests the cells whose centres lie within the bounds in x and z, ignoring height, and returns
// how many were tested, whether or not they changed. Before the first scan it returns 0.
int32_t GridGraph::UpdateArea(const Bounds& bounds, GraphCollisionProbe& probe)
{
    if (m_Nodes.empty())
        return 0;
    const Vector3 lo = bounds.get_min(), hi = bounds.get_max();
    // The cells whose centres can lie inside, from the scanned layout.
    auto cellRange = [](float a, float b, float origin, float size, int32_t count, int32_t& first, int32_t& last) {
        // The range is rounded outwards and the exact test in the loop trims it. With origin 0,
        // size 1 and bounds 2.2 to 5.1 it gives cells 1 to 5, of which 2, 3 and 4 have their
        // centres inside. Bounds entirely beside the grid give first > last, an empty range.
        first = std::max(0, PathCellIndex(std::floor((static_cast<double>(a) - origin) / size - 0.5), count));
        last = std::min(count - 1, PathCellIndex(std::ceil((static_cast<double>(b) - origin) / size - 0.5), count));
    };
    const float originX = m_ScannedCenter.x - static_cast<float>(m_ScannedWidth) * 0.5f * m_ScannedSize;
    const float originZ = m_ScannedCenter.z - static_cast<float>(m_ScannedDepth) * 0.5f * m_ScannedSize;
    int32_t x0, x1, z0, z1;
    cellRange(lo.x, hi.x, originX, m_ScannedSize, m_ScannedWidth, x0, x1);
    cellRange(lo.z, hi.z, originZ, m_ScannedSize, m_ScannedDepth, z0, z1);
    if (x0 > x1 || z0 > z1)
        return 0;
    int32_t tested = 0;
    probe.BeginScan();
    for (int32_t z = z0; z <= z1; ++z)
        for (int32_t x = x0; x <= x1; ++x)
        {
            const Vector3 c = CellCenter(x, z);
            if (c.x < lo.x || c.x > hi.x || c.z < lo.z || c.z > hi.z)
                continue;
            TestNode(*GetNode(x, z), probe);
            ++tested;
        }
    probe.EndScan();
    // Connections of the tested cells and of the ring around them may change.
    for (int32_t z = std::max(0, z0 - 1); z <= std::min(m_ScannedDepth - 1, z1 + 1); ++z)
        for (int32_t x = std::max(0, x0 - 1); x <= std::min(m_ScannedWidth - 1, x1 + 1); ++x)
            Link(*GetNode(x, z));
    return tested;
}

// Returns the closest node that fits the constraint, or the closest walkable one if there is no
// constraint. Distance is measured in three dimensions, so height counts. An empty result has a
// null node.
NNInfo GridGraph::GetNearest(const Vector3& position, const NNConstraint* constraint) const
{
    NNInfo best;
    if (m_Nodes.empty())
        return best;
    const float size = m_ScannedSize;
    const float originX = m_ScannedCenter.x - static_cast<float>(m_ScannedWidth) * 0.5f * size;
    const float originZ = m_ScannedCenter.z - static_cast<float>(m_ScannedDepth) * 0.5f * size;
    // A point outside the grid starts from the nearest border cell.
    const int32_t cx = std::clamp(PathCellIndex(std::floor((static_cast<double>(position.x) - originX) / size), m_ScannedWidth), 0, m_ScannedWidth - 1);
    const int32_t cz = std::clamp(PathCellIndex(std::floor((static_cast<double>(position.z) - originZ) / size), m_ScannedDepth), 0, m_ScannedDepth - 1);
    const float limit = constraint && constraint->constrainDistance ? constraint->maxDistance : std::numeric_limits<float>::infinity();
    float bestSq = limit * limit;
    const int32_t maxRing = std::max(m_ScannedWidth, m_ScannedDepth);
    // Rings of cells around the cell under the point, until no nearer cell can remain.
    for (int32_t r = 0; r <= maxRing; ++r)
    {
        // A centre in ring r is at least (r - 1) * size away horizontally, and height can only add
        // to that. With size 1 and a best distance of 1.2, ring 2 is still searched (1 is below
        // 1.44) and ring 3 ends the loop (4 is above it).
        const float ringDistance = (static_cast<float>(r) - 1.0f) * size;
        if (r > 0 && ringDistance > 0.0f && ringDistance * ringDistance > bestSq)
            break;
        for (int32_t z = cz - r; z <= cz + r; ++z)
        {
            if (z < 0 || z >= m_ScannedDepth)
                continue;
            const bool edgeRow = z == cz - r || z == cz + r;
            // The top and bottom rows are walked in full, the rows between only at their two ends.
            // Ring 2 around column 5 visits columns 3 and 7 there, so no cell is visited twice.
            for (int32_t x = cx - r; x <= cx + r; x += (edgeRow || r == 0) ? 1 : 2 * r)
            {
                if (x < 0 || x >= m_ScannedWidth)
                    continue;
                const Ref<GraphNode>& n = m_Nodes[static_cast<size_t>(z) * static_cast<size_t>(m_ScannedWidth) + static_cast<size_t>(x)];
                if (constraint ? !constraint->Suitable(*n) : !n->get_walkable())
                    continue;
                const Vector3 at = n->get_position();
                const float d = Vector3::SqrMagnitude(at - position);
                // The second condition admits a first node lying exactly at the distance limit.
                // Among equally near nodes the first one found stays.
                if (d < bestSq || (d <= bestSq && !best.node))
                {
                    bestSq = d;
                    best.node = n;
                    best.position = at;
                }
            }
        }
    }
    return best;
}

// ---- Path ----

void Path::Claim(const Ref<ScriptObject>& owner)
{
    const ScriptObject* o = owner.Get();
    if (!o)
        OrvanEngine::RaiseArgumentNullException("owner");
    // Each owner can hold one claim, so a repeated claim is logged and ignored and a single
    // release is enough.
    if (std::find(m_Claims.begin(), m_Claims.end(), o) != m_Claims.end())
    {
        OrvanEngine::Debug::LogError("You have already claimed the path with that object");
        return;
    }
    m_Claims.push_back(o);
}

void Path::ReleaseClaim(const Ref<ScriptObject>& owner)
{
    auto it = std::find(m_Claims.begin(), m_Claims.end(), owner.Get());
    if (it == m_Claims.end())
    {
        OrvanEngine::Debug::LogError("The path is not claimed by that object: it cannot release it");
        return;
    }
    m_Claims.erase(it);
}

// ---- PathfindingSystem ----

PathfindingSystem::PathfindingSystem() = default;

// The worker uses this object's members, and destroying a joinable std::thread ends the process,
// so the thread has to be joined first.
PathfindingSystem::~PathfindingSystem()
{
    StopWorker();
    if (s_ActivePathfinding == this)
        s_ActivePathfinding = nullptr;
}

Ref<PathfindingSystem> PathfindingSystem::get_active()
{
    return s_ActivePathfinding && s_ActivePathfinding->IsAliveForScript() ? OrvanEngine::RefTo(s_ActivePathfinding) : nullptr;
}

void PathfindingSystem::Awake()
{
    std::lock_guard<std::mutex> l(m_QueueLock);
    if (!m_Worker.joinable())
    {
        // Clears the flag left by an earlier StopWorker; otherwise the new worker would return at
        // once.
        m_Stop = false;
        m_Worker = std::thread([this] { WorkerLoop(); });
    }
}

void PathfindingSystem::OnEnable() { s_ActivePathfinding = this; }

void PathfindingSystem::OnDisable()
{
    // Another system enabled since then remains the active one.
    if (s_ActivePathfinding == this)
        s_ActivePathfinding = nullptr;
}

void PathfindingSystem::OnDestroy()
{
    OnDisable();
    StopWorker();
}

// Stops and joins the worker, then empties the queues. It can be called again, as when the
// destructor follows OnDestroy. A search already running is finished first, so the call can block
// for that long.
void PathfindingSystem::StopWorker()
{
    {
        std::lock_guard<std::mutex> l(m_QueueLock);
        // Set under the lock, so the worker cannot miss the change between testing its condition
        // and going to sleep. The lock is released before the join, because the worker needs it to
        // wake up.
        m_Stop = true;
    }
    m_QueueSignal.notify_all();
    if (m_Worker.joinable())
        m_Worker.join();
    std::lock_guard<std::mutex> l(m_QueueLock);
    // Requests left undone are dropped with the system: their callbacks never run.
    m_Queue.clear();
    // Cleared only after the join: these references keep alive the path the worker was searching.
    m_Delivery.clear();
    m_DoneSignal.notify_all();
}

GraphCollisionProbe& PathfindingSystem::Probe() { return m_Probe ? *m_Probe : DefaultGraphCollisionProbe(); }

Ref<GridGraph> PathfindingSystem::AddGridGraph()
{
    Ref<GridGraph> g = OrvanEngine::New<GridGraph>();
    g->m_Owner = this;
    // Exclusive, because adding may reallocate the list while a search iterates over it. The new
    // graph has no nodes until the next scan.
    std::unique_lock<std::shared_mutex> lock(m_GraphLock);
    m_Graphs.push_back(g);
    return g;
}

void PathfindingSystem::Scan()
{
    {
        // Waits for running searches to end and holds new ones back, so no search sees a
        // half-built grid.
        std::unique_lock<std::shared_mutex> lock(m_GraphLock);
        for (const Ref<GridGraph>& g : m_Graphs)
            g->Scan(Probe());
    }
    // A scan at time 0 still reads as done.
    m_LastScanTime = std::max(OrvanEngine::Time::get_realtimeSinceStartup(), std::numeric_limits<float>::min());
}

void PathfindingSystem::UpdateGraphs(const Bounds& bounds)
{
    std::unique_lock<std::shared_mutex> lock(m_GraphLock);
    for (const Ref<GridGraph>& g : m_Graphs)
        g->UpdateArea(bounds, Probe());
}

NNInfo PathfindingSystem::GetNearest(const Vector3& position, const NNConstraint* constraint) const
{
    std::shared_lock<std::shared_mutex> lock(m_GraphLock);
    NNInfo best;
    float bestSq = std::numeric_limits<float>::infinity();
    for (const Ref<GridGraph>& g : m_Graphs)
    {
        NNInfo n = g->GetNearest(position, constraint);
        if (!n.node)
            continue;
        const float d = Vector3::SqrMagnitude(n.position - position);
        // Strictly less, so of two graphs with equally near nodes the one added first wins.
        if (d < bestSq)
        {
            bestSq = d;
            best = n;
        }
    }
    return best;
}

// Queues a search and returns the path at once, still unfinished. Its nodes and points may be read
// once get_isDone is true or the callback has been called.
Ref<Path> PathfindingSystem::StartPath(const Vector3& start, const Vector3& end, const OnPathDelegate& callback, const TagWeights& weights)
{
    Ref<Path> p = OrvanEngine::New<Path>();
    p->m_Start = start;
    p->m_End = end;
    p->m_Weights = weights;
    p->m_Callback = callback;
    p->m_RequestFrame = OrvanEngine::Time::get_frameCount();
    // The kit's own claim lasts until the callback has run.
    p->Claim(OrvanEngine::RefTo(static_cast<ScriptObject*>(this)));
    {
        std::lock_guard<std::mutex> l(m_QueueLock);
        // Covers a request made before Awake has run. After StopWorker the flag is set and no new
        // thread is started.
        if (!m_Worker.joinable() && !m_Stop)
        {
            m_Worker = std::thread([this] { WorkerLoop(); });
        }
        // Both queues are filled under one lock, so the worker cannot take a path that the
        // delivery queue does not hold yet.
        m_Delivery.push_back(p);
        m_Queue.push_back(p);
    }
    m_QueueSignal.notify_one();
    return p;
}

// Counts paths not yet handed over, including those whose search is already finished.
int32_t PathfindingSystem::get_pendingCount() const
{
    std::lock_guard<std::mutex> l(m_QueueLock);
    return static_cast<int32_t>(m_Delivery.size());
}

// Blocks until each queued path has been searched, or returns at once if there is no worker.
// Callbacks do not run here; Update still delivers them.
void PathfindingSystem::WaitForSearches()
{
    std::unique_lock<std::mutex> l(m_QueueLock);
    m_DoneSignal.wait(l, [this] {
        return m_Worker.joinable() == false || std::all_of(m_Delivery.begin(), m_Delivery.end(), [](const Ref<Path>& p) { return p->get_isDone(); });
    });
}

void PathfindingSystem::WorkerLoop()
{
    SearchScratch scratch;
    for (;;)
    {
        // The delivery queue holds each path until its callback ran, so the raw
        // pointer stays valid while the worker has it; the last reference is
        // always let go on the main thread.
        Path* p = nullptr;
        {
            std::unique_lock<std::mutex> l(m_QueueLock);
            m_QueueSignal.wait(l, [this] { return m_Stop || !m_Queue.empty(); });
            // Stopping takes precedence over requests still in the queue.
            if (m_Stop)
                return;
            p = m_Queue.front().Get();
            m_Queue.pop_front();
        }
        {
            // The queue lock is not held during the search, so new requests can be queued
            // meanwhile.
            std::shared_lock<std::shared_mutex> lock(m_GraphLock);
            Search(*p, scratch);
        }
        {
            std::lock_guard<std::mutex> l(m_QueueLock);
            // Stored under the lock that waiters test their condition with, or the signal could
            // fall between their test and their sleep. The release order publishes the results
            // written before it to a reader that loads the flag with acquire.
            p->m_Done.store(true, std::memory_order_release);
        }
        m_DoneSignal.notify_all();
    }
}

// Runs A* from the node nearest the start to the node nearest the end. The caller must hold
// m_GraphLock. On failure it sets m_Error and leaves nodes and points empty and the cost 0.
void PathfindingSystem::Search(Path& path, SearchScratch& s) const
{
    path.m_Nodes.clear();
    path.m_Points.clear();
    path.m_Cost = 0;
    path.m_Searched = 0;
    // The start may stand on any tag (a character's own node is often tagged); the
    // goal must be a node the search may enter.
    NNConstraint startRule;
    startRule.constrainDistance = false;
    NNConstraint endRule = startRule;
    endRule.constrainTags = true;
    endRule.tags = path.m_Weights.traversable;
    // The graph with the walkable node closest to the start is chosen, and the end is looked up in
    // that graph alone, so a route does not cross from one graph to another.
    const GridGraph* graph = nullptr;
    Ref<GraphNode> startNode;
    float bestSq = std::numeric_limits<float>::infinity();
    for (const Ref<GridGraph>& g : m_Graphs)
    {
        NNInfo n = g->GetNearest(path.m_Start, &startRule);
        if (n.node && Vector3::SqrMagnitude(n.position - path.m_Start) < bestSq)
        {
            bestSq = Vector3::SqrMagnitude(n.position - path.m_Start);
            startNode = n.node;
            graph = g.Get();
        }
    }
    if (!graph)
    {
        path.m_Error = "No walkable node near the start point";
        return;
    }
    const Ref<GraphNode> endNode = graph->GetNearest(path.m_End, &endRule).node;
    if (!endNode)
    {
        path.m_Error = "No reachable node near the end point";
        return;
    }
    const std::vector<Ref<GraphNode>>& nodes = graph->GetNodes();
    const GridStore& st = *graph->store();
    const int32_t width = graph->scannedWidth();
    const double size = graph->scannedSize();
    s.Prepare(nodes.size());
    const int32_t startIndex = startNode->m_Z * width + startNode->m_X;
    const int32_t endIndex = endNode->m_Z * width + endNode->m_X;
    const int32_t ex = endNode->m_X, ez = endNode->m_Z;
    // Octile distance over the grid: never more than the cost of any 8-connected route.
    auto heuristic = [&](int32_t x, int32_t z) {
        const double dx = std::abs(x - ex), dz = std::abs(z - ez);
        // Diagonal steps cover the shorter side and straight ones the rest: 5 by 2 cells of size 1
        // give 5 + 0.4142 * 2 = 5.828 units, a cost of about 5828.
        return (std::max(dx, dz) + (kPathSqrt2 - 1.0) * std::min(dx, dz)) * size * kPathCostPerUnit;
    };
    // The standard heap puts its greatest element on top, so the order is reversed to bring out
    // the smallest f. On a tie the larger g comes first, being the entry further along its route.
    auto later = [](const SearchScratch::Open& a, const SearchScratch::Open& b) { return a.f > b.f || (a.f == b.f && a.g < b.g); };
    s.g[static_cast<size_t>(startIndex)] = 0;
    s.parent[static_cast<size_t>(startIndex)] = -1;
    s.seen[static_cast<size_t>(startIndex)] = s.stamp;
    s.heap.push_back({heuristic(startNode->m_X, startNode->m_Z), 0.0, startIndex});
    const int32_t traversable = path.m_Weights.traversable;
    bool found = false;
    while (!s.heap.empty())
    {
        std::pop_heap(s.heap.begin(), s.heap.end(), later);
        const SearchScratch::Open top = s.heap.back();
        s.heap.pop_back();
        const size_t ti = static_cast<size_t>(top.node);
        // Entries are not updated inside the heap; a cheaper route pushes the node again. If a
        // node was pushed with 3000 and then 2500, the 2500 closes it and the 3000 is skipped
        // here.
        if (s.closed[ti] == s.stamp || top.g > s.g[ti])
            continue;
        s.closed[ti] = s.stamp;
        ++path.m_Searched;
        // Tested when the goal is popped and not when it is first reached, since a cheaper way to
        // it may turn up while it waits in the heap.
        if (top.node == endIndex)
        {
            found = true;
            break;
        }
        const uint8_t links = st.links[ti];
        const Vector3 from = st.positions[ti];
        const int32_t cx = top.node % width, cz = top.node / width;
        for (int32_t k = 0; k < 8; ++k)
        {
            if ((links & (1u << k)) == 0)
                continue;
            const int32_t nx = cx + GridGraph::kNeighbourX[k], nz = cz + GridGraph::kNeighbourZ[k];
            const int32_t ni = nz * width + nx;
            const size_t nu = static_cast<size_t>(ni);
            if (s.closed[nu] == s.stamp)
                continue;
            // Links lead to walkable nodes only (they are rebuilt with every walkability change).
            const uint32_t flags = st.flags[nu].load(std::memory_order_relaxed);
            const int32_t tag = static_cast<int32_t>((flags & GraphNode::kTagMask) >> GraphNode::kTagShift);
            if ((traversable & (1 << tag)) == 0 || (flags & GraphNode::kWalkableBit) == 0)
                continue;
            // The step costs its true distance, slopes included, plus the penalties of the node
            // entered and of its tag: 1 unit with penalties of 500 and 200 adds 1700. The start
            // node's own penalties are not charged.
            const double g = top.g + PathDistance(from, st.positions[nu]) * kPathCostPerUnit + st.penalties[nu].load(std::memory_order_relaxed) +
                             path.m_Weights.penalties[static_cast<size_t>(tag)];
            // The stamp is checked first because the g of an unseen node belongs to an earlier
            // search.
            if (s.seen[nu] == s.stamp && g >= s.g[nu])
                continue;
            s.seen[nu] = s.stamp;
            s.g[nu] = g;
            s.parent[nu] = top.node;
            s.heap.push_back({g + heuristic(nx, nz), g, ni});
            std::push_heap(s.heap.begin(), s.heap.end(), later);
        }
    }
    if (!found)
    {
        path.m_Error = "No path between the start and the end node";
        return;
    }
    path.m_Cost = s.g[static_cast<size_t>(endIndex)];
    // The start's parent is -1, which ends the walk back. If start and end are the same node, the
    // path has that one node and a cost of 0.
    for (int32_t i = endIndex; i >= 0; i = s.parent[static_cast<size_t>(i)])
        path.m_Nodes.push_back(nodes[static_cast<size_t>(i)]);
    std::reverse(path.m_Nodes.begin(), path.m_Nodes.end());
    path.m_Points.reserve(path.m_Nodes.size());
    // The points are node positions; the exact start and end given by the caller are not added.
    for (const Ref<GraphNode>& n : path.m_Nodes)
        path.m_Points.push_back(n->get_position());
}

// Searches on the calling thread without the queues, so the result is ready on return and no
// callback is called.
void PathfindingSystem::SearchNow(Path& path) const
{
    // Reused by the thread's later searches, as the worker reuses its own.
    thread_local SearchScratch scratch;
    std::shared_lock<std::shared_mutex> lock(m_GraphLock);
    Search(path, scratch);
    path.m_Done.store(true, std::memory_order_release);
}

void PathfindingSystem::Update()
{
    const int32_t frame = OrvanEngine::Time::get_frameCount();
    // Holds this component for the length of the callbacks, which may destroy it.
    const Ref<ScriptObject> self = OrvanEngine::RefTo(static_cast<ScriptObject*>(this));
    for (;;)
    {
        Ref<Path> p;
        {
            std::unique_lock<std::mutex> l(m_QueueLock);
            // Requests are queued in frame order, so if the front one is from this frame, the rest
            // are too. A path requested in frame 10 is delivered in frame 11 at the earliest.
            if (m_Delivery.empty() || m_Delivery.front()->m_RequestFrame >= frame)
                return;
            p = m_Delivery.front();
            // A frame has passed: the answer is due now, so wait for the search.
            m_DoneSignal.wait(l, [&] { return p->get_isDone() || m_Stop; });
            // Reached when the system was stopped during the wait; the path then stays
            // undelivered.
            if (!p->get_isDone())
                return;
            m_Delivery.pop_front();
        }
        // Releases the system's claim on every way out of this round, including the return below
        // and an exception from the callback.
        struct ReleaseAfter
        {
            Path& path;
            const Ref<ScriptObject>& owner;
            ~ReleaseAfter() { path.ReleaseClaim(owner); }
        } release{*p, self};
        // The callback runs without the queue lock, so it may call StartPath itself. Clearing the
        // member first frees what it captured once this round ends, even if the path lives on.
        const OnPathDelegate callback = p->m_Callback;
        p->m_Callback = nullptr;
        if (callback)
            callback(p);
        // The callback may have destroyed this component, in which case nothing more is delivered.
        if (!IsAliveForScript())
            return;
    }
}

// ---- PathRequester ----

Ref<Path> PathRequester::StartPath(const Vector3& start, const Vector3& end, const OnPathDelegate& callback)
{
    Ref<PathfindingSystem> system = PathfindingSystem::get_active();
    // Without an active system the caller gets null and the callback is never called.
    if (!system)
    {
        OrvanEngine::Debug::LogError("No pathfinding system in the scene: the path request is dropped");
        return nullptr;
    }
    return system->StartPath(start, end, callback, weights);
}

void RegisterPathfindingClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using namespace OrvanEngine;
    // The runtime finds these methods by their registered names, so the texts must stay as they
    // are even if a C++ method is renamed.
    img.Class<PathfindingSystem>("Pathfinding", "PathfindingSystem")
        .Base<MonoBehaviour>()
        .Method("Awake", &PathfindingSystem::Awake)
        .Method("OnEnable", &PathfindingSystem::OnEnable)
        .Method("OnDisable", &PathfindingSystem::OnDisable)
        .Method("OnDestroy", &PathfindingSystem::OnDestroy)
        .Method("Update", &PathfindingSystem::Update);
    img.Class<PathRequester>("Pathfinding", "PathRequester").Base<MonoBehaviour>();
    img.Class<GridGraph>("Pathfinding", "GridGraph", kScriptClassSealed);
    img.Class<GraphNode>("Pathfinding", "GraphNode", kScriptClassSealed);
    img.Class<NNConstraint>("Pathfinding", "NNConstraint", kScriptClassSealed);
    img.Class<Path>("Pathfinding", "Path", kScriptClassSealed);
}
} // namespace Pathfinding
