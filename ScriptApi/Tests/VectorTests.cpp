/*
 * Pins down the edge behaviour of the vector types: thresholds, NaN, signed zero, hashing,
 * indexing, conversions and text. Expected values are mostly exact, and Vector3 results are often
 * compared by bits, because the types' own == tolerates small differences and would hide a drift.
 * Tolerances appear only where float rounding is part of the result. A change to a formula or to
 * its order of operations can therefore fail here even when the result looks equal in print.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include "Platform/ScriptRuntime/ScriptException.h"

#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"

using namespace OrvanEngine;

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Stricter than ==: 0 and -0 differ, and a NaN matches only a NaN with the same bits.
bool SameBits(Vector3 a, Vector3 b)
{
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) && std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}
}

TEST(Vector3, NormalizeComparesTheLengthWithItsThreshold)
{
    struct Case
    {
        Vector3 in, out;
    };
    // A NaN length fails a "greater than threshold" test just as a short one does, so the last
    // case must give zero rather than NaN.
    const Case cases[] = {
        {Vector3(0, 0, 1e-5f), Vector3(0, 0, 0)},  // exactly the threshold: zero
        {Vector3(0, 0, 2e-5f), Vector3(0, 0, 1)},
        {Vector3(0, 0, 0), Vector3(0, 0, 0)},
        {Vector3(3, 0, 4), Vector3(0.6f, 0, 0.8f)},
        {Vector3(kNaN, 0, 0), Vector3(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(SameBits(Vector3::Normalize(c.in), c.out)) << c.in.ToString("G9");
        Vector3 v = c.in;
        v.Normalize();
        EXPECT_TRUE(SameBits(v, c.out));
        EXPECT_TRUE(SameBits(c.in.get_normalized(), c.out));
    }
    Vector2 v2(0, 1e-5f);
    v2.Normalize();
    EXPECT_EQ(v2.y, 0.0f);
}

TEST(Vector3, AngleProjectClampAndLerpFollowTheirEdgeRules)
{
    EXPECT_EQ(Vector3::Angle(Vector3(1, 0, 0), Vector3(0, 0, 0)), 90.0f);
    EXPECT_EQ(Vector3::Angle(Vector3(1, 0, 0), Vector3(1, 0, 0)), 0.0f);
    // In float, 1 + 1e-8 rounds to 1, so the cosine comes out as -1 and the angle as 180, although
    // the exact angle is about 179.994.
    EXPECT_NEAR(Vector3::Angle(Vector3(1, 0, 0), Vector3(-1, 1e-4f, 0)), 180.0f, 1e-3f);
    EXPECT_EQ(Vector2::Angle(Vector2(0, 1), Vector2(1, 0)), 90.0f);

    EXPECT_TRUE(SameBits(Vector3::Project(Vector3(1, 2, 3), Vector3(0, 0, 0)), Vector3(0, 0, 0)));
    // A normal whose squared length is denormal counts as zero.
    EXPECT_TRUE(SameBits(Vector3::Project(Vector3(1, 2, 3), Vector3(1e-20f, 0, 0)), Vector3(0, 0, 0)));
    // The dot product is 4 and the squared length of the normal is 4, so the normal comes back
    // unscaled.
    EXPECT_TRUE(SameBits(Vector3::Project(Vector3(1, 2, 3), Vector3(0, 2, 0)), Vector3(0, 2, 0)));

    // A length of exactly 5 is not over the limit, so the vector stays untouched; (6, 8) has
    // length 10 and is scaled by a half, with room for rounding.
    const Vector2 atLimit = Vector2::ClampMagnitude(Vector2(3, 4), 5);
    EXPECT_TRUE(atLimit.x == 3.0f && atLimit.y == 4.0f);
    const Vector2 longer = Vector2::ClampMagnitude(Vector2(6, 8), 5);
    EXPECT_NEAR(longer.x, 3.0f, 1e-6f);
    EXPECT_NEAR(longer.y, 4.0f, 1e-6f);

    const Vector3 a(1, 2, 3), b(5, -2, 0.5f);
    // The factor is clamped to 0..1, so 1.5 acts as 1 and -1 as 0.
    EXPECT_TRUE(SameBits(Vector3::Lerp(a, b, 1.5f), Vector3::Lerp(a, b, 1.0f)));
    EXPECT_TRUE(SameBits(Vector3::Lerp(a, b, -1.0f), a));
}

// The operators compare a squared distance with a threshold, while Equals compares component by
// component and takes NaN as equal to NaN. A pair can thus be == without being Equals, and the
// reverse.
TEST(Vector3, ToleranceEqualityAgainstExactEquals)
{
    struct Case
    {
        Vector3 a, b;
        bool equal, notEqual, equals;
    };
    const Case cases[] = {
        {Vector3(0, 0, 0), Vector3(0, 0, 9e-6f), true, false, false},   // squared distance 8.1e-11
        {Vector3(0, 0, 0), Vector3(0, 0, 1e-5f), false, true, false},   // rounds to exactly the threshold
        {Vector3(0, 0, 0), Vector3(-0.0f, 0, 0), true, false, true},
        {Vector3(kNaN, 0, 0), Vector3(kNaN, 0, 0), false, false, true},  // neither operator holds
        {Vector3(1, 2, 3), Vector3(1, 2, 3.5f), false, true, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.ToString("G9") << c.b.ToString("G9");
        EXPECT_EQ(c.a != c.b, c.notEqual) << c.a.ToString("G9") << c.b.ToString("G9");
        EXPECT_EQ(c.a.Equals(c.b), c.equals);
    }
    EXPECT_TRUE(Vector2(kNaN, 0).Equals(Vector2(kNaN, 0)));
    EXPECT_FALSE(Vector2(kNaN, 0) == Vector2(kNaN, 0));
    EXPECT_FALSE(Vector2(kNaN, 0) != Vector2(kNaN, 0));
    EXPECT_TRUE(Vector4(0, 0, 0, 0) == Vector4(0, 0, 0, 9e-6f));
    EXPECT_FALSE(Vector4(0, 0, 0, 0) == Vector4(0, 0, 0, 1e-5f));
}

// The components are combined by exclusive or: x as it is, y shifted left by 2, z right by 2 and w
// right by 1, the right shifts keeping the sign.
TEST(VectorTypes, HashCodesCombineTheFloatBits)
{
    EXPECT_EQ(Vector3(0, 0, 0).GetHashCode(), 0);
    EXPECT_EQ(Vector3(1, 0, 0).GetHashCode(), 0x3F800000);
    // bits(2) << 2 overflows into the sign; bits(-1) >> 2 shifts the sign in.
    EXPECT_EQ(Vector3(0, 2, 0).GetHashCode(), static_cast<int32_t>(0x40000000u << 2));
    EXPECT_EQ(Vector3(0, 0, -1).GetHashCode(), static_cast<int32_t>(0xBF800000u) >> 2);
    EXPECT_EQ(Vector2(1, 1).GetHashCode(), 0x3F800000 ^ static_cast<int32_t>(0x3F800000u << 2));
    // 0xC0000000 shifted right by 1 with its sign gives 0xE0000000.
    EXPECT_EQ(Vector4(0, 0, 0, -2).GetHashCode(), static_cast<int32_t>(0xC0000000u) >> 1);
    // Equal under Equals, different bits: the one documented mismatch.
    EXPECT_NE(Vector3(-0.0f, 0, 0).GetHashCode(), Vector3(0, 0, 0).GetHashCode());
}

TEST(VectorTypes, IndexAccessAndItsRange)
{
    Vector3 v(1, 2, 3);
    EXPECT_EQ(v.get_Item(2), 3.0f);
    v.set_Item(1, 7);
    EXPECT_EQ(v.y, 7.0f);
    // Both ends are checked: the first index past the last component and a negative one.
    EXPECT_THROW(v.get_Item(3), IndexOutOfRangeException);
    EXPECT_THROW(v.set_Item(-1, 0), IndexOutOfRangeException);
    EXPECT_THROW(Vector2(1, 2).get_Item(2), IndexOutOfRangeException);
    EXPECT_EQ(Vector4(1, 2, 3, 4).get_Item(3), 4.0f);
    EXPECT_THROW(Vector4(1, 2, 3, 4).get_Item(4), IndexOutOfRangeException);
}

TEST(VectorTypes, ConversionsDropOrZeroComponents)
{
    const Vector2 flat = Vector3(1, 2, 3);
    EXPECT_TRUE(flat.x == 1 && flat.y == 2);
    const Vector3 lifted = Vector2(4, 5);
    EXPECT_EQ(lifted.z, 0.0f);
    const Vector4 four = Vector3(1, 2, 3);
    EXPECT_EQ(four.w, 0.0f);
    const Vector3 three = Vector4(1, 2, 3, 4);
    EXPECT_EQ(three.z, 3.0f);
    EXPECT_EQ(Vector4::FromVector2(Vector2(1, 2)).z, 0.0f);
    EXPECT_TRUE(Vector2::FromVector3(Vector3(1, 2, 3)).Equals(Vector2(1, 2)));
}

TEST(VectorTypes, TextForms)
{
    EXPECT_EQ(Vector3(1, 2, 3).ToString(), "(1.0, 2.0, 3.0)");
    // Halves round away from zero: 0.25 gives 0.3, where rounding to even would give 0.2.
    EXPECT_EQ(Vector2(0.25f, -1.75f).ToString(), "(0.3, -1.8)");
    EXPECT_EQ(Vector4(1, 2, 3, 4).ToString(), "(1.0, 2.0, 3.0, 4.0)");
    EXPECT_EQ(Vector3(1, 2, 3).ToString("F3"), "(1.000, 2.000, 3.000)");
    EXPECT_EQ(Vector2(1234.5f, 0).ToString("N0"), "(1,235, 0)");
    // Nine significant digits show the float nearest to 0.1 as it is stored.
    EXPECT_EQ(Vector3(0.1f, 0, 0).ToString("G9"), "(0.100000001, 0, 0)");
}
