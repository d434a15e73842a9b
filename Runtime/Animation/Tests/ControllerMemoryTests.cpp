#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Animation/Rozezaz/ControllerMemory.h"
#include "Runtime/Animation/Rozezaz/StateMachineUpdate.h"
#include "Runtime/Animation/Tests/RozezazTestSupport.h"

namespace
{
using namespace rozezaz::animation;
using rozezaz::statemachine::StateMachineConstant;
using rozezaz::statemachine::StateMachineMemory;
using rozezaz::memory::ChainedAllocator;

// A controller constant as its own code would build it: layers, state machines and parameters.
struct Controller
{
    ChainedAllocator alloc{1 << 16};
    ControllerConstant* constant = nullptr;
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
    WriteControllerMemoryImage(*m, image);
    EXPECT_EQ(image.size(), ControllerMemoryBlobSize(*m));
    // Record 48, pointer array 16, the first memory's 95 bytes of fields (64 to 159), its
    // three weights at 160 to 172, the second memory at the next 8-byte boundary, 176.
    int64_t first = 0, second = 0;
    std::memcpy(&first, image.data() + 48, 8);
    std::memcpy(&second, image.data() + 56, 8);
    EXPECT_EQ(48 + first, 64);
    EXPECT_EQ(56 + second, 176);
    EXPECT_EQ(rozezaz::statemachine::kStateMachineMemoryFieldBytes, 95u);

    // A copy at another address reads the same.
    dynamic_array<uint8_t> moved(kMemTempAlloc);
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
    EXPECT_GE(reinterpret_cast<const uint8_t*>(r.m_Values->m_IntValues.Get()), base);
    EXPECT_LT(reinterpret_cast<const uint8_t*>(r.m_Values->m_IntValues.Get()), base + image.size());
}

TEST(RozezazControllerMemory, NoLayersLeavesTheRecordAndItsValues)
{
    Controller c(0, {}, {kFloatType});
    ControllerMemory* m = CreateControllerMemory(*c.constant, c.alloc);
    EXPECT_TRUE(m->m_LayerWeights.IsNull());
    EXPECT_TRUE(m->m_StateMachineMemory.IsNull());
    dynamic_array<uint8_t> image(kMemTempAlloc);
    WriteControllerMemoryImage(*m, image);
    EXPECT_EQ(image.size(), 48u + 96u + 4u);
}

// Bindings and workspace come from the heap allocator, so a leak or a double release shows.
TEST(RozezazControllerMemory, BindingsAndWorkspaceAreSizedByTheConstant)
{
    rozezaz::memory::RozezazAllocator heap(kMemAnimation);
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
    RegisterControllerConstantRenames();
    StoredCount stored;
    stored.m_LayerCount = 3;
    const dynamic_array<uint8_t> bytes = rozezaz_test::Write(stored, nullptr);
    TypeTree tree;
    rozezaz_test::Tree(stored, "ControllerConstant", tree);
    tree.SetFieldName(static_cast<size_t>(rozezaz_test::FindNode(tree, "m_LayerCount")), "m_HumanLayerCount");
    StoredCount back;
    ASSERT_TRUE(rozezaz_test::ReadByTree(back, "ControllerConstant", bytes, tree, nullptr));
    EXPECT_EQ(back.m_LayerCount, 3u);
}
} // namespace
