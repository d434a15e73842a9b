// The pathfinding kit: grid scans through a physics probe, A* on the worker
// against an independent Dijkstra on the same grid, tag weights, bounds updates,
// nearest-node constraints, connections, claims, and the next-frame delivery of
// many requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <queue>
#include <random>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/GameManager.h"
#include "ScriptApi/Pathfinding.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Tests/TestFrameDriver.h"

namespace OrvanEngine
{
namespace
{
using namespace scripttest;
using Pathfinding::GraphCollisionProbe;
using Pathfinding::GraphNode;
using Pathfinding::GridGraph;
using Pathfinding::NNConstraint;
using Pathfinding::Path;
using Pathfinding::PathfindingSystem;

// Physics as a set of blocked cells and a ground height per cell: what the
// real queries answer for boxes standing on a heightfield.
class CellWorld final : public GraphCollisionProbe
{
public:
    // Cell size in world units. It has to match the graph's node size, with the grid starting at
    // the world origin, for a blocked pair {x, z} to name the node with the same indices.
    explicit CellWorld(float cell) : m_Cell(cell) {}
    std::set<std::pair<int, int>> blocked;
    std::function<float(int, int)> height = [](int, int) { return 0.0f; };
    int sphereChecks = 0;

    // The radius is ignored: a node counts as blocked only when its centre lies in a blocked cell,
    // so neighbours of an obstacle stay walkable. Bit 0 of the mask must be set, which the fixture
    // does through collision.mask = 1; with any other bits alone nothing is ever blocked.
    bool CheckSphere(const Vector3& c, float, int32_t mask) override
    {
        ++sphereChecks;
        return (mask & 1) != 0 && blocked.count(Cell(c)) > 0;
    }
    // Answers for the ground directly below the origin and never looks sideways. It misses when
    // the ray does not point down or when the ground is further below than the ray is long: from y
    // = 10 with a length of 8, ground at 0 is missed and ground at 2.5 is hit.
    bool Raycast(const Vector3& origin, const Vector3& direction, float distance, int32_t, Vector3& point) override
    {
        const std::pair<int, int> c = Cell(origin);
        const float h = height(c.first, c.second);
        if (direction.y >= 0 || origin.y - h > distance)
            return false;
        point = Vector3(origin.x, h, origin.z);
        return true;
    }

private:
    std::pair<int, int> Cell(const Vector3& p) const
    {
        // Floor rather than a plain cast, because a cast rounds towards zero: x = -0.5 has to land
        // in cell -1, not share cell 0 with x = 0.5.
        return {static_cast<int>(std::floor(p.x / m_Cell)), static_cast<int>(std::floor(p.z / m_Cell))};
    }
    float m_Cell;
};

// An independent Dijkstra over the graph's nodes and links, with the kit's cost
// rule: 1000 per unit of distance moved, plus the entered node's penalty and its tag's.
double DijkstraCost(const GridGraph& g, const Ref<GraphNode>& from, const Ref<GraphNode>& to, const Pathfinding::TagWeights& w)
{
    std::map<const GraphNode*, double> best;
    using Entry = std::pair<double, const GraphNode*>;
    // std::greater turns the queue into a min-heap, so the cheapest open entry comes out first.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    best[from.Get()] = 0;
    open.push({0, from.Get()});
    while (!open.empty())
    {
        auto [d, n] = open.top();
        open.pop();
        // A node is pushed again whenever a cheaper way to it turns up, and the older entry stays
        // in the queue. Skipping entries dearer than the recorded best keeps those leftovers from
        // being expanded.
        if (d > best[n])
            continue;
        // Stopping is right only when the target is popped, not when it is first seen: by then no
        // cheaper entry is left in the queue.
        if (n == to.Get())
            return d;
        // d and n are copied by init-capture because C++17 lambdas cannot capture structured
        // bindings directly.
        n->GetConnections(ScriptAction<Ref<GraphNode>>([&, d = d, n = n](Ref<GraphNode> next) {
            if ((w.traversable & (1 << next->get_tag())) == 0)
                return;
            const Vector3 a = n->get_position(), b = next->get_position();
            const double step = std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y) + double(a.z - b.z) * (a.z - b.z));
            // On flat ground a straight step adds 1000 and a diagonal one about 1414.2. A diagonal
            // step into a node with penalty 300 and a tag weight of 2000 therefore adds about
            // 3714.2.
            const double nd = d + step * 1000.0 + next->get_penalty() + w.penalties[static_cast<size_t>(next->get_tag())];
            auto it = best.find(next.Get());
            if (it == best.end() || nd < it->second)
            {
                best[next.Get()] = nd;
                open.push({nd, next.Get()});
            }
        }));
        (void)g;
    }
    return -1;
}

struct PathfindingKit : ScriptWorld
{
    // Leaves the graph unscanned, so that each test can first describe its obstacles and heights
    // in world and then call Scan.
    void SetUp() override
    {
        ScriptWorld::SetUp();
        EnsureGameFacingBindings();
        time = std::make_unique<ScopedTestTimeManager>();
        holder = New<GameObject>("Pathfinding");
        system = holder->AddComponent(TypeOf<PathfindingSystem>()).As<PathfindingSystem>();
        ASSERT_TRUE(system);
        // The system gets a pointer to a member of the fixture, so the fixture has to outlive its
        // use; TearDown takes the pointer back.
        system->SetCollisionProbe(&world);
        graph = system->AddGridGraph();
        graph->width = 20;
        graph->depth = 20;
        graph->nodeSize = 1.0f;
        // With 20 nodes of size 1 centred on 10, the grid covers 0 to 20 on both axes. Node i has
        // its centre at i + 0.5, and its index equals the cell index in world.
        graph->center = Vector3(10, 0, 10);
        graph->collision.mask = 1;
    }
    void TearDown() override
    {
        // The check matters because gtest runs TearDown even after a fatal failure in SetUp, when
        // system may still be null. The rest undoes SetUp in reverse: probe, object, time manager,
        // then the script world.
        if (system)
            system->SetCollisionProbe(nullptr);
        Object::DestroyImmediate(holder);
        time.reset();
        ScriptWorld::TearDown();
    }
    void NextFrame()
    {
        // Time has to advance before the system updates: an Update within the frame of the request
        // delivers nothing.
        static_cast<TimeManager*>(GetManagerIfExists(kTimeManager))->Update();
        system->Update();
    }
    // Skips the request queue and the callback: the path is filled in when this returns, so tests
    // can read its cost and nodes at once.
    Ref<Path> SearchNow(Vector3 a, Vector3 b, const Pathfinding::TagWeights& w = Pathfinding::TagWeights())
    {
        Ref<Path> p = New<Path>();
        p->m_Start = a;
        p->m_End = b;
        p->m_Weights = w;
        system->SearchNow(*p);
        return p;
    }

    CellWorld world{1.0f};
    std::unique_ptr<ScopedTestTimeManager> time;
    Ref<GameObject> holder;
    Ref<PathfindingSystem> system;
    Ref<GridGraph> graph;
};
TEST_F(PathfindingKit, AScanMarksBlockedCellsAndFollowsTheGroundAndTheLinksCutNoCorners)
{
    world.blocked = {{5, 5}};
    // Raises the ground from x = 15 on, so node (16, 3) shows that heights come from the ray hit
    // and node (3, 4) that the rest stays at 0.
    world.height = [](int x, int) { return x >= 15 ? 0.5f : 0.0f; };
    EXPECT_EQ(system->get_lastScanTime(), 0.0f);
    system->Scan();
    EXPECT_GT(system->get_lastScanTime(), 0.0f);
    ASSERT_EQ(graph->get_nodeCount(), 400);
    EXPECT_FALSE(graph->GetNode(5, 5)->get_walkable());
    EXPECT_TRUE(graph->GetNode(5, 6)->get_walkable());
    EXPECT_FLOAT_EQ(graph->GetNode(16, 3)->get_position().y, 0.5f);
    EXPECT_EQ(graph->GetNode(3, 4)->get_position(), Vector3(3.5f, 0, 4.5f));
    EXPECT_EQ(graph->GetNode(-1, 0), nullptr);
    // Beside the blocked cell: no link into it, and no diagonal around its corner.
    std::vector<std::pair<int, int>> links;
    graph->GetNode(4, 5)->GetConnections(ScriptAction<Ref<GraphNode>>([&](Ref<GraphNode> n) { links.push_back({n->get_x(), n->get_z()}); }));
    // Of eight neighbours, (5, 5) is blocked and the diagonals (5, 6) and (5, 4) would pass its
    // corner, which leaves five. Comparing vectors also fixes the order in which links are
    // reported: straight ones first, then diagonals.
    EXPECT_EQ(links, (std::vector<std::pair<int, int>>{{4, 6}, {3, 5}, {4, 4}, {3, 6}, {3, 4}}));
    // A corner of the grid keeps two straight links and one diagonal.
    EXPECT_EQ(graph->GetNode(0, 0)->get_connectionCount(), 3);
    EXPECT_EQ(graph->GetNode(5, 5)->get_connectionCount(), 0);
}

TEST_F(PathfindingKit, PathsCostWhatDijkstraFindsOnTheSameGrid)
{
    // A fixed seed, so a failing query can be repeated on the same standard library.
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> cell(0, 19);
    // Cells drawn twice collapse in the set, so at most 110 of the 400 nodes are blocked.
    for (int i = 0; i < 110; ++i)
        world.blocked.insert({cell(rng), cell(rng)});
    // Heights run from 0 to 0.4 in steps of 0.1: cell (1, 0) gives 7 % 5 = 2, so 0.2. Uneven
    // ground makes the step costs depend on all three axes.
    world.height = [](int x, int z) { return 0.1f * static_cast<float>((x * 7 + z * 3) % 5); };
    system->Scan();
    std::uniform_int_distribution<uint32_t> penalty(0, 3000);
    // About one node in five gets a penalty, itself drawn anew from 0 to 3000.
    for (const Ref<GraphNode>& n : graph->GetNodes())
        n->set_penalty(penalty(rng) < 600 ? penalty(rng) : 0);
    int compared = 0, unreachable = 0;
    for (int q = 0; q < 40; ++q)
    {
        const Vector3 a(static_cast<float>(cell(rng)) + 0.5f, 0, static_cast<float>(cell(rng)) + 0.5f);
        const Vector3 b(static_cast<float>(cell(rng)) + 0.5f, 0, static_cast<float>(cell(rng)) + 0.5f);
        Ref<Path> p = SearchNow(a, b);
        const Ref<GraphNode> from = graph->GetNearest(a, nullptr).node, to = graph->GetNearest(b, nullptr).node;
        const double expected = DijkstraCost(*graph, from, to, Pathfinding::TagWeights());
        if (expected < 0)
        {
            EXPECT_TRUE(p->get_error()) << q;
            ++unreachable;
            continue;
        }
        ASSERT_FALSE(p->get_error()) << q << ": " << p->get_errorLog();
        // The tolerance grows with the cost: 0.02 for a path costing 20000.
        EXPECT_NEAR(p->get_cost(), expected, 1e-6 * std::max(1.0, expected)) << q;
        // The path runs from the start node to the end node along links.
        ASSERT_FALSE(p->get_path().empty());
        EXPECT_EQ(p->get_path().front().Get(), from.Get());
        EXPECT_EQ(p->get_path().back().Get(), to.Get());
        for (size_t i = 1; i < p->get_path().size(); ++i)
        {
            const GraphNode& x = *p->get_path()[i - 1];
            const GraphNode& y = *p->get_path()[i];
            // Neighbours on the grid differ by 1 in total for a straight link and by 2 for a
            // diagonal one.
            EXPECT_LE(std::abs(x.get_x() - y.get_x()) + std::abs(x.get_z() - y.get_z()), 2);
        }
        EXPECT_EQ(p->get_vectorPath().size(), p->get_path().size());
        ++compared;
    }
    // Guards against a grid so broken up that nearly every query ends in the unreachable branch
    // and few costs are compared.
    EXPECT_GT(compared, 25);
    EXPECT_GT(unreachable + compared, 39);
}

TEST_F(PathfindingKit, APenalisedTagIsAvoidedWhenTheDetourIsCheaperAndCrossedWhenItIsNot)
{
    system->Scan();
    // A band of tag 7 across x = 10, open everywhere.
    for (int z = 0; z < 20; ++z)
        graph->GetNode(10, z)->set_tag(7);
    for (int z = 0; z < 3; ++z)
        graph->GetNode(10, z)->set_tag(0); // a gap at the bottom edge
    Pathfinding::TagWeights w;
    auto crossesTag = [](const Ref<Path>& p) {
        return std::any_of(p->get_path().begin(), p->get_path().end(), [](const Ref<GraphNode>& n) { return n->get_tag() == 7; });
    };
    const Vector3 a(5.5f, 0, 10.5f), b(15.5f, 0, 10.5f);
    EXPECT_TRUE(crossesTag(SearchNow(a, b, w)));
    // Through the gap costs about 2 * 7.5 extra units: a penalty of 20 units is worse.
    w.penalties[7] = 20000;
    // The straight way is 10 steps and enters one tagged node: 10000 + 20000 = 30000. By the gap
    // at z = 2, each half needs 5 diagonal and 3 straight steps, about 20142 in total, so the
    // detour wins.
    Ref<Path> detour = SearchNow(a, b, w);
    EXPECT_FALSE(crossesTag(detour));
    EXPECT_NEAR(detour->get_cost(), DijkstraCost(*graph, graph->GetNode(5, 10), graph->GetNode(15, 10), w), 1e-6);
    // Now the straight way costs 10000 + 2000 = 12000, below the 20142 of the detour.
    w.penalties[7] = 2000;
    EXPECT_TRUE(crossesTag(SearchNow(a, b, w)));
    // A tag the search may not enter is never entered.
    w.penalties[7] = 0;
    // Clears only bit 7 of the mask. With the penalty back at 0, nothing but the mask keeps the
    // search out of the band.
    w.traversable = ~(1 << 7);
    EXPECT_FALSE(crossesTag(SearchNow(a, b, w)));
    // Tags run from 0 to 31, since the flags word stores them in five bits starting at bit 19.
    EXPECT_THROW(graph->GetNode(0, 0)->set_tag(32), ArgumentException);
    EXPECT_EQ(graph->GetNode(10, 5)->get_flags() & GraphNode::kTagMask, 7u << 19);
}

TEST_F(PathfindingKit, ABoundsUpdateChangesOnlyTheNodesInsideIt)
{
    system->Scan();
    // New obstacles appear inside and outside the bounds.
    world.blocked = {{4, 4}, {5, 4}, {12, 12}};
    world.height = [](int, int) { return 0.25f; };
    // Centre and size give x from 3.5 to 6.5 and z from 3.5 to 5.5. Node centres lying on the edge
    // count as inside, so nodes 3 to 6 by 3 to 5 are rescanned, twelve in all.
    system->UpdateGraphs(Bounds(Vector3(5, 0, 4.5f), Vector3(3, 2, 2)));
    for (const Ref<GraphNode>& n : graph->GetNodes())
    {
        const bool inBounds = n->get_position().x >= 3.5f && n->get_position().x <= 6.5f && n->get_position().z >= 3.5f && n->get_position().z <= 5.5f;
        SCOPED_TRACE(testing::Message() << n->get_x() << "," << n->get_z());
        // Only the height is checked for every node inside, because two of them are now blocked.
        if (inBounds)
            EXPECT_FLOAT_EQ(n->get_position().y, 0.25f);
        else
        {
            EXPECT_FLOAT_EQ(n->get_position().y, 0.0f);
            EXPECT_TRUE(n->get_walkable());
        }
    }
    EXPECT_FALSE(graph->GetNode(4, 4)->get_walkable());
    EXPECT_FALSE(graph->GetNode(5, 4)->get_walkable());
    // The world blocks this cell too, but it lies outside the bounds and so keeps the result of
    // the first scan.
    EXPECT_TRUE(graph->GetNode(12, 12)->get_walkable());
    // The ring around the change is re-linked: no link leads into the new obstacle.
    int intoObstacle = 0;
    // This node touches both new obstacles, (4, 4) straight on and (5, 4) diagonally, so a link
    // left over from the first scan would be counted.
    graph->GetNode(4, 3)->GetConnections(ScriptAction<Ref<GraphNode>>([&](Ref<GraphNode> n) { intoObstacle += n->get_walkable() ? 0 : 1; }));
    EXPECT_EQ(intoObstacle, 0);
}

TEST_F(PathfindingKit, NearestNodesHonourTheConstraint)
{
    world.blocked = {{2, 2}};
    system->Scan();
    graph->GetNode(2, 3)->set_tag(5);
    Ref<NNConstraint> c = New<NNConstraint>();
    // Four neighbours are equally near to the centre of the blocked cell, so the test asks only
    // for a walkable one and leaves the choice open.
    EXPECT_EQ(system->GetNearest(Vector3(2.5f, 0, 2.5f), c.Get()).node->get_walkable(), true);
    c->constrainWalkability = false;
    EXPECT_EQ(system->GetNearest(Vector3(2.5f, 0, 2.5f), c.Get()).node.Get(), graph->GetNode(2, 2).Get());
    c->constrainWalkability = true;
    c->constrainTags = true;
    // A bit mask of accepted tags, not a tag number. Only node (2, 3) carries tag 5, so it is
    // found however far away the query point is.
    c->tags = 1 << 5;
    EXPECT_EQ(system->GetNearest(Vector3(15, 0, 15), c.Get()).node.Get(), graph->GetNode(2, 3).Get());
    // From (15, 15) the tagged node is about 17 units away and now drops out, while from (4, 4) it
    // is about 1.6 units away and still qualifies.
    c->maxDistance = 5.0f;
    EXPECT_EQ(system->GetNearest(Vector3(15, 0, 15), c.Get()).node, nullptr);
    EXPECT_EQ(system->GetNearest(Vector3(4, 0, 4), c.Get()).position, Vector3(2.5f, 0, 3.5f));
}

TEST_F(PathfindingKit, FortyRequestsInOneFrameAllAnswerTheNextFrameOnTheMainThread)
{
    world.blocked = {{8, 3}, {8, 4}, {8, 5}, {8, 6}, {8, 7}, {8, 8}};
    system->Scan();
    const std::thread::id main = std::this_thread::get_id();
    std::vector<int> answered;
    std::vector<Ref<Path>> kept;
    // Any script object can serve as the owner of a claim; here it is only an identity to claim
    // and release with.
    Ref<ScriptObject> owner = New<NNConstraint>();
    for (int i = 0; i < 40; ++i)
    {
        // Starts fill a block 5 wide and 8 deep, left of the wall at x = 8: request 7 starts at
        // (2.5, 0, 1.5).
        const Vector3 a(0.5f + static_cast<float>(i % 5), 0, 0.5f + static_cast<float>(i / 5));
        // The index is captured by value because the callbacks run after the loop has ended. The
        // other locals are captured by reference and are still alive when NextFrame delivers.
        system->StartPath(a, Vector3(18.5f, 0, 18.5f), Pathfinding::OnPathDelegate([&, i](Ref<Path> p) {
                              EXPECT_EQ(std::this_thread::get_id(), main);
                              EXPECT_FALSE(p->get_error()) << p->get_errorLog();
                              answered.push_back(i);
                              if (i == 0)
                              {
                                  p->Claim(owner);
                                  kept.push_back(p);
                              }
                          }));
    }
    EXPECT_EQ(system->get_pendingCount(), 40);
    system->Update(); // the same frame: nothing is answered yet
    EXPECT_TRUE(answered.empty());
    NextFrame();
    ASSERT_EQ(answered.size(), 40u);
    // Answers arrive in the order of the requests.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(answered[static_cast<size_t>(i)], i);
    EXPECT_EQ(system->get_pendingCount(), 0);
    // The kit's own claim went after the callback; the receiver's stays until it releases.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->get_claimCount(), 1);
    EXPECT_EQ(kept[0]->get_startPoint(), Vector3(0.5f, 0, 0.5f));
    EXPECT_EQ(kept[0]->get_vectorPath().back(), Vector3(18.5f, 0, 18.5f));
    // Capture starts before the first release, so the single message counted covers both: the
    // rightful release is silent, and the second one, for a claim no longer held, logs and leaves
    // the count at 0.
    ScriptLogCapture log;
    kept[0]->ReleaseClaim(owner);
    kept[0]->ReleaseClaim(owner);
    EXPECT_EQ(kept[0]->get_claimCount(), 0);
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(PathfindingKit, TheActiveInstanceIsTheEnabledSystemAndRequestersGoThroughIt)
{
    EXPECT_EQ(PathfindingSystem::get_active().Get(), system.Get());
    system->Scan();
    Ref<Pathfinding::PathRequester> requester = holder->AddComponent(TypeOf<Pathfinding::PathRequester>()).As<Pathfinding::PathRequester>();
    bool done = false;
    requester->StartPath(Vector3(1, 0, 1), Vector3(3, 0, 1), Pathfinding::OnPathDelegate([&](Ref<Path> p) { done = !p->get_error(); }));
    NextFrame();
    EXPECT_TRUE(done);
    // Disabling takes effect on the active instance at once, without waiting for a frame.
    system->set_enabled(false);
    EXPECT_EQ(PathfindingSystem::get_active(), nullptr);
    ScriptLogCapture log;
    // With no active system the requester hands back no path and logs one message instead of
    // throwing.
    EXPECT_EQ(requester->StartPath(Vector3(1, 0, 1), Vector3(3, 0, 1), nullptr), nullptr);
    EXPECT_EQ(log.Count(), 1u);
}
} // namespace
} // namespace OrvanEngine
