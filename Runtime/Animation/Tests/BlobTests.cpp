/*
 * Checks the relocatable data blocks built on OffsetPtr: how they survive being copied as bytes,
 * and how they pass through the write, read and type tree transfers. The tests build values
 * directly or from a ChainedAllocator, send them through the Write, Read and Tree helpers, and
 * compare both the values and the byte counts. The allocator handed to a read decides whether
 * pointer targets can be created, so it has to outlive the objects read with it.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Animation/Rozezaz/AvatarConstant.h"
#include "Runtime/Animation/Tests/RozezazTestSupport.h"

namespace
{
using rozezaz::OffsetPtr;
using rozezaz::memory::ChainedAllocator;
using namespace rozezaz_test;

struct PointsAtNext
{
    OffsetPtr<int32_t> p;
    int32_t value = 0;
};

// An offset is counted from the pointer's own address: p lies at 0 and value at 8, so it stores 8.
// Offset 0 stands for null.
TEST(RozezazBlob, OffsetPtrHoldsTheDistanceAndSurvivesAByteCopy)
{
    alignas(16) unsigned char block[64] = {};
    PointsAtNext* a = new (block) PointsAtNext();
    EXPECT_EQ(a->p.GetOffset(), 0);
    EXPECT_EQ(a->p.Get(), nullptr);
    a->value = 42;
    a->p = &a->value;
    EXPECT_EQ(a->p.GetOffset(), 8);

    // The copied pointer still stores 8, but counts it from its new address and so finds the value
    // in this block. An absolute address would lead back to the first block.
    alignas(16) unsigned char other[64] = {};
    std::memcpy(other, block, sizeof(block));
    const PointsAtNext* b = reinterpret_cast<const PointsAtNext*>(other);
    ASSERT_NE(b->p.Get(), nullptr);
    EXPECT_EQ(b->p.Get(), &b->value);
    EXPECT_EQ(*b->p, 42);
}

// A whole constant laid out in one block and copied as bytes still reads.
TEST(RozezazBlob, ABlobCopiedAsBytesReadsTheSame)
{
    // The block is large enough to take the skeleton with its nodes, ids and axes together, which
    // the single byte copy below needs.
    ChainedAllocator alloc(1 << 16);
    rozezaz::skeleton::Skeleton* s = rozezaz::skeleton::SkeletonCreate(3, 1, alloc);
    for (uint32_t i = 0; i < 3; ++i)
    {
        s->m_Node[i].m_ParentId = static_cast<int32_t>(i) - 1;
        s->m_ID[i] = 100 + i;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(s);
    // The skeleton has one axes entry, so one past it ends the range; this relies on the axes
    // being laid out last.
    const uintptr_t end = reinterpret_cast<uintptr_t>(s->m_AxesArray.Get() + 1);
    dynamic_array<unsigned char> copy(kMemTempAlloc);
    copy.resize_uninitialized(end - start + 16);
    unsigned char* base = reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(copy.data()) + 15) & ~uintptr_t(15));
    // The copy starts at the same address modulo 16 as the source, so each member keeps its
    // alignment. A source at an address ending in 8 is copied to base + 8.
    const size_t shift = start & 15;
    std::memcpy(base + shift, s, end - start);
    const auto* c = reinterpret_cast<const rozezaz::skeleton::Skeleton*>(base + shift);
    ASSERT_EQ(c->m_Count, 3u);
    EXPECT_EQ(c->m_Node[2].m_ParentId, 1);
    EXPECT_EQ(c->m_ID[1], 101u);
    EXPECT_EQ(c->m_AxesArray[0].m_Type, 3u);
    // Equal values alone would also come from pointers still aimed at the source, so the address
    // has to differ too.
    EXPECT_NE(static_cast<const void*>(c->m_ID.Get()), static_cast<const void*>(s->m_ID.Get()));
}

// Writing changes the object: h starts with null parts and has default ones afterwards. The stream
// therefore holds every part, and reading it creates them in turn.
TEST(RozezazBlob, NullTargetsWriteAndReadBackAsDefaultInstances)
{
    ChainedAllocator alloc;
    rozezaz::human::Human h;
    ASSERT_TRUE(h.m_LeftHand.IsNull());
    const dynamic_array<uint8_t> bytes = Write(h, &alloc);
    // The write gave every null part a default instance.
    EXPECT_FALSE(h.m_Skeleton.IsNull());

    rozezaz::human::Human back;
    ASSERT_TRUE(Read<BinaryReadTransfer>(back, bytes, &alloc));
    ASSERT_FALSE(back.m_LeftHand.IsNull());
    ASSERT_FALSE(back.m_RightHand.IsNull());
    for (int i = 0; i < rozezaz::human::Hand::kBones; ++i)
    {
        EXPECT_EQ(back.m_LeftHand->m_HandBoneIndex[i], -1);
        EXPECT_EQ(back.m_RightHand->m_HandBoneIndex[i], -1);
    }
    ASSERT_FALSE(back.m_Skeleton.IsNull());
    EXPECT_EQ(back.m_Skeleton->m_Count, 0u);
    EXPECT_TRUE(back.m_Skeleton->m_Node.IsNull());
    // A skeleton that exists but has no nodes counts as no skeleton, so a non-null pointer is not
    // enough for callers to test.
    EXPECT_FALSE(rozezaz::human::HasSkeleton(&back));

    // Without an allocator the parts stay null and the stream stays in step.
    rozezaz::human::Human none;
    ASSERT_TRUE(Read<BinaryReadTransfer>(none, bytes, nullptr));
    EXPECT_TRUE(none.m_Skeleton.IsNull());
    EXPECT_FLOAT_EQ(none.m_Scale, 1.0f);
}

// The field after the hand shows whether a reader stopped at the right byte: if surplus elements
// were left unread, it would receive one of them.
struct HandThenValue
{
    rozezaz::human::Hand hand;
    int32_t after = 0;
    static const char* GetTypeString() { return "HandThenValue"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(hand, "hand");
        t.Transfer(after, "after");
    }
};

// Capacity 15 stored with 17 keeps 15 and reads the next field from the right place.
TEST(RozezazBlob, AStaticVectorStoredLongerIsCutAndPassedOver)
{
    // The stream is the count 17, the values 0 to 160 in tens, then 777.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    auto put = [&](int32_t v) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), b, b + 4);
    };
    put(17);
    for (int32_t i = 0; i < 17; ++i)
        put(i * 10);
    put(777);
    HandThenValue r;
    ASSERT_TRUE(Read<BinaryReadTransfer>(r, bytes, nullptr));
    for (int32_t i = 0; i < 15; ++i)
        EXPECT_EQ(r.hand.m_HandBoneIndex[i], i * 10);
    EXPECT_EQ(r.after, 777);

    // The same bytes go through the reader driven by a type tree, which must also drop 150 and 160
    // and land on 777.
    TypeTree tree;
    HandThenValue shape;
    Tree(shape, "HandThenValue", tree);
    HandThenValue byTree;
    ASSERT_TRUE(ReadByTree(byTree, "HandThenValue", bytes, tree, nullptr));
    EXPECT_EQ(byTree.hand.m_HandBoneIndex[14], 140);
    EXPECT_EQ(byTree.after, 777);

    // Written, the count is the capacity.
    const dynamic_array<uint8_t> out = Write(r, nullptr);
    // The surplus is gone for good: 4 + 60 + 4 = 68 bytes are written where 76 were read.
    int32_t stored = 0;
    std::memcpy(&stored, out.data(), 4);
    EXPECT_EQ(stored, 15);
    EXPECT_EQ(out.size(), 4u + 15 * 4 + 4);
}

// A type tree describes the type and not one object, so null pointers must be described as fully
// as set ones. If they were not, the layout would vary with the instance.
TEST(RozezazBlob, TheTypeTreeDoesNotDependOnNullTargets)
{
    ChainedAllocator alloc;
    rozezaz::animation::AvatarConstant empty;
    rozezaz::animation::AvatarConstant filled;
    filled.m_AvatarSkeleton = rozezaz::skeleton::SkeletonCreate(4, 2, alloc);
    filled.m_Human = alloc.Construct<rozezaz::human::Human>(16);
    TypeTree a, b;
    Tree(empty, "AvatarConstant", a);
    Tree(filled, "AvatarConstant", b);
    EXPECT_TRUE(TypeTreeEquals(a, b));
    core::string dump;
    DumpTypeTree(a, dump);
    // The blocks as stored: pointer targets under "data", arrays as vectors.
    EXPECT_NE(dump.find("OffsetPtr m_AvatarSkeleton"), core::string::npos) << dump.c_str();
    EXPECT_NE(dump.find("Skeleton data"), core::string::npos);
    EXPECT_NE(dump.find("staticvector m_HumanBoneIndex"), core::string::npos);
    EXPECT_NE(dump.find("vector m_SkeletonNameIDArray"), core::string::npos);
}

// The four bytes are the zero count. Reading them leaves the array null even though an allocator
// is at hand.
TEST(RozezazBlob, AnEmptyBlobArrayStoresOnlyItsCount)
{
    rozezaz::skeleton::SkeletonPose pose;
    const dynamic_array<uint8_t> bytes = Write(pose, nullptr);
    ASSERT_EQ(bytes.size(), 4u);
    rozezaz::skeleton::SkeletonPose back;
    ChainedAllocator alloc;
    ASSERT_TRUE(Read<BinaryReadTransfer>(back, bytes, &alloc));
    EXPECT_EQ(back.m_Count, 0u);
    EXPECT_TRUE(back.m_X.IsNull());
}

// A count bigger than the bytes could hold is refused before anything is sized.
TEST(RozezazBlob, HostileCountsAreBoundedByTheBytesLeft)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    const int32_t huge = 0x3FFFFFFF;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&huge);
    bytes.insert(bytes.end(), b, b + 4);
    // The buffer is 64 bytes in total, so 60 follow the count and 1073741823 elements could not
    // fit even at one byte each.
    bytes.resize(64, 0);
    ChainedAllocator alloc;
    rozezaz::skeleton::SkeletonPose pose;
    EXPECT_FALSE(Read<BinaryReadTransfer>(pose, bytes, &alloc));
    EXPECT_EQ(pose.m_Count, 0u);
    // No block was ever requested, which shows that the refusal came before the allocation and not
    // after a failed one.
    EXPECT_EQ(alloc.GetBlockCount(), 0u);
}
} // namespace
