#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"

// Non-finite and degenerate inputs: refused where a threshold exists, propagated as NaN
// otherwise, never a crash or a value that looks valid.
TEST(NonFiniteInputs, GiveDefinedResults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    Matrix4x4f nanMatrix;
    for (float& f : nanMatrix.m_Data)
        f = nan;
    EXPECT_EQ(nanMatrix.ComputeTransformType(1e-5f), kNonUniformScaleTransform);
    Matrix4x4f zero;
    zero.SetZero();
    Matrix4x4f out = Matrix4x4f::identity;
    EXPECT_FALSE(zero.InvertFull(out));
    EXPECT_FALSE(zero.InvertAffine(out));

    EXPECT_EQ(FromToQuaternion(Vector3f(nan, 0, 0), Vector3f::xAxis), Quaternionf::identity());
    Vector3f normal(nan, 0, 0), tangent(0, 1, 0);
    OrthoNormalize(normal, tangent);
    EXPECT_EQ(normal, Vector3f(1, 0, 0));
    EXPECT_EQ(tangent, Vector3f(0, 1, 0));

    const Quaternionf s = Slerp(Quaternionf(nan, 0, 0, 1), Quaternionf::identity(), 0.5f);
    EXPECT_TRUE(std::isnan(s.x));

    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(std::isnan(CalculateSqrDistance(Vector3f(nan, 0, 0), box)));
    EXPECT_EQ(CalculateSqrDistance(Vector3f(inf, 0, 0), box), inf);

    AnimationCurve curve;
    curve.AddKey(Keyframe(0, 1, 0, 0));
    curve.AddKey(Keyframe(1, 2, 0, 0));
    EXPECT_EQ(curve.Evaluate(inf), 2.0f);   // clamp by default
    EXPECT_EQ(curve.Evaluate(-inf), 1.0f);
    EXPECT_EQ(curve.Evaluate(-inf), 1.0f);  // again, now with the constant cache in place
    EXPECT_EQ(curve.EvaluateClamp(inf), 2.0f);
    EXPECT_EQ(curve.EvaluateClamp(-inf), 1.0f);
    EXPECT_EQ(curve.EvaluateClamp(-inf), 1.0f);
    curve.SetPostInfinity(2);  // repeat
    EXPECT_TRUE(std::isnan(curve.Evaluate(inf)));
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 1.5f);  // the NaN cache did not stick
}
