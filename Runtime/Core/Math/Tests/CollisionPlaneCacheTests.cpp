/*
 * Tests a cache that finds a collision plane and two integers by grid cell and dominant signed
 * direction. The first tests pin down how a key is formed from the cell hash and a direction code;
 * the later ones store and look up through a cache object, covering replacement, misses, the two
 * keys that cannot be stored, and growth. Positions are chosen by the cell they fall in, so
 * changing a coordinate or cell size can change what a case tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Core/Math/CollisionPlaneCache.h"
#include "Runtime/Core/Math/Tests/MathReferenceValues.h"
#include "Runtime/Core/Utilities/Hash.h"

// The last case rounds down, not towards zero: 2.5 / 2 gives 1, −10 / 8 gives −2 and 7.9 / 2 gives
// 3.
TEST(CollisionPlaneCache, KeysAreMurmurOfCellXorDirection)
{
    // Checks the hash on its own first, so a wrong hash can be told from a wrong cell layout.
    EXPECT_EQ(MurmurHash64A("hello world!", 12, 42), kMurmurHello);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(CollisionPlaneCache::CellKey(kCellCoords[i][0], kCellCoords[i][1], kCellCoords[i][2], 0), kCellHashes[i]);
        EXPECT_EQ(CollisionPlaneCache::CellKey(kCellCoords[i][0], kCellCoords[i][1], kCellCoords[i][2], 5), kCellHashes[i] ^ 5u);
    }
    // cell (1, -2, 3) with size 2: y cells are four times as tall
    EXPECT_EQ(CollisionPlaneCache::ComputeKey(Vector3f(2.5f, -10.0f, 7.9f), Vector3f(0, 0, -1), 2.0f), kCellHashes[1] ^ 5u);
}

TEST(CollisionPlaneCache, DirectionCodes)
{
    struct Case
    {
        Vector3f d;
        uint32_t code;
    };
    // Even codes are the positive axis and odd ones the negative: 0 and 1 for x, 2 and 3 for y, 4
    // and 5 for z. On ties x wins over y and y over z. A zero component counts as negative, so the
    // zero vector gives 1, and all NaN falls through to 5.
    const Case cases[] = {{Vector3f(1, 0.5f, 0), 0},  {Vector3f(-1, 0.5f, 0), 1}, {Vector3f(0, 2, 1), 2},
                          {Vector3f(0, -2, 1), 3},   {Vector3f(0, 1, 3), 4},     {Vector3f(0.1f, 0, -3), 5},
                          {Vector3f(1, 1, 0), 0},    {Vector3f(-1, 1, 0), 1},    {Vector3f(0, 1, 1), 2},
                          {Vector3f(0, 0, 0), 1},    {Vector3f(NAN, NAN, NAN), 5}, {Vector3f(NAN, 0, 2), 4}};
    for (const Case& c : cases)
        EXPECT_EQ(CollisionPlaneCache::DirectionCode(c.d), c.code) << c.d.x << "," << c.d.y << "," << c.d.z;
}

TEST(CollisionPlaneCache, StoreAndFindByCellAndDirection)
{
    CollisionPlaneCache cache;
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    const float s = 0.5f;
    const Vector4f plane(0, 1, 0, -2);
    // Lands in cell (2, 0, 2): 1.1 / 0.5, 0.45 / 2 and 1.2 / 0.5 rounded down. The first lookup
    // below, at (1.4, 1.9, 1.0), falls in the same cell.
    EXPECT_TRUE(cache.Store(Vector3f(1.1f, 0.45f, 1.2f), Vector3f(1, 0, 0), plane, 7, -9, s));

    Vector4f outPlane(9, 9, 9, 9);
    int32_t a = 0, b = 0;
    // same cell, same dominant signed axis
    EXPECT_TRUE(cache.Find(Vector3f(1.4f, 1.9f, 1.0f), Vector3f(0.9f, 0.2f, -0.3f), outPlane, a, b, s));
    EXPECT_EQ(outPlane, plane);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, -9);
    // y = 0.9 s and y = 3.9 s share the cell, 4.1 s does not
    EXPECT_TRUE(cache.Find(Vector3f(1.1f, 3.9f * s, 1.2f), Vector3f(1, 0, 0), outPlane, a, b, s));
    // 4.1 × 0.5 = 2.05 passes the cell height of 2 and lands in y cell 1.
    EXPECT_FALSE(cache.Find(Vector3f(1.1f, 4.1f * s, 1.2f), Vector3f(1, 0, 0), outPlane, a, b, s));
    // −x is another entry; outputs untouched on a miss
    outPlane = Vector4f(9, 9, 9, 9);
    EXPECT_FALSE(cache.Find(Vector3f(1.1f, 0.45f, 1.2f), Vector3f(-1, 0, 0), outPlane, a, b, s));
    EXPECT_EQ(outPlane, Vector4f(9, 9, 9, 9));

    // storing twice keeps the second
    cache.Store(Vector3f(1.1f, 0.45f, 1.2f), Vector3f(1, 0, 0), Vector4f(1, 0, 0, 3), 1, 2, s);
    EXPECT_TRUE(cache.Find(Vector3f(1.1f, 0.45f, 1.2f), Vector3f(1, 0, 0), outPlane, a, b, s));
    EXPECT_EQ(outPlane, Vector4f(1, 0, 0, 3));
    // The second store replaced the first under the same key instead of adding an entry.
    EXPECT_EQ(cache.GetEntryCount(), 1u);
}

TEST(CollisionPlaneCache, ReservedKeysAreNeverCached)
{
    CollisionPlaneCache cache;
    Vector4f outPlane;
    int32_t a, b;
    // Cell (0, 0, 0) with direction +x is the removed-slot key.
    EXPECT_TRUE(cache.Store(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1, 0, 0), Vector4f(0, 1, 0, 0), 1, 1, 1.0f));
    // Store returns true for a reserved key although nothing is kept, so its result does not
    // promise that a later Find succeeds.
    EXPECT_FALSE(cache.Find(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1, 0, 0), outPlane, a, b, 1.0f));
    // Cell (INT_MAX, INT_MAX, INT_MAX) with +x is the empty-slot key; huge positions saturate there.
    EXPECT_TRUE(cache.Store(Vector3f(1e30f, 1e30f, 1e30f), Vector3f(1, 0, 0), Vector4f(0, 1, 0, 0), 1, 1, 1.0f));
    EXPECT_FALSE(cache.Find(Vector3f(1e30f, 1e30f, 1e30f), Vector3f(1, 0, 0), outPlane, a, b, 1.0f));
    EXPECT_EQ(cache.GetEntryCount(), 0u);
    // Other directions of cell (0, 0, 0) work.
    EXPECT_TRUE(cache.Store(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(0, -1, 0), Vector4f(0, 1, 0, 0), 1, 1, 1.0f));
    // Direction −y has code 3, which changes the low bits of the key and moves it off the reserved
    // value.
    EXPECT_TRUE(cache.Find(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(0, -1, 0), outPlane, a, b, 1.0f));
    // NaN positions fall into cell 0 instead of undefined conversions.
    EXPECT_EQ(CollisionPlaneCache::ComputeKey(Vector3f(NAN, NAN, NAN), Vector3f(0, -1, 0), 1.0f),
              CollisionPlaneCache::ComputeKey(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, -1, 0), 1.0f));
}

TEST(CollisionPlaneCache, GrowsWithManyCells)
{
    CollisionPlaneCache cache;
    // With cell size 1 the half offset puts each position in the middle of its own x cell, which
    // makes 1000 different keys.
    for (int i = 0; i < 1000; ++i)
        cache.Store(Vector3f(static_cast<float>(i) + 0.5f, 0.5f, 0.5f), Vector3f(0, 1, 0), Vector4f(0, 1, 0, static_cast<float>(i)), i, -i, 1.0f);
    EXPECT_EQ(cache.GetEntryCount(), 1000u);
    // The table started with 32 buckets, so the entries were moved several times on the way here.
    EXPECT_GE(cache.GetBucketCount(), 2048u);
    Vector4f plane;
    int32_t a, b;
    // A different point in cell 777 with +y still dominant; finding its own plane and numbers
    // shows that entries survive the growth intact.
    ASSERT_TRUE(cache.Find(Vector3f(777.2f, 0.1f, 0.9f), Vector3f(0, 3, 1), plane, a, b, 1.0f));
    EXPECT_EQ(plane.w, 777.0f);
    EXPECT_EQ(b, -777);
}
