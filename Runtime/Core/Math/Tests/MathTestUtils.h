/*
 * Compares float arrays, matrices, vectors and quaternions within an absolute tolerance per
 * element, and reports the first element that differs.
 */
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"

inline ::testing::AssertionResult FloatsNear(const float* actual, const float* expected, int count, float tolerance)
{
    for (int i = 0; i < count; ++i)
    {
        /* Written as a negated <= because a comparison with NaN is false: a NaN on either side
           fails here, where a plain > would let it pass. */
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure() << "element " << i << ": " << actual[i] << " vs " << expected[i];
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult MatrixNear(const Matrix4x4f& m, const float* expected, float tolerance = 1e-5f)
{
    return FloatsNear(m.m_Data, expected, 16, tolerance);
}

inline ::testing::AssertionResult VectorNear(const Vector3f& v, const Vector3f& expected, float tolerance = 1e-5f)
{
    return FloatsNear(v.GetPtr(), expected.GetPtr(), 3, tolerance);
}

/* Compares components, so q and -q differ although they are the same rotation. */
inline ::testing::AssertionResult QuatNear(const Quaternionf& q, const Quaternionf& expected, float tolerance = 1e-5f)
{
    return FloatsNear(q.GetPtr(), expected.GetPtr(), 4, tolerance);
}
