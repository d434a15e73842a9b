/*
 * Holds a pair of floats with the arithmetic, comparison and length operations scripts expect of a
 * 2D vector. Most operations take their operands by value and return a new vector; Normalize and
 * set_Item change the object in place. Angle and ClampMagnitude build on get_normalized, which
 * runs Normalize on a copy, so the treatment of very short vectors there carries over to them. The
 * comparison operators share one squared-distance helper.
 */
#pragma once
// Two-component float vector of the script API. Single precision, sums left to right, no
// fused multiply-add; == is the tolerance test, Equals the exact one.
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "ScriptApi/Mathf.h"
#include "ScriptApi/ValueSupport.h"

namespace OrvanEngine
{
// A declaration is enough, since FromVector3 takes its argument by reference.
struct Vector3;

struct Vector2
{
    float x, y;

    // 9.9999994e-11: the float square of 1e-5, one step below the float nearest 1e-10.
    static constexpr float kEqualityThreshold = std::bit_cast<float>(0x2EDBE6FEu);
    static constexpr float kNormalizeThreshold = std::bit_cast<float>(0x3727C5ACu);  // 1e-5

    // Leaves x and y uninitialised in a plain "Vector2 v;", while "Vector2 v{};" zeroes them.
    Vector2() = default;
    constexpr Vector2(float inX, float inY) : x(inX), y(inY) {}

    float get_Item(int index) const
    {
        switch (index)
        {
            case 0: return x;
            case 1: return y;
            // The raise never returns, so this path needs no return value.
            default: value_detail::RaiseIndexOutOfRange("Vector2 index must be 0 or 1");
        }
    }
    void set_Item(int index, float value)
    {
        switch (index)
        {
            case 0: x = value; break;
            case 1: y = value; break;
            default: value_detail::RaiseIndexOutOfRange("Vector2 index must be 0 or 1");
        }
    }

    // z is dropped (defined with Vector3).
    static constexpr Vector2 FromVector3(const Vector3& v);

    static constexpr Vector2 get_zero() { return Vector2(0.0f, 0.0f); }
    static constexpr Vector2 get_one() { return Vector2(1.0f, 1.0f); }
    static constexpr Vector2 get_up() { return Vector2(0.0f, 1.0f); }
    static constexpr Vector2 get_right() { return Vector2(1.0f, 0.0f); }

    static Vector2 Lerp(Vector2 a, Vector2 b, float t)
    {
        // Clamping keeps the result between a and b: from 2 to 6, t = 0.25 gives 3, and t = 1.5
        // gives 6 instead of 8.
        t = Mathf::Clamp01(t);
        return Vector2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    }
    static Vector2 Scale(Vector2 a, Vector2 b) { return Vector2(a.x * b.x, a.y * b.y); }

    void Normalize()
    {
        // The length is taken once, before x changes; (3, 4) has length 5 and becomes (0.6, 0.8).
        const float m = get_magnitude();
        if (m > kNormalizeThreshold)
        {
            x = x / m;
            y = y / m;
        }
        else
        {
            // Lengths of 1e-5 or less give the zero vector instead of a division by almost
            // nothing. A NaN length fails the test above and ends here too.
            x = 0.0f;
            y = 0.0f;
        }
    }
    Vector2 get_normalized() const
    {
        Vector2 v = *this;
        v.Normalize();
        return v;
    }
    float get_magnitude() const { return std::sqrt(x * x + y * y); }
    float get_sqrMagnitude() const { return x * x + y * y; }
    float SqrMagnitude() const { return x * x + y * y; }
    static float SqrMagnitude(Vector2 a) { return a.x * a.x + a.y * a.y; }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Angle(Vector2 from, Vector2 to)
    {
        // Rounding can push the dot product of two unit vectors just past 1, where acos returns
        // NaN, hence the clamp. A zero vector gives dot 0 and so 90 degrees.
        return std::acos(Mathf::Clamp(Dot(from.get_normalized(), to.get_normalized()), -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    static float Distance(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y).get_magnitude(); }
    static Vector2 ClampMagnitude(Vector2 v, float maxLength)
    {
        // Comparing squares spares the square root for vectors already short enough. (6, 8) with
        // limit 5 has 100 > 25 and becomes (3, 4).
        if (v.x * v.x + v.y * v.y > maxLength * maxLength)
        {
            const Vector2 n = v.get_normalized();
            return Vector2(n.x * maxLength, n.y * maxLength);
        }
        return v;
    }
    static Vector2 Min(Vector2 a, Vector2 b) { return Vector2(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)); }
    static Vector2 Max(Vector2 a, Vector2 b) { return Vector2(Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)); }

    // Squared distance against a squared tolerance: points 1e-6 apart give 1e-12 and count as
    // equal.
    static bool IsEqual(Vector2 a, Vector2 b) { return SqrDistance(a, b) < kEqualityThreshold; }
    static bool IsNotEqual(Vector2 a, Vector2 b) { return SqrDistance(a, b) >= kEqualityThreshold; }

    bool Equals(const Vector2& o) const { return value_detail::SameFloat(x, o.x) && value_detail::SameFloat(y, o.y); }
    // The shift makes the order count: (1, 2) hashes to 0x3F800000 and (2, 1) to 0xBE000000.
    int32_t GetHashCode() const { return value_detail::Bits(x) ^ (value_detail::Bits(y) << 2); }
    std::string ToString() const;
    std::string ToString(std::string_view format) const;

private:
    static float SqrDistance(Vector2 a, Vector2 b)
    {
        const float dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy;
    }
};

inline Vector2 operator+(Vector2 a, Vector2 b) { return Vector2(a.x + b.x, a.y + b.y); }
inline Vector2 operator-(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y); }
inline Vector2 operator-(Vector2 a) { return Vector2(-a.x, -a.y); }
inline Vector2 operator*(Vector2 a, float d) { return Vector2(a.x * d, a.y * d); }
inline Vector2 operator*(float d, Vector2 a) { return Vector2(a.x * d, a.y * d); }
// A zero divisor is not checked; the components become infinite or NaN under IEEE rules.
inline Vector2 operator/(Vector2 a, float d) { return Vector2(a.x / d, a.y / d); }
// Both declared: with a NaN component neither holds.
inline bool operator==(Vector2 a, Vector2 b) { return Vector2::IsEqual(a, b); }
inline bool operator!=(Vector2 a, Vector2 b) { return Vector2::IsNotEqual(a, b); }

// Fixes the layout as two packed floats, which the offsets asserted for UIVertex also depend on.
static_assert(sizeof(Vector2) == 8 && offsetof(Vector2, y) == 4);
}

