/*
 * Tests box containment, distance and transforms, the accumulation of spherical harmonics, and the
 * conversion of floats to 16-bit halves. Box transforms are checked against each other, the
 * corner-by-corner version serving as the exact answer for the faster one. The half tests look at
 * results and at the lookup tables behind them, because a wrong table entry affects a whole
 * exponent's worth of inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/Core/Math/Tests/MathReferenceValues.h"
#include "Runtime/Core/Math/Tests/MathTestUtils.h"

TEST(AABB, InsideContainmentAndDistanceIncludeBoundaries)
{
    // The arguments are centre and extent, so this box spans −1 to 1 on each axis.
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(box.IsInside(Vector3f(1, 0.5f, -1)));  // on faces
    EXPECT_FALSE(box.IsInside(Vector3f(1.0001f, 0, 0)));
    // Comparisons with NaN are false, so a test phrased as rejecting points beyond a face would
    // let this one through.
    EXPECT_FALSE(box.IsInside(Vector3f(NAN, 0, 0)));

    const AABB sharing(Vector3f(0.5f, 0, 0), Vector3f(0.5f, 1, 1));  // shares the +x face
    EXPECT_TRUE(IsContainedIn(sharing, box));
    EXPECT_FALSE(IsContainedIn(box, sharing));

    EXPECT_EQ(CalculateSqrDistance(Vector3f(3, 0, 0), box), 4.0f);
    EXPECT_EQ(CalculateSqrDistance(Vector3f(0.5f, -0.5f, 0), box), 0.0f);
    // x is 1 outside, y is 2 outside and z lies on the face: 1 + 4 + 0 = 5.
    EXPECT_EQ(CalculateSqrDistance(Vector3f(-2, 3, 1), box), 5.0f);
}

TEST(AABB, CornerOrders)
{
    const AABB box(Vector3f(1, 2, 3), Vector3f(1, 2, 3));
    Vector3f c[8];
    // Corners count in binary with x fastest: index 1 moves x, 2 moves y, and 7 moves all three.
    box.GetCorners(c);
    EXPECT_EQ(c[0], Vector3f(0, 0, 0));
    EXPECT_EQ(c[1], Vector3f(2, 0, 0));
    EXPECT_EQ(c[2], Vector3f(0, 4, 0));
    EXPECT_EQ(c[7], Vector3f(2, 4, 6));

    const MinMaxAABB mm(Vector3f(0, 0, 0), Vector3f(2, 4, 6));
    mm.GetCorners(c);
    // MinMaxAABB walks round the face instead, so its corner 2 has both x and y at maximum. The
    // two orders cannot be exchanged in code that indexes corners.
    EXPECT_EQ(c[2], Vector3f(2, 4, 0));
    EXPECT_EQ(c[3], Vector3f(0, 4, 0));
    EXPECT_EQ(c[7], Vector3f(0, 4, 6));

    const MinMaxAABB empty;
    EXPECT_EQ(empty.m_Min.x, std::numeric_limits<float>::infinity());
    EXPECT_EQ(empty.m_Max.z, -std::numeric_limits<float>::infinity());
    EXPECT_FALSE(empty.IsValid());
}

TEST(AABB, TransformsOfBounds)
{
    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const Quaternionf rotation = AxisAngleToQuaternion(Vector3f::zAxis, 0.78539819f);
    Matrix4x4f m;
    m.SetTR(Vector3f(5, 0, 0), rotation);
    AABB fast, slow;
    TransformAABB(unit, m, fast);
    TransformAABBSlow(unit, m, slow);
    // At 45 degrees each half width becomes cos 45° + sin 45° = 1.4142135; z is the rotation axis
    // and keeps 1.
    EXPECT_TRUE(VectorNear(fast.m_Extent, Vector3f(1.4142135f, 1.4142135f, 1)));
    EXPECT_TRUE(VectorNear(fast.m_Center, Vector3f(5, 0, 0)));
    EXPECT_TRUE(VectorNear(slow.m_Extent, fast.m_Extent));

    const AABB box(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2));
    AABB byParts, back;
    TransformAABB(box, Vector3f(5, 0, 0), rotation, byParts);
    TransformAABB(box, m, fast);
    EXPECT_TRUE(VectorNear(byParts.m_Center, fast.m_Center));
    EXPECT_TRUE(VectorNear(byParts.m_Extent, fast.m_Extent));
    // The inverse of a 90 degree turn brings the box back exactly.
    const Quaternionf quarter = AxisAngleToQuaternion(Vector3f::zAxis, 1.5707964f);
    // A quarter turn only swaps the x and y extents. At a slanted angle the box would grow on the
    // way out and again on the way back, and the round trip could not match.
    TransformAABB(box, Vector3f(5, 0, 0), quarter, byParts);
    InverseTransformAABB(byParts, Vector3f(5, 0, 0), quarter, back);
    EXPECT_TRUE(VectorNear(back.m_Center, box.m_Center));
    EXPECT_TRUE(VectorNear(back.m_Extent, box.m_Extent));

    // Non-rotations stay conservative: the fast rule encloses the exact corners.
    Matrix4x4f skew(kMatA);
    // Resetting the bottom row leaves an affine matrix, so no perspective divide enters the
    // comparison.
    skew.SetRow(3, Vector4f(0, 0, 0, 1));
    TransformAABB(box, skew, fast);
    TransformAABBSlow(box, skew, slow);
    // The 1e-5 margin absorbs rounding where the two boxes touch.
    EXPECT_TRUE(IsContainedIn(slow, AABB(fast.m_Center, fast.m_Extent + Vector3f(1e-5f, 1e-5f, 1e-5f))));
    MinMaxAABB mm;
    TransformMinMaxAABB(MinMaxAABB(box), skew, mm);
    EXPECT_TRUE(VectorNear(mm.GetCenter(), slow.m_Center));
}

TEST(SphericalHarmonics, AmbientAndDirectionalLight)
{
    SphericalHarmonicsL2 sh;
    sh.Clear();
    sh.AddAmbient(ColorRGBAf(1, 0, 0, 1));
    // Index 0 is red's constant coefficient; green's and blue's, at 9 and 18, must stay zero.
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(sh.sh[i], i == 0 ? 1.0f : 0.0f) << i;

    sh.Clear();
    // The direction has unit length (1/9 + 4/9 + 4/9) and makes all nine basis terms nonzero, so a
    // wrong or swapped term shows. Green and blue must be a half and a quarter of red.
    sh.AddDirectionalLight(Vector3f(1.0f / 3, 2.0f / 3, 2.0f / 3), ColorRGBAf(1.0f, 0.5f, 0.25f, 1));
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_NEAR(sh.Get(0, i), kShDirectionalRed[i], 1e-6f) << i;
        EXPECT_NEAR(sh.Get(1, i), kShDirectionalRed[i] * 0.5f, 1e-6f) << i;
        EXPECT_NEAR(sh.Get(2, i), kShDirectionalRed[i] * 0.25f, 1e-6f) << i;
    }

    SphericalHarmonicsL2 sum;
    sum.Clear();
    sum.Add(sh);
    sum.AddWeighted(sh, -0.5f);
    // Adding the set once and then −0.5 times leaves half of it.
    EXPECT_FLOAT_EQ(sum.Get(2, 5), sh.Get(2, 5) * 0.5f);
}

TEST(HalfFloat, ListedBitPatternsAndNaNsThatStayNaN)
{
    // Inputs are given as bits because NaN payloads and exact subnormals are awkward to write as
    // float literals.
    struct Case
    {
        uint32_t floatBits;
        uint16_t half;
    };
    const Case cases[] = {
        {0x477FF000u, 0x7BFF},  // 65520: truncated, not infinity
        {0x3F801800u, 0x3C00},  // 1.000732421875: rounding to nearest would give 0x3C01
        {0x38800000u, 0x0400},  // 2^-14
        {0x38000000u, 0x0200},  // 2^-15
        {0x33800000u, 0x0001},  // 2^-24
        {0x33000000u, 0x0000},  // 2^-25
        {0x80000001u, 0x8000},  // a float subnormal keeps its sign
        {0x7FC00000u, 0x7E00},
        {0x7F800001u, 0x7E00},  // payload only in the dropped bits: still a NaN
        {0xFF800001u, 0xFE00},
        {0x7F802000u, 0x7C01},  // payload that survives is kept as it is
    };
    for (const Case& c : cases)
    {
        float f;
        std::memcpy(&f, &c.floatBits, 4);
        EXPECT_EQ(FloatToHalf(f), c.half) << std::hex << c.floatBits;
    }
}

TEST(HalfFloat, TruncatesThroughTables)
{
    for (size_t i = 0; i < sizeof(kHalfInputs) / sizeof(kHalfInputs[0]); ++i)
        EXPECT_EQ(FloatToHalf(kHalfInputs[i]), kHalfTruncated[i]) << kHalfInputs[i];

    EXPECT_EQ(FloatToHalf(1.0f), 0x3C00);
    EXPECT_EQ(FloatToHalf(-2.0f), 0xC000);
    // The largest finite half is 65504; from 2^16 on the result is infinity, while 65520 above
    // still truncates down.
    EXPECT_EQ(FloatToHalf(65536.0f), 0x7C00);
    EXPECT_EQ(FloatToHalf(-std::numeric_limits<float>::infinity()), 0xFC00);
    EXPECT_EQ(FloatToHalf(1e-9f), 0);
    // NaN keeps its upper mantissa bits.
    uint32_t nanBits = 0x7FC12345u;
    float nan;
    std::memcpy(&nan, &nanBits, 4);
    // The mantissa 0x412345 loses its low 13 bits and becomes 0x209, so the result is 0x7E09.
    EXPECT_EQ(FloatToHalf(nan), 0x7C00 | (0x412345 >> 13));

    const HalfConverter& tables = HalfConverter::Get();
    EXPECT_EQ(tables.m_Ready, 1);
    // Tables are indexed by the float's exponent field. 102 is 2^-25, below the smallest half, and
    // gives 0; 103 is 2^-24 and gives 1.
    EXPECT_EQ(tables.m_BaseTable[102], 0);
    EXPECT_EQ(tables.m_ShiftTable[102], 24);
    EXPECT_EQ(tables.m_BaseTable[103], 1);
    EXPECT_EQ(tables.m_ShiftTable[103], 23);
    EXPECT_EQ(tables.m_BaseTable[142], 30 * 1024);
    // A shift of 24 clears the 23-bit mantissa, so numbers too large become a clean infinity.
    // Exponent 255 shifts by 13 instead, which keeps NaN payload bits.
    EXPECT_EQ(tables.m_ShiftTable[143], 24);
    EXPECT_EQ(tables.m_ShiftTable[255], 13);

    float source[5] = {1.0f, -2.0f, 65536.0f, 0.1f, 0.0f};
    // The sixth element is a guard: converting five values must leave 0xABCD in place.
    Half out[6] = {1, 1, 1, 1, 1, 0xABCD};
    FloatToHalfArray(source, out, 5);
    EXPECT_EQ(out[0], 0x3C00);
    EXPECT_EQ(out[3], 0x2E66);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[5], 0xABCD);
}

TEST(HalfFloat, FirstUseFromManyThreadsAgrees)
{
    std::vector<std::thread> threads;
    std::vector<Half> results(8);
    // The vector has its full size beforehand and each thread writes only its own element, so no
    // lock is needed; the joins come before the results are read.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&results, i] { results[i] = FloatToHalf(3.14159265f); });
    for (std::thread& t : threads)
        t.join();
    for (Half h : results)
        EXPECT_EQ(h, 0x4248);
}
