// bench-deps: OrvanGame meshoptimizer
// The level-of-detail builder reducing a noisy grid of 100,000 triangles and a UV
// sphere of 3,968 to about a quarter, against meshopt_simplify (libmeshoptimizer)
// reducing the same arrays to the same index count, in the same run. Besides the
// time ratio each case reports both results' largest distance to the source surface
// (sampled at vertices, edge midpoints and centroids): ours_error and ref_error.
#include <benchmark/benchmark.h>

#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/BenchPair.h"
#include "bench/BenchSmoke.h"

#include "Game/Visuals/Lod/LodMeshBuilder.h"
#include "Game/Visuals/Tests/LodTestMeshes.h"

namespace
{
using Game::LodMeshArrays;
using Game::LodMeshBuilder;
using OrvanEngine::Vector3;

std::vector<int32_t> Reduce(const LodMeshArrays& source, float quality, std::vector<Vector3>* positions = nullptr)
{
    LodMeshArrays work = source;
    std::vector<int32_t> starts{0};
    LodMeshArrays out = LodMeshBuilder::SimplifyArrays(work, quality, 1.0f, LodMeshBuilder::ComputeCostWeights(quality, 1, 1, 1, 1), starts,
                                                       Game::test::LodBounds(source.vertices));
    if (positions)
        *positions = out.vertices;
    return out.triangles;
}

// The quality that brings the mesh nearest to a quarter of its triangles.
float QualityForAQuarter(const LodMeshArrays& source)
{
    const size_t target = source.triangles.size() / 4;
    float low = 0.0f, high = 64.0f;
    for (int i = 0; i < 12; ++i)
    {
        const float mid = 0.5f * (low + high);
        (Reduce(source, mid).size() > target ? low : high) = mid;
    }
    return high;
}

// Distance of a point to the source surface: the unit sphere, or the grid's height field.
using SurfaceDistance = double (*)(const LodMeshArrays& source, Vector3 p);

double SphereDistance(const LodMeshArrays&, Vector3 p) { return std::fabs(Vector3::Magnitude(p) - 1.0); }

double GridDistance(const LodMeshArrays& source, Vector3 p)
{
    // The grid's cells are the source's quads over [-1, 1]; heights interpolated on its two triangles.
    const int columns = int(std::lround(std::sqrt(double(source.vertices.size())))) - 1;
    const double fx = (double(p.x) + 1.0) * 0.5 * columns, fz = (double(p.z) + 1.0) * 0.5 * columns;
    const int cx = std::clamp(int(fx), 0, columns - 1), cz = std::clamp(int(fz), 0, columns - 1);
    const double u = fx - cx, v = fz - cz;
    auto h = [&](int x, int z) { return double(source.vertices[size_t(z * (columns + 1) + x)].y); };
    // Triangles (a, c, b) and (b, c, d) of the cell: split along the b-c diagonal.
    const double y = u + v <= 1.0 ? h(cx, cz) + u * (h(cx + 1, cz) - h(cx, cz)) + v * (h(cx, cz + 1) - h(cx, cz))
                                  : h(cx + 1, cz + 1) + (1.0 - u) * (h(cx, cz + 1) - h(cx + 1, cz + 1)) + (1.0 - v) * (h(cx + 1, cz) - h(cx + 1, cz + 1));
    return std::fabs(double(p.y) - y);
}

template <class Index>
double LargestDistance(const LodMeshArrays& source, const std::vector<Vector3>& positions, const std::vector<Index>& triangles, SurfaceDistance distance)
{
    double worst = 0.0;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const Vector3 a = positions[size_t(triangles[t])], b = positions[size_t(triangles[t + 1])], c = positions[size_t(triangles[t + 2])];
        for (Vector3 p : {a, b, c, (a + b) * 0.5f, (b + c) * 0.5f, (c + a) * 0.5f, (a + b + c) / 3.0f})
            worst = std::max(worst, distance(source, p));
    }
    return worst;
}

void ReduceToAQuarter(benchmark::State& state, const LodMeshArrays& source, SurfaceDistance distance)
{
    const float quality = QualityForAQuarter(source);
    std::vector<Vector3> ourPositions;
    const std::vector<int32_t> ours = Reduce(source, quality, &ourPositions);
    std::vector<unsigned int> indices(source.triangles.begin(), source.triangles.end());
    std::vector<unsigned int> theirs(indices.size());
    auto reference = [&] {
        return meshopt_simplify(theirs.data(), indices.data(), indices.size(), &source.vertices[0].x, source.vertices.size(), sizeof(Vector3),
                                ours.size(), 1.0f, 0, nullptr);
    };
    theirs.resize(reference());
    state.counters["triangles_in"] = double(source.triangles.size() / 3);
    state.counters["ours_out"] = double(ours.size() / 3);
    state.counters["ref_out"] = double(theirs.size() / 3);
    state.counters["ours_error"] = LargestDistance(source, ourPositions, ours, distance);
    state.counters["ref_error"] = LargestDistance(source, source.vertices, theirs, distance);
    std::vector<unsigned int> scratch(indices.size());
    benchpair::RunPair(
        state, 1, [&] { benchmark::DoNotOptimize(Reduce(source, quality)); },
        [&] {
            benchmark::DoNotOptimize(meshopt_simplify(scratch.data(), indices.data(), indices.size(), &source.vertices[0].x, source.vertices.size(),
                                                      sizeof(Vector3), ours.size(), 1.0f, 0, nullptr));
        });
}

void BM_LodNoisyGridToAQuarter(benchmark::State& state)
{
    // 224 x 224 cells: 100,352 triangles (64 x 64 in the sanitized smoke run).
    const int cells = benchsmoke::SmokeOr(224, 64);
    ReduceToAQuarter(state, Game::test::LodNoisyGrid(cells, cells, 0.01f), &GridDistance);
}
// One round takes a third of a second: six, alternating which side goes first, so that a
// shared machine's load falls on both sides alike.
BENCHMARK(BM_LodNoisyGridToAQuarter)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_LodSphereToAQuarter(benchmark::State& state)
{
    ReduceToAQuarter(state, Game::test::LodUvSphere(64, 32, 1.0f), &SphereDistance);
}
BENCHMARK(BM_LodSphereToAQuarter)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
