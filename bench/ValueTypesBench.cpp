// bench-deps: OrvanScriptApi OrvanScriptingBindings
// Script-side value types against GLM's same operations, over arrays of 1M elements in the same
// run: vector sum, cross product, normalisation and interpolation; quaternion product and vector
// rotation; 4x4 product over 64K matrices; Mathf::SmoothDamp; random draws through the internal
// call against the inlined generator step and std::mt19937.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Runtime/Core/Math/Random.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Vector3.h"
#include "bench/BenchPair.h"

namespace
{
using OrvanEngine::Mathf;
using OrvanEngine::Matrix4x4;
using OrvanEngine::Quaternion;
using OrvanEngine::Vector3;

// Full passes cover 1,048,576 elements, which at 12 bytes a glm::vec3 is about 12 MiB for one
// array.
constexpr size_t kCount = 1 << 20;
// Fewer elements than kCount because a glm::mat4 takes 64 bytes: 65,536 of them fill 4 MiB per
// array, where kCount of them would fill 64 MiB.
constexpr size_t kMatrixCount = 1 << 16;

// Repeatable input without a generator: the sine keeps each value within -4 to 4, and the salt
// shifts the phase by that many radians, so components built from the same index differ. For i =
// 0, salt 0 gives 0 and salt 1 gives about 3.37.
float Value(size_t i, int salt) { return std::sin(static_cast<float>(i) * 0.37f + static_cast<float>(salt)) * 4.0f; }

// Holds the same inputs twice, once in the script types and once in GLM's, so that both sides of a
// pair work on equal numbers. The output arrays are sized here too, which keeps allocation out of
// the timed loops.
struct Data
{
    std::vector<Vector3> a, b, out;
    std::vector<glm::vec3> ga, gb, gout;
    std::vector<Quaternion> q, r, qout;
    std::vector<glm::quat> gq, gr, gqout;
    // Scalar results of both sides go into the one fout array. The later side overwrites the
    // earlier, which is harmless because its values are not read back.
    std::vector<float> current, velocity, fout;
    std::vector<Matrix4x4> ma, mb, mout;
    std::vector<glm::mat4> gma, gmb, gmout;
    Data()
        : a(kCount), b(kCount), out(kCount), ga(kCount), gb(kCount), gout(kCount), q(kCount), r(kCount), qout(kCount), gq(kCount),
          gr(kCount), gqout(kCount), current(kCount), velocity(kCount), fout(kCount), ma(kMatrixCount), mb(kMatrixCount), mout(kMatrixCount),
          gma(kMatrixCount), gmb(kMatrixCount), gmout(kMatrixCount)
    {
        for (size_t i = 0; i < kCount; ++i)
        {
            a[i] = Vector3(Value(i, 0), Value(i, 1), Value(i, 2));
            b[i] = Vector3(Value(i, 3), Value(i, 4), Value(i, 5));
            ga[i] = glm::vec3(a[i].x, a[i].y, a[i].z);
            gb[i] = glm::vec3(b[i].x, b[i].y, b[i].z);
            // The components of a[i] are sines one radian apart and can't all vanish together: its
            // length stays between about 4.76 and 5.03, so there is always a direction to
            // normalise.
            const Vector3 axis = Vector3::Normalize(a[i]);
            // Half the rotation angle, between -2 and 2 radians. With a unit axis, sin² + cos² = 1
            // makes q[i] a unit quaternion, which the vector rotation benchmark relies on.
            const float h = Value(i, 6) * 0.5f;
            q[i] = Quaternion(axis.x * std::sin(h), axis.y * std::sin(h), axis.z * std::sin(h), std::cos(h));
            // The remainder by i + 1 never exceeds i, so the index reaches only quaternions that
            // are already filled in: i = 10 gives 79190 % 11 = 1. Because y may come from another
            // element, r[i] is in general not of unit length; the product and dot benchmarks don't
            // need it to be.
            r[i] = Quaternion(q[(i * 7919) % (i + 1)].y, q[i].z, q[i].x, q[i].w);
            // GLM's constructor is given w first, while Quaternion takes it last.
            gq[i] = glm::quat(q[i].w, q[i].x, q[i].y, q[i].z);
            gr[i] = glm::quat(r[i].w, r[i].x, r[i].y, r[i].z);
            current[i] = Value(i, 7);
            velocity[i] = Value(i, 8);
        }
        for (size_t i = 0; i < kMatrixCount; ++i)
        {
            for (int e = 0; e < 16; ++e)
            {
                // Salts 10 to 25 and 30 to 45 keep the two matrices different. Each element is
                // copied to the same linear index of the GLM matrix, so equal products depend on
                // both types using the same element order.
                ma[i].set_Item(e, Value(i, 10 + e));
                mb[i].set_Item(e, Value(i, 30 + e));
                glm::value_ptr(gma[i])[e] = ma[i].get_Item(e);
                glm::value_ptr(gmb[i])[e] = mb[i].get_Item(e);
            }
        }
    }
};

Data& Get()
{
    // Built on the first call and then shared by all benchmarks. Each of them calls Get() before
    // its loop, so the filling is not timed.
    static Data data;
    return data;
}

template <class Body>
void Run(benchmark::State& state, size_t count, Body body)
{
    for (auto _ : state)
    {
        // One benchmark iteration is a whole pass over count elements, so the reported time is per
        // pass and the item count below turns it into a rate per call.
        for (size_t i = 0; i < count; ++i)
            body(i);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}

// Ours and the reference over the same count, alternately in one run.
template <class Ours, class Reference>
void Pair(benchmark::State& state, size_t count, Ours ours, Reference reference)
{
    benchpair::RunPair(
        state, 1,
        [&] {
            for (size_t i = 0; i < count; ++i)
                ours(i);
            // The barrier makes the stored results count as used, so the loop can't be dropped.
            // Placing it after the loop, and not inside, leaves the compiler free to vectorise the
            // body; the reference ends with the same barrier.
            benchmark::ClobberMemory();
        },
        [&] {
            for (size_t i = 0; i < count; ++i)
                reference(i);
            benchmark::ClobberMemory();
        });
    state.counters["elements"] = static_cast<double>(count);
}

void BM_Vector3_AddScaled_OrvanAgainstGlm(benchmark::State& s)
{
    Data& d = Get();
    Pair(s, kCount, [&](size_t i) { d.out[i] = d.a[i] + d.b[i] * 0.5f; }, [&](size_t i) { d.gout[i] = d.ga[i] + d.gb[i] * 0.5f; });
}
void BM_Vector3_Cross_OrvanAgainstGlm(benchmark::State& s)
{
    Data& d = Get();
    Pair(s, kCount, [&](size_t i) { d.out[i] = Vector3::Cross(d.a[i], d.b[i]); }, [&](size_t i) { d.gout[i] = glm::cross(d.ga[i], d.gb[i]); });
}
void BM_Vector3_Dot_OrvanAgainstGlm(benchmark::State& s)
{
    Data& d = Get();
    Pair(s, kCount, [&](size_t i) { d.fout[i] = Vector3::Dot(d.a[i], d.b[i]); }, [&](size_t i) { d.fout[i] = glm::dot(d.ga[i], d.gb[i]); });
}
// Ours divides by the length (with the 1e-5 test); GLM multiplies by an inverse square root.
void BM_Vector3_Normalize_OrvanAgainstGlm(benchmark::State& s)
{
    Data& d = Get();
    Pair(s, kCount, [&](size_t i) { d.out[i] = Vector3::Normalize(d.a[i]); }, [&](size_t i) { d.gout[i] = glm::normalize(d.ga[i]); });
}
void BM_Vector3_Lerp_OrvanAgainstGlm(benchmark::State& s)
{
    Data& d = Get();
    // The factor 0.3 lies inside 0 to 1, so clamping it could not change the result; glm::mix does
    // not clamp.
    Pair(s, kCount, [&](size_t i) { d.out[i] = Vector3::Lerp(d.a[i], d.b[i], 0.3f); }, [&](size_t i) { d.gout[i] = glm::mix(d.ga[i], d.gb[i], 0.3f); });
}
void BM_Quaternion_Multiply_OrvanAgainstGlm(benchmark::State& s)
{
    Data& d = Get();
    Pair(s, kCount, [&](size_t i) { d.qout[i] = d.q[i] * d.r[i]; }, [&](size_t i) { d.gqout[i] = d.gq[i] * d.gr[i]; });
}
void BM_Quaternion_RotateVector_OrvanAgainstGlm(benchmark::State& s)
{
    Data& d = Get();
    Pair(s, kCount, [&](size_t i) { d.out[i] = d.q[i] * d.a[i]; }, [&](size_t i) { d.gout[i] = d.gq[i] * d.ga[i]; });
}
void BM_Quaternion_Dot_OrvanAgainstGlm(benchmark::State& s)
{
    Data& d = Get();
    Pair(s, kCount, [&](size_t i) { d.fout[i] = Quaternion::Dot(d.q[i], d.r[i]); }, [&](size_t i) { d.fout[i] = glm::dot(d.gq[i], d.gr[i]); });
}
void BM_Matrix4x4_Multiply_OrvanAgainstGlm(benchmark::State& s)
{
    Data& d = Get();
    Pair(s, kMatrixCount, [&](size_t i) { d.mout[i] = d.ma[i] * d.mb[i]; }, [&](size_t i) { d.gmout[i] = d.gma[i] * d.gmb[i]; });
}
// No GLM counterpart: the figure is the cost per call.
void BM_Mathf_SmoothDamp(benchmark::State& s)
{
    Data& d = Get();
    // The result is stored in fout and not back in current, so the starting values do not converge
    // on the target 1.0 from pass to pass.
    Run(s, kCount, [&](size_t i) { d.fout[i] = Mathf::SmoothDamp(d.current[i], 1.0f, d.velocity[i], 0.3f, 100.0f, 0.016f); });
}

// A random draw through the internal call, against the generator step inlined and against
// std::mt19937.
void BM_Random_Value_ThroughInternalCallAgainstInlineStep(benchmark::State& s)
{
    Data& d = Get();
    // The bindings are registered before the first use of the script-side Random, whose calls go
    // through them.
    RegisterRandomBindings();
    // Seeding here makes the sequence start at the same place whichever benchmarks ran earlier.
    OrvanEngine::Random::InitState(7);
    Rand rand(7);
    Pair(s, kCount, [&](size_t i) { d.fout[i] = OrvanEngine::Random::get_value(); }, [&](size_t i) { d.fout[i] = rand.GetFloat(); });
}
void BM_Random_Value_ThroughInternalCallAgainstMt19937(benchmark::State& s)
{
    Data& d = Get();
    RegisterRandomBindings();
    OrvanEngine::Random::InitState(7);
    std::mt19937 mt(7);
    // The reference keeps the low 23 bits of each draw and scales them by about 2^-23, giving a
    // float from 0 to 1: 0x400000, for example, becomes about 0.5.
    Pair(s, kCount, [&](size_t i) { d.fout[i] = OrvanEngine::Random::get_value(); },
         [&](size_t i) { d.fout[i] = static_cast<float>(mt() & 0x007FFFFFu) * 1.1920930e-7f; });
}
}

BENCHMARK(BM_Vector3_AddScaled_OrvanAgainstGlm);
BENCHMARK(BM_Vector3_Cross_OrvanAgainstGlm);
BENCHMARK(BM_Vector3_Dot_OrvanAgainstGlm);
BENCHMARK(BM_Vector3_Normalize_OrvanAgainstGlm);
BENCHMARK(BM_Vector3_Lerp_OrvanAgainstGlm);
BENCHMARK(BM_Quaternion_Multiply_OrvanAgainstGlm);
BENCHMARK(BM_Quaternion_RotateVector_OrvanAgainstGlm);
BENCHMARK(BM_Quaternion_Dot_OrvanAgainstGlm);
BENCHMARK(BM_Matrix4x4_Multiply_OrvanAgainstGlm);
BENCHMARK(BM_Mathf_SmoothDamp);
BENCHMARK(BM_Random_Value_ThroughInternalCallAgainstInlineStep);
BENCHMARK(BM_Random_Value_ThroughInternalCallAgainstMt19937);

BENCHMARK_MAIN();
