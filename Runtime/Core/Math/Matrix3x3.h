/*
 * Declares a plain nine-float matrix that is indexed by row and column or flat in storage order,
 * with free functions that fill one as a rotation. Vectors are columns multiplied on the right, so
 * in a product the right-hand matrix acts first. The mutating methods that return a reference can
 * be chained, while the inversions return success instead.
 */
#pragma once
// 3 × 3 float matrix stored by columns: element (row r, column c) is float r + 3c.
#include "Runtime/Core/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
    float m_Data[9];

    // Leaves the elements uninitialised; fill them before reading.
    Matrix3x3f() = default;
    // Selects the constexpr constructor, so identity is a compile-time constant and can be used
    // while other static objects are being initialised.
    struct IdentityTag
    {
    };
    constexpr explicit Matrix3x3f(IdentityTag) : m_Data{1, 0, 0, 0, 1, 0, 0, 0, 1} {}
    explicit Matrix3x3f(const Matrix4x4f& m);
    Matrix3x3f(const Vector3f& column0, const Vector3f& column1, const Vector3f& column2)
    {
        SetColumn(0, column0);
        SetColumn(1, column1);
        SetColumn(2, column2);
    }

    // Indices are not range-checked. Row 1, column 2 is float 1 + 2 × 3 = 7.
    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    // Flat index in storage order, not a row: element 3 is row 0, column 1.
    float& operator[](int i) { return m_Data[i]; }
    const float& operator[](int i) const { return m_Data[i]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetColumn(int c) const { return Vector3f(m_Data[c * 3], m_Data[c * 3 + 1], m_Data[c * 3 + 2]); }
    void SetColumn(int c, const Vector3f& v)
    {
        m_Data[c * 3] = v.x;
        m_Data[c * 3 + 1] = v.y;
        m_Data[c * 3 + 2] = v.z;
    }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    Matrix3x3f& Scale(const Vector3f& scale);
    // In place; on failure the matrix becomes all zeros.
    bool Invert();
    // The matrix for normals under non-uniform scale; a failed inversion likewise leaves zeros.
    bool InvertTranspose();
    Matrix3x3f& Transpose();
    Matrix3x3f& SetAxisAngle(const Vector3f& unitAxis, float radians);

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Matrix3x3f& operator*=(const Matrix3x3f& rhs);

    static const Matrix3x3f identity;
};

// Defined after the class because a constexpr object needs a complete type.
inline constexpr Matrix3x3f Matrix3x3f::identity{Matrix3x3f::IdentityTag()};

Matrix3x3f operator*(const Matrix3x3f& lhs, const Matrix3x3f& rhs);

// Rotation applying z first, then x, then y.
void EulerToMatrix(const Vector3f& eulerRadians, Matrix3x3f& out);
// Rotation turning unit vector from into unit vector to.
void FromToRotationMatrix(const Vector3f& from, const Vector3f& to, Matrix3x3f& out);
// Column 2 follows view and column 1 the part of up perpendicular to it. Returns false when the
// two do not define a rotation.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out);
bool CompareApproximately(const Matrix3x3f& a, const Matrix3x3f& b, float epsilon = 1e-5f);
