// bench-deps: OrvanNetwork OrvanNetKit OrvanCore
// 100,000 transform states (position, rotation, scale: ten floats each) packed and
// unpacked through the state packer with delta against the previous pass, a third
// of the values changed, against a plain byte writer and reader of the same values,
// in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Runtime/Network/StatePacker.h"
#include "bench/BenchPair.h"

namespace
{
// Each count up to 99,999 fits a float exactly, so the positions built from the index and the step
// of 1 taken off them below lose nothing to rounding.
constexpr size_t kStates = 100000;

struct TransformState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
};

// Holds both ends of the exchange. oldSent and oldReceived are the baselines the writer and the
// reader compare against, and they must hold the same bytes, or the reader would rebuild other
// values than were packed.
struct StatePackerData
{
    std::vector<TransformState> now, unpacked;
    StateBytes oldSent, newSent, oldReceived, newReceived;
    std::vector<uint8_t> plain;
    StatePackerData() : now(kStates), unpacked(kStates)
    {
        for (size_t i = 0; i < kStates; ++i)
        {
            const float f = float(i);
            now[i] = TransformState{Vector3f(f, std::sin(f), 2.0f), Quaternionf(0, std::sin(f * 0.1f), 0, std::cos(f * 0.1f)), Vector3f(1, 1, 1)};
        }
        // The previous pass: every third state moved since.
        netkit::BitStream s;
        // With no baseline passed in, this pass records the complete state. Its stream is dropped
        // when the constructor ends; only the bytes gathered in oldSent are kept.
        StatePacker w(s, &oldSent, nullptr, 0, false);
        for (size_t i = 0; i < kStates; ++i)
        {
            TransformState t = now[i];
            // State 3 has x = 2 in the baseline and 3 in now, while states 4 and 5 are the same in
            // both.
            if (i % 3 == 0)
                t.position.x -= 1.0f;
            w.SerializeVector3(t.position, 0.00001f);
            w.SerializeQuaternion(t.rotation, 0.0001f);
            w.SerializeVector3(t.scale, 0.00001f);
        }
        oldReceived = oldSent;
    }
};

StatePackerData& Data()
{
    // Built on the first call, which the benchmark makes before timing starts, so filling the
    // states is not measured.
    static StatePackerData d;
    return d;
}

// The old buffers are only read here, so repeated calls encode the same delta. The writing loop
// must finish before the reader is made, since both use the one local stream.
void PackAndUnpackWithDelta(StatePackerData& d)
{
    netkit::BitStream stream;
    d.newSent.clear();
    StatePacker w(stream, &d.newSent, d.oldSent.data(), d.oldSent.size(), false);
    for (TransformState& t : d.now)
        w.SerializeTransformState(t.position, t.rotation, t.scale, 0.00001f, 0.0001f);
    d.newReceived.clear();
    StatePacker r(stream, &d.newReceived, d.oldReceived.data(), d.oldReceived.size(), true);
    for (TransformState& t : d.unpacked)
        r.SerializeTransformState(t.position, t.rotation, t.scale, 0.00001f, 0.0001f);
    benchmark::DoNotOptimize(d.unpacked.data());
}

void PlainBytes(StatePackerData& d)
{
    // 100,000 states of 40 bytes make 4,000,000 bytes; after the first call the size is already
    // right and nothing is allocated.
    d.plain.resize(kStates * sizeof(float) * 10);
    uint8_t* p = d.plain.data();
    for (const TransformState& t : d.now)
    {
        const float v[10] = {t.position.x, t.position.y, t.position.z, t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w, t.scale.x, t.scale.y, t.scale.z};
        std::memcpy(p, v, sizeof v);
        p += sizeof v;
    }
    const uint8_t* q = d.plain.data();
    for (TransformState& t : d.unpacked)
    {
        float v[10];
        std::memcpy(v, q, sizeof v);
        q += sizeof v;
        t = TransformState{Vector3f(v[0], v[1], v[2]), Quaternionf(v[3], v[4], v[5], v[6]), Vector3f(v[7], v[8], v[9])};
    }
    benchmark::DoNotOptimize(d.unpacked.data());
}

void StatePackerDeltaPairVsPlainBytes(benchmark::State& state)
{
    StatePackerData& d = Data();
    PackAndUnpackWithDelta(d);
    // State 3 is one of those that moved, so its x shows that a changed value came through.
    // Comparing the two state buffers covers the remaining states.
    if (d.unpacked[3].position.x != d.now[3].position.x || d.newReceived != d.newSent)
    {
        state.SkipWithError("the unpacked states differ from the packed ones");
        return;
    }
    benchpair::RunPair(state, 1, [&] { PackAndUnpackWithDelta(d); }, [&] { PlainBytes(d); });
}
} // namespace

BENCHMARK(StatePackerDeltaPairVsPlainBytes)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
