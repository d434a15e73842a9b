// bench-deps: OrvanGfxDevice
// Dynamic batching's vertex transform on 100,000 vertices against a plain
// per-vertex loop doing the same work with the matrix's own point and vector
// multiplies: positions with normals and an 8-byte copy block (uv0), and the
// same with tangents.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/BenchPair.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GfxDevice/TransformVertex.h"

namespace
{
// Times the batch transform and the general routine, each paired through benchpair::RunPair with
// one shared reference loop. Both benchmarks take their vertices and matrix from a single
// BatchInputs, built on the first call of Inputs and reused afterwards. The two sides of a pair
// write into the same output buffer, so each round overwrites the one before. Each timed lambda
// passes its end pointer to DoNotOptimize and then calls ClobberMemory, which obliges the compiler
// to keep the writes.
constexpr int kVertexCount = 100000;

// Twelve floats without padding, 48 bytes: position at byte 0, normal at 12, tangent at 24, uv at
// 40. The benchmarks pass 12 and 24 as literals, so a new member order has to be carried over to
// those calls.
struct SourceVertex
{
    float position[3], normal[3], tangent[4], uv[2];
};

struct BatchInputs
{
    std::vector<SourceVertex> source;
    std::vector<uint8_t> output;
    Matrix4x4f matrix;
    // Sized for the larger layout: with tangents a vertex takes 12 + 12 + 8 + 16 = 48 bytes, equal
    // to sizeof(SourceVertex), and fills the buffer exactly; without them it takes 32.
    BatchInputs() : source(kVertexCount), output(size_t(kVertexCount) * sizeof(SourceVertex))
    {
        // The quaternion has unit length to float precision: 0.04 + 0.16 + 0.01 + 0.79 = 1.
        matrix.SetTRS(Vector3f(1, 2, 3), Quaternionf(0.2f, 0.4f, 0.1f, 0.8888194f), Vector3f(1.5f, 1.5f, 1.5f));
        for (int i = 0; i < kVertexCount; ++i)
        {
            SourceVertex& v = source[size_t(i)];
            for (int k = 0; k < 3; ++k)
            {
                // The remainder keeps coordinates between 0 and 1: vertex 20 gets x = (140 % 101)
                // * 0.01 = 0.39 and y = 0.42.
                v.position[k] = float((i * 7 + k * 3) % 101) * 0.01f;
                v.normal[k] = k == 1 ? 1.0f : 0.0f;
            }
            v.tangent[0] = 1, v.tangent[1] = 0, v.tangent[2] = 0, v.tangent[3] = -1;
            v.uv[0] = float(i % 17) / 17, v.uv[1] = float(i % 13) / 13;
        }
    }
};

BatchInputs& Inputs()
{
    static BatchInputs inputs;
    return inputs;
}

// The reference: one vertex at a time through the matrix's multiplies, writing the same layout.
uint8_t* NaiveTransform(uint8_t* out, const Matrix4x4f& m, const SourceVertex* src, int count, bool tangents)
{
    for (int i = 0; i < count; ++i)
    {
        const SourceVertex& v = src[i];
        const Vector3f p = m.MultiplyPoint3(Vector3f(v.position[0], v.position[1], v.position[2]));
        const Vector3f n = m.MultiplyVector3(Vector3f(v.normal[0], v.normal[1], v.normal[2]));
        // The products are stored as they come from the matrix, with no renormalising of the
        // normal or the tangent.
        std::memcpy(out, &p, 12);
        std::memcpy(out + 12, &n, 12);
        std::memcpy(out + 24, v.uv, 8);
        out += 32;
        if (tangents)
        {
            const Vector3f t = m.MultiplyVector3(Vector3f(v.tangent[0], v.tangent[1], v.tangent[2]));
            std::memcpy(out, &t, 12);
            std::memcpy(out + 12, &v.tangent[3], 4);
            out += 16;
        }
    }
    return out;
}

void BM_Pair_TransformVerticesForBatchVsNaiveLoop(benchmark::State& state)
{
    BatchInputs& in = Inputs();
    const bool tangents = state.range(0) != 0;
    const uint8_t* src = reinterpret_cast<const uint8_t*>(in.source.data());
    benchpair::RunPair(
        state, 1,
        [&] {
            // With the argument at 0 the tangent offset is -1 and the reference skips its tangent
            // block too, so both sides do the same work.
            uint8_t* end = TransformVerticesForBatch(in.output.data(), in.matrix, kVertexCount, src, 12, tangents ? 24 : -1, sizeof(SourceVertex),
                                                     src + offsetof(SourceVertex, uv), PackCopyBlock(8, sizeof(SourceVertex)), 0);
            benchmark::DoNotOptimize(end);
            benchmark::ClobberMemory();
        },
        [&] {
            uint8_t* end = NaiveTransform(in.output.data(), in.matrix, in.source.data(), kVertexCount, tangents);
            benchmark::DoNotOptimize(end);
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_Pair_TransformVerticesForBatchVsNaiveLoop)->Arg(0)->Arg(1)->ArgName("tangents");

// The general routine on the same layout (with a fill flag it is the only path), against the
// same naive loop.
void BM_Pair_TransformVerticesGeneralVsNaiveLoop(benchmark::State& state)
{
    BatchInputs& in = Inputs();
    const uint8_t* src = reinterpret_cast<const uint8_t*>(in.source.data());
    benchpair::RunPair(
        state, 1,
        [&] {
            uint8_t* end = TransformVerticesGeneral(in.output.data(), in.matrix, kVertexCount, src, 12, -1, sizeof(SourceVertex),
                                                    src + offsetof(SourceVertex, uv), PackCopyBlock(8, sizeof(SourceVertex)), 0);
            benchmark::DoNotOptimize(end);
            benchmark::ClobberMemory();
        },
        [&] {
            uint8_t* end = NaiveTransform(in.output.data(), in.matrix, in.source.data(), kVertexCount, false);
            benchmark::DoNotOptimize(end);
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_Pair_TransformVerticesGeneralVsNaiveLoop);
} // namespace

BENCHMARK_MAIN();
