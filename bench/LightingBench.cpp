// bench-deps: OrvanCamera
// Per-object light selection for 10,000 objects with 8 lights each, against a
// naive loop that sorts each object's lights by importance with std::sort and
// takes the first ones; and the light-probe lookup of 100,000 coherent points
// with the last cell as the hint, against a brute-force barycentric test of every
// tetrahedron of a 1,050-cell set. Each pair runs on the same data in one run.
#include <benchmark/benchmark.h>

#include "bench/BenchSmoke.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightSelection.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Graphics/Lighting/LightProbes.h"
#include "bench/BenchPair.h"

namespace
{
constexpr int kObjects = 10000, kLightsPerObject = 8, kSceneLights = 64;

struct SelectionData
{
    LightCullingOutput culled;
    std::vector<ForwardLightPair> unsorted, ranked;
    std::vector<AABB> bounds;
    SelectionData()
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        for (int i = 0; i < kSceneLights; ++i)
        {
            SharedLightData* d = new SharedLightData();
            d->m_Type = kLightPoint;
            d->m_LightToWorld.SetTranslate(Vector3f(u(rng) * 50, u(rng) * 5, u(rng) * 50));
            d->Precompute();
            CulledLight l;
            l.lightData = d;
            l.type = kLightPoint;
            l.cullingMask = 0xFFFFFFFFu;
            culled.lights.push_back(l);
        }
        for (int o = 0; o < kObjects; ++o)
        {
            bounds.push_back(AABB(Vector3f(u(rng) * 50, 0, u(rng) * 50), Vector3f(0.5f, 0.5f, 0.5f)));
            for (int k = 0; k < kLightsPerObject; ++k)
                unsorted.push_back(ForwardLightPair{static_cast<int32_t>(rng() % kSceneLights), u(rng) * 10.0f});
        }
        ranked = unsorted;
        for (int o = 0; o < kObjects; ++o)
            std::sort(ranked.begin() + o * kLightsPerObject, ranked.begin() + (o + 1) * kLightsPerObject,
                      [](const ForwardLightPair& a, const ForwardLightPair& b) { return a.importance > b.importance; });
    }
    // A culling output names its records without holding them: the records made here go here.
    ~SelectionData()
    {
        std::vector<SharedLightData*> made;
        for (const CulledLight& l : culled.lights)
            made.push_back(l.lightData);
        culled.Clear();
        for (SharedLightData* d : made)
            d->Release();
    }
    SelectionData(const SelectionData&) = delete;
    SelectionData& operator=(const SelectionData&) = delete;
};
SelectionData& Selection()
{
    static SelectionData s_Data;
    return s_Data;
}

// As the render loop calls it: the lists arrive ranked; four pixel lights, the rest vertex lights.

// The same with the ranking in the timed loop (a copy of each object's lights sorted first).

void BM_SelectObjectLightsWithRankingAgainstANaiveSortAndTake(benchmark::State& state)
{
    SelectionData& d = Selection();
    LightSelectionParameters params;
    float ambient[27] = {};
    params.ambientSH = ambient;
    params.pixelLightLimit = 4;
    ObjectLightBlock block;
    std::array<ForwardLightPair, kLightsPerObject> scratch;
    auto ours = [&]
    {
        for (int o = 0; o < kObjects; ++o)
        {
            std::copy_n(d.unsorted.begin() + o * kLightsPerObject, kLightsPerObject, scratch.begin());
            std::sort(scratch.begin(), scratch.end(), [](const ForwardLightPair& a, const ForwardLightPair& b) { return a.importance > b.importance; });
            LightSelectionObject object;
            object.bounds = &d.bounds[static_cast<size_t>(o)];
            SelectObjectLights(block, scratch.data(), kLightsPerObject, d.culled, object, false, params);
            benchmark::DoNotOptimize(block.pixelLightCount);
        }
    };
    {
        // Reference: sort each object's lights by importance and take the first four as pixel lights, the next four as vertex lights.
        std::array<ForwardLightPair, kLightsPerObject> scratch;
        const SharedLightData* taken[kLightsPerObject];
        auto reference = [&]
        {
            for (int o = 0; o < kObjects; ++o)
            {
                std::copy_n(d.unsorted.begin() + o * kLightsPerObject, kLightsPerObject, scratch.begin());
                std::sort(scratch.begin(), scratch.end(), [](const ForwardLightPair& a, const ForwardLightPair& b) { return a.importance > b.importance; });
                for (int k = 0; k < kLightsPerObject; ++k)
                    taken[k] = d.culled.lights[static_cast<size_t>(scratch[static_cast<size_t>(k)].lightIndex)].lightData;
                benchmark::DoNotOptimize(taken);
            }
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
}
void BM_SelectObjectLightsAgainstANaiveSortAndTake(benchmark::State& state)
{
    SelectionData& d = Selection();
    LightSelectionParameters params;
    float ambient[27] = {};
    params.ambientSH = ambient;
    params.pixelLightLimit = 4;
    ObjectLightBlock block;
    auto ours = [&]
    {
        for (int o = 0; o < kObjects; ++o)
        {
            LightSelectionObject object;
            object.bounds = &d.bounds[static_cast<size_t>(o)];
            SelectObjectLights(block, d.ranked.data() + o * kLightsPerObject, kLightsPerObject, d.culled, object, false, params);
            benchmark::DoNotOptimize(block.pixelLightCount);
        }
    };
    {
        // Reference: sort each object's lights by importance and take the first four as pixel lights, the next four as vertex lights.
        std::array<ForwardLightPair, kLightsPerObject> scratch;
        const SharedLightData* taken[kLightsPerObject];
        auto reference = [&]
        {
            for (int o = 0; o < kObjects; ++o)
            {
                std::copy_n(d.unsorted.begin() + o * kLightsPerObject, kLightsPerObject, scratch.begin());
                std::sort(scratch.begin(), scratch.end(), [](const ForwardLightPair& a, const ForwardLightPair& b) { return a.importance > b.importance; });
                for (int k = 0; k < kLightsPerObject; ++k)
                    taken[k] = d.culled.lights[static_cast<size_t>(scratch[static_cast<size_t>(k)].lightIndex)].lightData;
                benchmark::DoNotOptimize(taken);
            }
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
}
BENCHMARK(BM_SelectObjectLightsAgainstANaiveSortAndTake);

BENCHMARK(BM_SelectObjectLightsWithRankingAgainstANaiveSortAndTake);

// ---------------------------------------------------------------- probes

// A 5 x 5 x 7 lattice of unit cubes, each cut into six tetrahedra around its main diagonal
// (the same cut in every cube, so faces match), with neighbours across every shared face.
struct ProbeGrid
{
    LightProbes probes;
    std::vector<Vector3f> path;
    static constexpr int kX = 5, kY = 5, kZ = 7;

    int Vertex(int x, int y, int z) const { return (z * (kY + 1) + y) * (kX + 1) + x; }

    ProbeGrid()
    {
        for (int z = 0; z <= kZ; ++z)
            for (int y = 0; y <= kY; ++y)
                for (int x = 0; x <= kX; ++x)
                    probes.positions.push_back(Vector3f(float(x), float(y), float(z)));
        probes.bakedCoefficients.resize(probes.positions.size());
        // The six tetrahedra of a cube share the diagonal from corner 0 to corner 7; each walks one axis order.
        const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        for (int z = 0; z < kZ; ++z)
            for (int y = 0; y < kY; ++y)
                for (int x = 0; x < kX; ++x)
                    for (const auto& order : orders)
                    {
                        int c[3] = {x, y, z};
                        int v[4];
                        v[0] = Vertex(c[0], c[1], c[2]);
                        for (int k = 0; k < 3; ++k)
                        {
                            ++c[order[k]];
                            v[k + 1] = Vertex(c[0], c[1], c[2]);
                        }
                        AddCell(v);
                    }
        LinkNeighbours();
        // A smooth curve through the inside, 100,000 points apart by about a hundredth of a cell
        // (its first 5,000 in a smoke run: the brute-force reference took 50 CPU-seconds there).
        const int points = benchsmoke::SmokeOr(100000, 5000);
        for (int i = 0; i < points; ++i)
        {
            const float t = float(i) * 0.0004f;
            path.push_back(Vector3f(2.5f + 2.2f * std::sin(t), 2.5f + 2.2f * std::cos(t * 1.3f), 3.5f + 3.2f * std::sin(t * 0.7f)));
        }
    }

    void AddCell(const int v[4])
    {
        ProbeTetrahedron cell;
        for (int k = 0; k < 4; ++k)
            cell.indices[k] = v[k];
        // Weights 0-2 are M (p - vertex 3) with M the inverse of the columns (vertex k - vertex 3).
        const Vector3f p3 = probes.positions[static_cast<size_t>(v[3])];
        const Vector3f a = probes.positions[static_cast<size_t>(v[0])] - p3, b = probes.positions[static_cast<size_t>(v[1])] - p3,
                       c = probes.positions[static_cast<size_t>(v[2])] - p3;
        const double m[3][3] = {{a.x, b.x, c.x}, {a.y, b.y, c.y}, {a.z, b.z, c.z}};
        const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        double inv[3][3];
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
            {
                const int r1 = (col + 1) % 3, r2 = (col + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
                inv[r][col] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
            }
        // Column-major: element (row, column) at column * 3 + row.
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                cell.matrix[col * 3 + r] = static_cast<float>(inv[r][col]);
        probes.tetrahedra.push_back(cell);
    }

    void LinkNeighbours()
    {
        std::map<std::array<int, 3>, std::pair<int, int>> faces;   // sorted face -> (cell, opposite vertex)
        for (int t = 0; t < static_cast<int>(probes.tetrahedra.size()); ++t)
            for (int k = 0; k < 4; ++k)
            {
                std::array<int, 3> f;
                int n = 0;
                for (int j = 0; j < 4; ++j)
                    if (j != k)
                        f[static_cast<size_t>(n++)] = probes.tetrahedra[static_cast<size_t>(t)].indices[j];
                std::sort(f.begin(), f.end());
                auto it = faces.find(f);
                if (it == faces.end())
                    faces[f] = {t, k};
                else
                {
                    probes.tetrahedra[static_cast<size_t>(t)].neighbours[k] = it->second.first;
                    probes.tetrahedra[static_cast<size_t>(it->second.first)].neighbours[it->second.second] = t;
                }
            }
    }
};
ProbeGrid& Grid()
{
    static ProbeGrid s_Grid;
    return s_Grid;
}

// The lookup with the last cell as the hint, against the barycentric test of every
// tetrahedron until one holds the point, along the same path.
void BM_Pair_FindTetrahedronWithHintVsBruteForceBarycentric(benchmark::State& state)
{
    ProbeGrid& g = Grid();
    const std::vector<ProbeTetrahedron>& cells = g.probes.tetrahedra;
    int hint = 0;
    float w[4], t = 0;
    benchpair::RunPair(
        state, 1,
        [&] {
            for (const Vector3f& p : g.path)
            {
                FindTetrahedron(g.probes, p, hint, w, t);
                benchmark::DoNotOptimize(w[0]);
            }
        },
        [&] {
            for (const Vector3f& p : g.path)
            {
                int found = -1;
                for (size_t i = 0; i < cells.size() && found < 0; ++i)
                {
                    const ProbeTetrahedron& c = cells[i];
                    const Vector3f d = p - g.probes.positions[static_cast<size_t>(c.indices[3])];
                    const float* m = c.matrix;
                    const float w0 = m[0] * d.x + m[3] * d.y + m[6] * d.z, w1 = m[1] * d.x + m[4] * d.y + m[7] * d.z,
                                w2 = m[2] * d.x + m[5] * d.y + m[8] * d.z;
                    if (w0 >= 0 && w1 >= 0 && w2 >= 0 && 1.0f - w0 - w1 - w2 >= 0)
                        found = static_cast<int>(i);
                }
                benchmark::DoNotOptimize(found);
            }
        });
    // The hinted lookup lands in a cell that holds each point (checked along the path, untimed).
    int outside = 0;
    hint = 0;
    for (size_t i = 0; i < g.path.size(); i += 997)
    {
        FindTetrahedron(g.probes, g.path[i], hint, w, t);
        outside += (w[0] < -1e-4f || w[1] < -1e-4f || w[2] < -1e-4f || w[3] < -1e-4f);
    }
    state.counters["outside"] = outside;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(g.path.size()));
    if (outside)
        state.SkipWithError("the hinted lookup left points outside their cell");
}
BENCHMARK(BM_Pair_FindTetrahedronWithHintVsBruteForceBarycentric)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
