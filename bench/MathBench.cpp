// bench-deps: OrvanCore
// Engine maths against GLM in the same run: 4x4 multiply, full inversion, quaternion slerp
// and curve evaluation (cached segment vs GLM's Hermite).
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/spline.hpp>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/BenchPair.h"

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/MatrixKernels.h"
#include "Runtime/Core/Math/Quaternion.h"

namespace
{
// Times engine maths on small arrays that fit one fixed length, with GLM doing the matching work
// on its own copies. The matrix and quaternion inputs live in two fixtures built on first use and
// shared by the benchmarks, which write to the output arrays but leave the inputs alone; the curve
// benchmarks build their own curve. Except for the half-float conversion, which is timed alone,
// each benchmark hands RunPair one lambda per side. Each lambda ends by exposing its output
// pointer and clobbering memory, so the compiler cannot drop the stores being measured.
constexpr int kCount = 64;

const float kA[16] = {1.5f, 0.5f, -3.0f, 0.75f, -2.0f, 4.0f, 1.0f, 0.0f, 0.25f, -1.0f, 2.5f, 1.25f, 3.0f, 2.0f, -0.5f, 2.0f};
const float kB[16] = {0.2f, 2.0f, 1.1f, 0.0f, 1.0f, -0.3f, 0.4f, 1.0f, -0.7f, 0.9f, 0.6f, 0.5f, 0.0f, 1.0f, -2.0f, 1.0f};

// The same matrices in both libraries' types. The output vectors get their full size here, so no
// allocation falls inside a timed loop.
struct Inputs
{
    std::vector<Matrix4x4f> a, b, out;
    std::vector<glm::mat4> ga, gb, gout;
    Inputs() : a(kCount), b(kCount), out(kCount), ga(kCount), gb(kCount), gout(kCount)
    {
        for (int i = 0; i < kCount; ++i)
        {
            for (int e = 0; e < 16; ++e)
            {
                // Each matrix is shifted slightly from the one before: matrix 63 has 0.63 added to
                // each element of kA.
                a[i][e] = kA[e] + 0.01f * static_cast<float>(i);
                // The right-hand factor is kB rotated by i places, so matrix 1 starts with 2.0 and
                // matrix 16 equals matrix 0 again.
                b[i][e] = kB[(e + i) % 16];
            }
            // The 64 is a byte count, 16 floats of 4 bytes, and has nothing to do with kCount. The
            // raw copy keeps each element at its index, and GLM reads those floats column by
            // column.
            std::memcpy(&ga[i], a[i].m_Data, 64);
            std::memcpy(&gb[i], b[i].m_Data, 64);
        }
    }
};

Inputs& GetInputs()
{
    // Built on the first call and then kept, so construction must happen before timing; the
    // callers fetch the reference ahead of RunPair for that reason.
    static Inputs inputs;
    return inputs;
}

// The kernel itself, writing straight into the destination.

void BM_Pair_MultiplyMatrices4x4VsGlm(benchmark::State& state)
{
    Inputs& in = GetInputs();
    auto ours = [&]
    {
        for (int i = 0; i < kCount; ++i)
            MultiplyMatrices4x4(in.a[i].m_Data, in.b[i].m_Data, in.out[i].m_Data);
        benchmark::DoNotOptimize(in.out.data());
        benchmark::ClobberMemory();
    };
    {
        auto reference = [&]
        {
            for (int i = 0; i < kCount; ++i)
                in.gout[i] = in.ga[i] * in.gb[i];
            benchmark::DoNotOptimize(in.gout.data());
            benchmark::ClobberMemory();
        };
        benchpair::RunPair(state, 64, ours, reference);
    }
}

// The reference is the general glm::inverse, the same call that BM_Pair_InvertFullVsGlm uses, so
// both inversion ratios are measured against one yardstick.
void BM_Pair_InvertAffineVsGlm(benchmark::State& state)
{
    Inputs& in = GetInputs();
    auto ours = [&]
    {
        for (int i = 0; i < kCount; ++i)
            in.a[i].InvertAffine(in.out[i]);
        benchmark::DoNotOptimize(in.out.data());
        benchmark::ClobberMemory();
    };
    {
        auto reference = [&]
        {
            for (int i = 0; i < kCount; ++i)
                in.gout[i] = glm::inverse(in.ga[i]);
            benchmark::DoNotOptimize(in.gout.data());
            benchmark::ClobberMemory();
        };
        benchpair::RunPair(state, 64, ours, reference);
    }
}

// Rotations for both libraries plus one blend factor per pair. The GLM copies are taken from the
// engine's quaternions rather than built from the angles, so differing Euler conventions cannot
// creep in.
struct QuatInputs
{
    std::vector<Quaternionf> a, b, out;
    std::vector<glm::quat> ga, gb, gout;
    std::vector<float> t;
    QuatInputs() : a(kCount), b(kCount), out(kCount), ga(kCount), gb(kCount), gout(kCount), t(kCount)
    {
        for (int i = 0; i < kCount; ++i)
        {
            a[i] = EulerToQuaternion(Vector3f(0.01f * i, 0.3f, -0.2f));
            b[i] = EulerToQuaternion(Vector3f(1.0f, -0.02f * i, 0.7f));
            // GLM's constructor takes w first, unlike the x, y, z, w order common elsewhere;
            // swapping the arguments would give a different rotation.
            ga[i] = glm::quat(a[i].w, a[i].x, a[i].y, a[i].z);
            gb[i] = glm::quat(b[i].w, b[i].x, b[i].y, b[i].z);
            // The factors run from 0 to 63/64, so the start of the blend is covered and the exact
            // end, 1, is not.
            t[i] = static_cast<float>(i) / kCount;
        }
    }
};

QuatInputs& GetQuatInputs()
{
    static QuatInputs inputs;
    return inputs;
}

void BM_Pair_SlerpVsGlm(benchmark::State& state)
{
    QuatInputs& in = GetQuatInputs();
    auto ours = [&]
    {
        for (int i = 0; i < kCount; ++i)
            in.out[i] = Slerp(in.a[i], in.b[i], in.t[i]);
        benchmark::DoNotOptimize(in.out.data());
        benchmark::ClobberMemory();
    };
    {
        auto reference = [&]
        {
            for (int i = 0; i < kCount; ++i)
                in.gout[i] = glm::slerp(in.ga[i], in.gb[i], in.t[i]);
            benchmark::DoNotOptimize(in.gout.data());
            benchmark::ClobberMemory();
        };
        benchpair::RunPair(state, 64, ours, reference);
    }
}

// Sixteen keys one unit apart at times 0 to 15, with values cycling 0, 1, 2. The GLM references
// copy the segment between keys 5 and 6 by hand, so a change to these values or slopes has to be
// repeated there.
AnimationCurve MakeCurve()
{
    AnimationCurve c;
    for (int i = 0; i < 16; ++i)
        c.AddKey(Keyframe(static_cast<float>(i), static_cast<float>(i % 3), 0.5f, -0.25f));
    return c;
}

// Many evaluations at nearby times: the cached segment serves them.

// Times spread over the whole curve: the segment search runs every time.

void BM_Pair_CurveEvaluateWithoutCacheVsGlmHermite(benchmark::State& state)
{
    const AnimationCurve curve = MakeCurve();
    std::vector<float> out(kCount);
    auto ours = [&]
    {
        // The times run from 5.0 to about 5.886 and stay between keys 5 and 6, the same times as
        // in the cached benchmark, so the two differ in the call made and not in the work asked
        // for.
        for (int i = 0; i < kCount; ++i)
            out[i] = curve.EvaluateWithoutCache(5.0f + static_cast<float>(i) * (0.9f / kCount));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    };
    {
        // GLM's Hermite on the same known segment (no search at all): the reference cost of a segment.
        std::vector<float> out(kCount);
        // Key 5 has the value 5 % 3 = 2 and leaves with slope -0.25; key 6 has the value 0 and is
        // entered with slope 0.5. As the keys are one unit apart, the slopes need no scaling and
        // the offset from key 5 is directly the Hermite parameter.
        const glm::vec1 v1(2.0f), t1(-0.25f), v2(0.0f), t2(0.5f);
        // Captures the inner out, which hides the outer one of the same name, so the two sides
        // write to separate buffers.
        auto reference = [&]
        {
            for (int i = 0; i < kCount; ++i)
                out[i] = glm::hermite(v1, t1, v2, t2, static_cast<float>(i) * (0.9f / kCount)).x;
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        };
        benchpair::RunPair(state, 64, ours, reference);
    }
}

void BM_Pair_CurveEvaluateSpreadVsGlmHermite(benchmark::State& state)
{
    const AnimationCurve curve = MakeCurve();
    std::vector<float> out(kCount);
    auto ours = [&]
    {
        // Stepping by 7 modulo 15 gives 0.5, 7.5, 14.5, 6.5 and so on. Neighbouring calls always
        // land in different segments, all 15 segments are visited, and each time falls midway
        // between two keys.
        for (int i = 0; i < kCount; ++i)
            out[i] = curve.Evaluate(static_cast<float>((i * 7) % 15) + 0.5f);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    };
    {
        // GLM's Hermite on the same known segment (no search at all): the reference cost of a segment.
        std::vector<float> out(kCount);
        // Still the segment between keys 5 and 6, whatever times the engine side evaluates: the
        // costs can be compared here, the values cannot.
        const glm::vec1 v1(2.0f), t1(-0.25f), v2(0.0f), t2(0.5f);
        auto reference = [&]
        {
            for (int i = 0; i < kCount; ++i)
                out[i] = glm::hermite(v1, t1, v2, t2, static_cast<float>(i) * (0.9f / kCount)).x;
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        };
        benchpair::RunPair(state, 64, ours, reference);
    }
}

void BM_Pair_CurveEvaluateCachedVsGlmHermite(benchmark::State& state)
{
    const AnimationCurve curve = MakeCurve();
    std::vector<float> out(kCount);
    auto ours = [&]
    {
        // All 64 times fall between keys 5 and 6, so a segment remembered by one call also fits
        // the next.
        for (int i = 0; i < kCount; ++i)
            out[i] = curve.Evaluate(5.0f + static_cast<float>(i) * (0.9f / kCount));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    };
    {
        // GLM's Hermite on the same known segment (no search at all): the reference cost of a segment.
        std::vector<float> out(kCount);
        const glm::vec1 v1(2.0f), t1(-0.25f), v2(0.0f), t2(0.5f);
        auto reference = [&]
        {
            for (int i = 0; i < kCount; ++i)
                out[i] = glm::hermite(v1, t1, v2, t2, static_cast<float>(i) * (0.9f / kCount)).x;
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        };
        benchpair::RunPair(state, 64, ours, reference);
    }
}

void BM_FloatToHalfArray_Orvan(benchmark::State& state)
{
    std::vector<float> in(4096);
    std::vector<Half> out(4096);
    // Covers -700 to about 815, well inside the finite range of a half, so no input overflows to
    // infinity.
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(i) * 0.37f - 700.0f;
    for (auto _ : state)
    {
        FloatToHalfArray(in.data(), out.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

// --- pairs against GLM: 64 inputs a call on each side, ratio as a counter ---

void BM_Pair_Multiply4x4VsGlm(benchmark::State& state)
{
    Inputs& in = GetInputs();
    benchpair::RunPair(
        state, 1000,
        [&] {
            for (int i = 0; i < kCount; ++i)
                in.out[i] = in.a[i] * in.b[i];
            benchmark::DoNotOptimize(in.out.data());
            benchmark::ClobberMemory();
        },
        [&] {
            for (int i = 0; i < kCount; ++i)
                in.gout[i] = in.ga[i] * in.gb[i];
            benchmark::DoNotOptimize(in.gout.data());
            benchmark::ClobberMemory();
        });
}

void BM_Pair_InvertFullVsGlm(benchmark::State& state)
{
    Inputs& in = GetInputs();
    benchpair::RunPair(
        state, 1000,
        [&] {
            for (int i = 0; i < kCount; ++i)
                in.a[i].InvertFull(in.out[i]);
            benchmark::DoNotOptimize(in.out.data());
            benchmark::ClobberMemory();
        },
        [&] {
            for (int i = 0; i < kCount; ++i)
                in.gout[i] = glm::inverse(in.ga[i]);
            benchmark::DoNotOptimize(in.gout.data());
            benchmark::ClobberMemory();
        });
}

void BM_Pair_QuaternionTimesVectorVsGlm(benchmark::State& state)
{
    QuatInputs& in = GetQuatInputs();
    std::vector<Vector3f> v(kCount), out(kCount);
    std::vector<glm::vec3> gv(kCount), gout(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        v[i] = Vector3f(0.5f * i, 1.0f - 0.1f * i, 2.0f);
        gv[i] = glm::vec3(v[i].x, v[i].y, v[i].z);
    }
    benchpair::RunPair(
        state, 1000,
        [&] {
            for (int i = 0; i < kCount; ++i)
                out[i] = RotateVectorByQuat(in.a[i], v[i]);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        },
        [&] {
            for (int i = 0; i < kCount; ++i)
                gout[i] = in.ga[i] * gv[i];
            benchmark::DoNotOptimize(gout.data());
            benchmark::ClobberMemory();
        });
    // Has to follow RunPair, which fills both arrays. Element 9 rotates the vector (4.5, 0.1, 2)
    // by a quaternion with three non-zero angles; if x or z differs by more than 0.001, the
    // benchmark reports an error in place of a timing.
    if (std::fabs(out[9].x - gout[9].x) > 1e-3f || std::fabs(out[9].z - gout[9].z) > 1e-3f)
        state.SkipWithError("the rotations differ from GLM's");
}
}

// The library runs benchmarks in the order they are registered here, which differs from the order
// of definition for the curves.
BENCHMARK(BM_Pair_MultiplyMatrices4x4VsGlm);
BENCHMARK(BM_Pair_InvertAffineVsGlm);
BENCHMARK(BM_Pair_SlerpVsGlm);
BENCHMARK(BM_Pair_CurveEvaluateCachedVsGlmHermite);
BENCHMARK(BM_Pair_CurveEvaluateSpreadVsGlmHermite);
BENCHMARK(BM_Pair_CurveEvaluateWithoutCacheVsGlmHermite);
BENCHMARK(BM_FloatToHalfArray_Orvan);
BENCHMARK(BM_Pair_Multiply4x4VsGlm);
BENCHMARK(BM_Pair_InvertFullVsGlm);
BENCHMARK(BM_Pair_QuaternionTimesVectorVsGlm);

BENCHMARK_MAIN();
