/*
 * Implements construction, composition, inversion and application of 4 × 4 matrices. The builders
 * start from a full reset, or from QuaternionToMatrix, and then overwrite the elements they own,
 * so position is written last. Scale and Translate multiply on the right and thus act before the
 * existing transform. InvertFull handles a general matrix by elimination, whereas InvertAffine
 * uses cofactors and takes row 3 as (0, 0, 0, 1). The bulk functions at the end apply one matrix
 * to arrays of vectors.
 */
#include "Runtime/Core/Math/Matrix4x4.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/MatrixKernels.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/SimdMath.h"

namespace
{
constexpr float kIdentityData[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// data must hold 16 floats in column order; the array bound in the signature is not enforced by
// the language.
Matrix4x4f::Matrix4x4f(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

// Embeds the block as an affine transform without translation.
Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
        Get(3, c) = 0.0f;
    }
    m_Data[12] = m_Data[13] = m_Data[14] = 0.0f;
    m_Data[15] = 1.0f;
}

void Matrix4x4f::SetColumn(int c, const Vector4f& v)
{
    m_Data[c * 4] = v.x;
    m_Data[c * 4 + 1] = v.y;
    m_Data[c * 4 + 2] = v.z;
    m_Data[c * 4 + 3] = v.w;
}

void Matrix4x4f::SetRow(int r, const Vector4f& v)
{
    m_Data[r] = v.x;
    m_Data[r + 4] = v.y;
    m_Data[r + 8] = v.z;
    m_Data[r + 12] = v.w;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    std::memcpy(m_Data, kIdentityData, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    std::memset(m_Data, 0, sizeof(m_Data));
    return *this;
}

// The axes become columns, so the matrix takes local coordinates into the space the axes are given
// in.
Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    SetIdentity();
    SetColumn(0, Vector4f(xAxis.x, xAxis.y, xAxis.z, 0.0f));
    SetColumn(1, Vector4f(yAxis.x, yAxis.y, yAxis.z, 0.0f));
    SetColumn(2, Vector4f(zAxis.x, zAxis.y, zAxis.z, 0.0f));
    return *this;
}

// The axes become rows, so each result coordinate is a dot product with one axis. For orthonormal
// axes this is the inverse of SetBasis.
Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    SetIdentity();
    SetRow(0, Vector4f(xAxis.x, xAxis.y, xAxis.z, 0.0f));
    SetRow(1, Vector4f(yAxis.x, yAxis.y, yAxis.z, 0.0f));
    SetRow(2, Vector4f(zAxis.x, zAxis.y, zAxis.z, 0.0f));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& position, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    // Resets the whole matrix, translation included, so the position has to be set afterwards.
    SetBasis(xAxis, yAxis, zAxis);
    SetPosition(position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& scale)
{
    SetZero();
    m_Data[0] = scale.x;
    m_Data[5] = scale.y;
    m_Data[10] = scale.z;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& position)
{
    SetIdentity();
    SetPosition(position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    // Supplies the elements other than the translation, row 3 included, since SetPosition writes
    // three floats.
    QuaternionToMatrix(rotation, *this);
    SetPosition(position);
    return *this;
}

// Builds translation × rotation × scale: a point is scaled, then rotated, then moved.
Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    QuaternionToMatrix(rotation, *this);
    for (int r = 0; r < 3; ++r)
    {
        // Scaling the rotation's columns equals multiplying by diag(scale) on the right, without a
        // full matrix product. Doing it before SetPosition leaves the translation unscaled.
        m_Data[r] *= scale.x;
        m_Data[r + 4] *= scale.y;
        m_Data[r + 8] *= scale.z;
    }
    SetPosition(position);
    return *this;
}

// The inverse of T × R is R⁻¹ × T(-position). The conjugate equals the inverse rotation for unit
// quaternions only.
Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix(Conjugate(rotation), *this);
    // Translate multiplies on the right, so the offset is turned by the inverse rotation. With
    // position (1, 0, 0) and a quarter turn about z, the resulting translation is (0, 1, 0).
    Translate(-position);
    return *this;
}

// The viewer looks along -z, and depth after the division by w runs from -1 at the near plane to 1
// at the far plane. The paired bounds must differ, as must the two planes.
Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float top, float bottom, float nearPlane, float farPlane)
{
    SetZero();
    Get(0, 0) = 2.0f * nearPlane / (right - left);
    Get(0, 2) = (right + left) / (right - left);
    Get(1, 1) = 2.0f * nearPlane / (top - bottom);
    Get(1, 2) = (top + bottom) / (top - bottom);
    // With near 1 and far 3 the two depth terms are -2 and -3: z = -1 gives (2 - 3) / 1 = -1, and
    // z = -3 gives (6 - 3) / 3 = 1.
    Get(2, 2) = -(nearPlane + farPlane) / (farPlane - nearPlane);
    Get(2, 3) = -(2.0f * farPlane * nearPlane) / (farPlane - nearPlane);
    // Makes w equal to -z, the distance in front of the viewer.
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovYDegrees, float aspect, float nearPlane, float farPlane)
{
    // Half the field of view in radians. 90 degrees gives a cotangent of 1, so an aspect of 2
    // yields scales of 0.5 in x and 1 in y.
    const float halfAngle = fovYDegrees * 0.5f / 360.0f * 2.0f * 3.1415927f;
    const float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetZero();
    Get(0, 0) = cotangent / aspect;
    Get(1, 1) = cotangent;
    Get(2, 2) = (nearPlane + farPlane) / (nearPlane - farPlane);
    Get(2, 3) = 2.0f * nearPlane * farPlane / (nearPlane - farPlane);
    Get(3, 2) = -1.0f;
    return *this;
}

// SetPerspective for an aspect of 1, with the cotangent of the half angle already known.
Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float nearPlane, float farPlane)
{
    SetZero();
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (nearPlane + farPlane) / (nearPlane - farPlane);
    Get(2, 3) = 2.0f * nearPlane * farPlane / (nearPlane - farPlane);
    Get(3, 2) = -1.0f;
    return *this;
}

// Maps the box to -1..1 on the three axes, with z negated as in the perspective builders. Row 3
// stays (0, 0, 0, 1), so w remains 1 and nothing shrinks with distance.
Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float nearPlane, float farPlane)
{
    SetZero();
    Get(0, 0) = 2.0f / (right - left);
    Get(0, 3) = -(left + right) / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(1, 3) = -(bottom + top) / (top - bottom);
    Get(2, 2) = -2.0f / (farPlane - nearPlane);
    Get(2, 3) = -(nearPlane + farPlane) / (farPlane - nearPlane);
    Get(3, 3) = 1.0f;
    return *this;
}

// Replaces the depth planes of a projection while keeping its view. It expects the layout
// SetFrustum or SetOrtho produces.
void Matrix4x4f::AdjustDepthRange(float currentNear, float newNear, float newFar)
{
    // Row 3 of (0, 0, 0, 1) marks an orthographic matrix, where x and y do not depend on the
    // planes and the depth row alone changes.
    if (Get(3, 0) == 0.0f && Get(3, 1) == 0.0f && Get(3, 2) == 0.0f && Get(3, 3) == 1.0f)
    {
        Get(2, 2) = -2.0f / (newFar - newNear);
        Get(2, 3) = -(newNear + newFar) / (newFar - newNear);
        return;
    }
    // Recover the frustum bounds at the current near plane, then rebuild at the new one.
    const float width = 2.0f * currentNear / Get(0, 0);
    // Get(0, 2) + 1 is 2 × right / (right - left), so multiplying by width / 2 gives right. Bounds
    // -1 and 3 at near 1 give width 4 and Get(0, 2) = 0.5, hence right = 3 and left = 4 × (0.75 -
    // 1) = -1.
    const float right = width * (Get(0, 2) + 1.0f) / 2.0f;
    const float left = static_cast<float>(static_cast<double>(width) * ((static_cast<double>(Get(0, 2)) + 1.0) / 2.0 - 1.0));
    const float height = 2.0f * currentNear / Get(1, 1);
    const float top = height * (Get(1, 2) + 1.0f) / 2.0f;
    const float bottom = static_cast<float>(static_cast<double>(height) * ((static_cast<double>(Get(1, 2)) + 1.0) / 2.0 - 1.0));
    // The frustum's sides meet at the eye, so its bounds grow in proportion to the near distance.
    // currentNear cancels out of the scaled bounds apart from rounding, but must not be zero.
    const float ratio = newNear / currentNear;
    SetFrustum(left * ratio, right * ratio, top * ratio, bottom * ratio, newNear, newFar);
}

Matrix4x4f& Matrix4x4f::MultiplyAssign(const Matrix4x4f& other)
{
    // A separate result keeps the output from overlapping the inputs, so other may be this matrix.
    Matrix4x4f temp;
    MultiplyMatrices4x4(this, &other, &temp);
    *this = temp;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& scale)
{
    // Includes row 3, so the result is this × diag(scale, 1) for a projection as well. Column 3,
    // the translation, is unaffected.
    for (int r = 0; r < 4; ++r)
    {
        m_Data[r] *= scale.x;
        m_Data[r + 4] *= scale.y;
        m_Data[r + 8] *= scale.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& offset)
{
    // Adds the offset, carried through columns 0..2, to column 3. Row 3 is included so that w
    // stays correct for projections.
    for (int r = 0; r < 4; ++r)
        m_Data[r + 12] += m_Data[r] * offset.x + m_Data[r + 4] * offset.y + m_Data[r + 8] * offset.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(0, 3), Get(3, 0));
    std::swap(Get(1, 2), Get(2, 1));
    std::swap(Get(1, 3), Get(3, 1));
    std::swap(Get(2, 3), Get(3, 2));
    return *this;
}

float Matrix4x4f::GetDeterminant() const
{
    // Doubles hold the product of two floats exactly, which limits the error when large products
    // nearly cancel.
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = Get(r, c);
    // Cofactor expansion through 2 × 2 minors of the lower two rows.
    const double s0 = m[2][0] * m[3][1] - m[2][1] * m[3][0];
    const double s1 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
    const double s2 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
    const double s3 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
    const double s4 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
    const double s5 = m[2][2] * m[3][3] - m[2][3] * m[3][2];
    // c0..c3 are the 3 × 3 minors of rows 1..3 with column 0..3 left out; they enter the final sum
    // with alternating signs.
    const double c0 = m[1][1] * s5 - m[1][2] * s4 + m[1][3] * s3;
    const double c1 = m[1][0] * s5 - m[1][2] * s2 + m[1][3] * s1;
    const double c2 = m[1][0] * s4 - m[1][1] * s2 + m[1][3] * s0;
    const double c3 = m[1][0] * s3 - m[1][1] * s1 + m[1][2] * s0;
    return static_cast<float>(m[0][0] * c0 - m[0][1] * c1 + m[0][2] * c2 - m[0][3] * c3);
}

bool Matrix4x4f::InvertFull(Matrix4x4f& out) const
{
    // Gauss-Jordan on the rows of [M | I], each row two 4-lane halves.
    struct Row
    {
        // The alignment puts both halves, v and v + 4, on 16-byte boundaries for the vector loads
        // and stores.
        alignas(16) float v[8];
    };
    Row rows[4];
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            rows[r].v[c] = Get(r, c);
            rows[r].v[c + 4] = r == c ? 1.0f : 0.0f;
        }
    }
    // Row exchanges swap these pointers instead of 32 bytes of data; from here on rows must be
    // reached through row[], not rows[].
    Row* row[4] = {&rows[0], &rows[1], &rows[2], &rows[3]};

    auto subtractScaled = [](Row* target, const Row* source, float factor) {
        const simd::float4 f = simd::broadcast(factor);
        simd::store(target->v, simd::sub(simd::load(target->v), simd::mul(f, simd::load(source->v))));
        simd::store(target->v + 4, simd::sub(simd::load(target->v + 4), simd::mul(f, simd::load(source->v + 4))));
    };

    float inversePivot[4];
    for (int col = 0; col < 4; ++col)
    {
        // Partial pivoting: the remaining row with the largest magnitude in this column.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
        {
            if (std::fabs(row[r]->v[col]) > std::fabs(row[pivot]->v[col]))
                pivot = r;
        }
        // Swapping in the largest pivot keeps the factors at magnitude 1 or less and lets a matrix
        // with a zero on its diagonal, such as an axis swap, be inverted.
        std::swap(row[col], row[pivot]);
        const float p = row[col]->v[col];
        // No usable pivot is left in this column, so the matrix is singular. The test is for exact
        // zero, without a tolerance.
        if (p == 0.0f)
        {
            out.SetZero();
            return false;
        }
        inversePivot[col] = 1.0f / p;
        for (int r = col + 1; r < 4; ++r)
            subtractScaled(row[r], row[col], row[r]->v[col] * inversePivot[col]);
    }

    // Back-substitution from the last row up; the diagonal still holds the pivots.
    for (int r = 3; r >= 0; --r)
    {
        // Brings this row's pivot to 1, so that the entry above it is itself the factor needed to
        // clear it.
        const simd::float4 inv = simd::broadcast(inversePivot[r]);
        simd::store(row[r]->v, simd::mul(simd::load(row[r]->v), inv));
        simd::store(row[r]->v + 4, simd::mul(simd::load(row[r]->v + 4), inv));
        for (int above = r - 1; above >= 0; --above)
            subtractScaled(row[above], row[r], row[above]->v[r]);
    }

    // The left half is now the identity and the right half the inverse. The source was copied at
    // the start, which is why out can be written even if it is this matrix.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.Get(r, c) = row[r]->v[c + 4];
    return true;
}

// Inverts the upper 3 × 3 block as its adjugate divided by the determinant, then derives the
// translation. Row 3 of this matrix is never read, so a projection needs InvertFull.
bool Matrix4x4f::InvertAffine(Matrix4x4f& out) const
{
    const float* m = m_Data;
    auto M = [m](int r, int c) { return m[r + c * 4]; };

    // Positive and negative terms summed apart to keep cancellation visible.
    float pos = 0.0f, neg = 0.0f, t;
    // The six signed products of the 3 × 3 determinant follow.
    t = M(0, 0) * M(1, 1) * M(2, 2);
    if (t >= 0.0f) pos += t; else neg += t;
    t = M(1, 0) * M(2, 1) * M(0, 2);
    if (t >= 0.0f) pos += t; else neg += t;
    t = M(2, 0) * M(0, 1) * M(1, 2);
    if (t >= 0.0f) pos += t; else neg += t;
    t = -M(2, 0) * M(1, 1) * M(0, 2);
    if (t >= 0.0f) pos += t; else neg += t;
    t = -M(1, 0) * M(0, 1) * M(2, 2);
    if (t >= 0.0f) pos += t; else neg += t;
    t = -M(0, 0) * M(2, 1) * M(1, 2);
    if (t >= 0.0f) pos += t; else neg += t;
    const float det = pos + neg;

    // Rejects a determinant of magnitude below about 3.2e-13. A uniform scale of 1e-4 has
    // determinant 1e-12 and passes; 5e-5 has 1.25e-13 and fails.
    if (static_cast<double>(det) * static_cast<double>(det) < 1e-25)
    {
        out.SetZero();
        return false;
    }

    const float invDet = 1.0f / det;
    // Collected in a local array because out may be this matrix, whose elements are still being
    // read.
    float r[16];
    r[0] = (M(1, 1) * M(2, 2) - M(2, 1) * M(1, 2)) * invDet;
    r[4] = -(M(0, 1) * M(2, 2) - M(2, 1) * M(0, 2)) * invDet;
    r[8] = (M(0, 1) * M(1, 2) - M(1, 1) * M(0, 2)) * invDet;
    r[1] = -(M(1, 0) * M(2, 2) - M(2, 0) * M(1, 2)) * invDet;
    r[5] = (M(0, 0) * M(2, 2) - M(2, 0) * M(0, 2)) * invDet;
    r[9] = -(M(0, 0) * M(1, 2) - M(1, 0) * M(0, 2)) * invDet;
    r[2] = (M(1, 0) * M(2, 1) - M(2, 0) * M(1, 1)) * invDet;
    r[6] = -(M(0, 0) * M(2, 1) - M(2, 0) * M(0, 1)) * invDet;
    r[10] = (M(0, 0) * M(1, 1) - M(1, 0) * M(0, 1)) * invDet;
    const float tx = M(0, 3), ty = M(1, 3), tz = M(2, 3);
    // Solving p' = A × p + t for p gives A⁻¹ × p' - A⁻¹ × t, so the translation needs the finished
    // inverse block.
    r[12] = -(r[0] * tx + r[4] * ty + r[8] * tz);
    r[13] = -(r[1] * tx + r[5] * ty + r[9] * tz);
    r[14] = -(r[2] * tx + r[6] * ty + r[10] * tz);
    r[3] = r[7] = r[11] = 0.0f;
    r[15] = 1.0f;
    std::memcpy(out.m_Data, r, sizeof(r));
    return true;
}

// Classifies by the lengths of the three axes. Angles and handedness are not examined, so a
// mirroring scale of (-1, 1, 1) counts as no scale.
TransformType Matrix4x4f::ComputeTransformType(float epsilon) const
{
    const float lx = SqrMagnitude(GetAxisX());
    const float ly = SqrMagnitude(GetAxisY());
    const float lz = SqrMagnitude(GetAxisZ());
    float smallest = lx < ly ? lx : ly;
    smallest = smallest < lz ? smallest : lz;
    float largest = lx > ly ? lx : ly;
    largest = largest > lz ? largest : lz;
    // Compares squared lengths, so the tolerance on a length itself is about half of epsilon.
    if (smallest >= 1.0f - epsilon && largest <= 1.0f + epsilon)
        return kNoScaleTransform;
    // Ratio of the longest to the shortest axis: scale (2, 2, 2) gives 1 and is uniform. The zero
    // test prevents a division by zero and makes a collapsed axis non-uniform.
    if (smallest != 0.0f && std::sqrt(largest) / std::sqrt(smallest) < 1.0f + epsilon)
        return kUniformScaleTransform;
    return kNonUniformScaleTransform;
}

float Matrix4x4f::GetAxisXLength() const
{
    return Magnitude(GetAxisX());
}

bool Matrix4x4f::PerspectiveMultiplyPoint3(const Vector3f& p, Vector3f& out) const
{
    // MultiplyPoint3 ignores row 3, so w is computed here. A negative w is not rejected: with the
    // perspective matrices above, a point behind the viewer also returns true.
    const float w = m_Data[3] * p.x + m_Data[7] * p.y + m_Data[11] * p.z + m_Data[15];
    if (w == 0.0f)
    {
        out = Vector3f::zero;
        return false;
    }
    out = MultiplyPoint3(p) / w;
    return true;
}

void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out)
{
    // A local result lets out be the same object as lhs or rhs.
    Matrix4x4f r;
    for (int row = 0; row < 3; ++row)
    {
        for (int c = 0; c < 3; ++c)
            r.Get(row, c) = lhs.Get(row, 0) * rhs.Get(0, c) + lhs.Get(row, 1) * rhs.Get(1, c) + lhs.Get(row, 2) * rhs.Get(2, c);
        // The translation of rhs is turned by lhs, then the translation of lhs is added.
        r.Get(row, 3) = lhs.Get(row, 0) * rhs.Get(0, 3) + lhs.Get(row, 1) * rhs.Get(1, 3) + lhs.Get(row, 2) * rhs.Get(2, 3) + lhs.Get(row, 3);
    }
    r.Get(3, 0) = r.Get(3, 1) = r.Get(3, 2) = 0.0f;
    r.Get(3, 3) = 1.0f;
    out = r;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
    {
        // The negated comparison makes a NaN element count as different.
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return false;
    }
    return true;
}

// Translation is not applied. Each result is complete before it is stored, so source and
// destination may be the same array.
void TransformDirections(const Matrix4x4f& m, const Vector3f* source, Vector3f* destination, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        destination[i] = m.MultiplyVector3(source[i]);
}

// Strides are in bytes, which allows the vectors to sit inside larger vertex records. Bytes
// between the vectors are not touched.
void TransformDirectionsStrided(const Matrix4x4f& m, const void* source, size_t sourceStride, void* destination, size_t destinationStride, size_t count)
{
    const unsigned char* src = static_cast<const unsigned char*>(source);
    unsigned char* dst = static_cast<unsigned char*>(destination);
    for (size_t i = 0; i < count; ++i, src += sourceStride, dst += destinationStride)
    {
        Vector3f v;
        // Copying through a local avoids any alignment requirement on the buffers.
        std::memcpy(&v, src, sizeof(v));
        v = m.MultiplyVector3(v);
        std::memcpy(dst, &v, sizeof(v));
    }
}

void TransformPointsStrided(const Matrix4x4f& m, const void* source, size_t sourceStride, void* destination, size_t destinationStride, size_t count)
{
    const unsigned char* src = static_cast<const unsigned char*>(source);
    unsigned char* dst = static_cast<unsigned char*>(destination);
    for (size_t i = 0; i < count; ++i, src += sourceStride, dst += destinationStride)
    {
        Vector3f v;
        std::memcpy(&v, src, sizeof(v));
        // Applies the translation, unlike the direction version; there is no division by w, so the
        // matrix should be affine.
        v = m.MultiplyPoint3(v);
        std::memcpy(dst, &v, sizeof(v));
    }
}
