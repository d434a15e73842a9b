/*
 * Implements in-place 3 × 3 matrix operations and builds rotations from an axis and angle, Euler
 * angles, a pair of directions, or a view and up vector. Inversion is delegated to the 4 × 4
 * elimination by widening the matrix and cutting the result back down. The rotation builders write
 * through an out parameter, and those that divide by a length or a cross product test for the
 * degenerate case first.
 */
#include "Runtime/Core/Math/Matrix3x3.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/Core/Math/Matrix4x4.h"

// Keeps the upper-left block and drops the translation and row 3.
Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    std::memset(m_Data, 0, sizeof(m_Data));
    return *this;
}

// Multiplies the columns, which is this × diag(scale): the scale acts on a vector before the
// existing matrix does.
Matrix3x3f& Matrix3x3f::Scale(const Vector3f& scale)
{
    for (int r = 0; r < 3; ++r)
    {
        m_Data[r] *= scale.x;
        m_Data[r + 3] *= scale.y;
        m_Data[r + 6] *= scale.z;
    }
    return *this;
}

// Fails on a pivot of exactly zero, so a nearly singular matrix still returns true, with very
// large elements.
bool Matrix3x3f::Invert()
{
    Matrix4x4f m(*this);
    Matrix4x4f inverse;
    if (!m.InvertFull(inverse))
    {
        SetZero();
        return false;
    }
    *this = Matrix3x3f(inverse);
    return true;
}

bool Matrix3x3f::InvertTranspose()
{
    const bool ok = Invert();
    Transpose();
    return ok;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

// Rodrigues' formula, valid for a unit axis. Axis z with a quarter turn has s = 1 and c = 0, so
// column 0 becomes (0, 1, 0): x turns into y.
Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float radians)
{
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    Get(0, 0) = c + t * x * x;
    Get(0, 1) = t * x * y - s * z;
    Get(0, 2) = t * x * z + s * y;
    Get(1, 0) = t * x * y + s * z;
    Get(1, 1) = c + t * y * y;
    Get(1, 2) = t * y * z - s * x;
    Get(2, 0) = t * x * z - s * y;
    Get(2, 1) = t * y * z + s * x;
    Get(2, 2) = c + t * z * z;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& rhs)
{
    *this = *this * rhs;
    return *this;
}

Matrix3x3f operator*(const Matrix3x3f& lhs, const Matrix3x3f& rhs)
{
    Matrix3x3f out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.Get(r, c) = lhs.Get(r, 0) * rhs.Get(0, c) + lhs.Get(r, 1) * rhs.Get(1, c) + lhs.Get(r, 2) * rhs.Get(2, c);
    return out;
}

// The product Ry × Rx × Rz written out.
void EulerToMatrix(const Vector3f& e, Matrix3x3f& out)
{
    const float sx = std::sin(e.x), cx = std::cos(e.x);
    const float sy = std::sin(e.y), cy = std::cos(e.y);
    const float sz = std::sin(e.z), cz = std::cos(e.z);
    out.Get(0, 0) = cy * cz + sx * sy * sz;
    out.Get(1, 0) = cx * sz;
    out.Get(2, 0) = sx * cy * sz - sy * cz;
    out.Get(0, 1) = sx * sy * cz - cy * sz;
    out.Get(1, 1) = cx * cz;
    out.Get(2, 1) = sx * cy * cz + sy * sz;
    out.Get(0, 2) = cx * sy;
    out.Get(1, 2) = -sx;
    out.Get(2, 2) = cx * cy;
}

void FromToRotationMatrix(const Vector3f& from, const Vector3f& to, Matrix3x3f& out)
{
    const float e = Dot(from, to);
    if (e > 0.999999f)
    {
        // Near-parallel vectors have a cross product close to zero, which would make h below a
        // division of zero by zero.
        out.SetIdentity();
        return;
    }
    if (e < -0.999999f)
    {
        // Nearly opposite: a half turn about an axis perpendicular to from.
        Vector3f u = Cross(from, Vector3f::xAxis);
        // When from lies along the x axis the first cross product vanishes, so the y axis is used
        // instead.
        if (SqrMagnitude(u) < 1e-6f)
            u = Cross(from, Vector3f::yAxis);
        u = Normalize(u);
        const Vector3f w = Cross(u, from);
        // u, from and w are orthonormal; this keeps w and negates the other two, which is the half
        // turn about w and sends from to -from.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                out.Get(r, c) = w[r] * w[c] - from[r] * from[c] - u[r] * u[c];
        return;
    }
    const Vector3f v = Cross(from, to);
    // For unit vectors Dot(v, v) is 1 - e², so h equals 1 / (1 + e). From x to y: e = 0, v = z and
    // h = 1, a quarter turn about z.
    const float h = (1.0f - e) / Dot(v, v);
    out.Get(0, 0) = e + h * v.x * v.x;
    out.Get(0, 1) = h * v.x * v.y - v.z;
    out.Get(0, 2) = h * v.x * v.z + v.y;
    out.Get(1, 0) = h * v.x * v.y + v.z;
    out.Get(1, 1) = e + h * v.y * v.y;
    out.Get(1, 2) = h * v.y * v.z - v.x;
    out.Get(2, 0) = h * v.x * v.z - v.y;
    out.Get(2, 1) = h * v.y * v.z + v.x;
    out.Get(2, 2) = e + h * v.z * v.z;
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out)
{
    const float viewLength = Magnitude(view);
    // Written as a negated comparison so that a NaN length is rejected too.
    if (!(viewLength >= 1e-5f))
    {
        out.SetIdentity();
        return false;
    }
    const Vector3f z = view / viewLength;
    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    // Catches an up vector that is tiny or parallel to view, where no sideways axis exists.
    if (!(xLength >= 1e-5f))
    {
        out.SetIdentity();
        return false;
    }
    x /= xLength;
    const Vector3f y = Cross(z, x);
    if (!(std::fabs(Dot(y, y) - 1.0f) <= 1e-6f))
        return false;
    out.SetColumn(0, x);
    out.SetColumn(1, y);
    out.SetColumn(2, z);
    return true;
}

bool CompareApproximately(const Matrix3x3f& a, const Matrix3x3f& b, float epsilon)
{
    for (int i = 0; i < 9; ++i)
    {
        // The tolerance is absolute per element, and a NaN on either side makes the matrices
        // unequal.
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return false;
    }
    return true;
}
