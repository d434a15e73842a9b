/*
 * Represents rotations and does the light arithmetic inline, leaving the rest to the engine.
 * Public Euler angles are in degrees: Euler scales them to radians before the engine call, and
 * get_eulerAngles scales the answer back and then wraps it. Operators forward to the named static
 * functions, so == is the tolerant dot-product test, while Equals and GetHashCode work component
 * by component.
 */
#pragma once
// Rotation of the script API: (x, y, z) the vector part, w the scalar part. Products and
// rotation of vectors run here; look, from-to, axis-angle, interpolation, inverse and the Euler
// conversion in radians are carried out by the engine.
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "ScriptApi/Mathf.h"
#include "ScriptApi/ValueSupport.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
struct Quaternion
{
    float x, y, z, w;

    // 0.999999 as a float (0.999998987).
    static constexpr float kEqualityThreshold = std::bit_cast<float>(0x3F7FFFEFu);
    // Euler angles a hair outside [0, 360) (0.0001 radian) stay where they are.
    static constexpr float kEulerLow = std::bit_cast<float>(0xBBBBBF2Fu);   // -0.005729578
    static constexpr float kEulerHigh = std::bit_cast<float>(0x43B3FF44u);  // 359.99426

    // Defaulted, so "Quaternion q;" leaves the components uninitialised and "Quaternion{}" makes
    // them all zero. Neither is the identity; use get_identity for that.
    Quaternion() = default;
    constexpr Quaternion(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    static constexpr Quaternion get_identity() { return Quaternion(0.0f, 0.0f, 0.0f, 1.0f); }

    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    // Engine side.
    static Quaternion AngleAxis(float angle, Vector3 axis);
    static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection);
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards);
    static Quaternion LookRotation(Vector3 forward) { return LookRotation(forward, Vector3::get_up()); }
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion Inverse(Quaternion rotation);
    static Vector3 Internal_ToEulerRad(Quaternion rotation);
    static Quaternion Internal_FromEulerRad(Vector3 euler);

    static float Angle(Quaternion a, Quaternion b)
    {
        // The absolute value makes q and -q, which are the same rotation, zero degrees apart.
        // Rounding can push the dot of two unit quaternions just above 1, where acos gives NaN,
        // hence the cap. The arc cosine is half the angle: a dot of 0.7071 gives 45 degrees,
        // doubled to 90.
        const float d = std::acos(Mathf::Min(std::fabs(Dot(a, b)), 1.0f));
        return (d + d) * Mathf::Rad2Deg;
    }
    static Quaternion Euler(float x, float y, float z) { return Internal_FromEulerRad(Vector3(x, y, z) * Mathf::Deg2Rad); }
    static Quaternion Euler(Vector3 euler) { return Internal_FromEulerRad(euler * Mathf::Deg2Rad); }
    // The conversion to degrees has to come before the wrap, because the wrap's limits are in
    // degrees.
    Vector3 get_eulerAngles() const { return Internal_MakePositive(Internal_ToEulerRad(*this) * Mathf::Rad2Deg); }

    static Vector3 Internal_MakePositive(Vector3 euler)
    {
        return Vector3(MakePositive(euler.x), MakePositive(euler.y), MakePositive(euler.z));
    }

    // The order matters: for unit quaternions, (lhs * rhs) * p equals lhs * (rhs * p), so rhs
    // turns the point first.
    static Quaternion Multiply(Quaternion lhs, Quaternion rhs)
    {
        return Quaternion(lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
                          lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
                          lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
                          lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z);
    }
    // The point rotated by the rotation; a non-unit quaternion scales and skews it.
    static Vector3 MultiplyVector(Quaternion q, Vector3 p)
    {
        // Expands the quaternion into a rotation matrix, with the doubled components shared
        // between terms. For a quarter turn about z, q = (0, 0, 0.7071, 0.7071), zz and wz are
        // both about 1, so (1, 0, 0) becomes (0, 1, 0).
        const float X = q.x + q.x, Y = q.y + q.y, Z = q.z + q.z;
        const float xx = q.x * X, yy = q.y * Y, zz = q.z * Z;
        const float xy = q.x * Y, xz = q.x * Z, yz = q.y * Z;
        const float wx = q.w * X, wy = q.w * Y, wz = q.w * Z;
        return Vector3((1.0f - (yy + zz)) * p.x + (xy - wz) * p.y + (xz + wy) * p.z,
                       (xy + wz) * p.x + (1.0f - (xx + zz)) * p.y + (yz - wx) * p.z,
                       (xz - wy) * p.x + (yz + wx) * p.y + (1.0f - (xx + yy)) * p.z);
    }

    // A test on the dot product: q and -q differ.
    static bool IsEqual(Quaternion lhs, Quaternion rhs) { return Dot(lhs, rhs) > kEqualityThreshold; }
    // With a NaN component both this and IsEqual are false, since each comparison with NaN fails;
    // neither can be replaced by negating the other without changing that.
    static bool IsNotEqual(Quaternion lhs, Quaternion rhs) { return Dot(lhs, rhs) <= kEqualityThreshold; }

    bool Equals(const Quaternion& o) const
    {
        return value_detail::SameFloat(x, o.x) && value_detail::SameFloat(y, o.y) && value_detail::SameFloat(z, o.z) &&
               value_detail::SameFloat(w, o.w);
    }
    int32_t GetHashCode() const
    {
        // Each component gets its own shift, so the same values in a different order generally
        // hash differently.
        return value_detail::Bits(x) ^ (value_detail::Bits(y) << 2) ^ (value_detail::Bits(z) >> 2) ^ (value_detail::Bits(w) >> 1);
    }
    std::string ToString() const;
    std::string ToString(std::string_view format) const;

private:
    static float MakePositive(float c)
    {
        // Shifts by one turn at most, so it expects angles within a turn of the range: -90 becomes
        // 270, but -400 only reaches -40. A value such as -0.001 is inside the margin and stays
        // slightly negative, and 359.999 becomes about -0.001.
        if (c < kEulerLow)
            return c + 360.0f;
        if (c > kEulerHigh)
            return c - 360.0f;
        return c;
    }
};

inline Quaternion operator*(Quaternion lhs, Quaternion rhs) { return Quaternion::Multiply(lhs, rhs); }
inline Vector3 operator*(Quaternion rotation, Vector3 point) { return Quaternion::MultiplyVector(rotation, point); }
inline bool operator==(Quaternion a, Quaternion b) { return Quaternion::IsEqual(a, b); }
inline bool operator!=(Quaternion a, Quaternion b) { return Quaternion::IsNotEqual(a, b); }

static_assert(sizeof(Quaternion) == 16 && offsetof(Quaternion, w) == 12);
}
