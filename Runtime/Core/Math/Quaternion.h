/*
 * Defines the quaternion value type with its arithmetic inline and declares the conversions and
 * vector helpers that work with it. Rotations combine through the quaternion product, and
 * RotateVectorByQuat applies the result to a vector. Sums, scalings and products do not restore
 * unit length, so a caller who accumulates them has to call Normalize before rotating or
 * converting.
 */
#pragma once
// Unit quaternions (x, y, z, w), Euler rotation orders and the rotation helpers built on them.
#include <cmath>

#include "Runtime/Core/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

struct Quaternionf
{
    // GetPtr and operator[] reach all four values from &x, so these must stay consecutive floats
    // in this order. The index is not checked and must be 0 to 3.
    float x, y, z, w;

    // Leaves the values unset in a plain local declaration.
    Quaternionf() = default;
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Quaternionf& operator+=(const Quaternionf& q) { x += q.x; y += q.y; z += q.z; w += q.w; return *this; }
    Quaternionf& operator-=(const Quaternionf& q) { x -= q.x; y -= q.y; z -= q.z; w -= q.w; return *this; }
    Quaternionf& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }
    // Exact comparison: q and -q differ although they are the same rotation, and a NaN makes a
    // quaternion unequal even to itself.
    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }

    static constexpr Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }
};

// Euler rotation orders: the order in which the three axis rotations are applied.
enum RotationOrder
{
    kOrderXYZ = 0,
    kOrderXZY = 1,
    kOrderYZX = 2,
    kOrderYXZ = 3,
    kOrderZXY = 4,
    kOrderZYX = 5,
    // Counts the orders and is not one itself; the Euler conversions treat it as an unknown order.
    kRotationOrderCount = 6,
    kOrderDefault = kOrderZXY,
};

inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Quaternionf operator*(const Quaternionf& a, float s) { return Quaternionf(a.x * s, a.y * s, a.z * s, a.w * s); }
inline Quaternionf operator*(float s, const Quaternionf& a) { return a * s; }
inline Quaternionf operator/(const Quaternionf& a, float s) { return Quaternionf(a.x / s, a.y / s, a.z / s, a.w / s); }

// Hamilton product: the right factor acts first.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                       a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                       a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                       a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

inline float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float SqrMagnitude(const Quaternionf& q) { return Dot(q, q); }
inline float Magnitude(const Quaternionf& q) { return std::sqrt(Dot(q, q)); }
// Needs a non-zero length, since a zero quaternion divides 0 by 0 and gives NaN.
inline Quaternionf Normalize(const Quaternionf& q) { return q / Magnitude(q); }
inline Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }
// Holds for any non-zero length: (0, 0, 0, 2) gives (0, 0, 0, 0.5). For a unit quaternion
// Conjugate alone gives the same rotation with less work.
inline Quaternionf Inverse(const Quaternionf& q) { return Conjugate(q) / SqrMagnitude(q); }
inline Quaternionf QuaternionMultiply3(const Quaternionf& a, const Quaternionf& b, const Quaternionf& c) { return a * b * c; }

// Rotates a point by a unit quaternion (q × p × q⁻¹).
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    Vector3f u(q.x, q.y, q.z);
    // Two cross products replace two full quaternion products. For a quarter turn about z and v =
    // (1, 0, 0), t is (0, 1.414, 0), t * q.w adds (0, 1, 0) and Cross(u, t) adds (-1, 0, 0), which
    // leaves (0, 1, 0).
    Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

// The tolerance is absolute and applies to each component; q and -q do not match here either.
inline bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float epsilon = 1e-5f)
{
    return std::fabs(a.x - b.x) <= epsilon && std::fabs(a.y - b.y) <= epsilon &&
           std::fabs(a.z - b.z) <= epsilon && std::fabs(a.w - b.w) <= epsilon;
}

Quaternionf EulerToQuaternion(const Vector3f& euler, RotationOrder order = kOrderDefault);
// Angles passed through both conversions can come back as a different set that describes the same
// rotation.
Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order = kOrderDefault);

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& out);
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out);
Quaternionf MatrixToQuaternion(const Matrix3x3f& m);
Quaternionf MatrixToQuaternion(const Matrix4x4f& m);

// False, with out unchanged, when the look matrix cannot be built.
bool LookRotation(const Vector3f& forward, const Vector3f& up, Quaternionf& out);
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);
Quaternionf AxisAngleToQuaternion(const Vector3f& unitAxis, float radians);

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);
Vector3f SlerpVector(const Vector3f& a, const Vector3f& b, float t);

void OrthoNormalize(Vector3f& normal, Vector3f& tangent);
Vector3f OrthoNormalVectorFast(const Vector3f& n);
// outInverseLength is 0 when the input counts as zero, which lets a caller tell the fallback axis
// from a real direction.
Vector3f NormalizeRobust(const Vector3f& v, float& outInverseLength);
inline Vector3f NormalizeRobust(const Vector3f& v)
{
    float unused;
    return NormalizeRobust(v, unused);
}
