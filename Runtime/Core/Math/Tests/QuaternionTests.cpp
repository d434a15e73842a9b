/*
 * Checks quaternion conversion to and from Euler angles and matrices, interpolation, and the
 * vector helpers built around directions. Inputs are chosen to reach particular branches, such as
 * gimbal lock, a negative trace, opposite directions and vectors too short to normalise. Since q
 * and -q are the same rotation, tests whose result may come back with either sign accept both or
 * align the sign first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Tests/MathReferenceValues.h"
#include "Runtime/Core/Math/Tests/MathTestUtils.h"

namespace
{
// The values also index the tables in these tests, which run in the order listed here, 0 to 5.
const RotationOrder kAllOrders[] = {kOrderXYZ, kOrderXZY, kOrderYZX, kOrderYXZ, kOrderZXY, kOrderZYX};

// Goes through QuaternionToMatrix, so a failure in a test using this can come from either
// conversion.
Matrix3x3f RotationOf(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    return m;
}
}

TEST(Quaternion, EulerOrdersMatchReferenceMatrices)
{
    for (RotationOrder order : kAllOrders)
    {
        const Quaternionf q = EulerToQuaternion(Vector3f(0.3f, -0.8f, 1.9f), order);
        EXPECT_TRUE(FloatsNear(RotationOf(q).m_Data, kEulerOrderMatrices[order], 9, 2e-6f)) << "order " << order;
    }
}

TEST(Quaternion, EulerRoundTripsInEveryOrder)
{
    // Some angles exceed a quarter turn on an axis that is the middle one in some orders, such as
    // z = 3.0 in XZY. There a different triple describes the same rotation, so only the rotation
    // has to come back.
    const Vector3f angles[] = {Vector3f(0.3f, -0.8f, 1.9f), Vector3f(-2.5f, 0.4f, -0.1f), Vector3f(1.0f, 1.2f, 3.0f),
                               Vector3f(0.2f, -0.3f, 0.4f)};
    for (RotationOrder order : kAllOrders)
    {
        for (Vector3f e : angles)
        {
            // Keep the middle angle inside (-pi/2, pi/2) so the decomposition is unique.
            const Quaternionf q = EulerToQuaternion(e, order);
            const Vector3f back = QuaternionToEuler(q, order);
            EXPECT_TRUE(QuatNear(EulerToQuaternion(back, order), q, 2e-6f) ||
                        QuatNear(-EulerToQuaternion(back, order), q, 2e-6f))
                << "order " << order;
            const int middleAxis[6] = {1, 2, 2, 0, 0, 1};
            // 1.5 lies just below pi/2 = 1.5708, so the angles themselves are compared only where
            // the decomposition is unique and well away from the lock.
            if (std::fabs(e[middleAxis[order]]) < 1.5f)
            {
                EXPECT_TRUE(VectorNear(back, e, 2e-5f)) << "order " << order;
            }
        }
    }
}

TEST(Quaternion, GimbalLockPutsWholeTurnOnLastAxis)
{
    const float halfPi = 1.5707964f;
    // The middle axis of this order is x, which is 0 here. A quarter turn about y is therefore an
    // ordinary case, not a lock.
    EXPECT_TRUE(QuatNear(EulerToQuaternion(Vector3f(0, halfPi, 0), kOrderZXY), Quaternionf(0, 0.7071068f, 0, 0.7071068f)));
    EXPECT_TRUE(VectorNear(QuaternionToEuler(Quaternionf(0, 0.7071068f, 0, 0.7071068f), kOrderZXY), Vector3f(0, halfPi, 0)));

    // Middle axis at +/-90 degrees in every order: the first-applied angle becomes 0 and the
    // last-applied one takes the whole turn (numpy: the combined angle of the two coinciding axes).
    const float middle[6][3] = {{0.7f, halfPi, -0.4f}, {0.7f, -0.4f, halfPi}, {0.7f, -0.4f, -halfPi},
                                {halfPi, 0.7f, -0.4f}, {-halfPi, 0.7f, -0.4f}, {0.7f, -halfPi, -0.4f}};
    const int firstAxis[6] = {0, 0, 1, 1, 2, 2};
    const int middleAxis[6] = {1, 2, 2, 0, 0, 1};
    const int lastAxis[6] = {2, 1, 0, 2, 1, 0};
    // Once the outer axes coincide, only the sum or difference of their angles survives. In order
    // XYZ with y at +90 degrees, x = 0.7 and z = -0.4 leave -0.4 - 0.7 = -1.1; in XZY with z at
    // +90 the result is -0.4 + 0.7 = 0.3.
    const float lastAngle[6] = {-1.1f, 0.3f, 0.3f, 0.3f, 0.3f, 1.1f};
    for (RotationOrder order : kAllOrders)
    {
        const Quaternionf q = EulerToQuaternion(Vector3f(middle[order][0], middle[order][1], middle[order][2]), order);
        const Vector3f back = QuaternionToEuler(q, order);
        // Exactly zero, because this angle is set rather than computed.
        EXPECT_EQ(back[firstAxis[order]], 0.0f) << "order " << order;
        EXPECT_NEAR(back[lastAxis[order]], lastAngle[order], 1e-5f) << "order " << order;
        // asin near 1 amplifies the float rounding of the quaternion
        EXPECT_NEAR(back[middleAxis[order]], middle[order][middleAxis[order]], 1e-3f) << "order " << order;
    }

    // yz - xw = -0.5: pitch of +90 degrees in order 4.
    const Quaternionf pitch(0.5f, 0.5f, -0.5f, 0.5f);
    const Vector3f e = QuaternionToEuler(pitch, kOrderZXY);
    EXPECT_FLOAT_EQ(e.x, halfPi);
    EXPECT_EQ(e.z, 0.0f);
}

TEST(Quaternion, MatrixConversionsRoundTripThroughEveryBranch)
{
    // trace > 0 and the three largest-diagonal cases
    const Quaternionf cases[] = {Quaternionf(kTrsQuat[0], kTrsQuat[1], kTrsQuat[2], kTrsQuat[3]),
                                 Normalize(Quaternionf(0.9f, 0.1f, 0.2f, 0.05f)),
                                 Normalize(Quaternionf(0.1f, 0.9f, 0.2f, 0.05f)),
                                 Normalize(Quaternionf(0.1f, 0.2f, 0.9f, 0.05f))};
    for (const Quaternionf& q : cases)
    {
        Quaternionf back = MatrixToQuaternion(RotationOf(q));
        // The matrix does not record the sign of q, so the result is brought to the same side
        // before comparing components.
        if (Dot(back, q) < 0.0f)
            back = -back;
        EXPECT_TRUE(QuatNear(back, q, 1e-6f));
        Matrix4x4f m4;
        QuaternionToMatrix(q, m4);
        EXPECT_EQ(m4.Get(3, 3), 1.0f);
        EXPECT_EQ(m4.Get(0, 3), 0.0f);
        EXPECT_TRUE(QuatNear(MatrixToQuaternion(m4), back, 1e-6f) || QuatNear(-MatrixToQuaternion(m4), back, 1e-6f));
    }
    // The rotation acts like q x p x q^-1.
    const Quaternionf q = cases[0];
    const Vector3f p(1.0f, -2.0f, 0.5f);
    // The vector enters as a quaternion with w = 0. The conjugate serves as the inverse only
    // because q has unit length.
    const Quaternionf rotated = q * Quaternionf(p.x, p.y, p.z, 0.0f) * Conjugate(q);
    EXPECT_TRUE(VectorNear(RotationOf(q).MultiplyVector3(p), Vector3f(rotated.x, rotated.y, rotated.z)));
    EXPECT_TRUE(VectorNear(RotateVectorByQuat(q, p), Vector3f(rotated.x, rotated.y, rotated.z)));
}

TEST(Quaternion, SlerpBranches)
{
    const Quaternionf a(kSlerpA[0], kSlerpA[1], kSlerpA[2], kSlerpA[3]);
    const Quaternionf b(kSlerpB[0], kSlerpB[1], kSlerpB[2], kSlerpB[3]);
    EXPECT_TRUE(QuatNear(Slerp(a, b, 0.3f), Quaternionf(kSlerpAt03[0], kSlerpAt03[1], kSlerpAt03[2], kSlerpAt03[3]), 2e-6f));
    // The shorter way round: -b is the same rotation.
    EXPECT_TRUE(QuatNear(Slerp(a, -b, 0.3f), Quaternionf(kSlerpAt03[0], kSlerpAt03[1], kSlerpAt03[2], kSlerpAt03[3]), 2e-6f));

    // The dot product is -1, so the second input is negated and equals the first; halfway between
    // them is still the first.
    EXPECT_EQ(Slerp(Quaternionf(0, 0, 0, 1), Quaternionf(0, 0, 0, -1), 0.5f), Quaternionf(0, 0, 0, 1));

    // d = 0.96 takes the normalised linear blend.
    const Quaternionf c(0.0f, 0.0f, 0.0f, 1.0f), d(0.28f, 0.0f, 0.0f, 0.96f);
    // Halfway between the inputs is (0.14, 0, 0, 0.98), which is slightly shorter than 1 and so
    // needs normalising.
    const Quaternionf blend = Normalize(Quaternionf(0.14f, 0.0f, 0.0f, 0.98f));
    EXPECT_TRUE(QuatNear(Slerp(c, d, 0.5f), blend, 1e-7f));
}

TEST(Quaternion, FromToAndLookRotation)
{
    EXPECT_EQ(FromToQuaternion(Vector3f::zero, Vector3f::xAxis), Quaternionf::identity());
    // A length of 1e-6 is too short to give a direction, so the result is identity, as for a zero
    // vector.
    EXPECT_EQ(FromToQuaternion(Vector3f::xAxis, Vector3f(0, 1e-6f, 0)), Quaternionf::identity());
    const Vector3f target(kFromToTarget[0], kFromToTarget[1], kFromToTarget[2]);
    // Lengths 3 and 5 must not influence the rotation, only the directions.
    EXPECT_TRUE(VectorNear(RotateVectorByQuat(FromToQuaternion(Vector3f(3, 0, 0), target * 5.0f), Vector3f::xAxis), target));

    Quaternionf q;
    ASSERT_TRUE(LookRotation(Vector3f(1, 2, -3), Vector3f::yAxis, q));
    // The same table as in the test of LookRotationToMatrix, so both forms must agree on the axes.
    EXPECT_TRUE(FloatsNear(RotationOf(q).m_Data, kLookMatrix, 9, 1e-6f));
}

TEST(VectorHelpers, SlerpVectorTurnsDirectionAndBlendsLength)
{
    const Vector3f half = SlerpVector(Vector3f(2, 0, 0), Vector3f(0, 4, 0), 0.5f);
    // The direction turns 45 degrees while the length blends separately: halfway from 2 to 4 is 3.
    EXPECT_TRUE(VectorNear(half, Vector3f(0.70710677f, 0.70710677f, 0) * 3.0f));
    // Nearly parallel and zero-length inputs blend linearly.
    EXPECT_TRUE(VectorNear(SlerpVector(Vector3f(1, 0, 0), Vector3f(3, 0, 0), 0.5f), Vector3f(2, 0, 0)));
    EXPECT_TRUE(VectorNear(SlerpVector(Vector3f(0, 0, 0), Vector3f(0, 0, 4), 0.25f), Vector3f(0, 0, 1)));
    // Opposite: turned about a perpendicular axis, half way is perpendicular.
    const Vector3f opposite = SlerpVector(Vector3f(0, 0, 1), Vector3f(0, 0, -1), 0.5f);
    EXPECT_NEAR(opposite.z, 0.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(opposite), 1.0f, 1e-6f);
}

TEST(VectorHelpers, NormalizeRobustAndOrthoNormalize)
{
    float inverseLength = -1.0f;
    EXPECT_EQ(NormalizeRobust(Vector3f(0, 0, 0), inverseLength), Vector3f(0, 1, 0));
    EXPECT_EQ(inverseLength, 0.0f);
    // Not zero, but still too short: the fallback direction is y, the same as for a zero vector.
    EXPECT_EQ(NormalizeRobust(Vector3f(1e-6f, -1e-5f, 0), inverseLength), Vector3f(0, 1, 0));
    EXPECT_TRUE(VectorNear(NormalizeRobust(Vector3f(3, 4, 0), inverseLength), Vector3f(0.6f, 0.8f, 0)));
    // The reciprocal of the original length 5.
    EXPECT_FLOAT_EQ(inverseLength, 0.2f);
    // 1e30 squared overflows a float, so a plain length computation would give infinity and lose
    // the direction.
    EXPECT_TRUE(VectorNear(NormalizeRobust(Vector3f(0, 0, -1e30f), inverseLength), Vector3f(0, 0, -1)));

    // The tangent is parallel to the normal, so nothing remains after removing the shared part.
    // Some perpendicular unit vector has to replace it, and the checks do not fix which one.
    Vector3f normal(0, 0, 5), tangent(0, 0, 2);
    OrthoNormalize(normal, tangent);
    EXPECT_EQ(normal, Vector3f(0, 0, 1));
    EXPECT_NEAR(Magnitude(tangent), 1.0f, 1e-6f);
    EXPECT_NEAR(Dot(normal, tangent), 0.0f, 1e-6f);

    // A zero normal is replaced by the x axis; removing x from (1, 1, 0) then leaves (0, 1, 0).
    Vector3f zeroNormal(0, 0, 0), t2(1, 1, 0);
    OrthoNormalize(zeroNormal, t2);
    EXPECT_EQ(zeroNormal, Vector3f(1, 0, 0));
    EXPECT_TRUE(VectorNear(t2, Vector3f(0, 1, 0)));

    // Both results are perpendicular unit vectors, and the expected signs are part of the check.
    EXPECT_TRUE(VectorNear(OrthoNormalVectorFast(Vector3f(0, 0, 1)), Vector3f(0, -1, 0)));
    EXPECT_TRUE(VectorNear(OrthoNormalVectorFast(Vector3f(1, 0, 0)), Vector3f(0, 1, 0)));
}
