// The controller constant's stored form: exact bytes of its records and the
// asset's fields, round trips through the three readers, the conversions of
// older stored versions, one block for a right m_ControllerSize, and counts that
// the data cannot hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Tests/RozezazTestSupport.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
using namespace rozezaz::animation;
using namespace rozezaz::statemachine;
using rozezaz::memory::ChainedAllocator;
using rozezaz_test::Read;
using rozezaz_test::ReadByTree;
using rozezaz_test::Tree;
using rozezaz_test::Write;

// Registers the animation classes once, before the first test runs, since the asset tests create
// real AnimatorController objects.
struct ControllerEnvironment : ::testing::Environment
{
    void SetUp() override { InitializeAnimationModuleClasses(); }
};
// Set up during static initialisation, so it is in place before the tests run; gtest owns and
// deletes the environment.
[[maybe_unused]] ::testing::Environment* const s_ControllerEnvironment = ::testing::AddGlobalTestEnvironment(new ControllerEnvironment);

// Copies the bytes into host-order words by memcpy, so the buffer's alignment doesn't matter; one
// to three bytes after the last whole word are dropped.
std::vector<uint32_t> Words(const dynamic_array<uint8_t>& bytes)
{
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

// The record's storage belongs to the allocator, so it is not deleted singly and must not be used
// after the allocator is gone.
template <class T>
T* NewIn(ChainedAllocator& a)
{
    return a.Construct<T>(8);
}

// Fills a count and its array together so that the two can't disagree. Byte-sized elements still
// start at a 4-byte boundary. The pointer is passed by reference because an OffsetPtr holds a
// distance from its own address: it must be set in the record itself. A second call replaces the
// array, and the old one stays in the allocator.
template <class T>
void SetArray(ChainedAllocator& a, uint32_t& count, rozezaz::OffsetPtr<T>& data, uint32_t n)
{
    T* items = a.ConstructArray<T>(n, alignof(T) < 4 ? 4 : alignof(T));
    data = items;
    count = n;
}

// A constant with one of every record: a layer, a state machine with a state, a
// transition with a condition, a selector, a 2D blend tree node and direct data.
ControllerConstant* BuildConstant(ChainedAllocator& a)
{
    ControllerConstant* c = NewIn<ControllerConstant>(a);
    SetArray(a, c->m_LayerCount, c->m_LayerArray, 1);
    LayerConstant* layer = NewIn<LayerConstant>(a);
    layer->m_StateMachineIndex = 0;
    layer->m_DefaultWeight = 1.0f;
    c->m_LayerArray[0] = layer;
    SetArray(a, c->m_StateMachineCount, c->m_StateMachineArray, 1);
    StateMachineConstant* sm = NewIn<StateMachineConstant>(a);
    c->m_StateMachineArray[0] = sm;
    SetArray(a, sm->m_StateConstantCount, sm->m_StateConstantArray, 1);
    StateConstant* state = NewIn<StateConstant>(a);
    state->m_NameID = 77;
    sm->m_StateConstantArray[0] = state;
    SetArray(a, state->m_TransitionConstantCount, state->m_TransitionConstantArray, 1);
    TransitionConstant* t = NewIn<TransitionConstant>(a);
    t->m_DestinationState = 3;
    SetArray(a, t->m_ConditionConstantCount, t->m_ConditionConstantArray, 1);
    ConditionConstant* cond = a.Construct<ConditionConstant>(4);
    cond->m_EventThreshold = 0.5f;
    t->m_ConditionConstantArray[0] = cond;
    state->m_TransitionConstantArray[0] = t;
    SetArray(a, state->m_BlendTreeCount, state->m_BlendTreeConstantArray, 1);
    BlendTreeConstant* tree = NewIn<BlendTreeConstant>(a);
    SetArray(a, tree->m_NodeCount, tree->m_NodeArray, 1);
    BlendTreeNodeConstant* node = NewIn<BlendTreeNodeConstant>(a);
    node->m_Blend2dData = NewIn<Blend2dDataConstant>(a);
    SetArray(a, node->m_Blend2dData->m_ChildPositionCount, node->m_Blend2dData->m_ChildPositionArray, 2);
    node->m_Blend2dData->m_ChildPositionArray[1] = rozezaz::math::float2{0.5f, -1.0f};
    node->m_BlendDirectData = NewIn<BlendDirectDataConstant>(a);
    tree->m_NodeArray[0] = node;
    state->m_BlendTreeConstantArray[0] = tree;
    SetArray(a, sm->m_SelectorStateConstantCount, sm->m_SelectorStateConstantArray, 1);
    sm->m_SelectorStateConstantArray[0] = NewIn<SelectorStateConstant>(a);
    c->m_DefaultValues = NewIn<ValueArray>(a);
    // Five one-byte values don't fill whole words, so this array brings padding into the middle of
    // the stored constant.
    SetArray(a, c->m_DefaultValues->m_BoolCount, c->m_DefaultValues->m_BoolValues, 5);
    return c;
}

// Assets come from CreateObjectFromCode and must go back through DestroyObject, not through plain
// delete, which is unique_ptr's default.
struct ControllerAssetDeleter
{
    void operator()(AnimatorController* c) const { DestroyObject(c); }
};
using ControllerAssetPtr = std::unique_ptr<AnimatorController, ControllerAssetDeleter>;
ControllerAssetPtr NewController() { return ControllerAssetPtr(CreateObjectFromCode<AnimatorController>()); }
} // namespace

TEST(ControllerConstant, AnEmptyConstantIsNineZeroWordsAndHasItsValueTargetsAfterAWrite)
{
    ChainedAllocator a;
    ControllerConstant* c = NewIn<ControllerConstant>(a);
    // The writer needs the allocator because it fills in missing targets: both value pointers are
    // null here and set afterwards. The nine words are counts: layers, state machines, the entries
    // of m_Values, and six in m_DefaultValues.
    const dynamic_array<uint8_t> bytes = Write(*c, &a);
    EXPECT_EQ(Words(bytes), std::vector<uint32_t>(9, 0u));
    EXPECT_FALSE(c->m_Values.IsNull());
    EXPECT_FALSE(c->m_DefaultValues.IsNull());
}

TEST(ControllerConstant, OneByteFieldsArePaddedToTheNextWord)
{
    ChainedAllocator a;
    // Sizes from the field widths: the padding is what is left to a multiple of 4.
    LayerConstant* layer = NewIn<LayerConstant>(a);
    // Adds up to 40: 38 bytes of fields, the last two one byte each, and 2 of padding.
    EXPECT_EQ(Write(*layer, &a).size(), 4u + 4 + 12 + 4 + 4 + 4 + 4 + 1 + 1 + 2) << "layer";
    EXPECT_FALSE(layer->m_SkeletonMask.IsNull()) << "a written layer has an empty mask";
    TransitionConstant* t = NewIn<TransitionConstant>(a);
    const dynamic_array<uint8_t> tb = Write(*t, &a);
    ASSERT_EQ(tb.size(), 4u + 7 * 4 + 2 + 2 + 4 + 2 + 2);
    // Bytes 28 to 31 are the last of the seven words after the first one, 4 + 6 * 4 = 28. Two
    // flags follow at 32 and 33, and after their padding a word at 36 precedes the flag at 40.
    EXPECT_EQ(tb[28], 0x66);   // 0.9 is 0x3F666666, little end first
    EXPECT_EQ(tb[31], 0x3F);
    EXPECT_EQ(tb[34] | tb[35], 0) << "padding";
    EXPECT_EQ(tb[40], 1) << "ordered interruption";
    SelectorStateConstant* sel = NewIn<SelectorStateConstant>(a);
    EXPECT_EQ(Write(*sel, &a).size(), 4u + 4 + 1 + 3);
    BlendTreeNodeConstant* node = NewIn<BlendTreeNodeConstant>(a);
    // 3 words, indices, three targets (4 + 5*4 + 4 + 1 + 3 for an empty set), id, two floats, mirror.
    EXPECT_EQ(Write(*node, &a).size(), 12u + 4 + 4 + (5 * 4) + (4 + 1 + 3) + 4 + 4 + 4 + 1 + 3);
    StateConstant* s = NewIn<StateConstant>(a);
    // Three empty arrays, seven ids, two floats and four one-byte flags: 12 + 28 + 8 + 4 = 52. The
    // flags fill their word, so no padding shows.
    EXPECT_EQ(Write(*s, &a).size(), 3 * 4u + 7 * 4 + 2 * 4 + 4);
    ValueArray* v = NewIn<ValueArray>(a);
    // Five flags take 4 + 5 + 3 = 12 bytes, four take 4 + 4 = 8, so padding appears just when it
    // is needed. The other five arrays add one zero count each.
    for (const auto& [count, size] : {std::pair<uint32_t, size_t>{5, 4 + 5 + 3}, {4, 4 + 4}})
    {
        SetArray(a, v->m_BoolCount, v->m_BoolValues, count);
        EXPECT_EQ(Write(*v, &a).size(), size + 5 * 4) << count << " bools";
    }
}

TEST(ControllerConstant, ThreeLaneVectorsTakeTwelveBytesAndSixteenInMemory)
{
    ChainedAllocator a;
    ValueArray* v = NewIn<ValueArray>(a);
    v->m_PositionValues = a.ConstructArray<rozezaz::math::float4>(2, 16);
    v->m_PositionCount = 2;
    v->m_PositionValues[1] = rozezaz::math::float4(1, 2, 3, 9);
    const dynamic_array<uint8_t> bytes = Write(*v, &a);
    ASSERT_EQ(bytes.size(), 4u * 3 + (4 + 24) + 4 * 2);
    float stored[6];
    // Three counts come first and the position count sits at byte 12, so the lanes start at 16;
    // stored[3] is the x of the second vector.
    std::memcpy(stored, bytes.data() + 16, sizeof(stored));
    EXPECT_EQ(stored[3], 1.0f);
    EXPECT_EQ(stored[5], 3.0f);
    ChainedAllocator b;
    ValueArray copy;
    ASSERT_TRUE(Read<BinaryReadTransfer>(copy, bytes, &b));
    ASSERT_EQ(copy.m_PositionCount, 2u);
    // The stream packs vectors at 12 bytes, so the reader has to give the array its own 16-byte
    // alignment. The 9 in w was not stored and comes back as 0.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy.m_PositionValues.Get()) % 16, 0u);
    EXPECT_EQ(copy.m_PositionValues[1].z, 3.0f);
    EXPECT_EQ(copy.m_PositionValues[1].w, 0.0f);
}

TEST(ControllerConstant, AFullConstantRoundTripsThroughEveryReader)
{
    ChainedAllocator a;
    ControllerConstant* c = BuildConstant(a);
    rozezaz_test::ExpectRoundTrips(*c, "ControllerConstant", a);
    ChainedAllocator b;
    ControllerConstant copy;
    // The copy's records live in b, so b has to outlast it. The three values checked next sit at
    // different depths, and a misread count or missed padding before them would shift them.
    ASSERT_TRUE(Read<BinaryReadTransfer>(copy, Write(*c, &a), &b));
    const StateConstant* state = copy.m_StateMachineArray[0]->m_StateConstantArray[0].Get();
    EXPECT_EQ(state->m_NameID, 77u);
    EXPECT_EQ(state->m_TransitionConstantArray[0]->m_ConditionConstantArray[0]->m_EventThreshold, 0.5f);
    EXPECT_EQ(state->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_Blend2dData->m_ChildPositionArray[1].y, -1.0f);
}

namespace
{
// A state as versions 1 and 2 stored it: the current fields, then its leaf infos.
struct OldStoredState
{
    OldStoredState(StateConstant* s, int v) : state(s), version(v) {}
    StateConstant* state;
    int version;
    uint32_t leafCount = 0;
    rozezaz::OffsetPtr<LeafInfoConstant> leaves;
    static const char* GetTypeString() { return "StateConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        StateConstant& s = *state;
        // The version goes into the tree made from this type, and it selects the conversions when
        // the current record reads these bytes.
        transfer.SetVersion(version);
        rozezaz::TransferBlobArray(transfer, s.m_TransitionConstantCount, s.m_TransitionConstantArray, "m_TransitionConstantArray");
        rozezaz::TransferBlobArray(transfer, s.m_BlendTreeConstantIndexCount, s.m_BlendTreeConstantIndexArray, "m_BlendTreeConstantIndexArray");
        rozezaz::TransferBlobArray(transfer, s.m_BlendTreeCount, s.m_BlendTreeConstantArray, "m_BlendTreeConstantArray");
        transfer.Transfer(s.m_NameID, "m_NameID");
        transfer.Transfer(s.m_PathID, "m_ID");   // the former name
        transfer.Transfer(s.m_FullPathID, "m_FullPathID");
        transfer.Transfer(s.m_TagID, "m_TagID");
        transfer.Transfer(s.m_SpeedParamID, "m_SpeedParamID");
        transfer.Transfer(s.m_MirrorParamID, "m_MirrorParamID");
        transfer.Transfer(s.m_CycleOffsetParamID, "m_CycleOffsetParamID");
        transfer.Transfer(s.m_Speed, "m_Speed");
        transfer.Transfer(s.m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(s.m_IKOnFeet, "m_IKOnFeet");
        transfer.Transfer(s.m_WriteDefaultValues, "m_WriteDefaultValues");
        transfer.Transfer(s.m_Loop, "m_Loop");
        transfer.Transfer(s.m_Mirror, "m_Mirror");
        transfer.Align();
        // Stands after the flags, where the current record has already ended; the conversion of
        // clip ids depends on finding it through the stored tree.
        rozezaz::TransferBlobArray(transfer, leafCount, leaves, "m_LeafInfoArray");
    }
};

// A blend node of version 1: its thresholds at node level.
struct OldStoredBlendNode
{
    // The node supplies the type and clip id; the thresholds have to be held apart, since the
    // current record keeps them in m_Blend1dData.
    BlendTreeNodeConstant node;
    uint32_t thresholdCount = 0;
    rozezaz::OffsetPtr<float> thresholds;
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(node.m_BlendType, "m_BlendType");
        transfer.Transfer(node.m_ClipID, "m_ClipID");
        rozezaz::TransferBlobArray(transfer, thresholdCount, thresholds, "m_ChildThresholdArray");
    }
};

// Builds one blend tree with a node per id, in order. An empty list still gives the tree, with no
// nodes.
StateConstant* StateWithClipIDs(ChainedAllocator& a, std::initializer_list<uint32_t> ids)
{
    StateConstant* s = NewIn<StateConstant>(a);
    SetArray(a, s->m_BlendTreeCount, s->m_BlendTreeConstantArray, 1);
    BlendTreeConstant* tree = NewIn<BlendTreeConstant>(a);
    SetArray(a, tree->m_NodeCount, tree->m_NodeArray, static_cast<uint32_t>(ids.size()));
    uint32_t i = 0;
    for (uint32_t id : ids)
    {
        tree->m_NodeArray[i] = NewIn<BlendTreeNodeConstant>(a);
        tree->m_NodeArray[i++]->m_ClipID = id;
    }
    s->m_BlendTreeConstantArray[0] = tree;
    return s;
}

// The array of leaves must already have room for index. On conversion, a clip id found at position
// p of this leaf becomes p + offset.
void AddLeaf(ChainedAllocator& a, OldStoredState& old, uint32_t index, std::initializer_list<uint32_t> ids, uint32_t offset)
{
    LeafInfoConstant& leaf = old.leaves[index];
    SetArray(a, leaf.m_Count, leaf.m_IDArray, static_cast<uint32_t>(ids.size()));
    uint32_t i = 0;
    for (uint32_t id : ids)
        leaf.m_IDArray[i++] = id;
    leaf.m_IndexOffset = offset;
}

// Makes the tree from the old type but reads the bytes as the current one, which is what sets off
// the conversion. The source allocator serves the writer, which may fill in missing targets; into
// holds what read points to and has to outlive it.
void ReadOldState(OldStoredState& old, ChainedAllocator& source, ChainedAllocator& into, StateConstant& read)
{
    TypeTree tree;
    Tree(old, "StateConstant", tree);
    const dynamic_array<uint8_t> bytes = Write(old, &source);
    EXPECT_TRUE(ReadByTree(read, "StateConstant", bytes, tree, &into));
}
} // namespace

TEST(ControllerConstant, OlderStatesAndBlendNodesAreConvertedWhenReadByTheirStoredTree)
{
    ChainedAllocator a;
    // Version 1: the cycle offset is dropped; the former name of the path id is read.
    StateConstant* v1 = StateWithClipIDs(a, {});
    v1->m_CycleOffset = 0.25f;
    v1->m_PathID = 41;
    OldStoredState old1(v1, 1);
    ChainedAllocator r1;
    StateConstant read1;
    ReadOldState(old1, a, r1, read1);
    EXPECT_EQ(read1.m_CycleOffset, 0.0f);
    EXPECT_EQ(read1.m_PathID, 41u);

    // Version 2: clip ids through the leaf infos; the last match wins, no match keeps its id.
    for (bool second : {false, true})
    {
        OldStoredState old(StateWithClipIDs(a, {9, 5}), 2);
        old.state->m_CycleOffset = 0.25f;
        SetArray(a, old.leafCount, old.leaves, second ? 2 : 1);
        AddLeaf(a, old, 0, {7, 9}, 3);
        if (second)
            AddLeaf(a, old, 1, {9}, 10);
        ChainedAllocator r;
        StateConstant read;
        ReadOldState(old, a, r, read);
        const BlendTreeConstant& tree = *read.m_BlendTreeConstantArray[0];
        // Id 9 is at position 1 of the first leaf, 1 + 3 = 4, and at position 0 of the second, 0 +
        // 10 = 10; id 5 is in neither.
        EXPECT_EQ(tree.m_NodeArray[0]->m_ClipID, second ? 10u : 4u);
        EXPECT_EQ(tree.m_NodeArray[1]->m_ClipID, 5u);
        EXPECT_EQ(read.m_CycleOffset, 0.25f);
    }

    // A version-1 blend node: its node-level thresholds land in new 1D data.
    OldStoredBlendNode oldNode;
    SetArray(a, oldNode.thresholdCount, oldNode.thresholds, 3);
    oldNode.thresholds[1] = 0.5f;
    oldNode.thresholds[2] = 1.0f;
    TypeTree tree;
    Tree(oldNode, "BlendTreeNodeConstant", tree);
    ChainedAllocator r2;
    BlendTreeNodeConstant node;
    ASSERT_TRUE(ReadByTree(node, "BlendTreeNodeConstant", Write(oldNode, &a), tree, &r2));
    // The old node has no 1D record, so the reader has to create one, here in r2, before it can
    // place the thresholds.
    ASSERT_FALSE(node.m_Blend1dData.IsNull());
    ASSERT_EQ(node.m_Blend1dData->m_ChildCount, 3u);
    EXPECT_EQ(node.m_Blend1dData->m_ChildThresholdArray[1], 0.5f);
    EXPECT_EQ(node.m_Blend1dData->m_ChildThresholdArray[2], 1.0f);
}

TEST(ControllerAsset, AnEmptyAssetWritesItsFieldsAndThenHasAnEmptyConstant)
{
    ControllerAssetPtr asset = NewController();
    EXPECT_TRUE(asset->GetMultiThreadedStateMachine());
    EXPECT_EQ(asset->GetControllerConstant(), nullptr);
    const dynamic_array<uint8_t> bytes = Write(*asset, nullptr);
    // The name (an empty string), m_ControllerSize, nine zero words, five empty lists, the flag.
    ASSERT_EQ(bytes.size(), 4u + 4 + 36 + 20 + 4);
    // The sizes above put the flag at 4 + 4 + 36 + 20 = 64; it is the one byte that is not zero,
    // as the multithreaded setting starts out true.
    for (size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], i == 64 ? 1 : 0) << i;
    ASSERT_NE(asset->GetControllerConstant(), nullptr);
    EXPECT_EQ(asset->GetControllerConstant()->m_LayerCount, 0u);
    EXPECT_EQ(asset->GetStringFromHash(5), "");
}

TEST(ControllerAsset, TheStringTableKeepsTheFirstTextOfAnIdAndARightSizeReadsIntoOneBlock)
{
    ControllerAssetPtr source = NewController();
    ControllerConstant* c = BuildConstant(source->GetAllocator());
    // More than one 4096-byte block's worth of values.
    SetArray(source->GetAllocator(), c->m_DefaultValues->m_FloatCount, c->m_DefaultValues->m_FloatValues, 2000);
    source->SetControllerConstant(c, MeasureControllerConstantBlob(*c, source->GetAllocator()));
    source->SetTOS({{5, "Speed"}, {2, "Idle"}});
    dynamic_array<uint8_t> bytes = Write(*source, nullptr);
    // Entries ascend: 2 "Idle" (4 + 4 + 4), then 5 "Speed" (4 + 4 + 5 + 3).
    const size_t tos = bytes.size() - (4 + 12 + 16) - 4 * 4 - 4;
    // Counted back from the end: the table's 32 bytes, four empty lists of 4 bytes and the flag's
    // word, 52 in all. The first three words are the entry count, the first id and its text
    // length; the second entry starts 4 + 12 = 16 bytes in.
    uint32_t words[3];
    std::memcpy(words, bytes.data() + tos, sizeof(words));
    EXPECT_EQ(words[0], 2u);
    EXPECT_EQ(words[1], 2u);
    std::memcpy(words, bytes.data() + tos + 16, sizeof(words));
    EXPECT_EQ(words[0], 5u);
    EXPECT_EQ(words[1], 5u);

    ControllerAssetPtr copy = NewController();
    ASSERT_TRUE(Read<BinaryReadTransfer>(*copy, bytes, nullptr));
    // The stored size lets the reader reserve room for the whole constant up front, so the 8000
    // bytes of floats do not force a second block.
    EXPECT_EQ(copy->GetAllocator().GetBlockCount(), 1u);
    EXPECT_EQ(copy->GetStringFromHash(5), "Speed");
    EXPECT_EQ(copy->GetControllerSize(), source->GetControllerSize());
    EXPECT_TRUE(rozezaz_test::SameBytes(Write(*copy, nullptr), bytes));

    // Without the size the same data takes more than one block.
    ControllerAssetPtr chained = NewController();
    // Comes after bytes was written: those still carry the measured size, while the next write
    // stores 0.
    source->SetControllerConstant(c, 0);
    ASSERT_TRUE(Read<BinaryReadTransfer>(*chained, Write(*source, nullptr), nullptr));
    EXPECT_GT(chained->GetAllocator().GetBlockCount(), 1u);

    // A second entry for id 2: the first text stays.
    uint32_t dup = 2;
    // Overwrites the id 5 of the second entry and leaves its text, so "Speed" now competes with
    // "Idle" for id 2 and is dropped.
    std::memcpy(bytes.data() + tos + 16, &dup, 4);
    ControllerAssetPtr third = NewController();
    ASSERT_TRUE(Read<BinaryReadTransfer>(*third, bytes, nullptr));
    EXPECT_EQ(third->GetTOS().size(), 1u);
    EXPECT_EQ(third->GetStringFromHash(2), "Idle");
}

TEST(ControllerAsset, StoredCountsAndSizesBeyondTheDataAreNotTrusted)
{
    ControllerAssetPtr source = NewController();
    ControllerConstant* c = BuildConstant(source->GetAllocator());
    source->SetControllerConstant(c, 0x7fffffffu);
    dynamic_array<uint8_t> bytes = Write(*source, nullptr);
    // A size far beyond the data reserves at most twice what is left: no block
    // beyond that or the allocator's own block size.
    ControllerAssetPtr copy = NewController();
    ASSERT_TRUE(Read<BinaryReadTransfer>(*copy, bytes, nullptr));
    EXPECT_LE(copy->GetAllocator().GetTailCapacity(), std::max<size_t>(4096, 2 * bytes.size()));
    EXPECT_LE(copy->GetAllocator().GetBlockCount(), 2u);
    // The layer count word set huge: the reader refuses it instead of allocating.
    const uint32_t huge = 0x40000000u;
    // Byte 8 is past the empty name's length word and m_ControllerSize, 4 bytes each, and so is
    // the layer count.
    std::memcpy(bytes.data() + 8, &huge, 4);
    ControllerAssetPtr broken = NewController();
    EXPECT_FALSE(Read<BinaryReadTransfer>(*broken, bytes, nullptr));
    // After the refusal the count is 0, not the stored one, so code that walks the layers after a
    // failed read has nothing to step into.
    ASSERT_NE(broken->GetControllerConstant(), nullptr);
    EXPECT_EQ(broken->GetControllerConstant()->m_LayerCount, 0u);
}

TEST(ControllerAsset, EveryCutOfAStreamReadsCleanlyThroughAllThreeReaders)
{
    ControllerAssetPtr source = NewController();
    ControllerConstant* c = BuildConstant(source->GetAllocator());
    source->SetControllerConstant(c, MeasureControllerConstantBlob(*c, source->GetAllocator()));
    source->SetTOS({{5, "Speed"}});
    dynamic_array<uint8_t> full(kMemTempAlloc);
    WriteObjectToVector(*source, full);
    TypeTree tree;
    GenerateTypeTree(*source, tree);
    // Steps of 3 against 4-byte words make cuts land at each offset within a word: 0, 3, 6, 9
    // leave 0, 3, 2, 1.
    for (size_t cut = 0; cut < full.size(); cut += 3)
    {
        dynamic_array<uint8_t> part(kMemTempAlloc);
        part.assign(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
        for (int reader = 0; reader < 3; ++reader)
        {
            // A fresh asset each time, so nothing from an earlier read can fill a gap. The results
            // are ignored because a cut read may fail; the loop asks that no reader crashes or
            // hangs.
            ControllerAssetPtr copy = NewController();
            if (reader == 0)
                ReadObjectFromVector(*copy, part);
            else if (reader == 1)
                ReadObjectFromVectorSwapped(*copy, part);
            else
                ReadObjectFromVectorByTypeTree(*copy, part, tree);
        }
    }
    ControllerAssetPtr whole = NewController();
    // The uncut bytes read well with the same tree, so a cut read that fails does so for want of
    // data and not because of a wrong tree.
    ASSERT_TRUE(ReadObjectFromVectorByTypeTree(*whole, full, tree));
    EXPECT_EQ(whole->GetStringFromHash(5), "Speed");
    EXPECT_EQ(whole->GetControllerConstant()->m_StateMachineArray[0]->m_StateConstantArray[0]->m_NameID, 77u);
}

// Gives every reference it is handed instance ID 0, noting what it was handed.
struct ZeroingRemap : GenerateIDFunctor
{
    std::vector<InstanceID> handed;
    // Records ids in call order, which is what lets the test check that clips come before
    // behaviours. The second argument plays no part.
    InstanceID GenerateInstanceID(InstanceID id, uint32_t) override
    {
        handed.push_back(id);
        return 0;
    }
};

TEST(ControllerAsset, TheRemapHandsOnTheClipsThenTheBehavioursAndClearsThemOnlyWhenItStores)
{
    ControllerAssetPtr asset = NewController();
    asset->SetControllerConstant(BuildConstant(asset->GetAllocator()), 0);
    std::vector<PPtr<AnimationClip>> clips(2);
    clips[0].SetInstanceID(11);
    clips[1].SetInstanceID(12);
    asset->SetAnimationClips(clips);
    std::vector<PPtr<MonoBehaviour>> behaviours(1);
    behaviours[0].SetInstanceID(21);
    asset->SetStateMachineBehaviours(behaviours, StateMachineBehaviourVectorDescription{});

    // Not storing comes first: that pass leaves 11, 12 and 21 in the asset, so the storing pass is
    // handed the same ids. The other way round, the second pass would begin with cleared
    // references.
    for (bool store : {false, true})
    {
        ZeroingRemap functor;
        PPtrRemapTransfer remap(0, store);
        remap.SetGenerateIDFunctor(&functor);
        asset->TransferRemap(remap);
        // Nothing else: the constant holds no references.
        EXPECT_EQ(functor.handed, (std::vector<InstanceID>{11, 12, 21})) << "store " << store;
        const InstanceID clip = store ? 0 : 11, behaviour = store ? 0 : 21;
        ASSERT_EQ(asset->GetAnimationClips().size(), 2u);
        EXPECT_EQ(asset->GetAnimationClips()[0].GetInstanceID(), clip) << "store " << store;
        EXPECT_EQ(asset->GetAnimationClips()[1].GetInstanceID(), store ? 0 : 12) << "store " << store;
        ASSERT_EQ(asset->GetStateMachineBehaviours().size(), 1u);
        EXPECT_EQ(asset->GetStateMachineBehaviours()[0].GetInstanceID(), behaviour) << "store " << store;
    }
}
