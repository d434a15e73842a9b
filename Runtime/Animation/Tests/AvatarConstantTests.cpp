/*
 * Checks the constant data of humans and avatars: defaults, the index maps between skeletons, and
 * reading of current and older stored forms. The tests build tiny skeletons whose nodes are known
 * by id, let CreateAvatarConstant derive the maps from matching ids, and compare single entries.
 * For older forms they write a constant in today's layout, change the version or field names in
 * its type tree, and read it back through that tree. Objects come from a ChainedAllocator that
 * stays in scope while they are used, and are not released one by one.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/Rozezaz/AvatarConstant.h"
#include "Runtime/Animation/Tests/RozezazTestSupport.h"

namespace
{
using namespace rozezaz::skeleton;
using rozezaz::animation::AvatarConstant;
using rozezaz::animation::CreateAvatarConstant;
using rozezaz::human::Human;
using rozezaz::math::float3;
using rozezaz::math::xform;
using rozezaz::memory::ChainedAllocator;
using namespace rozezaz_test;

// Builds a flat skeleton: node 0 is the root with parent -1 and the other nodes hang directly
// below it. The ids {3, 9, 7} give the parents -1, 0, 0.
Skeleton* WithIDs(std::initializer_list<uint32_t> ids, ChainedAllocator& alloc)
{
    Skeleton* s = SkeletonCreate(static_cast<uint32_t>(ids.size()), 0, alloc);
    uint32_t i = 0;
    for (uint32_t id : ids)
    {
        s->m_Node[i].m_ParentId = i == 0 ? -1 : 0;
        // The index moves on here, after both arrays were filled for the same node.
        s->m_ID[i++] = id;
    }
    return s;
}

TEST(RozezazHuman, DefaultsAndMasses)
{
    Human h;
    float sum = 0;
    for (float m : h.m_HumanBoneMass)
        sum += m;
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    // Masses are stored as fractions of the whole body: 12 of 82.5 gives about 0.145 for the hips,
    // and the sum over the bones is 1.
    EXPECT_NEAR(h.m_HumanBoneMass[rozezaz::human::kHips], 12.0f / 82.5f, 1e-7f);
    EXPECT_EQ(h.m_HumanBoneMass[rozezaz::human::kLeftEye], 0.0f);
    EXPECT_EQ(h.m_HumanBoneMass[rozezaz::human::kJaw], 0.0f);
    // -1 marks a bone or collider without a node.
    EXPECT_EQ(h.m_HumanBoneIndex[5], -1);
    EXPECT_EQ(h.m_ColliderIndex[23], -1);
    EXPECT_FLOAT_EQ(h.m_ArmStretch, 0.05f);
    EXPECT_FALSE(rozezaz::human::HasSkeleton(&h));
    EXPECT_STREQ(rozezaz::human::BoneName(13), "LeftUpperArm");
    EXPECT_EQ(rozezaz::human::BoneFromName("Jaw"), 23);
    // An unknown name answers -1, so the result must be checked before it is used as an index.
    EXPECT_EQ(rozezaz::human::BoneFromName("Tail"), -1);
}

// Writes a Human whose bone index array is a vector, so it can hold one entry more than the 24
// that are kept. The scale behind it shows where reading goes on.
struct LongBoneIndex
{
    std::vector<int32_t> m_HumanBoneIndex;
    float m_Scale = 2.5f;
    static const char* GetTypeString() { return "Human"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(m_HumanBoneIndex, "m_HumanBoneIndex");
        t.Transfer(m_Scale, "m_Scale");
    }
};

TEST(RozezazHuman, TwentyFiveStoredBoneIndicesReadTheFirst24)
{
    LongBoneIndex stored;
    // Entry i holds i + 1, so the last one kept, entry 23, must read 24, and the surplus entry
    // holds 25.
    for (int32_t i = 0; i < 25; ++i)
        stored.m_HumanBoneIndex.push_back(i + 1);
    const dynamic_array<uint8_t> bytes = Write(stored, nullptr);
    TypeTree tree;
    Tree(stored, "Human", tree);
    ChainedAllocator alloc;
    Human h;
    ASSERT_TRUE(ReadByTree(h, "Human", bytes, tree, &alloc));
    EXPECT_EQ(h.m_HumanBoneIndex[23], 24);
    EXPECT_FLOAT_EQ(h.m_Scale, 2.5f);   // the field after the 25 entries
}

Human* MakeHuman(ChainedAllocator& alloc)
{
    Human* h = alloc.Construct<Human>(16);
    // The ids overlap with the avatar skeletons of the tests below, which contain 7 and 9 in
    // another order.
    h->m_Skeleton = WithIDs({7, 9}, alloc);
    h->m_SkeletonPose = SkeletonPoseCreate(*h->m_Skeleton, alloc);
    // Only the left hand is made; the right one stays unset, so the round trip can show what a
    // read puts in its place.
    h->m_LeftHand = alloc.Construct<rozezaz::human::Hand>(4);
    h->m_HumanBoneIndex[rozezaz::human::kHips] = 0;
    h->m_HumanBoneIndex[rozezaz::human::kSpine] = 1;
    // These settings differ from an empty human, so a field lost in a round trip is noticed.
    h->m_HasTDoF = true;
    h->m_HandlesCount = 1;
    h->m_Handles = alloc.ConstructArray<rozezaz::human::Handle>(1, 16);
    h->m_Handles[0].m_ID = 77;
    return h;
}

TEST(RozezazAvatarConstant, CreationBuildsTheIndexArrays)
{
    ChainedAllocator alloc;
    Skeleton* avatar = WithIDs({3, 9, 7}, alloc);
    Human* h = MakeHuman(alloc);
    // Nodes are matched by id. The human's 7 and 9 are avatar nodes 2 and 1, so the forward map is
    // {2, 1}. Seen from the avatar's 3, 9, 7 the reverse map is {-1, 1, 0}.
    AvatarConstant* c = CreateAvatarConstant(avatar, SkeletonPoseCreate(*avatar, alloc), SkeletonPoseCreate(*avatar, alloc), h, nullptr, -1, xform(), alloc);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isHuman());
    ASSERT_EQ(c->m_HumanSkeletonIndexCount, 2u);
    EXPECT_EQ(c->m_HumanSkeletonIndexArray[0], 2);
    EXPECT_EQ(c->m_HumanSkeletonIndexArray[1], 1);
    // The reverse map has one entry per avatar node, and -1 where the human has no such node.
    ASSERT_EQ(c->m_HumanSkeletonReverseIndexCount, 3u);
    EXPECT_EQ(c->m_HumanSkeletonReverseIndexArray[0], -1);
    EXPECT_EQ(c->m_HumanSkeletonReverseIndexArray[1], 1);
    EXPECT_EQ(c->m_HumanSkeletonReverseIndexArray[2], 0);
    // Null means that no index was found to be out of order.
    EXPECT_EQ(rozezaz::animation::AvatarConstantCheckIndices(*c), nullptr);

    // Two human nodes of one id: both the first match, the reverse the later.
    Human* twin = alloc.Construct<Human>(16);
    twin->m_Skeleton = WithIDs({9, 9}, alloc);
    AvatarConstant* d = CreateAvatarConstant(avatar, nullptr, nullptr, twin, nullptr, -1, xform(), alloc);
    EXPECT_EQ(d->m_HumanSkeletonIndexArray[0], 1);
    EXPECT_EQ(d->m_HumanSkeletonIndexArray[1], 1);
    // The value is 1 and not 0: the second human node has replaced the first in the reverse map.
    EXPECT_EQ(d->m_HumanSkeletonReverseIndexArray[1], 1);

    // The animator's default constant: nothing, not humanoid.
    AvatarConstant* none = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), alloc);
    EXPECT_FALSE(none->isHuman());
    EXPECT_EQ(none->m_RootMotionBoneIndex, -1);
    EXPECT_TRUE(none->m_HumanSkeletonIndexArray.IsNull());
    rozezaz::memory::RozezazAllocator heap(kMemAnimation);
    // Made from a heap allocator, so it has to be released explicitly and through the same
    // allocator. Destroying null is allowed.
    AvatarConstant* released = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), heap);
    rozezaz::animation::DestroyAvatarConstant(released, heap);
    rozezaz::animation::DestroyAvatarConstant(nullptr, heap);
}

TEST(RozezazAvatarConstant, RoundTripsThroughEveryBackEnd)
{
    ChainedAllocator alloc;
    Skeleton* avatar = WithIDs({3, 9, 7}, alloc);
    SkeletonPose* pose = SkeletonPoseCreate(*avatar, alloc);
    // A value that is easy to recognise in the last node, so a pose that came back as the default
    // would differ.
    pose->m_X[2].t = float3(0.25f, 1.5f, -2);
    // Ids 3 and 9 are the avatar's nodes 0 and 1, so the root-motion map has two entries and entry
    // 1 is 1.
    Skeleton* rootSkeleton = WithIDs({3, 9}, alloc);
    AvatarConstant* generic = CreateAvatarConstant(avatar, pose, nullptr, nullptr, rootSkeleton, 1, xform(float3(1, 2, 3), rozezaz::math::quatIdentity(), float3(1, 1, 1)), alloc);
    ASSERT_EQ(generic->m_RootMotionSkeletonIndexCount, 2u);
    EXPECT_EQ(generic->m_RootMotionSkeletonIndexArray[1], 1);
    ExpectRoundTrips(*generic, "AvatarConstant", alloc);

    AvatarConstant* humanoid = CreateAvatarConstant(avatar, pose, pose, MakeHuman(alloc), nullptr, -1, xform(), alloc);
    ExpectRoundTrips(*humanoid, "AvatarConstant", alloc);

    // A plain read gives every pointer a target; the human stays humanoid.
    const dynamic_array<uint8_t> bytes = Write(*humanoid, &alloc);
    // A second allocator receives what the read creates, apart from the objects that were written.
    ChainedAllocator other;
    AvatarConstant back;
    ASSERT_TRUE(Read<BinaryReadTransfer>(back, bytes, &other));
    EXPECT_TRUE(back.isHuman());
    EXPECT_FALSE(back.m_RootMotionSkeletonPose.IsNull());
    EXPECT_EQ(back.m_Human->m_Handles[0].m_ID, 77u);
    EXPECT_TRUE(back.m_Human->m_HasTDoF);
    // MakeHuman left this hand unset; the read creates one with default indices.
    EXPECT_EQ(back.m_Human->m_RightHand->m_HandBoneIndex[0], -1);
}

// Keeps the bytes together with the tree that describes them, since ReadByTree needs both to
// match.
struct Stored
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes{kMemTempAlloc};
};

Stored StoreWithVersion(AvatarConstant& c, int version, ChainedAllocator& alloc)
{
    Stored s;
    s.bytes = Write(c, &alloc);
    Tree(c, "AvatarConstant", s.tree);
    // Node 0 is the AvatarConstant itself. Only its version number changes while the bytes keep
    // the present layout, so a conversion seen below is caused by the version alone.
    s.tree.GetNode(0).version = static_cast<int16_t>(version);
    return s;
}

TEST(RozezazAvatarConstant, OlderStoredVersionsAreConverted)
{
    ChainedAllocator alloc;
    Skeleton* avatar = WithIDs({3, 9, 7}, alloc);
    SkeletonPose* pose = SkeletonPoseCreate(*avatar, alloc);
    pose->m_X[1].t = float3(0, 4, 0);
    // Has a root-motion bone, index 2, but no root-motion skeleton, which is the state the
    // conversion from version 1 completes.
    AvatarConstant* generic = CreateAvatarConstant(avatar, pose, nullptr, nullptr, nullptr, 2, xform(), alloc);

    // Version 1 with a root-motion bone: a copy of the avatar skeleton and an identity map.
    Stored v1 = StoreWithVersion(*generic, 1, alloc);
    ChainedAllocator a1;
    AvatarConstant r1;
    ASSERT_TRUE(ReadByTree(r1, "AvatarConstant", v1.bytes, v1.tree, &a1));
    ASSERT_FALSE(r1.m_RootMotionSkeleton.IsNull());
    ASSERT_EQ(r1.m_RootMotionSkeleton->m_Count, 3u);
    EXPECT_EQ(r1.m_RootMotionSkeleton->m_ID[2], 7u);
    ASSERT_EQ(r1.m_RootMotionSkeletonIndexCount, 3u);
    EXPECT_EQ(r1.m_RootMotionSkeletonIndexArray[2], 2);
    // The pose is copied along with the skeleton: 4 is the height set on node 1 of the avatar's
    // pose.
    EXPECT_FLOAT_EQ(r1.m_RootMotionSkeletonPose->m_X[1].t.y, 4.0f);

    // Version 1 without a bone, and version 3: nothing added.
    generic->m_RootMotionBoneIndex = -1;
    Stored v1none = StoreWithVersion(*generic, 1, alloc);
    ChainedAllocator a2;
    AvatarConstant r2;
    ASSERT_TRUE(ReadByTree(r2, "AvatarConstant", v1none.bytes, v1none.tree, &a2));
    EXPECT_EQ(r2.m_RootMotionSkeletonIndexCount, 0u);
    // The skeleton pointer does have a target after the read, but one without nodes.
    EXPECT_EQ(r2.m_RootMotionSkeleton->m_Count, 0u);

    // Version 2 of a humanoid: the reverse array rebuilt from the stored map.
    AvatarConstant* humanoid = CreateAvatarConstant(avatar, pose, nullptr, MakeHuman(alloc), nullptr, -1, xform(), alloc);
    // Count and pointer are cleared together, so just the forward map {2, 1} is stored.
    humanoid->m_HumanSkeletonReverseIndexCount = 0;
    humanoid->m_HumanSkeletonReverseIndexArray = nullptr;
    Stored v2 = StoreWithVersion(*humanoid, 2, alloc);
    ChainedAllocator a3;
    AvatarConstant r3;
    ASSERT_TRUE(ReadByTree(r3, "AvatarConstant", v2.bytes, v2.tree, &a3));
    // The size comes from the avatar's three nodes, and inverting {2, 1} puts human node 0 at
    // entry 2 and leaves entry 0 at -1.
    ASSERT_EQ(r3.m_HumanSkeletonReverseIndexCount, 3u);
    EXPECT_EQ(r3.m_HumanSkeletonReverseIndexArray[0], -1);
    EXPECT_EQ(r3.m_HumanSkeletonReverseIndexArray[2], 0);
    // The same data marked as version 3 stays empty, so the rebuilding depends on the version and
    // not on a missing array.
    Stored v3 = StoreWithVersion(*humanoid, 3, alloc);
    ChainedAllocator a4;
    AvatarConstant r4;
    ASSERT_TRUE(ReadByTree(r4, "AvatarConstant", v3.bytes, v3.tree, &a4));
    EXPECT_EQ(r4.m_HumanSkeletonReverseIndexCount, 0u);
}

TEST(RozezazAvatarConstant, OldFieldNamesAreReadUnderTheNewOnes)
{
    // The renames must be known before the read below, which looks up stored fields by name.
    rozezaz::animation::RegisterAvatarConstantRenames();
    ChainedAllocator alloc;
    Skeleton* avatar = WithIDs({3, 9, 7}, alloc);
    SkeletonPose* pose = SkeletonPoseCreate(*avatar, alloc);
    pose->m_X[2].t = float3(5, 0, 0);
    AvatarConstant* c = CreateAvatarConstant(avatar, pose, nullptr, nullptr, nullptr, -1, xform(), alloc);
    Stored s = StoreWithVersion(*c, 3, alloc);
    const int skeletonNode = FindNode(s.tree, "m_AvatarSkeleton");
    const int poseNode = FindNode(s.tree, "m_AvatarSkeletonPose");
    // Node 0 is the constant itself, so a field that was found has an index above 0.
    ASSERT_GT(skeletonNode, 0);
    // Changes the names in the tree and leaves the bytes alone, so the fields can be found only
    // through the registered renames.
    s.tree.SetFieldName(static_cast<size_t>(skeletonNode), "m_Skeleton");
    s.tree.SetFieldName(static_cast<size_t>(poseNode), "m_SkeletonPose");
    ChainedAllocator a;
    AvatarConstant r;
    ASSERT_TRUE(ReadByTree(r, "AvatarConstant", s.bytes, s.tree, &a));
    ASSERT_FALSE(r.m_AvatarSkeleton.IsNull());
    EXPECT_EQ(r.m_AvatarSkeleton->m_ID[1], 9u);
    // Checking an id and a position shows that skeleton and pose each reached their own field.
    EXPECT_FLOAT_EQ(r.m_AvatarSkeletonPose->m_X[2].t.x, 5.0f);
}
} // namespace
