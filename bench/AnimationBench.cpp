// bench-deps: OrvanAnimation
// The animation runtime's hot kernels against plain loops of the same arithmetic, in the same run:
// the local-to-global conversion of a 64-node pose against a GLM loop of the same transform
// products, and a four-input mixer (weighted adds and the finish) over 256 positions, 256
// quaternions and 64 floats against a scalar loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Runtime/Animation/Rozezaz/ClipSampling.h"
#include "Runtime/Animation/Rozezaz/Skeleton.h"
#include "Runtime/Animation/Rozezaz/ValueArray.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "bench/BenchPair.h"

namespace
{
namespace rz = rozezaz;
using rz::math::float3;
using rz::math::float4;

void BM_SkeletonPoseLocalToGlobal(benchmark::State& state)
{
    rz::memory::ChainedAllocator alloc(1 << 16);
    const uint32_t n = 64;
    rz::skeleton::Skeleton* s = rz::skeleton::SkeletonCreate(n, 0, alloc);
    rz::skeleton::SkeletonPose* local = rz::skeleton::SkeletonPoseCreate(*s, alloc);
    rz::skeleton::SkeletonPose* global = rz::skeleton::SkeletonPoseCreate(*s, alloc);
    struct G
    {
        glm::vec3 t;
        glm::quat q;
        glm::vec3 s;
    };
    std::vector<G> gl(n), gg(n);
    std::vector<int32_t> parents(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        // The nodes form a binary tree: node 5 hangs from node 2, node 63 from node 31. A parent's
        // index is lower than its child's, which lets the reference finish in one forward pass.
        parents[i] = i == 0 ? -1 : static_cast<int32_t>((i - 1) / 2);
        s->m_Node[i].m_ParentId = parents[i];
        const float a = 0.01f * static_cast<float>(i);
        local->m_X[i] = rz::math::xform(float3(0.1f, 0.2f + a, 0.0f), rz::math::quatAxisAngle(float3(1, 1, a), 0.3f + a), float3(1, 1, 1));
        const rz::math::xform& x = local->m_X[i];
        // The finished transform is copied rather than computed again with GLM, so both sides
        // start from the same numbers. The GLM quaternion constructor takes w first.
        gl[i] = {glm::vec3(x.t.x, x.t.y, x.t.z), glm::quat(x.q.w, x.q.x, x.q.y, x.q.z), glm::vec3(x.s.x, x.s.y, x.s.z)};
    }
    benchpair::RunPair(
        state, 1000,
        [&] {
            rz::skeleton::SkeletonPoseLocalToGlobal(*s, *local, *global);
            benchmark::DoNotOptimize(global->m_X[n - 1].t.x);
        },
        [&] {
            // The root has no parent, so its global transform is its local one. The loop starts at
            // 1 because the root's parent index of -1 can't be used as a subscript.
            gg[0] = gl[0];
            for (uint32_t i = 1; i < n; ++i)
            {
                const G& p = gg[static_cast<size_t>(parents[i])];
                const G& l = gl[i];
                // The parent's scale acts on the child's offset first, then its rotation, then its
                // translation. With a parent at (1, 0, 0), scale 2 and no rotation, a child offset
                // of (0, 3, 0) ends at (1, 6, 0). Scales multiply per component.
                gg[i] = {p.t + p.q * (p.s * l.t), p.q * l.q, p.s * l.s};
            }
            benchmark::DoNotOptimize(gg[n - 1].t.x);
        });
    // This compares what the last run of each body left behind, outside the timed code. Only the y
    // translation is checked; the rotations and scales of parents enter it through their
    // children's offsets.
    for (uint32_t i = 0; i < n; ++i)
        if (std::fabs(global->m_X[i].t.y - gg[i].t.y) > 1e-4f)
            state.SkipWithError("the two conversions disagree");
}
BENCHMARK(BM_SkeletonPoseLocalToGlobal)->MinTime(0.2);

void BM_ValueArrayMixer(benchmark::State& state)
{
    rz::memory::ChainedAllocator alloc(1 << 20);
    using namespace rz::animation;
    const uint32_t positions = 256, quaternions = 256, floats = 64;
    ValueArrayConstant* c = CreateValueArrayConstant(kPositionType, positions + quaternions + floats, alloc);
    for (uint32_t i = 0; i < c->m_Count; ++i)
    {
        ValueConstant& v = c->m_ValueArray[i];
        // The constant is created with one type for all 576 values, then each gets its real type
        // and an index that counts from 0 within that type. Value 300 becomes quaternion 44 and
        // value 520 becomes float 8. This has to precede the arrays, weights and masks, which are
        // created from the constant.
        v.m_Type = i < positions ? kPositionType : i < positions + quaternions ? kQuaternionType : kFloatType;
        v.m_Index = i < positions ? i : i < positions + quaternions ? i - positions : i - positions - quaternions;
    }
    ValueArray* acc = CreateValueArray(*c, alloc);
    ValueArrayWeights* w = CreateValueArrayWeights(*c, alloc);
    ValueArrayMask* m = CreateValueArrayMask(*c, alloc);
    ValueArrayMask* all = CreateValueArrayMask(*c, alloc);
    FillValueArrayMask(*all, true);
    // Nothing is written to the defaults here. The reference stands for them with zero positions
    // and floats and identity quaternions, so the two agree only while a new ValueArray holds the
    // same.
    ValueArray* defaults = CreateValueArray(*c, alloc);
    ValueArray* inputs[4];
    // The weights add up to 0.85, below 1 on purpose of the finish step: the remaining 0.15 has to
    // come from the defaults.
    const float weights[4] = {0.1f, 0.2f, 0.3f, 0.25f};
    for (int k = 0; k < 4; ++k)
    {
        inputs[k] = CreateValueArray(*c, alloc);
        for (uint32_t i = 0; i < positions; ++i)
            inputs[k]->m_PositionValues[i] = float4(0.1f * k, 0.2f * i, 1, 0);
        // The 3.5 radian shift puts input 2 on the opposite side of the quaternion sphere from the
        // inputs before it. At i = 0 its w is cos(-1.75), about -0.18, against a positive sum, so
        // the sign flip in the mixers is exercised.
        for (uint32_t i = 0; i < quaternions; ++i)
            inputs[k]->m_QuaternionValues[i] = rz::math::quatAxisAngle(float3(0, 1, 0.1f * k), 0.01f * i - (k == 2 ? 3.5f : 0.0f));
        for (uint32_t i = 0; i < floats; ++i)
            inputs[k]->m_FloatValues[i] = 0.5f * i + k;
    }
    // The reference: plain arrays and scalar code of the same steps.
    struct V
    {
        float x, y, z, w;
    };
    std::vector<V> rp(positions), rq(quaternions), ip[4], iq[4], dp(positions), dq(quaternions);
    std::vector<float> rf(floats), rpw(positions), rqw(quaternions), rfw(floats), inf[4], df(floats);
    std::vector<uint8_t> rpm(positions), rqm(quaternions), rfm(floats);
    for (int k = 0; k < 4; ++k)
    {
        for (uint32_t i = 0; i < positions; ++i)
        {
            const float4& p = inputs[k]->m_PositionValues[i];
            ip[k].push_back({p.x, p.y, p.z, p.w});
        }
        for (uint32_t i = 0; i < quaternions; ++i)
        {
            const float4& q = inputs[k]->m_QuaternionValues[i];
            iq[k].push_back({q.x, q.y, q.z, q.w});
        }
        inf[k].assign(inputs[k]->m_FloatValues.Get(), inputs[k]->m_FloatValues.Get() + floats);
    }
    // The vector starts as all zeros, which is no rotation at all, so the identity has to be set
    // explicitly.
    for (uint32_t i = 0; i < quaternions; ++i)
        dq[i] = {0, 0, 0, 1};
    benchpair::RunPair(
        state, 200,
        [&] {
            // Only the mask is reset between passes, not the sums or weights. The reference works
            // the same way: a clear mask entry makes the first add start its value and weight from
            // zero.
            ClearValueArrayMask(*m);
            for (int k = 0; k < 4; ++k)
                ValueArrayWeightedAdd(*acc, *w, *m, *inputs[k], *all, weights[k]);
            ValueArrayFinishWeighted(*acc, *m, *w, defaults);
            benchmark::DoNotOptimize(acc->m_QuaternionValues[7].x);
        },
        [&] {
            std::fill(rpm.begin(), rpm.end(), 0);
            std::fill(rqm.begin(), rqm.end(), 0);
            std::fill(rfm.begin(), rfm.end(), 0);
            for (int k = 0; k < 4; ++k)
            {
                const float x = weights[k];
                for (uint32_t i = 0; i < positions; ++i)
                {
                    if (!rpm[i])
                        rpm[i] = 1, rpw[i] = 0, rp[i] = {0, 0, 0, 0};
                    const V& v = ip[k][i];
                    rp[i] = {rp[i].x + x * v.x, rp[i].y + x * v.y, rp[i].z + x * v.z, rp[i].w + x * v.w};
                    rpw[i] += x;
                }
                for (uint32_t i = 0; i < quaternions; ++i)
                {
                    if (!rqm[i])
                        rqm[i] = 1, rqw[i] = 0, rq[i] = {0, 0, 0, 0};
                    V v = iq[k][i];
                    const V& a = rq[i];
                    // A quaternion and its negative are the same rotation, so an input facing away
                    // from the sum is negated before the add; otherwise the two would partly
                    // cancel. The first input meets a zero sum, gives a dot product of 0 and keeps
                    // its sign.
                    if (a.x * v.x + a.y * v.y + a.z * v.z + a.w * v.w < 0)
                        v = {-v.x, -v.y, -v.z, -v.w};
                    rq[i] = {a.x + x * v.x, a.y + x * v.y, a.z + x * v.z, a.w + x * v.w};
                    rqw[i] += x;
                }
                for (uint32_t i = 0; i < floats; ++i)
                {
                    if (!rfm[i])
                        rfm[i] = 1, rfw[i] = 0, rf[i] = 0;
                    rf[i] += x * inf[k][i];
                    rfw[i] += x;
                }
            }
            for (uint32_t i = 0; i < positions; ++i)
                if (rpw[i] < 1)
                {
                    const float r = 1 - rpw[i];
                    rp[i] = {rp[i].x + r * dp[i].x, rp[i].y + r * dp[i].y, rp[i].z + r * dp[i].z, rp[i].w + r * dp[i].w};
                }
            for (uint32_t i = 0; i < quaternions; ++i)
            {
                V a = rq[i];
                // The missing weight is filled with the default, again turned to the sum's side
                // first. Here that is 0.15 of the identity.
                if (rqw[i] < 1)
                {
                    V d = dq[i];
                    if (a.x * d.x + a.y * d.y + a.z * d.z + a.w * d.w < 0)
                        d = {-d.x, -d.y, -d.z, -d.w};
                    const float r = 1 - rqw[i];
                    a = {a.x + r * d.x, a.y + r * d.y, a.z + r * d.z, a.w + r * d.w};
                }
                // The sign flips keep each add from shortening the sum, so its length is above
                // zero for these inputs and the division holds.
                const float inv = 1.0f / std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w);
                rq[i] = {a.x * inv, a.y * inv, a.z * inv, a.w * inv};
            }
            // Floats are topped up with the default but not divided by the weight. Float 0 has
            // inputs 0, 1, 2 and 3, giving 0.2 + 0.6 + 0.75 = 1.55, and the zero default leaves it
            // there.
            for (uint32_t i = 0; i < floats; ++i)
                if (rfw[i] < 1)
                    rf[i] += (1 - rfw[i]) * df[i];
            benchmark::DoNotOptimize(rq[7].x);
        });
    for (uint32_t i = 0; i < quaternions; ++i)
        if (std::fabs(acc->m_QuaternionValues[i].y - rq[i].y) > 1e-4f)
            state.SkipWithError("the two mixers disagree");
}
BENCHMARK(BM_ValueArrayMixer)->MinTime(0.2);
// 96 streamed curves played forward for 10 s at 60 fps, against a loop that keeps a key
// cursor per curve and evaluates the same cubic segments from key arrays.
void BM_SampleClipCurves(benchmark::State& state)
{
    const uint32_t curves = 96;
    struct Seg
    {
        // One cubic segment: t is its start time and a to d are the coefficients, highest power
        // first, applied to the time since t.
        float t, a, b, c, d;
    };
    std::vector<std::vector<Seg>> keys(curves);
    for (uint32_t c = 0; c < curves; ++c)
    {
        // Key spacing runs from 0.1 to 0.26 s, so most curves change segment at different times.
        // Curves 17 apart share a spacing and thus the same key times. The first key of each curve
        // is at 0, so a sample at time 0 already has a segment.
        const float step = 0.1f + 0.01f * static_cast<float>(c % 17);
        for (float t = 0; t < 10.0f; t += step)
            keys[c].push_back({t, 0.01f * c, -0.2f, 0.5f + 0.001f * t, static_cast<float>(c)});
    }
    // The stream: frames in time order, each with the keys starting then, and a closing frame.
    struct Start
    {
        float t;
        uint32_t curve;
        // Points into the inner vectors of keys, which therefore must not grow or move until the
        // stream is written.
        const Seg* seg;
    };
    std::vector<Start> starts;
    for (uint32_t c = 0; c < curves; ++c)
        for (const Seg& k : keys[c])
            starts.push_back({k.t, c, &k});
    std::stable_sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.t < b.t; });
    std::vector<uint32_t> words;
    // Copies the float's bits unchanged into a 32-bit word, since the stream mixes floats and
    // integers in one array.
    auto put = [&words](float f) {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        words.push_back(w);
    };
    for (size_t i = 0; i < starts.size();)
    {
        size_t j = i;
        // Exact comparison is enough: curves with the same spacing add up to identical times, and
        // times that differ slightly just become separate frames. The first frame, at time 0,
        // holds all 96 curves and takes 2 + 96 * 5 = 482 words.
        while (j < starts.size() && starts[j].t == starts[i].t)
            ++j;
        put(starts[i].t);
        words.push_back(static_cast<uint32_t>(j - i));
        for (size_t k = i; k < j; ++k)
        {
            words.push_back(starts[k].curve);
            put(starts[k].seg->a);
            put(starts[k].seg->b);
            put(starts[k].seg->c);
            put(starts[k].seg->d);
        }
        i = j;
    }
    // The closing frame has no keys and lies well past the last sample, at about 9.98 s, so the
    // last real segments stay in force to the end.
    put(100.0f);
    words.push_back(0);
    rz::memory::ChainedAllocator alloc(1 << 20);
    rz::animation::Clip* clip = alloc.Construct<rz::animation::Clip>(8);
    clip->m_StreamedClip.curveCount = curves;
    uint32_t* data = alloc.ConstructArray<uint32_t>(words.size(), 4);
    std::memcpy(data, words.data(), words.size() * 4);
    clip->m_StreamedClip.data = data;
    // The count is in 32-bit words, not bytes. The clip's stream is filled in before the cache and
    // the output are created from the clip.
    clip->m_StreamedClip.m_DataCount = static_cast<uint32_t>(words.size());
    rz::animation::ClipSamplingCache* cache = rz::animation::CreateClipSamplingCache(*clip, curves, alloc);
    rz::animation::ClipSampleOutput* out = rz::animation::CreateClipSampleOutput(*clip, alloc);
    std::vector<size_t> cursor(curves);
    std::vector<float> ref(curves);
    benchpair::RunPair(
        state, 1,
        [&] {
            // The cache lives across passes, so each new pass takes the sampler from 9.98 s back
            // to 0. The reference does the equivalent by resetting its cursors.
            for (int f = 0; f < 600; ++f)
                rz::animation::SampleClipCurves(*clip, static_cast<float>(f) / 60.0f, *cache, *out);
            benchmark::DoNotOptimize(out->m_Values[curves - 1]);
        },
        [&] {
            std::fill(cursor.begin(), cursor.end(), 0);
            for (int f = 0; f < 600; ++f)
            {
                const float x = static_cast<float>(f) / 60.0f;
                for (uint32_t c = 0; c < curves; ++c)
                {
                    const std::vector<Seg>& k = keys[c];
                    size_t& i = cursor[c];
                    // A key takes effect at exactly its own time. The cursor only moves forward
                    // within a pass, and the last segment holds once no later key is left.
                    while (i + 1 < k.size() && k[i + 1].t <= x)
                        ++i;
                    const Seg& s = k[i];
                    const float t = x - s.t;
                    // For curve 0 at x = 0.25 the key at 0.2 applies, so t is 0.05 and the result
                    // is (-0.01 + 0.5002) * 0.05, about 0.0245.
                    ref[c] = ((s.a * t + s.b) * t + s.c) * t + s.d;
                }
            }
            benchmark::DoNotOptimize(ref[curves - 1]);
        });
    // Compares the first and last curves at the final sample of the pass, which is what both
    // outputs still hold.
    if (std::fabs(out->m_Values[curves - 1] - ref[curves - 1]) > 1e-4f || std::fabs(out->m_Values[0] - ref[0]) > 1e-4f)
        state.SkipWithError("the two samplings disagree");
}
BENCHMARK(BM_SampleClipCurves)->MinTime(0.2);
} // namespace

int main(int argc, char** argv)
{
    // The setup has to come before any benchmark runs, as their bodies use the engine's
    // allocators; this is why main is written out here.
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    ExecuteStaticInitializers();
    benchmark::Initialize(&argc, argv);
    // Initialize takes the flags it knows out of argv; anything left over is reported and ends the
    // run with code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
