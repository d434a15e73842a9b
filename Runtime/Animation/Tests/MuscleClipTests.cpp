/*
 * Checks how a clip's muscle constant is stored and read back: defaults, full round trips, and
 * stored data whose shape or version differs from the current records. Each case writes a record
 * to bytes with the shared stream helpers, sometimes alters the bytes or the type tree, and reads
 * them into a fresh record. Two local structs stand in for stored layouts: one holds a clip's size
 * and constant, the other a pose with more muscles than the current one. An allocator is declared
 * before the records that point into it, so that it is destroyed after them.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Animation/Rozezaz/MuscleClip.h"
#include "Runtime/Animation/Tests/RozezazTestSupport.h"

namespace
{
using namespace rozezaz::animation;
using rozezaz::memory::ChainedAllocator;
using namespace rozezaz_test;

// The two fields as a clip holds them.
struct ClipFields
{
    // Owns what constant points to, for the reading side as well as for the writing side.
    ChainedAllocator alloc;
    uint32_t size = 0;
    ClipMuscleConstant* constant = nullptr;
    static const char* GetTypeString() { return "AnimationClip"; }
    template <class T>
    void Transfer(T& t)
    {
        // The allocator is passed here directly, which is why the cases can give Write and Read a
        // null one for these fields.
        TransferMuscleClip(t, size, constant, alloc);
    }
};

TEST(RozezazMuscleClip, AClipWithoutOneWritesAndReadsADefaultConstant)
{
    ClipFields none;
    // Write takes its value by non-const reference because writing can change it: constant is null
    // before this line and set after it.
    const dynamic_array<uint8_t> bytes = Write(none, nullptr);
    ASSERT_NE(none.constant, nullptr) << "the write made one, and the clip keeps it";
    ClipFields back;
    ASSERT_TRUE(Read<BinaryReadTransfer>(back, bytes, nullptr));
    ASSERT_NE(back.constant, nullptr);
    // The size is stored as the field holds it, so it stays 0 although a constant was made and
    // written.
    EXPECT_EQ(back.size, 0u);
    const ClipMuscleConstant& c = *back.constant;
    EXPECT_EQ(c.m_StopTime, 1.0f);
    EXPECT_TRUE(c.m_KeepOriginalPositionY);
    EXPECT_FALSE(c.m_LoopTime);
    for (int32_t i : c.m_IndexArray)
        EXPECT_EQ(i, -1);
    EXPECT_EQ(c.m_StartX.q.w, 1.0f);
    ASSERT_FALSE(c.m_Clip.IsNull());
    EXPECT_EQ(c.m_Clip->m_DenseClip.m_SampleArraySize, 0u);
    ASSERT_FALSE(c.m_Clip->m_Binding.IsNull());
    EXPECT_EQ(c.m_Clip->m_Binding->m_Count, 0u);
    // The constant needs 16-byte alignment, the same that is asked for when one is constructed by
    // hand below.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(back.constant) % 16, 0u);
}

TEST(RozezazMuscleClip, RoundTripsThroughEveryBackEnd)
{
    ChainedAllocator alloc;
    ClipMuscleConstant* c = alloc.Construct<ClipMuscleConstant>(16);
    // The changed elements lie inside or at the end of their arrays, so a read that slips by one
    // element or stops early shows up.
    c->m_DeltaPose.m_DoFArray[5] = 0.25f;
    c->m_IndexArray[42] = 3;
    c->m_LoopBlend = true;
    c->m_Clip = alloc.Construct<Clip>(8);
    c->m_Clip->m_DenseClip.m_FrameCount = 2;
    // The array and its count are separate fields and must agree: four floats here, and
    // m_SampleArraySize of 4 on the next line. The same holds for m_ValueArrayDelta and its count.
    c->m_Clip->m_DenseClip.m_SampleArray = alloc.ConstructArray<float>(4, 4);
    c->m_Clip->m_DenseClip.m_SampleArraySize = 4;
    c->m_Clip->m_DenseClip.m_SampleArray[3] = 9.5f;
    ValueArrayConstant* binding = CreateValueArrayConstant(kFloatType, 3, alloc);
    binding->m_ValueArray[1].m_ID = 77;
    c->m_Clip->m_Binding = binding;
    c->m_ValueArrayDelta = alloc.ConstructArray<ValueDelta>(2, 4);
    c->m_ValueArrayDeltaCount = 2;
    c->m_ValueArrayDelta[1].m_Stop = 4;
    ExpectRoundTrips(*c, "ClipMuscleConstant", alloc);

    // Every stored word of the value constants is read (none keeps its start value).
    const dynamic_array<uint8_t> bytes = Write(*c, &alloc);
    ChainedAllocator other;
    ClipMuscleConstant back;
    ASSERT_TRUE(Read<BinaryReadTransfer>(back, bytes, &other));
    ASSERT_EQ(back.m_Clip->m_Binding->m_Count, 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(back.m_Clip->m_Binding->m_ValueArray[i].m_Type, uint32_t(kFloatType));
        // CreateValueArrayConstant numbers the entries, so 0, 1 and 2 are expected although the
        // case sets no index.
        EXPECT_EQ(back.m_Clip->m_Binding->m_ValueArray[i].m_Index, i);
    }
    EXPECT_EQ(back.m_Clip->m_Binding->m_ValueArray[1].m_ID, 77u);
    EXPECT_EQ(back.m_IndexArray[42], 3);
}

// A pose stored with 60 muscles: 52 kept, the translation degrees of freedom read after all 60.
struct LongPose
{
    rozezaz::math::xform m_RootX;
    rozezaz::math::float3 m_LookAtPosition;
    rozezaz::math::float4 m_LookAtWeight;
    // Vectors store their own element count, which lets this record write 60 muscles where the
    // current pose has a fixed array.
    std::vector<rozezaz::human::HumanGoal> m_GoalArray = std::vector<rozezaz::human::HumanGoal>(4);
    rozezaz::human::HandPose m_LeftHandPose, m_RightHandPose;
    std::vector<float> m_DoFArray = std::vector<float>(60, 0.5f);
    std::vector<rozezaz::math::float3> m_TDoFArray = std::vector<rozezaz::math::float3>(7, rozezaz::math::float3(1, 2, 3));
    // Claims the name of the current record, and Transfer uses its field names and order: the
    // plain read depends on the order.
    static const char* GetTypeString() { return "HumanPose"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(m_RootX, "m_RootX");
        t.Transfer(m_LookAtPosition, "m_LookAtPosition");
        t.Transfer(m_LookAtWeight, "m_LookAtWeight");
        t.Transfer(m_GoalArray, "m_GoalArray");
        t.Transfer(m_LeftHandPose, "m_LeftHandPose");
        t.Transfer(m_RightHandPose, "m_RightHandPose");
        t.Transfer(m_DoFArray, "m_DoFArray");
        t.Transfer(m_TDoFArray, "m_TDoFArray");
    }
};

TEST(RozezazMuscleClip, SixtyStoredMusclesKeep52AndReadOn)
{
    LongPose stored;
    // Index 51 is the last muscle kept. The reader must then step over 60 - 52 = 8 floats, or 32
    // bytes, to reach the count of the next array.
    stored.m_DoFArray[51] = 0.75f;
    const dynamic_array<uint8_t> bytes = Write(stored, nullptr);
    rozezaz::human::HumanPose pose;
    ASSERT_TRUE(Read<BinaryReadTransfer>(pose, bytes, nullptr));
    EXPECT_EQ(pose.m_DoFArray[51], 0.75f);
    // The last vector was stored as (1, 2, 3), so its z of 3 shows that the reader stood at the
    // right place to the end.
    EXPECT_EQ(pose.m_TDoFArray[6].z, 3.0f);
    TypeTree tree;
    Tree(stored, "HumanPose", tree);
    rozezaz::human::HumanPose byTree;
    ASSERT_TRUE(ReadByTree(byTree, "HumanPose", bytes, tree, nullptr));
    EXPECT_EQ(byTree.m_TDoFArray[6].y, 2.0f);
}

TEST(RozezazMuscleClip, VersionOneLoopBlendMeansLooping)
{
    ChainedAllocator alloc;
    ClipMuscleConstant c;
    c.m_LoopBlend = true;
    c.m_LoopTime = false;
    const dynamic_array<uint8_t> bytes = Write(c, &alloc);
    TypeTree tree;
    Tree(c, "ClipMuscleConstant", tree);
    // The bytes are the same in both rounds, with m_LoopTime stored as false. Only the version in
    // the tree's root node differs: 1 makes m_LoopTime come back true, 2 leaves it false.
    for (int16_t version : {int16_t(1), int16_t(2)})
    {
        tree.GetNode(0).version = version;
        ChainedAllocator a;
        ClipMuscleConstant back;
        ASSERT_TRUE(ReadByTree(back, "ClipMuscleConstant", bytes, tree, &a));
        EXPECT_EQ(back.m_LoopTime, version == 1) << "version " << version;
        EXPECT_TRUE(back.m_LoopBlend);
    }
}

// A stored 4 GB size reserves no more than the data could fill.
TEST(RozezazMuscleClip, AStoredSizeIsCappedByTheBytesLeft)
{
    ClipFields none;
    dynamic_array<uint8_t> bytes = Write(none, nullptr);
    const uint32_t huge = 0xFFFFFFF0u;
    // The size is the first field written, and the bytes carry no header, so it occupies the first
    // four bytes.
    std::memcpy(bytes.data(), &huge, 4);
    ClipFields back;
    ASSERT_TRUE(Read<BinaryReadTransfer>(back, bytes, nullptr));
    // The field keeps the stored number; the cap applies to the memory reserved, not to the value.
    EXPECT_EQ(back.size, huge);
    EXPECT_LE(back.alloc.GetTailCapacity(), 4096u);
    ASSERT_NE(back.constant, nullptr);
}
} // namespace
