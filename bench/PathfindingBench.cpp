// bench-deps: OrvanScriptApi Recast Detour
// Path requests on a floor: the kit's grid A* (the search a request runs on the
// worker) against Detour's findPath over a Recast navigation mesh built from the
// same geometry, with the same end points. The floor is 40 x 40 units with
// sixteen 2 x 2 pillars; the grid has 0.5-unit nodes (80 x 80), or 1-unit ones.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include "ScriptApi/Pathfinding.h"
#include "bench/BenchPair.h"

using namespace OrvanEngine;

namespace
{
// The floor runs from 0 to 40 in x and z. The grid, the end points and the Recast geometry all
// derive from this value, so both sides keep the same area.
constexpr float kFloorSize = 40.0f;

struct Pillar
{
    float x, z;
};

// Centres lie at 6, 15, 24 and 33 on each axis: i = 2, j = 1 gives (24, 15), a pillar covering x
// 23 to 25 and z 14 to 16. The probe and the Recast mesh both read this list, which keeps their
// obstacles identical.
std::vector<Pillar> Pillars()
{
    std::vector<Pillar> p;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            p.push_back({6.0f + 9.0f * static_cast<float>(i), 6.0f + 9.0f * static_cast<float>(j)});
    return p;
}

// The floor's physics as the scan sees it: ground at y 0, pillars 1 unit in half size.
class FloorProbe final : public Pathfinding::GraphCollisionProbe
{
public:
    // Works in x and z only: the sphere's height and the layer mask play no part.
    bool CheckSphere(const Vector3& c, float r, int32_t) override
    {
        for (const Pillar& p : Pillars())
        {
            // Distance from the centre to the square's edge per axis, 0 when inside. For the
            // pillar at (6, 6) and a centre at (7.5, 6), dx is 1.5 - 1 = 0.5 and dz is 0, so
            // radius 0.6 is blocked (0.25 < 0.36) while radius 0.5 only touches and counts as
            // free.
            const float dx = std::max(std::fabs(c.x - p.x) - 1.0f, 0.0f), dz = std::max(std::fabs(c.z - p.z) - 1.0f, 0.0f);
            if (dx * dx + dz * dz < r * r)
                return true;
        }
        return false;
    }
    // Reports ground at y 0 under any origin, over pillars too, so a pillar shows up only through
    // CheckSphere.
    bool Raycast(const Vector3& o, const Vector3&, float, int32_t, Vector3& point) override
    {
        point = Vector3(o.x, 0, o.z);
        return true;
    }
};

// The same end points for both: spread over the free floor.
std::vector<std::pair<Vector3, Vector3>> EndPoints()
{
    // The fixed seed makes every call return the same 64 pairs, which lets each side of a
    // comparison call this for itself.
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> pos(1.0f, kFloorSize - 1.0f);
    FloorProbe probe;
    std::vector<std::pair<Vector3, Vector3>> out;
    while (out.size() < 64)
    {
        const Vector3 a(pos(rng), 0, pos(rng)), b(pos(rng), 0, pos(rng));
        // A pair is kept only if both ends are clear. The radius 0.6 is slightly more than the 0.5
        // by which the Recast mesh is eroded, so end points stay out of the strip cut away around
        // the pillars.
        if (!probe.CheckSphere(a, 0.6f, 1) && !probe.CheckSphere(b, 0.6f, 1))
            out.push_back({a, b});
    }
    return out;
}

struct KitFloor
{
    Ref<Pathfinding::PathfindingSystem> system = New<Pathfinding::PathfindingSystem>();
    FloorProbe probe;
    explicit KitFloor(float nodeSize = 0.5f)
    {
        // The system gets the address of this object's own probe, so a KitFloor has to stay where
        // it was built.
        system->SetCollisionProbe(&probe);
        Ref<Pathfinding::GridGraph> g = system->AddGridGraph();
        // 40 / 0.5 gives 80 nodes a side and 40 / 1 gives 40. The cast truncates, so a size that
        // does not divide 40 would leave a strip uncovered: 0.6 gives 66 nodes, or 39.6 units.
        g->width = g->depth = static_cast<int32_t>(kFloorSize / nodeSize);
        g->nodeSize = nodeSize;
        g->center = Vector3(kFloorSize * 0.5f, 0, kFloorSize * 0.5f);
        g->collision.mask = 1;
        g->collision.diameter = 1.0f;
        // A scan of its own: the bench has no clock (the scan time is read from Time).
        for (const Ref<Pathfinding::GridGraph>& graph : system->get_graphs())
            graph->Scan(probe);
    }
};

// ---- the Detour reference ----

void AddBox(std::vector<float>& v, std::vector<int>& t, float x0, float z0, float x1, float z1, float y0, float y1)
{
    // Index of this box's first vertex, since all boxes share one list: the floor starts at 0, the
    // first pillar at 8.
    const int base = static_cast<int>(v.size() / 3);
    // Corners 0 to 3 are the bottom ring and 4 to 7 the top ring in the same order, so corner k +
    // 4 is above corner k.
    const float c[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}};
    for (const auto& p : c)
        v.insert(v.end(), p, p + 3);
    // Counter-clockwise seen from outside (Recast takes upward faces as walkable).
    const int f[12][3] = {{4, 6, 5}, {4, 7, 6}, {0, 1, 2}, {0, 2, 3}, {0, 4, 5}, {0, 5, 1}, {1, 5, 6}, {1, 6, 2}, {2, 6, 7}, {2, 7, 3}, {3, 7, 4}, {3, 4, 0}};
    for (const auto& tri : f)
        for (int k : tri)
            t.push_back(base + k);
}

// Owns the mesh and the query through raw pointers and frees them in its destructor, so it must
// not be copied.
struct DetourFloor
{
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    int polys = 0;

    DetourFloor()
    {
        std::vector<float> verts;
        std::vector<int> tris;
        // The slab's top is at y 0, where the pillars stand and where the end points lie.
        AddBox(verts, tris, 0, 0, kFloorSize, kFloorSize, -0.2f, 0.0f);
        for (const Pillar& p : Pillars())
            AddBox(verts, tris, p.x - 1, p.z - 1, p.x + 1, p.z + 1, 0.0f, 3.0f);
        const int nverts = static_cast<int>(verts.size() / 3), ntris = static_cast<int>(tris.size() / 3);

        rcContext ctx(false);
        rcConfig cfg;
        std::memset(&cfg, 0, sizeof(cfg));
        // The height, climb, radius, edge length and region areas below count in cells of 0.25
        // across and 0.1 up: height 20 is 2 units, climb 3 is 0.3. A change of cell size has to be
        // carried through to them and to the world-unit values in params.
        cfg.cs = 0.25f;
        cfg.ch = 0.1f;
        cfg.walkableSlopeAngle = 45.0f;
        cfg.walkableHeight = 20;
        cfg.walkableClimb = 3;
        cfg.walkableRadius = 2; // 0.5 units: the grid's obstacle sphere
        cfg.maxEdgeLen = 48;
        cfg.maxSimplificationError = 1.3f;
        cfg.minRegionArea = 8;
        cfg.mergeRegionArea = 20;
        cfg.maxVertsPerPoly = 6;
        cfg.detailSampleDist = 1.5f;
        cfg.detailSampleMaxError = 0.1f;
        rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
        rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

        rcHeightfield* hf = rcAllocHeightfield();
        rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
        // Areas start at 0, not walkable. The next call marks only triangles within the slope
        // limit, so pillar sides stay unwalkable.
        std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris, areas.data());
        rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *hf, cfg.walkableClimb);
        // The filters change which spans are walkable, so they run before the compact heightfield,
        // which keeps only walkable spans.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
        rcCompactHeightfield* chf = rcAllocCompactHeightfield();
        rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf);
        // Erosion has to come before the distance field and regions, or the polygons would reach
        // right up to the pillars.
        rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
        // rcBuildRegions reads this distance field, so it cannot be left out.
        rcBuildDistanceField(&ctx, *chf);
        rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
        rcContourSet* cset = rcAllocContourSet();
        rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
        rcPolyMesh* pmesh = rcAllocPolyMesh();
        rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh);
        rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
        rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh);
        polys = pmesh->npolys;
        // The default dtQueryFilter accepts a polygon only if its flags share a bit with the
        // include mask. With flags left at 0 no query would find anything.
        for (int i = 0; i < pmesh->npolys; ++i)
            pmesh->flags[i] = 1;

        dtNavMeshCreateParams params;
        // Zeroed fields mean no off-mesh connections and a tile at position 0, 0.
        std::memset(&params, 0, sizeof(params));
        params.verts = pmesh->verts;
        params.vertCount = pmesh->nverts;
        params.polys = pmesh->polys;
        params.polyAreas = pmesh->areas;
        params.polyFlags = pmesh->flags;
        params.polyCount = pmesh->npolys;
        params.nvp = pmesh->nvp;
        params.detailMeshes = dmesh->meshes;
        params.detailVerts = dmesh->verts;
        params.detailVertsCount = dmesh->nverts;
        params.detailTris = dmesh->tris;
        params.detailTriCount = dmesh->ntris;
        // These three are in world units and repeat the cell counts above: 20 * 0.1, 2 * 0.25 and
        // 3 * 0.1.
        params.walkableHeight = 2.0f;
        params.walkableRadius = 0.5f;
        params.walkableClimb = 0.3f;
        rcVcopy(params.bmin, pmesh->bmin);
        rcVcopy(params.bmax, pmesh->bmax);
        params.cs = cfg.cs;
        params.ch = cfg.ch;
        params.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        // Packs everything into a block of its own, so the Recast structures can be freed below.
        dtCreateNavMeshData(&params, &data, &size);
        mesh = dtAllocNavMesh();
        // DT_TILE_FREE_DATA hands that block to the mesh, which frees it with itself.
        mesh->init(data, size, DT_TILE_FREE_DATA);
        query = dtAllocNavMeshQuery();
        query->init(mesh, 2048);
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
    ~DetourFloor()
    {
        // The query points at the mesh, so it goes first.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
};

// Times the polygon corridor alone, including snapping both ends to the mesh, without turning it
// into points.
void DetourFindPath(benchmark::State& state)
{
    DetourFloor floor;
    const auto ends = EndPoints();
    dtQueryFilter filter;
    // Half sizes of the search box around an end point: 2 units each way in x and z, 4 in y.
    const float extents[3] = {2, 4, 2};
    dtPolyRef path[512];
    size_t i = 0, total = 0;
    for (auto _ : state)
    {
        const auto& e = ends[i++ % ends.size()];
        const float a[3] = {e.first.x, e.first.y, e.first.z}, b[3] = {e.second.x, e.second.y, e.second.z};
        dtPolyRef from = 0, to = 0;
        float pa[3], pb[3];
        floor.query->findNearestPoly(a, extents, &filter, &from, pa);
        floor.query->findNearestPoly(b, extents, &filter, &to, pb);
        int count = 0;
        floor.query->findPath(from, to, pa, pb, &filter, path, &count, 512);
        total += static_cast<size_t>(count);
        benchmark::DoNotOptimize(path[0]);
    }
    state.counters["polys/path"] = static_cast<double>(total) / static_cast<double>(state.iterations());
    state.counters["mesh polys"] = floor.polys;
}
BENCHMARK(DetourFindPath);

// The kit's search against Detour's corridor and straight path (a walker needs points).
// The argument is the node size in tenths of a unit: 5 is the 80 x 80 grid, 10
// the coarser 40 x 40 one a floor with no gap narrower than a unit allows.
void KitGridPathAgainstDetourFindPathAndStraightPath(benchmark::State& state)
{
    KitFloor floor(static_cast<float>(state.range(0)) / 10.0f);
    const auto ends = EndPoints();
    size_t i = 0, nodes = 0, searched = 0;
    auto ours = [&]
    {
        const auto& e = ends[i++ % ends.size()];
        // A new Path for each request, so its allocation is part of the time measured.
        Ref<Pathfinding::Path> p = New<Pathfinding::Path>();
        p->m_Start = e.first;
        p->m_End = e.second;
        // The path, cost and search count are read right after this call, so it has to finish the
        // search before returning.
        floor.system->SearchNow(*p);
        nodes += p->get_path().size();
        searched += static_cast<size_t>(p->m_Searched);
        benchmark::DoNotOptimize(p->get_cost());
    };
    {
        // Detour's corridor followed by its straight path, which a walker needs as points.
        DetourFloor floor;
        // The same 64 pairs again, with a separate index, so both sides walk the list in the same
        // order however the rounds alternate.
        const auto ends = EndPoints();
        dtQueryFilter filter;
        const float extents[3] = {2, 4, 2};
        dtPolyRef path[512];
        float points[512 * 3];
        size_t i = 0;
        auto reference = [&]
        {
            const auto& e = ends[i++ % ends.size()];
            const float a[3] = {e.first.x, e.first.y, e.first.z}, b[3] = {e.second.x, e.second.y, e.second.z};
            dtPolyRef from = 0, to = 0;
            float pa[3], pb[3];
            floor.query->findNearestPoly(a, extents, &filter, &from, pa);
            floor.query->findNearestPoly(b, extents, &filter, &to, pb);
            int count = 0, straight = 0;
            floor.query->findPath(from, to, pa, pb, &filter, path, &count, 512);
            // Turns the corridor into corner points. The two null arguments skip the per-point
            // flags and polygon references, and 512 matches the room in points.
            floor.query->findStraightPath(pa, pb, path, count, points, nullptr, nullptr, &straight, 512);
            benchmark::DoNotOptimize(points[0]);
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
    state.counters["nodes/path"] = static_cast<double>(nodes) / static_cast<double>(state.iterations());
    state.counters["searched/path"] = static_cast<double>(searched) / static_cast<double>(state.iterations());
}
BENCHMARK(KitGridPathAgainstDetourFindPathAndStraightPath)->Arg(5)->Arg(10);
} // namespace

BENCHMARK_MAIN();
