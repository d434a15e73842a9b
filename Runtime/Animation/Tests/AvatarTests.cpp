/*
 * Checks how an Avatar is written to bytes, read back and announced to its users. Fill builds a
 * small avatar in memory, WriteObjectToVector turns it into a stream, and a second avatar from
 * NewAvatar reads that stream, in several tests after bytes at known offsets have been patched.
 * Those offsets follow the exact stream layout, so a change to the avatar's serialized fields
 * moves them. A global test environment sets up the animation classes before the tests create
 * objects.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using namespace rozezaz::skeleton;
using rozezaz::animation::AvatarConstant;
using rozezaz::math::xform;

struct AnimationEnvironment : ::testing::Environment
{
    void SetUp() override { InitializeAnimationModuleClasses(); }
};
// Registered during static initialization, because GoogleTest must know an environment before
// RUN_ALL_TESTS starts. GoogleTest then owns the object and deletes it; the variable exists only
// for its initializer.
[[maybe_unused]] ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new AnimationEnvironment);

// Avatars made by CreateObjectFromCode end through DestroyObject rather than delete. The user
// notification test relies on this when it resets its pointer.
struct AvatarDeleter
{
    void operator()(Avatar* a) const { DestroyObject(a); }
};
typedef std::unique_ptr<Avatar, AvatarDeleter> AvatarPtr;

AvatarPtr NewAvatar(const char* name)
{
    Avatar* a = CreateObjectFromCode<Avatar>();
    a->SetName(name);
    return AvatarPtr(a);
}

// Three avatar nodes (ids 3, 9, 7); a human of three nodes when asked.
void Fill(Avatar& avatar, bool humanoid)
{
    // The skeletons, poses, human and constant all come from the avatar's own allocator, so their
    // memory belongs to the avatar and nothing here frees it.
    rozezaz::memory::ChainedAllocator& alloc = avatar.GetAllocator();
    Skeleton* s = SkeletonCreate(3, 0, alloc);
    const uint32_t ids[3] = {3, 9, 7};
    for (uint32_t i = 0; i < 3; ++i)
    {
        // Parents -1, 0, 1 make a plain chain with node 0 as its root.
        s->m_Node[i].m_ParentId = static_cast<int32_t>(i) - 1;
        s->m_ID[i] = ids[i];
    }
    rozezaz::human::Human* h = nullptr;
    if (humanoid)
    {
        h = alloc.Construct<rozezaz::human::Human>(16);
        Skeleton* hs = SkeletonCreate(3, 0, alloc);
        for (uint32_t i = 0; i < 3; ++i)
        {
            hs->m_Node[i].m_ParentId = static_cast<int32_t>(i) - 1;
            // The human lists the ids in reverse, 7, 9, 3, so human nodes 0, 1, 2 match avatar
            // nodes 2, 1, 0. An index array that merely counted up would fail the tests that look
            // at it.
            hs->m_ID[i] = ids[2 - i];
        }
        h->m_Skeleton = hs;
        h->m_SkeletonPose = SkeletonPoseCreate(*hs, alloc);
        // Every bone retargeting needs, on the two non-root nodes.
        for (int32_t b = 0; b < rozezaz::human::kLastBone; ++b)
            if (rozezaz::human::BoneIsRequired(b))
                h->m_HumanBoneIndex[b] = 1 + (b & 1);
    }
    // Without a humanoid, h is still null here and the constant describes a generic avatar.
    AvatarConstant* c = rozezaz::animation::CreateAvatarConstant(s, SkeletonPoseCreate(*s, alloc), SkeletonPoseCreate(*s, alloc), h, nullptr, -1, xform(), alloc);
    avatar.SetAvatarConstant(c, 0);
    avatar.SetTOS({{3, "Root"}, {9, "Root/Hips"}});
}

// Writes in the host's byte order; the caller must keep at + 4 within the buffer.
void PutU32(dynamic_array<uint8_t>& bytes, size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

TEST(AvatarAsset, RoundTripsAndReportsHumanoid)
{
    AvatarPtr a = NewAvatar("Walker");
    Fill(*a, true);
    ASSERT_TRUE(a->IsHuman());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*a, bytes);

    AvatarPtr b = NewAvatar("");
    ASSERT_TRUE(ReadObjectFromVector(*b, bytes));
    EXPECT_STREQ(b->GetName(), "Walker");
    ASSERT_TRUE(b->IsHuman());
    // Human node 0 carries id 7, which is avatar node 2.
    EXPECT_EQ(b->GetAvatarConstant()->m_HumanSkeletonIndexArray[0], 2);
    EXPECT_EQ(b->GetTOS().at(9), "Root/Hips");
    // Writing the loaded copy again must give identical bytes, which also covers the fields not
    // compared by name above.
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToVector(*b, again);
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(std::memcmp(again.data(), bytes.data(), bytes.size()), 0);

    // A new avatar has no constant at all, so IsHuman has to answer false without one.
    AvatarPtr none = NewAvatar("Empty");
    EXPECT_FALSE(none->IsHuman());
    EXPECT_EQ(none->GetAvatarConstant(), nullptr);
}

// The stream: name "Bad" (8 bytes), m_AvatarSize (4), then the avatar skeleton's
// node count (4), its three nodes (24) and the id count.
TEST(AvatarAsset, DifferingNodeAndIdCountsRefuseTheAvatar)
{
    AvatarPtr a = NewAvatar("Bad");
    Fill(*a, false);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*a, bytes);
    uint32_t stored = 0;
    // The id count sits at 8 + 4 + 4 + 24 = 40. Reading it first makes the test stop here if the
    // layout has moved, instead of patching some other field.
    std::memcpy(&stored, bytes.data() + 40, 4);
    ASSERT_EQ(stored, 3u);
    PutU32(bytes, 40, 2);
    // One id goes with the lowered count, so the rest of the stream stays in step and the mismatch
    // of 3 nodes to 2 ids is the one thing wrong.
    bytes.erase(bytes.begin() + 44, bytes.begin() + 48);

    LogCapture log;
    AvatarPtr b = NewAvatar("");
    ReadObjectFromVector(*b, bytes);
    EXPECT_EQ(b->GetAvatarConstant(), nullptr);
    EXPECT_FALSE(b->IsHuman());
    EXPECT_TRUE(log.ExpectMessages({"Avatar 'Bad' is not used: skeleton stores 3 nodes (\"m_Node\") but 2 ids (\"m_ID\")."}));
}

TEST(AvatarAsset, AStoredBlobSizeIsCappedByTheBytesLeft)
{
    AvatarPtr a = NewAvatar("Big");
    Fill(*a, false);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*a, bytes);
    // The size follows the padded name, "Big" taking 4 bytes of length and 4 of text, so it is at
    // offset 8.
    PutU32(bytes, 8, 0xFFFFFFFFu);
    AvatarPtr b = NewAvatar("");
    ASSERT_TRUE(ReadObjectFromVector(*b, bytes));
    ASSERT_NE(b->GetAvatarConstant(), nullptr);
    // The stored size asks for almost 4 GiB, yet the allocator must stay within 4096 bytes while
    // the avatar itself still loads whole.
    EXPECT_LE(b->GetAllocator().GetTailCapacity(), 4096u);
    EXPECT_EQ(b->GetAvatarConstant()->m_AvatarSkeleton->m_ID[2], 7u);
}

TEST(AvatarAsset, DuplicateNameIdsKeepTheFirst)
{
    AvatarPtr a = NewAvatar("Names");
    Fill(*a, false);
    a->SetTOS({{5, "first"}});
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*a, bytes);
    // The map is last: count, id, length, "first" and its padding.
    const size_t countAt = bytes.size() - (4 + 4 + 4 + 8);
    // The count goes from 1 to 2 and a second entry is appended with the same id 5, its length 6,
    // "second" and two bytes of padding.
    PutU32(bytes, countAt, 2);
    const uint8_t extra[] = {5, 0, 0, 0, 6, 0, 0, 0, 's', 'e', 'c', 'o', 'n', 'd', 0, 0};
    bytes.insert(bytes.end(), extra, extra + sizeof(extra));
    AvatarPtr b = NewAvatar("");
    ASSERT_TRUE(ReadObjectFromVector(*b, bytes));
    ASSERT_EQ(b->GetTOS().size(), 1u);
    EXPECT_EQ(b->GetTOS().at(5), "first");
}

TEST(AvatarAsset, AStaleHumanIndexArrayIsRebuilt)
{
    AvatarPtr a = NewAvatar("Stale");
    Fill(*a, true);
    AvatarConstant* c = const_cast<AvatarConstant*>(a->GetAvatarConstant());
    // The stored array now covers 2 nodes while the human skeleton has 3. Loading must notice the
    // difference and match the ids afresh, giving 2, 1, 0.
    c->m_HumanSkeletonIndexCount = 2;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*a, bytes);
    AvatarPtr b = NewAvatar("");
    ASSERT_TRUE(ReadObjectFromVector(*b, bytes));
    ASSERT_TRUE(b->IsHuman());
    const AvatarConstant* r = b->GetAvatarConstant();
    ASSERT_EQ(r->m_HumanSkeletonIndexCount, 3u);
    EXPECT_EQ(r->m_HumanSkeletonIndexArray[0], 2);
    EXPECT_EQ(r->m_HumanSkeletonIndexArray[1], 1);
    EXPECT_EQ(r->m_HumanSkeletonIndexArray[2], 0);
}
// Cut and damaged copies of a humanoid avatar's stream, through both readers: each
// read ends, and a constant that is kept passed the checks the evaluation relies on.
TEST(AvatarAsset, DamagedStreamsEndCleanly)
{
    AvatarPtr a = NewAvatar("Damaged");
    Fill(*a, true);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*a, bytes);
    LogCapture quiet;
    // The swapped pass gets the same bytes, not reordered ones, so its counts arrive with their
    // bytes reversed: a stored 3 reads as 0x03000000. The read's result is ignored, since either
    // outcome is allowed as long as a kept constant passes the index check.
    auto readBoth = [](const dynamic_array<uint8_t>& data) {
        for (int swapped = 0; swapped < 2; ++swapped)
        {
            AvatarPtr b = NewAvatar("");
            if (swapped)
                ReadObjectFromVectorSwapped(*b, data);
            else
                ReadObjectFromVector(*b, data);
            if (const AvatarConstant* c = b->GetAvatarConstant())
            {
                EXPECT_EQ(rozezaz::animation::AvatarConstantCheckIndices(*c), nullptr);
            }
        }
    };
    // Starts with an empty stream; steps of 3 put the cuts inside four-byte fields as well as
    // between them.
    for (size_t cut = 0; cut < bytes.size(); cut += 3)
    {
        dynamic_array<uint8_t> part(kMemTempAlloc);
        part.assign(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut));
        readBoth(part);
    }
    // One byte is changed at a time. As the high byte of a little-endian number, 0xFF makes it
    // negative and 0x7F makes it huge, while 0x02 in the low byte gives a small, believable wrong
    // count or index.
    for (size_t at = 0; at < bytes.size(); ++at)
        for (uint8_t value : {uint8_t(0xFF), uint8_t(0x7F), uint8_t(0x02)})
        {
            dynamic_array<uint8_t> damaged(kMemTempAlloc);
            damaged.assign(bytes.begin(), bytes.end());
            damaged[at] = value;
            readBoth(damaged);
        }
}
// A human lacking a bone the retargeting reads unchecked is no humanoid.
TEST(AvatarAsset, AHumanWithoutARequiredBoneIsNotHumanoid)
{
    AvatarPtr a = NewAvatar("Handless");
    Fill(*a, true);
    // The bone is unmapped after Fill has built a complete human, so the left hand is the only
    // required bone lacking.
    const_cast<rozezaz::human::Human*>(a->GetAvatarConstant()->m_Human.Get())->m_HumanBoneIndex[rozezaz::human::kLeftHand] = -1;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*a, bytes);
    LogCapture log;
    AvatarPtr b = NewAvatar("");
    ASSERT_TRUE(ReadObjectFromVector(*b, bytes));
    ASSERT_NE(b->GetAvatarConstant(), nullptr) << "still a generic avatar";
    EXPECT_FALSE(b->IsHuman());
    EXPECT_TRUE(log.ExpectMessages({"Avatar 'Handless' is not humanoid: the human bone 'LeftHand' is not mapped."}));
}

// An avatar's users hear "OnDidModifyAvatar" when it has loaded and when it goes,
// the last user first; a clip stands in for an animator.
std::vector<Object*> g_AvatarUsersTold;
struct AvatarUserDeleter
{
    void operator()(Object* o) const { DestroyObject(o); }
};

TEST(AvatarAsset, ItsUsersHearOfItsLoadAndItsDestruction)
{
    // The callback captures nothing, so it records the receivers through the global list.
    RegisterMessageCallback(ClassID(AnimationClip), kMessageOnDidModifyAvatar, [](Object* r, int, MessageData&) { g_AvatarUsersTold.push_back(r); }, 0);
    BuildMessageTables();
    g_AvatarUsersTold.clear();
    AvatarPtr a = NewAvatar("Told");
    Fill(*a, false);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*a, bytes);

    // The clips are declared before their list nodes, so they are destroyed after them and a node
    // never outlives the object it names.
    std::unique_ptr<AnimationClip, AvatarUserDeleter> first(CreateObjectFromCode<AnimationClip>()), second(CreateObjectFromCode<AnimationClip>());
    UserListNode firstUse(first.get()), secondUse(second.get());
    AvatarPtr b = NewAvatar("");
    b->GetUserList().AddUser(firstUse);
    b->GetUserList().AddUser(secondUse);
    ASSERT_TRUE(ReadObjectFromVector(*b, bytes));
    EXPECT_TRUE(g_AvatarUsersTold.empty()) << "told before the load ended";
    // Reading alone tells nobody; the awake step sends the message, when the avatar's data is
    // complete.
    b->AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(g_AvatarUsersTold, (std::vector<Object*>{second.get(), first.get()}));
    b.reset();
    // The list now holds both rounds, load and destruction, each with the second user ahead of the
    // first. Destruction also unlinks the nodes, as the next check shows.
    EXPECT_EQ(g_AvatarUsersTold, (std::vector<Object*>{second.get(), first.get(), second.get(), first.get()}));
    EXPECT_FALSE(firstUse.IsInList());
    // The recorded pointers would dangle once the clips go at the end of this scope.
    g_AvatarUsersTold.clear();
}
} // namespace
