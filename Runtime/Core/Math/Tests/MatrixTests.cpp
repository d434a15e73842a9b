/*
 * Checks 4x4 and 3x3 matrices: storage order, products, inverses, projections, scale
 * classification, strided transforms and the builders for rotations. Results are compared with
 * precomputed reference tables, or with the same result reached by another route, such as Scale
 * against a product with a diagonal matrix. Cases for refused input first fill the output with
 * something recognisable, so they also pin down what a failing call leaves behind. That differs by
 * function: the inverses write zeros, LookRotationToMatrix writes identity, and LookRotation
 * leaves its output alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/MatrixKernels.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Tests/MathReferenceValues.h"
#include "Runtime/Core/Math/Tests/MathTestUtils.h"

namespace
{
Matrix4x4f Diagonal(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

// NaN compares unequal to zero, so a matrix holding NaN does not count as zero.
bool AllZero(const Matrix4x4f& m)
{
    for (float f : m.m_Data)
        if (f != 0.0f)
            return false;
    return true;
}
}

TEST(Matrix4x4, StoresElementsByColumn)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(7.0f, 8.0f, 9.0f));
    // The index is row + 4 * column, so the translation, column 3, takes elements 12 to 14.
    EXPECT_EQ(m[12], 7.0f);
    EXPECT_EQ(m.Get(1, 3), 8.0f);
    EXPECT_EQ(m.m_Data[2 + 4 * 3], 9.0f);
    EXPECT_TRUE(VectorNear(m.MultiplyPoint3(Vector3f(1, 2, 3)), Vector3f(8, 10, 12)));
}

TEST(Matrix4x4, MultiplyMatchesReferenceAndAllowsAliasing)
{
    const Matrix4x4f a(kMatA), b(kMatB);
    EXPECT_TRUE(MatrixNear(a * b, kMatAxB, 1e-5f));

    Matrix4x4f inPlace = a;
    inPlace *= b;
    EXPECT_TRUE(MatrixNear(inPlace, kMatAxB, 1e-5f));

    Matrix4x4f rhsAliased = b;
    // The right operand is also the destination. Writing result elements before all the inputs
    // they share have been read would corrupt later ones.
    MultiplyMatrices4x4(&a, &rhsAliased, &rhsAliased);
    EXPECT_TRUE(MatrixNear(rhsAliased, kMatAxB, 1e-5f));
}

TEST(Matrix4x4, InvertFullAndDeterminantMatchReference)
{
    const Matrix4x4f a(kMatA);
    Matrix4x4f inverse;
    ASSERT_TRUE(a.InvertFull(inverse));
    EXPECT_TRUE(MatrixNear(inverse, kMatAInverse, 1e-6f));
    EXPECT_FLOAT_EQ(a.GetDeterminant(), kMatADeterminant);

    // out may be the matrix itself.
    Matrix4x4f self = a;
    ASSERT_TRUE(self.InvertFull(self));
    EXPECT_TRUE(MatrixNear(self, kMatAInverse, 1e-6f));
}

TEST(Matrix4x4, InvertFullRefusesZeroColumnWithZeros)
{
    Matrix4x4f m(kMatA);
    // A zero column makes the determinant zero, so no inverse exists.
    m.SetColumn(2, Vector4f(0, 0, 0, 0));
    Matrix4x4f out = Matrix4x4f::identity;
    EXPECT_FALSE(m.InvertFull(out));
    EXPECT_TRUE(AllZero(out));
    EXPECT_EQ(m.Get(0, 0), kMatA[0]);  // input untouched
}

TEST(Matrix4x4, TrsAndAffineInverseMatchReference)
{
    const Quaternionf q(kTrsQuat[0], kTrsQuat[1], kTrsQuat[2], kTrsQuat[3]);
    Matrix4x4f trs;
    trs.SetTRS(Vector3f(4.0f, -1.0f, 2.5f), q, Vector3f(2.0f, 0.5f, 1.5f));
    EXPECT_TRUE(MatrixNear(trs, kTrsMatrix, 1e-5f));

    Matrix4x4f affine, full;
    ASSERT_TRUE(trs.InvertAffine(affine));
    ASSERT_TRUE(trs.InvertFull(full));
    // The reference is affine, with bottom row 0, 0, 0, 1, so the affine and the full inverse have
    // to agree on it.
    EXPECT_TRUE(MatrixNear(affine, kTrsInverse, 1e-5f));
    EXPECT_TRUE(MatrixNear(full, kTrsInverse, 1e-5f));

    Matrix4x4f tr, trInverse, product;
    tr.SetTR(Vector3f(4.0f, -1.0f, 2.5f), q);
    // Takes the same translation and rotation as SetTR and builds the inverse from them; the
    // caller must not invert the arguments first.
    trInverse.SetTRInverse(Vector3f(4.0f, -1.0f, 2.5f), q);
    product = tr * trInverse;
    EXPECT_TRUE(CompareApproximately(product, Matrix4x4f::identity, 1e-5f));
}

TEST(Matrix4x4, InvertAffineThresholdOnSquaredDeterminant)
{
    struct Case
    {
        float determinant;
        bool accepted;
    };
    // The determinant of Diagonal(d, 1, 1) is d. Squared, 1e-13 gives 1e-26 and is refused, while
    // 1e-12 gives 1e-24 and is accepted, so the limit lies between those two.
    const Case cases[] = {{0.0f, false}, {1e-13f, false}, {1e-12f, true}, {1.0f, true}};
    for (const Case& c : cases)
    {
        Matrix4x4f m = Diagonal(c.determinant, 1.0f, 1.0f);
        // A translation leaves the determinant as it is, so it must not affect the decision.
        m.SetPosition(Vector3f(1, 2, 3));
        Matrix4x4f out = Matrix4x4f::identity;
        EXPECT_EQ(m.InvertAffine(out), c.accepted) << c.determinant;
        // The accepted inverse is checked as a product with d, which makes the tolerance relative;
        // the element itself reaches 1e12.
        if (!c.accepted)
            EXPECT_TRUE(AllZero(out)) << c.determinant;
        else
            EXPECT_NEAR(out.Get(0, 0) * c.determinant, 1.0f, 1e-5f);
    }
}

TEST(Matrix4x4, ProjectionsMatchReference)
{
    Matrix4x4f m;
    m.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    // The cotangent of half the 60 degree field of view, 1 / tan(30°).
    EXPECT_FLOAT_EQ(m.Get(1, 1), 1.7320508f);
    // Makes the output w equal to -z, so points in front of the viewer have negative z.
    EXPECT_EQ(m.Get(3, 2), -1.0f);

    m.SetPerspective(47.0f, 1.6f, 0.5f, 250.0f);
    EXPECT_TRUE(MatrixNear(m, kPerspective47, 2e-6f));
    // Takes the cotangent itself and uses it for both axes, with no aspect ratio. The depth terms
    // depend only on near and far, so they match the 47 degree table.
    m.SetPerspectiveCotan(2.5f, 0.5f, 250.0f);
    EXPECT_EQ(m.Get(0, 0), 2.5f);
    EXPECT_EQ(m.Get(1, 1), 2.5f);
    EXPECT_FLOAT_EQ(m.Get(2, 3), kPerspective47[14]);

    // top before bottom for the frustum, bottom before top for ortho
    m.SetFrustum(-1.0f, 3.0f, 2.0f, -0.5f, 0.7f, 90.0f);
    EXPECT_TRUE(MatrixNear(m, kFrustumOffCentre, 1e-6f));
    m.SetOrtho(-2.0f, 6.0f, -1.5f, 3.5f, 0.1f, 40.0f);
    EXPECT_TRUE(MatrixNear(m, kOrthoOffCentre, 1e-6f));
}

TEST(Matrix4x4, AdjustDepthRangeRebuildsPerspectiveAndPatchesOrtho)
{
    Matrix4x4f m;
    m.SetFrustum(-1.0f, 3.0f, 2.0f, -0.5f, 0.7f, 90.0f);
    // The first argument is the near distance the matrix was built with; the other two are the new
    // near and far.
    m.AdjustDepthRange(0.7f, 2.0f, 500.0f);
    EXPECT_TRUE(MatrixNear(m, kFrustumAdjusted, 1e-5f));

    Matrix4x4f ortho, before;
    ortho.SetOrtho(-2.0f, 6.0f, -1.5f, 3.5f, 0.1f, 40.0f);
    before = ortho;
    ortho.AdjustDepthRange(0.1f, 1.0f, 11.0f);
    for (int i = 0; i < 16; ++i)
    {
        // Elements 10 and 14 are (2, 2) and (2, 3), the depth scale and offset. The rest must stay
        // bit for bit the same.
        if (i == 10 || i == 14)
            continue;
        EXPECT_EQ(ortho[i], before[i]) << i;
    }
    // With near 1 and far 11 the scale is -2 / (11 - 1) = -0.2 and the offset -(11 + 1) / (11 - 1)
    // = -1.2.
    EXPECT_FLOAT_EQ(ortho.Get(2, 2), -0.2f);
    EXPECT_FLOAT_EQ(ortho.Get(2, 3), -1.2f);
}

TEST(Matrix4x4, ComputeTransformTypeClassifiesScale)
{
    Matrix4x4f rotation;
    rotation.SetTR(Vector3f(1, 2, 3), Quaternionf(kTrsQuat[0], kTrsQuat[1], kTrsQuat[2], kTrsQuat[3]));
    Matrix4x4f zeroColumn = Diagonal(1, 1, 1);
    // Column lengths 1, 0, 1 are unequal, so a collapsed axis counts as non-uniform scale.
    zeroColumn.SetColumn(1, Vector4f(0, 0, 0, 0));
    EXPECT_EQ(rotation.ComputeTransformType(1e-5f), kNoScaleTransform);
    EXPECT_EQ(Diagonal(2, 2, 2).ComputeTransformType(1e-5f), kUniformScaleTransform);
    EXPECT_EQ(Diagonal(1, 2, 1).ComputeTransformType(1e-5f), kNonUniformScaleTransform);
    EXPECT_EQ(zeroColumn.ComputeTransformType(1e-5f), kNonUniformScaleTransform);
}

TEST(Matrix4x4, ScaleTranslateTransposeAndAffineProduct)
{
    const Matrix4x4f a(kMatA);
    Matrix4x4f scaled = a;
    // Scale and Translate multiply on the right, so they act on a point before the existing matrix
    // does.
    scaled.Scale(Vector3f(2, 3, 4));
    EXPECT_TRUE(CompareApproximately(scaled, a * Diagonal(2, 3, 4), 1e-6f));

    Matrix4x4f translated = a, t;
    translated.Translate(Vector3f(1, -2, 0.5f));
    t.SetTranslate(Vector3f(1, -2, 0.5f));
    EXPECT_TRUE(CompareApproximately(translated, a * t, 1e-5f));

    Matrix4x4f transposed = a;
    transposed.Transpose();
    EXPECT_EQ(transposed.Get(0, 3), a.Get(3, 0));
    EXPECT_EQ(transposed.Get(2, 1), a.Get(1, 2));

    Matrix4x4f trs(kTrsMatrix), affine;
    // The 3x4 product matches the full one here because both operands have the bottom row 0, 0, 0,
    // 1.
    MultiplyMatrices3x4(trs, trs, affine);
    EXPECT_TRUE(CompareApproximately(affine, trs * trs, 1e-5f));
}

TEST(Matrix4x4, StridedTransformsWalkInterleavedStreams)
{
    struct Vertex
    {
        float position[3];
        unsigned color;
    };
    // The colour sits between positions, so a walk that ignored the stride would read or overwrite
    // it. Source and destination are the same array, which also tests transforming in place.
    Vertex vertices[2] = {{{1, 0, 0}, 0xAABBCCDDu}, {{0, 2, 0}, 0x11223344u}};
    Matrix4x4f m;
    m.SetTRS(Vector3f(10, 20, 30), Quaternionf::identity(), Vector3f(2, 2, 2));
    TransformPointsStrided(m, vertices, sizeof(Vertex), vertices, sizeof(Vertex), 2);
    // 1 * 2 + 10 = 12, and for the second vertex 2 * 2 + 20 = 24.
    EXPECT_EQ(vertices[0].position[0], 12.0f);
    EXPECT_EQ(vertices[1].position[1], 24.0f);
    EXPECT_EQ(vertices[1].color, 0x11223344u);

    float directions[6];
    TransformDirectionsStrided(m, vertices, sizeof(Vertex), directions, 3 * sizeof(float), 2);
    // The input x is already 12 from the in-place transform above; scaling gives 24, where adding
    // the translation would give 34.
    EXPECT_EQ(directions[0], 24.0f);  // no translation
}

TEST(Matrix3x3, InvertAndFailureZeroes)
{
    const Matrix3x3f m{Matrix4x4f(kTrsMatrix)};
    Matrix3x3f inverse = m;
    ASSERT_TRUE(inverse.Invert());
    const Matrix3x3f product = m * inverse;
    EXPECT_TRUE(CompareApproximately(product, Matrix3x3f::identity, 1e-5f));

    Matrix3x3f normal = m;
    ASSERT_TRUE(normal.InvertTranspose());
    EXPECT_FLOAT_EQ(normal.Get(0, 1), inverse.Get(1, 0));

    // The second vector is twice the first, so the determinant is zero.
    Matrix3x3f singular(Vector3f(1, 2, 3), Vector3f(2, 4, 6), Vector3f(0, 0, 1));
    EXPECT_FALSE(singular.Invert());
    for (float f : singular.m_Data)
        EXPECT_EQ(f, 0.0f);
}

TEST(Matrix3x3, EulerToMatrixIsOrderZxy)
{
    Matrix3x3f m;
    EulerToMatrix(Vector3f(0.3f, -0.8f, 1.9f), m);
    EXPECT_TRUE(FloatsNear(m.m_Data, kEulerOrderMatrices[kOrderZXY], 9, 1e-6f));
}

TEST(Matrix3x3, FromToRotationBranches)
{
    Matrix3x3f m;
    const Vector3f target(kFromToTarget[0], kFromToTarget[1], kFromToTarget[2]);
    FromToRotationMatrix(Vector3f::xAxis, target, m);
    EXPECT_TRUE(FloatsNear(m.m_Data, kFromToMatrix, 9, 1e-6f));

    FromToRotationMatrix(Vector3f::xAxis, Vector3f::xAxis, m);
    // Equal directions must give identity exactly, hence the zero tolerance.
    EXPECT_TRUE(CompareApproximately(m, Matrix3x3f::identity, 0.0f));

    // Opposite: the half turn about w = u × from, with u = from × (0, 1, 0).
    FromToRotationMatrix(Vector3f::xAxis, -Vector3f::xAxis, m);
    // Here u = x × y = z and w = z × x = y, so the half turn keeps y and negates x and z.
    EXPECT_TRUE(VectorNear(m.MultiplyVector3(Vector3f::xAxis), -Vector3f::xAxis));
    EXPECT_TRUE(VectorNear(m.MultiplyVector3(Vector3f::yAxis), Vector3f::yAxis));
    EXPECT_TRUE(VectorNear(m.MultiplyVector3(Vector3f::zAxis), -Vector3f::zAxis));
}

TEST(Matrix3x3, LookRotationMatchesReferenceAndRefusesDegenerateInput)
{
    Matrix3x3f m;
    ASSERT_TRUE(LookRotationToMatrix(Vector3f(1, 2, -3), Vector3f::yAxis, m));
    EXPECT_TRUE(FloatsNear(m.m_Data, kLookMatrix, 9, 1e-6f));

    const Vector3f refused[][2] = {{Vector3f(0, 2, 0), Vector3f::yAxis},   // parallel to up
                                   {Vector3f(0, 0, 0), Vector3f::yAxis},   // no view
                                   {Vector3f(NAN, 0, 1), Vector3f::yAxis}};
    for (const auto& c : refused)
    {
        m = Matrix3x3f(Vector3f(5, 5, 5), Vector3f(5, 5, 5), Vector3f(5, 5, 5));
        EXPECT_FALSE(LookRotationToMatrix(c[0], c[1], m));
        EXPECT_TRUE(CompareApproximately(m, Matrix3x3f::identity, 0.0f));
    }

    // Unlike the matrix form above, the quaternion form reports failure without writing, so a
    // caller can keep its previous rotation.
    Quaternionf q(1, 2, 3, 4);
    EXPECT_FALSE(LookRotation(Vector3f(0, 1, 0), Vector3f::yAxis, q));
    EXPECT_EQ(q, Quaternionf(1, 2, 3, 4));  // left unchanged
}
