// bench-deps: OrvanSerialize OrvanObjects
// Binary write and read of 100,000 small engine objects through their virtual
// transfer functions, against memcpy of the same bytes; instance-ID lookups in
// the object table against std::unordered_map, in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

#include "bench/BenchPair.h"

#include "Runtime/Core/Threads/ThreadId.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/InstanceIDToObjectMap.h"
#include "Runtime/Objects/ObjectsClasses.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// Serialized inline as three floats, 12 bytes. The type name and the pointer flag are what the
// transfer code asks of a nested struct, and the flag says that it holds no object references.
struct Position
{
    float x = 0, y = 0, z = 0;
    static const char* GetTypeString() { return "Vector3f"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(x, "x");
        t.Transfer(y, "y");
        t.Transfer(z, "z");
    }
};
} // namespace

// A small object: four fields, 24 bytes in the stream.
class BenchObject : public EditorExtension
{
    // Takes the class ID of TextAsset instead of one of its own, so main has to register this
    // class under that ID before an object is produced.
    ORVAN_DECLARE_OBJECT_AS(BenchObject, EditorExtension, TextAsset)
    ORVAN_DECLARE_SERIALIZE(BenchObject)
public:
    int32_t m_Health = 0;
    float m_Speed = 0;
    Position m_Position;
    uint8_t m_Active = 0;

protected:
    BenchObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};

// One body serves both reading and writing, so the order of these calls is the stream's layout.
// Changing it changes both directions together.
template <class TransferFunction>
void BenchObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Health, "m_Health");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Position, "m_Position");
    transfer.Transfer(m_Active, "m_Active");
    // The fields take 4 + 4 + 12 + 1 = 21 bytes, and the padding brings that to 24, so the next
    // object starts on a four-byte boundary. The whole stream is 2,400,000 bytes.
    transfer.Align();
}
ORVAN_IMPLEMENT_SERIALIZE(BenchObject)

namespace
{
constexpr int kObjectCount = 100000;

// Holds the objects, their serialized bytes and a shuffled list of their IDs. The bytes are the
// expected result for the write benchmark and the input for the read benchmark.
struct Fixture
{
    std::vector<BenchObject*> objects;
    dynamic_array<uint8_t> bytes = dynamic_array<uint8_t>(kMemDefault);
    std::vector<InstanceID> lookupOrder;

    Fixture()
    {
        // A fixed seed, so the health values and the lookup order come from the same random
        // sequence in each run.
        std::mt19937 random(7);
        for (int i = 0; i < kObjectCount; ++i)
        {
            // The factory picks the type from the class ID. The static cast is unchecked and holds
            // only because main registers BenchObject under TextAsset.
            auto* o = static_cast<BenchObject*>(ProduceObject(ClassID(TextAsset), 0, kMemBaseObject, kCreateObjectDefault));
            o->m_Health = static_cast<int32_t>(random());
            o->m_Speed = static_cast<float>(i) * 0.5f;
            o->m_Position = {1.0f * i, 2.0f, 3.0f};
            o->m_Active = static_cast<uint8_t>(i & 1);
            objects.push_back(o);
            lookupOrder.push_back(o->GetInstanceID());
        }
        // Shuffled so that lookups jump around the table instead of following creation order,
        // which would flatter the caches.
        std::shuffle(lookupOrder.begin(), lookupOrder.end(), random);
        // Runs after all fields are set, since these bytes must match what the objects hold.
        WriteAll(bytes);
    }

    void WriteAll(dynamic_array<uint8_t>& out)
    {
        MemoryCacheWriter sink(out);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().InitWrite(sink);
        for (BenchObject* o : objects)
            o->TransferWrite(transfer);
        // Completes the stream after the last object. The output must not be read or compared
        // before this call.
        transfer.GetCachedWriter().CompleteWriting();
    }
};

Fixture& GetFixture()
{
    // Built on first use, which has to come after main has registered the classes. Later calls
    // share the same objects.
    static Fixture fixture;
    return fixture;
}

// Each pair: the engine's walk and the reference, in the same benchmark.
void BM_Pair_BinaryWriteVsMemcpy(benchmark::State& state)
{
    Fixture& f = GetFixture();
    dynamic_array<uint8_t> out(kMemDefault);
    // Reserves the full stream size and some spare before timing, so the writes start with room
    // instead of growing the array from nothing.
    out.reserve(f.bytes.size() + 256);
    std::vector<uint8_t> copy(f.bytes.size());
    benchpair::RunPair(
        state, 1,
        [&] {
            // Empties the array but leaves its capacity, so each round writes the stream from the
            // start into memory it already has.
            out.resize_uninitialized(0);
            MemoryCacheWriter sink(out);
            BinaryWriteTransfer transfer;
            transfer.GetCachedWriter().InitWrite(sink);
            for (BenchObject* o : f.objects)
                o->TransferWrite(transfer);
            transfer.GetCachedWriter().CompleteWriting();
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        },
        [&] {
            std::memcpy(copy.data(), f.bytes.data(), f.bytes.size());
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
        });
    // Checks the last round's output. The sizes are compared first, so memcmp never reads past a
    // shorter stream. The read benchmark puts the same values back into the objects, so this holds
    // in whichever order the two run.
    if (out.size() != f.bytes.size() || std::memcmp(out.data(), f.bytes.data(), f.bytes.size()) != 0)
        state.SkipWithError("the written stream differs from the fixture's");
}

void BM_Pair_BinaryReadVsMemcpy(benchmark::State& state)
{
    Fixture& f = GetFixture();
    std::vector<uint8_t> copy(f.bytes.size());
    benchpair::RunPair(
        state, 1,
        [&] {
            // Reads into the objects the stream was written from, so each round overwrites the
            // fields with equal values and leaves the fixture unchanged for the other benchmarks.
            MemoryCacheReader source(f.bytes);
            BinaryReadTransfer transfer;
            transfer.GetCachedReader().InitRead(source, 0, static_cast<int64_t>(f.bytes.size()));
            for (BenchObject* o : f.objects)
                o->TransferRead(transfer);
            transfer.GetCachedReader().End();
            benchmark::ClobberMemory();
        },
        [&] {
            std::memcpy(copy.data(), f.bytes.data(), f.bytes.size());
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
        });
    // The read objects hold what was written: the walk did its work.
    if (f.objects[12345]->m_Speed != 12345 * 0.5f || f.objects[777]->m_Position.x != 777.0f)
        state.SkipWithError("the read objects do not hold the written values");
}

// Lookups through the engine entry point against MAP's over the same identifiers, in the same
// shuffled order.
template <class Map>
void RunLookupPair(benchmark::State& state, const Fixture& f, const Map& map)
{
    // Each side has its own cursor, so both walk the same shuffled sequence from its start,
    // however their batches alternate. With 100,000 IDs and batches of 10,000, a full pass takes
    // ten batches.
    size_t i = 0, k = 0;
    benchpair::RunPair(
        state, 10000,
        [&] {
            benchmark::DoNotOptimize(FindObjectByInstanceID(f.lookupOrder[i]));
            if (++i == f.lookupOrder.size())
                i = 0;
        },
        [&] {
            // Dereferences the result without checking for a miss, so the map must hold every ID
            // in lookupOrder. Both callers fill theirs from the same objects.
            benchmark::DoNotOptimize(map.find(f.lookupOrder[k])->second);
            if (++k == f.lookupOrder.size())
                k = 0;
        });
}

// Against std::unordered_map.
void BM_Pair_InstanceIDLookupVsUnorderedMap(benchmark::State& state)
{
    Fixture& f = GetFixture();
    // Static and filled only when empty, because the library may call this function several times.
    // Filling it happens outside the timed pair.
    static std::unordered_map<int32_t, Object*> map;
    if (map.empty())
    {
        map.reserve(f.objects.size());
        for (BenchObject* o : f.objects)
            map.emplace(o->GetInstanceID(), o);
    }
    RunLookupPair(state, f, map);
}

// Against the same table's map read without the lock: what the lock and the call cost.
void BM_Pair_InstanceIDLookupVsItsMapUnlocked(benchmark::State& state)
{
    Fixture& f = GetFixture();
    // A separate map of the table's type, holding just the bench objects. Searching it with find
    // leaves out the engine's entry point.
    static InstanceIDToObjectMap map;
    if (map.empty())
        for (BenchObject* o : f.objects)
            map.insert({o->GetInstanceID(), o});
    RunLookupPair(state, f, map);
}

BENCHMARK(BM_Pair_BinaryWriteVsMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pair_BinaryReadVsMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pair_InstanceIDLookupVsUnorderedMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pair_InstanceIDLookupVsItsMapUnlocked)->Unit(benchmark::kMicrosecond);
} // namespace

// Written out instead of using the library's macro, because the main thread, the static
// initializers and the class registrations must be in place before the first benchmark builds the
// fixture.
int main(int argc, char** argv)
{
    SetMainThread();
    ExecuteStaticInitializers();
    static const ClassImplementation kBenchClasses[] = {
        {ClassID(TextAsset), &RegisterClassDescriptor<BenchObject>, nullptr, nullptr, nullptr},
    };
    // The count must match the array above. BenchObject is added before the module's own classes
    // are initialized.
    AddClassImplementations(kBenchClasses, 1);
    InitializeObjectsModuleClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
