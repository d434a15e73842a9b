/*
 * Holds a position, direction or scale as three floats and does the arithmetic in place, apart
 * from the engine-backed calls. Vectors travel by value, and apart from set_Item, Scale, Normalize
 * and OrthoNormalize, which write in place, the operations return a new vector. Normalize is the
 * shared step under Angle and ClampMagnitude, and the private squared distance is the shared step
 * under == and !=. Thresholds come from Vector2, so both sizes agree on what counts as equal or
 * too short.
 */
#pragma once
// Three-component float vector of the script API: positions, directions, scales. Single
// precision, sums left to right, no fused multiply-add; == is the tolerance test, Equals the
// exact one. Slerp and OrthoNormalize are carried out by the engine.
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "ScriptApi/Mathf.h"
#include "ScriptApi/ValueSupport.h"
#include "ScriptApi/Vector2.h"

namespace OrvanEngine
{
struct Vector3
{
    float x, y, z;

    // Compared with a squared distance, not with a distance, so the length it tolerates is the
    // square root of this value.
    static constexpr float kEqualityThreshold = Vector2::kEqualityThreshold;
    static constexpr float kNormalizeThreshold = Vector2::kNormalizeThreshold;

    // A plain local declaration leaves the three components unset; Vector3{} zeroes them.
    Vector3() = default;
    constexpr Vector3(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    constexpr Vector3(float inX, float inY) : x(inX), y(inY), z(0.0f) {}
    // The implicit conversions between the two vector sizes.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}
    // Drops z without notice: (1, 2, 3) becomes (1, 2), and converting back gives (1, 2, 0).
    constexpr operator Vector2() const { return Vector2(x, y); }
    static constexpr Vector3 FromVector2(Vector2 v) { return Vector3(v.x, v.y, 0.0f); }

    float get_Item(int index) const
    {
        switch (index)
        {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            default: value_detail::RaiseIndexOutOfRange("Vector3 index must be 0, 1 or 2");
        }
    }
    void set_Item(int index, float value)
    {
        switch (index)
        {
            case 0: x = value; break;
            case 1: y = value; break;
            case 2: z = value; break;
            default: value_detail::RaiseIndexOutOfRange("Vector3 index must be 0, 1 or 2");
        }
    }

    static constexpr Vector3 get_zero() { return Vector3(0.0f, 0.0f, 0.0f); }
    static constexpr Vector3 get_one() { return Vector3(1.0f, 1.0f, 1.0f); }
    static constexpr Vector3 get_up() { return Vector3(0.0f, 1.0f, 0.0f); }
    static constexpr Vector3 get_down() { return Vector3(0.0f, -1.0f, 0.0f); }
    static constexpr Vector3 get_left() { return Vector3(-1.0f, 0.0f, 0.0f); }
    static constexpr Vector3 get_right() { return Vector3(1.0f, 0.0f, 0.0f); }
    static constexpr Vector3 get_forward() { return Vector3(0.0f, 0.0f, 1.0f); }
    static constexpr Vector3 get_back() { return Vector3(0.0f, 0.0f, -1.0f); }

    // Clamping t keeps the result between a and b. With a.x = 2, b.x = 6 and t = 0.25, x is 2 + 4
    // * 0.25 = 3; a t of 1.5 is treated as 1.
    static Vector3 Lerp(Vector3 a, Vector3 b, float t)
    {
        t = Mathf::Clamp01(t);
        return Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    }
    // Engine side: t is passed unclamped (the engine clamps it).
    static Vector3 Slerp(Vector3 a, Vector3 b, float t);
    static void OrthoNormalize(Vector3& normal, Vector3& tangent);

    static Vector3 Scale(Vector3 a, Vector3 b) { return Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }
    void Scale(Vector3 scale)
    {
        x = x * scale.x;
        y = y * scale.y;
        z = z * scale.z;
    }
    // The order of the arguments matters, since swapping them negates the result. (1, 0, 0) with
    // (0, 1, 0) gives (0, 0, 1).
    static Vector3 Cross(Vector3 lhs, Vector3 rhs)
    {
        return Vector3(lhs.y * rhs.z - lhs.z * rhs.y, lhs.z * rhs.x - lhs.x * rhs.z, lhs.x * rhs.y - lhs.y * rhs.x);
    }
    static float Dot(Vector3 lhs, Vector3 rhs) { return lhs.x * rhs.x + lhs.y * rhs.y + lhs.z * rhs.z; }
    static float Magnitude(Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
    float get_magnitude() const { return Magnitude(*this); }
    static float SqrMagnitude(Vector3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
    float get_sqrMagnitude() const { return SqrMagnitude(*this); }

    // The length, not its square, is compared with 1e-5; the division is a true division.
    static Vector3 Normalize(Vector3 v)
    {
        const float m = Magnitude(v);
        // Written as "greater than" so that a zero, tiny or NaN length falls through to the zero
        // vector instead of being divided by. (0, 3, 4) has length 5 and gives (0, 0.6, 0.8).
        if (m > kNormalizeThreshold)
        {
            // Three true divisions, side by side in one vector division.
            typedef float Lanes __attribute__((vector_size(16)));
            const Lanes q = Lanes{v.x, v.y, v.z, 0.0f} / m;
            return Vector3(q[0], q[1], q[2]);
        }
        return get_zero();
    }
    void Normalize() { *this = Normalize(*this); }
    Vector3 get_normalized() const { return Normalize(*this); }

    // Needs no unit-length normal, because dividing by its squared length cancels the scale.
    // Projecting (3, 4, 0) on (2, 0, 0) gives s = 4, k = 6 and x = 2 * 6 / 4 = 3.
    static Vector3 Project(Vector3 vector, Vector3 onNormal)
    {
        const float s = Dot(onNormal, onNormal);
        // A normal of almost no length would make the division below meaningless, so the
        // projection is then zero.
        if (s < Mathf::Epsilon)
            return get_zero();
        const float k = Dot(vector, onNormal);
        return Vector3(onNormal.x * k / s, onNormal.y * k / s, onNormal.z * k / s);
    }
    static float Angle(Vector3 from, Vector3 to)
    {
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos
        // returns NaN, hence the clamp. A vector too short to normalise becomes zero, which gives
        // a dot of 0 and so 90 degrees.
        return std::acos(Mathf::Clamp(Dot(Normalize(from), Normalize(to)), -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    static float Distance(Vector3 a, Vector3 b)
    {
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    static Vector3 ClampMagnitude(Vector3 v, float maxLength)
    {
        // Comparing squares spares the square root for vectors already short enough, which come
        // back unchanged. (3, 4, 0) with a limit of 2 has 25 > 4 and becomes (1.2, 1.6, 0).
        if (SqrMagnitude(v) > maxLength * maxLength)
        {
            const Vector3 n = Normalize(v);
            return Vector3(n.x * maxLength, n.y * maxLength, n.z * maxLength);
        }
        return v;
    }
    static Vector3 Min(Vector3 lhs, Vector3 rhs)
    {
        return Vector3(Mathf::Min(lhs.x, rhs.x), Mathf::Min(lhs.y, rhs.y), Mathf::Min(lhs.z, rhs.z));
    }
    static Vector3 Max(Vector3 lhs, Vector3 rhs)
    {
        return Vector3(Mathf::Max(lhs.x, rhs.x), Mathf::Max(lhs.y, rhs.y), Mathf::Max(lhs.z, rhs.z));
    }

    static bool IsEqual(Vector3 lhs, Vector3 rhs) { return SqrDistance(lhs, rhs) < kEqualityThreshold; }
    // Has its own comparison and is not the negation of IsEqual: a NaN component makes both return
    // false.
    static bool IsNotEqual(Vector3 lhs, Vector3 rhs) { return SqrDistance(lhs, rhs) >= kEqualityThreshold; }

    bool Equals(const Vector3& o) const
    {
        return value_detail::SameFloat(x, o.x) && value_detail::SameFloat(y, o.y) && value_detail::SameFloat(z, o.z);
    }
    // The differing shifts make position count, so vectors with swapped components usually hash
    // apart. Vectors that are merely == within the tolerance can have different hashes.
    int32_t GetHashCode() const
    {
        return value_detail::Bits(x) ^ (value_detail::Bits(y) << 2) ^ (value_detail::Bits(z) >> 2);
    }
    std::string ToString() const;
    std::string ToString(std::string_view format) const;

private:
    static float SqrDistance(Vector3 a, Vector3 b)
    {
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return dx * dx + dy * dy + dz * dz;
    }
};

inline Vector3 operator+(Vector3 a, Vector3 b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3 operator-(Vector3 a, Vector3 b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3 operator-(Vector3 a) { return Vector3(-a.x, -a.y, -a.z); }
inline Vector3 operator*(Vector3 a, float d) { return Vector3(a.x * d, a.y * d, a.z * d); }
inline Vector3 operator*(float d, Vector3 a) { return Vector3(a.x * d, a.y * d, a.z * d); }
// Divides each component instead of multiplying by 1 / d, which could round differently. A zero d
// is not caught and yields infinities or NaN.
inline Vector3 operator/(Vector3 a, float d) { return Vector3(a.x / d, a.y / d, a.z / d); }
inline bool operator==(Vector3 a, Vector3 b) { return Vector3::IsEqual(a, b); }
inline bool operator!=(Vector3 a, Vector3 b) { return Vector3::IsNotEqual(a, b); }

// Pins the layout to three packed floats; an added field or virtual method would stop the build
// here.
static_assert(sizeof(Vector3) == 12 && offsetof(Vector3, z) == 8);

// Defined here because the body reads v.x and v.y, which needs the complete Vector3 type.
constexpr Vector2 Vector2::FromVector3(const Vector3& v) { return Vector2(v.x, v.y); }
}
