/*
 * Checks the script API's quaternion, matrix and vector maths against stored reference values.
 * Float arrays are turned into value types by small helpers, run through an operation and compared
 * with the expected array. The plain tests work without registering any bindings and can demand
 * identical bits, while those on the EngineRotations fixture register the math bindings first and
 * mostly allow a small tolerance. Several cases pin down edge behaviour such as clamping, zero
 * input and out-of-range indices.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Tests/ReferenceValues.h"

using namespace OrvanEngine;

namespace
{
Quaternion Q(const float* v) { return Quaternion(v[0], v[1], v[2], v[3]); }
Vector3 V(const float* v) { return Vector3(v[0], v[1], v[2]); }
// The 16 values are stored column by column: the index is row + 4 * column, so row 1, column 2 is
// v[9].
Matrix4x4 M(const float* v)
{
    Matrix4x4 m;
    for (int i = 0; i < 16; ++i)
        m.set_Item(i, v[i]);
    return m;
}
// Compares bits, not values: 0.0f and -0.0f differ here, and a NaN equals a NaN with the same
// bits.
bool SameFloat(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// q and -q are one rotation; the engine may give either.
::testing::AssertionResult RotationNear(Quaternion actual, const float* expected, float tolerance = 2e-6f)
{
    // A negative dot product means the two lie on opposite signs of the same rotation, so the
    // actual value is flipped before comparing.
    const float sign = Quaternion::Dot(actual, Q(expected)) < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i)
    {
        // Indexing from x relies on x, y, z and w lying next to each other in that order.
        const float a = (&actual.x)[i] * sign;
        // Written as a negated <= so that NaN fails: a comparison with NaN is false, and the
        // negation turns that into a failure.
        if (!(std::fabs(a - expected[i]) <= tolerance))
            return ::testing::AssertionFailure() << actual.ToString("G9") << " against " << Q(expected).ToString("G9");
    }
    return ::testing::AssertionSuccess();
}

class EngineRotations : public ::testing::Test
{
protected:
    void SetUp() override { RegisterMathBindings(); }
};
}

TEST(QuaternionArithmetic, ProductAndRotationAreExactInTheWrittenOrder)
{
    // Float sums round differently when their terms are regrouped, so even a mathematically equal
    // rewrite of the product can fail here.
    const Quaternion p = Q(kQuatA) * Q(kQuatB);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(SameFloat((&p.x)[i], kQuatAxB[i])) << i;
    const Vector3 r = Q(kQuatA) * V(kPoint);
    EXPECT_TRUE(SameFloat(r.x, kQuatATimesPoint[0]) && SameFloat(r.y, kQuatATimesPoint[1]) && SameFloat(r.z, kQuatATimesPoint[2])) << r.ToString("G9");

    const Vector3 unchanged = Quaternion::get_identity() * V(kPoint);
    EXPECT_TRUE(unchanged.Equals(V(kPoint)));
    EXPECT_TRUE((Quaternion::get_identity() * Quaternion::get_identity()).Equals(Quaternion::get_identity()));
}

TEST(QuaternionArithmetic, EqualityIsOnTheDotProduct)
{
    // The dot product of these two is -1, so == calls them different although they are the same
    // rotation; Angle disregards the sign and gives 0.
    const Quaternion id = Quaternion::get_identity(), flipped(0, 0, 0, -1);
    EXPECT_FALSE(id == flipped);
    EXPECT_TRUE(id != flipped);
    EXPECT_EQ(Quaternion::Angle(id, flipped), 0.0f);
    // 0.1 degree apart: equal under ==, different under Equals.
    const float h = 0.1f * 0.5f * 0.017453292f;
    // The half angle is 0.05 degrees, about 0.00087 radians. Its cosine is about 0.9999996, so the
    // dot product is nearly 1 while x plainly differs from 0.
    const Quaternion near(std::sin(h), 0, 0, std::cos(h));
    EXPECT_TRUE(id == near);
    EXPECT_FALSE(id.Equals(near));
    EXPECT_NEAR(Quaternion::Angle(id, near), 0.1f, 0.02f);  // single-precision acos near 1
    // 0x3F800000 is the bit pattern of 1.0f. The x component enters the hash unshifted and w
    // shifted right by one; the zero components add nothing.
    EXPECT_EQ(Quaternion(1, 0, 0, 0).GetHashCode(), 0x3F800000);
    EXPECT_EQ(Quaternion(0, 0, 0, 1).GetHashCode(), 0x3F800000 >> 1);
    EXPECT_EQ(Quaternion(1, 2, 3, 4).ToString(), "(1.0, 2.0, 3.0, 4.0)");
}

TEST(QuaternionArithmetic, MakePositiveFoldsOnlyAHairAroundZero)
{
    const Vector3 folded = Quaternion::Internal_MakePositive(Vector3(-0.005f, -0.006f, 359.995f));
    EXPECT_EQ(folded.x, -0.005f);               // above -0.005729578: stays negative
    // Just below the limit, so a full turn is added: about 359.994. In the same way z, within
    // 0.005 of a full turn, comes down to about -0.005.
    EXPECT_EQ(folded.y, -0.006f + 360.0f);
    EXPECT_EQ(folded.z, 359.995f - 360.0f);
    // Adding 360 once gives -40, which is not carried on to 320.
    EXPECT_EQ(Quaternion::Internal_MakePositive(Vector3(-400, 720, 90)).x, -40.0f);  // one step only
}

TEST_F(EngineRotations, AgreeWithTheReferenceRotations)
{
    EXPECT_TRUE(RotationNear(Quaternion::AngleAxis(73.0f, Vector3(1, 2, 3)), kAngleAxis73));
    EXPECT_TRUE(RotationNear(Quaternion::FromToRotation(Vector3(1, 0, 0), Vector3(0.3f, 0.4f, 0.8f)), kFromToXToTarget));
    EXPECT_TRUE(RotationNear(Quaternion::LookRotation(Vector3(1, 2, -3)), kLookForwardUp));
    // Slerp and Lerp get separate references at the same t, because normalised linear blending
    // does not turn at a constant rate.
    EXPECT_TRUE(RotationNear(Quaternion::Slerp(Q(kUnitQuatA), Q(kUnitQuatB), 0.3f), kSlerp03));
    EXPECT_TRUE(RotationNear(Quaternion::Lerp(Q(kUnitQuatA), Q(kUnitQuatB), 0.3f), kLerp03));
    EXPECT_TRUE(RotationNear(Quaternion::Euler(30, -45, 100), kEuler30m45x100));
    EXPECT_TRUE(RotationNear(Quaternion::Euler(Vector3(30, -45, 100)), kEuler30m45x100));
    const Vector3 back = Quaternion::Euler(30, -45, 100).get_eulerAngles();
    // These are degrees recovered from a quaternion, so the tolerance is 100 times that of the
    // component checks.
    EXPECT_NEAR(back.x, kEulerAnglesBack[0], 2e-4f);
    EXPECT_NEAR(back.y, kEulerAnglesBack[1], 2e-4f);
    EXPECT_NEAR(back.z, kEulerAnglesBack[2], 2e-4f);
    // The look rotation turns forward into the normalised direction.
    const Vector3 f = Quaternion::LookRotation(Vector3(1, 2, -3), Vector3(0, 1, 0)) * Vector3(0, 0, 1);
    EXPECT_TRUE(f == Vector3(1, 2, -3).get_normalized());
}

TEST_F(EngineRotations, ClampsAndFallbacks)
{
    // t is clamped by the engine.
    EXPECT_TRUE(RotationNear(Quaternion::Slerp(Q(kUnitQuatA), Q(kUnitQuatB), 1.7f), kUnitQuatB));
    EXPECT_TRUE(RotationNear(Quaternion::Lerp(Q(kUnitQuatA), Q(kUnitQuatB), -3.0f), kUnitQuatA));
    // q and -q: b is negated first, so the midpoint is q.
    const Quaternion q(0.0f, 0.6f, 0.0f, 0.8f);
    // Without the negation the halves would cancel, 0.5 * 0.6 - 0.5 * 0.6 = 0, and leave no
    // rotation to normalise.
    EXPECT_TRUE(Quaternion::Lerp(q, Quaternion(-q.x, -q.y, -q.z, -q.w), 0.5f).Equals(q));
    // Zero inputs give the identity, not NaN.
    EXPECT_TRUE(Quaternion::Lerp(Quaternion(0, 0, 0, 0), Quaternion(0, 0, 0, 0), 0.5f).Equals(Quaternion::get_identity()));
    EXPECT_TRUE(Quaternion::AngleAxis(90, Vector3(0, 0, 0)).Equals(Quaternion::get_identity()));
    // Inverse only negates x, y and z. Dividing by the squared length, 4 here, would give w = 0.5
    // instead of 2.
    EXPECT_TRUE(Quaternion::Inverse(Quaternion(0, 0, 0, 2)).Equals(Quaternion(0, 0, 0, 2)));
    EXPECT_TRUE(Quaternion::Inverse(Quaternion(1, -2, 3, 4)).Equals(Quaternion(-1, 2, -3, 4)));

    LogCapture log;
    // Direction and up vector are parallel, so up cannot fix the roll; the result must still turn
    // forward onto the direction, without logging.
    const Quaternion up = Quaternion::LookRotation(Vector3(0, 1, 0), Vector3(0, 1, 0));
    EXPECT_TRUE((up * Vector3(0, 0, 1)) == Vector3(0, 1, 0));
    // Has to stay ahead of the zero-vector call, which does log a message.
    EXPECT_TRUE(log.Records().empty());
    EXPECT_TRUE(Quaternion::LookRotation(Vector3(0, 0, 0)).Equals(Quaternion::get_identity()));
    EXPECT_TRUE(log.ExpectMessages({"Look rotation viewing vector is zero"}));
}

TEST_F(EngineRotations, EulerAnglesAHairBelowZeroStayNegative)
{
    // -0.00005 radians is about -0.00286 degrees, close enough to zero to stay negative. The
    // -0.0002 below is about -0.01146 degrees and comes back as 359.9885.
    const float slightly = Quaternion::Internal_FromEulerRad(Vector3(-0.00005f, 0, 0)).get_eulerAngles().x;
    EXPECT_NEAR(slightly, -0.0029f, 1e-4f);
    const float further = Quaternion::Internal_FromEulerRad(Vector3(-0.0002f, 0, 0)).get_eulerAngles().x;
    EXPECT_NEAR(further, 359.9885f, 1e-3f);
}

TEST(Matrix4x4Arithmetic, ProductsAndTransformsAreExactInTheWrittenOrder)
{
    const Matrix4x4 a = M(kMatA), b = M(kMatB);
    const Matrix4x4 p = a * b;
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(SameFloat(p.get_Item(i), kMatAxB[i])) << i;
    // MultiplyPoint divides by the w that the last row yields, MultiplyPoint3x4 ignores that row,
    // and MultiplyVector also leaves out the translation, hence three references.
    const Vector3 point = a.MultiplyPoint(V(kPoint)), affine = a.MultiplyPoint3x4(V(kPoint)), dir = a.MultiplyVector(V(kPoint));
    EXPECT_TRUE(point.Equals(V(kMatAPoint))) << point.ToString("G9");
    EXPECT_TRUE(affine.Equals(V(kMatAPoint3x4))) << affine.ToString("G9");
    EXPECT_TRUE(dir.Equals(V(kMatAVector))) << dir.ToString("G9");

    Matrix4x4 last = a;
    // With this last row w is 1, so the divide changes nothing and both point transforms must
    // agree exactly.
    last.SetRow(3, Vector4(0, 0, 0, 1));
    EXPECT_TRUE(last.MultiplyPoint(V(kPoint)).Equals(last.MultiplyPoint3x4(V(kPoint))));
}

TEST(Matrix4x4Arithmetic, ElementAccessColumnsRowsAndTheirRange)
{
    Matrix4x4 m = M(kMatA);
    EXPECT_EQ(m.get_Item(1, 2), kMatA[9]);
    EXPECT_EQ(m.e12, kMatA[9]);
    EXPECT_TRUE(m.GetColumn(3).Equals(Vector4(kMatA[12], kMatA[13], kMatA[14], kMatA[15])));
    EXPECT_THROW(m.get_Item(16), IndexOutOfRangeException);
    EXPECT_THROW(m.GetColumn(4), IndexOutOfRangeException);
    // SetColumn(4) fails before writing; SetRow(4) writes the elements before the failing one.
    const Matrix4x4 before = m;
    EXPECT_THROW(m.SetColumn(4, Vector4(9, 9, 9, 9)), IndexOutOfRangeException);
    EXPECT_TRUE(m.Equals(before));
    EXPECT_THROW(m.SetRow(4, Vector4(9, 8, 7, 6)), IndexOutOfRangeException);
    // Row 4 maps to indices 4, 8, 12 and 16. The first three are valid and overwrite row 0 in
    // columns 1 to 3; 16 throws, so the 6 is not written. Column 4 starts at 16 and fails at once.
    EXPECT_EQ(m.get_Item(4), 9.0f);
    EXPECT_EQ(m.get_Item(8), 8.0f);
    EXPECT_EQ(m.get_Item(12), 7.0f);

    const Matrix4x4 s = Matrix4x4::Scale(Vector3(2, 3, 4));
    EXPECT_EQ(s.e33, 1.0f);
    // The diagonal sits at indices 0, 5, 10 and 15, the multiples of 5; every other element must
    // be zero.
    for (int i = 0; i < 16; ++i)
        if (i % 5 != 0)
        {
            EXPECT_EQ(s.get_Item(i), 0.0f) << i;
        }
    EXPECT_EQ(Matrix4x4::get_identity().ToString(), "1.00000\t0.00000\t0.00000\t0.00000\n0.00000\t1.00000\t0.00000\t0.00000\n"
                                                    "0.00000\t0.00000\t1.00000\t0.00000\n0.00000\t0.00000\t0.00000\t1.00000\n");
}

TEST(Matrix4x4Arithmetic, ToleranceEqualityGoesColumnByColumn)
{
    const Matrix4x4 a = M(kMatA);
    Matrix4x4 b = a;
    for (int i = 0; i < 16; ++i)
        b.set_Item(i, b.get_Item(i) + 1e-6f);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.Equals(b));
    // Changes the very last element, so a comparison that stopped before the fourth column would
    // miss it.
    b.e33 += 1.0f;
    EXPECT_TRUE(a != b);
    // The hash combines the four column hashes with the shifts 0, left 2, right 2 and right 1.
    EXPECT_EQ(Matrix4x4::get_identity().GetHashCode(),
              Vector4(1, 0, 0, 0).GetHashCode() ^ (Vector4(0, 1, 0, 0).GetHashCode() << 2) ^ (Vector4(0, 0, 1, 0).GetHashCode() >> 2) ^
                  (Vector4(0, 0, 0, 1).GetHashCode() >> 1));
}

TEST_F(EngineRotations, InverseAndTrsAgreeWithTheReference)
{
    const Matrix4x4 inv = Matrix4x4::Inverse(M(kMatA));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(inv.get_Item(i), kMatAInverse[i], 2e-6f) << i;
    EXPECT_TRUE(M(kMatA).get_inverse() * M(kMatA) == Matrix4x4::get_identity());
    Matrix4x4 zero;
    for (int i = 0; i < 16; ++i)
        zero.set_Item(i, 0.0f);
    // A matrix without an inverse gives the zero matrix rather than infinities or NaN.
    EXPECT_TRUE(Matrix4x4::Inverse(zero).Equals(zero));
    EXPECT_TRUE(Matrix4x4::Inverse(Matrix4x4::get_identity()).Equals(Matrix4x4::get_identity()));

    const Matrix4x4 trs = Matrix4x4::TRS(V(kTrsPosition), Q(kUnitQuatA), V(kTrsScale));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(trs.get_Item(i), kTrsMatrix[i], 2e-6f) << i;
    Matrix4x4 set = Matrix4x4::get_identity();
    set.SetTRS(V(kTrsPosition), Q(kUnitQuatA), V(kTrsScale));
    EXPECT_TRUE(set.Equals(trs));
    // Scale, then rotate, then translate.
    const Vector3 p = trs.MultiplyPoint3x4(Vector3(1, 0, 0));
    EXPECT_TRUE(p == Q(kUnitQuatA) * Vector3(kTrsScale[0], 0, 0) + V(kTrsPosition));
}

TEST_F(EngineRotations, VectorSlerpAndOrthoNormalize)
{
    // Direction spherically, length linearly: halfway from x to 2y is 45 degrees at length 1.5.
    const Vector3 mid = Vector3::Slerp(Vector3(1, 0, 0), Vector3(0, 2, 0), 0.5f);
    EXPECT_NEAR(mid.x, 1.5f * 0.70710678f, 2e-6f);
    EXPECT_NEAR(mid.y, 1.5f * 0.70710678f, 2e-6f);
    EXPECT_EQ(mid.z, 0.0f);
    EXPECT_TRUE(Vector3::Slerp(Vector3(1, 0, 0), Vector3(0, 2, 0), 2.0f) == Vector3(0, 2, 0));  // t clamped
    EXPECT_TRUE(Vector3::Slerp(Vector3(1, 0, 0), Vector3(0, 2, 0), -1.0f) == Vector3(1, 0, 0));

    Vector3 normal(0, 2, 0), tangent(1, 1, 0);
    // Both vectors are changed in place. The normal becomes (0, 1, 0); taking the tangent's part
    // along it, (0, 1, 0), from (1, 1, 0) leaves (1, 0, 0).
    Vector3::OrthoNormalize(normal, tangent);
    EXPECT_TRUE(normal == Vector3(0, 1, 0));
    EXPECT_TRUE(tangent == Vector3(1, 0, 0));
    EXPECT_NEAR(Vector3::Dot(normal, tangent), 0.0f, 1e-7f);
}
