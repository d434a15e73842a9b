/*
 * Builds small controller constants, creates the controller memory, bindings and workspace from
 * them, and checks their starting values and the blob images written from the memory. A constant
 * comes first; the memory made from it is changed by hand, written to a byte image, and read back
 * in place or at fixed positions. Pointers in an image are distances from their own slots, which
 * is what allows it to be moved. The expected positions follow from the record sizes, so a field
 * added to a record changes them.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Animation/Rozezaz/ControllerMemory.h"
#include "Runtime/Animation/Rozezaz/StateMachineUpdate.h"
#include "Runtime/Animation/Tests/RozezazTestSupport.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BlobWriteTransfer.h"

namespace
{
using namespace rozezaz::animation;
using rozezaz::statemachine::StateMachineConstant;
using rozezaz::statemachine::StateMachineMemory;
using rozezaz::memory::ChainedAllocator;

// A controller constant as its own code would build it: layers, state machines and parameters.
struct Controller
{
    // Owns everything the constructor makes, and often the controller memory of a test as well, so
    // those pointers are good until this struct goes.
    ChainedAllocator alloc{1 << 16};
    ControllerConstant* constant = nullptr;
    // The counts of layers and state machines are independent, and zero leaves the array null with
    // count 0. Each entry of motionSets makes one state machine.
    Controller(uint32_t layers, std::initializer_list<uint32_t> motionSets, std::initializer_list<uint32_t> parameterTypes)
    {
        constant = alloc.Construct<ControllerConstant>(8);
        if (layers)
        {
            constant->m_LayerArray = alloc.ConstructArray<rozezaz::OffsetPtr<LayerConstant>>(layers, 8);
            constant->m_LayerCount = layers;
            for (uint32_t i = 0; i < layers; ++i)
            {
                LayerConstant* l = alloc.Construct<LayerConstant>(8);
                // Layer 0 gets 0.25 and layer 1 gets 0.5, and default states run from 2, so a
                // copied default differs from zero and between entries.
                l->m_DefaultWeight = 0.25f * static_cast<float>(i + 1);
                constant->m_LayerArray[i] = l;
            }
        }
        const uint32_t machines = static_cast<uint32_t>(motionSets.size());
        if (machines)
        {
            constant->m_StateMachineArray = alloc.ConstructArray<rozezaz::OffsetPtr<StateMachineConstant>>(machines, 8);
            constant->m_StateMachineCount = machines;
            uint32_t i = 0;
            for (uint32_t sets : motionSets)
            {
                StateMachineConstant* sm = alloc.Construct<StateMachineConstant>(8);
                sm->m_MotionSetCount = sets;
                sm->m_DefaultState = 2 + i;
                constant->m_StateMachineArray[i++] = sm;
            }
        }
        // All parameters start as floats and get their real types below. CreateValueArray has to
        // come after that, since it sizes its arrays by type.
        constant->m_Values = CreateValueArrayConstant(kFloatType, static_cast<uint32_t>(parameterTypes.size()), alloc);
        uint32_t k = 0;
        for (uint32_t type : parameterTypes)
            constant->m_Values->m_ValueArray[k++].m_Type = type;
        constant->m_DefaultValues = CreateValueArray(*constant->m_Values, alloc);
    }
};

TEST(RozezazControllerMemory, CreationTakesTheConstantsDefaults)
{
    Controller c(2, {3, 1}, {kTriggerType, kTriggerType, kBoolType, kFloatType});
    c.constant->m_DefaultValues->m_FloatValues[0] = 4.5f;
    ControllerMemory* m = CreateControllerMemory(*c.constant, c.alloc);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->m_LayerCount, 2u);
    EXPECT_EQ(m->m_LayerWeights[1], 0.5f);
    // Triggers share the bool array: two triggers and one bool make three.
    ASSERT_EQ(m->m_Values->m_BoolCount, 3u);
    EXPECT_EQ(m->m_Values->m_FloatValues[0], 4.5f);
    ASSERT_EQ(m->m_StateMachineCount, 2u);
    const StateMachineMemory& sm = *m->m_StateMachineMemory[1];
    EXPECT_EQ(sm.m_CurrentStateIndex, 3u);
    EXPECT_EQ(sm.m_TransitionIndex, -1);
    EXPECT_EQ(sm.m_TransitionSourceStateIndex, -1);
    EXPECT_EQ(sm.m_TransitionType, 1);
    EXPECT_EQ(sm.m_MotionSetCount, 1u);
    EXPECT_EQ(m->m_FirstEval, 0);
    EXPECT_FALSE(m->m_InPlayback);

    rozezaz::memory::RozezazAllocator heap(kMemAnimation);
    // The chained allocator holds its records until it goes itself, so a separate heap allocator
    // is needed to exercise the release of single pieces. A null memory is accepted.
    ControllerMemory* h = CreateControllerMemory(*c.constant, heap);
    DestroyControllerMemory(h, heap);
    DestroyControllerMemory(nullptr, heap);
}

TEST(RozezazControllerMemory, TheImageLaysRecordsOutDepthFirst)
{
    Controller c(1, {3, 2}, {kFloatType, kInt32Type});
    ControllerMemory* m = CreateControllerMemory(*c.constant, c.alloc);
    m->m_StateMachineMemory[0]->m_MotionSetAutoWeightArray[2] = 0.75f;
    m->m_StateMachineMemory[1]->m_TransitionDuration = 0.3f;
    m->m_StateMachineMemory[1]->m_ResetPlayableGraph = true;
    m->m_Values->m_IntValues[0] = 7;
    m->m_FirstEval = 2;
    dynamic_array<uint8_t> image(kMemTempAlloc);
    WriteBlobImage(*m, image, 0);
    EXPECT_EQ(image.size(), m->BlobSize());
    // Record 48, pointer array 16, the first memory's 95 bytes of fields (64 to 159), its
    // three weights at 160 to 172, the second memory at the next 8-byte boundary, 176.
    int64_t first = 0, second = 0;
    // The slots at 48 and 56 hold distances from themselves, so the slot's own position is added:
    // 48 + 16 = 64 and 56 + 120 = 176.
    std::memcpy(&first, image.data() + 48, 8);
    std::memcpy(&second, image.data() + 56, 8);
    EXPECT_EQ(48 + first, 64);
    EXPECT_EQ(56 + second, 176);
    EXPECT_EQ(rozezaz::statemachine::kStateMachineMemoryFieldBytes, 95u);

    // A copy at another address reads the same.
    dynamic_array<uint8_t> moved(kMemTempAlloc);
    // Sixteen spare bytes leave room to round the start up to a 16-byte boundary, which keeps the
    // records aligned when the bytes are used in place.
    moved.resize_uninitialized(image.size() + 16);
    uint8_t* base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(moved.data()) + 15) & ~uintptr_t(15));
    std::memcpy(base, image.data(), image.size());
    const ControllerMemory& r = *reinterpret_cast<const ControllerMemory*>(base);
    ASSERT_EQ(r.m_StateMachineCount, 2u);
    EXPECT_EQ(r.m_StateMachineMemory[0]->m_MotionSetAutoWeightArray[2], 0.75f);
    EXPECT_EQ(r.m_StateMachineMemory[1]->m_TransitionDuration, 0.3f);
    EXPECT_TRUE(r.m_StateMachineMemory[1]->m_ResetPlayableGraph);
    EXPECT_EQ(r.m_Values->m_IntValues[0], 7);
    EXPECT_EQ(r.m_LayerWeights[0], 0.25f);
    EXPECT_EQ(r.m_FirstEval, 2);
    // Being inside the copy shows that the pointer moved with the image; one that still led to m
    // would read 7 as well.
    EXPECT_GE(reinterpret_cast<const uint8_t*>(r.m_Values->m_IntValues.Get()), base);
    EXPECT_LT(reinterpret_cast<const uint8_t*>(r.m_Values->m_IntValues.Get()), base + image.size());
}

// Copies the value out, as a position in the buffer need not be aligned for T. The caller keeps at
// + sizeof(T) within the image.
template <class T>
T ReadAt(const dynamic_array<uint8_t>& image, size_t at)
{
    T v;
    std::memcpy(&v, image.data() + at, sizeof(T));
    return v;
}

// A native image copied to a 16-byte boundary elsewhere, read in place.
struct Moved
{
    dynamic_array<uint8_t> bytes{kMemTempAlloc};
    uint8_t* base = nullptr;
    explicit Moved(const dynamic_array<uint8_t>& image)
    {
        bytes.resize_uninitialized(image.size() + 16);
        base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(bytes.data()) + 15) & ~uintptr_t(15));
        std::memcpy(base, image.data(), image.size());
    }
    const ControllerMemory& Memory() const { return *reinterpret_cast<const ControllerMemory*>(base); }
};

TEST(RozezazControllerMemory, ThirtyTwoBitOffsetsNarrowEverySlotAndRecord)
{
    Controller c(1, {3, 2}, {kFloatType, kInt32Type});
    ControllerMemory* m = CreateControllerMemory(*c.constant, c.alloc);
    m->m_Values->m_IntValues[0] = 7;
    m->m_FirstEval = 2;
    dynamic_array<uint8_t> image(kMemTempAlloc);
    WriteBlobImage(*m, image, BlobWriteTransfer::kOffsets32);
    // Record 28 (fields to 25), pointer array 28 to 36, the first memory 36 to 124
    // (87 bytes of fields) with its weights to 136, the second 136 to 224 with its
    // weights to 232, the layer weight to 236, the values record to 284, an int, a float.
    EXPECT_EQ(image.size(), 292u);
    EXPECT_EQ(m->BlobSize(BlobWriteTransfer::kOffsets32), 292u);
    // A 4-byte slot follows its count with no gap, unlike an 8-byte one. So the top record shrinks
    // from 48 to 28 bytes, and the fields of a state machine memory from 95 to 87: 4 bytes of slot
    // and 4 of padding.
    EXPECT_EQ(ReadAt<uint32_t>(image, 0), 2u);
    EXPECT_EQ(4 + ReadAt<int32_t>(image, 4), 28);
    EXPECT_EQ(12 + ReadAt<int32_t>(image, 12), 232);
    EXPECT_EQ(16 + ReadAt<int32_t>(image, 16), 236);
    EXPECT_EQ(ReadAt<int32_t>(image, 20), 2);
    EXPECT_EQ(28 + ReadAt<int32_t>(image, 28), 36);
    EXPECT_EQ(32 + ReadAt<int32_t>(image, 32), 136);
    EXPECT_EQ(ReadAt<uint32_t>(image, 36), 3u);
    EXPECT_EQ(40 + ReadAt<int32_t>(image, 40), 124);
    EXPECT_EQ(140 + ReadAt<int32_t>(image, 140), 224);
    EXPECT_EQ(ReadAt<float>(image, 232), 0.25f);
    // The values record is six pairs of count and slot, 6 * 8 = 48 bytes from 236 to 284; the slot
    // of the ints is the fourth word, at 12.
    EXPECT_EQ(236 + 12 + ReadAt<int32_t>(image, 236 + 12), 284);
    EXPECT_EQ(ReadAt<int32_t>(image, 284), 7);
    EXPECT_EQ(ReadAt<int32_t>(image, 236 + 4), 0);   // no bools: a null slot
}

TEST(RozezazControllerMemory, SwappedImagesReverseEveryMultiByteValue)
{
    Controller c(1, {3, 2}, {kFloatType, kInt32Type});
    ControllerMemory* m = CreateControllerMemory(*c.constant, c.alloc);
    m->m_StateMachineMemory[1]->m_TransitionDuration = 0.3f;
    m->m_StateMachineMemory[1]->m_ResetPlayableGraph = true;
    m->m_Values->m_IntValues[0] = 0x01020304;
    dynamic_array<uint8_t> native(kMemTempAlloc), swapped(kMemTempAlloc);
    WriteBlobImage(*m, native, 0);
    WriteBlobImage(*m, swapped, BlobWriteTransfer::kSwapBytes);
    ASSERT_EQ(swapped.size(), native.size());
    EXPECT_EQ(m->BlobSize(BlobWriteTransfer::kSwapBytes), native.size());
    const size_t second = 176;
    const size_t duration = second + offsetof(StateMachineMemory, m_TransitionDuration);
    const size_t reset = second + offsetof(StateMachineMemory, m_ResetPlayableGraph);
    EXPECT_EQ(ReadAt<uint32_t>(swapped, 0), SwapBytes(ReadAt<uint32_t>(native, 0)));
    EXPECT_EQ(ReadAt<int64_t>(swapped, 8), SwapBytes(ReadAt<int64_t>(native, 8)));
    // Offsets are reversed like any other number, and the layout is the same as without swapping:
    // the slot at 56 still means 176 - 56 = 120.
    EXPECT_EQ(ReadAt<int64_t>(swapped, 56), SwapBytes(int64_t(120)));
    EXPECT_EQ(ReadAt<uint32_t>(swapped, duration), SwapBytes(ReadAt<uint32_t>(native, duration)));
    EXPECT_EQ(swapped[reset], 1);
    // Positions are worked out from the native image, whose offsets this machine can read; the
    // same positions hold in the swapped one.
    const size_t valuesAt = 32 + static_cast<size_t>(ReadAt<int64_t>(native, 32));
    const size_t intsField = valuesAt + offsetof(ValueArray, m_IntValues);
    const size_t ints = intsField + static_cast<size_t>(ReadAt<int64_t>(native, intsField));
    // The four bytes of 0x01020304 all differ, so their order shows: swapped on a little-endian
    // machine, the value starts with 1.
    const uint8_t bigEndian[4] = {1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(swapped.data() + ints, bigEndian, 4), 0);
}

TEST(RozezazControllerMemory, SharingPointsAnIdenticalArrayAtItsFirstCopy)
{
    // Layer weights 0.25 and 0.5, and both state machines' motion-set weights the same.
    Controller c(2, {2, 2}, {kFloatType});
    c.constant->m_DefaultValues->m_FloatValues[0] = 1.5f;
    ControllerMemory* m = CreateControllerMemory(*c.constant, c.alloc);
    for (uint32_t s = 0; s < 2; ++s)
    {
        m->m_StateMachineMemory[s]->m_MotionSetAutoWeightArray[0] = 0.25f;
        m->m_StateMachineMemory[s]->m_MotionSetAutoWeightArray[1] = 0.5f;
    }
    dynamic_array<uint8_t> plain(kMemTempAlloc), shared(kMemTempAlloc);
    WriteBlobImage(*m, plain, 0);
    WriteBlobImage(*m, shared, BlobWriteTransfer::kShareArrays);
    // Without sharing, the first memory's weights end at 168, where the second memory starts; its
    // weights are at 264, the layer weights at 272, the values record at 280 and its float at 376,
    // ending at 380.
    EXPECT_EQ(plain.size(), 380u);
    // The second weights and the layer weights point at the first weights (160):
    // the values record moves up to 264, its float to 360.
    EXPECT_EQ(shared.size(), 364u);
    // With sharing the size is an upper bound: BlobSize may be larger than the image, so it must
    // not be taken as the exact length.
    EXPECT_GE(m->BlobSize(BlobWriteTransfer::kShareArrays), shared.size());
    Moved moved(shared);
    const ControllerMemory& r = moved.Memory();
    const float* first = r.m_StateMachineMemory[0]->m_MotionSetAutoWeightArray.Get();
    EXPECT_EQ(first, reinterpret_cast<const float*>(moved.base + 160));
    EXPECT_EQ(r.m_StateMachineMemory[1]->m_MotionSetAutoWeightArray.Get(), first);
    // Sharing goes by the bytes and not by the field: the layer weights 0.25 and 0.5 equal the
    // motion-set weights, so they land on the same address. Writing through one of these pointers
    // would change all three arrays.
    EXPECT_EQ(r.m_LayerWeights.Get(), first);
    EXPECT_EQ(r.m_LayerWeights[1], 0.5f);
    EXPECT_EQ(r.m_Values->m_FloatValues[0], 1.5f);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(r.m_Values.Get()), moved.base + 264);
}

TEST(RozezazControllerMemory, SharingNeverPointsIntoARecordStillBeingWritten)
{
    // Four zero weights match the record's bytes 12 to 28 while its layer count and
    // layer weights slot are still unwritten; pointing there would read them later.
    Controller c(1, {4}, {kFloatType});
    ControllerMemory* m = CreateControllerMemory(*c.constant, c.alloc);
    dynamic_array<uint8_t> image(kMemTempAlloc);
    WriteBlobImage(*m, image, BlobWriteTransfer::kShareArrays);
    Moved moved(image);
    const ControllerMemory& r = moved.Memory();
    const float* weights = r.m_StateMachineMemory[0]->m_MotionSetAutoWeightArray.Get();
    // The record takes up bytes 0 to 48. Weights shared at byte 12 would have the layer count at
    // 16 as their second element, so once that is written as 1, weights[1] would no longer be 0.
    EXPECT_GE(reinterpret_cast<const uint8_t*>(weights), moved.base + 48);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(weights[i], 0.0f) << i;
    EXPECT_EQ(r.m_LayerCount, 1u);
    EXPECT_EQ(r.m_LayerWeights[0], 0.25f);
}

TEST(RozezazControllerMemory, Int32ArraysAreWrittenAtAFourByteBoundary)
{
    dynamic_array<uint8_t> image(kMemTempAlloc);
    BlobWriteTransfer transfer(image, BlobWriteTransfer::kSwapBytes);
    bool flag = true;
    // One byte first makes the position odd, so the array has to skip to byte 4: 4 + 3 * 4 = 16.
    transfer.WriteBase(flag);
    const int32_t values[3] = {1, -2, 0x01020304};
    BlobWriteInt32Array(transfer, values, 3);
    ASSERT_EQ(image.size(), 16u);
    // The value -2 is 0xFFFFFFFE, here with its high byte first.
    const uint8_t expected[12] = {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE, 1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(image.data() + 4, expected, 12), 0);
    BlobWriteInt32Array(transfer, values, 0);
    EXPECT_EQ(image.size(), 16u);
}

TEST(RozezazControllerMemory, NoLayersLeavesTheRecordAndItsValues)
{
    Controller c(0, {}, {kFloatType});
    ControllerMemory* m = CreateControllerMemory(*c.constant, c.alloc);
    EXPECT_TRUE(m->m_LayerWeights.IsNull());
    EXPECT_TRUE(m->m_StateMachineMemory.IsNull());
    dynamic_array<uint8_t> image(kMemTempAlloc);
    WriteBlobImage(*m, image, 0);
    // The record, six pairs of count and 8-byte slot at 16 bytes each, and the one float: 148
    // bytes.
    EXPECT_EQ(image.size(), 48u + 96u + 4u);
}

// Bindings and workspace come from the heap allocator, so a leak or a double release shows.
TEST(RozezazControllerMemory, BindingsAndWorkspaceAreSizedByTheConstant)
{
    rozezaz::memory::RozezazAllocator heap(kMemAnimation);
    // The larger motion-set count comes first, so timing weights sized by the last machine instead
    // of the largest would be too short.
    Controller c(2, {3, 1}, {kTriggerType, kFloatType, kTriggerType, kBoolType});
    ControllerBindings* b = CreateControllerBindings(*c.constant, heap);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_Speed, 1.0f);
    ASSERT_NE(b->m_LayerGotoRequests, nullptr);
    EXPECT_EQ(b->m_LayerGotoRequests[1].m_StateID, 0u);
    EXPECT_EQ(b->m_LayerGotoRequests[1].m_NormalizedTime, 0.0f);

    ControllerWorkspace* w = CreateControllerWorkspace(*c.constant, heap);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->m_StateMachineCount, 2u);
    // Two triggers and one bool: three flags, all clear.
    EXPECT_EQ(ConsumedTriggerCount(*c.constant), 3u);
    ASSERT_NE(w->m_ConsumedTriggers, nullptr);
    EXPECT_EQ(w->m_ConsumedTriggers[0] | w->m_ConsumedTriggers[1] | w->m_ConsumedTriggers[2], 0);
    // Timing weights as long as the largest motion-set count (3).
    ASSERT_NE(w->m_TimingWeights, nullptr);
    EXPECT_EQ(w->m_TimingWeights[2], 0.0f);
    for (uint32_t m = 0; m < 2; ++m)
    {
        ASSERT_NE(w->m_StateMachineWorkspace[m], nullptr);
        ASSERT_NE(w->m_StateMachineOutput[m], nullptr);
        // No blend trees: no leaves to hold.
        EXPECT_EQ(w->m_StateMachineWorkspace[m]->leafCapacity, 0u);
        EXPECT_EQ(w->m_StateMachineOutput[m]->m_CurrentStateMessageMask, 128u);
        EXPECT_EQ(w->m_StateMachineOutput[m]->m_NextStateMessageMask, 128u);
        EXPECT_FALSE(w->m_StateMachineOutput[m]->m_Interrupted);
    }
    DestroyControllerWorkspace(w, heap);
    DestroyControllerBindings(b, heap);
    DestroyControllerWorkspace(nullptr, heap);
    DestroyControllerBindings(nullptr, heap);

    // Nothing to hold: every array stays null.
    Controller empty(0, {}, {kFloatType});
    // The structs themselves are still created with zero layers and machines, and destroying them
    // has to cope with the null arrays.
    ControllerBindings* eb = CreateControllerBindings(*empty.constant, heap);
    ControllerWorkspace* ew = CreateControllerWorkspace(*empty.constant, heap);
    ASSERT_NE(eb, nullptr);
    ASSERT_NE(ew, nullptr);
    EXPECT_EQ(eb->m_LayerGotoRequests, nullptr);
    EXPECT_EQ(ew->m_StateMachineWorkspace, nullptr);
    EXPECT_EQ(ew->m_StateMachineOutput, nullptr);
    EXPECT_EQ(ew->m_ConsumedTriggers, nullptr);
    EXPECT_EQ(ew->m_TimingWeights, nullptr);
    DestroyControllerWorkspace(ew, heap);
    DestroyControllerBindings(eb, heap);
}

// Writes a constant cut down to one field. Its type name has to be that of the real record,
// because the rename belongs to that type.
struct StoredCount
{
    uint32_t m_LayerCount = 0;
    static const char* GetTypeString() { return "ControllerConstant"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(m_LayerCount, "m_LayerCount");
    }
};

TEST(RozezazControllerMemory, TheOldLayerCountNameIsReadAsTheNewOne)
{
    // Must come before the read; without the rename the stored m_HumanLayerCount would match no
    // field and the count would stay 0.
    RegisterControllerConstantRenames();
    StoredCount stored;
    stored.m_LayerCount = 3;
    const dynamic_array<uint8_t> bytes = rozezaz_test::Write(stored, nullptr);
    TypeTree tree;
    rozezaz_test::Tree(stored, "ControllerConstant", tree);
    // Field names live in the tree and not in the bytes, so renaming the node after the write is
    // enough to make old data of it.
    tree.SetFieldName(static_cast<size_t>(rozezaz_test::FindNode(tree, "m_LayerCount")), "m_HumanLayerCount");
    StoredCount back;
    ASSERT_TRUE(rozezaz_test::ReadByTree(back, "ControllerConstant", bytes, tree, nullptr));
    EXPECT_EQ(back.m_LayerCount, 3u);
}
} // namespace
