/*
 * Declares the 4 × 4 transform used for both affine transforms and projections. The Set methods
 * replace the whole matrix, apart from SetColumn, SetRow and SetPosition, whereas Scale, Translate
 * and the multiplications build on the present contents. Composition is on the right, so the
 * factor added last acts first on a point. Points and directions have separate multiply methods,
 * and a projection needs the one that divides by w.
 */
#pragma once
// 4 × 4 float matrix stored by columns: element (row r, column c) is float r + 4c.
// Columns 0..2 are the transformed axes, column 3 the translation; points are column
// vectors multiplied on the right.
#include <cstddef>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

class Matrix3x3f;
struct Quaternionf;

// Ordered from the most to the least restricted kind, judged by axis lengths.
enum TransformType
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
};

// 16-byte alignment puts every four-float column on a boundary suited to SIMD loads; storage
// obtained by hand must respect it.
class alignas(16) Matrix4x4f
{
public:
    float m_Data[16];

    // Leaves the elements uninitialised, so a Set method or a full assignment must come before any
    // read.
    Matrix4x4f() = default;
    // Picks the constexpr constructor that makes identity a compile-time constant, independent of
    // static initialisation order.
    struct IdentityTag
    {
    };
    constexpr explicit Matrix4x4f(IdentityTag) : m_Data{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    explicit Matrix4x4f(const Matrix3x3f& m);
    explicit Matrix4x4f(const float data[16]);

    // Neither index is checked. Row 1, column 3 is float 1 + 3 × 4 = 13, the y of the translation.
    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    // Flat index in storage order: element 4 is row 0, column 1.
    float& operator[](int i) { return m_Data[i]; }
    const float& operator[](int i) const { return m_Data[i]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    Vector4f GetColumn(int c) const { return Vector4f(m_Data[c * 4], m_Data[c * 4 + 1], m_Data[c * 4 + 2], m_Data[c * 4 + 3]); }
    Vector4f GetRow(int r) const { return Vector4f(m_Data[r], m_Data[r + 4], m_Data[r + 8], m_Data[r + 12]); }
    void SetColumn(int c, const Vector4f& v);
    void SetRow(int r, const Vector4f& v);
    // Leaves float 15 alone, so the matrix must already have its w element set.
    void SetPosition(const Vector3f& p) { m_Data[12] = p.x; m_Data[13] = p.y; m_Data[14] = p.z; }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    Matrix4x4f& SetBasis(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    Matrix4x4f& SetBasisTransposed(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& position, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    Matrix4x4f& SetScale(const Vector3f& scale);
    Matrix4x4f& SetTranslate(const Vector3f& position);
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // Inverse of SetTR for the same arguments, given a unit rotation; it avoids a general
    // inversion.
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);

    // Note the vertical bounds: top before bottom here, bottom before top for SetOrtho.
    Matrix4x4f& SetFrustum(float left, float right, float top, float bottom, float nearPlane, float farPlane);
    // The angle is the full vertical field of view in degrees; aspect is width over height.
    Matrix4x4f& SetPerspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float nearPlane, float farPlane);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float nearPlane, float farPlane);
    void AdjustDepthRange(float currentNear, float newNear, float newFar);

    // this = this × other
    Matrix4x4f& MultiplyAssign(const Matrix4x4f& other);
    Matrix4x4f& operator*=(const Matrix4x4f& other) { return MultiplyAssign(other); }
    // this × scale, so earlier contents act after the scale; on a translated matrix the position
    // does not move.
    Matrix4x4f& Scale(const Vector3f& scale);
    // this × translation: the offset is measured along the matrix's own axes, including their
    // scale.
    Matrix4x4f& Translate(const Vector3f& offset);
    Matrix4x4f& Transpose();

    float GetDeterminant() const;
    // Both leave this unchanged; out may be this. On failure out is all zeros.
    bool InvertFull(Matrix4x4f& out) const;
    // Cheaper than InvertFull but takes row 3 as (0, 0, 0, 1) and rejects very small determinants,
    // not just exact singularity.
    bool InvertAffine(Matrix4x4f& out) const;

    TransformType ComputeTransformType(float epsilon = 1e-5f) const;
    // Equals the overall scale when the transform is uniformly scaled.
    float GetAxisXLength() const;

    // Treats w as 1 and skips row 3, which is exact for affine matrices.
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    // Treats w as 0, so the translation drops out. Scale still applies: a unit vector may not stay
    // unit length, and normals under non-uniform scale need the inverse transpose.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    // Full homogeneous transform with the division by w; false when w is 0.
    bool PerspectiveMultiplyPoint3(const Vector3f& p, Vector3f& out) const;

    static const Matrix4x4f identity;
};

// Placed after the class because the type has to be complete before a constexpr object of it can
// be defined.
inline constexpr Matrix4x4f Matrix4x4f::identity{Matrix4x4f::IdentityTag()};

Matrix4x4f operator*(const Matrix4x4f& lhs, const Matrix4x4f& rhs);
// Affine product: the rows 3 of both inputs are taken as (0, 0, 0, 1).
void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out);
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon = 1e-5f);

void TransformDirections(const Matrix4x4f& m, const Vector3f* source, Vector3f* destination, size_t count);
// Both strides are byte distances between the starts of consecutive vectors.
void TransformDirectionsStrided(const Matrix4x4f& m, const void* source, size_t sourceStride, void* destination, size_t destinationStride, size_t count);
void TransformPointsStrided(const Matrix4x4f& m, const void* source, size_t sourceStride, void* destination, size_t destinationStride, size_t count);
