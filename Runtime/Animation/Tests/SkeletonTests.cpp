/*
 * Checks the skeleton records, their allocator and the pose arithmetic. Small skeletons are built
 * with numbered nodes, stored through the shared stream helpers, and compared after reading, also
 * from an older layout and from data with mismatched counts. Pose conversions between local and
 * global space are compared with GLM matrix products of the same transforms. The closing case
 * covers odd inputs: zero and negative scales, poses of different lengths and index maps between
 * two skeletons.
 */
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "Runtime/Animation/Rozezaz/Skeleton.h"
#include "Runtime/Animation/Tests/RozezazTestSupport.h"

namespace
{
using namespace rozezaz::skeleton;
using rozezaz::math::float3;
using rozezaz::math::float4;
using rozezaz::math::xform;
using rozezaz::memory::ChainedAllocator;
using namespace rozezaz_test;

// Parents have smaller indices than their children, so a single forward pass can compute globals.
// The first axes nodes get axes of their own; the rest have -1.
Skeleton* Chain(uint32_t n, ChainedAllocator& alloc, uint32_t axes = 0)
{
    Skeleton* s = SkeletonCreate(n, axes, alloc);
    for (uint32_t i = 0; i < n; ++i)
    {
        // A branching tree: each node under one of the two before it.
        s->m_Node[i].m_ParentId = i == 0 ? -1 : static_cast<int32_t>(i >= 2 && (i % 3) == 0 ? i - 2 : i - 1);
        s->m_Node[i].m_AxesId = i < axes ? static_cast<int32_t>(i) : -1;
        s->m_ID[i] = 1000 + i * 7;
    }
    return s;
}

// Varies position, axis, angle and scale with the index, so swapped nodes or fields do not compare
// equal. The scale differs per axis; callers that need products free of shear replace it.
xform Sample(uint32_t i)
{
    const float a = 0.3f + 0.17f * static_cast<float>(i);
    return xform(float3(0.1f * i, 1.0f - 0.05f * i, 0.2f), rozezaz::math::quatAxisAngle(float3(1, 2, 0.5f * i), a),
                 float3(1.0f + 0.01f * i, 0.9f, 1.1f));
}

TEST(RozezazSkeleton, CreateGivesDefaultsAndEmptyArraysAreNull)
{
    ChainedAllocator alloc;
    Skeleton* empty = SkeletonCreate(0, 0, alloc);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_Count, 0u);
    EXPECT_TRUE(empty->m_Node.IsNull());
    EXPECT_TRUE(empty->m_ID.IsNull());
    EXPECT_TRUE(empty->m_AxesArray.IsNull());
    // Looking up an identifier in an empty skeleton answers -1, although the id array is null.
    EXPECT_EQ(SkeletonFindNode(*empty, 5), -1);

    Skeleton* s = SkeletonCreate(2, 1, alloc);
    EXPECT_EQ(s->m_Node[1].m_ParentId, -1);
    EXPECT_EQ(s->m_Node[1].m_AxesId, -1);
    EXPECT_EQ(s->m_ID[1], 0u);
    const Axes& a = s->m_AxesArray[0];
    // The default limits are reversed, with the minimum at 1 and the maximum at -1.
    EXPECT_EQ(a.m_Limit.m_Min.x, 1.0f);
    EXPECT_EQ(a.m_Limit.m_Max.x, -1.0f);
    EXPECT_EQ(a.m_Length, 1.0f);
    EXPECT_EQ(a.m_Type, 3u);
    s->m_ID[0] = 9;
    s->m_ID[1] = 9;
    EXPECT_EQ(SkeletonFindNode(*s, 9), 0);   // duplicates: the first
}

TEST(RozezazSkeleton, RecordsRoundTripThroughEveryBackEnd)
{
    ChainedAllocator alloc;
    Skeleton* empty = SkeletonCreate(0, 0, alloc);
    ExpectRoundTrips(*empty, "Skeleton", alloc);
    const dynamic_array<uint8_t> zero = Write(*empty, &alloc);
    EXPECT_EQ(zero.size(), 12u);   // three counts of 0

    Skeleton* s = Chain(5, alloc, 2);
    s->m_AxesArray[1].m_Limit.m_Min = float3(-0.5f, -0.25f, -1);
    s->m_AxesArray[1].m_Length = 0.42f;
    s->m_AxesArray[1].m_Type = 1;
    ExpectRoundTrips(*s, "Skeleton", alloc);
    // In numbers: 12 for the three counts, 40 for nodes, 20 for ids and 152 for axes, 224 in all.
    // The 19 values are two rotations of 4, a sign of 3, limits of 6, a length and a type.
    EXPECT_EQ(Write(*s, &alloc).size(), 12u + 5 * 8 + 5 * 4 + 2 * 19 * 4);   // 19 values an Axes

    SkeletonPose* pose = SkeletonPoseCreate(*s, alloc);
    for (uint32_t i = 0; i < 5; ++i)
        pose->m_X[i] = Sample(i);
    ExpectRoundTrips(*pose, "SkeletonPose", alloc);
    // A count, then ten floats for each transform: 3 for position, 4 for rotation and 3 for scale,
    // with no padding stored. Five nodes make 204 bytes.
    EXPECT_EQ(Write(*pose, &alloc).size(), 4u + 5 * 40);
}

// An older Axes stored without m_Length and m_Type keeps their defaults.
struct OldAxes
{
    float4 m_PreQ = float4(0, 0, 0, 1);
    float4 m_PostQ = float4(0, 0, 0, 1);
    float3 m_Sgn = float3(1, 1, 1);
    Limit m_Limit;
    // Reports the current type name, as does OldSkeleton below, so the tree built from these
    // records looks like one stored for the real types.
    static const char* GetTypeString() { return "Axes"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(m_PreQ, "m_PreQ");
        t.Transfer(m_PostQ, "m_PostQ");
        t.Transfer(m_Sgn, "m_Sgn");
        t.Transfer(m_Limit, "m_Limit");
    }
};
struct OldSkeleton
{
    std::vector<Node> m_Node;
    std::vector<uint32_t> m_ID;
    std::vector<OldAxes> m_AxesArray;
    static const char* GetTypeString() { return "Skeleton"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(m_Node, "m_Node");
        t.Transfer(m_ID, "m_ID");
        t.Transfer(m_AxesArray, "m_AxesArray");
    }
};

TEST(RozezazSkeleton, AxesStoredWithoutLengthKeepTheDefaults)
{
    OldSkeleton old;
    old.m_Node.resize(1);
    old.m_ID.push_back(5);
    // Two entries, of which the second is checked: to reach it, the reader must step by the stored
    // 17 values (68 bytes) and not by the current 19.
    old.m_AxesArray.resize(2);
    old.m_AxesArray[1].m_Limit.m_Max = float3(0.5f, 0.6f, 0.7f);
    const dynamic_array<uint8_t> bytes = Write(old, nullptr);
    TypeTree tree;
    Tree(old, "Skeleton", tree);
    ChainedAllocator alloc;
    Skeleton s;
    // Reading by tree is needed here: the plain reader has no field names and could not tell that
    // two fields are absent.
    ASSERT_TRUE(ReadByTree(s, "Skeleton", bytes, tree, &alloc));
    ASSERT_EQ(s.m_AxesCount, 2u);
    EXPECT_EQ(s.m_AxesArray[1].m_Length, 1.0f);
    EXPECT_EQ(s.m_AxesArray[1].m_Type, 3u);
    EXPECT_EQ(s.m_AxesArray[1].m_Limit.m_Max.y, 0.6f);
    EXPECT_EQ(s.m_ID[0], 5u);
}

// Stored node and id counts that differ: the smaller one, and the fault reported.
TEST(RozezazSkeleton, DifferingNodeAndIdCountsAreCutAndReported)
{
    // Keeps the last reported fault so its text can be inspected, while memory still comes from
    // the base class.
    struct Recorder : ChainedAllocator
    {
        std::string fault;
        void ReportBlobFault(const char* text) override { fault = text; }
    };
    OldSkeleton old;
    old.m_Node.resize(3);
    old.m_ID = {1, 2};
    const dynamic_array<uint8_t> bytes = Write(old, nullptr);
    Recorder alloc;
    Skeleton s;
    // The mismatch does not count as a read error: Read still returns true, and the fault arrives
    // through the allocator.
    ASSERT_TRUE(Read<BinaryReadTransfer>(s, bytes, &alloc));
    EXPECT_EQ(s.m_Count, 2u);
    EXPECT_NE(alloc.fault.find("3 nodes"), std::string::npos) << alloc.fault;
    EXPECT_NE(alloc.fault.find("2 ids"), std::string::npos);
}

TEST(RozezazSkeleton, ChainedAllocatorBumpsAndChainsBlocks)
{
    ChainedAllocator a(4096);
    char* p3 = static_cast<char*>(a.Allocate(3, 4));
    char* p10 = static_cast<char*>(a.Allocate(10, 4));
    // The first request takes 3 bytes, and the second starts at the next multiple of its
    // alignment, which is 4.
    EXPECT_EQ(p10 - p3, 4);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p3) % 16, 0u);
    // Bigger than a block: a block of its own, then the next small one a further one.
    a.Allocate(10000, 16);
    EXPECT_EQ(a.GetBlockCount(), 2u);
    EXPECT_GE(a.GetTailCapacity(), 10000u);
    // The request fits into the first block's free space, yet a third block is expected:
    // allocation continues from the newest block and does not go back.
    a.Allocate(8, 8);
    EXPECT_EQ(a.GetBlockCount(), 3u);
    a.Deallocate(p3);   // no effect
    a.Release();
    EXPECT_EQ(a.GetBlockCount(), 0u);

    ChainedAllocator r(4096);
    r.Reserve(0);
    EXPECT_EQ(r.GetBlockCount(), 0u);
    r.Reserve(100);
    // Reserving makes a block of exactly the requested size, even below the block size given to
    // the constructor.
    EXPECT_EQ(r.GetTailCapacity(), 100u);
    // 200 bytes do not fit into the reserved 100, so the next block has the regular size of 4096.
    r.Allocate(200, 4);
    EXPECT_EQ(r.GetBlockCount(), 2u);
    EXPECT_EQ(r.GetTailCapacity(), 4096u);
}

// GLM's constructor takes w first, while float4 keeps it last.
glm::quat G(const float4& q) { return glm::quat(q.w, q.x, q.y, q.z); }
glm::vec3 G(const float3& v) { return glm::vec3(v.x, v.y, v.z); }
// Builds translation * rotation * scale. GLM matrices are stored by column, so scaling column c
// applies the scale along local axis c before the rotation.
glm::mat4 M(const xform& x)
{
    glm::mat4 m = glm::mat4_cast(G(x.q));
    m[0] *= x.s.x;
    m[1] *= x.s.y;
    m[2] *= x.s.z;
    m[3] = glm::vec4(G(x.t), 1);
    return m;
}

// Within 1e-6 of the product, relative to entries above 1 (translations grow down the chain).
double GlmTolerance(float reference) { return 1e-6 * std::max(1.0, std::fabs(static_cast<double>(reference))); }

// Compares three rows; the fourth is 0, 0, 0, 1 for an affine matrix.
void ExpectNear(const xform& a, const glm::mat4& m, const char* what, uint32_t i)
{
    const glm::mat4 b = M(a);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(b[c][r], m[c][r], GlmTolerance(m[c][r])) << what << " node " << i << " column " << c;
}

// Whole and chain conversions against GLM products of the same transforms.
TEST(RozezazSkeleton, PoseConversionsMatchGlmProducts)
{
    ChainedAllocator alloc(1 << 16);
    const uint32_t n = 12;
    Skeleton* s = Chain(n, alloc);
    SkeletonPose* local = SkeletonPoseCreate(*s, alloc);
    SkeletonPose* global = SkeletonPoseCreate(*s, alloc);
    SkeletonPose* back = SkeletonPoseCreate(*s, alloc);
    for (uint32_t i = 0; i < n; ++i)
    {
        local->m_X[i] = Sample(i);
        // A position, rotation and scale cannot express the shear that arises when a rotated child
        // sits under a parent with unequal scale. Nodes 1, 5 and 9 get 1.5 on all axes, so scale
        // is still exercised.
        local->m_X[i].s = float3(1, 1, 1);   // uniform: products stay affine-exact
        if (i % 4 == 1)
            local->m_X[i].s = float3(1.5f, 1.5f, 1.5f);
    }
    SkeletonPoseLocalToGlobal(*s, *local, *global);
    std::vector<glm::mat4> ref(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        // Reads the parent's product, which is already there because parents come first.
        ref[i] = i == 0 ? M(local->m_X[0]) : ref[static_cast<size_t>(s->m_Node[i].m_ParentId)] * M(local->m_X[i]);
        ExpectNear(global->m_X[i], ref[i], "global", i);
    }
    SkeletonPoseGlobalToLocal(*s, *global, *back);
    for (uint32_t i = 0; i < n; ++i)
        ExpectNear(back->m_X[i], M(local->m_X[i]), "local", i);

    SkeletonPose* chain = SkeletonPoseCreate(*s, alloc);
    SkeletonPoseComputeGlobal(*s, *local, *chain, static_cast<int32_t>(n - 1), -1);
    // The call covers the nodes from the last one up to the root, so the check follows the
    // parents: 11, 10, 9, 7, 6, 4, 3, 1, 0. The branches beside that path are not looked at.
    for (int32_t i = static_cast<int32_t>(n - 1); i >= 0; i = s->m_Node[i].m_ParentId)
        ExpectNear(chain->m_X[i], ref[static_cast<size_t>(i)], "chain", static_cast<uint32_t>(i));
    SkeletonPose* chainLocal = SkeletonPoseCreate(*s, alloc);
    // Starts from the full global pose, since each node's local transform needs its parent's
    // global one.
    SkeletonPoseComputeLocal(*s, *global, *chainLocal, static_cast<int32_t>(n - 1), -1);
    for (int32_t i = static_cast<int32_t>(n - 1); i >= 0; i = s->m_Node[i].m_ParentId)
        ExpectNear(chainLocal->m_X[i], M(local->m_X[i]), "chain local", static_cast<uint32_t>(i));

    SkeletonMatrixPose* ml = SkeletonMatrixPoseCreate(*s, alloc);
    SkeletonMatrixPose* mg = SkeletonMatrixPoseCreate(*s, alloc);
    SkeletonPoseToMatrices(*local, *ml);
    // The same hierarchy again, this time multiplied as matrices and compared with the same
    // reference.
    SkeletonMatrixPoseLocalToGlobal(*s, *ml, *mg);
    for (uint32_t i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(mg->m_X[i].c[c].x, ref[i][c][0], GlmTolerance(ref[i][c][0]));
            EXPECT_NEAR(mg->m_X[i].c[c].y, ref[i][c][1], GlmTolerance(ref[i][c][1]));
            EXPECT_NEAR(mg->m_X[i].c[c].z, ref[i][c][2], GlmTolerance(ref[i][c][2]));
        }
}

TEST(RozezazSkeleton, PoseEdgeCases)
{
    ChainedAllocator alloc;
    Skeleton* s = Chain(2, alloc);
    SkeletonPose* global = SkeletonPoseCreate(*s, alloc);
    SkeletonPose* local = SkeletonPoseCreate(*s, alloc);
    // A parent scale with a zero lane divides that lane by 1.
    global->m_X[0].s = float3(0, 2, 1);
    global->m_X[1].t = float3(3, 4, 5);
    global->m_X[1].s = float3(7, 8, 9);
    SkeletonPoseComputeLocal(*s, *global, *local, 1, -1);
    EXPECT_FLOAT_EQ(local->m_X[1].t.x, 3.0f);
    // Lane y has a parent scale of 2: the position 4 / 2 gives 2 and the scale 8 / 2 gives 4. Lane
    // x keeps 3 and 7.
    EXPECT_FLOAT_EQ(local->m_X[1].t.y, 2.0f);
    EXPECT_FLOAT_EQ(local->m_X[1].s.x, 7.0f);
    EXPECT_FLOAT_EQ(local->m_X[1].s.y, 4.0f);

    // A mirrored parent flips the child's y and z rotation components.
    local->m_X[0].s = float3(-1, 1, 1);
    // The local pose was written to by the call above, so the rotations this check depends on are
    // set explicitly.
    local->m_X[0].q = float4(0, 0, 0, 1);
    local->m_X[1].q = float4(0.1f, 0.2f, 0.3f, 0.9f);
    const float4 q = SkeletonPoseGlobalRotation(*s, *local, 1);
    EXPECT_FLOAT_EQ(q.x, 0.1f);
    EXPECT_FLOAT_EQ(q.y, -0.2f);
    EXPECT_FLOAT_EQ(q.z, -0.3f);
    EXPECT_FLOAT_EQ(q.w, 0.9f);

    SkeletonPose* ten = SkeletonPoseCreate(10, alloc);
    SkeletonPose* seven = SkeletonPoseCreate(7, alloc);
    for (uint32_t i = 0; i < 10; ++i)
        ten->m_X[i].t = float3(static_cast<float>(i), 0, 0);
    // The copy has to stop at the shorter pose: seven entries, the last of them number 6.
    SkeletonPoseCopy(*ten, *seven);
    EXPECT_EQ(seven->m_X[6].t.x, 6.0f);

    // Index maps by identifier, and their reverse (a later node wins).
    Skeleton* a = SkeletonCreate(2, 0, alloc);
    a->m_ID[0] = 7;
    a->m_ID[1] = 9;
    Skeleton* b = SkeletonCreate(3, 0, alloc);
    b->m_ID[0] = 3;
    b->m_ID[1] = 9;
    b->m_ID[2] = 7;
    // One entry per node of a in map and per node of b in reverse. Both start uninitialised, so
    // the builders must write each entry, including -1 where there is no match.
    int32_t map[2], reverse[3];
    SkeletonBuildIndexMap(map, *a, *b);
    // Identifier 7 is node 0 in a and node 2 in b; identifier 9 is node 1 in both.
    EXPECT_EQ(map[0], 2);
    EXPECT_EQ(map[1], 1);
    SkeletonBuildReverseIndexMap(reverse, map, *a, *b);
    // Identifier 3 exists in b alone, so nothing in a maps to node 0.
    EXPECT_EQ(reverse[0], -1);
    EXPECT_EQ(reverse[1], 1);
    EXPECT_EQ(reverse[2], 0);
}
} // namespace
