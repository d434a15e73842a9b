/*
 * Pins down what WeldVertices merges and how it rewrites its arrays, and when SegmentBoxesOverlap
 * reports a hit. The weld tests build small arrays, let the call shrink them in place, and check
 * the sizes, the remap table and the indices it leaves behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <string>

#include "Runtime/Core/Math/WeldVertices.h"

namespace
{
// Appends the eight words of one vertex: the bits of a float, three zeros, then last four times.
void PushWeldAttributes(dynamic_array<uint32_t>& a, float first, uint32_t last)
{
    uint32_t bits;
    std::memcpy(&bits, &first, 4);
    a.push_back(bits);
    for (int i = 0; i < 3; ++i)
        a.push_back(0);
    for (int i = 0; i < 4; ++i)
        a.push_back(last);
}
} // namespace

TEST(WeldVertices, MergesEqualPositionsAndRewritesIndices)
{
    dynamic_array<Vector3f> p(kMemTempAlloc);
    for (const Vector3f& v : {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)})
        p.push_back(v);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    for (uint16_t i : {0, 1, 2, 3, 4, 2})
        indices.push_back(i);
    dynamic_array<int> remap(kMemTempAlloc);
    ASSERT_TRUE(WeldVertices(p, nullptr, remap, indices));
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[2].y, 1.0f);
    // The remap goes from old vertex to new one, numbered by first appearance: old 3 becomes 2
    // because old 2 merged into 0. Index list 0 1 2 3 4 2 thus turns into 0 1 0 2 1 0.
    EXPECT_EQ(std::vector<int>(remap.begin(), remap.end()), (std::vector<int>{0, 1, 0, 2, 1}));
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()), (std::vector<uint16_t>{0, 1, 0, 2, 1, 0}));
    // Nothing left to merge.
    EXPECT_FALSE(WeldVertices(p, nullptr, remap, indices));
    EXPECT_EQ(p.size(), 3u);
}

TEST(WeldVertices, AttributesDecideWithinTheirTolerances)
{
    // Positions are equal throughout, so the attributes alone decide. Read as floats, the bits 7
    // and 8 would be almost zero apart, so the third case needs the last words compared by
    // something other than that tolerance.
    const struct { float second; uint32_t last; size_t kept; } kCases[] = {
        {0.00001f, 7, 2},     // the first word apart by more than 0.000001
        {0.0000005f, 7, 1},   // within it
        {0.0f, 8, 2},         // the last words differ
    };
    for (const auto& c : kCases)
    {
        dynamic_array<Vector3f> p(kMemTempAlloc);
        p.push_back(Vector3f(1, 2, 3));
        p.push_back(Vector3f(1, 2, 3));
        dynamic_array<uint32_t> a(kMemTempAlloc);
        PushWeldAttributes(a, 0.0f, 7);
        PushWeldAttributes(a, c.second, c.last);
        dynamic_array<int> remap(kMemTempAlloc);
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        WeldVertices(p, &a, remap, indices);
        EXPECT_EQ(p.size(), c.kept) << c.second;
        EXPECT_EQ(a.size(), c.kept * 8);
    }
}

TEST(SegmentBoxesOverlap, TheSegmentsBoxGrownByTheRadius)
{
    // The boxes are given as centre and half size: the first spans x 9 to 11, the second y 2 to 4.
    const Vector3f centers[] = {Vector3f(10, 0, 0), Vector3f(0, 3, 0)};
    const Vector3f extents[] = {Vector3f(1, 1, 1), Vector3f(1, 1, 1)};
    EXPECT_FALSE(SegmentBoxesOverlap(Vector3f(0, 0, 0), Vector3f(2, 0, 0), 0.5f, centers, extents, 2));
    EXPECT_TRUE(SegmentBoxesOverlap(Vector3f(0, 0, 0), Vector3f(2, 0, 0), 2.0f, centers, extents, 2));   // reaches the second box
    EXPECT_TRUE(SegmentBoxesOverlap(Vector3f(0, 0, 0), Vector3f(9, 0, 0), 0.0f, centers, extents, 1));   // touching counts
    // With a count of 0 the same touching segment hits nothing.
    EXPECT_FALSE(SegmentBoxesOverlap(Vector3f(0, 0, 0), Vector3f(9, 0, 0), 0.0f, centers, extents, 0));
    EXPECT_FALSE(SegmentBoxesOverlap(Vector3f(0, 0, 0), Vector3f(8.9f, 0, 0), 0.0f, centers, extents, 1));
}
